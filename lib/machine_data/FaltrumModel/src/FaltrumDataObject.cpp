/*
 * Shared base of the data objects: it registers table parameters, stores values arriving from the
 * instrument and queues outgoing changes on the worker reached through the interface pointer.
 */
#include "faltrum_model/FaltrumDataObject.h"

#include "faltrum_model/FaltrumInterface.h"
#include "faltrum_storage/FaltrumDescriptorRow.h"
#include "machine_data/RecordHelpers.h"

namespace Faltrum
{

void addTableParameter (MachineDataObject& object, const juce::Identifier& id, int row, bool automatable, std::optional<int32_t> trackIndex)
{
    object.addParameter (id, descriptorRow (row), row, automatable, trackIndex, 0);
}

} // namespace Faltrum

FaltrumDataObject::FaltrumDataObject (Faltrum::FaltrumInterface* i) : interface (i) {}

bool FaltrumDataObject::takeValueFromMachine (const juce::Identifier& id, int32_t value, bool notifyHost)
{
    if (setValueFromMachine (id, value, notifyHost))
        return true;
    // A value that setValueFromMachine turns down is still kept, as a plain value, although the
    // caller gets false.
    setPlainValueFromMachine (id, value);
    return false;
}

TlAsyncDataWorker* FaltrumDataObject::worker() const
{
    // The pointer is loaded once, so the null test and the call see the same interface.
    auto* i = interface.load();
    return i != nullptr ? i->getWorker() : nullptr;
}

bool FaltrumDataObject::queueChange (const juce::Identifier& id, uint8_t dataType, int32_t argument, int index, int32_t value)
{
    int transmitNumber = 0;
    if (id.isNull() || !getTransmitNumber (id, transmitNumber) || transmitNumber < 0) // a plain value has no object id
        return false;
    return queueRealtimeChange (worker(), dataType, argument, index, transmitNumber, value);
}
