#pragma once
// The sampler's "Kit Editor" section: the tabs "TR 1" .. "TR 8", "FX/MASTER" and "ASSIGN SAMPLES",
// following the track and page the instrument edits, and telling the processor which track and tab
// the user looks at.

#include "gui_machine/MyTabbedComponent.h"
#include "gui_machine/StaticPanel.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/TrackTrig.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <limits>
#include <memory>

namespace Brenvik
{
class BrenvikAudioProcessor;
class Sound;
class SoundNamePanel;
class SamplePanel;
class LfoPanel;
class EnvelopePanel;
class AmpEnvelopePanel;
class MixerPanel;
class DelayPanel;
class ReverbPanel;
class CompressorPanel;
class SampleSelectionComponent;

/** A track's tab: sound settings, sample, LFO, filter and amp pages. */
class TrackTab : public juce::Component
{
public:
    TrackTab (BrenvikAudioProcessor& processor, int track, Sound& sound);
    ~TrackTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    const int track;
    Zandorix::StaticPanel soundSettingsPanel, samplePanel, filterPanel, ampPanel, lfoPanel;
    SamplePanel* samplePage = nullptr;
    SoundNamePanel* soundNamePage = nullptr;
    EnvelopePanel* filterPage = nullptr;
    AmpEnvelopePanel* ampPage = nullptr;
    LfoPanel* lfoPage = nullptr;
};

/** The "FX/MASTER" tab: mixer, delay, reverb and the master compressor. */
class KitTab : public juce::Component
{
public:
    /** The track number the effect pages give their right-click menus: the kit's effects. */
    static constexpr int effectsMenuTrack = 16;

    explicit KitTab (BrenvikAudioProcessor& processor);
    ~KitTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Zandorix::StaticPanel mixerPanel, delayPanel, reverbPanel, compressorPanel;
    MixerPanel* mixerPage = nullptr;
    DelayPanel* delayPage = nullptr;
    ReverbPanel* reverbPage = nullptr;
    CompressorPanel* compressorPage = nullptr;
};

class SoundEditor : public MainTabComponent, public juce::ChangeListener, public juce::Timer
{
public:
    static constexpr int numTrackTabs = 8;
    static constexpr int fxTab = 8;
    static constexpr int assignTab = 9;
    static constexpr int timerMs = 33;
    /** The instrument's parameter pages 0..7; 5, 6 and 7 are the effect pages. */
    static constexpr int numPages = 8;

    /** The last track and page seen from the instrument; both -1 at first. */
    struct Following
    {
        int lastTrack = -1;
        int lastPage = -1;
    };
    /** The tab the instrument's edit track and parameter page select, or -1 for none (the state is
        updated as the tab is chosen). Only a track 0..7 selects a track tab, and a page outside 0..7
        selects nothing. */
    static int tabToFollow (Following& state, int track, int page);

    explicit SoundEditor (BrenvikAudioProcessor& processor);
    ~SoundEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** A change of the instrument's edit track or page (the settings listener's report). */
    void onSettingsChanged (const juce::Identifier& id);

    int getCurrentTab() const { return tabs.getCurrentTabIndex(); }
    MyTabbedComponent& getTabs() noexcept { return tabs; }
    TrackTab* getTrackTab (int track) const;
    KitTab* getKitTab() const;
    SampleSelectionComponent* getAssignPage() const;
    const Following& getFollowing() const noexcept { return following; }
    /** The trigger dot on the button of track tab i (owned by the button). */
    TrackTrig& getTrig (int i) const { return *trigs[(size_t) i]; }

private:
    class SettingsListener;
    class KitListener;

    BrenvikAudioProcessor& processor;
    MyTabbedComponent tabs { MyTabbedButtonBar::TabsAtTop };
    std::unique_ptr<SettingsListener> settingsListener;
    std::unique_ptr<KitListener> kitListener;
    Following following;
    std::array<TrackTrig*, numTrackTabs> trigs {};
    /** The last pair of values the rule ran on. */
    int seenTrack = std::numeric_limits<int>::min(), seenPage = std::numeric_limits<int>::min();
};
} // namespace Brenvik
