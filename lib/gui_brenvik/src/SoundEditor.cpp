/*
 * Builds the tabbed sound editor: one tab of parameter panels per track, one for the mixer and
 * effects, and one for assigning samples. Reports of the active track and page from the settings
 * go through tabToFollow(), which decides whether the editor switches tabs. A tab change, from the
 * user or from such a report, is published in the processor's volatile state for others to read. A
 * timer feeds the trigger levels to the small indicators on the track tabs. Tab indices double as
 * track numbers, so the order in which tabs are added matters.
 */
#include "gui_brenvik/SoundEditor.h"

#include "gui_brenvik/AmpEnvelopePanel.h"
#include "gui_brenvik/CompressorPanel.h"
#include "gui_brenvik/DelayPanel.h"
#include "gui_brenvik/EnvelopePanel.h"
#include "gui_brenvik/LfoPanel.h"
#include "gui_brenvik/MixerPanel.h"
#include "gui_brenvik/ReverbPanel.h"
#include "gui_brenvik/SamplePanel.h"
#include "gui_brenvik/SampleSelectionComponent.h"
#include "gui_brenvik/SoundNamePanel.h"
#include "gui_brenvik/TrackIds.h"
#include "plugin_base/Brenvik/BrenvikAudioProcessor.h"

#include "brenvik_model/Fx.h"
#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_model/Sound.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
const juce::Identifier activeEditTrackId { "Settings_ActiveEditTrack" };
const juce::Identifier activePageId { "Settings_ActiveSynthParamPage" };
const juce::Identifier kitNameId { "Kit_Name" };

juce::Identifier id (const char* name) { return juce::Identifier (name); }

template <typename PageType>
PageType* fill (juce::Component& owner, Zandorix::StaticPanel& panel, const juce::String& title, std::unique_ptr<PageType> page)
{
    owner.addAndMakeVisible (panel);
    panel.setTitle (title);
    // Taken before release(), which empties the unique_ptr. The pointer returned is for access
    // only; the page has been handed to the panel, so callers set ids and hue before calling this.
    auto* raw = page.get();
    panel.setContentComponent (page.release());
    return raw;
}

/** A slot's rectangle inset by 2 on every side, never below 0. */
juce::Rectangle<int> inset (int x, int y, int w, int h) { return { x + 2, y + 2, std::max (0, w - 4), std::max (0, h - 4) }; }

bool isEffectPage (int page) { return page >= 5 && page <= 7; }
} // namespace

//==============================================================================
TrackTab::TrackTab (BrenvikAudioProcessor& processor, int t, Sound& sound) : track (t)
{
    // Component ids count from 1, while track counts from 0: track 0 is "TrackTab1".
    setComponentID ("TrackTab" + juce::String (track + 1));
    {
        auto page = std::make_unique<SamplePanel> (processor, sound, track);
        page->setParameterIds (id ("Sound_SampleTune"), id ("Sound_SamplePlayMode"), id ("Sound_SampleBitReduction"),
                               id ("Sound_SampleSlot"), id ("Sound_SampleStart"), id ("Sound_SampleLength"), id ("Sound_SampleLoopPos"),
                               id ("Sound_SampleLevel"));
        page->setHue (10);
        samplePage = fill (*this, samplePanel, "SAMPLE", std::move (page));
    }

    {
        auto page = std::make_unique<SoundNamePanel> (processor, track);
        page->setParameterIds (id ("Sound_Name"));
        soundNamePage = fill (*this, soundSettingsPanel, "SOUND SETTINGS", std::move (page));
    }
    {
        auto page = std::make_unique<EnvelopePanel> (processor, sound, track);
        page->setParameterIds (id ("Sound_FilterAttack"), id ("Sound_FilterDecay"), id ("Sound_FilterSustain"), id ("Sound_FilterRelease"),
                               id ("Sound_FilterEnvRestart"), id ("Sound_FilterResonance"), id ("Sound_FilterFrequency"),
                               id ("Sound_FilterEnvDepth"), id ("Sound_FilterType"));
        page->setHue (11);
        filterPage = fill (*this, filterPanel, "FILTER", std::move (page));
    }
    {
        auto page = std::make_unique<AmpEnvelopePanel> (processor, sound, track);
        // The level id is chosen by track number; the other ids are the same on each track tab,
        // where the sound passed to the page makes the difference.
        page->setParameterIds (id ("Sound_AmpAttack"), id ("Sound_AmpHold"), id ("Sound_AmpDecay"), id ("Sound_AmpEnvRestart"),
                               id ("Sound_AmpVolume"), id ("Sound_AmpDelaySend"), id ("Sound_AmpReverbSend"), getTrackLevelId (track),
                               id ("Sound_AmpOverdrive"), id ("Sound_AmpPan"));
        page->setHue (13);
        ampPage = fill (*this, ampPanel, "AMP", std::move (page));
    }

    {
        auto page = std::make_unique<LfoPanel> (processor, sound, track, 0, track);
        page->setParameterIds (id ("Sound_LfoSpeed"), id ("Sound_LfoMult"), id ("Sound_LfoFade"), id ("Sound_LfoTrig"),
                               id ("Sound_LfoStart"), id ("Sound_LfoWaveform"), id ("Sound_LfoDest"), id ("Sound_LfoDepth"));
        page->setHue (12);
        lfoPage = fill (*this, lfoPanel, "LFO", std::move (page));
    }
    // An opaque component must cover its whole area itself, which paint() does by filling it.
    setOpaque (true);
}

