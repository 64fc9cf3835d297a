/*
 * Shows and edits the FM synthesis settings of one track's sound. Stored numbers arrive in
 * onDataChanged, which spreads each one over its controls and display bar; user changes arrive in
 * the slider, button, broadcaster and knob callbacks, which update related controls and store the
 * number with setValue. Several parameters have two or three controls, so each path converts
 * between their units and the stored one in the same way. A timer separately refreshes the
 * modulation ranges on the bars. Painting and layout use matching fixed coordinates, which have to
 * change together.
 */
#include "gui_faltrum/SynthPanel.h"

#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "gui_faltrum/ModulationRanges.h"
#include "gui_faltrum/RatioTexts.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <cmath>

namespace Faltrum
{
namespace
{
constexpr int pageHue = 10;
// The stored harmonics number that the box shows as 0. Its range of -6656 to 6656 therefore covers
// stored numbers from 9472 to 22784.
constexpr int harmonicsCentre = 16128;

// Adds a shared range to a control's own one, end by end, and lifts the top to the bottom if it
// falls below: (2, 5) with (1, -4) gives 3 and 1, returned as (3, 3).
std::pair<float, float> withMacro (std::pair<float, float> o, std::pair<float, float> s)
{
    const float low = o.first + s.first;
    return { low, std::max (o.second + s.second, low) };
}

const juce::String trigTooltip ("Envelope trig sets the trig behavior of the operator envelopes. The envelopes can be either triggered "
                                "or gated - making it either an ADE (Attack Decay End) or an ASDE (Attack Sustain Decay End) envelope.");
} // namespace

//==============================================================================
SynthPanel::PhaseReset::PhaseReset()
{
    // The order is the stored number: a button's index is what the panel writes, shifted left by
    // 8.
    const char* texts[numChoices] = { "OFF", "ALL", "C", "A+B", "A+B2" };
    for (int i = 0; i < numChoices; ++i)
    {
        auto& b = buttons[(std::size_t) i];
        b = std::make_unique<ColorfulActionButton> (texts[i], juce::String());
        b->setRadioGroupId (1, juce::dontSendNotification);
        b->setClickingTogglesState (true);
        b->setHue (pageHue);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    // Lights the first choice silently, so it is not reported as one made by the user.
    buttons[0]->setToggleState (true, juce::dontSendNotification);
}

SynthPanel::PhaseReset::~PhaseReset()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// Shows a choice that came from the data. The toggle is silent, so no change message follows and
// nothing is written back. A number outside 0 to numChoices - 1 leaves the current choice
// standing.
void SynthPanel::PhaseReset::selectFromData (int n)
{
    if (n == selectedIndex || n < 0 || n >= numChoices)
        return;
    selectedIndex = n;
    buttons[(std::size_t) n]->setToggleState (true, juce::dontSendNotification);
}

void SynthPanel::PhaseReset::buttonClicked (juce::Button* clicked)
{
    // The group turning the old choice off reports that button too: only the one now on counts.
    for (int i = 0; i < numChoices; ++i)
        if (buttons[(std::size_t) i].get() == clicked && clicked->getToggleState())
        {
            // Set before the message goes out, because SynthPanel::sourceUpdated reads the choice
            // from here.
            selectedIndex = i;
            sendChangeMessage();
            return;
        }
}

void SynthPanel::PhaseReset::resized()
{
    const int w = getWidth(), h = getHeight();
    // The first button spans the top row and the other four share a centred strip of 4 * 32 = 128
    // px. At 142 by 40 they start at x 7, 39, 71 and 103, all at y 20.
    const int top = std::min (h, 20);
    buttons[0]->setBounds (0, 0, w, top);
    const int y = top + (h - top - 20) / 2;
    for (int i = 1; i < numChoices; ++i)
        buttons[(std::size_t) i]->setBounds ((w - 128) / 2 + 32 * (i - 1), y, 32, 20);
}

//==============================================================================
SynthPanel::SynthPanel (FaltrumAudioProcessor& p, Sound& s, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &s, {}),
      processor (p),
      sound (s),
      trackIndex (track),
      menu (&p.getKit(), 0xffff, track)
{
    hue = pageHue;
    const auto* lf = LookAndFeelZandorix::from (*this);
    // Without the expected look and feel the default shades are used, so the page can still be
    // built.
    const auto shades = lf != nullptr ? lf->getHueShades (pageHue) : HueShades {};

    for (auto* heading : { &algorithmHeading, &ratiosHeading, &offsetHeading, &envA.heading, &envB.heading })
    {
        heading->setJustificationType (juce::Justification::centredBottom);
        heading->setColour (SmallLabel::textColourId, shades.bright);
        addAndMakeVisible (*heading);
    }
    envA.heading.setText ("Envelope Operator A", juce::dontSendNotification);
    envB.heading.setText ("Envelope Operator B", juce::dontSendNotification);

    // The labels run from 1 to 8 while the selected index runs from 0 to 7; the index is what gets
    // stored.
    for (int i = 1; i <= 8; ++i)
        algorithmSelector.addButton (juce::String (i));
    algorithmSelector.setButtonGap (0);
    // Eight buttons of 19 px fill the 152 px that resized gives the selector.
    algorithmSelector.buttonBounds = { 0, 0, 19, 20 };
    algorithmSelector.addChangeListener (this);
    addAndMakeVisible (algorithmSelector);
    addAndMakeVisible (algorithmViewer);
    nextArrow.setTooltip ("Go to next algorithm.");
    previousArrow.setTooltip ("Go to previous algorithm.");
    for (auto* arrow : { &previousArrow, &nextArrow })
    {
        arrow->addListener (this);
        addAndMakeVisible (*arrow);
    }

    // Bars are for display. The page does not listen to them, so setting one does not lead to
    // sliderValueChanged.
    auto addBar = [this, &shades] (ModulationSlider& bar, double minimum, double maximum)
    {
        bar.setRange (minimum, maximum);
        bar.setMarkerColour (shades.darkest);
        addAndMakeVisible (bar);
    };
    // The page's signed boxes (harmonics, mix) show no "+" before their non-negative values.
    for (auto* box : { (TextBoxSlider*) &harmonicsBox, &mixBox })
        box->showPlusSign = false;
    // The listener is attached after the range is set, so bringing a box into its range cannot
    // write to the sound.
    auto addBox = [this] (juce::Slider& box, double minimum, double maximum, double step, const juce::String& tooltip)
    {
        box.setRange (minimum, maximum, step);
        box.setTooltip (tooltip);
        box.addListener (this);
        addAndMakeVisible (box);
    };
    for (auto* label : { &cRatioLabel, &aRatioLabel, &b1RatioLabel, &b2RatioLabel, &cOffsetLabel, &aOffsetLabel, &b1OffsetLabel,
                         &b2OffsetLabel, &harmonicsLabel, &detuneLabel, &feedbackLabel, &mixLabel, &phaseResetLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*label);
    }

    // JUCE refreshes a slider's text when its range is set, so the text functions are assigned
    // before addBox. Ratio A needs its own function because it has 36 steps where the others have
    // 19.
    cRatio.textFromValueFunction = ratioValueToText;
    aRatio.textFromValueFunction = ratioAValueToText;
    b1Ratio.textFromValueFunction = ratioValueToText;
    b2Ratio.textFromValueFunction = ratioValueToText;
    addBox (cRatio, 0, 18, 1, "Ratio of the Carry signal.");
    addBox (aRatio, 0, 35, 1, "Ratio of A signal.");
    addBox (b1Ratio, 0, 18, 1, "Ratio of B1 signal. Parameter affects B2.");
    addBox (b2Ratio, 0, 18, 1, "Ratio of B2 signals. Parameter affects B1.");
    addBar (cRatioBar, 0, 18);
    addBar (aRatioBar, 0, 35);
    addBar (b1RatioBar, 0, 18);
    addBar (b2RatioBar, 0, 18);

    // Offset boxes hold the stored number unchanged; only their text is converted.
    for (auto* box : { &cOffset, &aOffset, &b1Offset, &b2Offset })
    {
        box->textFromValueFunction = ratioOffsetToText;
        box->useWideBox();
        addBox (*box, 0, 32766, 1, {});
    }
    for (auto* bar : { &cOffsetBar, &aOffsetBar, &b1OffsetBar, &b2OffsetBar })
        addBar (*bar, 0, 32766);

    // These three report through harmonicsChanged, detuneChanged and feedbackChanged rather than
    // sliderValueChanged. Harmonics and detune work in units of 256 stored steps, while their
    // boxes count single steps.
    harmonics.addListener (this);
    detune.addListener (this);
    feedback.addListener (this);
    feedback.setHue (pageHue);
    addAndMakeVisible (harmonics);
    addAndMakeVisible (detune);
    addAndMakeVisible (feedback);
    harmonicsBox.useWideBox();
    detuneBox.useWideBox();
    // A step of 0 leaves the harmonics box continuous. Its limit of 6656 is 26 * 256, so it
    // corresponds to -26 to 26 on the harmonics control; 32512 is 127 * 256 for detune.
    addBox (harmonicsBox, -6656, 6656, 0, "Harmonic content.");
    addBox (detuneBox, 0, 32512, 1, "Detune.");
    addBox (feedbackBox, 0, 127, 1, "Feedback.");
    addBar (harmonicsBar, -6656, 6656);
    addBar (detuneBar, 0, 32512);
    addBar (feedbackBar, 0, 127);

    setUpEnvelope (envA, "A", "1");
    setUpEnvelope (envB, "B", "2");

    // Two controls for one number, with the same range; sliderValueChanged copies each into the
    // other.
    addBox (mixSlider, -64, 63, 1, "Mix X and Y path.");
    addBox (mixBox, -64, 63, 1, "Mix X and Y path.");
    addBar (mixBar, -64, 63);

    phaseReset.addChangeListener (this);
    addAndMakeVisible (phaseReset);

    // The true also delivers presses on nested children, so a single mouseDown can serve the
    // right-click menu of the whole page.
    addMouseListener (this, true);
    setHue (pageHue);
    // Refreshes the modulation ranges about 30 times a second.
    startTimer (33);
}

// Makes an Envelope stand for operator A or B by filling in its parameter ids and modulation
// numbers; after that, the callbacks treat both alike in one loop. It has to run before
// bindParameters and the first timer tick, which read them. Any op other than "A" gives the B set.
void SynthPanel::setUpEnvelope (Envelope& e, const char* op, const char* number)
{
    const auto* lf = LookAndFeelZandorix::from (*this);
    const auto shades = lf != nullptr ? lf->getHueShades (pageHue) : HueShades {};
    const bool isA = juce::String (op) == "A";
    e.attackId = isA ? Sound_FmAAttack : Sound_FmBAttack;
    e.decayId = isA ? Sound_FmADecay : Sound_FmBDecay;
    e.endId = isA ? Sound_FmAEnd : Sound_FmBEnd;
    e.levelId = isA ? Sound_FmALevel : Sound_FmBLevel;
    e.delayId = isA ? Sound_FmADelay : Sound_FmBDelay;
    e.trigId = isA ? Sound_FmATrig : Sound_FmBTrig;
    e.resetId = isA ? Sound_FmAEnvReset : Sound_FmBEnvReset;
    // Passed to readModulation on each timer tick. Attack, decay, end and level are consecutive,
    // 27 to 30 for A and 31 to 34 for B; the delays lie apart at 35 and 38.
    e.attackNumber = isA ? 27 : 31;
    e.decayNumber = isA ? 28 : 32;
    e.endNumber = isA ? 29 : 33;
    e.levelNumber = isA ? 30 : 34;
    e.delayNumber = isA ? 35 : 38;

    // The release stays fixed here. The page edits the graph's attack, decay and sustain, with
    // sustain standing for the End value.
    e.graph.setRelease (127);
    e.graph.setOpaque (false); // the page paints the area behind it
    e.graph.addChangeListener (this);
    addAndMakeVisible (e.graph);

    const juce::String n (number);
    // The level box has to stay fifth: its tooltip is taken from boxes[4] below for the level
    // fader as well.
    const std::pair<TextBoxSlider*, juce::String> boxes[] = {
        { &e.attack, "Attack period of ADE" + n + "." },
        { &e.decay, "Decay period of ADE" + n + "." },
        { &e.end, "End level of ADE" + n + "." },
        { &e.delay, "Delay time of ADE" + n + "." },
        { &e.levelBox, "Level sets the modulation amount from operator " + juce::String (op) + "." },
    };
    for (const auto& [box, tip] : boxes)
    {
        box->setTooltip (tip);
        box->addListener (this);
        addAndMakeVisible (*box);
    }
    e.level.setTooltip (boxes[4].second);
    e.level.addListener (this);
    addAndMakeVisible (e.level);

    e.trig.setTooltip (trigTooltip);
    e.reset.setTooltip ("Sets if the envelope " + juce::String (op) + " should reset or not when retrigged.");
    for (auto* t : { &e.trig, &e.reset })
    {
        t->setClickingTogglesState (true);
        t->addListener (this);
        addAndMakeVisible (*t);
    }
    // Envelope values are stored shifted left by 8, and the bars show the part above that shift, 0
    // to 127.
    for (auto* bar : { &e.attackBar, &e.decayBar, &e.endBar, &e.delayBar, &e.levelBar })
    {
        bar->setRange (0, 127);
        bar->setMarkerColour (shades.darkest);
        addAndMakeVisible (*bar);
    }
    for (auto* label : { &e.attackLabel, &e.decayLabel, &e.endLabel, &e.delayLabel, &e.trigLabel, &e.resetLabel, &e.levelLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*label);
    }
}

SynthPanel::~SynthPanel()
{
    // Stopped first, as timerCallback writes to bars that are about to be destroyed.
    stopTimer();
    removeMouseListener (this);
    algorithmSelector.removeChangeListener (this);
    phaseReset.removeChangeListener (this);
    envA.graph.removeChangeListener (this);
    envB.graph.removeChangeListener (this);
    harmonics.removeListener (this);
    detune.removeListener (this);
    feedback.removeListener (this);
}

//==============================================================================
void SynthPanel::bindParameters()
{
    boundIds = { Sound_FmAlgorithm,   Sound_FmCRatio,      Sound_FmARatio,    Sound_FmBRatio, Sound_RatioOffsetC, Sound_RatioOffsetA,
                 Sound_RatioOffsetB1, Sound_RatioOffsetB2, Sound_FmWaveform,  Sound_FmDetune, Sound_FmFeedback,   Sound_FmMix,
                 Sound_FmAAttack,     Sound_FmADecay,      Sound_FmAEnd,      Sound_FmALevel, Sound_FmADelay,     Sound_FmATrig,
                 Sound_FmAEnvReset,   Sound_FmBAttack,     Sound_FmBDecay,    Sound_FmBEnd,   Sound_FmBLevel,     Sound_FmBDelay,
                 Sound_FmBTrig,       Sound_FmBEnvReset,   Sound_FmPhaseReset };
    addIds (boundIds);

    // Sets where a double-click takes a control, converting the sound's default into the control's
    // unit. The resulting change then runs through sliderValueChanged like any other. A parameter
    // without a default gets no such target.
    auto returnTo = [this] (juce::Slider& s, const juce::Identifier& id, const std::function<double (int)>& convert)
    {
        int d = 0;
        if (sound.getDefaultValue (id, d))
            s.setDoubleClickReturnValue (true, convert (d));
    };
    const auto shifted = [] (int d) { return (double) (d >> 8); };
    const auto raw = [] (int d) { return (double) d; };
    returnTo (cRatio, Sound_FmCRatio, shifted);
    returnTo (aRatio, Sound_FmARatio, shifted);
    // Both B ratios come out of one number, split as in onDataChanged: 124 gives 124 / 38 = 3 for
    // B1 and 62 - 57 = 5 for B2.
    returnTo (b1Ratio, Sound_FmBRatio, [] (int d) { return (double) (d / 38); });
    returnTo (b2Ratio, Sound_FmBRatio, [] (int d) { return (double) (d / 2 - 19 * (d / 38)); });
    returnTo (detuneBox, Sound_FmDetune, raw);
    returnTo (feedbackBox, Sound_FmFeedback, shifted);
    for (auto* e : { &envA, &envB })
    {
        returnTo (e->attack, e->attackId, shifted);
        returnTo (e->decay, e->decayId, shifted);
        returnTo (e->end, e->endId, shifted);
        returnTo (e->delay, e->delayId, shifted);
        returnTo (e->level, e->levelId, shifted);
    }
    // A stored 16384 is 64 after the shift and so a mix of 0, the middle.
    returnTo (mixSlider, Sound_FmMix, [] (int d) { return (double) ((d >> 8) - 64); });
    returnTo (cOffset, Sound_RatioOffsetC, raw);
    returnTo (aOffset, Sound_RatioOffsetA, raw);
    returnTo (b1Offset, Sound_RatioOffsetB1, raw);
    returnTo (b2Offset, Sound_RatioOffsetB2, raw);
    // Zero is harmonicsCentre in stored terms, so a double-click goes to the centre without asking
    // the sound for its default.
    harmonicsBox.setDoubleClickReturnValue (true, 0.0);
}

// No notification flag is needed, since the page does not listen to its bars.
void SynthPanel::showBar (ModulationSlider& bar, double v) { bar.setValue (v); }

// Brings the controls in line with one stored number. The sliders are set silently; otherwise each
// would call sliderValueChanged and write the number back, possibly rounded.
void SynthPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // The step number for parameters stored shifted by 8. The B ratios, offsets, harmonics and
    // detune use all of v instead.
    const int n = v >> 8;
    const auto show = [] (juce::Slider& s, double x) { s.setValue (x, juce::dontSendNotification); };
    if (id == Sound_FmAlgorithm)
    {
        // Clamped, so that a number beyond the known algorithms cannot reach the viewer.
        const int a = juce::jlimit (0, numAlgorithms - 1, n);
        algorithmViewer.showAlgorithm (a);
        // Kept current even when the change came from elsewhere, because the arrow buttons step
        // from this index.
        algorithmSelector.selectedIndex = a;
        for (int i = 0; i < algorithmSelector.getNumButtons(); ++i)
            algorithmSelector.getChoice (i)->setToggleState (i == a, juce::dontSendNotification);
        return;
    }
    const std::tuple<const juce::Identifier*, juce::Slider*, ModulationSlider*> ratios[] = {
        { &Sound_FmCRatio, &cRatio, &cRatioBar },
        { &Sound_FmARatio, &aRatio, &aRatioBar },
    };
    for (auto [rid, control, bar] : ratios)
        if (id == *rid)
        {
            show (*control, n);
            showBar (*bar, n);
            return;
        }
    if (id == Sound_FmBRatio)
    {
        // Reverses writeRatioB. Halving v and taking off 19 per B1 step leaves B2.
        const int b1 = v / 38, b2 = v / 2 - 19 * b1;
        show (b1Ratio, b1);
        show (b2Ratio, b2);
        showBar (b1RatioBar, b1);
        showBar (b2RatioBar, b2);
        return;
    }
    const std::tuple<const juce::Identifier*, juce::Slider*, ModulationSlider*> offsets[] = {
        { &Sound_RatioOffsetC, &cOffset, &cOffsetBar },
        { &Sound_RatioOffsetA, &aOffset, &aOffsetBar },
        { &Sound_RatioOffsetB1, &b1Offset, &b1OffsetBar },
        { &Sound_RatioOffsetB2, &b2Offset, &b2OffsetBar },
    };
    for (auto [oid, box, bar] : offsets)
        if (id == *oid)
        {
            show (*box, v);
            showBar (*bar, v);
            return;
        }
    if (id == Sound_FmWaveform)
    {
        // A stored 16640 gives 512, shown as 512 in the box and on the bar and as 2.0 on the
        // harmonics control.
        const int h = v - harmonicsCentre;
        harmonics.setValue (h / 256.0);
        show (harmonicsBox, h);
        showBar (harmonicsBar, h);
    }
    else if (id == Sound_FmDetune)
    {
        detune.setValue (v / 256.0);
        show (detuneBox, v);
        showBar (detuneBar, v);
    }
    else if (id == Sound_FmFeedback)
    {
        feedback.setValue (n);
        show (feedbackBox, n);
        showBar (feedbackBar, n);
    }
    else if (id == Sound_FmPhaseReset)
        phaseReset.selectFromData (n);
    else if (id == Sound_FmMix)
    {
        // The stored mix counts from 0 and the shown one from -64: 80 after the shift is shown as
        // 16.
        const int m = n - 64;
        showBar (mixBar, m);
        show (mixSlider, m);
        show (mixBox, m);
    }
    else
        for (auto* e : { &envA, &envB })
        {
            // The two envelopes have separate ids, so the pass for the other one matches nothing.
            // These three also feed the graph, unlike delay and level.
            if (id == e->attackId || id == e->decayId || id == e->endId)
            {
                if (id == e->attackId)
                    e->graph.setAttack (n);
                else if (id == e->decayId)
                    e->graph.setDecay (n);
                else
                    e->graph.setSustain (n);
                auto& box = id == e->attackId ? e->attack : (id == e->decayId ? e->decay : e->end);
                auto& bar = id == e->attackId ? e->attackBar : (id == e->decayId ? e->decayBar : e->endBar);
                show (box, n);
                showBar (bar, n);
            }
            else if (id == e->levelId)
            {
                showBar (e->levelBar, n);
                show (e->level, n);
                show (e->levelBox, n);
            }
            else if (id == e->delayId)
            {
                show (e->delay, n);
                showBar (e->delayBar, n);
            }
            else if (id == e->trigId)
                e->trig.setToggleState (v > 0, juce::dontSendNotification);
            else if (id == e->resetId)
                e->reset.setToggleState (v > 0, juce::dontSendNotification);
        }
}

// Finds the envelope a control belongs to by its address. Bars and labels are left out, as the
// page takes no callbacks from them. The null result lets callers go on to other controls.
SynthPanel::Envelope* SynthPanel::envelopeOf (juce::Component* c)
{
    for (auto* e : { &envA, &envB })
        for (juce::Component* part : std::initializer_list<juce::Component*> { &e->attack, &e->decay, &e->end, &e->delay, &e->levelBox,
                                                                               &e->level, &e->trig, &e->reset, &e->graph })
            if (part == c)
                return e;
    return nullptr;
}

// Packs both B ratios into one number. B2 is at most 18, so 2 * b2 is at most 36 and stays below
// one B1 step of 38: 3 and 5 give 10 + 114 = 124. Both boxes are read whichever of them moved, or
// the other half would be lost.
void SynthPanel::writeRatioB()
{
    const int b1 = (int) b1Ratio.getValue(), b2 = (int) b2Ratio.getValue();
    showBar (b1RatioBar, b1);
    showBar (b2RatioBar, b2);
    setValue (Sound_FmBRatio, 2 * b2 + 38 * b1);
}

// Each branch updates the bar and any twin control, then stores the number in its own unit. Twins
// are set silently, since a notification would come back here and store the value a second time.
void SynthPanel::sliderValueChanged (juce::Slider* s)
{
    const double x = s->getValue();
    const int k = (int) x;
    if (s == &mixSlider || s == &mixBox)
    {
        (s == &mixSlider ? (juce::Slider&) mixBox : (juce::Slider&) mixSlider).setValue (x, juce::dontSendNotification);
        showBar (mixBar, x);
        // The 64 is added before the cast, and the cast applies before the shift: -64 is stored as
        // 0, 0 as 16384 and 63 as 32512.
        setValue (Sound_FmMix, (int) (x + 64) << 8);
    }
    else if (s == &cRatio || s == &aRatio)
    {
        showBar (s == &cRatio ? cRatioBar : aRatioBar, k);
        setValue (s == &cRatio ? Sound_FmCRatio : Sound_FmARatio, k << 8);
    }
    else if (s == &b1Ratio || s == &b2Ratio)
        writeRatioB();
    else if (s == &harmonicsBox)
    {
        // Counterpart of harmonicsChanged: the box holds the distance from the centre in stored
        // steps, the harmonics control 1/256 of it.
        harmonics.setValue (x / 256.0);
        showBar (harmonicsBar, x);
        setValue (Sound_FmWaveform, (int) (x + harmonicsCentre));
    }
    else if (s == &detuneBox)
    {
        detune.setValue (k / 256.0);
        showBar (detuneBar, x);
        setValue (Sound_FmDetune, (int) x);
    }
    else if (s == &feedbackBox)
    {
        feedback.setValue (k);
        showBar (feedbackBar, k);
        setValue (Sound_FmFeedback, k << 8);
    }
    else if (auto* e = envelopeOf (s))
    {
        // These three are also drawn in the graph, so it has to follow the box; level and delay
        // are not part of it.
        if (s == &e->attack || s == &e->decay || s == &e->end)
        {
            auto& bar = s == &e->attack ? e->attackBar : (s == &e->decay ? e->decayBar : e->endBar);
            showBar (bar, k);
            if (s == &e->attack)
                e->graph.setAttack (k);
            else if (s == &e->decay)
                e->graph.setDecay (k);
            else
                e->graph.setSustain (k);
            setValue (s == &e->attack ? e->attackId : (s == &e->decay ? e->decayId : e->endId), k << 8);
        }
        else if (s == &e->level || s == &e->levelBox)
        {
            // The fader and the box show one level, so whichever moved sets the other.
            showBar (e->levelBar, k);
            (s == &e->level ? (juce::Slider&) e->levelBox : (juce::Slider&) e->level).setValue (k, juce::dontSendNotification);
            setValue (e->levelId, k << 8);
        }
        else if (s == &e->delay)
        {
            showBar (e->delayBar, k);
            setValue (e->delayId, k << 8);
        }
    }
    else
    {
        // Offsets are stored as shown, without a shift, so the four differ just in box, bar and
        // id.
        const std::tuple<juce::Slider*, ModulationSlider*, const juce::Identifier*> offsets[] = {
            { &cOffset, &cOffsetBar, &Sound_RatioOffsetC },
            { &aOffset, &aOffsetBar, &Sound_RatioOffsetA },
            { &b1Offset, &b1OffsetBar, &Sound_RatioOffsetB1 },
            { &b2Offset, &b2OffsetBar, &Sound_RatioOffsetB2 },
        };
        for (auto [box, bar, id] : offsets)
            if (s == box)
            {
                showBar (*bar, x);
                setValue (*id, (int) x);
            }
    }
}

void SynthPanel::buttonClicked (juce::Button* b)
{
    // The arrows wrap around, from 7 to 0 and from 0 to 7. They store the new algorithm and leave
    // the viewer and the selector to onDataChanged.
    const int n = algorithmSelector.selectedIndex;
    if (b == &nextArrow)
        setValue (Sound_FmAlgorithm, (n >= 7 ? 0 : n + 1) << 8);
    else if (b == &previousArrow)
        setValue (Sound_FmAlgorithm, (n <= 0 ? 7 : n - 1) << 8);
    else if (auto* e = envelopeOf (b))
    {
        // 256 is 1 in the shifted form; onDataChanged takes anything above 0 as on.
        if (b == &e->trig)
            setValue (e->trigId, e->trig.getToggleState() ? 256 : 0);
        else if (b == &e->reset)
            setValue (e->resetId, e->reset.getToggleState() ? 256 : 0);
    }
}

// Takes the messages of the selector, the phase reset buttons and the two graphs. A message names
// its sender but not what changed, so the current state is read from the sender.
void SynthPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &algorithmSelector)
        setValue (Sound_FmAlgorithm, algorithmSelector.selectedIndex << 8);
    else if (&source == &phaseReset)
        setValue (Sound_FmPhaseReset, phaseReset.selectedIndex << 8);
    else
        for (auto* e : { &envA, &envB })
            if (&source == &e->graph)
            {
                // It is not known here which part of the curve moved, so attack, decay and sustain
                // are all read, shown and stored. The boxes are set silently, or each would store
                // its value once more.
                const int a = e->graph.envelope.attack, d = e->graph.envelope.decay, s = e->graph.envelope.sustain;
                e->attack.setValue (a, juce::dontSendNotification);
                e->decay.setValue (d, juce::dontSendNotification);
                e->end.setValue (s, juce::dontSendNotification);
                showBar (e->attackBar, a);
                showBar (e->decayBar, d);
                showBar (e->endBar, s);
                setValue (e->attackId, a << 8);
                setValue (e->decayId, d << 8);
                setValue (e->endId, s << 8);
            }
}

