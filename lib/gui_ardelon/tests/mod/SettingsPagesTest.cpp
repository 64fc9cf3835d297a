// The settings pages on the rig: labels and choice lists from the table, what a choice, a switch and
// the tempo field send to the instrument, device changes shown without writing back, the plug-in's and
// the standalone's tempo row, the grid of rows and hostile values.
#include "gui_ardelon/ArdelonSettingsPages.h"

#include "ToneTestSupport.h"

#include "gui_harness/RenderHarness.h"

using namespace Ardelon;
using tonetest::ToneRig;

namespace
{
// Joins each item's id and text into one string such as "999 OFF", so a single comparison covers
// both.
juce::StringArray itemsOf (juce::ComboBox& box)
{
    juce::StringArray out;
    for (int i = 0; i < box.getNumItems(); ++i)
        out.add (juce::String (box.getItemId (i)) + " " + box.getItemText (i));
    return out;
}
} // namespace

TEST (ArdelonSettingsPages, TheMidiChannelOffIsMinusOne)
{
    // The first argument is for the preset, the second for the global settings. Starting at -1
    // means the page has to show OFF from the device's own value.
    ToneRig rig ({}, [] (SimArdelon::Settings& s) { s.midiChannel = -1; });
    ASSERT_TRUE (rig.ready);
    ArdelonMidiChannelPanel page (rig.rig.processor(), rig.settings());
    page.setBounds (0, 0, 400, 60);
    rig.rig.tick (2);
    EXPECT_EQ (page.getLabel().getText(), "MIDI Channel");
    const auto items = itemsOf (page.getBox());
    // OFF and sixteen channels. An ASSERT because the next line reads the first item.
    ASSERT_EQ (items.size(), 17);
    EXPECT_EQ (items[0], "999 OFF");
    // Box ids are the setting's value plus 1000, so -1 becomes 999. The offset keeps ids clear of
    // 0, which a JUCE combo box uses for no selection.
    EXPECT_EQ (page.getBox().getSelectedId(), 999);

    // OFF is already selected, so the box goes to another channel first; selecting the same id
    // again would send no change.
    page.getBox().setSelectedId (1003, juce::sendNotificationSync);
    auto from = rig.settledWrites();
    page.getBox().setSelectedId (999, juce::sendNotificationSync);
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiChannel), std::optional<int> (-1));

    // Row grid: the control is the right 140 inset by 2, the label the rest.
    EXPECT_EQ (page.getBox().getBounds(), juce::Rectangle<int> (254, 10, 136, 24));
    // With a margin of 8 the row spans 8 to 392. The control's part starts at 392 - 140 = 252,
    // where the label ends, and its inset of 2 puts the box at 254 with a width of 136.
    EXPECT_EQ (page.getLabel().getBounds(), juce::Rectangle<int> (8, 8, 244, 28));

    // A channel outside the list selects nothing and writes nothing.
    from = rig.settledWrites();
    // 100 would need id 1100 and -32768 a negative one, and the list has neither. The box must
    // fall back to id 0, and clearing it must not count as a choice by the user.
    page.onDataChanged (&rig.settings(), Settings_MidiChannel, 100);
    page.onDataChanged (&rig.settings(), Settings_MidiChannel, -32768);
    EXPECT_EQ (page.getBox().getSelectedId(), 0);
    EXPECT_EQ (rig.settledWrites(), from);
}

