#pragma once

#include <array>
#include <memory>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/MyTabbedComponent.h"
#include "gui_shared/MainTabComponent.h"
#include "machine_data/MachineDataListener.h"

namespace Vessik
{
class VessikAudioProcessor;
class Kit;
class Settings;
class Sound;

/** The page of a track sound tab: the sound track tab of track 0 to 3. */
std::unique_ptr<juce::Component> createTrackPage (VessikAudioProcessor& processor, int track);

/** The "Kit Editor" section: tabs "Kit", "TR 1" .. "TR 4", "FX" and "CV", named after the kit and
    the track sounds, following the instrument's active edit track and publishing the selected
    track and tab in the processor's volatile state. */
class KitSoundEditor : public MainTabComponent,
                       public MachineDataObject::Listener<int, Settings>,
                       public MachineDataObject::Listener<juce::String, Kit>,
                       public juce::ChangeListener
{
public:
    enum TabIndex
    {
        kitTab = 0,
        fxTab = 5,
        cvTab = 6,
        numTabs = 7
    };

    /** Names one track tab "Track n - " + the sound's name when that sound's name changes. */
    class SoundNameHandler : public MachineDataObject::Listener<juce::String, Sound>
    {
    public:
        SoundNameHandler (VessikAudioProcessor& processor, Sound& sound, int tabIndex, MyTabbedComponent& tabs);
        void onDataChanged (Sound*, const juce::Identifier&, juce::String) override;

        const int tabIndex;

    private:
        MyTabbedComponent& tabs;
        /** The name the tab was given from the kit; its first report is not a change. */
        std::optional<juce::String> nameAtStart;
    };

    explicit KitSoundEditor (VessikAudioProcessor& processor);
    ~KitSoundEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void onDataChanged (Settings*, const juce::Identifier&, int) override;
    void onDataChanged (Kit*, const juce::Identifier&, juce::String) override;

    MyTabbedComponent& getTabs() noexcept { return *tabs; }

private:
    juce::Colour tabColour() const;
    void nameTrackTabsFromKit();

    VessikAudioProcessor& processor;
    std::array<std::unique_ptr<SoundNameHandler>, 4> soundNameHandlers;
    std::unique_ptr<MyTabbedComponent> tabs;
};
} // namespace Vessik
