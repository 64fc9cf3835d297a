/*
 * Renders the character, filter and equalizer panels on a simulated device whose preset is derived
 * from a seed. The page found by name goes to render, which seeds the device, waits for the rig to
 * read it, builds the panel through make, and snapshots it after layout, ticks and a short run of
 * the message loop. Only the preset is changed; the device's settings stay as the rig supplies
 * them. The panel uses the rig's processor and sound model, so the rig must be created first and
 * destroyed last.
 */
#include "ArdelonTonePages.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "gui_ardelon/CharacterPanel.h"
#include "gui_ardelon/EqualizerPanel.h"
#include "gui_ardelon/FilterPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/ArdelonEditorRig.h"

namespace ArdelonTonePages
{
namespace
{
// Gives the panel an opaque background and owns it while the image is taken.
struct Backdrop : juce::Component
{
    // After the move only the member holds the component, so it is the member that is added; it
    // must not be null.
    explicit Backdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};

/** A preset with every tone value inside its range, the same for the same seed. */
void seededPreset (SimArdelon::Preset& preset, int seed)
{
    // One generator serves all draws in a fixed order, so the same seed repeats the same preset
    // and a moved line changes the values after it. The cast keeps the product from overflowing an
    // int.
    juce::Random random ((juce::int64) seed * 7919 + 17);
    // Whole steps of 256 starting at 0; steps (14) gives 0 to 13 * 256 = 3328.
    auto steps = [&] (int count) { return (std::int16_t) (random.nextInt (count) * 256); };
    preset.value[1] = steps (8);                                    // circuit
    preset.value[2] = (std::int16_t) random.nextInt (32513);        // drive
    preset.value[3] = (std::int16_t) random.nextInt (32513);        // wet level
    preset.value[4] = (std::int16_t) random.nextInt (32513);        // dry/wet mix
    preset.value[5] = steps (128);                                  // preset volume
    preset.value[10] = (std::int16_t) random.nextInt (32513);       // equalizer low
    preset.value[11] = (std::int16_t) random.nextInt (32513);       // equalizer high
    preset.value[12] = steps (14);                                  // filter mode
    preset.value[13] = (std::int16_t) random.nextInt (32513);       // frequency
    preset.value[14] = (std::int16_t) random.nextInt (32513);       // frequency pan
    preset.value[15] = (std::int16_t) random.nextInt (32513);       // resonance
    preset.value[16] = steps (128);                                 // dirt
    // Steps of 128, so the middle draw, 127, gives 16256 and the last, 254, gives 32512.
    preset.value[20] = (std::int16_t) (random.nextInt (255) * 128); // envelope depth
    preset.value[29] = (std::int16_t) (random.nextInt (255) * 128); // LFO depth
}

// Null means that no branch matches the name, so a page added to the table needs a branch here as
// well.
std::unique_ptr<juce::Component> make (const juce::String& name, tltest::ArdelonEditorRig& rig)
{
    using namespace Ardelon;
    auto& p = rig.processor();
    auto& sound = rig.model().getSound();
    if (name == "ArdelonCharacter")
    {
        auto c = std::make_unique<CharacterPanel> (p, sound);
        c->setParameterIds (Preset_DistDrive, Preset_DistCircuitSelect, Preset_DistWetLevel, Preset_DistDryWetMix, Preset_DistPresetVolume);
        c->setHue (13);
        return c;
    }
    if (name == "ArdelonFilter")
    {
        auto c = std::make_unique<FilterPanel> (p, sound);
        c->setParameterIds (Preset_FilterResonance, Preset_FilterFrequency, Preset_EnvFilterDepth, Preset_LfoFilterDepth, Preset_FilterMode,
                            Preset_FilterFrequencyPan, Preset_FilterDirt);
        c->setHue (11);
        return c;
    }
    if (name == "ArdelonEqualizer")
    {
        auto c = std::make_unique<EqualizerPanel> (p, sound);
        // The circuit selector is passed along with the two knobs because the page also shows the
        // tone circuit's curve.
        c->setParameterIds (Preset_EqualizerLow, Preset_EqualizerHigh, Preset_DistCircuitSelect);
        c->setHue (10);
        return c;
    }
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    // The table lives until the program ends, which keeps the pointers from find valid.
    static const std::vector<Page> all = {
        { "ArdelonCharacter", 520, 188, "effects preset: circuit selector and amplifier knobs" },
        { "ArdelonFilter", 600, 200, "effects preset: multimode filter with its response graph" },
        { "ArdelonEqualizer", 300, 200, "effects preset: equalizer knobs and the tone circuit's curve" },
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
    tltest::ArdelonEditorRig rig ({ juce::AudioProcessor::wrapperType_VST,
                                    [seed] (SimArdelon::ArdelonDevice& d)
                                    {
                                        auto preset = d.currentPreset();
                                        // Overwrites only the fourteen tone and depth entries of
                                        // the copy; the rest go back to the device as they were.
                                        seededPreset (preset, seed);
                                        d.setCurrentPreset (preset, d.currentVersion());
                                    },
                                    {} });
    // Without the device's data there is nothing to show, so the caller gets an invalid image.
    if (!rig.waitUntilRead())
        return {};
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    Backdrop view (std::move (made));
    // Sizing the view also sizes the panel through resized, so the ticks already run on a panel
    // with its final bounds.
    view.setSize (width, height);
    rig.tick (juce::jlimit (1, 1000, ticks));
    // Lets pending messages, such as asynchronous updates and repaints, arrive before the picture
    // is taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace ArdelonTonePages
