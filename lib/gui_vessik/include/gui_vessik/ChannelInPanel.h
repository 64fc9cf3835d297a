#pragma once

#include "gui_synth/SynthKnobs.h"
#include "gui_vessik/EffectPage.h"

namespace Vessik
{
/** One external input: its sends to the chorus, delay and reverb, its level and its pan. */
class ChannelInPanel : public EffectPage
{
public:
    enum SlotIndex
    {
        chorusSendSlot,
        delaySendSlot,
        reverbSendSlot,
        levelSlot,
        panSlot
    };

    explicit ChannelInPanel (VessikAudioProcessor& processor);
    ~ChannelInPanel() override;

    void setParameterIds (const juce::Identifier& chorusSend, const juce::Identifier& delaySend, const juce::Identifier& reverbSend,
                          const juce::Identifier& level, const juce::Identifier& pan);

    void resized() override;

    ConeSlider chorusSend;
    CircleSlider delaySend;
    CubeSlider reverbSend;
    VerticalSlider volume;
    DuodirectionalKnob pan { "Pan" };
    SmallLabel chorusLabel { "Chorus" }, delayLabel { "Delay" }, reverbLabel { "Reverb" }, panLabel { "Pan" };
};
} // namespace Vessik
