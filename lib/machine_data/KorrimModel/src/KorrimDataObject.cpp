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

bool queueRealtimeChange (KorrimInterface* interface, uint8_t dataType, int32_t argument, int index, int transmitNumber, int32_t value)
{
    if (interface == nullptr || interface->getWorker() == nullptr)
        return false;
    AsyncIoProcessor::RealtimeValue item;
    item.index = static_cast<uint16_t> (index);
    item.parameter = static_cast<uint16_t> (transmitNumber);
    item.value = static_cast<int16_t> (static_cast<uint16_t> (value & 0xFFFF));
    return interface->getWorker()->getIoProcessor().queueControllerValue (dataType, argument, item);
}

bool sendRecord (KorrimInterface* interface, uint8_t command, uint8_t dataType, uint16_t argument, const void* bytes, int length)
{
    if (interface == nullptr || interface->getWorker() == nullptr)
        return false;
    auto* worker = interface->getWorker();
    auto& io = worker->getIoProcessor();
    std::vector<uint8_t> buffer (static_cast<size_t> (std::max (0, length)), 0);
    if (length > 0)
        std::memcpy (buffer.data(), bytes, buffer.size());
    const bool ok =
        io.getChannel1().getTransmitter().doTransactionOfBytes (io.nextSeqNr(), command, dataType, argument, buffer.data(), length);
    worker->notify();
    return ok;
}

std::string nameFieldText (const char* field)
{
    size_t n = 0;
    while (n < static_cast<size_t> (nameLength) && field[n] != 0)
        ++n;
    return std::string (field, n);
}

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

void fillNameField (char* field, const juce::String& text)
{
    std::memset (field, 0, static_cast<size_t> (nameLength));
    const auto bytes = DeviceString::toDevice (text);
    std::memcpy (field, bytes.data(), std::min (bytes.size(), static_cast<size_t> (nameLength)));
}
} // namespace Korrim
