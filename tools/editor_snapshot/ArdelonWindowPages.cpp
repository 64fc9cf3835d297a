/*
 * Draws the effects processor's preset strip, one of its tabs or its whole editor into an image,
 * with a simulated device in place of hardware. A caller looks a page up by name and passes it to
 * the renderer, which fills the device with presets, waits until the rig has read it, builds the
 * matching component and lets ticks and messages bring it up to date before the snapshot. The
 * component refers to the rig's processor and model, so it has to be destroyed before the rig.
 */
#include "ArdelonWindowPages.h"

#include "gui_ardelon/PluginAudioProcessorEditor.h"
#include "gui_ardelon/PresetEditor.h"
#include "gui_ardelon/PresetNamePanel.h"
#include "gui_ardelon/SettingsComponent.h"
#include "gui_harness/RenderHarness.h"
#include "sim_ardelon/SimArdelonRecords.h"
#include "support/ArdelonEditorRig.h"

#include <cstdlib>

namespace ArdelonWindowPages
{
namespace
{
/** The instrument as a user might have it: named slots, the current preset stored in slot 3. */
void showcase (SimArdelon::ArdelonDevice& d, int seed)
{
    if (seed != 0)
    {
        d.setCurrentPreset (SimArdelon::randomPreset ((std::uint32_t) seed), 3);
        auto s = SimArdelon::randomSettings ((std::uint32_t) seed);
        // The remainder stays within 0 to 127 and so fits a signed byte: seed 300 gives slot 44.
        s.presetSlot = (std::int8_t) (seed % 128);
        d.setSettings (s);
        // Each fifth slot gets a preset from its own seed, so the slots differ but a run can be
        // repeated: with seed 7, slot 0 uses 7 and slot 5 uses 12.
        for (int i = 0; i < (int) SimArdelon::numSlots; i += 5)
            d.storeSlot (i, SimArdelon::randomPreset ((std::uint32_t) (seed + i)));
        return;
    }
    const char* names[] = { "CLEAN BOOST", "TAPE WARMTH", "FUZZ WALL", "WARM TAPE", "SIDECHAIN PUMP" };
    for (int i = 0; i < 5; ++i)
        d.storeSlot (i, SimArdelon::distinctPreset (names[i]));
    auto current = d.currentPreset();
    // Equals names[3], so the current preset shows the name stored in the slot it is assigned to.
    current.name = "WARM TAPE";
    d.setCurrentPreset (current, 3);
    auto globals = d.settings();
    globals.presetSlot = 3;
    d.setSettings (globals);
}

struct Backdrop : juce::Component
{
    // Takes ownership and dereferences at once, so the component must not be null; render() checks
    // what make() returned first.
    explicit Backdrop (std::unique_ptr<juce::Component> c) : page (std::move (c)) { addAndMakeVisible (*page); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1e1e1e)); }
    void resized() override { page->setBounds (getLocalBounds()); }
    std::unique_ptr<juce::Component> page;
};

std::unique_ptr<juce::Component> make (const juce::String& name, tltest::ArdelonEditorRig& rig)
{
    using namespace Ardelon;
    auto& p = rig.processor();
    if (name == "ArdelonPresetName")
        return std::make_unique<PresetNamePanel> (p, rig.model().getSound());
    if (name == "ArdelonPresetEditor")
        return std::make_unique<PresetEditor> (p);
    if (name == "ArdelonSettings")
        return std::make_unique<SettingsComponent> (p);
    if (name == "ArdelonEditor")
        return std::make_unique<PluginAudioProcessorEditor> (p);
    return nullptr;
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> all = {
        { "ArdelonPresetName", 1190, 30, "effects preset strip: slot list, save, clear, rename, switch, gain and meters" },
        { "ArdelonPresetEditor", 1200, 662, "effects editor: the Preset Editor tab" },
        { "ArdelonSettings", 1200, 662, "effects editor: the Settings tab" },
        { "ArdelonEditor", 1200, 743, "the effects processor's whole editor window (--standalone: as the program)" },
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

juce::Image render (const Page& page, int width, int height, float scale, int seed, int ticks, bool standalone)
{
    // Rendered in software, without the first-start overlay.
    setenv ("TL_NO_OPENGL", "1", 1);
    tltest::ArdelonEditorRigOptions options;
    options.wrapper = standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    options.prepareDevice = [seed] (SimArdelon::ArdelonDevice& d) { showcase (d, seed); };
    tltest::ArdelonEditorRig rig (options);
    if (!rig.waitUntilRead())
        return {};
    rig.preferences->showWelcome = false;
    auto made = make (page.name, rig);
    if (made == nullptr)
        return {};
    juce::Image image;
    {
        // The inner scope destroys the view and its page while the rig is still alive; the image
        // is declared outside so that it survives.
        Backdrop view (std::move (made));
        view.setSize (width, height);
        rig.tick (juce::jlimit (1, 1000, ticks));
        // Gives queued messages and timers 50 ms to run; the tick after it lets the page take in
        // what they changed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        rig.tick (1);
        image = RenderHarness::snapshot (view, width, height, scale);
    }
    return image;
}
} // namespace ArdelonWindowPages
