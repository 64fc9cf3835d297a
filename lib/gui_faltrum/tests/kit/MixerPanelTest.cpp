/*
 * Exercises the mixer page on a started Faltrum rig, in both directions. Values sent in with
 * fromInstrument must show on the strips' controls without being written back, while edits made on
 * the controls must change the data object and turn up in the rig's log of realtime writes. A test
 * that looks at the log first takes numRealtimeWrites as a mark, acts, and then examines just what
 * came after the mark. The remaining tests cover layout, defaults, mute state at construction and
 * drawing, the last by recorded fills, single pixels and a stored picture.
 */
#include "FaltrumTestSupport.h"
#include "GuiTestEnvironment.h"
#include "KitTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/MixerPanel.h"
#include "gui_harness/RenderHarness.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
// Owns one rig and one page of 580 x 288, the size the layout numbers below are worked out for.
// The accessors take zero-based indices, so track (2) is the strip labelled Track 3, and they make
// no range check of their own.
struct MixerFixture
{
    // beforePage runs once the rig has started but before the page exists, so a test can put
    // values in the kit for the page's constructor to find.
    explicit MixerFixture (std::function<void (FaltrumEditorRig&)> beforePage = {}) : rig (startedFaltrumRig())
    {
        // With no argument given the std::function is empty and tests false; calling it anyway
        // would throw std::bad_function_call.
        if (beforePage)
            beforePage (*rig);
        page = std::make_unique<MixerPanel> (rig->processor());
        page->setSize (580, 288);
        // The tick has to follow the construction of the page, so that its listeners have been
        // polled once before a test body starts.
        rig->tick();
    }

    FLChannelComponent& track (int t) { return *page->trackStrips[(std::size_t) t]; }
    // The index follows the order of the strips on the page: 0 is Chorus, 1 is Delay and 2 is
    // Reverb.
    FLFXChannelComponent& fx (int i) { return *page->fxStrips[(std::size_t) i]; }
    FLInputChannelComponent& input (int i) { return *page->inputStrips[(std::size_t) i]; }
    Kit& kit() { return rig->kit(); }
    Fx& effects() { return rig->kit().getFx(); }
    // Global mutes live in these settings and pattern mutes in the kit, which is why the tables
    // below pair the two buttons of one strip with different objects.
    Settings& settings() { return rig->processor().getSettings(); }

    // Members are destroyed in reverse order, so the page goes before the rig whose processor it
    // was built on. Swapping these two declarations would reverse that.
    std::unique_ptr<FaltrumEditorRig> rig;
    std::unique_ptr<MixerPanel> page;
};

// Gives the strips in page order, tracks, then effects, then inputs. The layout test matches them
// to its tables by position, so the order of the loops matters. The pointers are borrowed and last
// only as long as the page.
std::vector<juce::Component*> allStrips (MixerPanel& p)
{
    std::vector<juce::Component*> out;
    for (auto& s : p.trackStrips)
        out.push_back (s.get());
    for (auto& s : p.fxStrips)
        out.push_back (s.get());
    for (auto& s : p.inputStrips)
        out.push_back (s.get());
    return out;
}
} // namespace

