/*
 * Two panels of rotary controls edit values of the kit's FX object: one the master overdrive and
 * level, the other the three sends of the input signal. A moved control writes its value through
 * setValue(), and a change of the data arrives in onDataChanged(), which updates the control
 * without notification so that it is not written again. setParameterIds() must run before either
 * direction can find its parameters, since the constructors do not set the ids. In both panels a
 * timer fades the highlights.
 */
#include "gui_faltrum/MasterFxPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{
namespace
{
// Thirty timer calls, 33 ms apart, add up to a step of 1.0, so a full fade takes about a second.
constexpr float highlightStep = 1.0f / 30.0f;

/** A rectangle whose height stops at the bottom of the page's area inset by 8; no size below 0. */
juce::Rectangle<int> insideArea (const juce::Component& page, int x, int y, int w, int h)
{
    // On a page 100 high the bottom is 92, so a label at y 90 that asks for 16 gets 2; one
    // starting below the bottom gets 0.
    const int bottom = 8 + juce::jmax (page.getHeight() - 16, 0);
    return { x, y, juce::jmax (0, w), juce::jlimit (0, juce::jmax (0, bottom - y), h) };
}

void setUpCaption (juce::Component& page, SmallLabel& label)
{
    label.setJustificationType (juce::Justification::centredTop);
    page.addAndMakeVisible (label);
}

void setUpSend (juce::Component& page, DrawnRotarySlider& s, juce::Slider::Listener* listener, const char* tooltip)
{
    s.fixedPointText = true;
    s.setRange (0.0, 32512.0, 0.01);
    s.setTooltip (tooltip);
    s.addListener (listener);
    page.addAndMakeVisible (s);
}

void setDefault (MachineDataObject& o, const juce::Identifier& id, juce::Slider& s, int shift)
{
    // An id without a default leaves the slider's double-click setting as it was. The shift brings
    // the stored value to the control's own scale.
    int v = 0;
    if (o.getDefaultValue (id, v))
        s.setDoubleClickReturnValue (true, v >> shift, juce::ModifierKeys::altModifier);
}
} // namespace

//==============================================================================
MasterFxPanel::MasterFxPanel (FaltrumAudioProcessor& p)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &p.getKit().getFx(), {}), effects (p.getKit().getFx())
{
    setUpCaption (*this, overdriveLabel);
    setUpCaption (*this, volumeLabel);
    setUpSend (*this, overdrive, this, "Master Overdrive.");
    volume.setTooltip ("Final mix volume.");
    volume.referToValue (p.getPreferences().getSliderMouseWheelValue());
    volume.addListener (static_cast<BaseKnob::Listener*> (this));
    addAndMakeVisible (volume);
    // True also delivers the mouse events of the child controls to this panel.
    addMouseListener (this, true);
    startTimer (33);
}

MasterFxPanel::~MasterFxPanel()
{
    stopTimer();
    removeMouseListener (this);
    volume.removeListener (static_cast<BaseKnob::Listener*> (this));
    overdrive.removeListener (this);
}

void MasterFxPanel::setParameterIds()
{
    overdriveId = FX_MasterOverdrive;
    levelId = FX_MasterLevel;
    addIds ({ overdriveId, levelId });
    setDefault (effects, overdriveId, overdrive, 0);
    setDefault (effects, levelId, volume, 8);
}

// The level is stored shifted up by eight bits: 25600 shows as 100 on the knob, and
// knobValueChanged() turns 100 back into 25600.
void MasterFxPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int x)
{
    if (id == overdriveId)
        overdrive.setValueWithHighlight (x, juce::dontSendNotification);
    else if (id == levelId)
        volume.setKnobValue (x >> 8, juce::dontSendNotification);
}

void MasterFxPanel::knobValueChanged (BaseKnob& knob, double v)
{
    if (&knob != &volume)
        return;
    volume.highlight = 1.0f;
    volume.repaint();
    setValue (levelId, (int) v << 8);
}

void MasterFxPanel::sliderValueChanged (juce::Slider* s)
{
    if (s != &overdrive)
        return;
    // The step is negative, the reverse of the timer's fading call.
    overdrive.decayHighlight (-1.0f);
    setValue (overdriveId, (int) overdrive.getValue());
}

void MasterFxPanel::timerCallback()
{
    overdrive.decayHighlight (highlightStep);
    volume.decayHighlight (highlightStep);
}

