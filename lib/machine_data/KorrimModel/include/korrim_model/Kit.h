#pragma once

#include "korrim_model/KorrimDataObject.h"
#include "korrim_model/PerformanceSetup.h"
#include "korrim_model/Sound.h"

#include <array>

namespace Korrim
{
/** Name of a track ("BD 1" to "CB 12", "FX" for 12); empty outside 0 to 12. */
juce::String getTrackName (int track);

/** The kit: twelve track sounds, the effect track, the kit's own values and its performance and
    scene assignments. */
class Kit : public KorrimDataObject
{
public:
    explicit Kit (KorrimInterface* interface);
    ~Kit() override;

    /** The effect object for 12, otherwise the sound of the track clamped to 0 to 11. */
    KorrimDataObject* getTrackDataObject (int track);
    Sound& getSound (int track) { return sounds[static_cast<size_t> (juce::jlimit (0, numDrumTracks - 1, track))]; }
    Fx& getFx() { return fx; }

    /** "BD 1 - <sound name>", or the track name alone. */
    juce::String getTrackAndSoundName (int track) const;

    bool transmitKitSetup();
    bool transmitPerformanceSetup();
    bool transmitSceneSetup();

    bool setFromKitStorage (const kitParams_t& record);

    /** Stops the send threads of the effect object and the sounds. */
    void stopTrackThreads();

    PerformanceSetup performanceSetup;
    SceneSetup sceneSetup;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    KorrimInterface* const interface;
    std::array<Sound, numDrumTracks> sounds;
    Fx fx;
};
} // namespace Korrim
