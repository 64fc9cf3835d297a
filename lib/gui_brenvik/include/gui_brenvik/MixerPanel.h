#pragma once
// The kit tab's "MIXER": one strip per track with its number, track mute, pattern mute, pan and level.

#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/MixerControls.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Brenvik
{
class BrenvikAudioProcessor;

/** One track's strip. The kit holds level and pattern mute, the settings the track mute, the track's sound the pan. */
class BVChannelComponent : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public MachineDataObject::Listener<int, Kit>,
                           public MachineDataObject::Listener<int, Settings>,
                           public MachineDataObject::Listener<int, Sound>,
                           public HasHue
{
public:
    using KitListener = MachineDataObject::Listener<int, Kit>;
    using SettingsListener = MachineDataObject::Listener<int, Settings>;
    using SoundListener = MachineDataObject::Listener<int, Sound>;

    static constexpr juce::uint32 patternMuteOnColour = 0xffc4b4c4, outlineColour = 0xff787878;
    static constexpr int defaultLevel = 100;

    BVChannelComponent (BrenvikAudioProcessor& processor, int trackIndex, const juce::String& nameText);
    ~BVChannelComponent() override;

    /** Binds the strip; the level's double click returns to the kit's registered default (>> 8) when it has one. */
    void setParameterIds (const juce::Identifier& level, const juce::Identifier& trackMute, const juce::Identifier& pan,
                          const juce::Identifier& patternMute);

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (Kit*, const juce::Identifier& id, int value) override;
    void onDataChanged (Settings*, const juce::Identifier& id, int value) override;
    void onDataChanged (Sound*, const juce::Identifier& id, int value) override;

    SmallLabel name;
    VolumeSlider level;
    MuteButton trackMute;
    MuteButton patternMute;
    PanSlider pan;
    juce::Identifier levelId, trackMuteId, panId, patternMuteId;
    BrenvikAudioProcessor& processor;
};

class MixerPanel : public zandorix::Panel
{
public:
    static constexpr int margin = 8, sliceWidth = 72, stripInset = 2;

    explicit MixerPanel (BrenvikAudioProcessor& processor);
    ~MixerPanel() override;

    void resized() override;

    std::vector<std::unique_ptr<BVChannelComponent>> strips;
};
} // namespace Brenvik