void MasterFxPanel::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0), h = juce::jmax (getHeight() - 16, 0);
    // x 10 goes with w - 2 and x 8 with w, so both columns end at the same right edge on a narrow
    // page; insideArea() turns a negative width into 0.
    overdriveLabel.setBounds (insideArea (*this, 10, 8, juce::jmin (w - 2, 72), 16));
    // The height is what remains below the caption: h = 60 gives 44, h = 100 gives the full 58.
    overdrive.setBounds (insideArea (*this, 10, 24, juce::jmin (w - 2, 72), juce::jmin (juce::jmin (h, 78) - 16, 58)));
    volumeLabel.setBounds (insideArea (*this, 8, 90, juce::jmin (w, 72), 16));
    volume.setBounds (insideArea (*this, 8, 106, juce::jmin (w, 72), 54));
}

//==============================================================================
InputSendsPanel::InputSendsPanel (FaltrumAudioProcessor& p)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &p.getKit().getFx(), {}), effects (p.getKit().getFx())
{
    for (auto* label : { &chorusLabel, &delayLabel, &reverbLabel })
    {
        label->setComponentID ("ParameterLabel");
        setUpCaption (*this, *label);
    }
    setUpSend (*this, chorusSend, this, "Chorus send for the Input signal.");
    setUpSend (*this, delaySend, this, "Delay send for the Input signal.");
    setUpSend (*this, reverbSend, this, "Reverb send for the Input signal.");
    addMouseListener (this, true);
    startTimer (33);
}

InputSendsPanel::~InputSendsPanel()
{
    stopTimer();
    removeMouseListener (this);
    for (juce::Slider* s : { (juce::Slider*) &chorusSend, (juce::Slider*) &delaySend, (juce::Slider*) &reverbSend })
        s->removeListener (this);
}

void InputSendsPanel::setParameterIds()
{
    chorusId = FX_MasterChorusSend;
    delayId = FX_MasterDelaySend;
    reverbId = FX_MasterReverbSend;
    addIds ({ chorusId, delayId, reverbId });
    setDefault (effects, chorusId, chorusSend, 0);
    setDefault (effects, delayId, delaySend, 0);
    setDefault (effects, reverbId, reverbSend, 0);
}

DrawnRotarySlider* InputSendsPanel::sendFor (const juce::Identifier& id)
{
    // The member ids can still be null before setParameterIds() has run, and a null id would then
    // match chorusId.
    if (id.isNull())
        return nullptr;
    if (id == chorusId)
        return &chorusSend;
    if (id == delayId)
        return &delaySend;
    if (id == reverbId)
        return &reverbSend;
    return nullptr;
}

void InputSendsPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int x)
{
    if (auto* s = sendFor (id))
        s->setValueWithHighlight (x, juce::dontSendNotification);
}

void InputSendsPanel::sliderValueChanged (juce::Slider* s)
{
    // Each slider is paired with the address of its id, so one loop serves all three. The cast to
    // int cuts a value of 12.75 to 12.
    const std::pair<DrawnRotarySlider*, const juce::Identifier*> sends[] = { { &chorusSend, &chorusId },
                                                                             { &delaySend, &delayId },
                                                                             { &reverbSend, &reverbId } };
    for (const auto& [send, id] : sends)
        if (s == send)
        {
            send->decayHighlight (-1.0f);
            setValue (*id, (int) send->getValue());
        }
}

void InputSendsPanel::timerCallback()
{
    for (DrawnRotarySlider* s : { (DrawnRotarySlider*) &chorusSend, (DrawnRotarySlider*) &delaySend, (DrawnRotarySlider*) &reverbSend })
        s->decayHighlight (highlightStep);
}

void InputSendsPanel::resized()
{
    const int w = juce::jmax (getWidth() - 16, 0), h = juce::jmax (getHeight() - 16, 0);
    const int column = juce::jmin (w - 2, 72);
    chorusLabel.setBounds (insideArea (*this, 10, 8, column, 16));
    chorusSend.setBounds (insideArea (*this, 10, 26, column, 56));
    delayLabel.setBounds (insideArea (*this, 82, 8, column, 16));
    delaySend.setBounds (insideArea (*this, 82, 25, column, 56));
    reverbLabel.setBounds (insideArea (*this, 8, 90, juce::jmin (w, 72), 16));
    // left is the height free below y 107. If it is under 56, the knob moves up by half the
    // shortfall: a page 150 high gives h = 134 and left = 35, so y = 107 - 21 / 2 = 97, and
    // insideArea() cuts the height to 45.
    const int left = 8 + h - 107;
    const int y = left < 56 ? 107 - (56 - left) / 2 : 107;
    const int side = juce::jmin (56, w);
    // With w = 80 the knob's x is 8 + (72 - 56) / 2 = 16, which centres it under its caption.
    reverbSend.setBounds (insideArea (*this, 8 + (juce::jmin (w, 72) - side) / 2, juce::jmax (0, y), side, 56));
}

} // namespace Faltrum
