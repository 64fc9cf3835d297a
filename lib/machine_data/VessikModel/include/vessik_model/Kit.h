#pragma once

#include "vessik_model/Cv.h"
#include "vessik_model/Fx.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikSerializer.h"

#include <array>

namespace Vessik
{

/** The active kit: name, track levels, poly and voice routing, ten performance macros, and the
    objects of its four track sounds, its effect track and its CV track. */
class Kit : public VessikDataObject
{
public:
    static constexpr int numMacros = 10;
    static constexpr int numSlots = 5;

    explicit Kit (VessikInterface* interface);
    ~Kit() override;

    /** A kit parameter as a controller value {14, 0, {track index or 0, transmit number, value}}. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    /** A table parameter as its controller value; a macro's name, switch or slot as the macro's
        record; anything else as the kit setup. */
    bool resendToMachine (const juce::Identifier& id) override;

    /** Macro `macro` (0..9) as its 38-byte record (data type 16, argument = macro). */
    bool transmitPerformanceSetup (int macro);
    /** The kit's name, poly and voice routing values as the 23-byte kit setup (data type 15). */
    bool transmitKitSetup();

    /** The records as they would be sent now (host order); false when a value is missing. */
    bool buildPerformanceSetup (int macro, perfParamStorage_v0_t& out) const;
    bool buildKitSetup (TlAsyncKitSetupData& out) const;

    /** Takes a validated kit record: the kit's values, its sounds, effects and CV; true. */
    bool setFromKitStorage (const kit_t& record);
    /** Takes one reported macro: name, switch and slots (not its value); true. A slot's destination
        that the object its track names cannot modulate becomes 96 (none). */
    bool setPerformanceFromStorage (const perfParam_t& record, int macro);

    /** "Track 1 - " and track 1's sound name for 0, "FX" for 4, "" for any other track. */
    juce::String getTrackAndSoundName (int track) const;

    /** Sound of track 0..3; the caller keeps the track in range. */
    Sound& getSound (int track) { return sounds[static_cast<std::size_t> (track)]; }
    const Sound& getSound (int track) const { return sounds[static_cast<std::size_t> (track)]; }
    Fx& getFx() { return fx; }
    Cv& getCv() { return cv; }

private:
    /** The object a modulation slot's track names (0..3 a sound, 4 the effects, 5 the CV); null otherwise. */
    const MachineDataObject* slotTarget (int track) const;

    // Declared in construction order; destroyed in reverse (CV, effects, sounds).
    std::array<Sound, numSoundTracks> sounds;
    Fx fx;
    Cv cv;
};

} // namespace Vessik