// Strips are 44 wide and 48 apart, and a new group starts 112 after the last strip of the group
// before it: 154 + 112 = 266 for Chorus and 362 + 112 = 474 for Input L. The height is the page's
// 288 less a margin of 10 at the top and bottom.
TEST (FaltrumMixerPanel, StripsNamesHuesAndLayout)
{
    MixerFixture f;
    auto& p = *f.page;
    struct Expected
    {
        const char* label;
        const char* id;
        const char* name;
        int hue, x;
    };
    const Expected expected[] = {
        { "Track 1", "MixerChannel", "0", 10, 10 },
        { "Track 2", "MixerChannel", "1", 10, 58 },
        { "Track 3", "MixerChannel", "2", 10, 106 },
        { "Track 4", "MixerChannel", "3", 10, 154 },
        { "Chorus", "MixerFxChannel", "Chorus", 12, 266 },
        { "Delay", "MixerFxChannel", "Delay", 11, 314 },
        { "Reverb", "MixerFxChannel", "Reverb", 14, 362 },
        { "Input L", "MixerInputChannel", "Input L", 10, 474 },
        { "Input R", "MixerInputChannel", "Input R", 10, 522 },
    };
    const auto strips = allStrips (p);
    // Stops the test here on a wrong count, because the loops below index tables of nine entries
    // with the same counter.
    ASSERT_EQ (strips.size(), 9u);
    for (std::size_t i = 0; i < strips.size(); ++i)
    {
        SCOPED_TRACE (expected[i].label);
        auto* s = strips[i];
        EXPECT_EQ (s->getComponentID(), expected[i].id);
        EXPECT_EQ (s->getName(), expected[i].name);
        // The reference cast throws if a strip does not derive from HasHue. The pointer cast below
        // gives null instead, which the ASSERT catches before the label is used.
        EXPECT_EQ (dynamic_cast<HasHue&> (*s).hue, expected[i].hue);
        EXPECT_EQ (s->getBounds(), Rectangle<int> (expected[i].x, 10, 44, 268));
        EXPECT_TRUE (s->isVisible());
        EXPECT_EQ (s->getParentComponent(), &p);
        // The name label must stay the first child of a strip for this lookup to find it.
        auto* label = dynamic_cast<SmallLabel*> (s->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), expected[i].label);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    }
    // The hue has to reach the slider inside the strip too, not just the strip itself.
    EXPECT_EQ (f.track (2).volume.hue, 10);
    EXPECT_EQ (f.fx (1).volume.hue, 11);
    EXPECT_EQ (f.fx (2).volume.hue, 14);

    // Inside the strips, at the page's 44 x 268.
    auto& t = f.track (0);
    // The mutes are inset by 4 on both sides, 44 - 8 = 36, and the track's volume is centred, (44
    // - 28) / 2 = 8. Effects strips have a taller volume that starts higher up, but the sliders
    // end at the same line: 114 + 146, 86 + 174 and 82 + 178 are all 260.
    EXPECT_EQ (t.nameLabel.getBounds(), Rectangle<int> (0, 0, 44, 24));
    EXPECT_EQ (t.globalMute.getBounds(), Rectangle<int> (4, 29, 36, 22));
    EXPECT_EQ (t.patternMute.getBounds(), Rectangle<int> (4, 61, 36, 22));
    EXPECT_EQ (t.pan.getBounds(), Rectangle<int> (2, 90, 40, 16));
    EXPECT_EQ (t.volume.getBounds(), Rectangle<int> (8, 114, 28, 146));
    EXPECT_EQ (f.fx (0).volume.getBounds(), Rectangle<int> (8, 86, 28, 174));
    EXPECT_EQ (f.input (1).pan.getBounds(), Rectangle<int> (2, 58, 40, 16));
    EXPECT_EQ (f.input (1).volume.getBounds(), Rectangle<int> (6, 82, 32, 178));

    // A narrow page runs out of room: the last strips get no width, never a negative one.
    p.setSize (300, 120);
    // With a right margin of 10 the room ends at 290, so the strip at 266 keeps 290 - 266 = 24 and
    // the later ones start beyond the end. The height is 120 - 20 = 100 even for strips without
    // width.
    const int widths[] = { 44, 44, 44, 44, 24, 0, 0, 0, 0 };
    for (std::size_t i = 0; i < strips.size(); ++i)
    {
        EXPECT_EQ (strips[i]->getWidth(), widths[i]) << i;
        EXPECT_EQ (strips[i]->getHeight(), 100) << i;
    }
    EXPECT_EQ (strips[4]->getX(), 266);
    // This page is smaller than its own margins, so plain subtraction would give negative sizes: 4
    // - 20 = -16 and 6 - 20 = -14.
    p.setSize (4, 6);
    for (auto* s : strips)
    {
        EXPECT_EQ (s->getWidth(), 0);
        EXPECT_EQ (s->getHeight(), 0);
    }
    // A short strip clamps its controls to what is left, never below 0.
    t.setSize (10, 100);
    // The volume keeps its width of 28 and stays centred, (10 - 28) / 2 = -9, while its top moves
    // from 114 up to the strip's end at 100. The pan gets 10 - 4 = 6 across and 100 - 90 = 10
    // down, and the mutes get 10 - 8 = 2.
    EXPECT_EQ (t.volume.getBounds(), Rectangle<int> (-9, 100, 28, 0));
    EXPECT_EQ (t.pan.getBounds(), Rectangle<int> (2, 90, 6, 10));
    EXPECT_EQ (t.globalMute.getWidth(), 2);
    EXPECT_EQ (t.patternMute.getWidth(), 2);
}

// Track and effects volumes show the stored value divided by 256. Pan shows that less 64, so 20 <<
// 8 reads as -44. A mute is on above 128, and input volumes hold the stored value itself, from 0
// to 32512.
TEST (FaltrumMixerPanel, InstrumentValuesMoveTheStripsAndWriteNothingBack)
{
    MixerFixture f;
    struct Case
    {
        // The rows refer to the live objects of the fixture and the checks capture locals by
        // reference, so the table must not outlive this test body.
        MachineDataObject& object;
        const juce::Identifier& id;
        int value;
        std::function<void()> check;
    };
    auto& t1 = f.track (0);
    auto& t4 = f.track (3);
    // The rows run in order on the same page. Track 1's mutes go on at 256, off at 128 and on
    // again at 129, so a button that missed an update would fail the next check.
    const Case cases[] = {
        { f.kit(), Kit_TrackLevel1, 100 << 8, [&] { EXPECT_EQ (t1.volume.getValue(), 100); } },
        { f.kit(), Kit_TrackLevel4, 7 << 8, [&] { EXPECT_EQ (t4.volume.getValue(), 7); } },
        { f.settings(), Settings_TrackMute1, 256, [&] { EXPECT_TRUE (t1.globalMute.getToggleState()); } },
        { f.settings(), Settings_TrackMute1, 128, [&] { EXPECT_FALSE (t1.globalMute.getToggleState()); } },
        { f.settings(), Settings_TrackMute1, 129, [&] { EXPECT_TRUE (t1.globalMute.getToggleState()); } },
        { f.settings(), Settings_TrackMute4, 256, [&] { EXPECT_TRUE (t4.globalMute.getToggleState()); } },
        { f.kit(), Kit_PatternTrackMute1, 256, [&] { EXPECT_TRUE (t1.patternMute.getToggleState()); } },
        { f.kit(), Kit_PatternTrackMute1, 128, [&] { EXPECT_FALSE (t1.patternMute.getToggleState()); } },
        { f.kit(), Kit_PatternTrackMute1, 129, [&] { EXPECT_TRUE (t1.patternMute.getToggleState()); } },
        { f.rig->sound (0), Sound_AmpPan, 0, [&] { EXPECT_EQ (t1.pan.getValue(), -64); } },
        { f.rig->sound (0), Sound_AmpPan, 16384, [&] { EXPECT_EQ (t1.pan.getValue(), 0); } },
        { f.rig->sound (3), Sound_AmpPan, 32512, [&] { EXPECT_EQ (t4.pan.getValue(), 63); } },
        { f.effects(), FX_ChorusMixVolume, 90 << 8, [&] { EXPECT_EQ (f.fx (0).volume.getValue(), 90); } },
        { f.effects(), FX_DelayVolume, 12 << 8, [&] { EXPECT_EQ (f.fx (1).volume.getValue(), 12); } },
        { f.effects(), FX_ReverbVolume, 127 << 8, [&] { EXPECT_EQ (f.fx (2).volume.getValue(), 127); } },
        { f.effects(), FX_MasterInputLevel1, 32512,
          [&]
          {
              EXPECT_EQ (f.input (0).volume.getValue(), 32512);
              // The slider holds 32512 but its text is scaled: 32512 / 256 = 127.00.
              EXPECT_EQ (f.input (0).volume.getTextFromValue (f.input (0).volume.getValue()), "127.00");
          } },
        { f.effects(), FX_MasterInputLevel2, 16448, [&] { EXPECT_EQ (f.input (1).volume.getValue(), 16448); } },
        { f.effects(), FX_MasterInputPan2, 20 << 8, [&] { EXPECT_EQ (f.input (1).pan.getValue(), -44); } },
        // Hostile values stop at the controls' ends.
        { f.kit(), Kit_TrackLevel2, 999999, [&] { EXPECT_EQ (f.track (1).volume.getValue(), 127); } },
        { f.kit(), Kit_TrackLevel2, -4000, [&] { EXPECT_EQ (f.track (1).volume.getValue(), 0); } },
        { f.effects(), FX_MasterInputLevel1, 1 << 20, [&] { EXPECT_EQ (f.input (0).volume.getValue(), 32512); } },
        { f.effects(), FX_MasterInputLevel1, -77, [&] { EXPECT_EQ (f.input (0).volume.getValue(), 0); } },
        { f.rig->sound (1), Sound_AmpPan, -100000, [&] { EXPECT_EQ (f.track (1).pan.getValue(), -64); } },
    };
    // The mark is taken before the first row, so a write caused by any of the rows would be
    // counted at the end.
    const auto before = f.rig->numRealtimeWrites();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " = " + juce::String (c.value));
        fromInstrument (*f.rig, c.object, c.id, c.value);
        c.check();
    }
    // A sentinel edit: once it arrives, nothing the data moved went out before it.
    f.track (2).volume.setValue (33, juce::sendNotificationSync);
    // Track 3's level appears in none of the rows, so 33 << 8 = 8448 for it comes from this edit.
    // A count of one then means that the rows themselves sent nothing.
    ASSERT_TRUE (instrumentReceived (*f.rig, before, f.kit(), Kit_TrackLevel3, 33 << 8));
    EXPECT_EQ (f.rig->realtimeWrites (before).size(), 1u);
}

// Runs the conversions the other way. Pan writes (value + 64) x 256, so -64 gives 0, 0 gives 16384
// and 63 gives 32512.
TEST (FaltrumMixerPanel, ControlsWriteTheirUnits)
{
    MixerFixture f;
    auto& t2 = f.track (1);
    struct Case
    {
        // The edit is kept as a function so that the loop can take its mark in the log directly
        // before making it.
        std::function<void()> act;
        MachineDataObject& object;
        const juce::Identifier& id;
        int written;
    };
    // Text typed into an input volume is in display units: "0.5" becomes 0.5 x 256 = 128, and
    // "5000" stops at the top value of 32512.
    const Case cases[] = {
        { [&] { t2.volume.setValue (64, juce::sendNotificationSync); }, f.kit(), Kit_TrackLevel2, 64 << 8 },
        { [&] { typeInto (t2.volume, "120"); }, f.kit(), Kit_TrackLevel2, 120 << 8 },
        { [&] { t2.pan.setValue (-64, juce::sendNotificationSync); }, f.rig->sound (1), Sound_AmpPan, 0 },
        { [&] { t2.pan.setValue (0, juce::sendNotificationSync); }, f.rig->sound (1), Sound_AmpPan, 16384 },
        { [&] { t2.pan.setValue (63, juce::sendNotificationSync); }, f.rig->sound (1), Sound_AmpPan, 32512 },
        { [&] { f.fx (1).volume.setValue (50, juce::sendNotificationSync); }, f.effects(), FX_DelayVolume, 50 << 8 },
        { [&] { typeInto (f.input (0).volume, "100"); }, f.effects(), FX_MasterInputLevel1, 25600 },
        { [&] { typeInto (f.input (0).volume, "0.5"); }, f.effects(), FX_MasterInputLevel1, 128 },
        { [&] { typeInto (f.input (1).volume, "5000"); }, f.effects(), FX_MasterInputLevel2, 32512 },
        { [&] { f.input (1).pan.setValue (10, juce::sendNotificationSync); }, f.effects(), FX_MasterInputPan2, 74 << 8 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString() + " <- " + juce::String (c.written));
        // A new mark for each row is needed because some rows write the same parameter, and an
        // earlier write must not satisfy a later check.
        const auto from = f.rig->numRealtimeWrites();
        c.act();
        EXPECT_EQ (valueOf (c.object, c.id), c.written);
        EXPECT_TRUE (instrumentReceived (*f.rig, from, c.object, c.id, c.written));
    }
    EXPECT_EQ (f.input (0).volume.getTextFromValue (25600), "100.00");

    // A mute click writes 256 or 0, and nothing else.
    for (auto [button, object, id] :
         { std::tuple<MuteButton*, MachineDataObject*, juce::Identifier> { &t2.globalMute, &f.settings(), Settings_TrackMute2 },
           { &t2.patternMute, &f.kit(), Kit_PatternTrackMute2 } })
    {
        SCOPED_TRACE (id.toString());
        // Starting from 129, which reads as on, shows that a click writes one of its two fixed
        // values whatever was stored: first 0, then 256, then 0.
        fromInstrument (*f.rig, *object, id, 129);
        ASSERT_TRUE (button->getToggleState());
        for (const int expected : { 0, 256, 0 })
        {
            const auto from = f.rig->numRealtimeWrites();
            // JUCE's triggerClick only posts the click, so the message queue has to be drained
            // before the value is read.
            button->triggerClick();
            drainPostedMessages();
            EXPECT_EQ (valueOf (*object, id), expected);
            EXPECT_TRUE (instrumentReceived (*f.rig, from, *object, id, expected));
        }
    }
}

