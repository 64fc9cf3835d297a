/*
 * Exercises the modulation contents, rows of destination boxes and depth knobs, against a running
 * editor rig. Values travel both ways: a control changed with a synchronous notification must have
 * stored its value by the next statement, while a value set in a data object is read from the
 * control after the rig has been ticked. Row identifiers tie a control to a stored parameter, so
 * the two helper functions assign them before a test touches a control. The later tests turn to
 * bounds, colours, the highlight timer and a depth beyond the usual range.
 */
#include "VessikTestEnvironment.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_vessik/ModulationContents.h"
#include "vessik_model/VessikParameterIds.h"

namespace tltest
{
using namespace Vessik;

namespace
{
// GoogleTest builds a new fixture for each TEST_F, so each test starts with its own rig. Contents
// are locals of the test body and are therefore destroyed before the rig whose processor they were
// given.
class ModulationContentsTest : public ::testing::Test
{
protected:
    void SetUp() override { rig = startedVessikRig(); }

    Kit& kit() { return rig->model().getKit(); }

    /** A performance content on macro `macro`, as the macros page targets it. */
    std::unique_ptr<ModulationPerformanceContent> performanceContent (int macro)
    {
        auto content = std::make_unique<ModulationPerformanceContent> (rig->processor(), 5);
        const auto m = static_cast<std::uint64_t> (macro);
        content->setBipolarParameterId (getPerformanceBipolarId (m));
        for (std::uint64_t s = 0; s < 5; ++s)
            content->setParameterIds (static_cast<int> (s), getPerformanceDepthId (m, s), getPerformanceDestinationId (m, s),
                                      getPerformanceTrackId (m, s));
        // Setting the size runs the layout at once, so bounds can be read straight away. The
        // layout test depends on these 500 by 600 pixels.
        content->setSize (500, 600);
        return content;
    }

    /** A velocity content on track 1's sound. */
    std::unique_ptr<SoundModulationTabContent> soundContent()
    {
        // No bipolar parameter is assigned here, and BipolarTogglesStoreTheirConventions needs
        // that state to find the toggle hidden.
        auto content = std::make_unique<SoundModulationTabContent> (rig->processor(), 5, &kit().getSound (0));
        for (std::uint64_t s = 0; s < 5; ++s)
            content->setParameterIds (static_cast<int> (s), getSoundVelocityDepthId (s), getSoundVelocityDestinationId (s));
        content->setSize (300, 400);
        return content;
    }

    std::unique_ptr<VessikEditorRig> rig;
};
} // namespace

// A depth is stored in steps of 256 with the centre at 128 steps, so the knob shows stored / 256 -
// 128. 0x4000 is 64 steps and shows -64, 127 stores (127 + 128) * 256 = 0xFF00, and -128 stores 0.
TEST_F (ModulationContentsTest, DepthsShowAndStoreAroundTheCentre)
{
    auto content = soundContent();
    auto& sound = kit().getSound (0);
    ASSERT_TRUE (sound.setValueFromGui2 (getSoundVelocityDepthId (1), 0x4000));
    rig->tick (2);
    EXPECT_EQ (content->depthKnobs[1]->getValue(), -64.0);
    content->depthKnobs[1]->setValue (127.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (sound, getSoundVelocityDepthId (1)), 0xFF00);
    // Moving the knob also lights it fully. The timer test starts its fade from the same 1.0.
    EXPECT_FLOAT_EQ (content->depthKnobs[1]->highlight, 1.0f);

    // Performance depths live in the kit rather than in a sound, but follow the same conversion.
    auto perf = performanceContent (3);
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceDepthId (3, 4), 0x4000));
    rig->tick (2);
    EXPECT_EQ (perf->depthKnobs[4]->getValue(), -64.0);
    perf->depthKnobs[4]->setValue (-128.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), getPerformanceDepthId (3, 4)), 0);
}

