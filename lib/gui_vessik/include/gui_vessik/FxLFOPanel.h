#pragma once

#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/LFOSelector.h"
#include "gui_vessik/DestinationBox.h"
#include "gui_vessik/EffectPage.h"

namespace Vessik
{
/** One effect LFO: waveform, shape, trigger mode, two destinations with their depths, speed, multiplier,
    start phase and fade. */
class FxLFOPanel : public EffectPage
{
public:
    enum SlotIndex
    {
        waveformSlot,
        depth1Slot,
        depth2Slot,
        dest1Slot,
        dest2Slot,
        speedSlot,
        multSlot,
        startSlot,
        fadeSlot,
        trigSlot
    };
    /** The shape display's top band that names the waveform on a right click. */
    static constexpr int waveformBand = 20;

    FxLFOPanel (VessikAudioProcessor& processor, MachineDataObject* dataObject, int sourceMask);
    ~FxLFOPanel() override;

    void setParameterIds (const juce::Identifier& waveform, const juce::Identifier& depth1, const juce::Identifier& depth2,
                          const juce::Identifier& dest1, const juce::Identifier& dest2, const juce::Identifier& speed,
                          const juce::Identifier& mult, const juce::Identifier& start, const juce::Identifier& fade,
                          const juce::Identifier& trig);

    /** The hue, and shade 3 of it on the depth knobs and the destination boxes' buttons. */
    void setHue (int newHue) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    LFOSelector shape;
    DestinationBox dest1, dest2;
    SmallLabel startLabel { "Start Phase" }, fadeLabel { "Fade" }, multLabel { "Multiplier" }, speedLabel { "Speed" },
        destinationLabel { "Destination" }, depthLabel { "Depth" }, title { "FX LFO 1" };
    SelectLFOWaveform waveform;
    TextBoxSlider start, fade, mult, speed;
    TriggerModeSelector trigger;
    HighResKnob depth1 { "Depth 1" }, depth2 { "Depth 2" };
};

/** The two effect LFOs side by side, LFO 1 first. */
class DoubleLfoPanel : public juce::Component
{
public:
    DoubleLfoPanel (VessikAudioProcessor& processor, MachineDataObject* dataObject);

    /** Ten identifiers of LFO 1, then ten of LFO 2, each in FxLFOPanel::setParameterIds' order. */
    void setParameterIds (const std::vector<juce::Identifier>& ids);
    void resized() override;

    FxLFOPanel lfo1, lfo2;
};
} // namespace Vessik
