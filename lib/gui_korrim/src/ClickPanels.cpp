/*
 * Holds two panels for the global settings: one for the click (time signature, preroll, volume and
 * an on/off display) and one with two sequencer switches. User changes go through setValue, and
 * onDataChanged brings values back to the widgets with notifications off, so a shown value is not
 * written again. The canEdit flag decides whether the editable widgets are enabled, and their
 * callbacks check it once more before writing. Both panels create their widgets before they
 * register ids, because onDataChanged uses the widgets without a null check.
 */
#include "gui_korrim/ClickPanels.h"

#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
// Both ends are included: numbers (1, 16) gives 16 strings. A start above the end gives an empty
// list.
juce::StringArray numbers (int from, int to)
{
    juce::StringArray s;
    for (int i = from; i <= to; ++i)
        s.add (juce::String (i));
    return s;
}

// Puts "Off" first so that an entry's index equals its number of bars: 0 is "Off", 1 is "1 bar"
// and 16 is "16 bars". The singular is written out because the loop adds the plural.
juce::StringArray prerolls()
{
    juce::StringArray s { "Off", "1 bar" };
    for (int bars = 2; bars <= 16; ++bars)
        s.add (juce::String (bars) + " bars");
    return s;
}

// Sets the tooltip in both cases, so it also clears an earlier tooltip on an editable control;
// give a control its own text after this call, not before. A component that is no
// SettableTooltipClient is just enabled or disabled.
void setEditable (juce::Component& c, bool editable)
{
    c.setEnabled (editable);
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
        tip->setTooltip (editable ? juce::String() : juce::String (globalsDisplayOnlyTooltip));
}
} // namespace

ClickPanel::ClickPanel (KorrimAudioProcessor& processor, MachineDataObject& globals, bool canEdit)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &globals, {}),
      editable (canEdit),
      numerator ("Time Sig. Num.", numbers (1, 16)),
      denominator ("Time Sig. Den.", { "1", "2", "4", "8", "16" }),
      preroll ("Preroll", prerolls())
{
    active = std::make_unique<LabeledOnOffButton> ("Active");
    addAndMakeVisible (*active);
    // Nothing writes "Click_Enabled": the switch only shows it.
    setEditable (*active, false);
    for (auto* c : { &numerator, &denominator, &preroll })
    {
        c->addTo (*this);
        // Id 0 means no selection in a juce::ComboBox, so the box starts without one.
        // comboBoxChanged ignores ids of 0 or less for the same reason.
        c->box->setSelectedId (0, juce::dontSendNotification);
        setEditable (*c->box, editable);
        c->box->addListener (this);
    }
    auto inner = std::make_unique<VerticalSlider::ExtendedSlider>();
    // Whole steps, so the casts to int in sliderValueChanged lose nothing.
    inner->setRange (0.0, 127.0, 1.0);
    volume = std::make_unique<VerticalSlider> ("Volume", std::move (inner));
    addAndMakeVisible (*volume);
    volume->slider->addListener (this);
    setEditable (*volume, editable);
    // The call above reaches the VerticalSlider, not the slider inside it, which is a separate
    // component and needs the tooltip itself.
    if (!editable)
        volume->slider->setTooltip (globalsDisplayOnlyTooltip);

    addIds ({ Click_Denominator, Click_Numerator, Click_Pitch, Click_Volume, Click_Enabled, Click_Preroll, Click_Tonal_Enabled });
    // About 30 ticks a second. timerCallback fades by 1/30 per tick, so change the interval and
    // the step together.
    startTimer (33);
}

// The timer stops first because its callback uses volume. The listeners are then removed while the
// widgets still exist.
ClickPanel::~ClickPanel()
{
    stopTimer();
    volume->slider->removeListener (this);
    for (auto* c : { &numerator, &denominator, &preroll })
        c->box->removeListener (this);
}

// The fader takes its 70 pixels from the right before the rows are cut from the top, so it spans
// the full height. A panel 300 wide leaves 284 inside the margins, then 214 for the rows. Full
// rows need 30 + 3 * 28 = 114 pixels of height inside the margins; with less, the last ones
// shrink, down to 0.
void ClickPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    volume->setBounds (area.removeFromRight (juce::jmin (70, area.getWidth())));
    const int r = area.getWidth();
    active->setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())).withWidth (juce::jmax (0, r - 2)));
    for (auto* c : { &numerator, &denominator, &preroll })
        c->layOut (area.removeFromTop (juce::jmin (28, area.getHeight())), 120);
}

// Thirty steps of 1/30 add up to the 1.0 that sliderValueChanged passes with a minus sign, at 33
// ms each about one second.
void ClickPanel::timerCallback() { volume->decayHighlight (1.0f / 30.0f); }

void ClickPanel::sliderValueChanged (juce::Slider* slider)
{
    if (!editable || slider != volume->slider.get())
        return;
    // A negative amount lights the fader instead of fading it.
    volume->decayHighlight (-1.0f);
    volume->valueLabel->setText (juce::String ((int) slider->getValue()), juce::dontSendNotification);
    setValue (Click_Volume, static_cast<int> (slider->getValue()));
}

void ClickPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (!editable || box->getSelectedId() <= 0)
        return;
    // The stored number is the box id less one: id 4 is stored as 3, and onDataChanged shows 3 as
    // id 4 again. This leaves id 0 free for an empty box.
    const std::pair<LabeledComboBox*, juce::Identifier> bound[] = { { &numerator, Click_Numerator },
                                                                    { &denominator, Click_Denominator },
                                                                    { &preroll, Click_Preroll } };
    for (const auto& [combo, id] : bound)
        if (combo->box.get() == box)
            setValue (id, box->getSelectedId() - 1);
}

void ClickPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id == Click_Enabled)
        active->setToggleState (value != 0, juce::dontSendNotification);
    else if (id == Click_Numerator)
        numerator.show (value + 1);
    else if (id == Click_Denominator)
        denominator.show (value + 1);
    else if (id == Click_Preroll)
        preroll.show (value + 1);
    else if (id == Click_Volume)
    {
        // Moves the fader without lighting it, and without writing back.
        const int shown = juce::jlimit (0, 127, value);
        volume->valueLabel->setText (juce::String (shown), juce::dontSendNotification);
        // getThumbBeingDragged is -1 when no thumb is held. During a drag the fader stays with the
        // mouse, while the label above still takes the incoming value.
        if (volume->slider->getThumbBeingDragged() < 0)
            volume->slider->setValue (shown, juce::dontSendNotification);
    }
}

//==============================================================================
SequencerConfigPanel::SequencerConfigPanel (KorrimAudioProcessor& processor, MachineDataObject& globals, bool canEdit)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &globals, {}), editable (canEdit)
{
    quantize = std::make_unique<LabeledOnOffButton> ("Quantize live recording");
    kitReload = std::make_unique<LabeledOnOffButton> ("Kit reload on pattern change");
    for (auto* t : { quantize.get(), kitReload.get() })
    {
        addAndMakeVisible (*t);
        t->addListener (this);
        setEditable (*t, editable);
    }
    addIds ({ Globals_KitReloadOnKitChange, Globals_QuantizedLiveRecord });
}

SequencerConfigPanel::~SequencerConfigPanel()
{
    quantize->removeListener (this);
    kitReload->removeListener (this);
}

void SequencerConfigPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    quantize->setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
    kitReload->setBounds (area.removeFromTop (juce::jmin (30, area.getHeight())));
}

// Writes 1 or 0, whereas onDataChanged shows any value other than 0 as on.
void SequencerConfigPanel::buttonClicked (juce::Button* button)
{
    if (!editable)
        return;
    if (button == quantize.get())
        setValue (Globals_QuantizedLiveRecord, button->getToggleState() ? 1 : 0);
    else if (button == kitReload.get())
        setValue (Globals_KitReloadOnKitChange, button->getToggleState() ? 1 : 0);
}

void SequencerConfigPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id == Globals_QuantizedLiveRecord)
        quantize->setToggleState (value != 0, juce::dontSendNotification);
    else if (id == Globals_KitReloadOnKitChange)
        kitReload->setToggleState (value != 0, juce::dontSendNotification);
}
} // namespace Korrim