// At 2.0 the box and the bar show 512, and 512 + 16128 = 16640 is stored. Setting the box silently
// keeps sliderValueChanged from storing it again.
void SynthPanel::harmonicsChanged (double h)
{
    harmonicsBox.setValue (256.0 * h, juce::dontSendNotification);
    showBar (harmonicsBar, 256.0 * h);
    setValue (Sound_FmWaveform, (int) (256.0 * h + harmonicsCentre));
}

// Detune has no centre to add: 10.5 becomes 2688 in the box, on the bar and in the sound.
void SynthPanel::detuneChanged (double d)
{
    detuneBox.setValue (256.0 * d, juce::dontSendNotification);
    showBar (detuneBar, 256.0 * d);
    setValue (Sound_FmDetune, (int) (256.0 * d));
}

// The cast applies before the shift, so a fraction is dropped: 12.7 is stored as 12 << 8 = 3072.
void SynthPanel::feedbackChanged (double f)
{
    feedbackBox.setValue (f, juce::dontSendNotification);
    showBar (feedbackBar, f);
    setValue (Sound_FmFeedback, (int) f << 8);
}

//==============================================================================
std::pair<float, float> SynthPanel::readModulation (int number) { return readModulationRange (processor, trackIndex, number); }

// Reads the current modulation of this track and passes it to the bars and the algorithm selector.
// Only the displayed ranges change; no parameter is written.
void SynthPanel::timerCallback()
{
    // Range 44 is added to the ratios of C, A and B alike. Both B bars get the same result,
    // because the two ratios share one parameter.
    const auto ratioAll = readModulation (44);
    cRatioBar.setModulationRange (withMacro (readModulation (18), ratioAll));
    aRatioBar.setModulationRange (withMacro (readModulation (19), ratioAll));
    const auto b = withMacro (readModulation (20), ratioAll);
    b1RatioBar.setModulationRange (b);
    b2RatioBar.setModulationRange (b);
    harmonicsBar.setModulationRange (readModulation (21));
    detuneBar.setModulationRange (readModulation (22));
    feedbackBar.setModulationRange (readModulation (23));
    cOffsetBar.setModulationRange (readModulation (50));
    aOffsetBar.setModulationRange (readModulation (51));
    b1OffsetBar.setModulationRange (readModulation (52));
    b2OffsetBar.setModulationRange (readModulation (53));
    // Read once before the loop, since both envelopes add these same shared ranges to their own.
    const auto level = readModulation (45), attack = readModulation (46), decay = readModulation (47), end = readModulation (48),
               delay = readModulation (49);
    for (auto* e : { &envA, &envB })
    {
        e->attackBar.setModulationRange (withMacro (readModulation (e->attackNumber), attack));
        e->decayBar.setModulationRange (withMacro (readModulation (e->decayNumber), decay));
        e->endBar.setModulationRange (withMacro (readModulation (e->endNumber), end));
        e->delayBar.setModulationRange (withMacro (readModulation (e->delayNumber), delay));
        e->levelBar.setModulationRange (withMacro (readModulation (e->levelNumber), level));
    }
    mixBar.setModulationRange (readModulation (24));
    algorithmSelector.setModulationRange (readModulation (17));
}

// Links components to parameters for the right-click menu. controlAt takes the first match, so
// where components overlap the earlier entry wins. Parts not listed, such as mixBox, levelBox and
// the graphs, offer no parameter of their own.
std::vector<std::pair<juce::Component*, juce::Identifier>> SynthPanel::hitOrder() const
{
    // The list holds non-const component pointers although the method is const; nothing is
    // modified here.
    auto* self = const_cast<SynthPanel*> (this);
    std::vector<std::pair<juce::Component*, juce::Identifier>> order {
        { &self->cRatio, Sound_FmCRatio },        { &self->aRatio, Sound_FmARatio },         { &self->b1Ratio, Sound_FmBRatio },
        { &self->b2Ratio, Sound_FmBRatio },       { &self->harmonicsBox, Sound_FmWaveform }, { &self->detuneBox, Sound_FmDetune },
        { &self->feedbackBox, Sound_FmFeedback },
    };
    for (auto* e : { &self->envA, &self->envB })
        for (auto part : std::initializer_list<std::pair<juce::Component*, juce::Identifier>> { { &e->attack, e->attackId },
                                                                                                { &e->decay, e->decayId },
                                                                                                { &e->level, e->levelId },
                                                                                                { &e->end, e->endId },
                                                                                                { &e->delay, e->delayId },
                                                                                                { &e->trig, e->trigId },
                                                                                                { &e->reset, e->resetId } })
            order.push_back (part);
    for (auto part : std::initializer_list<std::pair<juce::Component*, juce::Identifier>> { { &self->phaseReset, Sound_FmPhaseReset },
                                                                                            { &self->algorithmViewer, Sound_FmAlgorithm },
                                                                                            { &self->algorithmSelector, Sound_FmAlgorithm },
                                                                                            { &self->mixSlider, Sound_FmMix },
                                                                                            { &self->cOffset, Sound_RatioOffsetC },
                                                                                            { &self->aOffset, Sound_RatioOffsetA },
                                                                                            { &self->b1Offset, Sound_RatioOffsetB1 },
                                                                                            { &self->b2Offset, Sound_RatioOffsetB2 } })
        order.push_back (part);
    return order;
}