TEST (ArdelonSettingsPages, SwitchesWriteAndFollowTheDevice)
{
    ToneRig rig;
    ASSERT_TRUE (rig.ready);
    ArdelonMidiSyncPanel page (rig.rig.processor(), rig.settings());
    page.setBounds (0, 0, 300, 200);
    rig.rig.tick (2);
    auto& receive = page.getButton (0);
    EXPECT_EQ (receive.getButtonText(), "MIDI Clock Receive");
    EXPECT_EQ (receive.getName(), "Clock Receive");
    EXPECT_EQ (page.getButton (3).getButtonText(), "Program Change Send");
    // The clicks below toggle, so the expected 1 and then 0 hold only if the switch starts off.
    ASSERT_FALSE (receive.getToggleState());

    auto from = rig.settledWrites();
    receive.triggerClick();
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiSyncIn), std::optional<int> (1));
    from = rig.settledWrites();
    receive.triggerClick();
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiSyncIn), std::optional<int> (0));

    // A change on the instrument moves the switch and sends nothing back.
    from = rig.settledWrites();
    // The device addresses a setting by its object id, so the id is looked up from the settings
    // table and not written out here.
    int objectId = tonetest::objectIdOf (Settings_MidiSyncIn, rig.settings());
    // The change is made on the simulated instrument, so it takes the whole receiving path and not
    // a direct call to onDataChanged.
    rig.rig.device.turnKnob (7, (std::uint16_t) objectId, 1);
    // The report needs an unknown number of ticks to arrive, so the rig is ticked inside the
    // condition. Checking straight after the turn could be too early.
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            rig.rig.tick();
            return receive.getToggleState();
        }));
    // The switch moved without a user, so it must not echo the value to the instrument that just
    // sent it.
    EXPECT_EQ (rig.settledWrites(), from);

    // Four strips of 24 with a gap of 16 after the second.
    EXPECT_EQ (page.getButton (0).getBounds(), juce::Rectangle<int> (8, 8, 284, 24));
    EXPECT_EQ (page.getButton (1).getBounds(), juce::Rectangle<int> (8, 32, 284, 24));
    // The second strip ends at 32 + 24 = 56, and the gap of 16 puts the third at 72.
    EXPECT_EQ (page.getButton (2).getBounds(), juce::Rectangle<int> (8, 72, 284, 24));
}

TEST (ArdelonSettingsPages, InfoAndPortConfigPages)
{
    ToneRig rig;
    ASSERT_TRUE (rig.ready);
    ArdelonInfoPanel info (rig.rig.processor(), rig.settings());
    info.setBounds (0, 0, 300, 100);
    EXPECT_EQ (info.text.getText(), "These are global machine settings. Stored neither in the Preset nor in the plugin.");
    EXPECT_EQ (info.text.getBounds(), juce::Rectangle<int> (8, 8, 284, 84));

    ArdelonMidiPortConfigPanel page (rig.rig.processor(), rig.settings());
    page.setBounds (0, 0, 400, 400);
    rig.rig.tick (2);
    const char* const labels[] = { "MIDI OUT Port Func", "MIDI THRU Port Func",   "MIDI Input From",
                                   "MIDI Output To",     "Parameter Output Mode", "Encoder Destination" };
    // Rows are 38 apart, with 16 more after each pair: 46 + 38 + 16 = 100 and 138 + 38 + 16 = 192.
    // The button follows the last pair without the extra gap, at 230 + 38 = 268.
    const int ys[] = { 8, 46, 100, 138, 192, 230 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (page.getRow (i).label.getText(), labels[i]);
        EXPECT_EQ (page.getRow (i).label.getY(), ys[i]) << labels[i];
        EXPECT_GT (page.getRow (i).box.getNumItems(), 1) << labels[i];
        // The first choice stands for value 0, hence id 1000 in each list.
        EXPECT_EQ (page.getRow (i).box.getItemId (0), 1000) << labels[i];
    }
    EXPECT_EQ (page.getParameterInputButton().getBounds(), juce::Rectangle<int> (8, 268, 384, 24));
    EXPECT_EQ (page.getParameterInputButton().getName(), "LabeledOnOffButton");

    auto& out = page.getRow (0).box;
    // Puts the box on a known choice so that 1002 is a change whatever the device reported. 1002
    // then writes 1002 - 1000 = 2.
    out.setSelectedId (1000, juce::sendNotificationSync);
    const auto from = rig.settledWrites();
    out.setSelectedId (1002, juce::sendNotificationSync);
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiOutPortCfg), std::optional<int> (2));
}

