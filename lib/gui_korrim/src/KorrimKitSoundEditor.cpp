/*
 * Assembles the tabbed kit and sound editor: the kit page at index 0, one page per track after it,
 * then the effects page. A track's tab index is therefore its number plus 1, and the methods that
 * translate between the two rely on that order. Two small listeners bring data in: the active edit
 * track selects a tab, and the kit name becomes the first tab's title. In the other direction, a
 * tab change is published through the processor's volatile state. The track and effects pages
 * build their panels once and afterwards just lay them out.
 */
#include "gui_korrim/KorrimKitSoundEditor.h"

#include "gui_korrim/AmpEnvelopePanel.h"
#include "gui_korrim/EffectPanels.h"
#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/KitTab.h"
#include "gui_korrim/LfoPanels.h"
#include "gui_korrim/SamplePanel.h"
#include "gui_korrim/MixerConfigPanel.h"
#include "gui_korrim/ModulationTabContent.h"
#include "gui_korrim/SampleSelectionComponent.h"
#include "gui_korrim/SoundNamePanel.h"
#include "gui_korrim/SynthPanel.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/KorrimInterface.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
const juce::Identifier activeEditTrackId { "Settings_ActiveEditTrack" };
const juce::Identifier kitNameId { "Kit_Name" };
const juce::Identifier sampleSlotId { "Sound_SampleSlot" };

// Turns a braced list of names into the vector that some pages take. The order is kept, and it
// matters, because the receiver assigns ids by position.
std::vector<juce::Identifier> ids (std::initializer_list<const char*> names)
{
    std::vector<juce::Identifier> out;
    for (const auto* n : names)
        out.emplace_back (n);
    return out;
}

juce::Identifier id (const char* name) { return juce::Identifier (name); }

/** What a page's panel keeps: the page owned by the panel, a pointer kept by the tab. */
template <typename PageType>
PageType* fill (Zandorix::StaticPanel& panel, const juce::String& title, std::unique_ptr<PageType> page)
{
    // Read before release() empties the unique_ptr; the title and content can then be set without
    // losing the typed pointer.
    auto* raw = page.get();
    panel.setTitle (title);
    panel.setContentComponent (page.release());
    return raw;
}

// The same colour id fills the track and effects pages in paint(), so a tab and its page match.
juce::Colour tabColour (juce::LookAndFeel& laf) { return laf.findColour (Zandorix::StaticPanel::backgroundColourId); }

/** A rectangle clamped to the space that remains, never below 0. */
juce::Rectangle<int> clampedRect (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace

// ---------------------------------------------------------------------------------------------------------------------

TrackTab::TrackTab (KorrimAudioProcessor& processor, int t, Sound& sound) : track (t)
{
    addAndMakeVisible (sampleTabs);
    sampleTabs.setTitle ("SAMPLE");
    {
        // The sample page and the assign page are given the same sound and slot id, so both work
        // on one sample slot parameter.
        auto sample = std::make_unique<SamplePanel> (processor, sound, sampleSlotId, track);
        sample->setParameterIds (ids ({ "Sound_SampleTune", "Sound_SampleFineTune", "Sound_SampleBitReduction", "Sound_SampleStart",
                                        "Sound_SampleEnd", "Sound_SampleLoop", "Sound_SampleLevel", "Sound_SampleSlot" }));
        sample->setHue (10);
        // Kept before the page is released to the tabs; the tab holds this as a plain pointer
        // beside them.
        samplePage = sample.get();
        sampleTabs.addTab ("SAMPLE", sample.release());
        auto assign = std::make_unique<SampleSelectionComponent> (processor, sound, sampleSlotId);
        assignPage = assign.get();
        sampleTabs.addTab ("ASSIGN", assign.release());
        sampleTabs.selectFirstTab();
    }

    {
        auto synth = std::make_unique<SynthPanel> (processor, &sound, track);
        synth->setParameterIds (id ("Sound_MachineType"));
        // Set on the outer page, which holds the machine panels, rather than on one machine's
        // panel.
        synth->setHue (14); // every machine panel it holds
        addAndMakeVisible (synthPanel);
        synthPage = fill (synthPanel, "SYNTH", std::move (synth));
    }

    {
        auto name = std::make_unique<SoundNamePanel> (processor, track);
        // The arguments are positional: the name, then the chromatic switch for the sample, then
        // the one for the synth. All three are Identifiers, so a swapped pair would still compile.
        name->setParameterIds (id ("Sound_Name"), id ("Sound_ChromaticEnabledSample"), id ("Sound_ChromaticEnabledSynth"));
        addAndMakeVisible (soundSettingsPanel);
        soundNamePage = fill (soundSettingsPanel, "SOUND SETTINGS", std::move (name));
    }

    // Shown here together; the blocks below fill them one by one.
    addAndMakeVisible (ampEnvelopePanel);
    addAndMakeVisible (filterEnvelopePanel);
    addAndMakeVisible (configurationPanel);

    {
        auto config = std::make_unique<MixerConfigPanel> (processor, &sound);
        config->setParameterIds (id ("Sound_VelocityVolMode"));
        config->setHue (8);
        mixerConfigPage = fill (configurationPanel, "CONFIGURATION", std::move (config));
    }
    {
        auto env = std::make_unique<EnvelopePanel> (processor, &sound, track);
        // Order is attack, decay, sustain, release, restart, resonance, frequency, depth, type.
        // Note that resonance comes before frequency; the compiler cannot catch an exchange of the
        // two.
        env->setParameterIds (id ("Sound_FilterAttack"), id ("Sound_FilterDecay"), id ("Sound_FilterSustain"), id ("Sound_FilterRelease"),
                              id ("Sound_FilterEnvRestart"), id ("Sound_FilterResonance"), id ("Sound_FilterFrequency"),
                              id ("Sound_FilterEnvDepth"), id ("Sound_FilterType"));
        env->setHue (11);
        filterEnvelopePage = fill (filterEnvelopePanel, "FILTER ENVELOPE", std::move (env));
    }
    {
        auto amp = std::make_unique<AmpEnvelopePanel> (processor, &sound, track);
        amp->setParameterIds (id ("Sound_AmpAttack"), id ("Sound_AmpHold"), id ("Sound_AmpDecay"), id ("Sound_AmpOverdrive"),
                              id ("Sound_AmpPan"), id ("Sound_AccentLevel"), id ("Sound_AmpVolume"), id ("Sound_AmpReverbSend"),
                              id ("Sound_AmpDelaySend"));
        amp->setHue (13);
        ampEnvelopePage = fill (ampEnvelopePanel, "AMP ENVELOPE", std::move (amp));
    }

    {
        addAndMakeVisible (modulatorsTabs);
        auto velocity = std::make_unique<ModulationTabContent> (processor, "VELOCITY", &sound);
        velocity->setHue (12);
        auto aftertouch = std::make_unique<ModulationTabContent> (processor, "AFTERTOUCH", &sound);
        aftertouch->setHue (12);
        auto lfo = std::make_unique<LfoPanel> (processor, &sound, track);
        // The LFO page reads this list by index: speed, multiplier, fade, trigger, start,
        // waveform, destination, depth. Leaving out an entry would shift all those after it to the
        // wrong control.
        lfo->setParameterIds (ids ({ "Sound_LfoSpeed", "Sound_LfoMult", "Sound_LfoFade", "Sound_LfoTrig", "Sound_LfoStart",
                                     "Sound_LfoWaveform", "Sound_LfoDest", "Sound_LfoDepth" }));
        lfo->setHue (12);
        velocityPage = velocity.get();
        aftertouchPage = aftertouch.get();
        lfoPage = lfo.get();
        // The tab order is set by these calls and not by the order of creation above, so the LFO
        // comes first and is what selectFirstTab() picks.
        modulatorsTabs.addTab ("LFO", lfo.release());
        modulatorsTabs.addTab ("VELOCITY", velocity.release());
        modulatorsTabs.addTab ("AFTERTOUCH", aftertouch.release());
        modulatorsTabs.setTitle ("MODULATORS");
        modulatorsTabs.selectFirstTab();
        // A starting size; resized() replaces it once the page itself is given bounds.
        modulatorsTabs.setSize (300, 440);
    }

    // An opaque component promises to cover its whole area, which paint() does with fillAll(). If
    // paint() stopped filling the background, stale pixels could show between the panels.
    setOpaque (true);
}

TrackTab::~TrackTab() = default;

void TrackTab::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void TrackTab::resized()
{
    const int W = getWidth(), H = getHeight();
    const int innerW = juce::jmax (0, W - 8);
    // The lowest y a panel may reach: H - 4, but not above the top margin of 8.
    const int innerBottom = juce::jmax (8, 8 + H - 12);

    // Top row.
    const int topH = juce::jmin (84, innerBottom - 8);
    // For W = 1200, innerW is 1192 and the split is 920: sound settings are 916 wide and
    // configuration starts at 924 with a width of 272. In a narrow window configuration loses its
    // width first.
    const int split = juce::jmin (920, innerW);
    soundSettingsPanel.setBounds (clampedRect (4, 8, split - 4, topH));
    configurationPanel.setBounds (clampedRect (4 + split, 8, innerW - split, topH));

    // Left column.
    const int leftW = juce::jmin (680, innerW);
    // Cuts a row off at innerBottom, or to nothing if it starts below it. With H = 500 the limit
    // is 496, so the modulators at y = 438 get 58 instead of 150.
    auto rowHeight = [innerBottom] (int y, int h) { return juce::jmax (0, juce::jmin (h, innerBottom - y)); };
    synthPanel.setBounds (clampedRect (4, 96, leftW - 4, rowHeight (96, 118)));
    sampleTabs.setBounds (clampedRect (4, 218, leftW - 4, rowHeight (218, 216)));
    modulatorsTabs.setBounds (clampedRect (4, 438, leftW - 4, rowHeight (438, 150)));

    // Right part.
    const int h = rowHeight (96, 492);
    const int rightW = juce::jmax (0, innerW - leftW);
    // The filter envelope takes up to 240 and the amp envelope the rest. Since 680 + 240 equals
    // the 920 of the top row, the amp envelope lines up under the configuration panel; a change to
    // one of these numbers needs the others changed with it.
    const int filterW = juce::jmin (240, rightW);
    filterEnvelopePanel.setBounds (clampedRect (4 + leftW, 96, filterW - 4, h));
    ampEnvelopePanel.setBounds (clampedRect (4 + leftW + filterW, 96, rightW - filterW, h));
}

// ---------------------------------------------------------------------------------------------------------------------

std::unique_ptr<FxTab> FxTab::create (KorrimAudioProcessor& processor) { return std::make_unique<FxTab> (processor); }

FxTab::FxTab (KorrimAudioProcessor& processor)
{
    // The effects pages edit the kit's one effects object and pass the effects track index where a
    // sound page would pass its track.
    auto& fx = processor.getKorrimInterface().getKit().getFx();
    constexpr int fxTrack = KorrimAudioProcessor::effectsTrack;

    // The hue is set while the page is still held here, since fill() takes it over. The returned
    // pointer is for the tab to keep and not to delete.
    auto add = [this] (Zandorix::StaticPanel& panel, const juce::String& title, auto page, int hue)
    {
        page->setHue (hue);
        addAndMakeVisible (panel);
        return fill (panel, title, std::move (page));
    };
    {
        auto page = std::make_unique<CompressorPanel> (processor, &fx, fxTrack);
        // As on the track page, ids are matched to controls by position and share one type, so
        // their order must follow the parameter list of the page's setParameterIds().
        page->setParameterIds (id ("FX_CompressorThreshold"), id ("FX_CompressorMakeupGain"), id ("FX_CompressorMix"),
                               id ("FX_CompressorRatio"), id ("FX_CompressorSidechainEq"), id ("FX_CompressorAttack"),
                               id ("FX_CompressorRelease"), id ("FX_CompressorVolume"));
        compressor = add (compressorPanel, "COMPRESSOR", std::move (page), 10);
    }
    {
        auto page = std::make_unique<DistortionPanel> (processor, &fx, fxTrack);
        page->setParameterIds (id ("FX_DistAmount"), id ("FX_DistSymmetry"), id ("FX_DelayDistComp"), id ("FX_ReverbDistComp"));
        distortion = add (distortionPanel, "DISTORTION", std::move (page), 13);
    }
    {
        auto page = std::make_unique<DelayPanel> (processor, &fx, fxTrack);
        page->setParameterIds (id ("FX_DelayTime"), id ("FX_DelayFeedback"), id ("FX_DelayHpFilter"), id ("FX_DelayLpFilter"),
                               id ("FX_DelayWidth"), id ("FX_DelayPingPong"), id ("FX_DelayReverbSend"), id ("FX_DelayVolume"),
                               id ("FX_DelayOverdrive"));
        delay = add (delayPanel, "DELAY", std::move (page), 11);
    }
    {
        auto page = std::make_unique<ReverbPanel> (processor, &fx, fxTrack);
        page->setParameterIds (id ("FX_ReverbPreDelay"), id ("FX_ReverbDecayTime"), id ("FX_ReverbShelvingFrequency"),
                               id ("FX_ReverbShelvingGain"), id ("FX_ReverbLpFilter"), id ("FX_ReverbHpFilter"), id ("FX_ReverbVolume"));
        reverb = add (reverbPanel, "REVERB", std::move (page), 14);
    }
    {
        auto page = std::make_unique<LfoFxPanel> (processor, &fx, fxTrack);
        // Passed as a list, in the order that LfoPage::setParameterIds() reads by index.
        page->setParameterIds (ids (
            { "FX_LfoSpeed", "FX_LfoMult", "FX_LfoFade", "FX_LfoTrig", "FX_LfoStart", "FX_LfoWaveform", "FX_LfoDest", "FX_LfoDepth" }));
        lfo = add (lfoPanel, "LFO", std::move (page), 12);
    }
}

FxTab::~FxTab() = default;

void FxTab::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void FxTab::resized()
{
    const int W = getWidth(), H = getHeight();
    const int innerW = juce::jmax (0, W - 8);
    // The two columns end level at innerH - 20: distortion is 408 + (innerH - 428) and the
    // compressor 288 + (innerH - 308). With H = 700, innerH is 619 and both end at 599. When
    // height runs short, the lowest panel of each column shrinks first, and clampedRect() turns a
    // negative size into 0.
    const int innerH = juce::jmax (0, H - 81);
    const int leftW = juce::jmin (800, innerW);
    delayPanel.setBounds (clampedRect (4, 8, leftW, juce::jmin (196, innerH)));
    reverbPanel.setBounds (clampedRect (4, 208, leftW, juce::jmin (196, innerH - 200)));
    distortionPanel.setBounds (clampedRect (4, 408, leftW, innerH - 428));
    // The right column starts at 808, 4 past the left one, and ends 4 before the edge. At W = 812
    // or less it has no width at all.
    const int rightW = W - 812;
    lfoPanel.setBounds (clampedRect (808, 8, rightW, juce::jmin (276, innerH)));
    compressorPanel.setBounds (clampedRect (808, 288, rightW, innerH - 308));
}

// ---------------------------------------------------------------------------------------------------------------------

class KorrimKitSoundEditor::SettingsListener : public MachineDataObject::Listener<int, Settings>
{
public:
    SettingsListener (KorrimKitSoundEditor& o, KorrimAudioProcessor& p)
        : MachineDataObject::Listener<int, Settings> (&p, &p.getKorrimInterface().getSettings(), {}), owner (o)
    {
    }
    void onDataChanged (Settings*, const juce::Identifier& id, int value) override { owner.onEditTrackChanged (id, value); }
    KorrimKitSoundEditor& owner;
};

// Forwards text changes of the kit in the same way. It is a class of its own because the value
// type differs: text here, a whole number for the settings.
class KorrimKitSoundEditor::KitListener : public MachineDataObject::Listener<juce::String, Kit>
{
public:
    KitListener (KorrimKitSoundEditor& o, KorrimAudioProcessor& p)
        : MachineDataObject::Listener<juce::String, Kit> (&p, &p.getKorrimInterface().getKit(), {}), owner (o)
    {
    }
    void onDataChanged (Kit*, const juce::Identifier& id, juce::String text) override { owner.onKitNameChanged (id, text); }
    KorrimKitSoundEditor& owner;
};

KorrimKitSoundEditor::KorrimKitSoundEditor (KorrimAudioProcessor& p) : processor (p)
{
    settingsListener = std::make_unique<SettingsListener> (*this, processor);
    kitListener = std::make_unique<KitListener> (*this, processor);

    addAndMakeVisible (tabs);
    // Tabs are created only if a LookAndFeelZandorix is in force at this moment, because their
    // colour comes from it. lookAndFeelChanged() recolours existing tabs but adds none, so that
    // look must be set before the editor is constructed.
    if (auto* laf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel()))
    {
        const auto colour = tabColour (*laf);
        auto& kit = processor.getKorrimInterface().getKit();
        tabs.addTab ("KIT", colour, new KitTab (processor));
        // The order of these calls fixes the indices: kit at 0, track n at n + 1, effects last.
        // Inserting a tab elsewhere would break getTrackTab(), onEditTrackChanged() and
        // changeListenerCallback().
        for (int track = 0; track < KorrimAudioProcessor::numTracks; ++track)
            tabs.addTab (getTrackName (track), colour, new TrackTab (processor, track, kit.getSound (track)));
        tabs.addTab (getTrackName (KorrimAudioProcessor::effectsTrack), colour, FxTab::create (processor).release());
    }
    tabs.tabDepth = 22;
    tabs.getTabbedButtonBar().addChangeListener (this);

    // Ids are added last because both callbacks act on the tab bar, which has to hold its tabs by
    // then.
    settingsListener->addIds ({ activeEditTrackId });
    kitListener->addIds ({ kitNameId });
}

KorrimKitSoundEditor::~KorrimKitSoundEditor()
{
    // All sources of callbacks are cut while the tabs are still alive, so none can reach an editor
    // whose members are being destroyed.
    tabs.getTabbedButtonBar().removeChangeListener (this);
    settingsListener.reset();
    kitListener.reset();
}

// The cast gives null when the tab is not a track page, as for track -1, which is the kit tab, so
// callers must check the result.
TrackTab* KorrimKitSoundEditor::getTrackTab (int track) const { return dynamic_cast<TrackTab*> (tabs.getTabContentComponent (track + 1)); }

FxTab* KorrimKitSoundEditor::getFxTab() const { return dynamic_cast<FxTab*> (tabs.getTabContentComponent (fxTab)); }

void KorrimKitSoundEditor::lookAndFeelChanged()
{
    auto* laf = dynamic_cast<LookAndFeelZandorix*> (&getLookAndFeel());
    if (laf == nullptr)
        return;
    const auto colour = tabColour (*laf);
    auto& bar = tabs.getTabbedButtonBar();
    // Tabs that already have the colour are left alone, and the whole component is repainted only
    // when the selected tab changed colour.
    bool currentChanged = false;
    for (int i = 0; i < bar.getNumTabs(); ++i)
        if (bar.getTabBackgroundColour (i) != colour)
        {
            bar.setTabBackgroundColour (i, colour);
            currentChanged = currentChanged || i == bar.getCurrentTabIndex();
        }
    if (currentChanged)
        tabs.repaint();
}

void KorrimKitSoundEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff1e1e1e)); }

// The top 16 pixels stay free and show the background from paint().
void KorrimKitSoundEditor::resized() { tabs.setBounds (0, 16, getWidth(), juce::jmax (0, getHeight() - 16)); }

void KorrimKitSoundEditor::onEditTrackChanged (const juce::Identifier& id, int value)
{
    // Accepts 0 up to the effects track and ignores other values. Value 0 selects tab 1, so the
    // kit tab cannot be reached from this setting.
    if (id == activeEditTrackId && value >= 0 && value <= KorrimAudioProcessor::effectsTrack)
        tabs.getTabbedButtonBar().setCurrentTabIndex (value + 1);
}

void KorrimKitSoundEditor::onKitNameChanged (const juce::Identifier& id, const juce::String& text)
{
    // The first tab reads plain "KIT" until a name arrives; a kit called "Night" then gives "KIT -
    // NIGHT".
    if (id == kitNameId)
        tabs.getTabbedButtonBar().setTabName (0, "KIT - " + text.toUpperCase());
}

void KorrimKitSoundEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The broadcaster passes no details, so the new index is read from the tabs.
    const int t = tabs.getCurrentTabIndex();
    auto& state = processor.getVolatileState();
    // Tab 3 gives track 2. The kit and effects tabs both give -1, so the raw tab index is stored
    // as well to tell them apart. Both values are written before the message goes out, so a
    // listener that reads the state on receiving it finds them in step.
    state.setSelectedTrack (t >= 1 && t <= KorrimAudioProcessor::numTracks ? t - 1 : -1);
    state.kitEditorTab.store (t);
    state.sendChangeMessage ({});
}
} // namespace Korrim
