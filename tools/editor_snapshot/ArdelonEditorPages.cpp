/*
 * Draws one page of the effects processor's editor on a simulated device and returns the picture.
 * A caller finds the page by name in a fixed table and passes it to render, which fills the device
 * from a seed, waits until the rig has read it, has make build the matching panel, lays it out,
 * lets ticks and queued messages run and takes the snapshot. The panels are built on the rig's
 * processor and model, so the rig has to outlive them. The names in the table and those tested in
 * make must agree, because a name without a branch ends in an empty image.
 */
#include "ArdelonEditorPages.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"
#include "gui_ardelon/ArdelonSettingsPages.h"
#include "gui_ardelon/CharacterPanel.h"
#include "gui_ardelon/EnvelopeFollowerPanel.h"
#include "gui_ardelon/EqualizerPanel.h"
#include "gui_ardelon/FilterPanel.h"
#include "gui_ardelon/LFOPanel.h"
#include "gui_ardelon/ModulationPanel.h"
#include "gui_harness/RenderHarness.h"
#include "support/ArdelonEditorRig.h"

namespace ArdelonEditorPages
{
namespace
{
// Owns the page and fills the area behind it with opaque dark grey, so that parts a panel leaves
// unpainted still have a defined colour in the image.
struct Backdrop : juce::Component
{
    // The child is added through the member because c is already empty after the move. The pointer
    // must not be null, which render checks beforehand.
    explicit Backdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};

/** A preset with every tone value inside its range, the same for the same seed. */
void seededPreset (SimArdelon::Preset& preset, int seed)
{
    // The seed is widened to 64 bits before the multiplication, so a large one cannot overflow an
    // int; seed 1 starts the generator at 7936. All draws share this generator, so adding,
    // removing or moving one changes every later value for the same seed.
    juce::Random random ((juce::int64) seed * 7919 + 17);
    // Picks one of count steps of 256, from 0 to (count - 1) * 256: steps (8) ends at 1792 and
    // steps (128) at 32512, which still fits in 16 bits.
    auto steps = [&] (int count) { return (std::int16_t) (random.nextInt (count) * 256); };
    preset.value[1] = steps (8);                                       // circuit
    // nextInt leaves out its bound, so this reaches 32512, the same top as steps (128), but in
    // single units.
    preset.value[2] = (std::int16_t) random.nextInt (32513);           // drive
    preset.value[3] = (std::int16_t) random.nextInt (32513);           // wet level
    preset.value[4] = (std::int16_t) random.nextInt (32513);           // dry/wet mix
    preset.value[5] = steps (128);                                     // preset volume
    preset.value[10] = (std::int16_t) random.nextInt (32513);          // equalizer low
    preset.value[11] = (std::int16_t) random.nextInt (32513);          // equalizer high
    preset.value[12] = steps (14);                                     // filter mode
    preset.value[13] = (std::int16_t) random.nextInt (32513);          // frequency
    preset.value[14] = (std::int16_t) random.nextInt (32513);          // frequency pan
    preset.value[15] = (std::int16_t) random.nextInt (32513);          // resonance
    preset.value[16] = steps (128);                                    // dirt
    // Half steps: the highest draw is 254, and 254 * 128 is 32512 again.
    preset.value[20] = (std::int16_t) (random.nextInt (255) * 128);    // envelope depth
    preset.value[29] = (std::int16_t) (random.nextInt (255) * 128);    // LFO depth
    // The fourteen draws above match those in ArdelonTonePages.cpp in order and range, so one seed
    // gives the same tone values in both. New draws belong after them to keep it so.
    preset.value[21] = steps (128);                                    // follower base
    preset.value[22] = steps (128);                                    // follower width
    preset.value[25] = steps (126);                                    // follower mode and gain
    preset.value[26] = steps (7);                                      // LFO waveform
    // The low byte is 1 for every multiplier. The values run from 1 to 23 * 256 + 1 = 5889, and
    // dividing by 256 gives back the step, 0 to 23.
    preset.value[28] = (std::int16_t) (random.nextInt (24) * 256 + 1); // LFO multiplier
    preset.value[31] = steps (5);                                      // LFO mode
    preset.value[34] = steps (128);                                    // LFO start phase
}

/** The seven settings sections one under the other, as the Settings tab lists them. */
struct SettingsSheet : juce::Component
{
    // Each section is stored with its fixed height in pixels. The heights add up to 1360, the
    // height the page table gives for this sheet, so a changed or added section needs a new height
    // there too.
    SettingsSheet (Ardelon::ArdelonAudioProcessor& p, MachineDataObject& settings, bool standalone)
    {
        using namespace Ardelon;
        pages.push_back ({ std::make_unique<ArdelonInfoPanel> (p, settings), 40 });
        // Kept in a variable of its own type first, since the standalone flag can't be reached
        // through the Panel pointer that the list stores.
        auto options = std::make_unique<ArdelonOptionsPanel> (p, settings);
        options->standalone = standalone;
        pages.push_back ({ std::move (options), 160 });
        pages.push_back ({ std::make_unique<ArdelonMidiSyncPanel> (p, settings), 130 });
        pages.push_back ({ std::make_unique<ArdelonMidiPortConfigPanel> (p, settings), 300 });
        pages.push_back ({ std::make_unique<ArdelonMidiChannelPanel> (p, settings), 50 });
        pages.push_back ({ std::make_unique<ArdelonControlInputConfigPanel> (p, settings, 0), 340 });
        pages.push_back ({ std::make_unique<ArdelonControlInputConfigPanel> (p, settings, 1), 340 });
        for (auto& page : pages)
        {
            addAndMakeVisible (*page.first);
            page.first->setHue (4);
        }
    }
    // Stacks the sections from the top at full width; the second starts at 40, the third at 200
    // and the last at 1020. The sheet's own height plays no part, so a lower image cuts off the
    // bottom sections.
    void resized() override
    {
        int y = 0;
        for (auto& page : pages)
        {
            page.first->setBounds (0, y, getWidth(), page.second);
            y += page.second;
        }
    }
    // JUCE parents don't own their children, so this list keeps the sections alive.
    std::vector<std::pair<std::unique_ptr<zandorix::Panel>, int>> pages;
};

// Builds the panel for a page name and binds it to the preset's parameters, or returns null for an
// unknown name. The ids are passed by position and each panel has its own order.
std::unique_ptr<juce::Component> make (const juce::String& name, tltest::ArdelonEditorRig& rig, bool standalone)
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
        c->setParameterIds (Preset_EqualizerLow, Preset_EqualizerHigh, Preset_DistCircuitSelect);
        c->setHue (10);
        return c;
    }
    if (name == "ArdelonEnvelopeFollower")
    {
        auto c = std::make_unique<EnvelopeFollowerPanel> (p, sound);
        c->setParameterIds (Preset_EnvBase, Preset_EnvWidth, Preset_EnvAttack, Preset_EnvRelease, Preset_EnvThreshold, Preset_EnvDepth1,
                            Preset_EnvDest1, Preset_EnvMode);
        c->setHue (12);
        return c;
    }
    if (name == "ArdelonLfo")
    {
        int logical = 0;
        // The lookup fills in logical before the range is read, and the division by 256 turns the
        // raw maximum into a step count. If the preset lacks the parameter, 23 is used, the
        // highest step seededPreset draws.
        const int multiplierMaximum =
            sound.getParameterNumber (Preset_LfoMultiplier, logical) ? getParameter (logical).getRange().max / 256 : 23;
        auto c = std::make_unique<LFOPanel> (p, sound, multiplierMaximum);
        c->setParameterIds (Preset_LfoWaveform, Preset_LfoDepth1, Preset_LfoDest1, Preset_LfoSpeed, Preset_LfoMultiplier,
                            Preset_LfoStartPhase, Preset_LfoFade, Preset_LfoMode);
        c->setHue (12);
        return c;
    }
    if (name == "ArdelonModulation")
    {
        // This panel takes its ids in the constructor as six pairs, each destination before its
        // depth or amount, while the LFO panel above takes depth before destination.
        auto c = std::make_unique<ModulationPanel> (p, sound, Preset_EnvDest2, Preset_EnvDepth2, Preset_LfoDest2, Preset_LfoDepth2,
                                                    Preset_ControlVoltageDestA, Preset_ControlVoltageAmountA, Preset_ControlVoltageDestB,
                                                    Preset_ControlVoltageAmountB, Preset_ExpressionDestA, Preset_ExpressionAmountA,
                                                    Preset_ExpressionDestB, Preset_ExpressionAmountB);
        c->setHue (12);
        return c;
    }
    if (name == "ArdelonSettingsPages")
        return std::make_unique<SettingsSheet> (p, rig.model().getSettings(), standalone);
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    // Built on the first call and kept until the program ends, so the pointers that find returns
    // stay valid.
    static const std::vector<Page> all = {
        { "ArdelonCharacter", 520, 188, "effects preset: circuit selector and amplifier knobs" },
        { "ArdelonFilter", 600, 200, "effects preset: multimode filter with its response graph" },
        { "ArdelonEqualizer", 300, 200, "effects preset: equalizer knobs and the tone circuit's curve" },
        { "ArdelonEnvelopeFollower", 700, 200, "effects preset: envelope follower with filter graph and trigger" },
        { "ArdelonLfo", 700, 240, "effects preset: LFO page with waveform graph" },
        { "ArdelonModulation", 400, 300, "effects preset: MORE page, six destination rows" },
        { "ArdelonSettingsPages", 400, 1360, "effects settings: the seven sections of the Settings tab" },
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

// The image takes its size from width and height; the size stored in the page is not consulted
// here.
juce::Image render (const Page& page, int width, int height, float scale, int seed, int ticks, bool standalone)
{
    tltest::ArdelonEditorRig rig ({ juce::AudioProcessor::wrapperType_VST,
                                    [seed] (SimArdelon::ArdelonDevice& d)
                                    {
                                        // A copy is edited and written back, so entries that
                                        // seededPreset doesn't touch keep the device's own values.
                                        auto preset = d.currentPreset();
                                        seededPreset (preset, seed);
                                        d.setCurrentPreset (preset, d.currentVersion());
                                        // Port A on CV (zero 1 V), port B on the footswitch.
                                        auto globals = d.settings();
                                        globals.controlA[0] = 1;
                                        globals.controlA[1] = 1000;
                                        globals.controlB[0] = 3;
                                        d.setSettings (globals);
                                    },
                                    {} });
    if (!rig.waitUntilRead())
        return {};
    auto made = make (page.name, rig, standalone);
    if (made == nullptr)
        return {};
    // Declared after the rig and therefore destroyed before it, on the early returns as well as at
    // the end.
    Backdrop view (std::move (made));
    view.setSize (width, height);
    // At least one tick runs even for zero or a negative count, and a count of 5000 is cut to
    // 1000.
    rig.tick (juce::jlimit (1, 1000, ticks));
    // Gives messages posted during the ticks 50 ms to be delivered before the snapshot. JUCE
    // requires this call to be made on the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    return RenderHarness::snapshot (view, width, height, scale);
}
} // namespace ArdelonEditorPages
