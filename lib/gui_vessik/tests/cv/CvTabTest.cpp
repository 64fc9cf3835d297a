/*
 * Checks the tab that holds the four CV output panels in a grid and the modulation sources in a
 * column beside them. SetUp starts a rig, builds the tab on its processor at 1000 by 600 and polls
 * twice, so each test begins with a tab that is laid out and updated. One test pins the geometry
 * and one the settings each source page was built with. The others render the tab, after random
 * values or against a golden image.
 */
#include "VessikTestEnvironment.h"

#include "gui_vessik/CVPanel.h"
#include "gui_vessik/CvTab.h"
#include "gui_vessik/FilterEnvelopePanel.h"
#include "gui_vessik/LFOPanel.h"
#include "gui_vessik/ModulationContents.h"
#include "vessik_model/VessikParameterIds.h"

#include <random>

namespace tltest
{
using namespace Vessik;

namespace
{
class CvTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = startedVessikRig();
        tab = std::make_unique<CvTab> (rig->processor());
        tab->setSize (1000, 600);
        rig->tick (2);
    }

    // Members are destroyed in reverse order, so the tab goes before the rig whose processor it
    // was built on. Keep this order.
    std::unique_ptr<VessikEditorRig> rig;
    std::unique_ptr<CvTab> tab;
};
} // namespace

TEST_F (CvTabTest, GridAndColumnLayout)
{
    EXPECT_TRUE (tab->isOpaque());
    // The margin is 8 and the gap 4: the second column starts at 8 + 365 + 4 = 377 and the second
    // row at 8 + 288 + 4 = 300. The modulators take what is left, 1000 - 746 - 8 = 246.
    const juce::Rectangle<int> expected[] = { { 8, 8, 365, 288 }, { 377, 8, 365, 288 }, { 8, 300, 365, 292 }, { 377, 300, 365, 292 } };
    const char* const titles[] = { "CV OUTPUT A", "CV OUTPUT B", "CV OUTPUT C", "CV OUTPUT D" };
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (tab->outputs[(std::size_t) k].getBounds(), expected[k]);
        EXPECT_EQ (tab->outputs[(std::size_t) k].getName(), titles[k]);
        EXPECT_EQ (tab->outputPanels[(std::size_t) k]->outputIndex, k);
        EXPECT_EQ (tab->outputPanels[(std::size_t) k]->hue, k < 2 ? 13 : 14);
        EXPECT_EQ (tab->outputs[(std::size_t) k].getTabContent (0), tab->outputPanels[(std::size_t) k]);
    }
    EXPECT_EQ (tab->modulators.getBounds(), juce::Rectangle<int> (746, 8, 246, 584));
    EXPECT_EQ (tab->modulators.getNumTabs(), 2);

    // The column starts at 746 and keeps a margin of 8, so it has no width at 754 and one pixel at
    // 755. A width of 0 must not make it negative.
    for (auto [width, column] : { std::pair<int, int> { 754, 0 }, { 755, 1 }, { 0, 0 } })
    {
        tab->setSize (width, 600);
        EXPECT_EQ (tab->modulators.getWidth(), column) << width;
    }

    // Sized directly, so the numbers do not depend on the tab around it. The first two blocks have
    // a fixed height of 192 with gaps of 4, and the last takes the rest, 500 - 396 = 104.
    tab->controllerModulators->setSize (246, 500);
    EXPECT_EQ (tab->controllerModulators->velocity.getBounds(), juce::Rectangle<int> (0, 4, 246, 192));
    EXPECT_EQ (tab->controllerModulators->aftertouch.getBounds(), juce::Rectangle<int> (0, 200, 246, 192));
    EXPECT_EQ (tab->controllerModulators->controllers.getBounds(), juce::Rectangle<int> (0, 396, 246, 104));

    tab->envelopesAndLfo->setSize (246, 500);
    EXPECT_EQ (tab->envelopesAndLfo->envelopes.getBounds(), juce::Rectangle<int> (0, 4, 246, 272));
    EXPECT_EQ (tab->envelopesAndLfo->lfos.getBounds(), juce::Rectangle<int> (0, 280, 246, 220));
}

