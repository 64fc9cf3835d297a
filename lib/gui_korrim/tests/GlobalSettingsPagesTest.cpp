/*
 * Tests the pages that show the instrument's global settings: MIDI channels, ports and sync, the
 * click and the sequencer options. Each test starts a rig with a simulated instrument through
 * GlobalsFixture and builds the panels on its processor and its Globals object. Values reach a
 * panel either straight through onDataChanged or through setValueFromMachine and a few rig ticks.
 * The checks then look at the controls, at the values stored in the globals and at the
 * transactions the instrument received. Panels built with Globals::acceptsEdits are expected to be
 * display only, those built with true to write what is chosen.
 */
#include "EditorTestEnvironment.h"

#include "gui_korrim/ClickPanels.h"
#include "gui_korrim/MidiSettingsPanels.h"
#include "korrim_model/Globals.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimShowcase.h"

#include <random>

namespace tltest
{
using namespace Korrim;

namespace
{
int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    // If getValue leaves v untouched the result is -99999, which matches no number the tests
    // expect.
    int v = -99999;
    o.getValue (id, v);
    return v;
}

/** Transactions the instrument received on the record channel, beyond reads and heartbeats. */
std::size_t writesAndCommands (SimKorrim::KorrimDevice& d)
{
    std::size_t n = 0;
    // Reads go on while the rig ticks, so counting them would make the before and after totals
    // differ even when no edit was sent.
    for (const auto& t : d.port().received())
        n += t.command != 0x20 ? 1 : 0;
    return n;
}

// Picks the item by its text, as a user would, and notifies synchronously, so the panel has
// handled the choice when this returns. A text that is not in the box fails the test instead of
// passing silently.
void choose (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
            return;
        }
    ADD_FAILURE() << "no item " << text;
}

/** The page on the dark background of the settings tab that hosts it. */
juce::Image snapshotOnBackdrop (juce::Component& page, int w, int h)
{
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    } backdrop;
    backdrop.setSize (w, h);
    // The page is only borrowed: it moves onto the backdrop for the picture and goes back to its
    // former parent, if it had one. It keeps the size w by h afterwards.
    auto* parent = page.getParentComponent();
    backdrop.addAndMakeVisible (page);
    page.setBounds (0, 0, w, h);
    auto image = RenderHarness::snapshot (backdrop, w, h);
    // The page has to leave before the backdrop goes out of scope, as it outlives it.
    backdrop.removeChildComponent (&page);
    if (parent != nullptr)
        parent->addChildComponent (page);
    return image;
}

// The rig must be declared before globals, because members are initialised in that order and the
// reference is taken from the rig's model. Tests declare their panels after the fixture, so the
// panels are destroyed while the rig is still alive.
struct GlobalsFixture
{
    explicit GlobalsFixture (KorrimEditorRigOptions options = {})
        : rig (startedRig (std::move (options))), globals (rig->model().getGlobals())
    {
    }
    std::unique_ptr<KorrimEditorRig> rig;
    Globals& globals;
};
} // namespace

