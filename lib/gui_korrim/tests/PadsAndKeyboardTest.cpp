/*
 * Tests the drum pads and the on-screen keyboard, which share a juce::MidiKeyboardState with other
 * note sources. Pads turn button state changes into notes on channel 1, and notes that reach the
 * state from elsewhere mark pads as held. A listener on the state logs both, so a test can tell
 * whether a pad sent something or was merely marked. The central rule is that a pad ends only a
 * note it started itself, even while another thread feeds the state.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/MidiPadsComponent.h"

namespace tltest
{
using Korrim::MidiPadsComponent;
using Korrim::ZandorixMidiKeyboardComponent;

namespace
{
/** Records what reaches the keyboard state. */
struct NoteLog : juce::MidiKeyboardState::Listener
{
    void handleNoteOn (juce::MidiKeyboardState*, int ch, int note, float v) override { events.push_back ({ true, ch, note, v }); }
    void handleNoteOff (juce::MidiKeyboardState*, int ch, int note, float v) override { events.push_back ({ false, ch, note, v }); }
    struct Event
    {
        bool on;
        int channel, note;
        float velocity;
    };
    std::vector<Event> events;
};

struct Pads
{
    // The log is attached to the state and not to the pads, so it also records notes that a test
    // injects directly.
    Pads()
    {
        state.addListener (&log);
        pads.setBounds (0, 0, 750, 60);
    }
    ~Pads() { state.removeListener (&log); }
    // The state must come before the pads, which are built on it and destroyed before it.
    juce::MidiKeyboardState state;
    NoteLog log;
    MidiPadsComponent pads { state };
};
} // namespace

TEST (MidiPads, Geometry)
{
    Pads p;
    // Pads repeat every 63 pixels. The last starts at 63 * 11 + 6 = 699 and is cut to 49 wide,
    // ending at 748; at 55 it would run past the 750 pixel component.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (p.pads.pads[(size_t) i]->getBounds(), juce::Rectangle<int> (63 * i + 6, 2, i < 11 ? 55 : 49, 52)) << i;
    // Labels count from one, while the array index, the component name and the note number count
    // from zero.
    EXPECT_EQ (p.pads.pads[1]->label, "SD 2");
    EXPECT_EQ (p.pads.pads[11]->label, "CB 12");
    EXPECT_EQ (p.pads.pads[3]->getName(), "pad3");
    expectMatchesGolden (RenderHarness::snapshot (p.pads, 750, 60), "KorrimPads");
}

TEST (MidiPads, PressAndReleaseSendANoteOnChannelOne)
{
    Pads p;
    auto& sd = *p.pads.pads[1];
    // setState stands in for the mouse: entering the down state is what starts the note.
    sd.setState (juce::Button::buttonDown);
    ASSERT_EQ (p.log.events.size(), 1u);
    EXPECT_TRUE (p.log.events[0].on);
    EXPECT_EQ (p.log.events[0].channel, 1);
    EXPECT_EQ (p.log.events[0].note, 1);
    EXPECT_FLOAT_EQ (p.log.events[0].velocity, 0.8f);
    EXPECT_TRUE (p.pads.isHeld (1));
    sd.setState (juce::Button::buttonOver); // released with the mouse still over it
    ASSERT_EQ (p.log.events.size(), 2u);
    EXPECT_FALSE (p.log.events[1].on);
    EXPECT_EQ (p.log.events[1].note, 1);
    EXPECT_FALSE (p.pads.isHeld (1));
    // The note ended when the button left the down state, so going on from over to normal must
    // send nothing more.
    sd.setState (juce::Button::buttonNormal);
    EXPECT_EQ (p.log.events.size(), 2u);
}