TEST_F (ModulationContentsTest, ARowWithoutIdentifiersWritesNothing)
{
    // Built directly instead of through soundContent(), so its rows have no identifiers. The knob
    // can move but has no parameter to store into, and the sound's first velocity depth serves as
    // the witness.
    SoundModulationTabContent content (rig->processor(), 2, &kit().getSound (0));
    const int before = valueOf (kit().getSound (0), getSoundVelocityDepthId (0));
    content.depthKnobs[0]->setValue (40.0, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit().getSound (0), getSoundVelocityDepthId (0)), before);
    // Until identifiers are assigned the box reports Sound_Lfo1Dest1 rather than a null
    // identifier, so seeing that id does not prove the row was set up.
    EXPECT_EQ (content.destinationBoxes[0]->getParameterId(), Sound_Lfo1Dest1);
    // Only rows 0 and 1 exist, so 5 and -1 lie beyond either end and the calls have to be ignored.
    content.setParameterIds (5, getSoundVelocityDepthId (0), getSoundVelocityDestinationId (0)); // no such row
    content.setParameterIds (-1, getSoundVelocityDepthId (0), getSoundVelocityDestinationId (0));
}

// The sound's toggle stores 0 for off and a positive value for on. The performance toggle stores 1
// for on and shows 256 as off, so the two conventions cannot be exchanged.
TEST_F (ModulationContentsTest, BipolarTogglesStoreTheirConventions)
{
    auto content = soundContent();
    auto& sound = kit().getSound (0);
    EXPECT_FALSE (content->bipolarButton.isVisible());
    content->resized();
    EXPECT_TRUE (content->bipolarButton.getBounds().isEmpty());
    content->setBipolarParameterId (Sound_VelocityBipolar);
    EXPECT_TRUE (content->bipolarButton.isVisible());
    content->bipolarButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_GT (valueOf (sound, Sound_VelocityBipolar), 0); // 256, clamped by the sound to its range
    content->bipolarButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (sound, Sound_VelocityBipolar), 0);

    auto perf = performanceContent (1);
    perf->bipolarButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), getPerformanceBipolarId (1)), 1);
    // Set while the toggle is on, so the switch to off is visible. The kit must still hold 256
    // afterwards, because merely showing a value must not change the instrument.
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceBipolarId (1), 256));
    rig->tick (2);
    EXPECT_FALSE (perf->bipolarButton->getToggleState());
    EXPECT_EQ (valueOf (kit(), getPerformanceBipolarId (1)), 256); // shown, never written back
    ASSERT_TRUE (kit().setValueFromGui2 (getPerformanceBipolarId (1), 1));
    rig->tick (2);
    EXPECT_TRUE (perf->bipolarButton->getToggleState());
}

// Selector ids are the stored track plus 1, because a JUCE combo box uses id 0 for "nothing
// selected". Id 5 stores track 4 with group index 7, id 6 stores track 5 with 12, and ids 3 and 1
// store tracks 2 and 0 with 4.
TEST_F (ModulationContentsTest, TrackSelectorsChooseTheSlotsObjectAndGroups)
{
    auto perf = performanceContent (0);
    auto& selector = *perf->trackSelectors[2];
    ASSERT_EQ (selector.getNumItems(), 6);
    EXPECT_EQ (selector.getItemText (0), "TRK 1");
    EXPECT_EQ (selector.getItemText (5), "CV");
    EXPECT_EQ (selector.getSelectedId(), 1);

    struct Case
    {
        int id, stored, groups;
    };
    // Each id differs from the one selected before it, beginning at 1, since a combo box sends no
    // change for an unchanged id. The last case puts the track back to 0, which the final check of
    // this test needs.
    for (const auto& c : { Case { 5, 4, 7 }, Case { 6, 5, 12 }, Case { 3, 2, 4 }, Case { 1, 0, 4 } })
    {
        selector.setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (valueOf (kit(), getPerformanceTrackId (0, 2)), c.stored) << c.id;
        EXPECT_EQ (perf->destinationBoxes[2]->targetTrack, c.stored);
        EXPECT_EQ (perf->destinationBoxes[2]->categoryMaskIndex, c.groups);
    }

    // From the instrument, including tracks the data objects would never hold.
    for (const auto& [track, groups] : { std::pair { 4, 7 }, std::pair { 5, 12 }, std::pair { 1, 4 }, std::pair { 9, 4 } })
    {
        // The content is told of the change directly, so the kit's own value stays as it was and
        // even track 9 can be tried. That track has no selector item, so the selection becomes 0,
        // and it gets the same group index 4 as track 1.
        perf->onDataChanged (&kit(), getPerformanceTrackId (0, 3), track);
        EXPECT_EQ (perf->destinationBoxes[3]->targetTrack, track);
        EXPECT_EQ (perf->destinationBoxes[3]->categoryMaskIndex, groups);
        EXPECT_EQ (perf->trackSelectors[3]->getSelectedId(), track <= 5 ? track + 1 : 0);
    }
    // After track 9 the box works on the sound at index 3, although targetTrack keeps the 9.
    EXPECT_EQ (&perf->destinationBoxes[3]->targetObject(), &kit().getSound (3));
    EXPECT_EQ (valueOf (kit(), getPerformanceTrackId (0, 3)), 0);

    // With the identifiers still in place, id 5 would store track 4. Once they are cleared the kit
    // has to stay at 0.
    perf->clearIds();
    perf->clearRowIds();
    perf->trackSelectors[2]->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (kit(), getPerformanceTrackId (0, 2)), 0);
}

