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
    ToneRig rig ({}, [] (SimArdelon::Settings& s) { s.midiChannel = -1; });
    ASSERT_TRUE (rig.ready);
    ArdelonMidiChannelPanel page (rig.rig.processor(), rig.settings());
    page.setBounds (0, 0, 400, 60);
    rig.rig.tick (2);
    EXPECT_EQ (page.getLabel().getText(), "MIDI Channel");
    const auto items = itemsOf (page.getBox());
    ASSERT_EQ (items.size(), 17);
    EXPECT_EQ (items[0], "999 OFF");
    EXPECT_EQ (page.getBox().getSelectedId(), 999);

    page.getBox().setSelectedId (1003, juce::sendNotificationSync);
    auto from = rig.settledWrites();
    page.getBox().setSelectedId (999, juce::sendNotificationSync);
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiChannel), std::optional<int> (-1));

    // Row grid: the control is the right 140 inset by 2, the label the rest.
    EXPECT_EQ (page.getBox().getBounds(), juce::Rectangle<int> (254, 10, 136, 24));
    EXPECT_EQ (page.getLabel().getBounds(), juce::Rectangle<int> (8, 8, 244, 28));

    // A channel outside the list selects nothing and writes nothing.
    from = rig.settledWrites();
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
    ASSERT_FALSE (receive.getToggleState());

    auto from = rig.settledWrites();
    receive.triggerClick();
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiSyncIn), std::optional<int> (1));
    from = rig.settledWrites();
    receive.triggerClick();
    EXPECT_EQ (rig.writtenSetting (from, Settings_MidiSyncIn), std::optional<int> (0));

    // A change on the instrument moves the switch and sends nothing back.
    from = rig.settledWrites();
    int objectId = tonetest::objectIdOf (Settings_MidiSyncIn, rig.settings());
    rig.rig.device.turnKnob (7, (std::uint16_t) objectId, 1);
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            tltest::pumpMessages (5);
            rig.rig.tick();
            return receive.getToggleState();
        }));
    EXPECT_EQ (rig.settledWrites(), from);

    // Four strips of 24 with a gap of 16 after the second.
    EXPECT_EQ (page.getButton (0).getBounds(), juce::Rectangle<int> (8, 8, 284, 24));
    EXPECT_EQ (page.getButton (1).getBounds(), juce::Rectangle<int> (8, 32, 284, 24));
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
    const int ys[] = { 8, 46, 100, 138, 192, 230 };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (page.getRow (i).label.getText(), labels[i]);
        EXPECT_EQ (page.getRow (i).label.getY(), ys[i]) << labels[i];
        EXPECT_GT (page.getRow (i).box.getNumItems(), 1) << labels[i];
        EXPECT_EQ (page.getRow (i).box.getItemId (0), 1000) << labels[i];
    }
    EXPECT_EQ (page.getParameterInputButton().getBounds(), juce::Rectangle<int> (8, 268, 384, 24));
    EXPECT_EQ (page.getParameterInputButton().getName(), "LabeledOnOffButton");

    auto& out = page.getRow (0).box;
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
        ArdelonOptionsPanel page (rig.rig.processor(), rig.settings());
        page.setBounds (0, 0, 400, 300);
        EXPECT_EQ (page.hostTempo.getBounds(), juce::Rectangle<int> (88, 8, 304, 32));
        EXPECT_EQ (page.tempoLabel.getBounds(), juce::Rectangle<int> (8, 8, 80, 32));
        EXPECT_TRUE (page.tempo.getBounds().isEmpty());
        EXPECT_EQ (page.activeAtStart->button.getBounds(), juce::Rectangle<int> (8, 40, 384, 24));
        EXPECT_EQ (page.analogIo->label.getBounds().getY(), 80);
    }
    // The page as the standalone program shows it.
    ArdelonOptionsPanel page (rig.rig.processor(), rig.settings());
    page.standalone = true;
    page.setBounds (0, 0, 400, 300);
    rig.rig.tick (2);
    EXPECT_TRUE (page.hostTempo.getBounds().isEmpty());
    EXPECT_EQ (page.tempo.getBounds(), juce::Rectangle<int> (312, 8, 80, 32));
    EXPECT_EQ (page.tempoLabel.getText(), "Internal Tempo");
    EXPECT_EQ (page.tempo.getMinimum(), 30.0);
    EXPECT_EQ (page.tempo.getMaximum(), 300.0);
    EXPECT_EQ (page.activeAtStart->button.getY(), 50);

    const auto from = rig.settledWrites();
    page.tempo.getTextLabel().setText ("123.456", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (page.tempo.getValue(), 123.46);
    EXPECT_EQ (rig.writtenSetting (from, Settings_Tempo), std::optional<int> (14815));
    EXPECT_TRUE (page.tempo.getText().endsWith (" BPM"));
}