// Compares in screen coordinates, so the nesting of a component does not matter. A null identifier
// means that nothing listed was hit.
juce::Identifier SynthPanel::controlAt (juce::Point<int> screenPoint) const
{
    for (const auto& [c, id] : hitOrder())
        if (c->getScreenBounds().contains (screenPoint))
            return id;
    return {};
}

void SynthPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    // The event may belong to a child, whose local position would be relative to that child; the
    // screen position is the same for all.
    const auto id = controlAt (e.getScreenPosition());
    if (id.isNull())
        return;
    // Nothing is stored when the menu gives no value. A value it does give is written as it comes,
    // without a shift.
    if (const auto d = menu.showForParameter (sound, id))
        setValue (id, *d);
}

//==============================================================================
void SynthPanel::paint (juce::Graphics& g)
{
    // Without the look and feel there are no shades to draw with, and the background stays
    // unpainted.
    const auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (pageHue);
    const int H = getHeight();
    g.setColour (shades.darkest);
    // Blocks lie 4 px apart: the first column ends at 162 and the second starts at 166, and the
    // upper blocks end at H - 92, above the lower ones at H - 88. The controls placed in resized
    // rely on these positions.
    g.fillRect (4, 4, 158, H - 8);
    g.fillRect (166, 4, 156, H - 8);
    for (int x : { 326, 470, 614, 758 })
        g.fillRect (x, H - 88, 140, 84);
    g.fillRect (326, 4, 284, H - 96);
    g.fillRect (614, 4, 284, H - 96);
    paintRatioFrames (g, shades.dark, shades.darkest);
}

