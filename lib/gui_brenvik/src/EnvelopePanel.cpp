/*
 * Connects the envelope and filter controls of one sound to eight of its parameters. Model changes
 * enter through onDataChanged and refresh boxes, bars and graphs without notification; user edits
 * enter through sliderValueChanged, buttonClicked or sourceUpdated, which bring related views into
 * line and write the parameter. setParameterIds has to supply the ids first, since those handlers
 * compare and write by them. Values are held in 256ths of a stage from 0 to 127, and depth is
 * offset by 16384 to be bipolar. The decay and release records and filterState are shared by the
 * handlers, while a timer feeds modulation ranges to the bars.
 */
#include "gui_brenvik/EnvelopePanel.h"

#include "PageSupport.h"
#include "brenvik_model/Sound.h"

#include <cmath>
#include <utility>

namespace Brenvik
{
namespace
{
constexpr int barHue = 11;
// The decay and release boxes stop at 126, one short of the top stage that clampStage lets
// through, so stage 127 cannot be dialled in there.
constexpr int maxStage = 127, maxBoxStage = 126;

int clampStage (int v) { return juce::jlimit (0, maxStage, v); }

void setBar (ModulationSlider& bar, double v)
{
    // Skips the call when the bar already shows this value, as happens when one edit reaches it by
    // more than one route.
    if (bar.value != v)
        bar.setValue (v);
}
} // namespace

// The track number is clamped because timerCallback uses it to fetch the track's realtime state.
// The two lambdas read members when they run, so they see ids that setParameterIds assigns after
// construction.
EnvelopePanel::EnvelopePanel (BrenvikAudioProcessor& p, Sound& s, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &s, {}),
      processor (p),
      track (juce::jlimit (0, numTracks - 1, trackIndex)),
      sound (s),
      modulationMenu (p.getBrenvikInterface().getKit(), trackIndex),
      rightClick (
          *this, modulationMenu, s, [this] { return rightClickOrder(); }, [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    envelopeGraph.setTooltip ("Click and drag to edit the control points of the envelope.");
    addAndMakeVisible (envelopeGraph);
    envelopeGraph.addChangeListener (this);

    for (auto* l : { &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &frequencyLabel, &resonanceLabel, &depthLabel, &decayInfLabel,
                     &releaseInfLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }
    const auto headingColour = hueShade (*this, barHue, 0);
    for (auto* l : { &envelopeHeading, &filterHeading })
    {
        l->setJustificationType (juce::Justification::centredBottom);
        l->setColour (SmallLabel::textColourId, headingColour);
        addAndMakeVisible (*l);
    }

    for (auto* b : { &decayInfinite, &releaseInfinite })
    {
        b->setButtonText ({});
        // The button flips its own state before listeners are told, so buttonClicked can read the
        // new state from getToggleState.
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    decay.setRange (0.0, maxBoxStage, 1.0);
    release.setRange (0.0, maxBoxStage, 1.0);
    attack.setTooltip ("Sets the filter envelope attack time.");
    decay.setTooltip ("Sets the filter envelope decay time.");
    sustain.setTooltip ("Sets the filter envelope sustain time.");
    release.setTooltip ("Sets the filter envelope release time.");
    resonance.setTooltip (
        "Sets the filter resonance. Resonance produces a peak in the spectrum at the cutoff frequency. The bandstop filter "
        "mode produces a notch.");
    frequency.setTooltip ("Sets the cutoff frequency of the multimode filter.");
    // This is the stored value minus 16384: -16384 stands for a stored 0, and 16128 for a stored
    // 32512, which is 127 * 256.
    envDepth.setRange (-16384.0, 16128.0, 0.01);
    envDepth.setTooltip ("Sets the amount of cutoff frequency modulation from the filter envelope. The knob is bipolar and allows both "
                         "negative and positive modulation depth.");
    for (auto* box : std::initializer_list<TextBoxSlider*> { &attack, &decay, &sustain, &release, &resonance, &frequency, &envDepth })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }
    for (auto* box : { &resonance, &frequency, &envDepth })
        box->boxWidthMode = 2;

    const auto barColour = hueShade (*this, barHue, 3);
    for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar, &resonanceBar, &frequencyBar, &depthBar })
    {
        bar->setMarkerColour (barColour);
        addAndMakeVisible (*bar);
    }
    // The depth range in whole stages: -16384 / 256 = -64 and 16128 / 256 = 63.
    depthBar.setRange (-64.0, 63.0);

    addAndMakeVisible (typeSelector);
    typeSelector.addChangeListener (this);
    filterGraph.setTooltip ("Click and drag to change cutoff frequency and resonance of the multimode filter.");
    addAndMakeVisible (filterGraph);
    filterGraph.addChangeListener (this);
    offButton.addListener (this);
    addAndMakeVisible (offButton);
    // Runs timerCallback about 30 times a second.
    startTimer (33);
}

EnvelopePanel::~EnvelopePanel()
{
    // The timer and the listeners are detached while the controls they reach still exist, as
    // members are destroyed after this body.
    stopTimer();
    envelopeGraph.removeChangeListener (this);
    typeSelector.removeChangeListener (this);
    filterGraph.removeChangeListener (this);
    for (auto* b : std::initializer_list<juce::Button*> { &decayInfinite, &releaseInfinite, &offButton })
        b->removeListener (this);
    for (auto* box : std::initializer_list<TextBoxSlider*> { &attack, &decay, &sustain, &release, &resonance, &frequency, &envDepth })
        box->removeListener (this);
}

void EnvelopePanel::setParameterIds (const juce::Identifier& attackToUse, const juce::Identifier& decayToUse,
                                     const juce::Identifier& sustainToUse, const juce::Identifier& releaseToUse, const juce::Identifier&,
                                     const juce::Identifier& resonanceToUse, const juce::Identifier& frequencyToUse,
                                     const juce::Identifier& depthToUse, const juce::Identifier& typeToUse)
{
    attackId = attackToUse;
    decayId = decayToUse;
    sustainId = sustainToUse;
    releaseId = releaseToUse;
    resonanceId = resonanceToUse;
    frequencyId = frequencyToUse;
    depthId = depthToUse;
    typeId = typeToUse;
    addIds ({ attackId, decayId, sustainId, releaseId, resonanceId, frequencyId, depthId, typeId });

    // With this modifier a single click on a box resets it, just as a double click does.
    const auto alt = juce::ModifierKeys::altModifier;
    int v = 0;
    const std::pair<TextBoxSlider*, juce::Identifier> boxes[] = {
        { &attack, attackId }, { &decay, decayId }, { &sustain, sustainId }, { &release, releaseId }
    };
    // These four boxes work in whole stages, so the default is shifted down: 16384 becomes 64. A
    // parameter with no default keeps the box's existing reset behaviour.
    for (const auto& [box, id] : boxes)
        if (sound.getDefaultValue (id, v))
            box->setDoubleClickReturnValue (true, v >> 8, alt);
    applySliderDefaults();
}

// Sets the reset values of the boxes that work in 256ths of a stage. It runs from setParameterIds
// and once more on the first data change that carries an object. Frequency and resonance take the
// stored default as it is, while depth removes its offset: a default of 16384 resets the box to 0.
void EnvelopePanel::applySliderDefaults()
{
    const auto alt = juce::ModifierKeys::altModifier;
    int v = 0;
    if (sound.getDefaultValue (frequencyId, v))
        frequency.setDoubleClickReturnValue (true, v, alt);
    if (sound.getDefaultValue (resonanceId, v))
        resonance.setDoubleClickReturnValue (true, v, alt);
    if (sound.getDefaultValue (depthId, v))
        envDepth.setDoubleClickReturnValue (true, v - 16384, alt);
}

// Built afresh on each call, so the pairs follow the ids currently set.
std::vector<RightClickTarget> EnvelopePanel::rightClickOrder()
{
    return { { &attack, attackId },       { &decay, decayId },         { &sustain, sustainId }, { &release, releaseId },
             { &resonance, resonanceId }, { &frequency, frequencyId }, { &envDepth, depthId },  { &typeSelector, typeId } };
}

// Shows a decay or release record, whose value the caller must update first. The slider limits
// what it is given to its range, so a record at 127 leaves the box at 126 while the record keeps
// 127. The box is disabled while the record is special, leaving the toggle as the way out.
void EnvelopePanel::showSwitchable (SwitchableValue& record, TextBoxSlider& box, LabeledOnOffButton& toggle)
{
    box.setValue (record.value, juce::dontSendNotification);
    toggle.setToggleState (record.isSpecial(), juce::dontSendNotification);
    box.setEnabled (!record.isSpecial());
}

void EnvelopePanel::onDataChanged (MachineDataObject* object, const juce::Identifier& id, int v)
{
    // Waits for the first change that comes with an object, then reads the defaults again, a
    // single time.
    if (object != nullptr && !defaultsApplied)
    {
        applySliderDefaults();
        defaultsApplied = true;
    }
    // Drops the low byte, so 16512 (64 * 256 + 128) becomes stage 64. Frequency, resonance and
    // depth also use the full v below, to keep the finer steps.
    const int dv = clampStage (v >> 8);
    if (id == attackId)
    {
        envelopeGraph.setAttack (dv);
        attack.setValue (dv, juce::dontSendNotification);
        setBar (attackBar, dv);
    }
    else if (id == decayId)
    {
        // Stored before showSwitchable runs, since that call reads both the value and the special
        // state from the record.
        decayRecord.value = dv;
        setBar (decayBar, dv);
        envelopeGraph.setDecay (dv);
        showSwitchable (decayRecord, decay, decayInfinite);
    }
    else if (id == sustainId)
    {
        envelopeGraph.setSustain (dv);
        setBar (sustainBar, dv);
        sustain.setValue (dv, juce::dontSendNotification);
    }
    else if (id == releaseId)
    {
        releaseRecord.value = dv;
        setBar (releaseBar, dv);
        envelopeGraph.setRelease (dv);
        showSwitchable (releaseRecord, release, releaseInfinite);
    }
    else if (id == frequencyId)
    {
        frequency.setValue (v, juce::dontSendNotification);
        setBar (frequencyBar, dv);
        // The graph takes 256ths here, limited to 32512, while setResonance takes whole stages.
        filterGraph.setFrequency ((float) juce::jlimit (0, maxStage << 8, v));
    }
    else if (id == resonanceId)
    {
        filterGraph.setResonance ((float) dv);
        resonance.setValue (v, juce::dontSendNotification);
        setBar (resonanceBar, dv);
    }
    else if (id == depthId)
    {
        envDepth.setValue (v - 16384, juce::dontSendNotification);
        // Depth is centred on stage 64: a stored 20480 shows 4096 in the box and 80 - 64 = 16 on
        // the bar.
        setBar (depthBar, juce::jlimit (-64, 63, (v >> 8) - 64));
    }
    else if (id == typeId)
    {
        switch (v >> 8)
        {
            case 0: filterState.mode = offMode; break;
            case 1: filterState.mode = lowPassMode; break;
            case 2: filterState.mode = highPassMode; break;
            default: break; // an unknown type keeps the mode
        }
        // Derived from the mode after the switch, so the two fields agree even when an unknown
        // type left the mode as it was.
        filterState.off = filterState.mode == offMode;
        typeSelector.setFilterType (filterState.mode, false);
        offButton.setToggleState (filterState.off, juce::dontSendNotification);
        updateFilterState();
    }
}

// Handles edits made in the boxes. Programmatic updates elsewhere use dontSendNotification, so
// they do not come back here and get written to the sound a second time.
void EnvelopePanel::sliderValueChanged (juce::Slider* s)
{
    const double x = s->getValue();
    // The cast cuts toward zero, which matters for depth with its 0.01 steps: -100.5 becomes -100
    // and is stored as 16284.
    const int b = static_cast<int> (x);
    // Tells whether a graph handle is active; the index is checked against the size before the
    // handle is read. Sustain, decay and release leave the graph alone while their handle, 2, 1 or
    // 3, is active.
    auto handleActive = [this] (size_t i) { return i < envelopeGraph.handles.size() && envelopeGraph.handles[i].active; };
    if (s == &attack)
    {
        envelopeGraph.setAttack (b);
        setBar (attackBar, b);
        setValue (attackId, b * 256);
    }
    else if (s == &sustain)
    {
        if (!handleActive (2))
            envelopeGraph.setSustain (b);
        setBar (sustainBar, b);
        setValue (sustainId, b * 256);
    }
    else if (s == &decay || s == &release)
    {
        const bool isDecay = s == &decay;
        auto& record = isDecay ? decayRecord : releaseRecord;
        // The record is kept in step with the box, because showSwitchable and buttonClicked work
        // from the record.
        record.value = b;
        setBar (isDecay ? decayBar : releaseBar, b);
        if (!handleActive (isDecay ? 1 : 3))
            isDecay ? envelopeGraph.setDecay (record.value) : envelopeGraph.setRelease (record.value);
        setValue (isDecay ? decayId : releaseId, b * 256);
    }
    else if (s == &resonance)
    {
        // The box holds 256ths but the bar and graph want stages, so 8192 becomes 32. The
        // parameter gets the box value undivided.
        setBar (resonanceBar, x / 256.0);
        filterGraph.setResonance ((float) (x / 256.0));
        setValue (resonanceId, b);
    }
    else if (s == &frequency)
    {
        filterGraph.setFrequency ((float) x);
        setBar (frequencyBar, x / 256.0);
        setValue (frequencyId, b);
    }
    else if (s == &envDepth)
    {
        setBar (depthBar, juce::jmin (63.0, x / 256.0));
        // Puts back the offset that onDataChanged removes: a box value of 4096 is stored as 20480.
        setValue (depthId, b + 16384);
    }
}

void EnvelopePanel::buttonClicked (juce::Button* b)
{
    if (b == &decayInfinite || b == &releaseInfinite)
    {
        const bool isDecay = b == &decayInfinite;
        auto& record = isDecay ? decayRecord : releaseRecord;
        auto& box = isDecay ? decay : release;
        // Already the state after the click, so true means the switch has just been turned on.
        const bool on = b->getToggleState();
        // Must come before the graph and parameter updates, which both take record.value as the
        // switch leaves it.
        record.setSwitch (on);
        box.setEnabled (!on);
        box.repaint();
        isDecay ? envelopeGraph.setDecay (record.value) : envelopeGraph.setRelease (record.value);
        setValue (isDecay ? decayId : releaseId, record.value * 256);
    }
    else if (b == &offButton)
    {
        // Mode and off flag change together, and before updateFilterState, which reads both to
        // redraw the graph and disable it.
        filterState = { offMode, true };
        updateFilterState();
        setValue (typeId, 0);
    }
}

// Handles edits made in the two graphs and the type selector, telling them apart by address. Each
// branch brings the other controls into line with the source and then writes to the sound.
void EnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &envelopeGraph)
    {
        const auto& e = envelopeGraph.envelope;
        // Clamped copies are taken once, so boxes, bars, records and parameters all get the same
        // four numbers. The order attack, decay, sustain, release must match in each array below,
        // and indexes 1 and 3 feed the records.
        const int stages[] = { clampStage (e.attack), clampStage (e.decay), clampStage (e.sustain), clampStage (e.release) };
        TextBoxSlider* boxes[] = { &attack, &decay, &sustain, &release };
        ModulationSlider* bars[] = { &attackBar, &decayBar, &sustainBar, &releaseBar };
        for (int i = 0; i < 4; ++i)
        {
            boxes[i]->setValue (stages[i], juce::dontSendNotification);
            setBar (*bars[i], stages[i]);
        }
        decayRecord.value = stages[1];
        releaseRecord.value = stages[3];
        // The records were updated just above, so isSpecial answers for the new stages when the
        // toggles and boxes are set.
        for (auto [record, box, toggle] :
             { std::tuple { &decayRecord, &decay, &decayInfinite }, { &releaseRecord, &release, &releaseInfinite } })
        {
            toggle->setToggleState (record->isSpecial(), juce::dontSendNotification);
            box->setEnabled (!record->isSpecial());
        }
        const juce::Identifier ids[] = { attackId, decayId, sustainId, releaseId };
        // All four parameters are written on each graph change, even if one handle moved.
        for (int i = 0; i < 4; ++i)
            setValue (ids[i], stages[i] * 256);
    }
    else if (&source == &typeSelector)
    {
        const int a = typeSelector.getFilterType();
        // A selector value that is neither high pass nor low pass is treated as off.
        filterState.mode = a == highPassMode ? highPassMode : a == lowPassMode ? lowPassMode : offMode;
        filterState.off = filterState.mode == offMode;
        filterGraph.setFilterType (filterState.mode);
        offButton.setToggleState (filterState.off, juce::dontSendNotification);
        // The type goes in the high byte, as onDataChanged reads it: high pass is stored as 2 *
        // 256 = 512 and comes back as 2.
        setValue (typeId, (a == highPassMode ? 2 : a == lowPassMode ? 1 : 0) * 256);
        updateFilterState();
    }
    else if (&source == &filterGraph)
    {
        // The graph keeps both numbers in stages, so a frequency of 64.5 goes to the box and the
        // parameter as 16512, while the bar gets 64.5. Moving either one writes both parameters.
        const float f = filterGraph.frequency, r = filterGraph.resonance;
        frequency.setValue (f * 256.0, juce::dontSendNotification);
        setBar (frequencyBar, f);
        setValue (frequencyId, static_cast<int> (f * 256.0f));
        resonance.setValue (r * 256.0, juce::dontSendNotification);
        setBar (resonanceBar, r);
        setValue (resonanceId, static_cast<int> (r * 256.0f));
    }
}

