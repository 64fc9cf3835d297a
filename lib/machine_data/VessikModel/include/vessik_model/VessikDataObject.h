#pragma once

#include "machine_data/MachineDataObject.h"
#include "vessik_storage/VessikStorageRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class TlAsyncDataWorker;

namespace Vessik
{
class VessikInterface;

/** The identifiers of a modulation block's 25 slots and its bipolar switch: per source (velocity,
    pitch bend, mod wheel, breath, aftertouch, the block's order) a depth and a destination lookup. */
struct ModulationIds
{
    using Lookup = const juce::Identifier& (*) (std::uint64_t slot);
    struct Source
    {
        Lookup depth;
        Lookup destination;
    };
    Source sources[5];
    const juce::Identifier* bipolar;
};

/** A MIDI modulation source as it registers: its value and the lookups of its five depth and five
    destination slots. */
struct ModulationSource
{
    const juce::Identifier* value;
    ModulationIds::Lookup depth;
    ModulationIds::Lookup destination;
};

/** The 16-bit depth a depth value (32768 = no modulation) travels as. 65536, the top of the
    registered range, sends 32767: the plain subtraction would wrap it to the opposite extreme. */
std::int16_t depthField (std::int32_t value);
/** The depth value of a received 16-bit depth. */
std::int32_t depthValue (std::int16_t field);
/** The destination number byte of a destination value (number x 256), rounded toward zero. */
std::int8_t destinationField (std::int32_t value);
/** The destination value of a received destination number byte, read as signed. */
std::int32_t destinationValue (std::int8_t field);

} // namespace Vessik

/** Base of every data object of the synthesizers: the parameter store plus the device interface it
    sends through (null until linked, and for objects that send nothing). */
class VessikDataObject : public MachineDataObject
{
public:
    explicit VessikDataObject (Vessik::VessikInterface* interface = nullptr) : interface (interface) {}

    void setInterface (Vessik::VessikInterface* newInterface) { interface.store (newInterface); }
    Vessik::VessikInterface* getInterface() const { return interface.load(); }

    /** Takes the depths and destinations of received slots, and the bipolar byte (the device
        interface hands reported setups here). */
    void takeModulation (const Vessik::ModulationIds& ids, const Vessik::modSource_t& velocity, const Vessik::modDestinationSet& pitchBend,
                         const Vessik::modDestinationSet& modWheel, const Vessik::modDestinationSet& breath,
                         const Vessik::modDestinationSet& aftertouch);

protected:
    /** The data worker of the linked interface; null while unlinked. */
    TlAsyncDataWorker* worker() const;

    /** Queues `value` of a registered parameter as a controller value {type, argument, {track,
        transmit number, low 16 bits}}. False for an empty or unregistered identifier, without an
        interface or when the controller queue is full. */
    bool queueController (std::uint8_t type, std::int32_t argument, int track, const juce::Identifier& id, std::int32_t value);

    /** The block as it would be sent now (host order); false, with `out` unspecified, when a value
        cannot be read. */
    bool readModulationBlock (const Vessik::ModulationIds& ids, Vessik::modulationBlock_t& out) const;
    /** Sends the block (device order) as command 16 with the data type and argument. */
    bool sendModulationBlock (const Vessik::modulationBlock_t& block, std::uint8_t dataType, std::uint16_t argument);

    /** Registers per source, in the order given, its value, its depths and its destinations; after
        the source whose value is `velocity`, the bipolar switch of `ids`. */
    template <std::size_t N>
    void addModulationSources (const Vessik::ModulationSource (&sources)[N], const juce::Identifier& velocity,
                               const Vessik::ModulationIds& ids)
    {
        for (const auto& s : sources)
            addModulationSource (s, s.value == &velocity ? ids.bipolar : nullptr);
    }

    /** A registered parameter goes again as its controller value; any other identifier (a modulation
        slot, or one this object does not know) sends the whole block as `blockType`. */
    bool resendValueOrModulationBlock (const juce::Identifier& id, const Vessik::ModulationIds& ids, std::uint8_t blockType,
                                       std::uint16_t argument);

    /** Takes a decoded setup record: its parameter words by modulation destination, then its MIDI
        modulation; true. */
    template <typename Setup>
    bool takeSetup (const Setup& record, int numParams, const Vessik::ModulationIds& ids)
    {
        for (int slot = 0; slot < numParams; ++slot)
        {
            const auto id = findIdByModulationDestination (slot);
            if (!id.isNull())
                setValueFromMachine (id, static_cast<std::int16_t> (record.params[slot]), false);
        }
        takeModulation (ids, record.velocityMod, record.pitchBendMod, record.modWheelMod, record.breathMod, record.aftertouchMod);
        return true;
    }

private:
    void addModulationSource (const Vessik::ModulationSource& source, const juce::Identifier* bipolar);

    std::atomic<Vessik::VessikInterface*> interface;
};
