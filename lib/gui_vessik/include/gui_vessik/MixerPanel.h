#pragma once

#include "gui_machine/Labels.h"
#include "gui_machine/MixerControls.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace Vessik
{
class Kit;
class Settings;
class Sound;
class VessikAudioProcessor;

/** One mixer strip: the track's name, mute, pan and level. Level (kit) and pan (the track's sound) are
    stored × 256, pan around 64; the mute (project settings) is on above 128 and written 256 or 0. */
class FourChannelComponent : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    /** track: 0..3 a sound track, 4 the effects strip (which watches no pan). */
    FourChannelComponent (VessikAudioProcessor& processor, int track);
    ~FourChannelComponent() override;

    /** An empty mute or pan identifier is neither watched nor written. */
    void setParameterIds (const juce::Identifier& level, const juce::Identifier& mute, const juce::Identifier& pan);

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    SmallLabel name;
    VolumeSlider level;
    MuteButton mute;
    PanSlider pan;

private:
    template <typename Obj>
    struct Forward : MachineDataObject::Listener<int, Obj>
    {
        Forward (VessikAudioProcessor& p, Obj* o, FourChannelComponent& s);
        void onDataChanged (Obj*, const juce::Identifier& id, int value) override { strip.onDataChanged (id, value); }
        FourChannelComponent& strip;
    };

    void onDataChanged (const juce::Identifier& id, int value);

    Forward<Kit> kitListener;
    Forward<Settings> settingsListener;
    Forward<Sound> soundListener;
    juce::Identifier levelId, muteId, panId;
};

/** The kit's level mixer: the four track strips and the effects strip. */
class MixerPanel : public zandorix::Panel
{
public:
    explicit MixerPanel (VessikAudioProcessor& processor);
    ~MixerPanel() override;

    void resized() override;

    std::vector<std::unique_ptr<FourChannelComponent>> tracks;
    std::unique_ptr<FourChannelComponent> fx;
};
} // namespace Vessik
