/*
 * Binds knobs, send sliders and a velocity selector to one sound and to the kit. Device values
 * come in through onDataChanged and onKitDataChanged and are shown without notification; edits
 * come in through the slider, knob and selector callbacks and go out through setValue. The track
 * level belongs to the kit, so it travels through kitListener, while the other parameters use the
 * sound listener inherited from SoundPage. No parameter is followed until setParameterIds has been
 * called. A timer fades the highlights of sliders and knobs.
 */
#include "gui_vessik/SoundMixerPanel.h"

#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int menuMask = 0x3e00;
} // namespace

// Starts with an empty id list, because the track level id is known only when setParameterIds adds
// it.
SoundMixerPanel::KitListener::KitListener (VessikAudioProcessor& p, SoundMixerPanel& owner)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &p.getVessikInterface().getKit(), {}), page (owner)
{
}

// A null sound is accepted: the track index falls back to 0, and the page then gets track number
// 1, since track numbers count from one.
SoundMixerPanel::SoundMixerPanel (VessikAudioProcessor& p, Sound* sound)
    : SoundPage (p, sound, (sound != nullptr ? sound->getTrackIndex() : 0) + 1, menuMask),
      trackIndex (sound != nullptr ? sound->getTrackIndex() : 0),
      kitObject (p.getVessikInterface().getKit()),
      kitListener (p, *this)
{
    setUpKnob (panKnob, *this, "Positions the Sound of the synth track in the stereo field.");
    setUpKnob (accentKnob, *this,
               "Accent impacts the volume and filter envelope behavior when a note is trigged. Set which notes to accent on the step "
               "sequencer (Accent page).");
    setUpKnob (ampVolumeKnob, *this, "Sets the volume of the sound. This parameter is separate from the Track gain level.");
    setUpKnob (trackLevelKnob, *this,
               "Sets the Track volume. This control can also be found on the Level Mixer (Kit general settings page).");

    addAndMakeVisible (velocityCombo);
    velocityCombo.setTooltip ("Selects how the keyboard velocity (Ombrel) or velocity over MIDI affects the volume of the Sound.");
    velocityCombo.addChangeListener (this);

    chorusSlider.setRange (0.0, 127.0, 1.0);
    const std::pair<DrawnRotarySlider*, const char*> sends[] = {
        { &chorusSlider, "Sets the synth track signal level that will be sent to the Glissane Chorus effect." },
        { &delaySlider, "Sets the synth track signal level that will be sent to the Divedovir Delay effect." },
        { &reverbSlider, "Sets the synth track signal level that will be sent to the Umbrafold Reverb effect." },
    };
    for (const auto& [slider, tooltip] : sends)
    {
        addAndMakeVisible (*slider);
        slider->setTooltip (tooltip);
        slider->addListener (this);
    }
    // The Chorus slider keeps its own mouse-wheel setting.
    delaySlider.referToValue (p.getPreferences().getSliderMouseWheelValue());
    reverbSlider.referToValue (p.getPreferences().getSliderMouseWheelValue());

    for (auto* caption : { &panCaption, &accentCaption, &velocityCaption, &chorusCaption, &delayCaption, &reverbCaption, &ampVolumeCaption,
                           &trackLevelCaption })
        setUpCaption (*caption);

    startTimer (timerIntervalMs);
}

SoundMixerPanel::~SoundMixerPanel()
{
    // Stopped first, so that no fade step runs while the controls are being unhooked.
    stopTimer();
    velocityCombo.removeChangeListener (this);
    for (auto* slider : { static_cast<juce::Slider*> (&chorusSlider), static_cast<juce::Slider*> (&delaySlider),
                          static_cast<juce::Slider*> (&reverbSlider) })
        slider->removeListener (this);
    // fadingKnobs holds the knobs given to setUpKnob, so this loop undoes the addListener calls
    // made there.
    for (auto* knob : fadingKnobs)
        knob->removeListener (this);
}