void EnvelopePanel::setHue (int newHue)
{
    // Noted here and applied by updateFilterState, which compares it with the current hue.
    requestedHue = newHue;
    updateFilterState();
}

// Brings the filter graph into line with filterState, so callers change that state first. The type
// is set before the response and curve are recomputed, and the repaint follows them. Any waiting
// hue change is applied at the end.
void EnvelopePanel::updateFilterState()
{
    filterGraph.setFilterType (filterState.off ? offMode : filterState.mode);
    filterGraph.updateResponseFunction();
    filterGraph.recalculateCurve();
    filterGraph.repaint();
    filterGraph.setEnabled (!filterState.off);
    if (hue != requestedHue)
    {
        // The base version is named outright: a plain setHue would call this class's own, which
        // calls updateFilterState again and would recurse.
        zandorix::Panel::setHue (requestedHue);
        offButton.setHue (requestedHue);
    }
}

void EnvelopePanel::timerCallback()
{
    // Bound by reference, so the spans are taken from the track's own realtime state.
    auto& t = processor.getRealtimeState().getTrack (track);
    const std::pair<ModulationSlider*, int> bars[] = { { &attackBar, attackSlot },       { &decayBar, decaySlot },
                                                       { &sustainBar, sustainSlot },     { &releaseBar, releaseSlot },
                                                       { &frequencyBar, frequencySlot }, { &resonanceBar, resonanceSlot },
                                                       { &depthBar, depthSlot } };
    for (const auto& [bar, slot] : bars)
        bar->setModulationRange (takeModulationSpan (t, slot));
}

