/*
 * Renders the effect panels, or the whole effects tab, on a simulated instrument. Each render
 * builds its own rig, and make() turns the page name into a component, first writing a few effect
 * values for some pages so that they show more than the instrument's own state. The component then
 * goes to a backdrop that owns it and stretches it over the image, the rig ticks, the message loop
 * runs briefly and the result is captured.
 */
#include "VessikFxPages.h"

#include "gui_harness/RenderHarness.h"
#include "gui_vessik/ChannelInPanel.h"
#include "gui_vessik/ChorusPanel.h"
#include "gui_vessik/DelayPanel.h"
#include "gui_vessik/FxLFOPanel.h"
#include "gui_vessik/FxTab.h"
#include "gui_vessik/ModulatorsPanel.h"
#include "gui_vessik/ReverbPanel.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikFxPages
{
namespace
{
// Owns the panel, fills the area behind it with an opaque grey and keeps it at full size.
// addAndMakeVisible() takes no ownership, which is why the pointer is kept as a member. The
// constructor dereferences that pointer, so it must not be null; render() checks this before
// creating the view.
struct Backdrop : juce::Component
{
    explicit Backdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    // A reference into the rig's model, so the writes below change the values the panels are bound
    // to. Each branch makes its writes before it constructs the panel.
    auto& fx = p.getVessikInterface().getKit().getFx();
    if (name == "VessikChorusPanel")
    {
        // Values sit in the upper byte: 90 << 8 is 23040 and 100 << 8 is 25600.
        fx.setValueFromGui2 (FX_ChorusWidth, 90 << 8);
        fx.setValueFromGui2 (FX_ChorusSendLevel, 100 << 8);
        auto page = std::make_unique<ChorusPanel> (p);
        page->setParameterIds (FX_ChorusPreDelay, FX_ChorusSpeed, FX_ChorusDepth, FX_ChorusWidth, FX_ChorusHpFilter, FX_ChorusLpFilter,
                               FX_ChorusFeedback, FX_ChorusDelaySend, FX_ChorusReverbSend, FX_ChorusSendLevel);
        page->setHue (12);
        return page;
    }
    if (name == "VessikDelayPanel")
    {
        fx.setValueFromGui2 (FX_DelayFeedback, 80 << 8);
        // 256 is 1 << 8, mode 1 in the same upper-byte form as the feedback above.
        fx.setValueFromGui2 (FX_DelayMode, 256);
        auto page = std::make_unique<DelayPanel> (p);
        page->setParameterIds (FX_DelayTime, FX_DelayFeedback, FX_DelayWidth, FX_DelayHpFilter, FX_DelayLpFilter, FX_DelayOverdrive,
                               FX_DelayMode, FX_DelayReverbSend, FX_DelaySendLevel);
        page->setHue (11);
        return page;
    }
    if (name == "VessikReverbPanel")
    {
        fx.setValueFromGui2 (FX_ReverbDecayTime, 90 << 8);
        auto page = std::make_unique<ReverbPanel> (p);
        page->setParameterIds (FX_ReverbPreDelay, FX_ReverbDecayTime, FX_ReverbShelvingFrequency, FX_ReverbShelvingGain, FX_ReverbHpFilter,
                               FX_ReverbLpFilter, FX_ReverbSendlevel);
        page->setHue (14);
        return page;
    }
    if (name == "VessikExtInPanel")
    {
        fx.setValueFromGui2 (FX_ExtIn1ChorusSend, 60 << 8);
        fx.setValueFromGui2 (FX_ExtIn1Lev, 100 << 8);
        auto page = std::make_unique<ChannelInPanel> (p);
        page->setParameterIds (FX_ExtIn1ChorusSend, FX_ExtIn1DelaySend, FX_ExtIn1ReverbSend, FX_ExtIn1Lev, FX_ExtIn1Pan);
        page->setHue (10);
        return page;
    }
    if (name == "VessikFxLfos")
    {
        // The two waveforms differ, 1 and 2, so that the panels can be told apart in the image.
        fx.setValueFromGui2 (FX_Lfo1Waveform, 1 << 8);
        fx.setValueFromGui2 (FX_Lfo2Waveform, 2 << 8);
        fx.setValueFromGui2 (FX_Lfo2Mult, 14 << 8);
        auto page = std::make_unique<DoubleLfoPanel> (p, &fx);
        std::vector<juce::Identifier> ids;
        // The identifiers come from the tab's own section table, which holds pointers, so each is
        // copied into the list the panel takes. Index 5 ties this page to the order of that table:
        // reordering the sections would bind the LFOs to another section's parameters.
        for (const auto* id : FxTab::sections()[5].ids)
            ids.push_back (*id);
        page->setParameterIds (ids);
        page->lfo1.setHue (12);
        page->lfo2.setHue (12);
        return page;
    }
    // This page and the tab below are built from the processor alone and show the effect values as
    // the instrument holds them.
    if (name == "VessikFxModulators")
        return std::make_unique<ModulatorsPanel> (p);
    if (name == "VessikFxTab")
        return std::make_unique<FxTab> (p);
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikChorusPanel", 600, 216, "synth effects: the chorus page" },
        { "VessikDelayPanel", 600, 216, "synth effects: the delay page, ping-pong on" },
        { "VessikReverbPanel", 600, 216, "synth effects: the reverb page" },
        { "VessikExtInPanel", 416, 216, "synth effects: the left external input" },
        { "VessikFxLfos", 816, 180, "synth effects: the two effect LFO pages" },
        { "VessikFxModulators", 300, 230, "synth effects: the controller sources, velocity shown" },
        { "VessikFxTab", 1216, 652, "synth effects: the whole effects tab" },
    };
    return all;
}

const Page* find (const juce::String& name)
{
    // The pointer returned leads into the static table, so it stays valid after the call.
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale, int ticks)
{
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    Backdrop view (std::move (made));
    // Setting the size calls resized(), which gives the panel its bounds before the first tick.
    view.setSize (width, height);
    // The tick count is held to 1 to 1000: a request for 0 still ticks once.
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikFxPages
