/*
 * Lays out the kit editing area as tabs and brings model changes into it. KorrimKitSoundEditor
 * owns the tab component and two listeners, one for the settings and one for the kit; their
 * changes arrive through onEditTrackChanged and onKitNameChanged, while JUCE change messages
 * arrive through changeListenerCallback. TrackTab and FxTab hold their panels by value and keep
 * plain pointers to the pages inside them, so a page can be reached without searching the
 * component tree.
 */
#pragma once
// The "Kit Editor" section: the kit tab, twelve track tabs and the effects tab, following the track
// the instrument edits.

#include "gui_machine/MyTabbedComponent.h"
#include "gui_machine/StaticPanel.h"
#include "gui_shared/MainTabComponent.h"
#include "machine_data/MachineDataListener.h"

#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;
class Kit;
class Settings;
class Sound;
class SampleSelectionComponent;
class SamplePanel;
class LfoPanel;
class LfoFxPanel;
class SynthPanel;
class SoundNamePanel;
class MixerConfigPanel;
class EnvelopePanel;
class AmpEnvelopePanel;
class ModulationTabContent;
class CompressorPanel;
class DistortionPanel;
class DelayPanel;
class ReverbPanel;

/** A track's tab: sound settings, configuration, synth, sample, modulators and both envelopes. */
class TrackTab : public juce::Component
{
public:
    TrackTab (KorrimAudioProcessor& processor, int track, Sound& sound);
    ~TrackTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Zero-based, 0 to 11. It is const, so a tab serves one track for its whole life and another
    // track needs another tab.
    const int track;
    Zandorix::StaticPanel synthPanel, configurationPanel, soundSettingsPanel, filterEnvelopePanel, ampEnvelopePanel;
    Zandorix::StaticTabSet modulatorsTabs, sampleTabs;

    // The pages, owned by their panels and tab sets.
    SamplePanel* samplePage = nullptr;
    SampleSelectionComponent* assignPage = nullptr;
    SynthPanel* synthPage = nullptr;
    SoundNamePanel* soundNamePage = nullptr;
    MixerConfigPanel* mixerConfigPage = nullptr;
    EnvelopePanel* filterEnvelopePage = nullptr;
    AmpEnvelopePanel* ampEnvelopePage = nullptr;
    LfoPanel* lfoPage = nullptr;
    ModulationTabContent* velocityPage = nullptr;
    ModulationTabContent* aftertouchPage = nullptr;
};

/** The effects tab: delay, reverb, distortion, LFO and compressor. */
class FxTab : public juce::Component
{
public:
    static std::unique_ptr<FxTab> create (KorrimAudioProcessor& processor);
    explicit FxTab (KorrimAudioProcessor& processor);
    ~FxTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Zandorix::StaticPanel compressorPanel, delayPanel, reverbPanel, distortionPanel, lfoPanel;
    // Plain pointers, null until set: destroying this tab's members does not delete the pages
    // through them, and they must not be used once the panels above are gone.
    CompressorPanel* compressor = nullptr;
    DistortionPanel* distortion = nullptr;
    DelayPanel* delay = nullptr;
    ReverbPanel* reverb = nullptr;
    LfoFxPanel* lfo = nullptr;
};

class KorrimKitSoundEditor : public MainTabComponent, public juce::ChangeListener
{
public:
    static constexpr int numTabs = 14;
    // The last index, numTabs - 1. The kit tab comes first, so a tab index is not a track number:
    // track 0 sits at index 1 and track 11 at index 12.
    static constexpr int fxTab = 13;

    explicit KorrimKitSoundEditor (KorrimAudioProcessor& processor);
    ~KorrimKitSoundEditor() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The settings listener's and the kit listener's changes. */
    void onEditTrackChanged (const juce::Identifier& id, int value);
    void onKitNameChanged (const juce::Identifier& id, const juce::String& text);

    int getSelectedTab() const { return tabs.getCurrentTabIndex(); }
    MyTabbedComponent& getTabs() noexcept { return tabs; }
    TrackTab* getTrackTab (int track) const;
    FxTab* getFxTab() const;

private:
    class SettingsListener;
    class KitListener;

    KorrimAudioProcessor& processor;
    // Both listener classes are only declared in this header, so the destructor has to be defined
    // where they are complete, or unique_ptr cannot delete them.
    std::unique_ptr<SettingsListener> settingsListener;
    std::unique_ptr<KitListener> kitListener;
    // Declared last, so it is destroyed before the two listeners unless the destructor releases
    // them earlier.
    MyTabbedComponent tabs { MyTabbedButtonBar::TabsAtTop };
};
} // namespace Korrim