void SoundMixerPanel::setParameterIds (const juce::Identifier& chorusSend, const juce::Identifier& delaySend,
                                       const juce::Identifier& reverbSend, const juce::Identifier& ampVolume,
                                       const juce::Identifier& trackLevel)
{
    // The ids are stored before they are registered, because onDataChanged finds the control for a
    // value by comparing with these members.
    chorusId = chorusSend;
    delayId = delaySend;
    reverbId = reverbSend;
    ampVolumeId = ampVolume;
    trackLevelId = trackLevel;

    addIds ({ chorusId, delayId, reverbId, ampVolumeId, Sound_VelocityVolMode, Sound_AccentLevel, Sound_AmpPan });
    kitListener.addIds ({ trackLevelId });

    setDoubleClickDefault (chorusSlider, chorusId, Encoding::unipolar);
    setDoubleClickDefault (delaySlider, delayId, Encoding::unipolar);
    setDoubleClickDefault (reverbSlider, reverbId, Encoding::unipolar);
    setDoubleClickDefault (ampVolumeKnob, ampVolumeId, Encoding::unipolar);
    // The track level default is asked of the kit; setDoubleClickDefault would ask the sound. A
    // device default of 25600 becomes 100 on the knob.
    int v = 0;
    if (!trackLevelId.isNull() && kitObject.getDefaultValue (trackLevelId, v))
        trackLevelKnob.setDoubleClickReturnValue (true, fromDevice (Encoding::unipolar, v));
}

DrawnRotarySlider* SoundMixerPanel::sendSliderOf (const juce::Identifier& id)
{
    // Tested first because a send id that has not been set is null too and would compare equal to
    // a null argument.
    if (id.isNull())
        return nullptr;
    if (id == chorusId)
        return &chorusSlider;
    if (id == delayId)
        return &delaySlider;
    if (id == reverbId)
        return &reverbSlider;
    return nullptr;
}

void SoundMixerPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    // The control value sits in the high byte: 16384 gives 64, which the pan knob shows as 0 after
    // its offset of 64. The velocity mode is a plain number and uses v unshifted. Without
    // dontSendNotification, each value received would be sent straight back as an edit.
    const int b = v >> 8;
    if (auto* slider = sendSliderOf (id))
        slider->setValueWithHighlight (b, juce::dontSendNotification);
    else if (id == ampVolumeId)
        ampVolumeKnob.setKnobValue (b, juce::dontSendNotification);
    else if (id == Sound_AccentLevel)
        accentKnob.setKnobValue (b, juce::dontSendNotification);
    else if (id == Sound_AmpPan)
        panKnob.setKnobValue (b - 64, juce::dontSendNotification);
    else if (id == Sound_VelocityVolMode)
    {
        velocityCombo.value = v;
        velocityCombo.repaint();
    }
}

void SoundMixerPanel::onKitDataChanged (const juce::Identifier& id, int v)
{
    if (!id.isNull() && id == trackLevelId)
        trackLevelKnob.setKnobValue (v >> 8, juce::dontSendNotification);
}

void SoundMixerPanel::sliderValueChanged (juce::Slider* slider)
{
    // Pairs hold pointers to the id members, so the ids in force at the time of the edit are used.
    // A slider at 100 sends 25600.
    const std::pair<DrawnRotarySlider*, const juce::Identifier*> sends[] = {
        { &chorusSlider, &chorusId },
        { &delaySlider, &delayId },
        { &reverbSlider, &reverbId },
    };
    for (const auto& [s, id] : sends)
        if (slider == s)
        {
            s->decayHighlight (-1.0f);
            setValue (*id, toDevice (Encoding::unipolar, s->getValue()));
        }
}

void SoundMixerPanel::knobValueChanged (BaseKnob& knob, double x)
{
    raiseHighlight (knob);
    // The cast drops any fraction towards zero. Pan is the one bipolar knob here: -64 is sent as 0
    // and the centre, 0, as 16384.
    const int a = static_cast<int> (x);
    if (&knob == &accentKnob)
        setValue (Sound_AccentLevel, toDevice (Encoding::unipolar, a));
    else if (&knob == &panKnob)
        setValue (Sound_AmpPan, toDevice (Encoding::bipolar, a));
    else if (&knob == &ampVolumeKnob)
        setValue (ampVolumeId, toDevice (Encoding::unipolar, a));
    else if (&knob == &trackLevelKnob)
        kitListener.setValue (trackLevelId, toDevice (Encoding::unipolar, a));
}

void SoundMixerPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &velocityCombo)
        setValue (Sound_VelocityVolMode, velocityCombo.value);
}

