#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_synth/OscillatorWidgets.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
class Sound;

/** Coarse and fine tune as one device value: 16384 + coarse * 256 + fine * 2. */
int encodeTune (int coarse, int fine) noexcept;

struct Tune
{
    int coarse, fine;
};
/** The coarse and fine tune a device value shows; values outside 128..32638 read as the nearest end. */
Tune decodeTune (int tune) noexcept;

/** One oscillator of a track's sound: waveform, sub oscillator, coarse and fine tune, detune, pulse width
    and its modulation, level, keytrack and amplitude modulation, bound to eleven identifiers. */
class OscillatorTunePanel : public SoundPage,
                            public SafeChangeListener,
                            public BaseKnob::Listener,
                            public OscillatorSelector::Listener,
                            public juce::Button::Listener,
                            public juce::Timer
{
public:
    /** `feedbackMode`: the first oscillator (waveform 6 is the filter 1 feedback) rather than the second. */
    OscillatorTunePanel (VessikAudioProcessor& processor, Sound* sound, bool feedbackMode);
    ~OscillatorTunePanel() override;

    /** Level, tune, waveform, pulse width, sub oscillator, detune, pitch modulation, AM, keytrack, PWM speed,
        PWM depth. */
    void setParameterIds (const juce::Identifier& level, const juce::Identifier& tune, const juce::Identifier& waveform,
                          const juce::Identifier& pulseWidth, const juce::Identifier& subOscillator, const juce::Identifier& detune,
                          const juce::Identifier& pitchModulation, const juce::Identifier& am, const juce::Identifier& keytrack,
                          const juce::Identifier& pwmSpeed, const juce::Identifier& pwmDepth);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void oscillatorValueChanged (OscillatorSelector*, int value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override { fadeHighlights(); }
    void resized() override;

    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

    SelectOscillatorWaveform waveformRow;
    OscillatorSelector display;
    SUBOscSelector subRow;
    DuodirectionalKnob coarseKnob { "Coarse" }, fineKnob { "Fine" }, detuneKnob { "Detune" }, pulseWidthKnob { {} };
    UnidirectionalKnob pwmSpeedKnob { {} }, pwmDepthKnob { {} }, levelKnob { "Level" };
    LabeledOnOffButton keytrackButton { "Keytrack" }, amButton { "AM" };
    SmallLabel coarseCaption { "Coarse Tune" }, fineCaption { "Fine Tune" }, detuneCaption { "Detune" },
        pulseWidthCaption { "Pulse Width" }, pwmSpeedCaption { "PWM Speed" }, pwmDepthCaption { "PWM Depth" }, levelCaption { "Level" };

    juce::Identifier levelId, tuneId, waveformId, pulseWidthId, subOscillatorId, detuneId, pitchModId, amId, keytrackId, pwmSpeedId,
        pwmDepthId;

private:
    void writeTune();
};
} // namespace Vessik
