/*
 * Renders the synth panel or the LFO 1 destination box of track 1 from a simulated instrument. The
 * component is built once the instrument has been read, sized, polled and snapshotted directly,
 * without a backdrop.
 */
#include "FaltrumPages.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/DestinationBox.h"
#include "gui_faltrum/SynthPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"

namespace FaltrumPages
{
const std::vector<Page>& pages()
{
    static const std::vector<Page> list {
        { "FaltrumSynthPanel", 904, 260, "FM SYNTH page of track 1 (the track tab's panel less its title)" },
        { "FaltrumDestinationBox", 160, 20, "FM modulation destination box (LFO 1 of track 1)" },
    };
    return list;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::FaltrumEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    std::unique_ptr<juce::Component> made;
    // Any name other than the synth panel's gives the destination box.
    if (juce::String (page.name) == "FaltrumSynthPanel")
    {
        auto synth = std::make_unique<Faltrum::SynthPanel> (rig.processor(), rig.sound (0), 0);
        synth->bindParameters();
        made = std::move (synth);
    }
    else
        made = std::make_unique<Faltrum::DestinationBox> (&rig.processor(), rig.sound (0), Faltrum::Sound_Lfo1Dest);
    // Sized before the polls, so that the component is already laid out when they reach it. It is
    // declared after the rig and so destroyed before it.
    made->setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, ticks));
    return RenderHarness::snapshot (*made, width, height, scale);
}
} // namespace FaltrumPages
