/*
 * Renders a synthesizer's whole editor window against a simulated instrument and returns it as an
 * image. A name is looked up in a static table, and the page found there, together with the
 * options, decides how the rig is set up. Rendering then waits for the instrument's values,
 * changes them if asked, lets the editor catch up and takes the snapshot. The environment variable
 * and the rig options are set before the rig and the editor are created.
 */
#include "VessikEditorPages.h"

#include "gui_harness/RenderHarness.h"
#include "gui_vessik/PluginAudioProcessorEditor.h"
#include "support/VessikEditorRig.h"
#include "support/VessikRandomValues.h"

#include <cstdlib>

namespace VessikEditorPages
{
const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikEditor", 1200, 728, "the four-track synthesizer's editor window (--keyboard: with the keyboard)" },
        { "OmbrelEditor", 1200, 728, "the keyboard synthesizer's editor window (--keyboard: with the keyboard)" },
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
    // In software, without the first-start overlay.
    setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
    tltest::VessikEditorRigOptions rigOptions;
    rigOptions.wrapper = options.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    rigOptions.keyboardBuild = juce::String (page.name) == "OmbrelEditor";
    const bool keyboard = options.keyboard;
    rigOptions.prepareState = [keyboard] (SynthPluginState& s) { s.setBool (StateIds::OpenedKeyboard, keyboard); };
    tltest::VessikEditorRig rig (rigOptions);
    if (!rig.waitUntilRead())
        return {};
    rig.preferences->showWelcome = false;
    if (options.seed != 0)
        tltest::applyRandomVessikValues (rig.model(), (std::uint32_t) options.seed);
    // Only a request for the page's own height grows: 728 becomes 788, while 900 stays 900.
    if (options.keyboard && height == page.height)
        height += 60;

    // Declared after the rig, so it is destroyed before the processor it was given.
    Vessik::PluginAudioProcessorEditor editor (rig.processor());
    rig.tick (juce::jlimit (1, 1000, options.ticks));
    // The pages' change highlights fade on their own timers within a second, as in an open window.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1300);
    rig.tick (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    return RenderHarness::snapshot (editor, width, height, scale);
}
} // namespace VessikEditorPages
