/*
 * Renders two CV pages from a simulated instrument: a sheet showing the output panel once per
 * type, and the complete CV tab. The sheet feeds types and optional random values straight into
 * its panels through onDataChanged, so panels that share an output can still show different types.
 * The tab shows what the rig holds and ignores the seed. In both cases the rig is read first, the
 * component gets its size, and messages run for 50 ms before the snapshot.
 */
#include "VessikCvPages.h"

#include "gui_harness/RenderHarness.h"
#include "gui_vessik/CVPanel.h"
#include "gui_vessik/CvTab.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

#include <random>

namespace VessikCvPages
{
namespace
{
// The default sheet size is computed from these: 4 * 365 + 5 * 4 = 1480 wide and 2 * 288 + 3 * 4 =
// 588 high.
constexpr int panelWidth = 365, panelHeight = 288, gap = 4, columns = 4;
constexpr int numTypes = 8; // 0..6 and one the page does not know

/** One CV output page per type in a grid, on the page background. */
class TypeSheet : public juce::Component
{
public:
    TypeSheet (Vessik::VessikAudioProcessor& processor, tltest::VessikEditorRig& rig, int ticks, int seed)
    {
        for (int t = 0; t < numTypes; ++t)
        {
            // Eight panels share four outputs, so types 0 and 4 both sit on output 0.
            auto panel = std::make_unique<Vessik::CVPanel> (processor, t % 4);
            panel->setHue (t % 4 < 2 ? 13 : 14);
            addAndMakeVisible (*panel);
            panels.push_back (std::move (panel));
        }
        // Ticked before the values below are pushed in, so that these land after the updates the
        // ticks bring.
        rig.tick (juce::jlimit (1, 1000, ticks));
        // The standard fixes this generator's sequence, and plain remainders are used instead of
        // library distributions, so a seed gives the same values on every platform. The draws run
        // in a fixed order; inserting one shifts those that follow.
        std::mt19937 random ((std::uint32_t) seed);
        auto& globals = processor.getVessikInterface().getGlobals();
        auto& cv = processor.getVessikInterface().getKit().getCv();
        for (int t = 0; t < numTypes; ++t)
        {
            auto& p = *panels[(std::size_t) t];
            const auto o = (std::uint64_t) p.outputIndex;
            if (seed != 0)
            {
                // Covers -10000 to 10000 inclusive: the remainder is 0 to 20000, and it is cast to
                // int before the subtraction because unsigned arithmetic would wrap below zero.
                auto mv = [&] { return (int) (random() % 20001) - 10000; };
                p.onDataChanged (&globals, Vessik::getCvOutputNoteVoltage1Id (o), mv());
                p.onDataChanged (&globals, Vessik::getCvOutputNoteVoltage2Id (o), mv());
                p.onDataChanged (&globals, Vessik::getCvOutputValueVoltageMixId (o), mv());
                p.onDataChanged (&globals, Vessik::getCvOutputValueVoltageMaxId (o), mv());
                p.onDataChanged (&globals, Vessik::getCvOutputTrigLevelId (o), (int) (random() % 10001));
                p.onDataChanged (&globals, Vessik::getCvOutputTrigLengthId (o), (int) (random() % 128));
                p.onDataChanged (&globals, Vessik::getCvOutputTrigPolarityId (o), (int) (random() % 2));
                const auto ids = Vessik::cvOutputIds (p.outputIndex);
                // Kit values carry their step in the high byte, so the largest here is 127 * 256 =
                // 32512. The global settings above are passed unscaled.
                for (const auto& id : { ids.coarse, ids.fine, ids.bend, ids.slide, ids.value })
                    p.onDataChanged (&cv, id, (int) (random() % 128) * 256);
                p.onDataChanged (&cv, ids.clock, (int) (random() % 12) * 256);
                // The source goes to the selector inside the panel, not to the panel's own handler
                // as the other values do.
                p.sourceSelector.onDataChanged (&cv, ids.source, (int) (random() % 6) * 256);
            }
            // Sent last and for seed 0 too, as it is what sets the panels apart. With eight types
            // the expression equals t; the cap at 7 would matter only if numTypes grew.
            p.onDataChanged (&globals, Vessik::getCvOutputTypeId (o), t < 7 ? t : 7);
        }
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }

    void resized() override
    {
        // Rounds up so a partly filled row still gets its space: (8 + 3) / 4 = 2.
        const int rows = (numTypes + columns - 1) / columns;
        // At the default 1480 x 588 this gives back 365 x 288. A window narrower than its gaps
        // makes the width negative, for example (10 - 20) / 4 = -2, which the jmax below turns
        // into 0.
        const int w = (getWidth() - gap * (columns + 1)) / columns, h = (getHeight() - gap * (rows + 1)) / rows;
        for (int t = 0; t < numTypes; ++t)
            panels[(std::size_t) t]->setBounds (gap + (t % columns) * (w + gap), gap + (t / columns) * (h + gap), juce::jmax (0, w),
                                                juce::jmax (0, h));
    }

private:
    // Owns the panels, since adding a child component by reference does not pass ownership.
    std::vector<std::unique_ptr<Vessik::CVPanel>> panels;
};
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikCvOutput", columns * panelWidth + (columns + 1) * gap, 2 * panelHeight + 3 * gap,
          "synth CV output pages, one per type (grounded .. clock, then an unknown type); --seed for random values" },
        { "VessikCvTab", 1000, 600, "synth CV tab: the four outputs and the CV track's envelopes, LFOs and modulators" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks, int seed)
{
    // Has to outlive the tab or sheet built on its processor, so it is declared first.
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    if (juce::String (page.name) == "VessikCvTab")
    {
        Vessik::CvTab tab (rig.processor());
        tab.setSize (width, height);
        rig.tick (juce::jlimit (1, 1000, ticks));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        return RenderHarness::snapshot (tab, width, height, scale);
    }
    // The constructor has already run the ticks and pushed the values, so unlike the tab above
    // only size and messages remain.
    TypeSheet sheet (rig.processor(), rig, ticks, seed);
    sheet.setSize (width, height);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (sheet, width, height, scale);
}
} // namespace VessikCvPages