TEST_F (ModulationContentsTest, LayoutsFromTheContentsSize)
{
    // Rows start at 8 and are 100 high with the controls centred in them: a box of 28 sits (100 -
    // 28) / 2 = 36 down, a knob of 32 sits 34 down.
    auto perf = performanceContent (0);
    EXPECT_EQ (perf->bipolarButton->getBounds(), juce::Rectangle<int> (18, 502, 80, 100));
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ (perf->trackSelectors[(size_t) r]->getBounds(), juce::Rectangle<int> (18, 8 + 100 * r + 36, 80, 28)) << r;
        EXPECT_EQ (perf->destinationBoxes[(size_t) r]->getBounds(), juce::Rectangle<int> (106, 8 + 100 * r + 36, 258, 28)) << r;
        EXPECT_EQ (perf->depthKnobs[(size_t) r]->getBounds(), juce::Rectangle<int> (389, 8 + 100 * r + 34, 92, 32)) << r;
    }

    // Integer division turns 148 / 5 into 29, so the last row starts at 8 + 4 * 29 = 124 and ends
    // at 153, just above the toggle at 156.
    FxModulationTabContent fx (rig->processor(), &kit().getFx());
    fx.setBipolarParameterId (FX_VelocityBipolar);
    fx.setSize (264, 180);
    for (std::size_t r = 0; r < 5; ++r)
    {
        EXPECT_EQ (fx.depthKnobs[r]->getX(), 192);
        EXPECT_EQ (fx.destinationBoxes[r]->getBounds(), juce::Rectangle<int> (8, 8 + 29 * (int) r, 176, 28)); // rows of 148 / 5
    }
    EXPECT_EQ (fx.bipolarButton.getBounds(), juce::Rectangle<int> (8, 156, 64, 16));

    auto sound = soundContent(); // 300 x 400: rows of 73
    EXPECT_EQ (sound->destinationLabels[0]->getBounds(), juce::Rectangle<int> (8, 8, 180, 20));
    // The box sits 28 below the top of its row to clear the label of 20 above it, so row 1 puts it
    // at 8 + 73 + 28 = 109.
    EXPECT_EQ (sound->destinationBoxes[1]->getBounds(), juce::Rectangle<int> (8, 8 + 73 + 28, 172, 28));
    EXPECT_EQ (sound->depthLabels[0]->getBounds(), juce::Rectangle<int> (210, 8, 66, 20));
    // The knob is 26 high against the box's 28, and the extra pixel gives both the same centre
    // line.
    EXPECT_EQ (sound->depthKnobs[0]->getBounds(), juce::Rectangle<int> (208, 8 + 28 + 1, 72, 26));

    // At this size the labels collapse to empty bounds and the box moves up in its row. Box and
    // knob still share a centre: 12 + 10 and 9 + 13 are both 22.
    ModulationTabContent cv (rig->processor(), 5, &kit().getCv());
    cv.setSize (600, 200);
    EXPECT_EQ (cv.destinationBoxes[0]->getBounds(), juce::Rectangle<int> (8, 8 + 4, 352, 20));
    EXPECT_EQ (cv.depthKnobs[0]->getBounds(), juce::Rectangle<int> (12 + 360 + 76, 8 + 1, 71, 26));
    EXPECT_TRUE (cv.destinationLabels[0]->getBounds().isEmpty());

    ModulationTabContent tiny (rig->processor(), 0, &kit().getCv());
    tiny.setSize (5, 5); // no rows, nothing to divide by
    // The toggle's left offset of 18 alone is more than this width, so what remains for it must
    // not turn negative.
    ModulationPerformanceContent small (rig->processor(), 5);
    small.setSize (10, 10);
    EXPECT_GE (small.bipolarButton->getWidth(), 0);
}

