#pragma once

#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikDecodedRecords.h"

namespace Vessik
{

/** The kit's CV track: the four CV outputs, two envelopes, two LFOs and the MIDI modulation of the CV outputs. */
class Cv : public VessikDataObject
{
public:
    explicit Cv (VessikInterface* interface);
    ~Cv() override;

    juce::Identifier getNoneId() const override;

    /** A table parameter as a controller value {11, 5, {5, transmit number, value}}. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    /** A table parameter as its controller value; anything else sends the whole MIDI modulation block. */
    bool resendToMachine (const juce::Identifier& id) override;

    /** Takes every value of a decoded setup record; true. */
    bool setFromCvSetupStorage (const cvSetup_t& record);

    /** The identifiers of the MIDI modulation block. */
    static const ModulationIds& modulationIds();

    /** The track number of this object in controller keys, read-request arguments and modulation slots. */
    static constexpr int trackNumber = 5;
};

} // namespace Vessik
