#include "gui_vessik/OscillatorTunePanel.h"

#include "vessik_model/Sound.h"

#include <cmath>

namespace Vessik
{
namespace
{
constexpr int lowestTune = 128, highestTune = 32638;
constexpr int displayStripHeight = 20;
constexpr int menuMask = 0x3e00;

int trackNumberOf (const Sound* sound) { return sound != nullptr ? sound->getTrackIndex() + 1 : 1; }
} // namespace

int encodeTune (int coarse, int fine) noexcept { return 16384 + coarse * 256 + fine * 2; }

Tune decodeTune (int tune) noexcept
{
    const int t = juce::jlimit (lowestTune, highestTune, tune) - lowestTune;
    const double quotient = t / 256.0;
    const double fraction = quotient - std::floor (quotient);
    return { t / 256 - 63, (int) std::floor (fraction * 128.0 - 64.0) };
}

OscillatorTunePanel::OscillatorTunePanel (VessikAudioProcessor& p, Sound* sound, bool feedbackMode)
    : SoundPage (p, sound, trackNumberOf (sound), menuMask), waveformRow (feedbackMode), display (feedbackMode)
{
    addAndMakeVisible (waveformRow);
    waveformRow.addChangeListener (this);
    addAndMakeVisible (display);
    display.setTooltip ("Click and drag horizontally to change pulse width.");
    display.addListener (this);
    addAndMakeVisible (subRow);
    subRow.buttonBounds = { 0, 0, 38, 20 };
    subRow.addChangeListener (this);

    coarseKnob.setComponentID ("CoarseTune");
    coarseKnob.setRange (-63.0, 63.0, 1.0);
    setUpKnob (coarseKnob, *this, "Sets the pitch of the oscillator in semitones.");
    setUpKnob (fineKnob, *this, "Fine tunes the pitch of the oscillator.");
    setUpKnob (detuneKnob, *this,
               "Offsets the frequency of the oscillator by a certain number of hertz (unlike Fine Tune, which adjusts the pitch in "
               "cents). This enables more detune in the bass notes, and allows a different kind of chorus.");
    setUpKnob (pulseWidthKnob, *this,
               "Adjusts the shape of the selected oscillator waveform. The center position gives the default shape of the waveform. "
               "All four waveforms have adjustable shapes.");
    setUpKnob (pwmSpeedKnob, *this,
               "Sets the speed of the pulsewidth modulation of the oscillator. This is used to modulate the shape of the waveform.");
    setUpKnob (pwmDepthKnob, *this, "Sets the depth of pulsewidth modulation. Use this to add subtle or drastic motion to the sound.");
    setUpKnob (levelKnob, *this,
               "Sets the oscillator level. Normal level is 100. The sound can get dirtier at higher levels; lower levels produce a "
               "cleaner signal through the filters, and also makes filter resonance more pronounced.");

    const std::pair<LabeledOnOffButton*, const char*> buttons[] = {
        { &keytrackButton, "Sets the oscillator pitch to follow the notes played or sequenced. The pitch is constant when set to off." },
        { &amButton, "The signal of one oscillator is switched on/off (multiplied) by the pulse wave of the second oscillator. This "
                     "introduces new harmonics with frequencies being the sum and difference frequencies of the harmonics of the two "
                     "oscillators." },
    };
    for (const auto& [b, tooltip] : buttons)
    {
        addAndMakeVisible (*b);
        b->vertical = true;
        b->setTooltip (tooltip);
        b->addListener (this);
    }

    for (auto* caption :
         { &coarseCaption, &fineCaption, &detuneCaption, &pulseWidthCaption, &pwmSpeedCaption, &pwmDepthCaption, &levelCaption })
        setUpCaption (*caption);

    startTimer (timerIntervalMs);
}

OscillatorTunePanel::~OscillatorTunePanel()
{
    stopTimer();
    waveformRow.removeChangeListener (this);
    subRow.removeChangeListener (this);
    display.removeListener (this);
    for (auto* b : { &keytrackButton, &amButton })
        b->removeListener (this);
    for (auto* knob : fadingKnobs)
        knob->removeListener (this);
}

void OscillatorTunePanel::setParameterIds (const juce::Identifier& level, const juce::Identifier& tune, const juce::Identifier& waveform,
                                           const juce::Identifier& pulseWidth, const juce::Identifier& subOscillator,
                                           const juce::Identifier& detune, const juce::Identifier& pitchModulation,
                                           const juce::Identifier& am, const juce::Identifier& keytrack, const juce::Identifier& pwmSpeed,
                                           const juce::Identifier& pwmDepth)
{
    levelId = level;
    tuneId = tune;
    waveformId = waveform;
    pulseWidthId = pulseWidth;
    subOscillatorId = subOscillator;
    detuneId = detune;
    pitchModId = pitchModulation;
    amId = am;
    keytrackId = keytrack;
    pwmSpeedId = pwmSpeed;
    pwmDepthId = pwmDepth;

    setDoubleClickDefault (levelKnob, levelId, Encoding::unipolar);
    setDoubleClickDefault (detuneKnob, detuneId, Encoding::bipolar);
    int tuneDefault = 0;
    if (object != nullptr && !tuneId.isNull() && object->getDefaultValue (tuneId, tuneDefault))
    {
        coarseKnob.setDoubleClickReturnValue (true, tuneDefault / 256 - 64);
        fineKnob.setDoubleClickReturnValue (true, 0.0);
    }

    addIds ({ levelId, tuneId, waveformId, pulseWidthId, subOscillatorId, detuneId, pitchModId, amId, keytrackId, pwmSpeedId, pwmDepthId });
}

void OscillatorTunePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    const int b = v >> 8;
    if (id == levelId)
        levelKnob.setKnobValue (b, juce::dontSendNotification);
    else if (id == detuneId)
        detuneKnob.setKnobValue (b - 64, juce::dontSendNotification);
    else if (id == pwmSpeedId)
        pwmSpeedKnob.setKnobValue (b, juce::dontSendNotification);
    else if (id == pwmDepthId)
        pwmDepthKnob.setKnobValue (b, juce::dontSendNotification);
    else if (id == tuneId)
    {
        const auto t = decodeTune (v);
        coarseKnob.setKnobValue (t.coarse, juce::dontSendNotification);
        fineKnob.setKnobValue (t.fine, juce::dontSendNotification);
    }
    else if (id == pulseWidthId)
    {
        display.setValue (b - 64);
        pulseWidthKnob.setKnobValue (b - 64, juce::dontSendNotification);
    }
    else if (id == subOscillatorId)
    {
        subRow.selectedIndex = b;
        for (int i = 0; i < subRow.getNumButtons(); ++i)
            if (auto* choice = subRow.getChoice (i))
                choice->setToggleState (i == b, juce::dontSendNotification);
    }
    else if (id == waveformId)
    {
        display.setWaveform (b);
        display.repaint();
        if (v >= 0 && b < SelectOscillatorWaveform::numWaveforms)
            waveformRow.setSelectedIndex (b);
    }
    else if (id == amId)
        amButton.setToggleState (v > 255, juce::dontSendNotification);
    else if (id == keytrackId)
        keytrackButton.setToggleState (v > 255, juce::dontSendNotification);
}

