// The kit tab's "REVERB" on the sampler's rig: device values on knobs and graphs, the decay knob's
// infinite step, what controls and dragged graphs write, the right click order and the layout.
#include "KitPageFixture.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_brenvik/ReverbPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
namespace
{
using namespace Brenvik;

// Builds a ReverbPanel on the kit's effects data, wired with its ids and sized 672 x 242, the size
// the pixel positions in the layout and picture tests hold for. Each test makes its own, so values
// and highlights from one test do not reach the next.
struct Reverb : KitPageFixture<ReverbPanel>
{
    Reverb()
        : KitPageFixture (
              [] (BrenvikAudioProcessor& p)
              {
                  auto page =
                      std::make_unique<ReverbPanel> (p, &p.getBrenvikInterface().getKit().getFx(), ModulationPopupMenu::effectsTrack);
                  // The order of the ids is what ties a parameter to its control, and low pass
                  // comes before high pass here. Two ids swapped would still compile, since they
                  // share a type; the device value table below would then fail.
                  page->setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain,
                                         FX_ReverbLpFilter, FX_ReverbHpFilter, FX_ReverbVolume);
                  // The picture test reads the shades of this same hue 14, so the two numbers have
                  // to change together.
                  page->setHue (14);
                  return page;
              },
              { 0, 0, 672, 242 })
    {
    }
};
} // namespace

// Sends device values in through the rig and checks both the knob and the graph that shares the
// parameter, then hands the page out of range values directly.
TEST (BrenvikReverb, DeviceValuesOnKnobsAndGraphs)
{
    Reverb r;
    auto& p = *r.page;
    struct Case
    {
        const char* what;
        juce::Identifier id;
        int device;
        juce::Slider* control;
        double shown;
        // Left empty for parameters that no graph shows.
        std::function<bool()> graph;
    };
    // Decay is shown in whole steps from 1, so the knob reads (device >> 8) + 1: 0 gives 1 and 127
    // << 8 gives 128. The other knobs show the device value as it is, while the graphs take only
    // its upper part: (90 << 8) + 5 is 23045 on the gain knob and 90 on the graph.
    const Case cases[] = {
        { "decay 0", FX_ReverbDecayTime, 0, &p.decay, 1, {} },
        { "decay 126", FX_ReverbDecayTime, 126 << 8, &p.decay, 127, {} },
        { "decay infinite", FX_ReverbDecayTime, 127 << 8, &p.decay, 128, {} },
        { "high pass 10", FX_ReverbHpFilter, 10 << 8, &p.highPass, 10 << 8, [&] { return p.bandGraph.nodes[0].x == 10; } },
        { "low pass 40", FX_ReverbLpFilter, 40 << 8, &p.lowPass, 40 << 8, [&] { return p.bandGraph.bandwidth == 40; } },
        { "shelving frequency", FX_ReverbShelvingFrequency, 64 << 8, &p.shelvingFrequency, 64 << 8,
          [&] { return p.shelvingGraph.nodes[0].x == 64; } },
        { "shelving gain", FX_ReverbShelvingGain, (90 << 8) + 5, &p.shelvingGain, (90 << 8) + 5,
          [&] { return p.shelvingGraph.nodes[1].level == 90; } },
        { "pre-delay", FX_ReverbPreDelay, 1234, &p.preDelay, 1234, {} },
        { "volume", FX_ReverbVolume, 32512, &p.volume, 32512, {} },
    };
    // Taken before the first row, so that a write caused by any of the rows is noticed by the
    // check after the loop.
    const auto from = r.sentSoFar();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.fromInstrument (r.fx(), c.id, c.device);
        EXPECT_EQ (c.control->getValue(), c.shown);
        // Calling an empty std::function throws, hence the test before the call.
        if (c.graph)
        {
            EXPECT_TRUE (c.graph());
        }
    }
    EXPECT_TRUE (r.nothingSentSince (from, r.fx(), FX_ReverbPreDelay, 3 << 8)) << "nothing written back";

    // Values the data object would not hold, handed to the page as they come.
    p.onDataChanged (&r.fx(), FX_ReverbHpFilter, -512);
    // A negative value ends at 0 on the knob and on the graph alike.
    EXPECT_EQ (p.highPass.getValue(), 0.0);
    EXPECT_EQ (p.bandGraph.nodes[0].x, 0);
    p.onDataChanged (&r.fx(), FX_ReverbLpFilter, 40000);
    // 32512 is 127 << 8, the top of the range. 40000 >> 8 would be 156, so the graph's width has
    // to be limited to 127 as well.
    EXPECT_EQ (p.lowPass.getValue(), 32512.0);
    EXPECT_EQ (p.bandGraph.bandwidth, 127);
    p.onDataChanged (&r.fx(), FX_ReverbDecayTime, 40000);
    // Without a limit 40000 would give step 156 + 1 = 157; the knob stops at 128, its infinite
    // step. The large negative value below ends at step 1 in the same way.
    EXPECT_EQ (p.decay.getValue(), 128.0);
    p.onDataChanged (&r.fx(), FX_ReverbDecayTime, -70000);
    EXPECT_EQ (p.decay.getValue(), 1.0);
    p.onDataChanged (&r.fx(), FX_ReverbShelvingGain, 1 << 24);
    // (1 << 24) >> 8 is 65536, far above the graph's highest level of 127.
    EXPECT_EQ (p.shelvingGraph.nodes[1].level, 127);
}

