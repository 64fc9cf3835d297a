// The portamento, scaling and other settings pages on the rig's sound: values shown from the sound,
// values written by the user's edits, the mono note priority's choices and the three layouts.

#include "gui_faltrum/SoundSettingsPages.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "synth/SynthTestSupport.h"

#include <gtest/gtest.h>

using namespace Faltrum;
using namespace tltest;
using R = juce::Rectangle<int>;

namespace
{
// The pages are built for this track and sound() reads the same one, so an edit made on a page
// shows up in the sound that the test checks.
constexpr int track = 1;

/** One started rig for the whole file: the pages only read and write one sound's values. */
class SettingsPages : public ::testing::Test
{
protected:
    // The rig lives from here to the suite's tear-down, so values left by one test are still there
    // in the next. A test has to set the values it relies on.
    static void SetUpTestSuite() { rig = startedFaltrumRig().release(); }
    static void TearDownTestSuite()
    {
        // release() gave up ownership at set-up, so the rig is freed here. The pages are locals of
        // the tests and are gone by now, which matters because they are built on the rig's
        // processor.
        delete rig;
        rig = nullptr;
    }

    // Valid only between set-up and tear-down of the suite, as it dereferences the shared rig.
    static Sound& sound() { return rig->sound (track); }
    /** A value from the instrument, then the pages' poll. */
    static void fromDevice (const juce::Identifier& id, int v)
    {
        sound().takeValueFromMachine (id, v, false);
        // The pages pick up the sound's values on the tick, so a check made without it could still
        // see the value shown before.
        rig->tick();
    }

    static FaltrumEditorRig* rig;
};
FaltrumEditorRig* SettingsPages::rig = nullptr;

// The synchronous notification runs the box's listeners before this returns, so callers can read
// the sound on the next line without running the message loop.
void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

/** A click as the user makes it (the framework delivers it from the message loop). */
void click (juce::Button& b)
{
    // triggerClick() only posts the click. The toggle and the sound's value change while the
    // messages are delivered, so the delivery has to come before any check by the caller.
    b.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
}
} // namespace

// Runs in two directions on one page: first from the sound to the controls, where nothing may be
// sent, then from the controls to the sound, where an edit has to go out.
TEST_F (SettingsPages, OtherPageShowsAndWritesItsValues)
{
    OtherSoundSettingsComponent page (rig->processor(), track);
    rig->tick();
    struct Case
    {
        juce::Identifier id;
        // The raw value as the sound stores it, before the page turns it into a slider value or an
        // item id.
        int device;
        int shown; // slider value or selected id
        // Compared for the combo boxes only; the pitch bend rows leave it empty because a slider
        // has no item text.
        juce::String text;
    };
    // Combo ids are offset from the value because id 0 means that nothing is selected. Transpose
    // adds 61: -60 gives 1, -48 gives 13, 0 gives 61 and 60 gives 121. 7 and -13 are not whole
    // octaves of 12 semitones, so they select nothing and the text is empty. Velocity and play
    // mode add 1, so play mode 3 is id 4.
    const Case shown[] = {
        { Sound_PitchBendDepth, 0, 0, {} },      { Sound_PitchBendDepth, 60, 60, {} },   { Sound_Transpose, -60, 1, "-5" },
        { Sound_Transpose, -48, 13, "-4" },      { Sound_Transpose, 0, 61, "0 " },       { Sound_Transpose, 60, 121, "5" },
        { Sound_Transpose, 7, 0, "" },           { Sound_Transpose, -13, 0, "" },        { Sound_VelocityVolMode, 0, 1, "Off" },
        { Sound_VelocityVolMode, 3, 4, "Fast" }, { Sound_PlayMode, 1, 2, "Poly M.LFO" }, { Sound_PlayMode, 3, 4, "Mono Leg." },
    };
    // Taken after the first tick and before any value is fed in. The check for no write-back and
    // the final wait for an edit both count from here.
    const auto writesBefore = rig->numRealtimeWrites();
    for (const auto& c : shown)
    {
        fromDevice (c.id, c.device);
        if (c.id == Sound_PitchBendDepth)
            EXPECT_EQ (page.pitchBend.getValue(), c.shown) << c.device;
        else
        {
            // Whatever is neither transpose nor velocity falls through to the play mode box, so a
            // row for another combo parameter needs its own branch here.
            auto& box = c.id == Sound_Transpose ? page.octave : c.id == Sound_VelocityVolMode ? page.velocity : page.playMode;
            EXPECT_EQ (box.getSelectedId(), c.shown) << c.id.toString() << " " << c.device;
            EXPECT_EQ (box.getText(), c.text) << c.id.toString() << " " << c.device;
        }
    }
    // Writes may still be on their way when the loop ends. Comparing the counts before the rig is
    // idle could miss one and pass too early.
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_EQ (rig->numRealtimeWrites(), writesBefore) << "values from the sound are shown, never written back";

    // The user's edits.
    page.pitchBend.setValue (37, juce::sendNotificationSync);
    // The pitch bend slider writes its value unchanged, unlike the combo boxes below.
    EXPECT_EQ (valueOf (sound(), Sound_PitchBendDepth), 37);
    // The id goes back through the same offset: 13 - 61 = -48, and 121 - 61 = 60 for the top item.
    choose (page.octave, 13);
    EXPECT_EQ (valueOf (sound(), Sound_Transpose), -48);
    choose (page.octave, 121);
    EXPECT_EQ (valueOf (sound(), Sound_Transpose), 60);
    // Id 3 less 1 is stored as 2.
    choose (page.velocity, 3);
    EXPECT_EQ (valueOf (sound(), Sound_VelocityVolMode), 2);
    choose (page.playMode, 1);
    EXPECT_EQ (valueOf (sound(), Sound_PlayMode), 0);
    // The predicate accepts any write after the count, so this proves that an edit goes out but
    // not which parameter it carries.
    EXPECT_TRUE (rig->waitForRealtimeWrite (writesBefore, [] (const RealtimeWrite&) { return true; })) << "an edit reaches the instrument";
}

// Play modes 0 and 1 are the poly modes and leave the priority box empty; 2 and 3 are the mono
// modes and fill it with three items. The remembered priority carries the selection across the
// time the box is empty.
TEST_F (SettingsPages, MonoNotePriorityIsOfferedOnlyInTheMonoModesAndRemembersItsValue)
{
    OtherSoundSettingsComponent page (rig->processor(), track);
    // Another test may have left any play mode in the shared sound, so both values are set here.
    // Starting at priority 2 makes the later 1 a real change.
    fromDevice (Sound_MonoNotePriority, 2);
    fromDevice (Sound_PlayMode, 0);
    EXPECT_EQ (page.priority.getNumItems(), 0);
    EXPECT_EQ (page.priority.getText(), "");
    // The framework draws one text when a box has no items and the other when it has items but no
    // selection. Neither counts as the box's text, which is why getText() is still empty above.
    EXPECT_EQ (page.priority.getTextWhenNoChoicesAvailable(), "N/A");
    EXPECT_EQ (page.priority.getTextWhenNothingSelected(), "N/A");

    // A priority arriving in a poly mode is remembered and selected once a mono mode comes, from the
    // device as from the box.
    fromDevice (Sound_MonoNotePriority, 1);
    EXPECT_EQ (page.priority.getNumItems(), 0);
    // The raw value is remembered, not the item id; the box shows it as id 2, "Low", once the
    // items are there.
    EXPECT_EQ (page.lastMonoNotePriority, 1);
    fromDevice (Sound_PlayMode, 2);
    ASSERT_EQ (page.priority.getNumItems(), 3);
    EXPECT_EQ (page.priority.getItemText (0), "Last");
    EXPECT_EQ (page.priority.getItemText (2), "High");
    EXPECT_EQ (page.priority.getText(), "Low");

    fromDevice (Sound_PlayMode, 1);
    EXPECT_EQ (page.priority.getNumItems(), 0) << "Poly M.LFO has no priority";
    // Arrives while the box is empty again, so "High" below can only come from the value kept in
    // the meantime.
    fromDevice (Sound_MonoNotePriority, 2);
    // Read after the new priority has arrived, so the later comparison catches a write caused by
    // filling the box and selecting its item.
    const int before = valueOf (sound(), Sound_MonoNotePriority);
    // Id 4 is play mode 3. No tick follows, so the page has to refill the priority box within the
    // edit itself.
    choose (page.playMode, 4);
    EXPECT_EQ (valueOf (sound(), Sound_PlayMode), 3);
    EXPECT_EQ (page.priority.getText(), "High");
    EXPECT_EQ (valueOf (sound(), Sound_MonoNotePriority), before) << "filling the box writes no priority";

    // Mono and Mono Leg. keep items and selection; a choice is written and remembered.
    choose (page.priority, 1);
    EXPECT_EQ (valueOf (sound(), Sound_MonoNotePriority), 0);
    // Moves from mode 3 to 2 by the device and back to 3 by the user, so both paths between the
    // mono modes have to leave the box as it is.
    fromDevice (Sound_PlayMode, 2);
    choose (page.playMode, 4);
    EXPECT_EQ (page.priority.getNumItems(), 3);
    EXPECT_EQ (page.priority.getSelectedId(), 1);
    choose (page.playMode, 1);
    EXPECT_EQ (page.priority.getNumItems(), 0);
    // Mode 2 after mode 0. The remembered priority is raw 0, which has to come back as id 1 and
    // not be taken for no choice.
    choose (page.playMode, 3);
    EXPECT_EQ (page.priority.getSelectedId(), 1) << "the user's last choice comes back";
}

TEST_F (SettingsPages, PortamentoPageShowsAndWritesItsValues)
{
    PortamentoSettingsComponent page (rig->processor(), track);
    rig->tick();
    struct Case
    {
        juce::Identifier id;
        int device;
        // A double, so that one column can hold toggle states, slider values and ids.
        double shown; // toggle 0/1, slider value or selected id
    };
    // The switch is off up to 0x3F00 and on from 0x3F01. Time is the value divided by 256, plus 1:
    // 0x7F00 gives 127 + 1 = 128, and 0x1080 gives 16.5 + 1 = 17.5, shown as 18. The type, slope
    // and style boxes add 1 to the value. The last row of each parameter also sets the state that
    // the checks after the loop start from.
    const Case shown[] = {
        { Sound_TrigPortamentoEnabled, 0x3F00, 0 }, { Sound_TrigPortamentoEnabled, 0x3F01, 1 }, { Sound_TrigPortamentoEnabled, 0, 0 },
        { Sound_TrigPortamentoEnabled, 0x4000, 1 }, { Sound_TrigPortamentoTime, 0, 1 },         { Sound_TrigPortamentoTime, 0x7F00, 128 },
        { Sound_TrigPortamentoTime, 0x1080, 18 },   { Sound_TrigPortamentoType, 2, 3 },         { Sound_TrigPortamentoSlope, 1, 2 },
        { Sound_TrigPortamentoAmount, 100, 100 },   { Sound_TrigPortamentoStyle, 1, 2 },        { Sound_TrigPortamentoGating, 1, 1 },
        { Sound_TrigPortamentoGating, 0, 0 },
    };
    const auto writesBefore = rig->numRealtimeWrites();
    for (const auto& c : shown)
    {
        fromDevice (c.id, c.device);
        // No row expects -1, so a value that was never read cannot pass.
        double got = -1;
        if (c.id == Sound_TrigPortamentoEnabled)
            got = page.onOff.getToggleState();
        else if (c.id == Sound_TrigPortamentoGating)
            got = page.gating.getToggleState();
        else if (c.id == Sound_TrigPortamentoTime)
            got = page.time.getValue();
        else if (c.id == Sound_TrigPortamentoAmount)
            got = page.amount.getValue();
        else
            got = (c.id == Sound_TrigPortamentoType    ? page.type
                   : c.id == Sound_TrigPortamentoSlope ? page.slope
                                                       : page.style)
                      .getSelectedId();
        EXPECT_EQ (got, c.shown) << c.id.toString() << " " << c.device;
    }
    // These texts belong to the last rows fed in: type 2, slope 1 and style 1.
    EXPECT_EQ (page.type.getText(), "Legato Only");
    EXPECT_EQ (page.slope.getText(), "Const. Time");
    EXPECT_EQ (page.style.getText(), "Glissando");
    EXPECT_TRUE (rig->waitUntilIdle());
    EXPECT_EQ (rig->numRealtimeWrites(), writesBefore);

    click (page.onOff); // 0x4000 was shown: on to off
    // The button writes fixed values for its two states: 0x3F00, the highest value still shown as
    // off, and 0x4000 for on.
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoEnabled), 0x3F00);
    click (page.onOff);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoEnabled), 0x4000);
    // The slider counts from 1 and the time sits in the high byte: (128 - 1) * 256 = 0x7F00, and
    // the lowest position, 1, writes 0.
    page.time.setValue (128, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoTime), 0x7F00);
    page.time.setValue (1, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoTime), 0);
    page.amount.setValue (42, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoAmount), 42);
    choose (page.type, 2);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoType), 1);
    choose (page.slope, 1);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoSlope), 0);
    choose (page.style, 1);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoStyle), 0);
    // The last gating row was 0, so the first click switches it on and the second off.
    click (page.gating);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoGating), 1);
    click (page.gating);
    EXPECT_EQ (valueOf (sound(), Sound_TrigPortamentoGating), 0);
}

// These four sliders show and write the stored number with no offset or shift.
TEST_F (SettingsPages, ScalingPageIsRawAndHiddenPagesStayCurrent)
{
    ScalingSoundSettingsComponent page (rig->processor(), track);
    // Hidden before the first value arrives, so the checks fail if the page polls only while it is
    // visible.
    page.setVisible (false);
    const std::pair<juce::Slider*, juce::Identifier> rows[] = { { &page.scalingA, Sound_KeyScalingA },
                                                                { &page.scalingB1, Sound_KeyScalingB1 },
                                                                { &page.scalingB2, Sound_KeyScalingB2 },
                                                                { &page.keytrack, Sound_FilterKeyTracking } };
    // The rows get 11, 18, 25 and 32, and the edits write 61, 68, 75 and 82. No number repeats, so
    // a slider tied to the wrong parameter is noticed, and each fits the smaller maximum of 100.
    int v = 11;
    for (const auto& [slider, id] : rows)
    {
        fromDevice (id, v);
        EXPECT_EQ (slider->getValue(), v) << id.toString();
        slider->setValue (v + 50, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (sound(), id), v + 50) << id.toString();
        v += 7;
    }
    EXPECT_EQ (page.scalingA.getMaximum(), 127);
    EXPECT_EQ (page.keytrack.getMaximum(), 100);
}

TEST_F (SettingsPages, TooltipsTextsAndHue)
{
    OtherSoundSettingsComponent other (rig->processor(), track);
    PortamentoSettingsComponent portamento (rig->processor(), track);
    ScalingSoundSettingsComponent scaling (rig->processor(), track);
    // The list type is spelled out because the three pages have different classes and are compared
    // through their common base.
    for (const auto* hued : std::initializer_list<const HasHue*> { &other, &portamento, &scaling })
        EXPECT_EQ (hued->hue, 14);
    EXPECT_EQ (other.pitchBend.getTooltip(), "Sets how much the pitch bend data from external MIDI devices affects the Faltrum.");
    // For the long tooltips only the start or the end is compared, so a change in the middle goes
    // unnoticed here.
    EXPECT_TRUE (other.octave.getTooltip().startsWith ("Sets the base octave of the Sound. This setting makes it easier to play the sound "
                                                       "at the \"right\" octave on the Faltrum keyboard."));
    EXPECT_TRUE (other.octave.getTooltip().endsWith ("to make two or more Sounds work together."));
    EXPECT_EQ (other.velocity.getTooltip(), "Selects how MIDI velocity affects volume when playing the Sound from a MIDI keyboard.");
    EXPECT_EQ (other.playMode.getTooltip(), "");
    EXPECT_EQ (portamento.onOff.getTooltip(), "Enable or disable portamento.");
    EXPECT_EQ (portamento.time.getTooltip(), "Sets the time for the portamento.");
    EXPECT_EQ (portamento.style.getTooltip(), "GLIDE Ordinary continuous portamento. GLISSANDO Quantizes the portamento to semitones.");
    EXPECT_EQ (portamento.gating.getTooltip(),
               "OFF The glide continues after the key is released. ON The glide stops when the key is released.");
    EXPECT_TRUE (portamento.type.getTooltip().startsWith ("TRACK. When you play notes,"));
    EXPECT_TRUE (portamento.slope.getTooltip().endsWith ("Glides over wider note intervals, therefore, have a higher rate."));
    EXPECT_TRUE (portamento.amount.getTooltip().endsWith ("this can result in a shorter and less messy glide."));
    EXPECT_EQ (scaling.scalingB2.getTooltip(), "Same as KEY SCALING A, but for operator B2.");
    EXPECT_TRUE (scaling.keytrack.getTooltip().endsWith ("track the oscillator frequency in note intervals."));
    EXPECT_EQ (other.pitchBend.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (other.pitchBend.getTextBoxWidth(), 32);
    EXPECT_EQ (portamento.time.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (portamento.typeLabel.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
}

// Each row sizes a page and compares one child's bounds, so the table covers both the normal size
// and sizes too small for the content.
TEST_F (SettingsPages, LayoutsAtTheTabsSizeAndSmaller)
{
    OtherSoundSettingsComponent other (rig->processor(), track);
    PortamentoSettingsComponent portamento (rig->processor(), track);
    ScalingSoundSettingsComponent scaling (rig->processor(), track);
    struct Cell
    {
        // Has to be a direct child of its page, since the loop resizes its parent and reads bounds
        // relative to it.
        juce::Component* c;
        int w, h;
        R expected;
    };
    // On the first page at 268 wide, the right column starts at 268 - 140 = 128. At 100 wide the
    // 140 pixel boxes keep their width and stay centred, so x is (100 - 140) / 2 = -20. Rows are
    // cut at the page's bottom: at height 40 the velocity row runs from 36 to 40, and a 16 pixel
    // box centred in it starts at 30. On the portamento page the amount label starts 4 pixels
    // right of the middle: 268 / 2 + 4 = 138.
    const Cell cells[] = {
        // The size the name panel gives them at 288 x 140.
        { &other.pitchBendLabel, 268, 70, R (0, 0, 128, 18) },
        { &other.pitchBend, 268, 70, R (121, 0, 147, 18) },
        { &other.octave, 268, 70, R (128, 19, 140, 16) },
        { &other.velocityLabel, 268, 70, R (0, 36, 128, 18) },
        { &other.velocity, 268, 70, R (128, 37, 140, 16) },
        { &other.playModeLabel, 268, 70, R (0, 54, 52, 16) },
        { &other.playMode, 268, 70, R (53, 54, 73, 16) },
        { &other.priorityLabel, 268, 70, R (128, 54, 92, 16) },
        { &other.priority, 268, 70, R (220, 54, 48, 16) },
        // Narrower than the right column and lower than four rows.
        { &other.pitchBend, 100, 40, R (-7, 0, 107, 18) },
        { &other.octave, 100, 40, R (-20, 19, 140, 16) },
        { &other.velocity, 100, 40, R (-20, 30, 140, 16) },
        { &other.playModeLabel, 100, 40, R (0, 40, 0, 0) },
        { &other.priority, 100, 40, R (52, 32, 48, 16) },

        { &portamento.onOffLabel, 268, 71, R (0, 0, 106, 18) },
        { &portamento.onOff, 268, 71, R (106, 1, 24, 16) },
        { &portamento.timeLabel, 268, 71, R (0, 18, 38, 18) },
        { &portamento.time, 268, 71, R (38, 18, 97, 18) },
        { &portamento.amountLabel, 268, 71, R (138, 18, 46, 18) },
        { &portamento.amount, 268, 71, R (176, 18, 97, 18) },
        { &portamento.type, 268, 71, R (46, 38, 84, 13) },
        { &portamento.styleLabel, 268, 71, R (138, 36, 46, 18) },
        { &portamento.style, 268, 71, R (184, 38, 84, 13) },
        { &portamento.slope, 268, 71, R (46, 56, 84, 13) },
        { &portamento.gatingLabel, 268, 71, R (138, 54, 106, 17) },
        { &portamento.gating, 268, 71, R (244, 54, 24, 16) },
        // Half of an odd width rounds to the even neighbour: 50.5 -> 50, 51.5 -> 52.
        { &portamento.amountLabel, 101, 72, R (54, 18, 8, 18) },
        { &portamento.amountLabel, 103, 72, R (56, 18, 8, 18) },
        { &portamento.time, 60, 72, R (0, 18, 31, 18) },

        { &scaling.scalingALabel, 268, 70, R (0, 0, 128, 18) },
        { &scaling.scalingA, 268, 70, R (119, 0, 149, 18) },
        { &scaling.scalingB2, 268, 70, R (119, 36, 149, 18) },
        { &scaling.keytrack, 268, 70, R (120, 54, 148, 16) },
        { &scaling.keytrack, 120, 60, R (-8, 54, 128, 6) },
    };
    for (const auto& cell : cells)
    {
        // The size is set for every row, so a row does not depend on the size an earlier one left
        // behind.
        cell.c->getParentComponent()->setSize (cell.w, cell.h);
        EXPECT_EQ (cell.c->getBounds(), cell.expected)
            << cell.c->getParentComponent()->getWidth() << " wide: " << cell.c->getBounds().toString() << " for "
            << cell.expected.toString();
    }
}
