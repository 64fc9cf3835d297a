#pragma once
// What the sound browser's shared tables know of an instrument beyond its pool and library.

#include <algorithm>
#include <functional>

#include <juce_core/juce_core.h>

/** An instrument's tracks as the sound tables offer them, which sounds may sit on a track, and the
    names of its 32 sound tags. */
struct SoundBrowserModel
{
    /** One name per track that takes sounds, as the menus show it ("BD 1", "TR 1"). */
    juce::StringArray trackNames;
    /** Whether a sound of a machine type (a listing's slot byte) may sit on a track; unset, every
        sound fits every track. */
    std::function<bool (int machineType, int track)> soundFits;
    /** Bit i of a tag mask stands for entry i. */
    juce::StringArray tagNames;
    /** What one track counts in the instrument's "Settings_ActiveEditTrack" (1: the plain track
        number; 256 where the setting holds the track times 256). */
    int activeTrackStep = 1;

    int getNumTracks() const noexcept { return trackNames.size(); }
    /** The setting's value that names a track, and the track a value names (-1 for a negative one). */
    int activeTrackValue (int track) const noexcept { return track * activeTrackStep; }
    int trackOfActiveValue (int value) const noexcept { return value < 0 ? -1 : value / std::max (1, activeTrackStep); }
    /** False for a track the instrument does not have. */
    bool fitsTrack (int machineType, int track) const
    {
        return track >= 0 && track < getNumTracks() && (!soundFits || soundFits (machineType, track));
    }
};