TEST (FaltrumMixerPanel, DefaultsTooltipsAndTextBoxes)
{
    MixerFixture f;
    int d = 0;
    ASSERT_TRUE (f.kit().getDefaultValue (Kit_TrackLevel1, d));
    // Track volumes work in steps of 256, so the default is shifted down. The input volume below
    // holds stored units and takes the default as it is.
    EXPECT_EQ (f.track (0).volume.getDoubleClickReturnValue(), d >> 8);
    ASSERT_TRUE (f.effects().getDefaultValue (FX_MasterInputLevel2, d));
    EXPECT_EQ (f.input (1).volume.getDoubleClickReturnValue(), d);

    // Double-clicking a return puts it back to the effects object's default.
    const juce::Identifier* returns[] = { &FX_ChorusMixVolume, &FX_DelayVolume, &FX_ReverbVolume };
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (returns[i]->toString());
        ASSERT_TRUE (f.effects().getDefaultValue (*returns[i], d));
        auto& v = f.fx (i).volume;
        EXPECT_EQ (v.getDoubleClickReturnValue(), d >> 8);
        // Moves the slider to 3, or to 4 if the default happens to be 3, so the double click
        // always has a change to undo.
        v.setValue ((d >> 8) == 3 ? 4 : 3, juce::sendNotificationSync);
        doubleClick (v);
        EXPECT_EQ (v.getValue(), d >> 8);
        // The low byte of a default is lost on this path: one of 25700 would show as 100 and be
        // written as 25600.
        EXPECT_EQ (valueOf (f.effects(), *returns[i]), (d >> 8) << 8);
    }

    auto& t = f.track (0);
    EXPECT_EQ (t.volume.getTooltip(), "Change the volume of the track.");
    EXPECT_EQ (f.fx (2).volume.getTooltip(), "Change the volume of the track.");
    EXPECT_EQ (f.input (0).volume.getTooltip(), "Change the volume of the track.");
    EXPECT_EQ (t.globalMute.getTooltip(), "Toggle to mute the track pattern. Global. Stays when you change pattern.");
    EXPECT_EQ (t.patternMute.getTooltip(), "Toggle to mute the track pattern. Stored as a part of the pattern.");
    EXPECT_EQ (t.pan.getTooltip(), "");
    EXPECT_EQ (t.globalMute.getButtonText(), "Mute");
    EXPECT_EQ (t.patternMute.getButtonText(), "Mute");
    EXPECT_EQ (t.globalMute.onColour, juce::Colour (0xffdf575e));
    EXPECT_EQ (t.patternMute.onColour, juce::Colour (0xffc4b4c4));
    // The volumes are listed as juce::Slider pointers because the checks need nothing beyond the
    // base class.
    for (juce::Slider* s : std::initializer_list<juce::Slider*> { &t.volume, &f.fx (0).volume, &f.input (0).volume })
    {
        EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_EQ (s->getTextBoxWidth(), 80);
        EXPECT_EQ (s->getTextBoxHeight(), 20);
        EXPECT_TRUE (s->isTextBoxEditable());
        EXPECT_FALSE (s->isScrollWheelEnabled());
    }
    EXPECT_FALSE (t.pan.isScrollWheelEnabled());
    EXPECT_FALSE (f.input (1).pan.isScrollWheelEnabled());
}

TEST (FaltrumMixerPanel, PatternMuteFromTheKitWhenTheIdentifiersAreSet)
{
    MixerFixture f (
        [] (FaltrumEditorRig& rig)
        {
            // 256 is above the threshold of 128, while 64 is below it but not zero. A constructor
            // that tested for non-zero would show Track 4 as muted.
            rig.kit().setValueFromMachine (Kit_PatternTrackMute3, 256, false);
            rig.kit().setValueFromMachine (Kit_PatternTrackMute4, 64, false);
        });
    // Before any poll of the new page's listeners.
    MixerPanel fresh (f.rig->processor());
    EXPECT_TRUE (fresh.trackStrips[2]->patternMute.getToggleState());
    // The test sets no value for this track, so the expectation is worked out from whatever the
    // kit holds.
    EXPECT_EQ (fresh.trackStrips[1]->patternMute.getToggleState(), valueOf (f.kit(), Kit_PatternTrackMute2) > 128);
    // A value from 1 to 128 reads as off at set-up, as every later update reads it, so the strip
    // does not flip when its first update brings the same value.
    EXPECT_FALSE (fresh.trackStrips[3]->patternMute.getToggleState()) << "64 at set-up";
    f.rig->tick();
    EXPECT_FALSE (fresh.trackStrips[3]->patternMute.getToggleState()) << "64 after the first update";
    for (int value : { 1, 128 })
    {
        // The fixture's page gets the value as an update, while the page built next finds it
        // already in the kit. Both must agree on 1 and 128, the two ends of the range that reads
        // as off.
        fromInstrument (*f.rig, f.kit(), Kit_PatternTrackMute4, value);
        EXPECT_FALSE (f.track (3).patternMute.getToggleState()) << value << " in an update";
        MixerPanel another (f.rig->processor());
        EXPECT_FALSE (another.trackStrips[3]->patternMute.getToggleState()) << value << " at set-up";
    }
    // An index outside the table gives a null identifier: 4 is past the track levels and -1 is
    // before the pattern mutes. The global mutes run on to index 7, although the page shows four
    // track strips.
    EXPECT_TRUE (MixerPanel::trackLevelId (4).isNull());
    EXPECT_TRUE (MixerPanel::patternMuteId (-1).isNull());
    EXPECT_EQ (MixerPanel::globalMuteId (7), Settings_TrackMute8);
    EXPECT_TRUE (MixerPanel::globalMuteId (8).isNull());
}

