/*
 * Builds and arranges five controls for the external input: three send sliders, a volume slider
 * and a bipolar pan knob. The constructor registers each one as a slot, setParameterIds hands
 * their parameter ids to bind, and resized places them. A timer runs from the end of the
 * constructor until the destructor.
 */
#include "gui_vessik/ChannelInPanel.h"

#include "plugin_base/Vessik/VessikAudioProcessor.h"

namespace Vessik
{
ChannelInPanel::ChannelInPanel (VessikAudioProcessor& p)
    : EffectPage (p), volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>())
{
    // The sends restart their highlights on an edit as well.
    auto send = [this] (DrawnRotarySlider& slider, SmallLabel& label, const char* tooltip)
    {
        // Held by reference so that the two settings below land in the stored slot and not in a
        // copy.
        auto& slot = addDrawnSlider (slider, tooltip);
        slot.restartHighlightOnEdit = true;
        slot.label = &label;
    };
    send (chorusSend, chorusLabel, "Sets the level of the external input signal to send through to the Glissane Chorus effect.");
    chorusSend.setRange (0.0, 127.0, 1.0);
    send (delaySend, delayLabel, "Sets the level of the external input signal to send through to the Divedovir Delay effect.");
    send (reverbSend, reverbLabel, "Sets the level of the external input signal to send through to the Umbrafold Reverb effect.");
    addVerticalSlider (volume, "Adjusts the volume of the external input signal.");
    volume.referToValue (p.getPreferences().getSliderMouseWheelValue());
    addKnob (pan, "Positions the external input signal in the stereo field.", bipolar()).label = &panLabel;
    setRightClickOrder ({ chorusSendSlot, delaySendSlot, reverbSendSlot, levelSlot, panSlot });
    addLabels ({ &chorusLabel, &delayLabel, &reverbLabel, &panLabel });
    listenToMouse();
    startTimer (highlightIntervalMs);
}

ChannelInPanel::~ChannelInPanel() { stopTimer(); }

void ChannelInPanel::setParameterIds (const juce::Identifier& chorusSendId, const juce::Identifier& delaySendId,
                                      const juce::Identifier& reverbSendId, const juce::Identifier& levelId, const juce::Identifier& panId)
{
    // The ids follow the order in which the constructor adds the controls, with the volume slider
    // fourth and pan last.
    bind ({ chorusSendId, delaySendId, reverbSendId, levelId, panId });
}

void ChannelInPanel::resized()
{
    const int W = juce::jmax (0, getWidth() - 16), H = juce::jmax (0, getHeight() - 16);
    // Splits the width into four columns, rounded down, and caps label and send heights at 16 and
    // 57. H = 100 gives h2 = 50, f = 16, s = 34; at H = 20 the label takes all 10 pixels and the
    // send gets 0.
    const int q = W / 4, h2 = H / 2, f = juce::jmin (h2, 16), s = juce::jmin (h2 - f, 57);
    volume.setBounds (W - q + 8, 8, q, H + 4);
    chorusLabel.setBounds (8, 8, q, f);
    chorusSend.setBounds (8, 8 + f, q, s);
    delayLabel.setBounds (q + 8, 8, q, f);
    delaySend.setBounds (q + 8, 8 + f, q, s);
    const int r = juce::jmin (W - 3 * q, q);
    reverbLabel.setBounds (2 * q + 8, 8, r, f);
    reverbSend.setBounds (2 * q + 17, 8 + f, juce::jmax (0, r - 18), s);
    const int d = juce::jmax (0, H - h2 - 4), pl = juce::jmin (d, 16);
    panLabel.setBounds (W - 2 * q + 8, h2 + 12, q, pl);
    pan.setBounds (W - 2 * q + 8, h2 + 12 + pl, q, juce::jmin (d - pl, 54));
}
} // namespace Vessik