// Draws a frame around each ratio and a line joining the two B ratios, then paints gaps into the
// top edges where the labels sit. The fill has to be the block's background colour, or the gaps
// would show.
void SynthPanel::paintRatioFrames (juce::Graphics& g, const juce::Colour& frame, const juce::Colour& fill) const
{
    // Adds 4 px at the sides, 10 above and 14 below, which leaves room for the bar: aRatio at 186,
    // 46 with 48 by 20 gives a frame at 182, 36 with 56 by 44.
    auto frameOf = [] (const juce::Component& c)
    {
        const auto b = c.getBounds();
        return juce::Rectangle<int> (b.getX() - 4, b.getY() - 10, b.getWidth() + 8, b.getHeight() + 24);
    };
    g.setColour (frame);
    for (const auto* c : { &cRatio, &aRatio, &b1Ratio, &b2Ratio })
        g.drawRect (frameOf (*c), 2);
    const auto b1 = frameOf (b1Ratio), b2 = frameOf (b2Ratio);
    // Runs from the bottom of the B2 frame down to the top of the B1 frame, from y 80 to 96 at x
    // 278 in the present layout.
    g.drawLine ((float) b1.getCentreX(), (float) b2.getBottom(), (float) b1.getCentreX(), (float) b1.getY(), 2.0f);
    // The gaps cover parts already drawn, so they have to come after the frames and the line.
    g.setColour (fill);
    for (const auto* c : { &cRatio, &aRatio, &b2Ratio })
    {
        const auto f = frameOf (*c);
        g.fillRect (f.getCentreX() - 12, f.getY(), 24, 2);
    }
    // Starts 6 px higher than the other gaps so that it also hides the lower end of the line: it
    // covers y 90 to 99 and leaves the line visible from 80 to 90.
    g.fillRect (b1.getCentreX() - 12, b1.getY() - 6, 24, 9);
}