TEST (FaltrumMixerPanel, StripDrawing)
{
    MixerFixture f;
    auto& t = f.track (0);
    // Fixes the three values that the pixels below depend on, so the drawing does not rest on the
    // kit's defaults.
    fromInstrument (*f.rig, f.rig->processor().getSettings(), Settings_TrackMute1, 256);
    fromInstrument (*f.rig, f.kit(), Kit_PatternTrackMute1, 0);
    fromInstrument (*f.rig, f.rig->sound (0), Sound_AmpPan, 16384);

    const auto rec = RenderHarness::recordComponent (t);
    const auto fills = rec.fills();
    ASSERT_GE (fills.size(), 2u);
    EXPECT_EQ (fills[0].bounds, Rectangle<float> (0, 0, 44, 268));
    EXPECT_EQ (fills[0].colour, juce::Colour (0x54333333));
    // The separator is inset by 6 on both sides, 44 - 12 = 32. At a width of 12, as recorded
    // below, nothing is left for it and just the background is filled.
    EXPECT_EQ (fills[1].bounds, Rectangle<float> (6, 22, 32, 1));
    EXPECT_EQ (fills[1].colour, juce::Colour (0x54444f4d));
    const auto narrow = RenderHarness::record (12, 40, [] (juce::Graphics& g) { paintMixerStripBackground (g, 12, 40); });
    EXPECT_EQ (narrow.fills().size(), 1u);

    const auto image = RenderHarness::snapshot (t, 44, 268);
    // The samples lie one pixel inside the corners of the buttons, which start at (4, 29) and (4,
    // 61), away from the centred text.
    EXPECT_LE (distanceTo (image.getPixelAt (5, 30), 0xffdf575e), 2);   // global mute on
    EXPECT_LE (distanceTo (image.getPixelAt (5, 62), 0xff404040), 2);   // pattern mute off
    EXPECT_LE (distanceTo (image.getPixelAt (21, 100), 0xfff0f0f0), 2); // pan cap at b - 2 = 18 (+2)
    EXPECT_LE (distanceTo (image.getPixelAt (10, 100), 0xff2b2b2b), 2);
    EXPECT_LE (distanceTo (image.getPixelAt (3, 90), 0xff603134), 2);
    EXPECT_LE (distanceTo (image.getPixelAt (21, 91), 0xffdf575e), 2);

    fromInstrument (*f.rig, f.kit(), Kit_PatternTrackMute1, 256);
    fromInstrument (*f.rig, f.rig->sound (0), Sound_AmpPan, 32512);
    // The pan slider starts at x = 2 and is 40 wide, so b is 20. The cap moves from 2 + 18 = 20 to
    // 2 + 36 = 38, and the sample at 39 falls inside it.
    const auto after = RenderHarness::snapshot (t, 44, 268);
    EXPECT_LE (distanceTo (after.getPixelAt (5, 62), 0xffc4b4c4), 2);       // pattern mute on
    EXPECT_LE (distanceTo (after.getPixelAt (2 + 37, 100), 0xfff0f0f0), 2); // cap at b + (b - 4) = 36
    EXPECT_LE (distanceTo (after.getPixelAt (2 + 30, 100), 0xff626262), 2);
}

// Compares the page at its full size with a stored picture, which has to be renewed when the
// drawing is changed on purpose.
TEST (FaltrumMixerPanel, PictureOnTheSimulatedKit)
{
    MixerFixture f;
    const auto image = snapshotOnWindow (*f.page, 580, 288);
    const auto result = RenderHarness::compareWithGolden (image, goldenFile ("FaltrumMixerPanel"), outputFile ("FaltrumMixerPanel"));
    EXPECT_TRUE (result.matches) << result.message;
}
} // namespace tltest
