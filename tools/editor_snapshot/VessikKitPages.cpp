/*
 * Renders the kit tab and its separate panels on a simulated instrument. A nonzero seed first
 * scatters random values over the kit, the tracks' sounds and the settings; make() then builds the
 * named component on that state. The two voice routing pages share one panel class and differ only
 * in the mask value that make() ensures. The component is placed on a backdrop, updated through
 * ticks and a short message loop, and captured.
 */
#include "VessikKitPages.h"

#include "PageBackdrop.h"
#include "gui_harness/RenderHarness.h"
#include "gui_vessik/KitIds.h"
#include "gui_vessik/KitTab.h"
#include "gui_vessik/MixerPanel.h"
#include "gui_vessik/PerformancePanel.h"
#include "gui_vessik/PolyConfig.h"
#include "gui_vessik/VoiceRouting.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikKitPages
{
namespace
{
/** Random kit values the pages show: levels, pans, mutes, poly, routing and the macros. */
void randomise (Vessik::VessikInterface& model, int seed)
{
    using namespace Vessik;
    juce::Random random (seed);
    auto& kit = model.getKit();
    for (int t = 0; t < 4; ++t)
    {
        kit.setValueFromGui2 (getTrackLevelId (static_cast<std::size_t> (t)), random.nextInt (128) << 8);
        kit.getSound (t).setValueFromGui2 (Sound_AmpPan, random.nextInt (128) << 8);
        // Mutes are written to the settings, not to the kit, as 256 for on and 0 for off.
        model.getSettings().setValueFromGui2 (getTrackMuteId (static_cast<std::uint64_t> (t)), random.nextBool() ? 256 : 0);
    }
    kit.setValueFromGui2 (Kit_TrackLevelFx, random.nextInt (128) << 8);
    // From here to the masks the draws are stored without a shift, unlike the levels: the group
    // runs from 0 to 15 and the detune from 0 to 127.
    kit.setValueFromGui2 (Kit_PolyGroup, random.nextInt (16));
    kit.setValueFromGui2 (Kit_PolyMode, random.nextInt (4));
    kit.setValueFromGui2 (Kit_PolyUseTrackSounds, random.nextInt (2));
    kit.setValueFromGui2 (Kit_PolyUnisonDetune, random.nextInt (128));
    kit.setValueFromGui2 (Kit_PolyUnisonPanSpread, random.nextInt (128));
    // Gives -1 to 15: a draw of 0 becomes -1, which make() treats as the global setting, and a
    // draw of 16 becomes 15.
    kit.setValueFromGui2 (Kit_VoiceMuteFromMainMask, random.nextInt (17) - 1);
    kit.setValueFromGui2 (Kit_VoiceMuteFromFxMask, random.nextInt (17) - 1);
    for (std::uint64_t m = 0; m < 10; ++m)
    {
        kit.setValueFromGui2 (getPerformanceBipolarId (m), random.nextInt (2));
        kit.setValueFromGui2 (getPerformanceValueId (m), random.nextInt (128) << 8);
    }
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& p = rig.processor();
    auto& kit = p.getVessikInterface().getKit();
    // Takes and returns the pointer by its concrete type, so setHue() is found on the panel class;
    // the conversion to a plain component pointer happens at make()'s return.
    auto hued = [] (auto page, int hue)
    {
        page->setHue (hue);
        return page;
    };
    if (name == "VessikKitTab")
        return std::make_unique<KitTab> (p);
    if (name == "VessikLevelMixer")
        return hued (std::make_unique<MixerPanel> (p), 10);
    if (name == "VessikPolyConfig")
        return hued (std::make_unique<PolyConfig> (p, kit), 10);
    if (name == "VessikVoiceRouting" || name == "VessikVoiceRoutingGlobal")
    {
        int main = -1;
        kit.getValue (Kit_VoiceMuteFromMainMask, main);
        // Writes only when the mask contradicts the page. For the page with its own routing, -1
        // gives true == true and the mask becomes 5, while a random 7 gives true == false and is
        // kept. For the global page, 7 gives false == false and is replaced by -1, while -1 is
        // kept.
        if ((name == "VessikVoiceRouting") == (main < 0))
            kit.setValueFromGui2 (Kit_VoiceMuteFromMainMask, main < 0 ? 5 : -1);
        return hued (std::make_unique<VoiceRouting> (p), 10);
    }
    if (name == "VessikPerformance")
        return hued (std::make_unique<PerformancePanel> (p), 12);
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikKitTab", 1200, 652, "synth kit tab: name, mixer, routing, poly, macros" },
        { "VessikLevelMixer", 332, 288, "synth kit level mixer: four tracks and FX" },
        { "VessikPolyConfig", 312, 480, "synth kit poly configuration" },
        { "VessikVoiceRouting", 332, 160, "synth kit voice routing of its own" },
        { "VessikVoiceRoutingGlobal", 332, 160, "synth kit voice routing on the global setting" },
        { "VessikPerformance", 526, 480, "synth kit performance macros" },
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

juce::Image render (const Page& page, int width, int height, float scale, int seed, int ticks)
{
    tltest::VessikEditorRig rig;
    if (!rig.waitUntilRead())
        return {};
    // Must precede make(), which reads the main mask to decide whether to replace it.
    if (seed != 0)
        randomise (rig.model(), seed);
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Brings the view back to the requested size if the message loop changed it.
    view.setSize (width, height);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikKitPages
