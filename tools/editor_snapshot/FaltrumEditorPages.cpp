/*
 * Turns a page name of the FM editor into a picture. A static table holds the known names with
 * their default sizes. Rendering starts a simulated instrument, waits until it has been read, puts
 * the options and seeded values in place and only then builds the page's component on the rig's
 * processor. The component sits on a backdrop, gets its polls and some message loop time, and is
 * then snapshotted.
 */
#include "FaltrumEditorPages.h"
#include "PageBackdrop.h"

#include "faltrum_model/Settings.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/MainContentComponent.h"
#include "gui_faltrum/PluginAudioProcessorEditor.h"
#include "gui_faltrum/SoundBrowser.h"
#include "gui_faltrum/SoundEditor.h"
#include "gui_harness/RenderHarness.h"
#include "support/FaltrumEditorRig.h"

#include <cstdlib>
#include <limits>
#include <random>

namespace FaltrumEditorPages
{
const std::vector<FaltrumPages::Page>& pages()
{
    static const std::vector<FaltrumPages::Page> list {
        { "FaltrumTrackTab", 1200, 706, "FM track tab: synth, preset, amp, filter and modulation pages of TR 1" },
        { "FaltrumKitTab", 1200, 706, "FM FX/MASTER tab: chorus, delay, input sends, master, reverb, voice allocation, mixer" },
        { "FaltrumSoundBrowser", 1200, 538, "FM sound browser: track sounds, project pool, library with filters" },
        { "FaltrumSoundBrowserHiddenFilters", 1200, 538, "FM sound browser with the library's filters folded away" },
        { "FaltrumEditor", 1200, 614, "the whole FM editor window (--keyboard: with the keyboard strip)" },
    };
    return list;
}

const FaltrumPages::Page* find (const juce::String& name)
{
    // The match is exact and case-sensitive. The result points into the static table, so it stays
    // valid after the call; an unknown name gives null.
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

void applyRandomFixture (tltest::FaltrumEditorRig& rig, std::uint32_t seed)
{
    // Each call restarts the sequence from the seed. A draw added or removed here shifts the
    // values that follow it for the same seed.
    std::mt19937 random (seed);
    auto pick = [&random] (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (random); };
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          -3.0f,
                          0.5f,
                          7.0f,
                          0.005f };
    // About one draw in three takes an entry of the odd list, the others a step of a thousandth
    // between 0 and 1: a draw of 437 gives 0.437.
    auto level = [&] { return pick (0, 2) == 0 ? odd[pick (0, 6)] : (float) pick (0, 1000) / 1000.0f; };
    auto& states = rig.processor().getRealtimeStates();
    // Stopped before the first store, so that the states' own timer does not fire over the seeded
    // values.
    states.stopTimer();
    for (auto& a : states.trackActivity)
        a.store (level());
    for (int t = 0; t < Faltrum::numTracks; ++t)
    {
        states.activeVoices[(size_t) t].store ((std::uint8_t) pick (0, 255));
        states.lfoValue[(size_t) t][0].store ((std::int8_t) pick (-128, 127));
        states.lfoValue[(size_t) t][1].store ((std::int8_t) pick (-128, 127));
        states.aftertouch[(size_t) t].store (level());
        states.velocity[(size_t) t].store (level());
        states.pitchBend[(size_t) t].store (level());
        states.modWheel[(size_t) t].store (level());
        states.breath[(size_t) t].store (level());
        // Both ends of the draw are inclusive, so a number may lie up to four below zero or four
        // past numModulationNumbers.
        for (int n = 0; n < 8; ++n)
            rig.modulate (t, pick (-4, Faltrum::numModulationNumbers + 4), level());
    }
    auto& settings = rig.processor().getSettings();
    // The edit track is held as the track times 256: mostly one of the four, now and then a value
    // past them or between two.
    constexpr int step = Faltrum::trackSettingStep;
    // With a step of 256, a track draw of 2 gives 512. The wide draw covers -768 to 2304: it can
    // give 300, between tracks 1 and 2, but also an exact track.
    const int editTrack = pick (0, 3) == 0 ? pick (-3 * step, 9 * step) : pick (0, Faltrum::numTracks - 1) * step;
    settings.setPlainValueFromMachine (Faltrum::Settings_ActiveEditTrack, editTrack);
    settings.setPlainValueFromMachine (Faltrum::Settings_ActiveSynthParamPage, pick (-3, 300));
}

juce::Image render (const FaltrumPages::Page& page, int width, int height, float scale, const Options& options)
{
    // Rendered in software, without a first-start overlay.
    setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1);
    tltest::FaltrumEditorRigOptions rigOptions;
    rigOptions.wrapper = options.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    tltest::FaltrumEditorRig rig (rigOptions);
    if (!rig.waitUntilRead())
        return {};
    rig.preferences->showWelcome = false;
    auto& processor = rig.processor();
    const juce::String name (page.name);
    if (options.keyboard)
    {
        processor.getPluginState().setBool (StateIds::ShowKeyboard, true);
        // Only the page's default height grows by the strip; a different height from the caller is
        // kept.
        if (name == "FaltrumEditor" && height == page.height)
            height += Faltrum::MainContentComponent::keyboardHeight;
    }
    if (options.seed != 0)
        applyRandomFixture (rig, (std::uint32_t) options.seed);

    std::unique_ptr<juce::Component> made;
    if (name == "FaltrumEditor")
        made = std::make_unique<Faltrum::PluginAudioProcessorEditor> (processor);
    else if (name == "FaltrumTrackTab")
        made = std::make_unique<Faltrum::TrackTab> (processor, 0, rig.sound (0));
    else if (name == "FaltrumKitTab")
        made = std::make_unique<Faltrum::KitTab> (processor);
    else
    {
        auto browser = std::make_unique<Faltrum::SoundBrowser> (processor);
        if (name == "FaltrumSoundBrowserHiddenFilters")
        {
            browser->explorer->tagButtons->setTagMask ((1u << 1) | (1u << 4));
            // Change messages are delivered asynchronously, so the listeners need the message loop
            // to run before the snapshot.
            browser->explorer->tagButtons->sendChangeMessage();
            browser->explorer->hideFilterButton.setToggleState (true, juce::sendNotificationSync);
        }
        made = std::move (browser);
    }
    PageBackdrop backdrop (std::move (made));
    backdrop.setSize (width, height);
    rig.tick (juce::jlimit (0, 1000, options.ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Restores the requested size in case the loop changed it; with equal bounds JUCE does no new
    // layout.
    backdrop.setSize (width, height);
    return RenderHarness::snapshot (backdrop, width, height, scale);
}
} // namespace FaltrumEditorPages
