#pragma once
// Host MIDI as the instruments with tracks take it: trigs on channel 16, per-track controllers on
// the tracks' channels.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** What one host MIDI message asks of the instrument's data worker. */
struct HostMidiAction
{
    enum Type
    {
        trigNote,
        controller
    };
    enum Controller
    {
        aftertouch,
        modulationWheel,
        pitchBend,
        breath
    };
    Type type = trigNote;
    int noteOrTrack = 0;
    int value = 0;
    Controller controllerType = aftertouch;

    bool operator== (const HostMidiAction& o) const
    {
        return type == o.type && noteOrTrack == o.noteOrTrack && value == o.value &&
               (type == trigNote || controllerType == o.controllerType);
    }
};

/** Channel 16 note-ons become trigs; pressure, mod wheel, pitch bend and breath on the channels of the
    tracks (1 to numTracks) become the track's controllers; everything else is not for the data worker. */
std::optional<HostMidiAction> translateHostMidi (const juce::MidiMessage& message, int numTracks);