// Feeds raw values to the panels and checks the text shown. A value outside the list must select
// nothing, not the nearest item: for the auto channel 15 shows "16", while 16 and -2 show an empty
// box.
TEST (MidiPages, ValuesShowAsTheirItems)
{
    GlobalsFixture f;
    MidiChannelsPanel channels (f.rig->processor(), f.globals);
    MidiPortConfigPanel ports (f.rig->processor(), f.globals);
    ports.setParameterIds (MidiPortConfigPanel::hostParameterIds());
    MidiSyncPanel sync (f.rig->processor(), f.globals);

    const struct
    {
        LabeledComboBox* row;
        juce::Identifier id;
        int value;
        const char* shown; // "" = no item
    } cases[] = {
        { &channels.autoChannel, Midi_AutoChannel, -1, "Off" },
        { &channels.autoChannel, Midi_AutoChannel, 0, "1" },
        { &channels.autoChannel, Midi_AutoChannel, 15, "16" },
        { &channels.autoChannel, Midi_AutoChannel, 16, "" },
        { &channels.autoChannel, Midi_AutoChannel, -2, "" },
        { &channels.programChangeInChannel, Midi_ProgramChangeRxChannel, -1, "Auto" },
        { &channels.programChangeOutChannel, Midi_ProgramChangeTxChannel, 3, "4" },
        { channels.trackChannels[0].get(), Midi_Track1Channel, 9, "10" },
        { channels.trackChannels[12].get(), Midi_TrackFxChannel, -1, "Off" },
        { &channels.perfChannel, Midi_PerfChannel, 8, "9" },
        { &ports.inputFrom, Midi_InputFilter, 3, "MIDI+USB" },
        { &ports.inputFrom, Midi_InputFilter, 4, "" },
        { &ports.outputTo, Midi_OutputFilter, 0, "Disabled" },
        { &ports.outPort, Midi_OutPortCfg, 2, "DIN48" },
        { &ports.thruPort, Midi_ThruPortCfg, -1, "" },
        { &ports.paramOutput, Midi_EncoderOutputType, 1, "CC" },
        { &ports.encoderDestination, Midi_EncoderOutputConf, 2, "" },
        { &ports.muteDestination, Midi_MuteOutputConf, 2, "EXT" },
        { &ports.outputChannel, Midi_OutputToTrkChannel, 1, "Trk Ch" },
        { &ports.padDestination, Midi_PadDestinationOutputConf, 1, "INT+EXT" },
        { &ports.pressureDestination, Midi_PressureDestinationOutputConf, 0, "INT" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " " + juce::String (c.value));
        // Both panels get every id, so an id that belongs to the other page must do no harm.
        channels.onDataChanged (nullptr, c.id, c.value);
        ports.onDataChanged (nullptr, c.id, c.value);
        EXPECT_EQ (c.row->box->getText(), c.shown);
        // ComboBox uses id 0 for "nothing selected", so an empty text has to go with id 0 and a
        // shown item with any other id.
        EXPECT_EQ (c.row->box->getSelectedId() == 0, juce::String (c.shown).isEmpty());
    }

    // Any value other than 0 counts as on, including negative and large ones such as -5 and 32767.
    const struct
    {
        juce::Button* toggle;
        juce::Identifier id;
        int value;
        bool on;
    } toggles[] = {
        { sync.toggles[0].get(), Midi_SyncIn, 1, true },
        { sync.toggles[0].get(), Midi_SyncIn, 0, false },
        { sync.toggles[2].get(), Midi_TransportIn, -5, true },
        { sync.toggles[5].get(), Midi_ProgramChangeOut, 32767, true },
        { ports.receiveNotes.get(), Midi_NoteInputEnabled, 2, true },
        { ports.receiveParams.get(), Midi_ParamInputEnabled, 0, false },
    };
    for (const auto& t : toggles)
    {
        sync.onDataChanged (nullptr, t.id, t.value);
        ports.onDataChanged (nullptr, t.id, t.value);
        EXPECT_EQ (t.toggle->getToggleState(), t.on) << t.id.toString() << " " << t.value;
    }
    // "Midi_Turbo" changes nothing.
    ports.turboSpeed->setToggleState (false, juce::dontSendNotification);
    // The button was set to off first, so following the value 1 would show.
    ports.onDataChanged (nullptr, Midi_Turbo, 1);
    EXPECT_FALSE (ports.turboSpeed->getToggleState());

    // The texts as they stand.
    const char* syncTexts[] = { "Clock Receive",           "Clock Send",         "Transport Receieve", "Transport Send",
                                "Program Change Receieve", "Program Change Send" };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (sync.toggles[i]->getButtonText(), syncTexts[i]);
    EXPECT_EQ (ports.receiveNotes->getButtonText(), "Receieve notes");
    EXPECT_EQ (ports.muteDestination.label->getText(), "Mute destiantion");
    EXPECT_EQ (channels.trackChannels[11]->label->getText(), "Track 12 Channel");
    EXPECT_EQ (channels.trackChannels[12]->label->getText(), "Track Fx Channel");
}

// Checks the whole path from the instrument's record to the controls, first with the values read
// at the start and then with changed ones.
TEST (MidiPages, FollowTheInstrumentsValues)
{
    GlobalsFixture f;
    MidiChannelsPanel channels (f.rig->processor(), f.globals);
    MidiSyncPanel sync (f.rig->processor(), f.globals);
    // The panels are filled by delivery on the ticks, not by their constructors.
    f.rig->tick (2);
    const auto rows = channels.rowsInOrder();
    // An assertion that stops the test, since the loop below pairs each row with the id at the
    // same index.
    ASSERT_EQ (rows.size(), 17u);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int v = valueOf (f.globals, MidiChannelsPanel::rowIds()[i]);
        // Item ids are the value plus 2, because -1 is the first item and id 0 is taken: -1 gives
        // 1, channel value 0 gives 2 and 15 gives 17. Any other value leaves the box without a
        // selection.
        EXPECT_EQ (rows[i]->box->getSelectedId(), v >= -1 && v <= 15 ? v + 2 : 0) << i;
    }
    EXPECT_EQ (sync.toggles[0]->getToggleState(), valueOf (f.globals, Midi_SyncIn) != 0);

    f.globals.setValueFromMachine (Midi_AutoChannel, 15, false);
    f.globals.setValueFromMachine (Midi_SyncIn, 0, false);
    f.rig->tick();
    EXPECT_EQ (channels.autoChannel.box->getText(), "16");
    EXPECT_FALSE (sync.toggles[0]->getToggleState());
}

