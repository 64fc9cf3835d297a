/*
 * Renders the voice allocation page with fixed voices sounding. The voice bits are stored in the
 * realtime states before the panel is built, and after the polls one timer step lets the panel
 * take them up for the snapshot.
 */
#include "FaltrumVoicePages.h"
#include "PageBackdrop.h"

#include "gui_faltrum/VoiceAllocationPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"

namespace FaltrumVoicePages
{
const std::vector<FaltrumPages::Page>& pages()
{
    static const std::vector<FaltrumPages::Page> list {
        { "FaltrumVoiceAllocationPanel", 612, 88, "FM VOICE ALLOCATION page of the active track, voices 0, 2 and 5 sounding" },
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

juce::Image render (const FaltrumPages::Page&, int width, int height, float scale, int ticks)
{
    tltest::FaltrumEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    auto& live = rig.processor().getRealtimeStates().activeVoices;
    // One bit stands for one voice: 0x05 is voices 0 and 2 on track 0, and 0x20 below is voice 5
    // on track 2.
    live[0].store (0x05);
    live[2].store (0x20);
    auto page = std::make_unique<Faltrum::VoiceAllocationPanel> (rig.processor());
    page->setParameterIds();
    // Taken before the move, as timerCallback needs the concrete type; the backdrop keeps the
    // panel alive until the function returns.
    auto* voices = page.get();
    PageBackdrop backdrop (std::move (page)); // the page draws on the window's colour
    backdrop.setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, ticks));
    voices->timerCallback();
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumVoicePages
