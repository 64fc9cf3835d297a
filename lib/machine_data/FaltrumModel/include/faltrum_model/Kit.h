#pragma once

#include "faltrum_model/FaltrumDataObject.h"
#include "faltrum_model/Fx.h"
#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumStorageRecords.h"

#include <array>
#include <memory>

namespace Faltrum
{

/** "TR 1" to "TR 4" for tracks 0 to 3, "Midi A" to "Midi D" for 4 to 7; empty otherwise. */
const juce::String& getTrackName (int track);

/** The kit-level values, the four track sounds and the effects. */
class Kit : public FaltrumDataObject
{
public:
    explicit Kit (FaltrumInterface* interface);
    ~Kit() override;

    bool getDefaultValue (const juce::Identifier& id, int& out) const override;

    Sound& getSound (int track) { return *sounds[(std::size_t) juce::jlimit (0, numTracks - 1, track)]; }
    Fx& getFx() { return *fx; }

    /** The track's name, and " - " and its sound's name for a track 0 to 3 whose sound has one. */
    juce::String getTrackDisplayName (int track) const;

    /** A kit value from the instrument: clamped and set when it has a range (the result of
        setValueFromMachine); stored unchanged otherwise (false). */
    bool setValueFromMachineClamped (const juce::Identifier& id, int32_t value, bool notifyHost);

    /** Takes the 21-byte voice configuration from the instrument. */
    void setVoiceConfig (const kitVoiceConfigStorage_t& config);
    /** The voice configuration of the current values (a missing value leaves its byte 0). */
    kitVoiceConfigStorage_t buildVoiceConfig() const;
    /** Sends the voice configuration as one transaction; false without an interface. */
    bool sendVoiceConfig();

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    std::array<std::unique_ptr<Sound>, numTracks> sounds;
    std::unique_ptr<Fx> fx;
};

} // namespace Faltrum