// The x values are those of envelope A, and dx moves the whole set. y0 is the top of the label
// row: boxes sit 12 px below it and bars 30 px below. Each bar is narrower than its box and
// centred under it.
void SynthPanel::layOutEnvelope (Envelope& e, int dx, int y0)
{
    e.attackLabel.setBounds (328 + dx, y0, 40, 12);
    e.attack.setBounds (330 + dx, y0 + 12, 36, 18);
    e.attackBar.setBounds (334 + dx, y0 + 30, 28, 8);
    e.decayLabel.setBounds (368 + dx, y0, 40, 12);
    e.decay.setBounds (370 + dx, y0 + 12, 36, 18);
    e.decayBar.setBounds (374 + dx, y0 + 30, 28, 8);
    e.endLabel.setBounds (408 + dx, y0, 40, 12);
    e.end.setBounds (410 + dx, y0 + 12, 36, 18);
    e.endBar.setBounds (414 + dx, y0 + 30, 28, 8);
    e.delayLabel.setBounds (448 + dx, y0, 40, 12);
    e.delay.setBounds (450 + dx, y0 + 12, 36, 18);
    e.delayBar.setBounds (454 + dx, y0 + 30, 28, 8);
    e.trigLabel.setBounds (500 + dx, y0, 28, 12);
    e.trig.setBounds (506 + dx, y0 + 17, 16, 9);
    e.resetLabel.setBounds (528 + dx, y0, 28, 12);
    e.reset.setBounds (534 + dx, y0 + 17, 16, 9);
    e.levelLabel.setBounds (568 + dx, y0, 40, 12);
    // The fader stands above the label row, beside the graph: it is 80 px tall and ends 12 px
    // above y0.
    e.level.setBounds (568 + dx, y0 - 92, 40, 80);
    e.levelBox.setBounds (568 + dx, y0 + 12, 40, 20);
    e.levelBar.setBounds (574 + dx, y0 + 30, 28, 8);
}

