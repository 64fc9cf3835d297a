/*
 * Builds a catalogue of demonstration graphs, each with a name, a text listing the values shown
 * and a function that creates the component on demand. Such a function returns a sheet that owns
 * its graphs and lays them out in a grid. Most sheets hold their values back and set them after a
 * resize, once the graphs have bounds, and set them again on each later resize. The CV sheet needs
 * no such step and fills in its graphs while it is being constructed. Lookup by name hands out
 * pointers into the one shared catalogue.
 */
#include "gui_shared/graphs/GraphGallery.h"

#include "gui_shared/graphs/ChorusGraph.h"
#include "gui_shared/graphs/CVGraphs.h"
#include "gui_shared/graphs/DelayReverbGraphs.h"
#include "gui_shared/graphs/DistKneeGraphs.h"
#include "gui_shared/graphs/EnvelopeGraphs.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"

namespace GraphGallery
{
namespace
{
using Ptr = std::unique_ptr<juce::Component>;

/** Owns graphs in a grid of equal cells and feeds them their values once they have their size. */
class Sheet : public juce::Component
{
public:
    // The feed is stored here and not called, so a derived sheet may pass a lambda that uses
    // members it has not constructed yet. It may also be empty. The column count must be at least
    // 1 because the layout divides by it.
    Sheet (int columns, std::function<void()> feed) : columns (columns), feed (std::move (feed)) {}

    // Takes ownership and returns a reference that stays valid for the sheet's lifetime: when the
    // vector grows it moves the pointers, not the graphs. The order of the calls fixes both the
    // grid cell and the child index.
    template <typename T>
    T& add (std::unique_ptr<T> child)
    {
        auto& ref = *child;
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
        return ref;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }

    void resized() override
    {
        // The row count rounds up: 8 graphs in 4 columns give (8 + 3) / 4 = 2 rows. With no graphs
        // it is 0, so the height division below falls back to 1.
        const int n = (int) children.size(), rows = (n + columns - 1) / columns, gap = 4;
        // The gaps include both outer edges. A 520 by 180 sheet with 4 columns and 2 rows gives
        // cells of (520 - 20) / 4 = 125 by (180 - 12) / 2 = 84. Pixels lost in the integer
        // division stay free at the right and bottom.
        const int cw = (getWidth() - gap * (columns + 1)) / columns, ch = (getHeight() - gap * (rows + 1)) / juce::jmax (1, rows);
        for (int i = 0; i < n; ++i)
            children[(size_t) i]->setBounds (gap + (i % columns) * (cw + gap), gap + (i / columns) * (ch + gap), cw, ch);
        // Has to follow the loop above, because some graphs compute their paths from their current
        // size. It runs on every resize, so a feed must give the same picture when repeated.
        if (feed)
            feed();
    }

private:
    int columns;
    std::function<void()> feed;
    // Declared in the derived class, so the graphs are destroyed while the Component base they are
    // attached to still exists.
    std::vector<std::unique_ptr<juce::Component>> children;
};

Ptr multimodeSheet()
{
    struct Graphs : Sheet
    {
        // Eight graphs, one for each filter type, in two rows of four. The lambda reaches the
        // vector of graphs only from a later resize, when construction is over.
        Graphs() : Sheet (4, [this] { feedAll(); })
        {
            for (int type = 0; type < 8; ++type)
            {
                auto& g = add (std::make_unique<zandorix::MultimodeFilterComponent>());
                g.setHue (type + 2);
                graphs.push_back (&g);
            }
        }
        void feedAll()
        {
            for (int type = 0; type < 8; ++type)
            {
                graphs[(size_t) type]->setFilterType (type);
                // The setter divides by 256, so this arrives as cutoff 64, the middle of the 0 to
                // 128 scale.
                graphs[(size_t) type]->setFrequency (64.0f * 256.0f);
                // Type 7 computes its response with a fixed Q, so a resonance would not change its
                // curve.
                graphs[(size_t) type]->setResonance (type == 7 ? 0.0f : 40.0f);
            }
        }
        std::vector<zandorix::MultimodeFilterComponent*> graphs;
    };
    return std::make_unique<Graphs>();
}

// Wraps a single graph in a one-cell sheet. The caller's function receives the graph after each
// layout and should set all the values it wants to show.
template <typename Graph>
Ptr oneGraph (std::function<void (Graph&)> feed)
{
    struct One : Sheet
    {
        // The lambda passed to the base reads graph and feedGraph, which are both initialised
        // after the base. That works because the base calls it from resized() and not from its
        // constructor.
        explicit One (std::function<void (Graph&)> f) : Sheet (1, [this] { feedGraph (*graph); }), feedGraph (std::move (f))
        {
            graph = &add (std::make_unique<Graph>());
            graph->setHue (9);
        }
        Graph* graph = nullptr;
        std::function<void (Graph&)> feedGraph;
    };
    return std::make_unique<One> (std::move (feed));
}

/** One graph of each CV output type at the instrument's initial calibration. */
Ptr cvSheet()
{
    struct Graphs : Sheet
    {
        // The empty feed makes resized() do the layout alone. The values below are plain
        // assignments made once, before the graphs have a size.
        Graphs() : Sheet (3, {})
        {
            add (std::make_unique<CVGraphGrounded>());
            auto& pitch = add (std::make_unique<CVGraphVOct>());
            pitch.voltage2 = 1.0;
            auto& value = add (std::make_unique<CVGraphValueLinear>());
            value.highVoltage = 5.0;
            auto& trig = add (std::make_unique<CVGraphTrig>());
            trig.length = 40;
            trig.level = 5.0;
            auto& gate = add (std::make_unique<CVGraphGate>());
            gate.level = 5.0;
            gate.polarity = true;
            auto& clock = add (std::make_unique<CVGraphClock>());
            clock.length = 90;
            clock.level = 5.0;
            // Children are numbered in the order they were added, so the first three graphs get
            // hue 13 and the trigger, gate and clock graphs get 14. A graph added here has to
            // derive from HasHue, as the result of the cast is used directly; inserting one
            // earlier shifts the split.
            for (int i = 0; i < getNumChildComponents(); ++i)
                dynamic_cast<HasHue*> (getChildComponent (i))->setHue (i < 3 ? 13 : 14);
        }
    };
    return std::make_unique<Graphs>();
}
} // namespace

// The list is built on the first call and stays unchanged afterwards, so references and pointers
// to its entries remain valid. Building it creates no components; that happens when an entry's
// function is called.
const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list {
        { "MultimodeFilterGraph", "multimode filter response, types 0-7 at cutoff 64", 520, 180, multimodeSheet },
        { "BPFilterGraph", "band pass, lower edge 30, bandwidth 40", 200, 90,
          []
          {
              return oneGraph<BPFilter> (
                  [] (BPFilter& g)
                  {
                      g.setHandleX (0, 30);
                      // Assigned directly, so the update call comes after it, when both the lower
                      // edge and the width are in place.
                      g.bandwidth = 40;
                      g.updateBandwidthHandle();
                  });
          } },
        { "ShelvingFilterGraph", "shelf corner 50, level 40", 200, 90,
          []
          {
              return oneGraph<ShelvingFilter> (
                  [] (ShelvingFilter& g)
                  {
                      // The qualified call runs FilterGraph's version even if ShelvingFilter has
                      // one of its own, which the unqualified call for handle 1 would pick.
                      g.FilterGraph::setHandleY (0, 127);
                      g.setHandlePosition (50);
                      g.setHandleY (1, 40);
                  });
          } },
        { "DelayRingGraph", "time 24, feedback 80, width 20, overdrive 60", 300, 90,
          []
          {
              return oneGraph<DelayRingGraph> (
                  [] (DelayRingGraph& g)
                  {
                      g.setTime (24);
                      g.setFeedback (80);
                      g.setWidth (20);
                      g.setOverdrive (60);
                  });
          } },
        { "ChorusGraph", "width 90", 140, 60, [] { return oneGraph<ChorusGraph> ([] (ChorusGraph& g) { g.setValue (90); }); } },
        { "ReverbGraph", "pre-delay 40, decay 80", 200, 90,
          []
          {
              return oneGraph<ReverbGraph> (
                  [] (ReverbGraph& g)
                  {
                      g.setPreDelay (40);
                      g.setDecay (80);
                  });
          } },
        { "DistGraph", "amount 64, symmetry 20", 120, 120,
          []
          {
              return oneGraph<DistGraph> (
                  [] (DistGraph& g)
                  {
                      g.amount = 64;
                      g.setSymmetry (20);
                  });
          } },
        { "KneeGraph", "threshold 64, ratio 1:4", 120, 120,
          []
          {
              return oneGraph<KneeGraph> (
                  [] (KneeGraph& g)
                  {
                      // Set before the threshold, so the ratio is already in place when the setter
                      // runs.
                      g.ratioIndex = 1;
                      g.setThreshold (64);
                  });
          } },
        { "AmpEnvelopeGraph", "attack 30, automatic hold, decay 90", 200, 90,
          []
          {
              return oneGraph<AmpEnvelopeGraph> (
                  [] (AmpEnvelopeGraph& g)
                  {
                      g.setAttack (30);
                      g.setHold (0);
                      g.setDecay (90);
                  });
          } },
        { "EnvelopePanelGraph", "type 1: attack 30, decay 50, sustain 80, release 60", 200, 90,
          []
          {
              return oneGraph<EnvelopePanelGraph<EnvData>> (
                  [] (EnvelopePanelGraph<EnvData>& g)
                  {
                      g.setAttack (30);
                      g.setDecay (50);
                      g.setSustain (80);
                      g.setRelease (60);
                  });
          } },
        { "LFOSelector", "sine, start phase 32, retriggered, marker at 0.3", 160, 70,
          []
          {
              return oneGraph<LFOSelector> (
                  [] (LFOSelector& g)
                  {
                      // These fields do not rebuild anything by themselves: updatePath() reads the
                      // waveform and start phase, while the trigger mode is read when painting.
                      // Any waveform but 6 lets the start line and the marker appear.
                      g.graph.waveform = 1;
                      g.graph.startPhase = 32;
                      g.graph.triggerMode = 1;
                      g.graph.updatePath();
                      g.markerPosition = 0.3f;
                      g.markerVisible = true;
                  });
          } },
        { "CVGraphs", "grounded, pitch 0-1 V, value 0-5 V, trigger 40, inverted gate, clock 90 at 5 V", 480, 260, cvSheet },
    };
    return list;
}

// The comparison is exact and case-sensitive. An unknown name gives nullptr, which callers have to
// check.
const Entry* find (const juce::String& name)
{
    for (const auto& e : entries())
        if (name == e.name)
            return &e;
    return nullptr;
}

} // namespace GraphGallery
