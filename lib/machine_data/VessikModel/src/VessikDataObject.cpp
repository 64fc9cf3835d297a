/*
 * Moves values between a data object's parameters and the machine, either as single queued
 * controller changes or as a block holding all five modulation sources. An outgoing block is
 * filled from the current parameter values, byte-swapped and then written; an incoming one is
 * spread back over the same parameters. The small field helpers convert between parameter ranges
 * and the narrower record fields, so both directions must use matching pairs. Sending needs a
 * worker, which can be absent, and the send then reports false.
 */
#include "vessik_model/VessikDataObject.h"

#include "machine_data/RecordHelpers.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_storage/VessikByteOrder.h"

#include <cstring>

namespace Vessik
{

// Recentres a depth on zero: 32768 becomes 0 and 0 becomes -32768. The top value 65536 would give
// 32768, one too many for 16 bits, so it is held at 32767 and reads back as 65535.
std::int16_t depthField (std::int32_t value) { return static_cast<std::int16_t> (juce::jlimit (-32768, 32767, value - 32768)); }

std::int32_t depthValue (std::int16_t field) { return std::int32_t (field) + 32768; }

// Keeps whole steps of 256: 32512 gives 127, the largest value the field holds, while 300 gives 1
// and reads back as 256.
std::int8_t destinationField (std::int32_t value) { return static_cast<std::int8_t> (value / 256); }

std::int32_t destinationValue (std::int8_t field) { return std::int32_t (field) * 256; }

} // namespace Vessik

TlAsyncDataWorker* VessikDataObject::worker() const
{
    // Loaded once, so the null test and the call use the same pointer.
    const auto* link = interface.load();
    return link != nullptr ? link->getWorker() : nullptr;
}

// Returns false before queueing anything when the id is null, has no transmit number, or there is
// no worker.
bool VessikDataObject::queueController (std::uint8_t type, std::int32_t argument, int track, const juce::Identifier& id, std::int32_t value)
{
    if (id.isNull())
        return false;
    int transmitNumber = 0;
    if (!getTransmitNumber (id, transmitNumber))
        return false;
    auto* w = worker();
    if (w == nullptr)
        return false;
    return queueRealtimeChange (w, type, argument, track, transmitNumber, value);
}

bool VessikDataObject::readModulationBlock (const Vessik::ModulationIds& ids, Vessik::modulationBlock_t& out) const
{
    // Bytes the loop does not fill go out as 0 instead of leftover stack contents.
    std::memset (&out, 0, sizeof out);
    // The order must match ids.sources and the array in takeModulation, since the index s selects
    // both the ids and the record entries.
    Vessik::modDestination_t* entries[5] = { out.velocityMod.destinations, out.pitchBendMod.destinations, out.modWheelMod.destinations,
                                             out.breathMod.destinations, out.aftertouchMod.destinations };
    for (int s = 0; s < 5; ++s)
    {
        if (s == 1)
        {
            // The velocity source's bytes 20 (value, always 0) and 21 (bipolar) come after its slots.
            int bipolar = 0;
            if (!getValue (*ids.bipolar, bipolar))
                return false;
            out.velocityMod.bipolar = bipolar != 0 ? 1 : 0;
        }
        for (std::uint64_t slot = 0; slot < 5; ++slot)
        {
            int depth = 0, destination = 0;
            if (!getValue (ids.sources[s].depth (slot), depth) || !getValue (ids.sources[s].destination (slot), destination))
                return false;
            auto& e = entries[s][slot];
            e.depth = Vessik::depthField (depth);
            e.track = 0;
            e.paramId = Vessik::destinationField (destination);
        }
    }
    return true;
}

bool VessikDataObject::sendModulationBlock (const Vessik::modulationBlock_t& block, std::uint8_t dataType, std::uint16_t argument)
{
    auto* w = worker();
    if (w == nullptr)
        return false;
    Vessik::modulationBlock_t deviceOrder;
    std::memset (&deviceOrder, 0, sizeof deviceOrder);
    // Swapped into a separate block, so the caller's copy keeps its own byte order.
    Vessik::byteSwapModulationBlock (&block, &deviceOrder);
    return sendRecord (w, TlAsync::cmdWrite, dataType, argument, &deviceOrder, static_cast<int> (sizeof deviceOrder));
}

void VessikDataObject::takeModulation (const Vessik::ModulationIds& ids, const Vessik::modSource_t& velocity,
                                       const Vessik::modDestinationSet& pitchBend, const Vessik::modDestinationSet& modWheel,
                                       const Vessik::modDestinationSet& breath, const Vessik::modDestinationSet& aftertouch)
{
    const Vessik::modDestination_t* entries[5] = { velocity.destinations, pitchBend.destinations, modWheel.destinations,
                                                   breath.destinations, aftertouch.destinations };
    for (int s = 0; s < 5; ++s)
    {
        for (std::uint64_t slot = 0; slot < 5; ++slot)
        {
            const auto& e = entries[s][slot];
            setValueFromMachine (ids.sources[s].depth (slot), Vessik::depthValue (e.depth), false);
            setValueFromMachine (ids.sources[s].destination (slot), Vessik::destinationValue (e.paramId), false);
        }
        if (s == 0)
            setValueFromMachine (*ids.bipolar, velocity.bipolar, false);
    }
}

void VessikDataObject::addModulationSource (const Vessik::ModulationSource& source, const juce::Identifier* bipolar)
{
    addRangedParameter (*source.value, 0, { 0, 32512 }, -1, -1, 0, 0);
    // The default 32768 is the midpoint, which depthField turns into 0.
    for (std::uint64_t slot = 0; slot < 5; ++slot)
        addRangedParameter (source.depth (slot), 32768, { 0, 65536 }, -1, -1, 0, 0);
    for (std::uint64_t slot = 0; slot < 5; ++slot)
        addRangedParameter (source.destination (slot), 0, { 0, 32512 }, -1, -1, 0, 0);
    if (bipolar != nullptr)
        addRangedParameter (*bipolar, 0, { 0, 1 }, -1, -1, 0, 0);
}

// Sends one value when the id has a parameter number; otherwise rebuilds the whole block from
// current values, so the other slots are sent again too.
bool VessikDataObject::resendValueOrModulationBlock (const juce::Identifier& id, const Vessik::ModulationIds& ids, std::uint8_t blockType,
                                                     std::uint16_t argument)
{
    if (hasParameterNumber (id))
    {
        // The number itself is not used further; failing to read it or the value stops the send.
        int number = 0, value = 0;
        if (!getParameterNumber (id, number) || !getValue (id, value))
            return false;
        return transmitToMachine (id, value);
    }
    Vessik::modulationBlock_t block;
    if (!readModulationBlock (ids, block))
        return false;
    return sendModulationBlock (block, blockType, argument);
}