void SynthPanel::resized()
{
    // Horizontal positions are fixed, and only the height varies. Ratios and offsets hang from the
    // top, while the mix controls and the lower row hang from the bottom; the algorithm viewer and
    // the graphs take up the difference.
    const int H = getHeight();
    algorithmHeading.setBounds (2, 4, 160, 20);
    algorithmSelector.setBounds (6, 28, 152, 20);
    algorithmViewer.setBounds (2, 48, 160, H - 118);
    // The arrows lie over the sides of the viewer, near its middle height.
    previousArrow.setBounds (8, (H - 18) / 2, 16, 28);
    nextArrow.setBounds (140, (H - 18) / 2, 16, 28);
    mixLabel.setBounds (42, H - 62, 80, 14);
    mixSlider.setBounds (22, H - 48, 120, 12);
    mixBar.setBounds (68, H - 36, 28, 8);
    mixBox.setBounds (22, H - 28, 120, 20);

    ratiosHeading.setBounds (168, 4, 152, 20);
    // A and B2 form the upper row, C and B1 the lower one. paintRatioFrames relies on B2 being
    // straight above B1 for its line.
    aRatioLabel.setBounds (184, 32, 52, 10);
    b2RatioLabel.setBounds (252, 32, 52, 10);
    aRatio.setBounds (186, 46, 48, 20);
    b2Ratio.setBounds (254, 46, 48, 20);
    aRatioBar.setBounds (198, 64, 24, 8);
    b2RatioBar.setBounds (266, 64, 24, 8);
    cRatioLabel.setBounds (184, 92, 52, 10);
    b1RatioLabel.setBounds (252, 92, 52, 10);
    cRatio.setBounds (186, 106, 48, 20);
    b1Ratio.setBounds (254, 106, 48, 20);
    cRatioBar.setBounds (198, 124, 24, 8);
    b1RatioBar.setBounds (266, 124, 24, 8);

    offsetHeading.setBounds (168, 152, 152, 16);
    aOffsetLabel.setBounds (170, 172, 80, 12);
    b2OffsetLabel.setBounds (250, 172, 56, 12);
    aOffset.setBounds (186, 184, 48, 16);
    b2Offset.setBounds (254, 184, 48, 16);
    aOffsetBar.setBounds (186, 200, 48, 8);
    b2OffsetBar.setBounds (254, 200, 48, 8);
    cOffsetLabel.setBounds (170, 216, 80, 12);
    b1OffsetLabel.setBounds (250, 216, 56, 12);
    cOffset.setBounds (186, 228, 48, 16);
    b1Offset.setBounds (254, 228, 48, 16);
    cOffsetBar.setBounds (186, 244, 48, 8);
    b1OffsetBar.setBounds (254, 244, 48, 8);

    envA.heading.setBounds (328, 4, 284, 20);
    // At a height of 300 the graph is 140 px tall and the label row below starts at 166.
    envA.graph.setBounds (332, 28, 228, H - 160);
    envB.heading.setBounds (620, 4, 284, 20);
    envB.graph.setBounds (624, 28, 228, H - 160);
    // 288 is the distance between the two envelope blocks in paint, 614 - 326.
    layOutEnvelope (envA, 0, H - 134);
    layOutEnvelope (envB, 288, H - 134);

    // Each control is centred in a column of 144 px starting at 326, 470 or 614: for harmonics,
    // (144 - 88) / 2 = 28 gives 354. The boxes and bars below follow the same centres.
    harmonics.setBounds (354, H - 82, 88, 32);
    detune.setBounds (502, H - 80, 80, 28);
    feedback.setBounds (646, H - 80, 80, 28);
    harmonicsLabel.setBounds (326, H - 44, 144, 12);
    detuneLabel.setBounds (470, H - 44, 144, 12);
    feedbackLabel.setBounds (614, H - 44, 144, 12);
    harmonicsBox.setBounds (366, H - 32, 64, 16);
    detuneBox.setBounds (510, H - 32, 64, 16);
    feedbackBox.setBounds (662, H - 32, 48, 16);
    harmonicsBar.setBounds (374, H - 16, 48, 8);
    detuneBar.setBounds (518, H - 16, 48, 8);
    feedbackBar.setBounds (674, H - 16, 24, 8);
    phaseResetLabel.setBounds (758, H - 72, 144, 12);
    // These 40 px are just enough for the two rows of 20 px that PhaseReset lays out.
    phaseReset.setBounds (758, H - 52, 142, 40);
}
} // namespace Faltrum
