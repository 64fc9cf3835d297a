// The filter, amp, configuration and modulation pages rendered with the simulated instrument's values.
#include "EditorTestEnvironment.h"

#include "gui_korrim/AmpEnvelopePanel.h"
#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/MixerConfigPanel.h"
#include "gui_korrim/ModulationTabContent.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "sim_korrim_device/KorrimSoundShowcase.h"

namespace tltest
{
using namespace Korrim;

namespace
{
/** The page on a plain background, as its tab shows it. */
juce::Image render (zandorix::Panel& page, int w, int h)
{
    // The backdrop only borrows the page. The caller keeps ownership, so the page is detached
    // again before its local parent is destroyed.
    juce::Component backdrop;
    backdrop.setSize (w, h);
    backdrop.addAndMakeVisible (page);
    page.setBounds (0, 0, w, h);
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        // Opaque grey goes down first, so any transparent area of the snapshot ends up on a fixed
        // colour. The inner scope ends this Graphics before the image is used again.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2a2a2a));
    }
    const auto picture = RenderHarness::snapshot (page, w, h, 1.0f);
    {
        juce::Graphics g (image);
        g.drawImageAt (picture, 0, 0);
    }
    backdrop.removeChildComponent (&page);
    return image;
}
} // namespace

TEST (SoundPagePictures, FilterAmpConfigurationAndModulation)
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applySoundShowcase (d); };
    // The options are moved into the rig, so the device hook has to be set before this call and
    // options must not be read after it.
    auto rig = startedRig (std::move (options));
    auto& p = rig->processor();
    auto& sound = rig->model().getKit().getSound (SimKorrim::SoundShowcase::track);
    // The same constant picks the Sound above and is handed to the panels as their track, so the
    // two cannot drift apart.
    constexpr int track = SimKorrim::SoundShowcase::track;

    EnvelopePanel filter (p, &sound, track);
    filter.setParameterIds (Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterRelease, Sound_FilterEnvRestart,
                            Sound_FilterResonance, Sound_FilterFrequency, Sound_FilterEnvDepth, Sound_FilterType);
    filter.setHue (11);
    AmpEnvelopePanel amp (p, &sound, track);
    amp.setParameterIds (Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpOverdrive, Sound_AmpPan, Sound_AccentLevel,
                         Sound_AmpVolume, Sound_AmpReverbSend, Sound_AmpDelaySend);
    amp.setHue (13);
    MixerConfigPanel config (p, &sound);
    config.setParameterIds (Sound_VelocityVolMode);
    config.setHue (8);
    ModulationTabContent velocity (p, "VELOCITY", &sound);
    velocity.setHue (12);
    ModulationTabContent aftertouch (p, "AFTERTOUCH", &sound);
    aftertouch.setHue (12);
    // These sizes reach the pictures through getWidth and getHeight below, so changing one changes
    // the dimensions compared with the golden image.
    filter.setSize (236, 492);
    amp.setSize (440, 492);
    config.setSize (300, 100);
    velocity.setSize (1000, 400);
    aftertouch.setSize (1000, 400);
    // The ticks come after every page is built and bound, so polled values are in the controls
    // before the first render.
    rig->tick (2);

    // The name selects the golden picture, so the two ModulationTabContent pages need different
    // ones.
    const struct
    {
        zandorix::Panel* page;
        const char* name;
    } pages[] = { { &filter, "EnvelopePanel" },
                  { &amp, "AmpEnvelopePanel" },
                  { &config, "MixerConfigPanel" },
                  { &velocity, "ModulationTabContent" },
                  { &aftertouch, "ModulationTabContentAftertouch" } };
    for (const auto& c : pages)
        expectMatchesGolden (render (*c.page, c.page->getWidth(), c.page->getHeight()), c.name);
}
} // namespace tltest