TrackTab::~TrackTab() = default;

void TrackTab::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void TrackTab::resized()
{
    const int W = getWidth(), H = getHeight();
    // At width 1100 the left column takes 680, the filter 252 and the amp panel the remaining 166,
    // each drawn 4 smaller by inset().
    const int leftW = std::min (W - 2, 680);
    int y = 4, rest = H - 4;
    auto row = [&] (Zandorix::StaticPanel& panel, int want)
    {
        // Rows are served from the top, so a lack of height hits the last one first: at height 300
        // the rows get 120, 176 and 0.
        const int h = std::min (rest, want);
        panel.setBounds (inset (2, y, leftW, h));
        y += h;
        rest -= h;
    };
    row (soundSettingsPanel, 120);
    row (samplePanel, 226);
    row (lfoPanel, 150);

    const int x = 2 + leftW;
    const int restW = W - x;
    const int filterW = std::min (restW, 252);
    // 496 is the sum of the three rows on the left (120 + 226 + 150), so both columns end at the
    // same height.
    const int h = std::min (H - 4, 496);
    filterPanel.setBounds (inset (x, 4, filterW, h));
    ampPanel.setBounds (inset (x + filterW, 4, restW - filterW, h));
}

//==============================================================================
KitTab::KitTab (BrenvikAudioProcessor& processor)
{
    // The delay, reverb and compressor pages all edit this one object, which belongs to the kit
    // and not to a track.
    auto& fx = processor.getBrenvikInterface().getKit().getFx();
    {
        auto page = std::make_unique<MixerPanel> (processor);
        page->setHue (9);
        mixerPage = fill (*this, mixerPanel, "MIXER", std::move (page));
    }
    {
        auto page = std::make_unique<DelayPanel> (processor, &fx, effectsMenuTrack);
        page->setParameterIds (id ("FX_DelayTime"), id ("FX_DelayFeedback"), id ("FX_DelayHpFilter"), id ("FX_DelayLpFilter"),
                               id ("FX_DelayWidth"), id ("FX_DelayPingPong"), id ("FX_DelayReverbSend"), id ("FX_DelayVolume"),
                               id ("FX_None"));
        page->setHue (11);
        delayPage = fill (*this, delayPanel, "DELAY", std::move (page));
    }
    {
        auto page = std::make_unique<ReverbPanel> (processor, &fx, effectsMenuTrack);
        page->setParameterIds (id ("FX_ReverbPreDelay"), id ("FX_ReverbDecayTime"), id ("FX_ReverbShelvingFrequency"),
                               id ("FX_ReverbShelvingGain"), id ("FX_ReverbLpFilter"), id ("FX_ReverbHpFilter"), id ("FX_ReverbVolume"));
        page->setHue (14);
        reverbPage = fill (*this, reverbPanel, "REVERB", std::move (page));
    }
    {
        auto page = std::make_unique<CompressorPanel> (processor, &fx, effectsMenuTrack);
        page->setParameterIds (id ("FX_CompressorThreshold"), id ("FX_CompressorMakeupGain"), id ("FX_CompressorDryWetMix"),
                               id ("FX_CompressorRatio"), id ("FX_CompressorSidechainSource"), id ("FX_CompressorSidechainFilter"),
                               id ("FX_CompressorAttack"), id ("FX_CompressorRelease"), id ("FX_CompressorLevel"));
        page->setHue (12);
        compressorPage = fill (*this, compressorPanel, "COMPRESSOR (MASTER)", std::move (page));
    }
    setOpaque (true);
}

