#pragma once

#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikDecodedRecords.h"

#include <atomic>

namespace Vessik
{

/** One track sound of the synthesizer: oscillators, noise, filters, envelopes, LFOs, sends and the
    five performance sources with their modulation slots. */
class Sound : public VessikDataObject
{
public:
    Sound();
    ~Sound() override;

    juce::Identifier getNoneId() const override;

    /** Set by the kit right after construction. */
    void setTrackIndex (int track) { trackIndex.store (track); }
    int getTrackIndex() const { return trackIndex.load(); }

    /** A table parameter as a controller value {5, track, {track, transmit number, value}}. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    /** A table parameter as its controller value, anything else as the whole sound setup record. */
    bool resendToMachine (const juce::Identifier& id) override;

    /** Takes every value of a decoded sound record; true. */
    bool setFromSoundStorage (const sound_t& record);

    /** The sound setup record as it would be sent now (host order); false when a value is missing. */
    bool buildSoundSetup (TlAsyncSoundSetupData& out) const;

    /** The identifiers of the sound's modulation block. */
    static const ModulationIds& modulationIds();

private:
    bool transmitSoundSetup();

    std::atomic<int> trackIndex { 0 };
};

} // namespace Vessik