TEST_F (ModulationContentsTest, HuesColourTheContents)
{
    // The expected shades come from the default look and feel, and the assertion ends the test
    // before a null pointer could be used.
    auto* lf = dynamic_cast<LookAndFeelZandorix*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (lf, nullptr);
    FxModulationTabContent fx (rig->processor(), &kit().getFx());
    // Hue 3 takes its shades from row 3 and hue 20 from row 14, so the lookup is limited while the
    // toggle's own hue member keeps the 20 it was given.
    for (const auto& [hue, row] : { std::pair { 3, 3 }, std::pair { 20, 14 } })
    {
        fx.setHue (hue);
        const auto& shades = lf->getHueShades (row);
        EXPECT_EQ (fx.depthKnobs[0]->findColour (0x2000005), shades.darkest);
        EXPECT_EQ (fx.destinationBoxes[4]->button.findColour (0x2002030), shades.dark);
        EXPECT_EQ (fx.destinationBoxes[4]->button.findColour (0x2002050), shades.bright);
        EXPECT_EQ (fx.destinationBoxes[4]->button.findColour (0x2002031), shades.darkest);
        EXPECT_EQ (fx.bipolarButton.findColour (0x2306506), shades.darkest);
        EXPECT_EQ (fx.bipolarButton.hue, hue);
    }
    ModulationTabContent cv (rig->processor(), 5, &kit().getCv());
    cv.setHue (6);
    EXPECT_EQ (cv.hue, 6);
    EXPECT_EQ (cv.bipolarButton.hue, 6);

    EXPECT_EQ (fx.bipolarButton.getTooltip(), "Activate to use the range (-64,63) instead of (0,127) for the modulation.");
    EXPECT_EQ (cv.bipolarButton.getTooltip(), "Activate to use the range (-64,63) instead of (0,127) for the performance knob.");
    ModulationPerformanceContent perf (rig->processor(), 5);
    EXPECT_EQ (perf.bipolarButton->getTooltip(), cv.bipolarButton.getTooltip());
    EXPECT_TRUE (perf.bipolarButton->isVisible());
}

// Each callback lowers a highlight by 1/30, so 15 calls take 1.0 to 0.5, and 30 calls at 33 ms
// take 990 ms. The callbacks are made by hand, so the test does not wait for real time.
TEST_F (ModulationContentsTest, OneTimerFadesTheHighlightsInAboutASecond)
{
    auto content = soundContent();
    EXPECT_TRUE (content->isTimerRunning());
    EXPECT_EQ (content->getTimerInterval(), 33);
    content->depthKnobs[0]->highlight = 1.0f;
    // A highlight already below zero is left alone, so this one must survive all 31 calls
    // unchanged.
    content->depthKnobs[1]->highlight = -0.5f;
    for (int i = 0; i < 15; ++i)
        content->timerCallback();
    EXPECT_NEAR (content->depthKnobs[0]->highlight, 0.5f, 1e-4f);
    // One call more than the 30 steps need, because float rounding could leave the thirtieth
    // result on either side of 0.
    for (int i = 0; i < 16; ++i)
        content->timerCallback();
    EXPECT_LT (content->depthKnobs[0]->highlight, 0.0f);
    EXPECT_FLOAT_EQ (content->depthKnobs[1]->highlight, -0.5f);
}

// 65536 is 256 steps and would show as 256 - 128 = 128, one above the knob's top, so the knob
// shows 127. Storing that again would replace the value with 0xFF00.
TEST_F (ModulationContentsTest, HostileDepthsAreShownClampedAndNeverWrittenBack)
{
    auto perf = performanceContent (9);
    const std::size_t before = rig->numRealtimeWrites();
    ASSERT_TRUE (kit().setValueFromMachine (getPerformanceDepthId (9, 0), 65536, false));
    rig->tick (3);
    EXPECT_EQ (perf->depthKnobs[0]->getValue(), 127.0);
    EXPECT_EQ (valueOf (kit(), getPerformanceDepthId (9, 0)), 65536);
    // Posted messages are delivered before the count is compared, so a write that arrives late is
    // counted too.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->numRealtimeWrites(), before);
}
} // namespace tltest