TEST (MidiPads, NotesFromElsewhereMarkPadsButHoveringNeverSendsMidi)
{
    Pads p;
    // A host note 4 and a keyboard note on channel 7 mark pads 4 and 6.
    p.state.noteOn (1, 4, 1.0f);
    // On channel 1 the low note number picks the pad, so note 4 marks pad 4. A track key is
    // matched by its channel instead: channel 7 marks pad 7 - 1 = 6.
    p.state.noteOn (7, 40, 1.0f);
    EXPECT_TRUE (p.pads.isHeld (4));
    EXPECT_TRUE (p.pads.isHeld (6));
    // Counted after the two injected notes, so any growth from here on comes from the pads.
    const auto before = p.log.events.size();
    for (int pad : { 4, 6 })
    {
        p.pads.pads[(size_t) pad]->setState (juce::Button::buttonOver);
        p.pads.pads[(size_t) pad]->setState (juce::Button::buttonNormal);
        // Pressing a pad whose note is already held starts nothing; releasing it ends nothing.
        p.pads.pads[(size_t) pad]->setState (juce::Button::buttonDown);
        p.pads.pads[(size_t) pad]->setState (juce::Button::buttonNormal);
    }
    EXPECT_EQ (p.log.events.size(), before) << "a pad ends only notes it started";
    EXPECT_TRUE (p.state.isNoteOn (1, 4)) << "the host's note keeps sounding";

    // The mark goes away when the source that set it ends its note, not when the pad is released.
    p.state.noteOff (7, 40, 0.0f);
    EXPECT_FALSE (p.pads.isHeld (6));

    // Notes 61 and up, and track keys on channels 13 to 16, mark nothing.
    for (int ch : { 13, 14, 16 })
        p.state.noteOn (ch, 30, 1.0f);
    p.state.noteOn (1, 61, 1.0f);
    p.state.noteOn (1, 100, 1.0f);
    // Pad 4 is still held by the host note from the start, which was never released.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (p.pads.isHeld (i), i == 4) << i;
    for (int ch : { 13, 14, 16 })
        p.state.noteOff (ch, 30, 0.0f);
}

TEST (MidiPads, FlagsSurviveNotesFromTheAudioThread)
{
    Pads p;
    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            juce::MidiBuffer buffer;
            for (int i = 0; i < 2000 && !stop; ++i)
            {
                buffer.clear();
                // The notes run from 12 to 61, clear of the pads' own notes 0 to 11, so the final
                // check can't be upset by this thread.
                buffer.addEvent (juce::MidiMessage::noteOn (1 + i % 16, 12 + i % 50, 0.5f), 0);
                buffer.addEvent (juce::MidiMessage::noteOff (1 + i % 16, 12 + i % 50), 1);
                // Two samples are processed so that the note-off at position 1 falls inside the
                // block with its note-on. The false keeps the state from adding its own queued
                // events to the buffer.
                p.state.processNextMidiBuffer (buffer, 0, 2, false);
            }
        });
    // Twelve is even, so a pad's parity equals that of i: even pads are pressed and stay down
    // until the release loop after the join.
    for (int i = 0; i < 2000; ++i)
        p.pads.pads[(size_t) (i % 12)]->setState (i % 2 == 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
    // The thread uses the buffer loop's captured state by reference, so it must be stopped and
    // joined before anything is checked or destroyed.
    stop = true;
    audio.join();
    for (auto& pad : p.pads.pads)
        pad->setState (juce::Button::buttonNormal);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE (p.state.isNoteOn (1, i)) << "every note a pad started was ended";
}

TEST (MidiKeyboard, TrackKeysAndLabels)
{
    juce::MidiKeyboardState state;
    ZandorixMidiKeyboardComponent keys (state);
    // The range covers the 48 keys from 12 to 59, four full octaves.
    keys.setAvailableRange (ZandorixMidiKeyboardComponent::lowestNote, ZandorixMidiKeyboardComponent::highestNote);
    EXPECT_EQ (keys.getRangeStart(), 12);
    EXPECT_EQ (keys.getRangeEnd(), 59);
    // Only C keys carry a label. The octave is note / 12 - 2, so 12 gives -1 and 48 gives 2.
    EXPECT_EQ (keys.keyLabel (12), "C-1");
    EXPECT_EQ (keys.keyLabel (24), "C0");
    EXPECT_EQ (keys.keyLabel (36), "C1");
    EXPECT_EQ (keys.keyLabel (48), "C2");
    EXPECT_EQ (keys.keyLabel (13), "");

    // Scrolling to the lowest key puts note 12 at the left edge, so the pixel at x = 3 belongs to
    // an unpressed white key. Note 14 is held to bring a pressed key into the golden image.
    keys.setLowestVisibleKey (12);
    state.noteOn (1, 14, 1.0f);
    const auto image = RenderHarness::snapshot (keys, 449, 60);
    EXPECT_EQ (image.getPixelAt (3, 10).getARGB(), 0xfff0f0f0u) << "white key";
    expectMatchesGolden (image, "KorrimKeyboard");
    state.noteOff (1, 14, 0.0f);
}
} // namespace tltest