// Every source page of the column is built on the CV object with the menu, groups and hue of its row.
TEST_F (CvTabTest, SourcePagesTargetTheCvTrack)
{
    auto& e = *tab->envelopesAndLfo;
    EXPECT_EQ (e.envelopes.getName(), "CVEnvelopes");
    EXPECT_EQ (e.lfos.getName(), "CVLFOs");
    struct Case
    {
        SoundPage* page;
        DestinationBox *a, *b;
        int mask, categoryMaskIndex, hue;
        // Used as the trace text of a failing case; no check compares it.
        juce::Identifier firstId;
    } const cases[] = {
        { e.envelopePanels[0], &e.envelopePanels[0]->destinationA, &e.envelopePanels[0]->destinationB, 0x1E00, 10, 11, CV_Env1Attack },
        { e.envelopePanels[1], &e.envelopePanels[1]->destinationA, &e.envelopePanels[1]->destinationB, 0x200, 11, 11, CV_Env2Attack },
        { e.lfoPanels[0], &e.lfoPanels[0]->destinationA, &e.lfoPanels[0]->destinationB, 0x200, 8, 12, CV_Lfo1Speed },
        { e.lfoPanels[1], &e.lfoPanels[1]->destinationA, &e.lfoPanels[1]->destinationB, 0x200, 9, 12, CV_Lfo2Speed },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstId.toString());
        EXPECT_EQ (c.page->menu.targetKind, 6);
        EXPECT_EQ (c.page->menu.sourceMask, c.mask);
        for (auto* box : { c.a, c.b })
        {
            EXPECT_EQ (box->categoryMaskIndex, c.categoryMaskIndex);
            EXPECT_EQ (box->targetTrack, 5);
        }
        EXPECT_EQ (c.page->hue, c.hue);
    }
    for (auto* lfo : e.lfoPanels)
        EXPECT_EQ (lfo->multiplierKnob->getMaximum(), 23.0);

    auto& m = *tab->controllerModulators;
    EXPECT_EQ (m.velocity.getContent(), m.contents[0]);
    EXPECT_EQ (m.aftertouch.getContent(), m.contents[1]);
    EXPECT_EQ (m.controllers.getNumTabs(), 3);
    EXPECT_EQ (m.controllers.getTabContent (2), m.contents[4]);
    // The contents are numbered across the whole page: 0 is velocity, 1 aftertouch, and 2 to 4 are
    // the three tabs of the controllers box. Velocity alone has a bipolar parameter; the others
    // give an empty identifier.
    for (std::size_t i = 0; i < m.contents.size(); ++i)
    {
        SCOPED_TRACE (i);
        auto& c = *m.contents[i];
        EXPECT_EQ (c.rowCount, 5);
        EXPECT_EQ (c.hue, 10);
        EXPECT_EQ (c.bipolarButton.hue, 10);
        EXPECT_EQ (c.getBipolarParameterId(), i == 0 ? CV_VelocityBipolar : juce::Identifier());
        for (auto& box : c.destinationBoxes)
        {
            EXPECT_EQ (box->targetTrack, 5);
            EXPECT_EQ (box->categoryMaskIndex, 12);
        }
    }
    EXPECT_EQ (m.contents[3]->depthIds[4], getCvPitchBendDepthId (4));
    EXPECT_EQ (m.contents[1]->depthIds[0], getCvAftertouchDepthId (0));
}

// The whole tab under random values from the instrument: lays out and renders at several sizes.
TEST_F (CvTabTest, RandomValuesRenderTheWholeTab)
{
    std::mt19937 random (1227);
    auto& cv = rig->model().getKit().getCv();
    auto& globals = rig->model().getGlobals();
    for (int round = 0; round < 6; ++round)
    {
        for (int k = 0; k < 4; ++k)
        {
            auto& p = *tab->outputPanels[(std::size_t) k];
            const auto o = (std::uint64_t) k;
            // The getters are taken by address so that one loop can call each with the output's
            // number. Shifting one draw and mixing in a second spreads the values over the whole
            // int range, negative ones included.
            for (auto* getter : { &getCvOutputTypeId, &getCvOutputTrigLevelId, &getCvOutputTrigLengthId, &getCvOutputValueVoltageMixId,
                                  &getCvOutputNoteVoltage2Id })
                p.onDataChanged (&globals, (*getter) (o), (int) ((std::uint32_t) random() << 1 ^ (std::uint32_t) random()));
        }
        // These go through the model, so the pages see them with the polls below.
        for (const auto& id : { CV_Env1Attack, CV_Lfo1Speed, CV_Lfo2Waveform, CV_CvCoarse1, CV_CvSource2 })
            cv.setValueFromMachine (id, (int) (random() % 65536), false);
        rig->tick (2);
        for (auto size : { juce::Point<int> (1000, 600), juce::Point<int> (755, 300), juce::Point<int> (10, 10) })
        {
            const auto image = RenderHarness::snapshot (*tab, size.x, size.y);
            ASSERT_TRUE (image.isValid());
        }
    }
}

TEST_F (CvTabTest, MatchesItsGolden) { expectMatchesGolden (RenderHarness::snapshot (*tab, 1000, 600), "CvTab"); }
} // namespace tltest
