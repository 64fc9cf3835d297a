/*
 * Turns a row number into a descriptor the model can register, reaches the worker behind an
 * interface that may be null, and checks name fields before they are accepted.
 */
#include "korrim_model/KorrimDataObject.h"

#include "korrim_model/KorrimInterface.h"
#include "korrim_storage/KorrimParamDescriptors.h"

#include "machine_data/DeviceString.h"

#include <cstring>

namespace Korrim
{
MachineDataObject::DescriptorRow descriptorRow (int row)
{
    MachineDataObject::DescriptorRow out;
    // An invalid row yields a default-constructed descriptor, with no error reported.
    if (row < 0 || row >= numParamDescriptors)
        return out;
    const auto& d = paramDescriptors[static_cast<size_t> (row)];
    out.slot = d.slot;
    out.minimum = d.min;
    out.maximum = d.max;
    out.defaultValue = d.defaultValue;
    out.transmitNumber = d.transmitNumber;
    out.flags = d.flags;
    out.name = d.name != nullptr ? juce::String (d.name) : juce::String();
    out.group = d.group != nullptr ? juce::String (d.group) : juce::String();
    return out;
}

TlAsyncDataWorker* workerOf (KorrimInterface* interface) { return interface != nullptr ? interface->getWorker() : nullptr; }

// Bytes are checked up to the first zero, and what follows it is ignored. A field filled to
// nameLength without a terminator is accepted too, but one byte above 127 rejects it.
bool isAcceptableSetupName (const char* field)
{
    for (int i = 0; i < nameLength; ++i)
    {
        const auto b = static_cast<uint8_t> (field[i]);
        if (b == 0)
            return true;
        if (b > 127)
            return false;
    }
    return true;
}

} // namespace Korrim