void OscillatorTunePanel::writeTune() { setValue (tuneId, encodeTune ((int) coarseKnob.getValue(), (int) fineKnob.getValue())); }

void OscillatorTunePanel::knobValueChanged (BaseKnob& knob, double x)
{
    raiseHighlight (knob);
    const int a = static_cast<int> (x);
    if (&knob == &coarseKnob || &knob == &fineKnob)
        writeTune();
    else if (&knob == &detuneKnob)
        setValue (detuneId, toDevice (Encoding::bipolar, a));
    else if (&knob == &pulseWidthKnob)
    {
        display.setValue (a);
        setValue (pulseWidthId, toDevice (Encoding::bipolar, a));
    }
    else if (&knob == &pwmSpeedKnob)
        setValue (pwmSpeedId, toDevice (Encoding::unipolar, a));
    else if (&knob == &pwmDepthKnob)
        setValue (pwmDepthId, toDevice (Encoding::unipolar, a));
    else if (&knob == &levelKnob)
        setValue (levelId, toDevice (Encoding::unipolar, levelKnob.getValue()));
}

void OscillatorTunePanel::oscillatorValueChanged (OscillatorSelector*, int a)
{
    pulseWidthKnob.setKnobValue (a, juce::dontSendNotification);
    setValue (pulseWidthId, toDevice (Encoding::bipolar, a));
}

void OscillatorTunePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &subRow)
        setValue (subOscillatorId, toDevice (Encoding::unipolar, subRow.selectedIndex));
    else if (&source == &waveformRow)
    {
        const int w = waveformRow.getSelectedIndex();
        display.setWaveform (w);
        display.repaint();
        setValue (waveformId, toDevice (Encoding::unipolar, w));
    }
}

void OscillatorTunePanel::buttonClicked (juce::Button* b)
{
    if (b == &keytrackButton)
        setValue (keytrackId, keytrackButton.getToggleState() ? 256 : 0);
    else if (b == &amButton)
        setValue (amId, amButton.getToggleState() ? 256 : 0);
}

std::vector<RightClickTarget> OscillatorTunePanel::rightClickTargets() const
{
    const auto d = targetArea (display);
    const int strip = juce::jmin (displayStripHeight, d.getHeight());
    return {
        { targetArea (coarseKnob), pitchModId },   { targetArea (fineKnob), pitchModId },     { targetArea (detuneKnob), detuneId },
        { targetArea (subRow), subOscillatorId },  { targetArea (levelKnob), levelId },       { targetArea (pulseWidthKnob), pulseWidthId },
        { targetArea (pwmSpeedKnob), pwmSpeedId }, { targetArea (pwmDepthKnob), pwmDepthId }, { targetArea (keytrackButton), keytrackId },
        { targetArea (amButton), amId },           { d.withHeight (strip), waveformId },      { d.withTrimmedTop (strip), pulseWidthId },
    };
}

juce::Rectangle<int> OscillatorTunePanel::backdropArea() const
{
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16), h = nonNegative (getHeight() - 16);
    return PageLayout::box (8, 8, juce::jmin (w, 188), h);
}

void OscillatorTunePanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16), h = nonNegative (getHeight() - 16);
    const int left = juce::jmin (w, 188);
    const int bottom = 8 + h;

    waveformRow.setBounds (box (8, 8, left, juce::jmin (h, 20)));
    subRow.setBounds (box (12, 8 + h - 20, left - 4, juce::jmin (h, 20)));
    display.setBounds (box (16, 28, left - 16, h - 40));

    const int x0 = 8 + left, right = w - left;
    const auto heightFrom = [bottom] (int top, int want) { return juce::jlimit (0, want, bottom - top); };
    constexpr int captionTop = 14, knobTop = 34;

    const int levelWidth = juce::jmin (right, 56);
    const int levelX = 8 + w - levelWidth;
    levelCaption.setBounds (box (levelX, captionTop, levelWidth, heightFrom (captionTop, 20)));
    levelKnob.setBounds (box (levelX, knobTop, levelWidth, heightFrom (knobTop, 54)));

    const std::pair<juce::Label*, BaseKnob*> columns[] = {
        { &coarseCaption, &coarseKnob },         { &fineCaption, &fineKnob },         { &detuneCaption, &detuneKnob },
        { &pulseWidthCaption, &pulseWidthKnob }, { &pwmSpeedCaption, &pwmSpeedKnob }, { &pwmDepthCaption, &pwmDepthKnob },
    };
    int x = x0 + 12;
    const auto take = [&x, levelX]
    {
        const int got = juce::jlimit (0, 78, levelX - x);
        const int at = x;
        x += got;
        return std::pair<int, int> { at, got };
    };
    for (const auto& [caption, knob] : columns)
    {
        const auto [at, width] = take();
        caption->setBounds (box (at, captionTop, width, heightFrom (captionTop, 20)));
        knob->setBounds (box (at, knobTop, width, heightFrom (knobTop, 54)));
    }
    for (auto* b : { &keytrackButton, &amButton })
    {
        const auto [at, width] = take();
        b->setBounds (box (at, captionTop, width, heightFrom (captionTop, 54)));
    }
}
} // namespace Vessik