TEST (BrenvikReverb, DecayKnobShowsInfAtItsTopStep)
{
    Reverb r;
    auto& decay = r.page->decay;
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 127 << 8);
    EXPECT_EQ (decay.getValue(), 128.0);
    // At the infinite step the slider's own text box shrinks to nothing, and infTextBox gives the
    // area that stands in for it.
    EXPECT_EQ (decay.getTextBoxWidth(), 0);
    EXPECT_EQ (decay.getTextBoxHeight(), 0);
    EXPECT_EQ (decay.infTextBox(), juce::Rectangle<int> (-42, 82, 148, 20));
    // Going back to a finite step has to restore the 80 x 20 text box, so the switch is checked in
    // both directions.
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 60 << 8);
    EXPECT_EQ (decay.getTextBoxWidth(), 80);
    EXPECT_EQ (decay.getTextBoxHeight(), 20);
}

// Moves controls and graphs and checks the value in the data object as well as the one the
// instrument gets. The rows share one panel and run in order, and the checks after the loop depend
// on what the last rows leave behind.
TEST (BrenvikReverb, ControlsAndGraphsWriteWhatTheInstrumentReceives)
{
    Reverb r;
    auto& p = *r.page;
    struct Write
    {
        juce::Identifier id;
        int value;
    };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::vector<Write> expected;
    };
    // Decay is written as (step - 1) << 8, the reverse of how it is shown: 128 gives 32512 and 1
    // gives 0. Fractions are cut off, not rounded, so 999.9 becomes 999.
    const Case cases[] = {
        { "decay to infinite", [&] { p.decay.setValue (128.0, juce::sendNotificationSync); }, { { FX_ReverbDecayTime, 32512 } } },
        { "decay to its lowest", [&] { p.decay.setValue (1.0, juce::sendNotificationSync); }, { { FX_ReverbDecayTime, 0 } } },
        { "pre-delay, fraction dropped", [&] { p.preDelay.setValue (999.9, juce::sendNotificationSync); }, { { FX_ReverbPreDelay, 999 } } },
        { "high pass moves the band",
          [&] { p.highPass.setValue (20 << 8, juce::sendNotificationSync); },
          { { FX_ReverbHpFilter, 20 << 8 } } },
        { "shelving corner dragged to 64",
          [&]
          {
              // Setting the nodes and then calling sourceUpdated stands in for a mouse drag. One
              // call has to write both parameters of the graph: 64 << 8 = 16384 and 100 << 8 =
              // 25600.
              p.shelvingGraph.nodes[0].x = 64;
              p.shelvingGraph.nodes[1].level = 100;
              p.sourceUpdated (p.shelvingGraph);
          },
          { { FX_ReverbShelvingFrequency, 16384 }, { FX_ReverbShelvingGain, 100 << 8 } } },
        { "band dragged wider than the range",
          [&]
          {
              p.bandGraph.setHandleX (0, 30);
              // 140 lies above the range, so the low pass is written as 127 << 8, while the
              // handle's 30 goes to the high pass unchanged.
              p.bandGraph.bandwidth = 140;
              p.sourceUpdated (p.bandGraph);
          },
          { { FX_ReverbLpFilter, 127 << 8 }, { FX_ReverbHpFilter, 30 << 8 } } },
        { "band dragged to a negative width",
          [&]
          {
              // A width below zero is written as 0. The handle is not touched here and stays at 30
              // from the row before.
              p.bandGraph.bandwidth = -3;
              p.sourceUpdated (p.bandGraph);
          },
          { { FX_ReverbLpFilter, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Taken anew for each row, so a message from an earlier row cannot pass for this one's.
        const auto from = r.sentSoFar();
        c.act();
        for (const auto& w : c.expected)
        {
            EXPECT_EQ (Reverb::valueOf (r.fx(), w.id), w.value) << w.id.toString();
            EXPECT_TRUE (r.instrumentReceived (r.fx(), w.id, w.value, from)) << w.id.toString();
        }
    }
    // The end state: the handle from the wide drag, the knob that followed the shelving drag with
    // 16384 / 256 shown as 64.00, and the low pass at 0 from the negative width.
    EXPECT_EQ (p.bandGraph.nodes[0].x, 30);
    EXPECT_EQ (p.shelvingFrequency.getValue(), 16384.0);
    EXPECT_EQ (p.shelvingFrequency.label.getText(), "64.00");
    EXPECT_EQ (p.lowPass.getValue(), 0.0);
}

TEST (BrenvikReverb, DecayResetLandsOnTheDefaultsStep)
{
    Reverb r;
    auto& p = *r.page;
    int decayDefault = 0;
    // The expected values below are worked out from this default, so the test stops here if there
    // is none.
    ASSERT_TRUE (r.fx().getDefaultValue (FX_ReverbDecayTime, decayDefault));
    // The reset value is a knob step, not a device value, so it needs the same + 1 as the display.
    EXPECT_EQ (p.decay.getDoubleClickReturnValue(), (decayDefault >> 8) + 1);
    // Moves the knob off the default first, so that the double click has something to change.
    p.decay.setValue (5.0, juce::sendNotificationSync);
    const auto from = r.sentSoFar();
    doubleClick (p.decay);
    // The knob holds whole steps, so the low byte of a default is lost. A default of 12900 would
    // give step 51 and be written back as 50 << 8 = 12800.
    EXPECT_EQ (Reverb::valueOf (r.fx(), FX_ReverbDecayTime), decayDefault & ~0xff) << "the default itself, not one step below";
    EXPECT_TRUE (r.instrumentReceived (r.fx(), FX_ReverbDecayTime, decayDefault & ~0xff, from));
}

TEST (BrenvikReverb, HighlightsAndRightClickOrder)
{
    Reverb r;
    auto& p = *r.page;
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 10 << 8);
    // Enough ticks for the highlight of the first value to run out, so that the next check sees a
    // fresh one.
    for (int i = 0; i < 40; ++i)
        p.timerCallback();
    ASSERT_LT (p.decay.highlight, 0.0f);
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 30 << 8);
    EXPECT_EQ (p.decay.highlight, 1.0f) << "a changed decay";
    // A highlight starts at 1 and has dropped below zero after 31 ticks.
    for (int i = 0; i < 31; ++i)
        p.timerCallback();
    EXPECT_LT (p.decay.highlight, 0.0f);
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 30 << 8);
    r.rig.tick (2);
    EXPECT_LT (p.decay.highlight, 0.0f) << "the same decay again";

    int shown = 0;
    // Takes the place of the real popup: it counts the menus and returns 0, which JUCE uses for a
    // menu closed without a choice.
    const ScopedMenuRunner runner (
        [&] (juce::PopupMenu&)
        {
            ++shown;
            return 0;
        });
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &p.preDelay, FX_ReverbPreDelay },
        { &p.decay, FX_ReverbDecayTime },
        { &p.shelvingFrequency, FX_ReverbShelvingFrequency },
        { &p.shelvingGain, FX_ReverbShelvingGain },
        { &p.lowPass, FX_ReverbLpFilter },
        { &p.highPass, FX_ReverbHpFilter },
        { &p.volume, FX_ReverbVolume },
    };
    for (const auto& [control, id] : order)
    {
        SCOPED_TRACE (id.toString());
        shown = 0;
        // The handler takes a screen position and finds the control by itself. The menu's
        // parameter id then shows which one it found.
        p.rightClick.handleRightClick (control->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 1);
        EXPECT_EQ (p.modulationMenu.getParameterId(), id);
    }
    // The graphs and the pre/post selector open no menu. The list needs its type spelled out, as
    // pointers to different classes give no common type to deduce.
    for (auto* none : std::initializer_list<juce::Component*> { &p.shelvingGraph, &p.bandGraph, &p.prePost })
    {
        shown = 0;
        p.rightClick.handleRightClick (none->getScreenBounds().getCentre());
        EXPECT_EQ (shown, 0);
    }
}

TEST (BrenvikReverb, SelectorTitlesAndLayout)
{
    Reverb r;
    auto& p = *r.page;
    EXPECT_EQ (p.prePost.title.getText(), "Compressor");
    EXPECT_EQ (p.shelvingTitle.text, "FEEDBACK SHELVING");
    EXPECT_EQ (p.filterTitle.text, "INPUT FILTERING");
    // The selector follows the pre/post parameter by itself.
    r.fromInstrument (r.fx(), FX_ReverbPrePost, 256);
    // Both values are sent in turn, so whichever side is on at the start, at least one of them is
    // a real change.
    EXPECT_TRUE (p.prePost.post.getToggleState());
    r.fromInstrument (r.fx(), FX_ReverbPrePost, 0);
    EXPECT_TRUE (p.prePost.pre.getToggleState());

    EXPECT_EQ (p.preDelayLabel.getBounds(), juce::Rectangle<int> (8, 12, 64, 20));
    EXPECT_EQ (p.preDelay.getBounds(), juce::Rectangle<int> (8, 32, 64, 58));
    EXPECT_EQ (p.volumeLabel.getBounds(), juce::Rectangle<int> (8, 116, 64, 20));
    EXPECT_EQ (p.volume.getBounds(), juce::Rectangle<int> (8, 136, 64, 58));
    EXPECT_EQ (p.decayLabel.getBounds(), juce::Rectangle<int> (72, 12, 200, 20));
    EXPECT_EQ (p.decay.getBounds(), juce::Rectangle<int> (98, 47, 148, 121));
    // Same left edge and width as the decay knob, one pixel below it: 47 + 121 = 168.
    EXPECT_EQ (p.prePost.getBounds(), juce::Rectangle<int> (98, 169, 148, 32));
    EXPECT_EQ (p.frequencyLabel.getBounds(), juce::Rectangle<int> (254, 12, 106, 20));
    EXPECT_EQ (p.shelvingFrequency.getBounds(), juce::Rectangle<int> (283, 32, 48, 58));
    EXPECT_EQ (p.hpLabel.getBounds(), juce::Rectangle<int> (272, 116, 70, 20));
    EXPECT_EQ (p.highPass.getBounds(), juce::Rectangle<int> (283, 136, 48, 58));
    // Each title reaches 4 pixels past its graph on both sides: 338 to 582 around 342 to 578.
    EXPECT_EQ (p.shelvingTitle.getBounds(), juce::Rectangle<int> (338, 11, 244, 12));
    EXPECT_EQ (p.shelvingGraph.getBounds(), juce::Rectangle<int> (342, 34, 236, 52));
    EXPECT_EQ (p.filterTitle.getBounds(), juce::Rectangle<int> (338, 115, 244, 12));
    EXPECT_EQ (p.bandGraph.getBounds(), juce::Rectangle<int> (342, 138, 236, 52));
    EXPECT_EQ (p.gainLabel.getBounds(), juce::Rectangle<int> (568, 12, 90, 20));
    EXPECT_EQ (p.shelvingGain.getBounds(), juce::Rectangle<int> (589, 32, 48, 58));
    EXPECT_EQ (p.lowPass.getBounds(), juce::Rectangle<int> (589, 136, 48, 58));

    // First too narrow, then too low, then both, and finally empty. Fixed columns and rows must
    // not leave a child with a negative width or height.
    for (const auto size : { juce::Point<int> (300, 242), juce::Point<int> (672, 70), juce::Point<int> (20, 20), juce::Point<int> (0, 0) })
    {
        p.setSize (size.x, size.y);
        expectNoNegativeSizes (p, size.toString());
    }
}

TEST (BrenvikReverb, Picture)
{
    Reverb r;
    r.fromInstrument (r.fx(), FX_ReverbDecayTime, 127 << 8);
    r.fromInstrument (r.fx(), FX_ReverbShelvingFrequency, 64 << 8);
    r.fromInstrument (r.fx(), FX_ReverbHpFilter, 10 << 8);
    r.fromInstrument (r.fx(), FX_ReverbLpFilter, 40 << 8);
    // Lets the highlights of the four values above run out, so the picture shows the knobs at
    // rest.
    for (int i = 0; i < 40; ++i)
        r.page->timerCallback();
    auto& lf = houseLookAndFeel();
    const auto image = r.page->createComponentSnapshot (r.page->getLocalBounds(), true, 1.0f);
    // x 336 lies between the frequency knob, which ends at 331, and the graph, which starts at
    // 342. The pixel therefore belongs to the plate around the graph, not to the graph itself.
    EXPECT_EQ (image.getPixelAt (336, 60), lf.getHueShades (14).darkest) << "the shelving graph's plate";
    expectMatchesGolden (*r.page, "BrenvikReverb");
}
} // namespace tltest
