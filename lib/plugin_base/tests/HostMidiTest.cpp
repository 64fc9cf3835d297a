/*
 * Runs each MIDI message through the translation for three track counts and compares the whole
 * result, including the cases that must yield no action.
 */
#include "plugin_base/HostMidi.h"

#include <gtest/gtest.h>

// One table over instruments of 12, 8 and 4 tracks: the tracks' channels carry controllers, channel 16
// carries trigs, whatever the instrument.
TEST (HostMidi, TranslationByTrackCount)
{
    using A = HostMidiAction;
    const std::optional<A> none;
    struct Case
    {
        juce::MidiMessage message;
        std::optional<A> with12, with8, with4;
        const char* what;
    };
    // Channel 5 is track 4 when counted from 0, and the 7-bit value is scaled by 256: 100 becomes
    // 25600. An instrument of 4 tracks ends at track 3, so it gets none.
    const A modWheelTrack4 { A::controller, 4, 100 * 256, A::modulationWheel };
    // A trig carries the note number where a controller carries its track. The velocity of 100 is
    // not passed on; the value stays 0.
    const A trig { A::trigNote, 36, 0, A::aftertouch };
    // Both data bytes at 7F make the 14-bit value 16383, which doubled is 32766.
    const A fullBend { A::controller, 0, 32766, A::pitchBend };
    const A pressureTrack3 { A::controller, 3, 64 * 256, A::aftertouch };
    // In MIDI a note-on with velocity 0 means note-off, so that row must not give a trig.
    const Case cases[] = {
        { juce::MidiMessage::controllerEvent (5, 1, 100), modWheelTrack4, modWheelTrack4, none, "controller 1 on channel 5" },
        { juce::MidiMessage::noteOn (16, 36, (juce::uint8) 100), trig, trig, trig, "note-on channel 16 velocity > 0" },
        { juce::MidiMessage (0x9F, 36, 0), none, none, none, "note-on channel 16 velocity 0" },
        { juce::MidiMessage (0xE0, 0x7F, 0x7F), fullBend, fullBend, fullBend, "pitch bend 7F 7F on channel 1" },
        { juce::MidiMessage::channelPressureChange (4, 64), pressureTrack3, pressureTrack3, pressureTrack3, "pressure on the last of 4" },
        { juce::MidiMessage::controllerEvent (9, 2, 1), A { A::controller, 8, 256, A::breath }, none, none, "breath on channel 9" },
        { juce::MidiMessage::controllerEvent (12, 1, 1), A { A::controller, 11, 256, A::modulationWheel }, none, none, "channel 12" },
        { juce::MidiMessage::controllerEvent (13, 1, 1), none, none, none, "channel 13" },
        { juce::MidiMessage::controllerEvent (1, 7, 100), none, none, none, "volume controller" },
        { juce::MidiMessage::midiClock(), none, none, none, "system message" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (translateHostMidi (c.message, 12), c.with12) << c.what << ", 12 tracks";
        EXPECT_EQ (translateHostMidi (c.message, 8), c.with8) << c.what << ", 8 tracks";
        EXPECT_EQ (translateHostMidi (c.message, 4), c.with4) << c.what << ", 4 tracks";
    }
}