TEST (MidiPages, LayoutHidesTheUnboundControls)
{
    GlobalsFixture f;
    MidiPortConfigPanel ports (f.rig->processor(), f.globals);
    // The bounds are set before the ids, so setParameterIds itself has to bring the layout up to
    // date.
    ports.setBounds (0, 0, 400, 400);
    ports.setParameterIds (MidiPortConfigPanel::hostParameterIds());
    EXPECT_FALSE (ports.liveRecOnTrackChannel->isVisible());
    EXPECT_FALSE (ports.keyboardDestination.box->isVisible());
    EXPECT_FALSE (ports.keyboardDestination.label->isVisible());

    // Working area 384 wide: columns of 192.
    const struct
    {
        juce::Component* c;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { ports.turboSpeed.get(), { 8, 8, 184, 32 } },
        { ports.receiveNotes.get(), { 8, 40, 184, 32 } },
        { ports.receiveParams.get(), { 200, 8, 184, 32 } },
        { ports.outPort.label.get(), { 8, 72, 224, 24 } },
        { ports.outPort.box.get(), { 234, 74, 156, 20 } },
        { ports.thruPort.box.get(), { 234, 98, 156, 20 } },
        { ports.outputChannel.box.get(), { 234, 170, 156, 20 } },
        { ports.encoderDestination.box.get(), { 234, 218, 156, 20 } },
        { ports.padDestination.box.get(), { 234, 242, 156, 20 } }, // moved up into the keyboard's row
        { ports.pressureDestination.box.get(), { 234, 266, 156, 20 } },
        { ports.muteDestination.box.get(), { 234, 290, 156, 20 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.c->getBounds(), c.bounds) << c.c->getName();

    MidiSyncPanel sync (f.rig->processor(), f.globals);
    sync.setBounds (0, 0, 200, 300);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (sync.toggles[i]->getBounds(), juce::Rectangle<int> (8, 8 + 24 * (int) i, 184, 24));
    // An empty id hides its toggle and the rest close up. Three remain, so the last one moves from
    // y = 128 to 8 + 2 * 24 = 56.
    sync.setParameterIds (Midi_SyncIn, {}, Midi_TransportIn, {}, {}, Midi_ProgramChangeOut);
    EXPECT_FALSE (sync.toggles[1]->isVisible());
    EXPECT_EQ (sync.toggles[5]->getBounds(), juce::Rectangle<int> (8, 56, 184, 24));

    MidiChannelsPanel channels (f.rig->processor(), f.globals);
    channels.setBounds (0, 0, 300, 430);
    const auto rows = channels.rowsInOrder();
    // A width of 300 leaves 284 inside the margins: 124 for the label and 160 for the box, which
    // is inset by 2 and so starts at 8 + 124 + 2 = 134.
    EXPECT_EQ (rows[0]->box->getBounds(), juce::Rectangle<int> (134, 10, 156, 20));
    EXPECT_EQ (rows[16]->label->getBounds(), juce::Rectangle<int> (8, 8 + 16 * 24, 124, 24));
    // Smaller than the two margins of 8 together, where a plain subtraction would go negative.
    channels.setBounds (0, 0, 4, 4);
    for (auto* c : channels.getChildren())
        EXPECT_GE (c->getWidth(), 0);
}

// Display-only pages must refuse edits on two levels: the controls are disabled, and a change
// forced past them reaches neither the stored globals nor the instrument.
TEST (GlobalSettingsPages, ClicksChangeNeitherTheControlNorTheInstrument)
{
    GlobalsFixture f;
    MidiSyncPanel sync (f.rig->processor(), f.globals);
    MidiPortConfigPanel ports (f.rig->processor(), f.globals);
    ports.setParameterIds (MidiPortConfigPanel::hostParameterIds());
    MidiChannelsPanel channels (f.rig->processor(), f.globals);
    ClickPanel click (f.rig->processor(), f.globals, Globals::acceptsEdits);
    SequencerConfigPanel sequencer (f.rig->processor(), f.globals, Globals::acceptsEdits);
    for (auto* p : std::initializer_list<juce::Component*> { &sync, &ports, &channels, &click, &sequencer })
        p->setBounds (0, 0, 400, 450);
    // The first delivery and any posted messages are dealt with before the baseline is taken, so
    // that later differences come from the clicks alone.
    f.rig->tick (2);
    EXPECT_TRUE (deliverPostedMessages());
    const auto before = writesAndCommands (f.rig->device);
    const int quantize = valueOf (f.globals, Globals_QuantizedLiveRecord), preroll = valueOf (f.globals, Click_Preroll),
              volume = valueOf (f.globals, Click_Volume);

    std::vector<juce::Button*> buttons { ports.turboSpeed.get(), ports.receiveNotes.get(), click.active.get(), sequencer.quantize.get(),
                                         sequencer.kitReload.get() };
    for (auto& t : sync.toggles)
        buttons.push_back (t.get());
    for (auto* b : buttons)
    {
        const bool was = b->getToggleState();
        EXPECT_FALSE (b->isEnabled()) << b->getButtonText();
        EXPECT_EQ (b->getTooltip(), globalsDisplayOnlyTooltip);
        // clickOn calls the button's mouse handlers directly, so the refusal has to come from the
        // button and not from the framework's event routing.
        clickOn (*b);
        EXPECT_EQ (b->getToggleState(), was) << b->getButtonText();
    }
    for (auto* c : { &ports.inputFrom, channels.trackChannels[3].get(), &click.preroll, &click.numerator })
        EXPECT_FALSE (c->box->isEnabled());
    EXPECT_FALSE (click.volume->isEnabled());

    // Even a choice made by code is not written.
    choose (*click.preroll.box, "16 bars");
    click.volume->slider->setValue (3, juce::sendNotificationSync);
    // Time for a write to travel: without the ticks and the wait for idle, an equal count could
    // just mean that it had not arrived yet.
    f.rig->tick (2);
    EXPECT_TRUE (f.rig->waitUntilIdle());
    EXPECT_EQ (valueOf (f.globals, Click_Preroll), preroll);
    EXPECT_EQ (valueOf (f.globals, Click_Volume), volume);
    EXPECT_EQ (valueOf (f.globals, Globals_QuantizedLiveRecord), quantize);
    EXPECT_EQ (writesAndCommands (f.rig->device), before);
}

// Checks the click page in both directions: what a chosen item stores, and what a delivered value
// shows.
TEST (ClickPanel, ChoicesAndDeliveredValues)
{
    GlobalsFixture f;
    ClickPanel click (f.rig->processor(), f.globals, true);
    click.setBounds (0, 0, 300, 200);
    EXPECT_EQ (click.numerator.box->getSelectedId(), 0); // nothing selected before the first delivery
    f.rig->tick (2);
    // The numerator is stored one below what is shown, so value 3 reads "4". Its item id is the
    // value plus 1, which keeps 0 for "nothing selected".
    EXPECT_EQ (click.numerator.box->getSelectedId(), valueOf (f.globals, Click_Numerator) + 1);

    const struct
    {
        LabeledComboBox* row;
        const char* chosen;
        juce::Identifier id;
        int written;
    } choices[] = {
        { &click.preroll, "16 bars", Click_Preroll, 16 },  { &click.preroll, "Off", Click_Preroll, 0 },
        { &click.preroll, "1 bar", Click_Preroll, 1 },     { &click.denominator, "8", Click_Denominator, 3 },
        { &click.denominator, "1", Click_Denominator, 0 }, { &click.numerator, "4", Click_Numerator, 3 },
        { &click.numerator, "16", Click_Numerator, 15 },
    };
    for (const auto& c : choices)
    {
        choose (*c.row->box, c.chosen);
        // Read straight after the choice, without a tick: the write to the globals is synchronous.
        EXPECT_EQ (valueOf (f.globals, c.id), c.written) << c.chosen;
    }

    const struct
    {
        LabeledComboBox* row;
        juce::Identifier id;
        int value;
        const char* shown;
    } shown[] = {
        { &click.numerator, Click_Numerator, 3, "4" },      { &click.numerator, Click_Numerator, 16, "" },
        { &click.denominator, Click_Denominator, 4, "16" }, { &click.denominator, Click_Denominator, 5, "" },
        { &click.preroll, Click_Preroll, 16, "16 bars" },   { &click.preroll, Click_Preroll, -1, "" },
    };
    for (const auto& s : shown)
    {
        click.onDataChanged (nullptr, s.id, s.value);
        EXPECT_EQ (s.row->box->getText(), s.shown) << s.id.toString() << " " << s.value;
    }
    // As on the other pages, any value other than 0 counts as on, even a negative one.
    click.onDataChanged (nullptr, Click_Enabled, -3);
    EXPECT_TRUE (click.active->getToggleState());
    click.onDataChanged (nullptr, Click_Pitch, 99); // watched, not shown
}

// Tells apart the two ways the fader moves: a value from the instrument moves it unlit and is not
// sent back, while a user's drag writes and lights it, and the light then fades.
TEST (ClickPanel, VolumeWritesLightsAndFades)
{
    GlobalsFixture f;
    ClickPanel click (f.rig->processor(), f.globals, true);
    click.setBounds (0, 0, 300, 200);
    EXPECT_EQ (click.getTimerInterval(), 33) << "the fade's tick";
    // With the timer stopped, the fade advances only through the timerCallback calls below, so the
    // number of steps is exact.
    click.stopTimer();
    f.rig->tick (2);
    auto& slider = *click.volume->slider;

    // A delivered value moves the fader, unlit and not written back.
    slider.highlight = 0.0f;
    f.globals.setValueFromMachine (Click_Volume, 100, false);
    f.rig->tick();
    EXPECT_EQ (slider.getValue(), 100.0);
    EXPECT_LE (slider.highlight, 0.0f);
    EXPECT_EQ (click.volume->valueLabel->getText(), "100");
    // Extra ticks, so that a value written back by the fader would have time to show.
    f.rig->tick (3);
    EXPECT_EQ (valueOf (f.globals, Click_Volume), 100);
    // A value beyond the fader's range stops at its upper end of 127.
    click.onDataChanged (nullptr, Click_Volume, 300);
    EXPECT_EQ (slider.getValue(), 127.0);

    // Dragging writes every whole value on the way.
    for (int v : { 60, 61, 62 })
    {
        slider.setValue (v, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (f.globals, Click_Volume), v);
    }
    EXPECT_FLOAT_EQ (slider.highlight, 1.0f);
    // The light must still be on after 29 steps and out after 31, which leaves room for rounding
    // around step 30. At 33 ms a step the fade lasts about one second.
    for (int tick = 0; tick < 29; ++tick)
        click.timerCallback();
    EXPECT_GT (slider.highlight, 0.0f);
    for (int tick = 0; tick < 2; ++tick)
        click.timerCallback();
    EXPECT_LE (slider.highlight, 0.0f);
}

// The two switches are laid out in rows of 30 inside a margin of 8, write 1 or 0 on a click and
// follow the instrument.
TEST (SequencerConfigPanel, TogglesWriteAndFollow)
{
    GlobalsFixture f;
    SequencerConfigPanel sequencer (f.rig->processor(), f.globals, true);
    sequencer.setBounds (0, 0, 300, 100);
    EXPECT_EQ (sequencer.quantize->getBounds(), juce::Rectangle<int> (8, 8, 284, 30));
    EXPECT_EQ (sequencer.kitReload->getBounds(), juce::Rectangle<int> (8, 38, 284, 30));
    EXPECT_EQ (sequencer.quantize->getButtonText(), "Quantize live recording");
    EXPECT_EQ (sequencer.kitReload->getButtonText(), "Kit reload on pattern change");
    // Sets a known starting state, since the click below is expected to turn the switch on.
    f.globals.setValueFromMachine (Globals_KitReloadOnKitChange, 0, false);
    f.rig->tick (2);
    EXPECT_FALSE (sequencer.kitReload->getToggleState());

    clickOn (*sequencer.kitReload);
    EXPECT_TRUE (sequencer.kitReload->getToggleState());
    EXPECT_EQ (valueOf (f.globals, Globals_KitReloadOnKitChange), 1);
    // Expecting 1 after one click relies on the rig starting with quantize off.
    clickOn (*sequencer.quantize);
    EXPECT_EQ (valueOf (f.globals, Globals_QuantizedLiveRecord), 1);
    clickOn (*sequencer.quantize);
    EXPECT_EQ (valueOf (f.globals, Globals_QuantizedLiveRecord), 0);
    f.rig->tick(); // the echo of the page's own writes

    // The instrument has the last word: its 0 must replace the 1 that the page wrote itself.
    f.globals.setValueFromMachine (Globals_KitReloadOnKitChange, 0, false);
    f.rig->tick (2);
    EXPECT_FALSE (sequencer.kitReload->getToggleState());
    EXPECT_EQ (valueOf (f.globals, Globals_KitReloadOnKitChange), 0);
}

// A globals record of random bytes: every page shows an item or none, the fader stays in range.
TEST (RandomFixtureE2E, GlobalSettingsPagesTakeAnyRecord)
{
    // Fixed seeds keep every run the same, and the trace names the seed that failed.
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
    {
        SCOPED_TRACE (seed);
        KorrimEditorRigOptions options;
        options.prepareDevice = [seed] (SimKorrim::KorrimDevice& d)
        {
            SimKorrim::applyRandomFixture (d, seed);
            // The existing record is taken for its length alone; all its bytes are overwritten.
            // The standard fixes the output of mt19937, so a seed gives the same bytes on each
            // platform.
            auto record = d.record (21, 0);
            std::mt19937 random (seed);
            for (auto& b : record)
                b = static_cast<std::uint8_t> (random());
            d.setRecord (21, 0, record);
        };
        GlobalsFixture f (options);
        MidiSyncPanel sync (f.rig->processor(), f.globals);
        MidiPortConfigPanel ports (f.rig->processor(), f.globals);
        ports.setParameterIds (MidiPortConfigPanel::hostParameterIds());
        MidiChannelsPanel channels (f.rig->processor(), f.globals);
        ClickPanel click (f.rig->processor(), f.globals, Globals::acceptsEdits);
        SequencerConfigPanel sequencer (f.rig->processor(), f.globals, Globals::acceptsEdits);
        f.rig->tick (2);
        // The pictures are thrown away: the point is that layout and painting get through with
        // whatever values came in.
        for (auto* p : std::initializer_list<juce::Component*> { &sync, &ports, &channels, &click, &sequencer })
            RenderHarness::snapshot (*p, 400, 450);
        for (auto* row : channels.rowsInOrder())
            EXPECT_TRUE (row->box->getSelectedId() >= 0 && row->box->getSelectedId() <= 17);
        EXPECT_GE (click.volume->slider->getValue(), 0.0);
        EXPECT_LE (click.volume->slider->getValue(), 127.0);
        // A selected item must have a text, so a value outside the list has to end as no selection
        // and not as a blank item.
        for (auto* c : { &click.numerator, &click.denominator, &click.preroll })
            EXPECT_TRUE (c->box->getSelectedId() == 0 || c->box->getText().isNotEmpty());
    }
}

// Compares each page with its stored picture, using a fixed showcase as the instrument's content
// so that the values shown are the same on each run.
TEST (GlobalSettingsPages, ShowcaseMatchesGoldens)
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    GlobalsFixture f (options);
    MidiSyncPanel sync (f.rig->processor(), f.globals);
    MidiPortConfigPanel ports (f.rig->processor(), f.globals);
    ports.setParameterIds (MidiPortConfigPanel::hostParameterIds());
    MidiChannelsPanel channels (f.rig->processor(), f.globals);
    ClickPanel click (f.rig->processor(), f.globals, Globals::acceptsEdits);
    SequencerConfigPanel sequencer (f.rig->processor(), f.globals, Globals::acceptsEdits);
    // Each page is rendered at its own size, and its name is that of the golden PNG.
    const struct
    {
        zandorix::Panel* page;
        const char* name;
        int w, h;
    } pages[] = {
        { &sync, "KorrimMidiSync", 300, 170 }, { &ports, "KorrimMidiPorts", 400, 350 },    { &channels, "KorrimMidiChannels", 300, 430 },
        { &click, "KorrimClick", 300, 130 },   { &sequencer, "KorrimSequencer", 300, 80 },
    };
    for (const auto& p : pages)
    {
        p.page->setHue (4);
        p.page->setBounds (0, 0, p.w, p.h);
    }
    // The ticks bring the values into the controls, and the posted messages are handled before the
    // pictures are taken.
    f.rig->tick (3);
    EXPECT_TRUE (deliverPostedMessages());
    for (const auto& p : pages)
        expectMatchesGolden (snapshotOnBackdrop (*p.page, p.w, p.h), p.name);
}
} // namespace tltest