// A highlight below zero means there is nothing left to fade, so idle sliders cost no repaint.
// Returns how many sliders were repainted in this step.
int SoundMixerPanel::fadeSliderHighlights()
{
    int repainted = 0;
    for (auto* slider : { static_cast<DrawnRotarySlider*> (&chorusSlider), static_cast<DrawnRotarySlider*> (&delaySlider),
                          static_cast<DrawnRotarySlider*> (&reverbSlider) })
        if (slider->highlight >= 0.0f)
        {
            slider->decayHighlight (highlightStep);
            slider->repaint();
            ++repainted;
        }
    return repainted;
}

void SoundMixerPanel::timerCallback()
{
    fadeSliderHighlights();
    fadeHighlights();
}

// Uses the double-click value as the default. The notification is synchronous and wanted here,
// unlike for device values, because the listener callbacks are what send the new value on. Ids
// without a branch are ignored.
void SoundMixerPanel::resetToDefault (const juce::Identifier& id)
{
    if (auto* slider = sendSliderOf (id))
        slider->setValueWithHighlight (slider->getDoubleClickReturnValue(), juce::sendNotificationSync);
    else if (!id.isNull() && id == ampVolumeId)
        ampVolumeKnob.setKnobValue (ampVolumeKnob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    else if (id == Sound_AmpPan)
        panKnob.setKnobValue (panKnob.getDoubleClickReturnValue(), juce::sendNotificationSync);
}

std::vector<RightClickTarget> SoundMixerPanel::rightClickTargets() const
{
    // Accent, velocity mode and track level have no entry, so a right click on them finds no
    // target and opens no menu.
    return {
        { targetArea (chorusSlider), chorusId },     { targetArea (delaySlider), delayId },  { targetArea (reverbSlider), reverbId },
        { targetArea (ampVolumeKnob), ampVolumeId }, { targetArea (panKnob), Sound_AmpPan },
    };
}

void SoundMixerPanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16);
    // Controls start at y 42 and leave 8 pixels below, hence the 50. In a panel too low for that,
    // the height becomes 0 rather than negative.
    const int knobHeight = juce::jlimit (0, 54, getHeight() - 50);
    const int sliderHeight = juce::jlimit (0, 57, getHeight() - 50);
    const int captionHeight = juce::jlimit (0, 20, getHeight() - 22);
    int x = 8;
    // Hands out columns from left to right and never goes beyond 8 + w, so a narrow panel shrinks
    // the last columns first. At width 500, w is 484 and an eighth is 60; the first seven columns
    // use 466, which leaves 18 of the wanted 62 for the track level. All columns get their full
    // width from a panel width of 560.
    const auto take = [&x, w] (int want)
    {
        const int got = juce::jlimit (0, want, 8 + w - x);
        const int at = x;
        x += got;
        return std::pair<int, int> { at, got };
    };
    const auto column = [&] (int want, juce::Label& caption)
    {
        const auto c = take (want);
        caption.setBounds (box (c.first, 22, c.second, captionHeight));
        return c;
    };
    const int eighth = w / 8;
    auto c = column (eighth, panCaption);
    panKnob.setBounds (box (c.first, 42, c.second, knobHeight));
    c = column (eighth, accentCaption);
    accentKnob.setBounds (box (c.first, 42, c.second, knobHeight));
    c = column (98, velocityCaption);
    // Centres the selector in its column: a full 98 pixel column puts the 52 pixel box 23 pixels
    // in.
    velocityCombo.setBounds (box (c.first + (c.second - 52) / 2, 27 + (getHeight() - 71) / 2, juce::jmin (52, c.second), 21));
    c = column (62, chorusCaption);
    chorusSlider.setBounds (box (c.first, 42, c.second, sliderHeight));
    c = column (62, delayCaption);
    delaySlider.setBounds (box (c.first, 42, c.second, sliderHeight));
    c = column (62, reverbCaption);
    reverbSlider.setBounds (box (c.first + 2, 42, c.second - 4, sliderHeight));
    c = column (62, ampVolumeCaption);
    ampVolumeKnob.setBounds (box (c.first, 42, c.second, knobHeight));
    c = column (62, trackLevelCaption);
    trackLevelKnob.setBounds (box (c.first, 42, c.second, knobHeight));
}
} // namespace Vessik