TEST (ArdelonSettingsPages, TheTempoIsTheHostsInThePlugInAndTypedInTheStandalone)
{
    ToneRig rig;
    ASSERT_TRUE (rig.ready);
    {
        // The inner scope destroys this page before the standalone one is built on the same rig.
        ArdelonOptionsPanel page (rig.rig.processor(), rig.settings());
        page.setBounds (0, 0, 400, 300);
        EXPECT_EQ (page.hostTempo.getBounds(), juce::Rectangle<int> (88, 8, 304, 32));
        EXPECT_EQ (page.tempoLabel.getBounds(), juce::Rectangle<int> (8, 8, 80, 32));
        // A part that does not belong to the current layout is given empty bounds, and the tests
        // on this page take that as hidden.
        EXPECT_TRUE (page.tempo.getBounds().isEmpty());
        EXPECT_EQ (page.activeAtStart->button.getBounds(), juce::Rectangle<int> (8, 40, 384, 24));
        // The switch ends at 40 + 24 = 64, and a gap of 16 puts the next row at 80.
        EXPECT_EQ (page.analogIo->label.getBounds().getY(), 80);
    }
    // The page as the standalone program shows it.
    ArdelonOptionsPanel page (rig.rig.processor(), rig.settings());
    // Must be set before setBounds, because resizing is what lays the page out. Set afterwards,
    // the page would keep the plug-in's arrangement.
    page.standalone = true;
    page.setBounds (0, 0, 400, 300);
    rig.rig.tick (2);
    EXPECT_TRUE (page.hostTempo.getBounds().isEmpty());
    EXPECT_EQ (page.tempo.getBounds(), juce::Rectangle<int> (312, 8, 80, 32));
    EXPECT_EQ (page.tempoLabel.getText(), "Internal Tempo");
    EXPECT_EQ (page.tempo.getMinimum(), 30.0);
    EXPECT_EQ (page.tempo.getMaximum(), 300.0);
    // The row ends at 8 + 32 = 40, and the standalone layout adds a gap of 10 that the plug-in's
    // does not have.
    EXPECT_EQ (page.activeAtStart->button.getY(), 50);

    const auto from = rig.settledWrites();
    // Typed text is rounded to two decimals, so 123.456 becomes 123.46. The raw value fits 120
    // units per BPM: 123.46 * 120 = 14815.2, sent as 14815.
    page.tempo.getTextLabel().setText ("123.456", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (page.tempo.getValue(), 123.46);
    EXPECT_EQ (rig.writtenSetting (from, Settings_Tempo), std::optional<int> (14815));
    EXPECT_TRUE (page.tempo.getText().endsWith (" BPM"));
}

namespace
{
// One control input page on its own rig, for port index 0 or 1. The helpers feed it a mode or a
// decoder record directly, so no test has to wait for the instrument.
struct ControlInFixture
{
    explicit ControlInFixture (int portIndex, std::function<void (SimArdelon::Settings&)> prepare = {})
        : rig ({}, std::move (prepare)), port (portIndex), page (rig.rig.processor(), rig.settings(), portIndex)
    {
        page.setBounds (0, 0, 400, 400);
        rig.rig.tick (2);
    }
    /** The mode as the instrument reports it. */
    void mode (int m) { page.onDataChanged (&rig.settings(), port == 0 ? Settings_CtrlModeA : Settings_CtrlModeB, m); }
    // Applies one decoder record and polls it at once through timerCallback. Both ports' values
    // travel in the same record: a1 and b1 reach the zero/max graphs of ports A and B, a2 and b2
    // their pedal graphs.
    void status (std::int8_t flags, std::int16_t a1, std::int16_t b1, std::int16_t a2, std::int16_t b2)
    {
        PrivateDataRecord r;
        r.endMarker = privateDataEndMarker;
        r.flags = flags;
        r.controlA1 = a1;
        r.controlB1 = b1;
        r.controlA2 = a2;
        r.controlB2 = b2;
        rig.rig.processor().getPrivateDataValues().apply (r);
        page.timerCallback();
    }
    // Comes before the page, which is built from this rig's processor and settings and has to be
    // destroyed first.
    ToneRig rig;
    int port = 0;
    ArdelonControlInputConfigPanel page;
};
} // namespace

TEST (ArdelonControlInputConfigPanel, TheModeChoosesWhatIsShown)
{
    ControlInFixture f (0);
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.page;
    EXPECT_EQ (p.modeRow->label.getText(), "Control Mode");
    EXPECT_EQ (p.modeRow->box.getItemText (0), "OFF");
    // Mode 0 comes last, after each of the others has been shown, so it also proves that the parts
    // of an earlier mode are taken away again.
    const struct
    {
        int mode;
        bool cv, pedal, footswitch;
    } cases[] = { { 1, true, false, false }, { 2, false, true, false }, { 3, false, false, true }, { 0, false, false, false } };
    for (const auto& c : cases)
    {
        f.mode (c.mode);
        EXPECT_EQ (!p.cvZero.getBounds().isEmpty(), c.cv) << c.mode;
        EXPECT_EQ (!p.cvMax.getBounds().isEmpty(), c.cv) << c.mode;
        EXPECT_EQ (!p.zeroMaxGraph.getBounds().isEmpty(), c.cv) << c.mode;
        EXPECT_EQ (!p.pedalGraph.getBounds().isEmpty(), c.pedal) << c.mode;
        EXPECT_EQ (!p.lamp.getBounds().isEmpty(), c.footswitch) << c.mode;
        EXPECT_EQ (!p.destinationRow->box.getBounds().isEmpty(), c.footswitch) << c.mode;
        EXPECT_FALSE (p.modeRow->box.getBounds().isEmpty());
    }
    f.mode (1);
    // Margin 8, mode row 28, gap 10, a strip of 28 and the control's inset of 2 make 76. The graph
    // below follows two more rows of 38, at 150.
    EXPECT_EQ (p.cvZero.getBounds().getY(), 8 + 28 + 10 + 28 + 2);
    EXPECT_EQ (p.zeroMaxGraph.getBounds(), juce::Rectangle<int> (8, 8 + 38 + 28 + 38 + 38, 384, 200));
    f.mode (3);
    EXPECT_EQ (p.lamp.getBounds().getWidth(), 20);
    EXPECT_EQ (p.lamp.getBounds().getHeight(), 20);

    // A change in the box is written and laid out at once.
    const auto from = f.rig.settledWrites();
    // The footswitch mode was set above, so choosing 1002 is a change. It writes 2, and the page
    // switches to the pedal layout without waiting for a report.
    p.modeRow->box.setSelectedId (1002, juce::sendNotificationSync);
    EXPECT_EQ (f.rig.writtenSetting (from, Settings_CtrlModeA), std::optional<int> (2));
    EXPECT_FALSE (p.pedalGraph.getBounds().isEmpty());
    EXPECT_TRUE (p.cvZero.getBounds().isEmpty());

    // A mode outside the list shows the mode row alone and writes nothing.
    const auto before = f.rig.settledWrites();
    // 200 would need id 1200, which the list lacks. The pedal graph from the step before must
    // disappear as well.
    f.mode (200);
    EXPECT_EQ (p.modeRow->box.getSelectedId(), 0);
    EXPECT_TRUE (p.pedalGraph.getBounds().isEmpty());
    EXPECT_EQ (f.rig.settledWrites(), before);
}

TEST (ArdelonControlInputConfigPanel, TheZeroMaxGraphAndTheLevelsToTheNearestMillivolt)
{
    ControlInFixture f (0);
    ASSERT_TRUE (f.rig.ready);
    auto& p = f.page;
    EXPECT_EQ (p.cvZero.getMinimum(), -5.5);
    EXPECT_EQ (p.cvZero.getMaximum(), 5.5);
    // Levels arrive in millivolts and are shown in volts. The graph's low end mirrors the maximum
    // around zero level: 2 * 1 - 5 = -3. With zero at -5 it would be -15, so it is held at -5.5.
    p.onDataChanged (&f.rig.settings(), Settings_CvMaxA, 5000);
    p.onDataChanged (&f.rig.settings(), Settings_CvZeroA, 1000);
    EXPECT_DOUBLE_EQ (p.zeroMaxGraph.getLowValue(), -3.0);
    EXPECT_DOUBLE_EQ (p.zeroMaxGraph.getHighValue(), 5.0);
    p.onDataChanged (&f.rig.settings(), Settings_CvZeroA, -5000);
    EXPECT_DOUBLE_EQ (p.zeroMaxGraph.getLowValue(), -5.5);
    EXPECT_EQ (p.zeroMaxGraph.getRightCaption(), "Max");
    EXPECT_EQ (p.pedalGraph.getLeftCaption(), "Up");

    const auto from = f.rig.settledWrites();
    // 0.29 has no exact binary form, so the conversion has to round to reach 290 and must not slip
    // to 289.
    p.cvZero.getTextLabel().setText ("0.29", juce::sendNotificationSync);
    EXPECT_EQ (f.rig.writtenSetting (from, Settings_CvZeroA), std::optional<int> (290));
    EXPECT_TRUE (p.cvZero.getText().endsWith (" V"));
}

TEST (ArdelonControlInputConfigPanel, EachPortFollowsItsOwnFootswitchAndLevels)
{
    ControlInFixture a (0);
    ASSERT_TRUE (a.rig.ready);
    ControlInFixture b (1);
    ASSERT_TRUE (b.rig.ready);
    // Bit 0x08 lights port A's lamp and 0x04 port B's; 0x01 lights neither. 0xFF is -1 as a signed
    // byte and must still light both.
    const struct
    {
        std::int8_t flags;
        int lampA, lampB;
    } cases[] = { { 0x08, 1, 0 }, { 0x04, 0, 1 }, { 0x01, 0, 0 }, { 0x0C, 1, 1 }, { (std::int8_t) 0xFF, 1, 1 }, { 0x00, 0, 0 } };
    for (const auto& c : cases)
    {
        // Both pages get the same record, so any difference between them comes from their port
        // alone.
        a.status (c.flags, 16384, -16384, 32767, -32768);
        b.status (c.flags, 16384, -16384, 32767, -32768);
        EXPECT_EQ (a.page.lamp.state, c.lampA) << (int) c.flags;
        EXPECT_EQ (b.page.lamp.state, c.lampB) << (int) c.flags;
    }
    EXPECT_NEAR (a.page.zeroMaxGraph.getPosition(), 16384.0 / 32767.0, 1e-9);
    EXPECT_NEAR (a.page.pedalGraph.getPosition(), 1.0, 1e-9);
    EXPECT_NEAR (b.page.zeroMaxGraph.getPosition(), -16384.0 / 32767.0, 1e-9);
    // Positions are divided by 32767 without clamping, so -32768 gives slightly less than -1.
    EXPECT_NEAR (b.page.pedalGraph.getPosition(), -32768.0 / 32767.0, 1e-9);
}

TEST (ArdelonControlInputConfigPanel, Picture)
{
    ControlInFixture f (0,
                        [] (SimArdelon::Settings& s)
                        {
                            s.controlA[0] = 1;
                            s.controlA[1] = 1000;
                            s.controlA[2] = 4000;
                        });
    ASSERT_TRUE (f.rig.ready);
    f.page.setHue (4);
    // Places the live value at 12000 / 32767, about 0.37, and polls it before the picture is
    // taken.
    f.status (0, 12000, 0, 0, 0);
    const auto image = RenderHarness::snapshot (f.page, 400, 400);
    const juce::File out (TL_GUI_OUTPUT_DIR);
    out.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, juce::File (TL_GUI_GOLDEN_DIR).getChildFile ("control_input_cv.png"),
                                                          out.getChildFile ("control_input_cv_diff.png"), 40, 0.03f);
    EXPECT_TRUE (result.matches) << result.message;
}