KitTab::~KitTab() = default;

void KitTab::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void KitTab::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = W - 2;
    // The upper row is served first: height 500 gives two rows of 246, height 400 gives 246 and
    // 146.
    const int firstH = std::min (H - 8, 246);
    const int secondH = std::min (H - 8 - firstH, 246);
    // At width 1000, delay and reverb share 998 as 522 and 476, compressor and mixer as 598 and
    // 400.
    const int delayW = std::min (w, 522);
    delayPanel.setBounds (inset (2, 4, delayW, firstH));
    reverbPanel.setBounds (inset (2 + delayW, 4, w - delayW, firstH));
    const int compressorW = std::min (w, 598);
    compressorPanel.setBounds (inset (2, 4 + firstH, compressorW, secondH));
    mixerPanel.setBounds (inset (2 + compressorW, 4 + firstH, w - compressorW, secondH));
}

//==============================================================================
class SoundEditor::SettingsListener : public MachineDataObject::Listener<int, Settings>
{
public:
    // Starts with no ids; the editor adds them once its tabs exist, because a report leads
    // straight to the tabs.
    SettingsListener (SoundEditor& o, BrenvikAudioProcessor& p)
        : MachineDataObject::Listener<int, Settings> (&p, &p.getBrenvikInterface().getSettings(), {}), owner (o)
    {
    }
    // The value is dropped, since the editor needs track and page together and reads both itself.
    void onDataChanged (Settings*, const juce::Identifier& changed, int) override { owner.onSettingsChanged (changed); }
    SoundEditor& owner;
};

class SoundEditor::KitListener : public MachineDataObject::Listener<juce::String, Kit>
{
public:
    explicit KitListener (BrenvikAudioProcessor& p)
        : MachineDataObject::Listener<juce::String, Kit> (&p, &p.getBrenvikInterface().getKit(), {})
    {
    }
};

// Returns the tab to show for a reported track and page, or -1 to stay. The state holds the last
// pair acted on, not the last one reported, and it changes only when a tab is returned.
int SoundEditor::tabToFollow (Following& state, int track, int page)
{
    if (page < 0 || page >= numPages)
        return -1; // not a page the instrument has
    const bool trackTab = track >= 0 && track < numTrackTabs;
    // An unchanged page with a valid track means the track was chosen: after track 1, page 2, a
    // report of track 3, page 2 gives tab 3. This comes before the effect test, so choosing a
    // track while an effect page stays active leads to that track's tab.
    if (page == state.lastPage && trackTab)
    {
        state.lastTrack = track;
        return track;
    }
    if (isEffectPage (page))
    {
        // Storing fxTab, which is no track number, makes the next track count as new. After track
        // 2 with page 6, a report of track 2 with page 1 returns to tab 2.
        state.lastTrack = fxTab;
        state.lastPage = page;
        return fxTab;
    }
    // Only the page changed, so the user's tab stays. lastPage is kept too: from track 2, page 1,
    // a report of track 2, page 3 gives -1 and the state still says page 1.
    if (!trackTab || track == state.lastTrack)
        return -1;
    state.lastTrack = track;
    state.lastPage = page;
    return track;
}

SoundEditor::SoundEditor (BrenvikAudioProcessor& p) : processor (p)
{
    settingsListener = std::make_unique<SettingsListener> (*this, processor);
    kitListener = std::make_unique<KitListener> (processor);

    addAndMakeVisible (tabs);
    const auto colour = juce::Colour (0xff1e1e1e);
    auto& kit = processor.getBrenvikInterface().getKit();
    for (int i = 0; i < numTrackTabs; ++i)
    {
        auto trig = std::make_unique<TrackTrig>();
        trig->setVisible (true);
        trigs[(size_t) i] = trig.get();
        // Added in track order, so the tab index equals the track number, as tabToFollow() and
        // changeListenerCallback() expect.
        tabs.addTab ("TR " + juce::String (i + 1), colour, new TrackTab (processor, i, kit.getSound (i)));
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
            button->setExtraComponent (trig.release(), MyTabBarButton::afterText);
    }
    // These two follow the track tabs, and their places must match fxTab and assignTab, which are
    // used to look them up.
    tabs.addTab ("FX/MASTER", colour, new KitTab (processor));
    tabs.addTab ("ASSIGN SAMPLES", colour, new SampleSelectionComponent (processor));
    tabs.tabDepth = 22;
    tabs.getTabbedButtonBar().addChangeListener (this);

    // Done after the tabs are built, since onSettingsChanged() reads and switches them.
    settingsListener->addIds ({ activeEditTrackId, activePageId });
    kitListener->addIds ({ kitNameId });
    setOpaque (true);
    startTimer (timerMs);
}

SoundEditor::~SoundEditor()
{
    // The timer and the listeners lead back into this object, so they are stopped before its
    // members go.
    stopTimer();
    tabs.getTabbedButtonBar().removeChangeListener (this);
    settingsListener.reset();
    kitListener.reset();
}

// The result is nullptr when the tab holds another kind of page, as with fxTab.
TrackTab* SoundEditor::getTrackTab (int track) const { return dynamic_cast<TrackTab*> (tabs.getTabContentComponent (track)); }

KitTab* SoundEditor::getKitTab() const { return dynamic_cast<KitTab*> (tabs.getTabContentComponent (fxTab)); }

SampleSelectionComponent* SoundEditor::getAssignPage() const
{
    return dynamic_cast<SampleSelectionComponent*> (tabs.getTabContentComponent (assignTab));
}

void SoundEditor::paint (juce::Graphics& g) { g.fillAll (findColour (0x2000100)); }

void SoundEditor::resized()
{
    // The top 12 pixels stay free of tabs and show the background from paint().
    tabs.setBounds (0, 12, getWidth(), std::max (0, getHeight() - 12));
    repaint();
}

void SoundEditor::onSettingsChanged (const juce::Identifier& changed)
{
    // While samples are being assigned, reports must not pull the user off that page. They are not
    // recorded as seen either.
    if ((changed != activeEditTrackId && changed != activePageId) || tabs.getCurrentTabIndex() == assignTab)
        return;
    auto& settings = processor.getBrenvikInterface().getSettings();
    int track = 0, page = 0;
    // Both values are needed for a decision; until both are known the tabs stay.
    if (!settings.getValue (activeEditTrackId, track) || !settings.getValue (activePageId, page))
        return;
    // Both values changed in one poll report twice: the same pair is one report.
    if (track == seenTrack && page == seenPage)
        return;
    // Without this check a repeated pair would be misread: track 2 with page 6 first gives fxTab,
    // but a second time the page is unchanged and tabToFollow() would answer 2, leaving the
    // effects tab at once.
    seenTrack = track;
    seenPage = page;
    const int tab = tabToFollow (following, track, page);
    // Switching through the bar also notifies changeListenerCallback(), so a followed tab is
    // published like a clicked one.
    if (tab >= 0)
        tabs.getTabbedButtonBar().setCurrentTabIndex (tab);
}

void SoundEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const int a = tabs.getCurrentTabIndex();
    auto& state = processor.getVolatileState();
    // The effects and assign tabs belong to no track and give -1; the raw index stored next still
    // tells them apart.
    state.setSelectedTrack (a >= 0 && a < numTrackTabs ? a : -1);
    state.kitEditorTab.store (a);
    // Sent last, so that listeners find both new values.
    state.sendChangeMessage ({});
}

void SoundEditor::timerCallback()
{
    auto& realtime = processor.getRealtimeState();
    for (int i = 0; i < numTrackTabs; ++i)
        if (trigs[(size_t) i] != nullptr)
            trigs[(size_t) i]->updateLevel (realtime.getTrigLevel (i));
}
} // namespace Brenvik
