#pragma once
// The "Kit Editor" section: a tab per track ("TR 1" .. "TR 4") with that track's sound pages, and
// "FX/MASTER" with the kit and effect pages.

#include "gui_machine/MyTabbedComponent.h"
#include "gui_machine/StaticPanel.h"
#include "gui_shared/MainTabComponent.h"
#include "gui_shared/TrackTrig.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include "faltrum_model/Kit.h"
#include "faltrum_model/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace Faltrum
{
class FaltrumAudioProcessor;

/** One track's pages: SYNTH, PRESET SOUND SETTINGS, AMP, the two filters and MODULATION. */
class TrackTab : public juce::Component, public SafeChangeListener
{
public:
    TrackTab (FaltrumAudioProcessor& processor, int track, Sound& sound);
    ~TrackTab() override;

    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override { repaint(); }

    const int track;
    Zandorix::StaticPanel synthPage, filterPage, filter2Page, ampPage, presetPage;
    Zandorix::StaticTabSet modulationPage;
};

/** The kit's pages: MIXER, DELAY, CHORUS, REVERB, MASTER, INPUT SENDS and VOICE ALLOCATION. */
class KitTab : public juce::Component
{
public:
    explicit KitTab (FaltrumAudioProcessor& processor);
    ~KitTab() override;

    void resized() override;

    Zandorix::StaticPanel mixerPage, delayPage, chorusPage, reverbPage, masterPage, inputSendsPage, voiceAllocationPage;
};

class SoundEditor : public MainTabComponent, public juce::ChangeListener, public juce::Timer
{
public:
    static constexpr int fxTab = 4;
    static constexpr int tabDepth = 22;
    static constexpr juce::uint32 tabColour = 0xff202020;
    static constexpr int timerIntervalMs = 33;

    explicit SoundEditor (FaltrumAudioProcessor& processor);
    ~SoundEditor() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    /** From the settings: the device's edit track (or its active synth page) changed. */
    void onDataChanged (const juce::Identifier& id, int value);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    int getCurrentTab() const { return tabs.getCurrentTabIndex(); }
    TrackTab* getTrackTab (int track) const;
    KitTab* getKitTab() const;
    /** The dot on a track tab's button (the button owns it). */
    TrackTrig& getTrackTrig (int track) const { return *trackTrigs[(size_t) juce::jlimit (0, 3, track)]; }

    MyTabbedComponent tabs { MyTabbedButtonBar::TabsAtTop };

private:
    class SettingsListener;
    class KitListener;

    FaltrumAudioProcessor& processor;
    std::array<TrackTrig*, 4> trackTrigs {};
    std::unique_ptr<SettingsListener> settingsListener;
    std::unique_ptr<KitListener> kitListener;
    /** The device's edit track as last reported, -1 before. */
    int editTrack = -1;
};
} // namespace Faltrum
