/*
 * Draws the sampler's tabs, pads, sound name panel or whole editor window on a simulated
 * instrument. Rendering starts a rig, waits for the instrument to be read and then takes one of
 * two paths: the editor is built directly and keeps its own size, while the other pages are
 * wrapped in a backdrop of the requested size. Both paths let ticks and messages settle before the
 * snapshot, and both destroy their component before the rig it refers to.
 */
#include "BrenvikEditorPages.h"

#include "PageBackdrop.h"

#include "brenvik_model/Kit.h"
#include "gui_brenvik/MainContentComponent.h"
#include "gui_brenvik/MidiPadsComponent.h"
#include "gui_brenvik/PluginAudioProcessorEditor.h"
#include "gui_brenvik/SoundEditor.h"
#include "gui_brenvik/SoundNamePanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"

#include <cstdlib>

namespace BrenvikEditorPages
{
const std::vector<Page>& pages()
{
    static const std::vector<Page> all {
        { "BrenvikTrackTab", 1200, 694, "track tab of track 3: sound settings, sample, LFO, filter and amp pages" },
        { "BrenvikKitTab", 1200, 694, "FX/MASTER tab: delay, reverb, master compressor and mixer" },
        { "BrenvikPads", 726, 60, "the eight pads with their slot names, pad 2 and track 5's pad lit" },
        { "BrenvikSoundName", 676, 96, "SOUND SETTINGS of track 1: name, Save/Load/Clear and tags" },
        { "BrenvikEditor", 1200, 612, "the whole editor window (--standalone, --keyboard, --scale 0.8..1.4 for the zoom)" },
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

juce::Image render (const Page& page, int width, int height, float scale, const Options& options)
{
    setenv ("TL_NO_OPENGL", "1", 1);
    tltest::BrenvikEditorRigOptions rigOptions;
    rigOptions.wrapper = options.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    tltest::BrenvikEditorRig rig (rigOptions);
    if (!rig.waitUntilRead())
        return {};
    rig.preferences->showWelcome = false;
    auto& p = rig.processor();
    const juce::String name (page.name);
    // Ticks first, then runs the message loop for 80 ms so that updates posted by the ticks are
    // handled. A count of 0 still gives one tick.
    const auto settle = [&]
    {
        rig.tick (juce::jlimit (1, 1000, options.ticks));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    };

    if (name == "BrenvikEditor")
    {
        const int zoom = juce::jlimit (80, 140, juce::roundToInt (scale * 100.0f));
        // Accepts multiples of 20 from 80 to 140 and falls back to 100: a scale of 1.2 gives 120,
        // 0.9 gives 90 and so becomes 100, and 0.5 is first raised to 80. Stored before the editor
        // is built, so it starts at this zoom.
        p.getPluginState().setInt (StateIds::UIScale, zoom - zoom % 20 == zoom ? zoom : 100);
        p.getPluginState().setBool (StateIds::ShowKeyboard, options.keyboard);
        Brenvik::PluginAudioProcessorEditor editor (p);
        settle();
        settle();
        // The zoom already decides the window's size, so the snapshot uses 1.0; passing scale here
        // would apply it twice. The width and height arguments have no effect on this path.
        return RenderHarness::snapshot (editor, editor.getWidth(), editor.getHeight(), 1.0f);
    }

    std::unique_ptr<juce::Component> made;
    if (name == "BrenvikTrackTab")
        made = std::make_unique<Brenvik::TrackTab> (p, 2, rig.model().getKit().getSound (2));
    else if (name == "BrenvikKitTab")
        made = std::make_unique<Brenvik::KitTab> (p);
    else if (name == "BrenvikSoundName")
    {
        auto panel = std::make_unique<Brenvik::SoundNamePanel> (p, 0);
        panel->setParameterIds (juce::Identifier ("Sound_Name"));
        made = std::move (panel);
    }
    else if (name == "BrenvikPads")
    {
        auto pads = std::make_unique<Brenvik::MidiPadsComponent> (p, p.getKeyboardState());
        p.getKeyboardState().noteOn (1, 2, 0.8f);
        p.getKeyboardState().noteOn (5, 60, 0.8f);
        made = std::move (pads);
    }
    if (made == nullptr)
        return {};
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    settle();
    auto image = RenderHarness::snapshot (view, width, height, scale);
    // Channel 0 stands for all channels in JUCE, so this releases both notes the pads page
    // pressed.
    p.getKeyboardState().allNotesOff (0);
    return image;
}
} // namespace BrenvikEditorPages
