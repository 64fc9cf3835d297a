/*
 * Links mixer controls and stored parameters in both directions: a moved slider or clicked button
 * arrives through a JUCE callback, a changed parameter through onDataChanged with its identifier
 * and an int. The strips keep the identifiers they work with as members, and a public setter takes
 * new ones after construction. Each strip refers to a processor it does not own, which must
 * outlive it. The track strip listens to three kinds of data object, the other two strips to Fx
 * alone.
 */
#pragma once
// The channel strips of the FM mixer: a track (name, global and pattern mute, pan, volume), an effect
// return (name, volume) and one side of the external input (name, pan, high-resolution volume).

#include <juce_gui_basics/juce_gui_basics.h>

#include "faltrum_model/Kit.h"
#include "faltrum_model/Settings.h"
#include "gui_faltrum/FLVolumeSlider.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/MixerControls.h"
#include "machine_data/MachineDataListener.h"

namespace Faltrum
{
// A forward declaration is enough here because the strips hold just a reference; code that calls
// into the processor needs the full type.
class FaltrumAudioProcessor;

using ::MuteButton;
using ::PanSlider;

/** What every strip draws behind its controls: a dim fill and the line under the name. */
void paintMixerStripBackground (juce::Graphics&, int width, int height);

class FLChannelComponent : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public MachineDataObject::Listener<int, Kit>,
                           public MachineDataObject::Listener<int, Settings>,
                           public MachineDataObject::Listener<int, Sound>,
                           public HasHue
{
public:
    static constexpr juce::uint32 patternMuteColour = 0xffc4b4c4;

    FLChannelComponent (FaltrumAudioProcessor& processor, int track, const juce::String& name);
    ~FLChannelComponent() override;

    // The three arguments share one type, so swapped ones still compile. The pan identifier is not
    // among them.
    void setParameterIds (const juce::Identifier& level, const juce::Identifier& globalMute, const juce::Identifier& patternMute);
    void setHue (int newHue) override;

    // The pointer type picks the overload for Kit, Settings or Sound, so a bare nullptr as first
    // argument would be ambiguous.
    void onDataChanged (Kit*, const juce::Identifier&, int) override;
    void onDataChanged (Settings*, const juce::Identifier&, int) override;
    void onDataChanged (Sound*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel nameLabel;
    FLVolumeSlider volume { false };
    MuteButton globalMute, patternMute;
    PanSlider pan;
    juce::Identifier levelId, globalMuteId, panId, patternMuteId;

private:
    FaltrumAudioProcessor& processor;
    // Const, so a strip stays with one track for its whole life.
    const int track;
};

class FLFXChannelComponent : public juce::Component,
                             public juce::Slider::Listener,
                             public MachineDataObject::Listener<int, Fx>,
                             public HasHue
{
public:
    FLFXChannelComponent (FaltrumAudioProcessor& processor, const juce::String& name);
    ~FLFXChannelComponent() override;

    void setParameterId (const juce::Identifier& volumeId);
    void setHue (int newHue) override;

    void onDataChanged (Fx*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel nameLabel;
    FLVolumeSlider volume { false };
    juce::Identifier volumeId;

private:
    FaltrumAudioProcessor& processor;
};

class FLInputChannelComponent : public juce::Component,
                                public juce::Slider::Listener,
                                public MachineDataObject::Listener<int, Fx>,
                                public HasHue
{
public:
    FLInputChannelComponent (FaltrumAudioProcessor& processor, const juce::String& name);
    ~FLInputChannelComponent() override;

    void setParameterIds (const juce::Identifier& level, const juce::Identifier& pan);
    void setHue (int newHue) override;

    // Level and pan both arrive here from Fx, so the identifier has to tell them apart.
    void onDataChanged (Fx*, const juce::Identifier&, int) override;
    void sliderValueChanged (juce::Slider*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel nameLabel;
    // True selects the raw 8.8 range, where 256 steps make one unit: 25728 / 256 is 100.5, and the
    // top, 32512, is 127 x 256. The other strips' faders count whole units, so values cannot pass
    // between them unscaled.
    FLVolumeSlider volume { true };
    PanSlider pan;
    juce::Identifier levelId, panId;

private:
    FaltrumAudioProcessor& processor;
};

} // namespace Faltrum
