#pragma once

#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikDecodedRecords.h"

namespace Vessik
{

/** The kit's effect track: external inputs, chorus, delay, reverb, two LFOs and the MIDI modulation of the effects. */
class Fx : public VessikDataObject
{
public:
    explicit Fx (VessikInterface* interface);
    ~Fx() override;

    juce::Identifier getNoneId() const override;

    /** A table parameter as a controller value {8, 4, {4, transmit number, value}}. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    /** A table parameter as its controller value; anything else sends the whole MIDI modulation block. */
    bool resendToMachine (const juce::Identifier& id) override;

    /** Takes every value of a decoded setup record; true. */
    bool setFromFxSetupStorage (const fxSetup_t& record);

    /** The identifiers of the MIDI modulation block. */
    static const ModulationIds& modulationIds();

    /** The track number of this object in controller keys, read-request arguments and modulation slots. */
    static constexpr int trackNumber = 4;
};

} // namespace Vessik
