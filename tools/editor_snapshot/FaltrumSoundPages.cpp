/*
 * Renders the LFO, modulation and amp pages of track 1 with live modulation showing. Fixed
 * realtime values are stored first, then the page for the given name is built, with the seed
 * choosing the LFO or the source tab. After layout and polling, the timer callbacks of the page
 * are called by hand so that its moving parts are up to date for the snapshot.
 */
#include "FaltrumSoundPages.h"

#include "PageBackdrop.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/AmpPanel.h"
#include "gui_faltrum/LfoPanel.h"
#include "gui_faltrum/ModulationsTabSet.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"

namespace FaltrumSoundPages
{
const std::vector<Page>& pages()
{
    static const std::vector<Page> list {
        { "FaltrumLfoPanel", 420, 190, "FM LFO page of track 1 (--seed 0/1: LFO1, LFO2), its speed and depth modulated" },
        { "FaltrumModulationsTabSet", 420, 200, "FM MODULATION tab of track 1 (--seed 0..4: the source tab), the bars moving" },
        { "FaltrumAmpPanel", 288, 320, "FM AMP page of track 1, its attack, pan and delay send modulated" },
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

juce::Image render (const Page& page, int width, int height, float scale, int ticks, int seed)
{
    tltest::FaltrumEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    auto& states = rig.processor().getRealtimeStates();
    // Both LFOs of track 0 get a value, one positive and one negative, so that either choice of
    // the seed has a position to show.
    states.lfoValue[0][0] = 90;
    states.lfoValue[0][1] = -40;
    states.velocity[0] = 0.8f;
    states.pitchBend[0] = -0.4f;
    states.modWheel[0] = 0.5f;
    states.breath[0] = 0.3f;
    states.aftertouch[0] = 0.6f;
    std::unique_ptr<juce::Component> made;
    if (juce::String (page.name) == "FaltrumLfoPanel")
    {
        // A seed outside 0 and 1 falls to the nearer end, so 4 shows the second LFO.
        const int lfo = juce::jlimit (0, 1, seed);
        // The second LFO's numbers lie 8 above the first's: speed is 1 or 9, depth 8 or 16.
        rig.modulate (0, 1 + 8 * lfo, 0.4f);  // speed
        rig.modulate (0, 8 + 8 * lfo, -0.3f); // depth
        auto lfoPage = std::make_unique<Faltrum::LfoPanel> (rig.processor(), rig.sound (0), 0, 0, lfo);
        // The parameter ids have to follow the same index as the modulation numbers above, or the
        // ranges would belong to the other LFO.
        if (lfo == 0)
            lfoPage->setParameterIds (Faltrum::Sound_Lfo1Speed, Faltrum::Sound_Lfo1Mult, Faltrum::Sound_Lfo1Fade, Faltrum::Sound_Lfo1Trig,
                                      Faltrum::Sound_Lfo1Start, Faltrum::Sound_Lfo1Waveform, Faltrum::Sound_Lfo1Dest,
                                      Faltrum::Sound_Lfo1Depth);
        else
            lfoPage->setParameterIds (Faltrum::Sound_Lfo2Speed, Faltrum::Sound_Lfo2Mult, Faltrum::Sound_Lfo2Fade, Faltrum::Sound_Lfo2Trig,
                                      Faltrum::Sound_Lfo2Start, Faltrum::Sound_Lfo2Waveform, Faltrum::Sound_Lfo2Dest,
                                      Faltrum::Sound_Lfo2Depth);
        lfoPage->setHue (12);
        made = std::move (lfoPage);
    }
    else if (juce::String (page.name) == "FaltrumAmpPanel")
    {
        rig.modulate (0, 64, 0.4f);  // attack
        rig.modulate (0, 69, -0.3f); // pan
        rig.modulate (0, 72, 0.5f);  // delay send
        auto amp = std::make_unique<Faltrum::AmpPanel> (rig.processor(), rig.sound (0), 0);
        amp->setParameterIds();
        amp->setHue (13);
        made = std::move (amp);
    }
    else
    {
        auto tabs = std::make_unique<Faltrum::ModulationsTabSet> (rig.processor(), rig.sound (0));
        const int source = juce::jlimit (0, 4, seed);
        // The index is written directly into the buttons, so the tab set has to be told by hand;
        // sourceUpdated is the call that makes it take over the selection.
        tabs->tabs.getTabButtons().selectedIndex = source;
        tabs->tabs.sourceUpdated (tabs->tabs.getTabButtons());
        made = std::move (tabs);
    }
    PageBackdrop backdrop (std::move (made));
    backdrop.setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, ticks));
    // One timer step of each page, so that positions, bars and ranges show.
    if (auto* lfoPage = dynamic_cast<Faltrum::LfoPanel*> (backdrop.page.get()))
        lfoPage->timerCallback();
    // The casts look at the component the backdrop now owns. A cast that does not match gives
    // null, and the step is skipped.
    if (auto* amp = dynamic_cast<Faltrum::AmpPanel*> (backdrop.page.get()))
        amp->timerCallback();
    // The step goes to each tab's content, not just the selected one; a tab without content is
    // passed over.
    if (auto* tabs = dynamic_cast<Faltrum::ModulationsTabSet*> (backdrop.page.get()))
        for (int i = 0; i < tabs->tabs.getNumTabs(); ++i)
            if (auto* content = tabs->getContent (i))
                content->timerCallback();
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumSoundPages
