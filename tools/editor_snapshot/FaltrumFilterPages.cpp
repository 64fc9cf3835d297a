/*
 * Renders the two filter pages of track 1 on a simulated instrument. Modulation is put into the
 * rig first, then the panel is built, bound to its parameters and coloured. After the rig's polls
 * the panel's timer callback is called once by hand, and the snapshot follows.
 */
#include "FaltrumFilterPages.h"
#include "PageBackdrop.h"

#include "gui_faltrum/Filter2Panel.h"
#include "gui_faltrum/FilterPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"

namespace FaltrumFilterPages
{
const std::vector<FaltrumPages::Page>& pages()
{
    static const std::vector<FaltrumPages::Page> list {
        { "FaltrumFilterPanel", 412, 200, "FM FILTER (MULTI-MODE) page of track 1, its cutoff and sustain modulated" },
        { "FaltrumFilter2Panel", 128, 200, "FM FILTER (BASE-WIDTH) page of track 1, its base modulated" },
    };
    return list;
}

const FaltrumPages::Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const FaltrumPages::Page& page, int width, int height, float scale, int ticks)
{
    tltest::FaltrumEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    std::unique_ptr<juce::Component> made;
    // Holds the panel's timer step with its concrete type, which is lost once the panel moves into
    // a plain component pointer.
    std::function<void()> tick;
    if (juce::String (page.name) == "FaltrumFilterPanel")
    {
        rig.modulate (0, 55, 0.3f);  // frequency
        rig.modulate (0, 60, -0.2f); // sustain
        auto filter = std::make_unique<Faltrum::FilterPanel> (rig.processor(), rig.sound (0), 0);
        filter->setParameterIds();
        filter->updateFilterGraph();
        filter->setHue (14);
        // The raw pointer is taken before the move. Moving a unique_ptr leaves the object where it
        // is, so the pointer holds as long as the backdrop owns the panel.
        tick = [p = filter.get()] { p->timerCallback(); };
        made = std::move (filter);
    }
    else
    {
        rig.modulate (0, 62, 0.3f); // base
        auto filter = std::make_unique<Faltrum::Filter2Panel> (rig.processor(), rig.sound (0), 0);
        filter->setParameterIds();
        filter->setHue (14);
        tick = [p = filter.get()] { p->timerCallback(); };
        made = std::move (filter);
    }
    PageBackdrop backdrop (std::move (made)); // the pages draw on the window's colour
    backdrop.setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, ticks));
    // Runs after the polls, so that this step works on the state they leave behind.
    tick();
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumFilterPages
