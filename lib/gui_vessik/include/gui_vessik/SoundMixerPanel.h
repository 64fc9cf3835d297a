#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/Labels.h"
#include "gui_synth/SynthButtons.h"
#include "gui_synth/SynthKnobs.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <functional>

namespace Vessik
{
class Sound;

/** How a track's sound reaches the mix: pan, accent, velocity to volume, the three effect sends, the
    sound's volume and the track's level in the kit (watched on the kit object). */
class SoundMixerPanel : public SoundPage,
                        public juce::Slider::Listener,
                        public SafeChangeListener,
                        public BaseKnob::Listener,
                        public juce::Timer
{
public:
    SoundMixerPanel (VessikAudioProcessor& processor, Sound* sound);
    ~SoundMixerPanel() override;

    /** Chorus send, delay send, reverb send, amp volume, track level (on the kit object). */
    void setParameterIds (const juce::Identifier& chorusSend, const juce::Identifier& delaySend, const juce::Identifier& reverbSend,
                          const juce::Identifier& ampVolume, const juce::Identifier& trackLevel);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    /** A change of the kit object's track level. */
    void onKitDataChanged (const juce::Identifier&, int value);
    void sliderValueChanged (juce::Slider*) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;
    void resized() override;

    /** Sets the control of the parameter to its double-click value, written through the edit path. */
    void resetToDefault (const juce::Identifier&) override;
    std::vector<RightClickTarget> rightClickTargets() const override;
    /** The page paints no backdrop. */
    juce::Rectangle<int> backdropArea() const override { return {}; }

    /** One timer step of the send sliders' highlight fade; the number repainted. */
    int fadeSliderHighlights();

    const int trackIndex;
    DuodirectionalKnob panKnob { "Pan" };
    UnidirectionalKnob accentKnob { "Accent" };
    VelButtonCombo velocityCombo;
    ConeSlider chorusSlider;
    CircleSlider delaySlider;
    CubeSlider reverbSlider;
    UnidirectionalKnob ampVolumeKnob { {} }, trackLevelKnob { {} };
    SmallLabel panCaption { "Pan" }, accentCaption { "Accent" }, velocityCaption { "Velocity to Volume" }, chorusCaption { "Chorus" },
        delayCaption { "Delay" }, reverbCaption { "Reverb" }, ampVolumeCaption { "Amp Volume" }, trackLevelCaption { "Track Level" };

    juce::Identifier chorusId, delayId, reverbId, ampVolumeId, trackLevelId;

private:
    /** The listener on the kit object, which holds the track levels. */
    struct KitListener : MachineDataObject::Listener<int, MachineDataObject>
    {
        KitListener (VessikAudioProcessor&, SoundMixerPanel&);
        void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override { page.onKitDataChanged (id, value); }
        using MachineDataObject::Listener<int, MachineDataObject>::addIds;
        SoundMixerPanel& page;
    };

    DrawnRotarySlider* sendSliderOf (const juce::Identifier&);
    MachineDataObject& kitObject;
    KitListener kitListener;
};
} // namespace Vessik
