/*
 * Drives the effect LFO pages, the modulators panel and the whole effects tab against the
 * processor held by the fixture's rig. Values travel both ways: a test feeds one in as the
 * instrument would and reads the controls, or moves a control and checks the stored value and the
 * realtime writes. Most stored values carry the step in their upper byte, so step 3 is 3 << 8 =
 * 768, while depths use the plain number. Write counts are taken before an action, so only what
 * follows it is judged.
 */
#include "AllocationCounter.h"
#include "FxPagesFixture.h"
#include "GuiTestEnvironment.h"

#include "gui_vessik/CvTab.h"
#include "gui_vessik/FxLFOPanel.h"
#include "gui_vessik/FxTab.h"
#include "gui_vessik/ModulatorsPanel.h"
#include "gui_vessik/MultiplierKnob.h"

namespace tltest
{
using namespace Vessik;
using R = juce::Rectangle<int>;

namespace
{
class FxTabTest : public FxPagesTest
{
protected:
    /** The pair of LFO pages bound as the tab binds them. */
    std::unique_ptr<DoubleLfoPanel> lfos()
    {
        // Section 5 of the tab's table is the LFO entry; reading the identifiers from there keeps
        // this pair in step with the tab, LFO 1's first and LFO 2's after them.
        auto pair = std::make_unique<DoubleLfoPanel> (rig->processor(), &fx());
        std::vector<juce::Identifier> ids;
        for (const auto* id : FxTab::sections()[5].ids)
            ids.push_back (*id);
        pair->setParameterIds (ids);
        // Leaves each page 396 by 164: three gaps of 8 across, (816 - 24) / 2, and two down, 180 -
        // 16. LfoLayout depends on these numbers.
        pair->setSize (816, 180);
        rig->tick (2);
        return pair;
    }

    /** A press at a point of `target` as the page receives it. */
    static juce::Identifier menuAt (EffectPage& page, juce::Component& target, juce::Point<float> at)
    {
        // Stays null if the press opens no menu, which is how a caller tells that case apart.
        juce::Identifier shown;
        ScopedMenuRunner runner (
            [&] (juce::PopupMenu&)
            {
                // The identifier is read while the menu is being shown; returning 0 then dismisses
                // it with nothing chosen.
                shown = page.modulationMenu.getParameterId();
                return 0;
            });
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // The page's handler is called directly with `target` as the event's component, so `at` is
        // in the target's own coordinates and the page must work out from the event which control
        // was hit.
        page.mouseDown (juce::MouseEvent (source, at, juce::ModifierKeys::rightButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                                          &target, now, at, now, 1, false));
        return shown;
    }
};
} // namespace

//==============================================================================
// The effect LFO pages.

TEST_F (FxTabTest, LfoBoxesAndDepthsConvert)
{
    auto pair = lfos();
    for (auto* page : { &pair->lfo1, &pair->lfo2 })
    {
        SCOPED_TRACE (page->title.getText());
        using P = FxLFOPanel;
        // Each row gives the slot, a stored value coming in, the number the control shows for it,
        // a number set on the control and the stored value that results. Speed is centred on 64:
        // stored 0 shows -64, and setting 0 stores 64 << 8. Depths drop their fraction, so 100.7
        // stores 100.
        walk (*page, {
                         { P::speedSlot, 0, -64, 0, 64 << 8 },
                         { P::speedSlot, 127 << 8, 63, -1, 63 << 8 },
                         { P::fadeSlot, 64 << 8, 0, -64, 0 },
                         { P::multSlot, 23 << 8, 23, 0, 0 },
                         { P::multSlot, 0, 0, 12, 12 << 8 },
                         { P::startSlot, 10 << 8, 10, 100, 100 << 8 },
                         { P::depth1Slot, 32766, 32766, 100.7, 100 },
                         { P::depth2Slot, 0, 0, 16384.5, 16384 },
                     });
        // The last start row above stored 100 << 8, and the graph must have followed to the same
        // step.
        EXPECT_EQ (page->shape.graph.startPhase, 100);
        // The depth knobs' edits leave their highlights alone.
        page->depth1.highlight = 0.25f;
        const auto from = rig->numRealtimeWrites();
        page->depth1.setValue (200.0, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (page->depth1.highlight, 0.25f);
        // The depth goes out as 200 itself, not shifted into the upper byte as the other slots
        // are.
        EXPECT_TRUE (instrumentReceives (from, page->getSlots()[P::depth1Slot].id, 200));
    }
}

TEST_F (FxTabTest, LfoWaveformAndTriggerChoicesWriteAndMoveTheShape)
{
    auto pair = lfos();
    auto& page = pair->lfo1;
    // Both the selector and the drawn shape must follow one incoming value; checking only one
    // would miss a page that updates them separately.
    fromInstrument (FX_Lfo1Waveform, 3 << 8);
    EXPECT_EQ (page.waveform.getWaveform(), 3);
    EXPECT_EQ (page.shape.graph.waveform, 3);
    fromInstrument (FX_Lfo1Trig, 2 << 8);
    EXPECT_EQ (page.trigger.selectedIndex, 2);
    // Exactly one button may be lit, so the other buttons are checked for being off as well.
    for (int i = 0; i < page.trigger.getNumButtons(); ++i)
        EXPECT_EQ (page.trigger.getChoice (i)->getToggleState(), i == 2) << i;
    EXPECT_EQ (page.shape.graph.triggerMode, 2);

    // A pick of the user, through the buttons' broadcast.
    const auto from = rig->numRealtimeWrites();
    page.waveform.setWaveform (5, true);
    // The pick reaches the parameter by way of a broadcast, so the test waits up to 2000 ms before
    // it looks at the shape and the write.
    ASSERT_TRUE (waitUntil ([&] { return valueOf (fx(), FX_Lfo1Waveform) == 5 << 8; }, 2000));
    EXPECT_EQ (page.shape.graph.waveform, 5);
    EXPECT_TRUE (instrumentReceives (from, FX_Lfo1Waveform, 5 << 8));
    // Here the handler is called by hand after the index is set, so the results can be checked at
    // once without waiting.
    page.trigger.selectedIndex = 4;
    page.sourceUpdated (page.trigger);
    EXPECT_EQ (valueOf (fx(), FX_Lfo1Trig), 4 << 8);
    EXPECT_EQ (page.shape.graph.triggerMode, 4);

    // Values beyond the lists are held to their ends.
    page.onDataChanged (&fx(), FX_Lfo1Waveform, 90 << 8);
    EXPECT_EQ (page.shape.graph.waveform, 6);
    page.onDataChanged (&fx(), FX_Lfo1Trig, -5 * 256);
    EXPECT_EQ (page.trigger.selectedIndex, 0);
}

TEST_F (FxTabTest, MultiplierShowsItsFactorAndSyncIcon)
{
    auto pair = lfos();
    auto& mult = pair->lfo1.mult;
    // The factor is 2 to the power of the step: 9 gives 512 and 10 gives 1024, shown as 1k. At 12
    // the series starts again, so 23 has the factor of 11 and shows 2k.
    const std::pair<double, const char*> texts[] = { { 0, "1" }, { 9, "512" }, { 10, "1k" }, { 11, "2k" }, { 12, "1" }, { 23, "2k" } };
    for (const auto& [x, text] : texts)
        EXPECT_EQ (mult.getTextFromValue (x), text) << x;
    const auto synced = syncModeIcon (0), free = syncModeIcon (12);
    // Two empty icons would compare equal and let the checks below pass without proving anything.
    ASSERT_FALSE (synced.isEmpty());
    ASSERT_FALSE (free.isEmpty());
    // Steps 0 and 11 are the ends of the synced half, 12 and 23 those of the free half, so a
    // boundary that is off by one shows up here.
    for (int x : { 0, 11 })
        EXPECT_EQ (mult.valueToIcon (x).toString(), synced.toString()) << x;
    for (int x : { 12, 23 })
        EXPECT_EQ (mult.valueToIcon (x).toString(), free.toString()) << x;
    EXPECT_EQ (mult.getMaximum(), 23.0);
}

TEST_F (FxTabTest, LfoPagesSetUpTheirMenusBoxesAndColours)
{
    auto pair = lfos();
    // The masks share bit 9, and only LFO 1 has bit 10 as well; the two pages must not be given
    // the same mask.
    EXPECT_EQ (pair->lfo1.modulationMenu.sourceMask, 0x600);
    EXPECT_EQ (pair->lfo2.modulationMenu.sourceMask, 0x200);
    EXPECT_EQ (pair->lfo1.title.getText(), "FX LFO 1");
    EXPECT_EQ (pair->lfo2.title.getText(), "FX LFO 2");
    // The pages offer different destination groups, 5 for LFO 1 and 6 for LFO 2, though both
    // address the same target track.
    for (auto [page, groups] : { std::pair<FxLFOPanel*, int> { &pair->lfo1, 5 }, { &pair->lfo2, 6 } })
    {
        for (auto* box : { &page->dest1, &page->dest2 })
        {
            EXPECT_EQ (box->targetTrack, 4);
            EXPECT_EQ (box->categoryMaskIndex, groups);
        }
        EXPECT_FALSE (page->shape.graph.showGrid);
        EXPECT_FALSE (page->shape.markerVisible);
    }
    EXPECT_EQ (pair->lfo1.dest1.getParameterId(), FX_Lfo1Dest1);
    EXPECT_EQ (pair->lfo2.dest2.getParameterId(), FX_Lfo2Dest2);

    // Changing the hue after construction must recolour the knobs and boxes that already exist.
    pair->lfo2.setHue (12);
    const auto darkest = houseLookAndFeel().getHueShades (12).darkest;
    for (auto* knob : { &pair->lfo2.depth1, &pair->lfo2.depth2 })
        EXPECT_EQ (knob->findColour (BaseKnob::indicatorBackgroundColourId), darkest);
    for (auto* box : { &pair->lfo2.dest1, &pair->lfo2.dest2 })
        EXPECT_EQ (box->button.findColour (0x2002031), darkest);

    // Double-click values only on fade, speed, multiplier and the depths.
    auto& p = pair->lfo1;
    const std::pair<juce::Slider*, bool> clicks[] = { { &p.fade, true },   { &p.speed, true },  { &p.mult, true },
                                                      { &p.depth1, true }, { &p.depth2, true }, { &p.start, false } };
    for (const auto& [slider, has] : clicks)
        EXPECT_EQ (slider->isDoubleClickReturnEnabled(), has) << slider->getName();
    int def = 0;
    ASSERT_TRUE (fx().getDefaultValue (FX_Lfo1Speed, def));
    // The stored default is converted as a shown speed is: a default of 64 << 8 would give 64 - 64
    // = 0. The depth default below is taken unscaled.
    EXPECT_EQ (p.speed.getDoubleClickReturnValue(), def / 256 - 64.0);
    ASSERT_TRUE (fx().getDefaultValue (FX_Lfo1Depth1, def));
    EXPECT_EQ (p.depth1.getDoubleClickReturnValue(), (double) def);
}

// The destination boxes and depth knobs name their own row's depth (the sound pages' LFO page does the
// same); the shape names the waveform in its top 20 pixels and the start phase below.
TEST_F (FxTabTest, LfoRightClicksNameTheirParameters)
{
    auto pair = lfos();
    auto& p = pair->lfo2;
    p.setSize (400, 164);
    const std::pair<juce::Component*, juce::Identifier> cases[] = {
        { &p.mult, FX_Lfo2Mult },     { &p.speed, FX_Lfo2Speed },  { &p.start, FX_Lfo2Start },
        { &p.fade, FX_Lfo2Fade },     { &p.trigger, FX_Lfo2Trig }, { &p.dest1, FX_Lfo2Depth1 },
        { &p.depth1, FX_Lfo2Depth1 }, { &p.dest2, FX_Lfo2Depth2 }, { &p.depth2, FX_Lfo2Depth2 },
    };
    for (const auto& [control, id] : cases)
        EXPECT_EQ (menuFor (p, *control), id) << id.toString();
    EXPECT_EQ (menuAt (p, p.shape, { 20.0f, 5.0f }), FX_Lfo2Waveform);
    // 19 and 20 lie on either side of the boundary: row 20 already belongs to the start phase.
    EXPECT_EQ (menuAt (p, p.shape, { 20.0f, 19.0f }), FX_Lfo2Waveform);
    EXPECT_EQ (menuAt (p, p.shape, { 20.0f, 20.0f }), FX_Lfo2Start);
    // The title stands for no parameter, so a press on it must yield no identifier.
    EXPECT_TRUE (menuFor (p, p.title).isNull());

    // "Reset to default" on Depth 2 resets depth 2.
    int def = 0;
    ASSERT_TRUE (fx().getDefaultValue (FX_Lfo2Depth2, def));
    // Moves the depth to a value that differs from its default whatever that is; otherwise a reset
    // that did nothing would pass.
    fromInstrument (FX_Lfo2Depth2, def == 0 ? 5000 : 0);
    // Kept so that a reset landing on a destination instead of the depth is noticed.
    const int dest1 = valueOf (fx(), FX_Lfo2Dest1);
    EXPECT_EQ (menuFor (p, p.depth2, ModulationPopupMenu::resetItem), FX_Lfo2Depth2);
    EXPECT_EQ (valueOf (fx(), FX_Lfo2Depth2), def);
    EXPECT_EQ (valueOf (fx(), FX_Lfo2Dest1), dest1);
}

TEST_F (FxTabTest, LfoLayout)
{
    auto pair = lfos();
    EXPECT_EQ (pair->lfo1.getBounds(), R (8, 8, 396, 164));
    EXPECT_EQ (pair->lfo2.getBounds(), R (412, 8, 396, 164));
    auto& p = pair->lfo1;
    // At 400 wide the strip from 180 to 400 splits into four controls of 55. The destination
    // column takes 132, a gap of 4 follows, and the depth column starts at 180 + 132 + 4 = 316.
    // The second row sits 44 below the first.
    p.setSize (400, 164);
    EXPECT_EQ (p.title.getBounds(), R (4, 4, 164, 12));
    EXPECT_EQ (p.waveform.getBounds(), R (4, 20, 164, 20));
    EXPECT_EQ (p.trigger.getBounds(), R (4, 144, 168, 20));
    EXPECT_EQ (p.shape.getBounds(), R (8, 48, 156, 88));
    EXPECT_EQ (p.destinationLabel.getBounds(), R (180, 0, 132, 20));
    EXPECT_EQ (p.depthLabel.getBounds(), R (316, 0, 84, 20));
    EXPECT_EQ (p.dest1.getBounds(), R (180, 35, 132, 21));
    EXPECT_EQ (p.depth1.getBounds(), R (316, 32, 80, 28));
    EXPECT_EQ (p.dest2.getBounds(), R (180, 79, 132, 21));
    EXPECT_EQ (p.depth2.getBounds(), R (316, 76, 80, 28));
    EXPECT_EQ (p.speedLabel.getBounds(), R (180, 132, 55, 12));
    EXPECT_EQ (p.speed.getBounds(), R (180, 144, 55, 20));
    EXPECT_EQ (p.mult.getBounds(), R (235, 144, 55, 20));
    EXPECT_EQ (p.start.getBounds(), R (290, 144, 55, 20));
    EXPECT_EQ (p.fade.getBounds(), R (345, 144, 55, 20));
    p.setSize (150, 70); // the depth column narrower than 88, the strip squeezed
    for (auto* child : p.getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
    EXPECT_LE (p.depth1.getRight(), 150);
}

//==============================================================================
// The modulators panel.

TEST_F (FxTabTest, ModulatorsShowOneSourceAtATime)
{
    ModulatorsPanel panel (rig->processor());
    // Velocity is in view from construction, before any button has been pressed.
    EXPECT_EQ (panel.contentViewport.getViewedComponent(), &panel.velocityContent);
    for (std::size_t i = 0; i < panel.sourceButtons.size(); ++i)
        EXPECT_EQ (panel.sourceButtons[i].getToggleState(), i == 0) << i;
    EXPECT_TRUE (panel.velocityContent.bipolarButton.isVisible());
    EXPECT_EQ (panel.velocityContent.getBipolarParameterId(), FX_VelocityBipolar);

    // The synchronous notification makes the panel swap its content before the next line runs.
    panel.sourceButtons[4].setToggleState (true, juce::sendNotificationSync); // "Breath"
    EXPECT_EQ (panel.sourceButtons[4].getButtonText(), "Breath");
    EXPECT_EQ (panel.contentViewport.getViewedComponent(), &panel.breathContent);
    EXPECT_FALSE (panel.sourceButtons[0].getToggleState());
    EXPECT_FALSE (panel.breathContent.bipolarButton.isVisible());

    const juce::StringArray texts { "Velocity", "Aftertouch", "Mod Wheel", "Pitch Bend", "Breath" };
    using Getter = const juce::Identifier& (*) (std::uint64_t);
    const Getter depths[] = { getFxVelocityDepthId, getFxAftertouchDepthId, getFxModWheelDepthId, getFxPitchBendDepthId,
                              getFxBreathDepthId };
    const Getter dests[] = { getFxVelocityDestinationId, getFxAftertouchDestinationId, getFxModWheelDestinationId,
                             getFxPitchBendDestinationId, getFxBreathDestinationId };
    juce::StringArray groups;
    // Keeps the groups that mask 7 selects and that have a title, in table order, so both the
    // choice and the order of the headings are checked.
    for (const auto& g : destinationGroups())
        if ((destinationGroupMask (7) & g.bit) != 0 && g.title != nullptr)
            groups.add (g.title);
    EXPECT_EQ (groups, juce::StringArray ({ "LFO 1", "LFO 2", "External", "Chorus", "Delay", "Reverb" }));
    const auto all = panel.contents();
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (texts[(int) i]);
        EXPECT_EQ (panel.sourceButtons[i].getButtonText(), texts[(int) i]);
        // This panel is never given a size, so the contents must set their own 264 by 188 rather
        // than take it from the viewport.
        EXPECT_EQ (all[i]->getWidth(), 264);
        EXPECT_EQ (all[i]->getHeight(), 188);
        EXPECT_EQ (all[i]->hue, 10);
        // Depth and destination of a row must belong to the same source; comparing both with that
        // source's getters catches crossed rows and crossed sources.
        for (std::uint64_t row = 0; row < 5; ++row)
        {
            EXPECT_EQ (all[i]->depthIds[row], depths[i](row));
            EXPECT_EQ (all[i]->destinationBoxes[row]->getParameterId(), dests[i](row));
            EXPECT_EQ (all[i]->destinationBoxes[row]->targetTrack, 4);
            EXPECT_EQ (all[i]->destinationBoxes[row]->categoryMaskIndex, 7);
        }
    }
}

TEST_F (FxTabTest, ModulatorsLayoutAndPaint)
{
    ModulatorsPanel panel (rig->processor());
    panel.setSize (200, 100);
    // The row inside the margins is 200 - 16 = 184 wide. The first three buttons use 168 of it,
    // the fourth gets the remaining 16 from x = 8 + 168 = 176, and nothing is left for the fifth.
    const int widths[] = { 48, 56, 64, 16, 0 };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ (panel.sourceButtons[i].getWidth(), widths[i]) << i;
    EXPECT_EQ (panel.sourceButtons[3].getBounds(), R (176, 8, 16, 20));
    EXPECT_EQ (panel.contentViewport.getBounds(), R (8, 28, 184, 64));
    // A height of 16 is used up by the two margins of 8, and 10 would leave -6; both must end as
    // zero heights.
    for (int h : { 16, 10 })
    {
        panel.setSize (300, h);
        for (auto& b : panel.sourceButtons)
            EXPECT_EQ (b.getHeight(), 0);
        EXPECT_EQ (panel.contentViewport.getHeight(), 0);
    }
    panel.setSize (300, 120);
    // Calling paint directly leaves the children out, so the background is the single fill
    // recorded: 300 - 16 by 120 - 16.
    const auto rec = RenderHarness::record (300, 120, [&] (juce::Graphics& g) { panel.paint (g); });
    const auto fills = rec.fills();
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (8, 8, 284, 104));
    EXPECT_EQ (fills[0].colour, houseLookAndFeel().getHueShades (10).darkest);
}

//==============================================================================
// The tab.

TEST_F (FxTabTest, TheTabBuildsItsSectionTable)
{
    FxTab tab (rig->processor());
    const juce::StringArray titles { "GLISSANE CHORUS",   "DIVEDOVIR DELAY", "UMBRAFOLD REVERB", "EXT / INPUT LEFT",
                                     "EXT / INPUT RIGHT", "FX LFOs",         "MODULATORS" };
    // The modulators entry has -1 in place of a hue, and its content is not compared with it; the
    // contents carry their own hue of 10.
    const int hues[] = { 12, 11, 14, 10, 10, 12, -1 };
    ASSERT_EQ (FxTab::sections().size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
    {
        const auto& section = FxTab::sections()[i];
        SCOPED_TRACE (section.title);
        EXPECT_EQ (juce::String (section.title), titles[(int) i]);
        EXPECT_EQ (section.hue, hues[i]);
        auto& panel = *tab.panels[i];
        EXPECT_EQ (panel.getName(), titles[(int) i]);
        auto* content = panel.getContent();
        ASSERT_NE (content, nullptr);

        std::vector<juce::Identifier> expected, bound;
        for (const auto* id : section.ids)
            expected.push_back (*id);
        // The kind of content decides how the bound identifiers are gathered. The LFO pair joins
        // both pages' lists in order. For the modulators `bound` stays empty, so the final
        // comparison also requires that their table entry lists no identifiers.
        if (auto* page = dynamic_cast<EffectPage*> (content))
        {
            bound = page->getParameterIds();
            EXPECT_EQ (page->hue, hues[i]);
        }
        else if (auto* pair = dynamic_cast<DoubleLfoPanel*> (content))
        {
            for (auto* lfo : { &pair->lfo1, &pair->lfo2 })
            {
                const auto ids = lfo->getParameterIds();
                bound.insert (bound.end(), ids.begin(), ids.end());
                EXPECT_EQ (lfo->hue, 12);
            }
        }
        else
            EXPECT_NE (dynamic_cast<ModulatorsPanel*> (content), nullptr);
        EXPECT_EQ (bound, expected);
    }
    EXPECT_EQ (FxTab::sections()[2].ids.back()->toString(), "FX_ReverbSendlevel");
    EXPECT_EQ (dynamic_cast<ChannelInPanel*> (tab.panels[4]->getContent())->getParameterIds().front(), FX_ExtIn2ChorusSend);
    EXPECT_TRUE (tab.isOpaque());
}

TEST_F (FxTabTest, TheTabLaysOutThreeRows)
{
    FxTab tab (rig->processor());
    tab.setSize (1216, 316); // iw 1200, rows of 100, col 600
    // Inside the margin of 8, cells lose 4 where they meet a neighbour and 4 at top and bottom, so
    // a row of 100 gives 92. The second row's right half of 600 is cut in two: 608 to 908 becomes
    // 612 to 904. The last row splits at 908 too, giving widths of 896 and 296.
    const R expected[] = { { 8, 12, 596, 92 },    { 612, 12, 596, 92 }, { 8, 112, 596, 92 },  { 612, 112, 292, 92 },
                           { 912, 112, 296, 92 }, { 8, 212, 896, 92 },  { 912, 212, 296, 92 } };
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ (tab.panels[i]->getBounds(), expected[i]) << i;
    // Each size is smaller than the two margins of 8 in at least one direction, so no panel has
    // room and all of them must come out empty, not negative.
    for (auto size : { juce::Point<int> (10, 400), juce::Point<int> (400, 12), juce::Point<int> (0, 0) })
        for (auto& panel : tab.panels)
        {
            tab.setSize (size.x, size.y);
            EXPECT_TRUE (panel->getBounds().isEmpty()) << size.toString();
            EXPECT_GE (panel->getWidth(), 0);
            EXPECT_GE (panel->getHeight(), 0);
        }
    tab.setSize (300, 200);
    const auto rec = RenderHarness::record (300, 200, [&] (juce::Graphics& g) { tab.paint (g); });
    // Paint runs without the child panels, so the middle pixel shows the tab's own background,
    // which an opaque component has to supply.
    EXPECT_EQ (rec.pixel (150, 100), tab.findColour (0x2000100));
}

// With nothing changed on the instrument, a poll of the settled effects and CV tabs writes nothing and
// allocates nothing on the message thread.
TEST_F (FxTabTest, AnIdleTickWritesAndAllocatesNothing)
{
    FxTab tab (rig->processor());
    CvTab cvTab (rig->processor());
    tab.setSize (1216, 652);
    cvTab.setSize (1216, 652);
    // Lets the first polls after construction finish, so that their work is not counted as idle
    // work.
    rig->tick (3);
    const auto writes = rig->numRealtimeWrites();
    // The counter is cleared before counting starts and stopped before the checks, which keeps the
    // test's own allocations out of the count.
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    rig->tick (5);
    AllocationCounter::setCounting (false);
    EXPECT_EQ (AllocationCounter::count(), 0);
    // Posted messages are run before the writes are compared, so a write that was merely deferred
    // still counts.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
}

TEST_F (FxTabTest, RandomValuesRenderTheWholeTab)
{
    FxTab tab (rig->processor());
    tab.setSize (1216, 652);
    rig->tick (2);
    // The fixed seed repeats the same values in each run, so a failure can be reproduced.
    juce::Random random (1227);
    const auto writes = rig->numRealtimeWrites();
    for (int round = 0; round < 3; ++round)
    {
        // The range is -32768 to 32767, the full signed 16 bits, so pages also meet negative steps
        // and steps beyond the ends of their lists.
        for (const auto* id : allFxIds())
            fx().setValueFromMachine (*id, random.nextInt (65536) - 32768, false);
        rig->tick (2);
        EXPECT_TRUE (RenderHarness::snapshot (tab, 1216, 652).isValid());
    }
    EXPECT_TRUE (deliverPostedMessages());
    // Values that came from the instrument must not be sent back to it, however far out of range
    // they were.
    EXPECT_EQ (rig->numRealtimeWrites(), writes);
}

TEST_F (FxTabTest, TabMatchesItsGolden)
{
    FxTab tab (rig->processor());
    rig->tick (2);
    // The ticks above let the pages take up their values first, so that the image compared is a
    // settled one.
    expectMatchesGolden (RenderHarness::snapshot (tab, 1216, 652), "VessikFxTab");
}
} // namespace tltest
