/*
 * Renders the two filter panels of the first track's sound off screen. Each render starts a fresh
 * rig, waits until the instrument has been read, optionally overwrites the filter values, and only
 * then builds the panel by name. The panel is bound to its parameters, placed on a backdrop, given
 * time to update and captured.
 */
#include "VessikFilterPages.h"

#include "PageBackdrop.h"
#include "gui_harness/RenderHarness.h"
#include "gui_vessik/Filter1Panel.h"
#include "gui_vessik/Filter2Panel.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/VessikParameterIds.h"

namespace VessikFilterPages
{
namespace
{
/** Random filter values of track 1's sound. */
void randomise (Vessik::Sound& sound, int seed)
{
    using namespace Vessik;
    // The generator is seeded explicitly, so the same seed gives the same picture. The order of
    // the draws below is part of that: inserting one shifts the values of those after it.
    juce::Random random (seed);
    for (const auto* id : { &Sound_Filter1Frequency, &Sound_Filter2Frequency })
        sound.setValueFromGui2 (*id, random.nextInt (32768));
    // These move in steps of 256, from 0 to 127 << 8 = 32512, whereas the frequencies above take
    // any value from 0 to 32767.
    for (const auto* id : { &Sound_Filter1Resonance, &Sound_Filter2Resonance, &Sound_Filter1EnvDepth, &Sound_Filter2EnvDepth,
                            &Sound_Filter1Keytrack, &Sound_Filter2Keytrack, &Sound_FilterOverdrive })
        sound.setValueFromGui2 (*id, random.nextInt (128) << 8);
    // Seven types, 0 to 6, held in the upper byte: a draw of 6 is stored as 1536. The boost below
    // is a plain 0 or 1.
    sound.setValueFromGui2 (Sound_Filter2Type, random.nextInt (7) << 8);
    sound.setValueFromGui2 (Sound_ResonanceBoost, random.nextInt (2));
}

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig)
{
    using namespace Vessik;
    auto& sound = rig.model().getKit().getSound (0);
    if (name == "VessikFilter1Panel")
    {
        auto page = std::make_unique<Filter1Panel> (rig.processor(), sound);
        page->setHue (11);
        page->setParameterIds (Sound_Filter1Resonance, Sound_Filter1Frequency, Sound_Filter1EnvDepth, Sound_Filter1Keytrack,
                               Sound_FilterOverdrive, Sound_ResonanceBoost);
        return page;
    }
    if (name == "VessikFilter2Panel")
    {
        auto page = std::make_unique<Filter2Panel> (rig.processor(), sound);
        page->setHue (11);
        page->setParameterIds (Sound_Filter2Resonance, Sound_Filter2Frequency, Sound_Filter2EnvDepth, Sound_Filter2Keytrack,
                               Sound_Filter2Type);
        return page;
    }
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "VessikFilter1Panel", 576, 124, "synth sound page: Filter 1, the four-pole ladder" },
        { "VessikFilter2Panel", 568, 120, "synth sound page: Filter 2, the two-pole multimode" },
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
    // Comes before make(), so the panel is constructed on values that are already in place.
    if (seed != 0)
        randomise (rig.model().getKit().getSound (0), seed);
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    PageBackdrop view (std::move (made));
    view.setSize (width, height);
    rig.tick (juce::jlimit (1, 1000, ticks));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Restores the requested size in case something run by the message loop changed it; with the
    // size unchanged JUCE does not lay the view out again.
    view.setSize (width, height);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace VessikFilterPages
