/*
 * Renders the effect, mixer and layer selector pages of the FM kit, each on a freshly read
 * simulated instrument. A page name selects the panel to build; apart from the mixer, the panels
 * are bound to their parameters and given a hue before they go on the backdrop. The layer selector
 * takes a path of its own and returns a finished picture early.
 */
#include "FaltrumKitPages.h"
#include "PageBackdrop.h"

#include "gui_faltrum/ChorusPanel.h"
#include "gui_faltrum/DelayPanel.h"
#include "gui_faltrum/MasterFxPanel.h"
#include "gui_faltrum/MixerPanel.h"
#include "gui_faltrum/ReverbPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"
#include "support/FaltrumLayerMenuPicture.h"

namespace FaltrumKitPages
{
const std::vector<FaltrumPages::Page>& pages()
{
    static const std::vector<FaltrumPages::Page> list {
        { "FaltrumMixerPanel", 580, 288, "FM MIXER page: track strips, effect returns, input sides" },
        { "FaltrumMasterFxPanel", 96, 172, "FM MASTER page: overdrive and pattern volume" },
        { "FaltrumInputSendsPanel", 152, 172, "FM INPUT SENDS page: the input's chorus, delay and reverb sends" },
        { "FaltrumChorusPanel", 352, 172, "FM CHORUS page with its width picture and high-pass curve" },
        { "FaltrumDelayPanel", 584, 172, "FM DELAY page with its ring picture and feedback filters" },
        { "FaltrumReverbPanel", 612, 172, "FM REVERB page with its decay picture, shelving and input filters" },
        { "FaltrumLayerCombo", 280, 300, "FM layer selector with its menu open, for each active track" },
    };
    return list;
}

// Returns a pointer into the static table, or null for a name that is not listed, so callers check
// it before they render.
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
    auto& processor = rig.processor();
    const juce::String name (page.name);
    // This picture is drawn by the helper from the processor and the scale alone: width, height
    // and ticks have no effect on it, and no backdrop is made.
    if (name == "FaltrumLayerCombo")
        return tltest::faltrumLayerMenuPicture (processor, scale);
    std::unique_ptr<juce::Component> made;
    if (name == "FaltrumMixerPanel")
        made = std::make_unique<Faltrum::MixerPanel> (processor);
    else if (name == "FaltrumMasterFxPanel")
    {
        // Kept under its concrete type until it is bound and coloured, as those calls are not part
        // of juce::Component; the move then hands over ownership.
        auto master = std::make_unique<Faltrum::MasterFxPanel> (processor);
        master->setParameterIds();
        master->setHue (13);
        made = std::move (master);
    }
    else if (name == "FaltrumInputSendsPanel")
    {
        auto sends = std::make_unique<Faltrum::InputSendsPanel> (processor);
        sends->setParameterIds();
        sends->setHue (13);
        made = std::move (sends);
    }
    else if (name == "FaltrumDelayPanel")
    {
        auto delay = std::make_unique<Faltrum::DelayPanel> (processor, rig.kit().getFx(), 8);
        delay->setParameterIds();
        delay->setHue (Faltrum::DelayPanel::pageHue);
        made = std::move (delay);
    }
    else if (name == "FaltrumReverbPanel")
    {
        auto reverb = std::make_unique<Faltrum::ReverbPanel> (processor, rig.kit().getFx(), 8);
        reverb->setParameterIds();
        reverb->setHue (Faltrum::ReverbPanel::pageHue);
        made = std::move (reverb);
    }
    else
    {
        // The last branch has no name test: a page that matches none of the names above is drawn
        // as the chorus.
        auto chorus = std::make_unique<Faltrum::ChorusPanel> (processor);
        chorus->setParameterIds();
        chorus->setHue (Faltrum::ChorusPanel::pageHue);
        made = std::move (chorus);
    }
    PageBackdrop backdrop (std::move (made)); // the pages draw on the window's colour
    backdrop.setSize (width, height);
    // The tick count is held to 0 to 1000, so a count of -5 polls not at all and 5000 stops at
    // 1000. The panel already exists here and can follow the polls.
    rig.tick (juce::jlimit (0, 1000, ticks));
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumKitPages
