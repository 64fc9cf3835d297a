/*
 * Builds the sound editor as a row of tabs, one for each track followed by one for effects and
 * master, and keeps it in step with the processor. A change of the edit track in the settings
 * selects the matching tab, while a tab chosen by the user is written to the processor's volatile
 * state. A timer copies each track's activity level to a small indicator in its tab button. The
 * tabs themselves create their panels, attach parameters to them and then hand them to titled
 * pages, which they place by hand in resized().
 */
#include "gui_faltrum/SoundEditor.h"

#include "gui_faltrum/AmpPanel.h"
#include "gui_faltrum/ChorusPanel.h"
#include "gui_faltrum/DelayPanel.h"
#include "gui_faltrum/Filter2Panel.h"
#include "gui_faltrum/FilterPanel.h"
#include "gui_faltrum/LfoPanel.h"
#include "gui_faltrum/MasterFxPanel.h"
#include "gui_faltrum/MixerPanel.h"
#include "gui_faltrum/ModulationsTabSet.h"
#include "gui_faltrum/ReverbPanel.h"
#include "gui_faltrum/SoundNamePanel.h"
#include "gui_faltrum/SynthPanel.h"
#include "gui_faltrum/VoiceAllocationPanel.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include "faltrum_storage/FaltrumParameterIds.h"

#include <cmath>

namespace Faltrum
{
namespace
{
constexpr int backgroundColourId = 0x2000100;

/** Shows a page, titles it and hands it its content (which may be missing). */
void placePage (juce::Component& owner, Zandorix::StaticPanel& page, const juce::String& title, std::unique_ptr<juce::Component> content)
{
    owner.addAndMakeVisible (page);
    page.setTitle (title);
    // Without content the page still appears with its title.
    if (content != nullptr)
        page.setContent (std::move (content));
}

// Sets the hue while the concrete panel type is still known, as juce::Component has no setHue(),
// then returns the panel as a plain component for placePage().
template <typename PanelType>
std::unique_ptr<juce::Component> withHue (std::unique_ptr<PanelType> panel, int hue)
{
    panel->setHue (hue);
    return panel;
}

juce::Rectangle<int> box (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace

//==============================================================================
TrackTab::TrackTab (FaltrumAudioProcessor& processor, int trackIndex, Sound& sound) : track (trackIndex)
{
    auto synth = std::make_unique<SynthPanel> (processor, sound, track);
    synth->bindParameters();
    // Named for hosts that find controls by ID (the shown track's come first).
    synth->mixSlider.setComponentID ("FmMix");
    synth->feedbackBox.setComponentID ("FmFeedback");
    // The move leaves synth empty, so all setup through that pointer has to come before this line.
    // The same holds for the panels below.
    placePage (*this, synthPage, "SYNTH", withHue (std::move (synth), 10));

    auto filter = std::make_unique<FilterPanel> (processor, sound, track);
    filter->setParameterIds();
    placePage (*this, filterPage, "FILTER (MULTI-MODE)", withHue (std::move (filter), 11));
    auto filter2 = std::make_unique<Filter2Panel> (processor, sound, track);
    filter2->setParameterIds();
    placePage (*this, filter2Page, "FILTER (BASE-WIDTH)", withHue (std::move (filter2), 11));

    auto amp = std::make_unique<AmpPanel> (processor, sound, sound.getTrack());
    amp->setParameterIds();
    placePage (*this, ampPage, "AMP", withHue (std::move (amp), 13));

    auto preset = std::make_unique<SoundNamePanel> (processor, track);
    preset->setParameterIds();
    placePage (*this, presetPage, "PRESET SOUND SETTINGS", std::move (preset));

    addAndMakeVisible (modulationPage);
    modulationPage.setTitle ("MODULATION");
    auto lfo1 = std::make_unique<LfoPanel> (processor, sound, 0, track, 0);
    // The two LFO panels differ in their last constructor argument and in this list of parameters,
    // so both must name the same LFO.
    lfo1->setParameterIds (Sound_Lfo1Speed, Sound_Lfo1Mult, Sound_Lfo1Fade, Sound_Lfo1Trig, Sound_Lfo1Start, Sound_Lfo1Waveform,
                           Sound_Lfo1Dest, Sound_Lfo1Depth);
    lfo1->setHue (12);
    auto lfo2 = std::make_unique<LfoPanel> (processor, sound, 0, track, 1);
    lfo2->setParameterIds (Sound_Lfo2Speed, Sound_Lfo2Mult, Sound_Lfo2Fade, Sound_Lfo2Trig, Sound_Lfo2Start, Sound_Lfo2Waveform,
                           Sound_Lfo2Dest, Sound_Lfo2Depth);
    lfo2->setHue (12);
    // release() gives up ownership, and nothing in this constructor deletes the panel afterwards.
    modulationPage.addTab ("LFO1", lfo1.release());
    modulationPage.addTab ("LFO2", lfo2.release());
    modulationPage.addTab ("Other", new ModulationsTabSet (processor, sound));
    modulationPage.selectFirstTab();
}

TrackTab::~TrackTab() = default;

void TrackTab::resized()
{
    const int W = getWidth(), H = getHeight();
    // Reserves the right column. At W 1000, L is 708: the synth page covers 2 to 706 and the
    // preset and amp pages 710 to 998.
    const int L = juce::jmax (0, W - 292);
    synthPage.setBounds (box (2, 2, L - 4, juce::jmin (H, 288) - 4));
    presetPage.setBounds (box (L + 2, 2, 288, juce::jmin (H, 168) - 4));
    ampPage.setBounds (box (L + 2, 170, 288, juce::jmin (H - 168, 348) - 4));
    // The lower row has its full 224 pixels from a height of 516. At 400 it has 108, and below 292
    // the result is negative, which box() turns into 0.
    const int lowerHeight = juce::jmin (H - 288, 228) - 4;
    filterPage.setBounds (box (2, 290, juce::jmin (L, 416) - 4, lowerHeight));
    filter2Page.setBounds (box (418, 290, juce::jmin (L - 416, 132) - 4, lowerHeight));
    // Takes the width the two filters leave and ends at L - 2, so at W 1000 it is 156 wide.
    modulationPage.setBounds (box (550, 290, L - 552, lowerHeight));
}

//==============================================================================
KitTab::KitTab (FaltrumAudioProcessor& processor)
{
    placePage (*this, mixerPage, "MIXER", std::make_unique<MixerPanel> (processor));

    auto delay = std::make_unique<DelayPanel> (processor, processor.getKit().getFx(), 8);
    delay->setParameterIds();
    placePage (*this, delayPage, "DELAY", withHue (std::move (delay), 11));

    auto chorus = std::make_unique<ChorusPanel> (processor);
    chorus->setParameterIds();
    placePage (*this, chorusPage, "CHORUS", withHue (std::move (chorus), 12));

    auto reverb = std::make_unique<ReverbPanel> (processor, processor.getKit().getFx(), 8);
    reverb->setParameterIds();
    placePage (*this, reverbPage, "REVERB", withHue (std::move (reverb), 14));

    auto master = std::make_unique<MasterFxPanel> (processor);
    master->setParameterIds();
    placePage (*this, masterPage, "MASTER", withHue (std::move (master), 13));

    auto sends = std::make_unique<InputSendsPanel> (processor);
    sends->setParameterIds();
    placePage (*this, inputSendsPage, "INPUT SENDS", withHue (std::move (sends), 13));

    auto voices = std::make_unique<VoiceAllocationPanel> (processor);
    voices->setParameterIds();
    placePage (*this, voiceAllocationPage, "VOICE ALLOCATION", std::move (voices));
}

KitTab::~KitTab() = default;

void KitTab::resized()
{
    const int W = getWidth(), H = getHeight();
    const int top = juce::jmin (H, 200) - 4;
    const int chorusSlot = juce::jmin (W, 356);
    chorusPage.setBounds (box (2, 2, chorusSlot - 4, top));
    // Slots are handed out from the left, so a narrowing window shrinks master first, then sends,
    // delay and chorus. At W 1200 the sends start at 944 and master at 1100 with 96 pixels; at W
    // 1000 the sends slot is down to 56 and master has no width. The lower limit of 0 keeps later
    // slots from sliding back to the left.
    const int delaySlot = juce::jmax (0, juce::jmin (W - 356, 588));
    delayPage.setBounds (box (356 + 2, 2, delaySlot - 4, top));
    const int sendsX = 356 + delaySlot;
    const int sendsSlot = juce::jmax (0, juce::jmin (W - sendsX, 156));
    inputSendsPage.setBounds (box (sendsX + 2, 2, sendsSlot - 4, top));
    const int masterX = sendsX + sendsSlot;
    masterPage.setBounds (box (masterX + 2, 2, W - masterX - 4, top));

    const int reverbSlot = juce::jmin (H - 200, 200);
    const int leftWidth = juce::jmin (W, 616) - 4;
    reverbPage.setBounds (box (2, 202, leftWidth, reverbSlot - 4));
    // The reverb slot is negative below a height of 200, so it's limited here too or this page
    // would move up. From a height of 516 it ends at 514, level with the mixer.
    voiceAllocationPage.setBounds (box (2, 202 + juce::jmax (0, reverbSlot), leftWidth, juce::jmin (H - 400, 116) - 4));
    mixerPage.setBounds (box (618, 202, W - 620, 312));
}

//==============================================================================
class SoundEditor::SettingsListener : public MachineDataObject::Listener<int, Settings>
{
public:
    // Subscribes to just these two settings; onDataChanged() below passes their changes on to the
    // editor.
    SettingsListener (SoundEditor& o, FaltrumAudioProcessor& p)
        : MachineDataObject::Listener<int, Settings> (&p, &p.getSettings(), { Settings_ActiveEditTrack, Settings_ActiveSynthParamPage }),
          owner (o)
    {
    }
    void onDataChanged (Settings*, const juce::Identifier& id, int value) override { owner.onDataChanged (id, value); }
    // A plain reference, so the listener must not outlive the editor, whose destructor resets it.
    SoundEditor& owner;
};

// Subscribes to the kit's name and leaves the handling of changes to the base class.
class SoundEditor::KitListener : public MachineDataObject::Listener<juce::String, Kit>
{
public:
    KitListener (FaltrumAudioProcessor& p) : MachineDataObject::Listener<juce::String, Kit> (&p, &p.getKit(), { Kit_Name }) {}
};

SoundEditor::SoundEditor (FaltrumAudioProcessor& p) : processor (p)
{
    settingsListener = std::make_unique<SettingsListener> (*this, processor);
    kitListener = std::make_unique<KitListener> (processor);

    addAndMakeVisible (tabs);
    auto& kit = processor.getKit();
    for (int i = 0; i < FaltrumAudioProcessor::numTracks; ++i)
    {
        auto* trig = new TrackTrig();
        trig->setVisible (true);
        // A plain pointer for the timer to use. The tab button becomes the indicator's owner
        // through setExtraComponent() below.
        trackTrigs[(size_t) i] = trig;
        // Tracks are added first and in order, so a tab's index is also its track number.
        // Selecting, looking up and reporting tabs all rely on this.
        tabs.addTab ("TR " + juce::String (i + 1), juce::Colour (tabColour), new TrackTab (processor, i, kit.getSound (i)));
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
        {
            button->setExtraComponent (trig, MyTabBarButton::afterText);
            button->resized();
        }
        else
        {
            // With no button to own the indicator it's deleted here, and the null entry makes the
            // timer skip this track.
            delete trig;
            trackTrigs[(size_t) i] = nullptr;
        }
    }
    // Has to land at index fxTab, where getKitTab() and onDataChanged() expect it.
    tabs.addTab ("FX/MASTER", juce::Colour (tabColour), new KitTab (processor));
    tabs.tabDepth = tabDepth;
    // Setting tabDepth is a plain assignment, so the layout has to be redone by hand.
    tabs.resized();
    // Added after the tabs are built, so that building them doesn't report a selected track to the
    // processor.
    tabs.getTabbedButtonBar().addChangeListener (this);
    startTimer (timerIntervalMs);
}

SoundEditor::~SoundEditor()
{
    // The timer and the listeners are stopped first, as their callbacks use the tabs and the
    // indicators inside the tab buttons.
    stopTimer();
    tabs.getTabbedButtonBar().removeChangeListener (this);
    settingsListener.reset();
    kitListener.reset();
}

// The cast gives null for an index without a tab and for the effects tab, so callers must check
// the result.
TrackTab* SoundEditor::getTrackTab (int track) const { return dynamic_cast<TrackTab*> (tabs.getTabContentComponent (track)); }

KitTab* SoundEditor::getKitTab() const { return dynamic_cast<KitTab*> (tabs.getTabContentComponent (fxTab)); }

void SoundEditor::resized()
{
    tabs.setBounds (getLocalBounds());
    repaint();
}

void SoundEditor::paint (juce::Graphics& g) { g.fillAll (findColour (backgroundColourId)); }

void SoundEditor::onDataChanged (const juce::Identifier& id, int value)
{
    // Called by the listener's poll, which holds its lock: the reported edit track is kept here
    // rather than read back from the cache.
    if (id == Settings_ActiveEditTrack)
        editTrack = trackOfSetting (value);
    else if (id != Settings_ActiveSynthParamPage)
        return;
    // The effects tab is never left because of a setting. A new edit track has been stored by now
    // all the same, and a later change of either setting selects it once another tab is showing.
    if (tabs.getCurrentTabIndex() == fxTab)
        return;
    // Guards against a setting that maps to no track. The switch in turn triggers
    // changeListenerCallback(), which reports the new track to the processor.
    if (editTrack >= 0 && editTrack < FaltrumAudioProcessor::numTracks)
        tabs.setCurrentTabIndex (editTrack);
}

void SoundEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const int t = tabs.getCurrentTabIndex();
    auto& state = processor.getVolatileState();
    if (t >= 0 && t < FaltrumAudioProcessor::numTracks)
        state.setSelectedTrack (t);
    else
        state.setSelectedTrack (-1);
    // The raw tab index is stored as well, which tells the effects tab apart from no tab. Both
    // values are written before the message goes out, so listeners find them up to date.
    state.kitEditorTab.store (t);
    state.sendChangeMessage ({});
}

void SoundEditor::timerCallback()
{
    auto& realtime = processor.getRealtimeStates();
    for (int i = 0; i < FaltrumAudioProcessor::numTracks; ++i)
        if (auto* trig = trackTrigs[(size_t) i])
            trig->updateLevel (realtime.trackActivity[(size_t) i].load (std::memory_order_relaxed));
}
} // namespace Faltrum