// Draws the backgrounds of the upper and lower panels, 8 pixels in from the sides. At a height of
// 400, half is 200 and inner is 188, so they cover 8 to 196 and 204 to 392, leaving an 8 pixel
// gap. The height sums must stay in step with resized, which places the controls on top.
void EnvelopePanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int half = juce::jmin (h, juce::roundToInt (h * 0.5));
    const int inner = juce::jmax (half - 16, 0) + 4;
    g.setColour (hueShade (*this, hue, 3));
    g.fillRect (8, 8, juce::jmax (w - 16, 0), inner);
    g.fillRect (8, h - half + 4, juce::jmax (w - 16, 0), inner);
}

void EnvelopePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    const int W = juce::jmax (w - 16, 0);
    const int half = juce::jmin (h, juce::roundToInt (h * 0.5));
    // The usable height of each panel. The examples below take a height of 400, which gives d =
    // 184.
    const int d = juce::jmax (half - 16, 0);

    // Upper panel: heading, graph, and the envelope strip at its bottom.
    const int strip = juce::jmin (d, 44);
    // With d = 184 the strip is 44 high and starts at 148. The graph runs from 36 to 140, which
    // leaves 8 pixels above the strip.
    const int y0 = d - strip + 8;
    const int headingH = juce::jmin (d - strip, 20);
    envelopeHeading.setBounds (nonNegative (8, 8, W, headingH));
    envelopeGraph.setBounds (nonNegative (16, headingH + 16, W - 16, d - strip - headingH - 16));

    const int labelH = juce::jmin (12, strip), boxH = juce::jmin (20, strip - labelH);
    const int underBox = strip - labelH - boxH;
    // The bar sits right below the box when 8 pixels are free there. Otherwise it moves up by half
    // the shortfall: with none free it overlaps the box by 4.
    const int barY = y0 + labelH + boxH - juce::jmax (0, 8 - underBox) / 2;
    int x = 8, left = W;
    // Hands out widths from left to right and gives what is left once space runs short, down to 0.
    // The four groups ask for 48 + 74 + 50 + 74 = 246, so in a narrower panel the release group
    // shrinks first.
    auto take = [&] (int width)
    {
        const int got = juce::jlimit (0, juce::jmax (0, left), width);
        const int at = x;
        x += got;
        left -= got;
        return std::pair { at, got };
    };
    // A column's label, box and bar; the bar and the label never leave the panel's width.
    const int panelRight = 8 + W;
    auto column =
        [&] (juce::Component& label, juce::Component& box, juce::Component& bar, int cx, int cw, int labelShift = 0, int labelWiden = 0)
    {
        const int labelX = juce::jmax (8, cx - labelShift);
        // The right edge is cut at panelRight before the width is worked out, and labelX is
        // subtracted so that a label held at the left margin does not run too far right.
        label.setBounds (nonNegative (labelX, y0, juce::jmin (cx + cw + labelWiden - labelShift, panelRight) - labelX, labelH));
        box.setBounds (nonNegative (cx, y0 + labelH, cw, boxH));
        const int barW = juce::jmin (24, cw);
        bar.setBounds (cx + (cw - barW) / 2, barY, barW, 8);
    };
    auto infColumn = [&] (juce::Component& label, juce::Component& toggle, int cx, int cw)
    {
        label.setBounds (nonNegative (cx, y0, cw, labelH));
        const int toggleW = juce::jmin (16, cw);
        toggle.setBounds (cx + (cw - toggleW) / 2, y0 + labelH + 8, toggleW, 8);
    };
    // A decay or release group keeps its "Inf" column whole while it can; its box takes the rest.
    auto infGroup = [] (int gw) { return std::pair { gw - juce::jmin (28, gw), juce::jmin (28, gw) }; };
    {
        const auto [ax, aw] = take (48);
        column (attackLabel, attack, attackBar, ax, aw);
        const auto [dx, dw] = take (74);
        const auto [dLeft, dInf] = infGroup (dw);
        column (decayLabel, decay, decayBar, dx, dLeft);
        infColumn (decayInfLabel, decayInfinite, dx + dLeft, dInf);
        const auto [sx, sw] = take (50);
        column (sustainLabel, sustain, sustainBar, sx, sw);
        const auto [rx, rw] = take (74);
        const auto [rLeft, rInf] = infGroup (rw);
        // A shift of 4 with a widening of 8 lets this label reach 4 pixels past its column on both
        // sides.
        column (releaseLabel, release, releaseBar, rx, rLeft, 4, 8);
        infColumn (releaseInfLabel, releaseInfinite, rx + rLeft, rInf);
    }

    // Lower panel: heading, the type row, the filter graph and the bottom row of boxes.
    const int y1 = h - half + 8;
    const int filterHeadingH = juce::jmin (d, 20);
    filterHeading.setBounds (nonNegative (8, y1, W, filterHeadingH));
    // Height is used up from the top: heading, gap, then type row. With d = 184 that leaves 164,
    // 160 and 136, and the bottom row takes up to 52 of the remainder.
    int rest = d - filterHeadingH;
    const int gap = juce::jlimit (0, 4, rest);
    rest -= gap;
    const int typeH = juce::jmin (24, rest);
    rest -= typeH;
    const int typeY = y1 + filterHeadingH + gap;
    // Centres the off button and the selector as one block, 30 + 60 = 90 wide.
    const int offX = 8 + (W - 90) / 2;
    offButton.setBounds (offX, typeY, 30, 24);
    typeSelector.setBounds (offX + 30, typeY + 2, 60, 24);
    const int bottomH = juce::jmin (juce::jmax (0, rest), 52);
    const int bottomY = y1 + d - bottomH;
    // The side columns get up to 68 each and resonance takes the middle: 110 when W is 246. At 100
    // the sides take 50 each and the middle has no width.
    const int sideW = juce::jmin (68, W / 2);
    auto filterColumn = [&] (juce::Component& label, juce::Component& slider, juce::Component& bar, int cx, int cw)
    {
        const int lh = juce::jmin (12, bottomH), sh = juce::jmin (28, bottomH - lh);
        label.setBounds (nonNegative (cx, bottomY, cw, lh));
        slider.setBounds (nonNegative (cx, bottomY + lh, cw, sh));
        const int barW = juce::jmin (36, cw);
        // Raised by 4, half the bar's height, so it straddles the lower edge of the slider.
        bar.setBounds (cx + (cw - barW) / 2, bottomY + lh + sh - 4, barW, 8);
    };
    filterColumn (frequencyLabel, frequency, frequencyBar, 8, sideW);
    filterColumn (resonanceLabel, resonance, resonanceBar, 8 + sideW, W - 2 * sideW);
    filterColumn (depthLabel, envDepth, depthBar, 8 + W - sideW, sideW);
    const int graphY = typeY + typeH + 8;
    // The graph fills what lies between the type row and the bottom row: 264 to 340 at a height of
    // 400. In a short panel the difference can drop below zero, hence nonNegative.
    filterGraph.setBounds (nonNegative (16, graphY, W - 16, bottomY - graphY));
}
} // namespace Brenvik
