/*
 * Edits one track's filter: its type, cutoff, resonance, envelope depth and four envelope stages,
 * with two graphs and a row of modulation bars. Stored values arrive in onDataChanged, which sets
 * the sliders and toggles without notification so that they don't write the value back. User edits
 * go the other way, through sliderValueChanged, buttonClicked, sourceUpdated or the right-click
 * menu, and end in setValue. Device values carry whole units in the high byte, and the handlers
 * convert between that and each widget's scale. setParameterIds has to run before an incoming
 * value can be matched to a control.
 */
#include "gui_faltrum/FilterPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ModulationRanges.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>
#include <tuple>

namespace Faltrum
{
namespace
{
// Keeps layout sizes at zero or above, so a panel smaller than its margins gives empty rectangles:
// nn (-6) is 0.
int nn (int v) { return std::max (0, v); }

// The page's labels, bars and rules take these colours whatever hue the track tab hands down.
constexpr int labelHue = 11;
// 127 units on the device scale: 127 * 256 = 32512.
constexpr int maxHighRes = 32512;
// The stored value for zero depth, 64 * 256. Taking it off turns the stored 0..32512 into
// -16384..16128.
constexpr int envDepthOffset = 16384;

/** Whole units of a device value, as the boxes, bars and the envelope graph take them. */
int unitsOf (int deviceValue) { return juce::jlimit (0, 127, deviceValue >> 8); }

// Indexed by the type index, the high byte of the stored type value. This table and codeOfIndex
// must keep the same order, and indexOfCode must stay the inverse of codeOfIndex.
const char* const typeNames[] = { "OFF", "Low-Pass 2", "High-Pass 2", "Low-Pass 4" };
// A stored 512, for example, is index 2, named "High-Pass 2", and gives the graph and the selector
// code 3.
const int codeOfIndex[] = { FilterPanel::offCode, 1, 3, 0 };
} // namespace

void FilterPanel::FilterTypeState::setFromIndex (int i)
{
    // A negative index or one above 3 leaves the code as it was.
    if (juce::isPositiveAndBelow (i, 4))
        code = codeOfIndex[i];
    // Derived from the code on every call, so a rejected index can't leave the flag and the code
    // at odds.
    off = code == offCode;
}

// Reverses codeOfIndex. A code without a case gives index 0, so the result can index typeNames
// without a further check.
int FilterPanel::FilterTypeState::indexOfCode (int c)
{
    switch (c)
    {
        case 1: return 1;
        case 3: return 2;
        case 0: return 3;
        default: return 0;
    }
}

int FilterPanel::FilterTypeState::index() const { return indexOfCode (code); }

juce::String FilterPanel::FilterTypeState::name() const { return typeNames[index()]; }

//==============================================================================
FilterPanel::FilterPanel (FaltrumAudioProcessor& p, MachineDataObject& soundToEdit, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundToEdit, {}),
      processor (p),
      trackIndex (juce::jlimit (0, numTracks - 1, track)),
      sound (soundToEdit),
      typeState (std::make_unique<FilterTypeState>()),
      menu (&p.getKit(), 0xffff, trackIndex),
      attack (std::make_unique<TextBoxSlider>()),
      decay (std::make_unique<TextBoxSlider>()),
      sustain (std::make_unique<TextBoxSlider>()),
      release (std::make_unique<TextBoxSlider>())
{
    frequency.setTooltip ("Sets the cutoff frequency of the multimode filter.");
    resonance.setTooltip ("Sets the filter resonance. Resonance produces a peak in the spectrum at the cutoff frequency. The bandstop "
                          "filter mode produces a notch.");
    envDepth.setTooltip ("Sets the amount of cutoff frequency modulation from the filter envelope. The knob is bipolar and allows both "
                         "negative and positive modulation depth.");
    // The stored range with envDepthOffset taken off: 0 - 16384 = -16384 and 32512 - 16384 =
    // 16128.
    envDepth.setRange (-16384.0, 16128.0, 1.0);
    for (auto* s : { &frequency, &resonance, &envDepth })
        s->useWideBox();
    attack->setTooltip ("Sets the filter envelope attack time.");
    decay->setTooltip ("Sets the filter envelope decay time.");
    sustain->setTooltip ("Sets the filter envelope sustain level.");
    release->setTooltip ("Sets the filter envelope release time.");
    // The decay and release boxes stop at 126 because 127 units stands for an infinite stage,
    // which a disabled box shows as "INF".
    decay->setRange (0.0, 126.0, 1.0);
    release->setRange (0.0, 126.0, 1.0);
    decay->setDisabledText ("INF");
    release->setDisabledText ("INF");
    decayInf.setTooltip ("Enable or disable infinite decay time.");
    releaseInf.setTooltip ("Enable or disable infinite release time.");
    for (auto* b : { &decayInf, &releaseInf })
        b->setClickingTogglesState (true);
    filterGraph.setTooltip ("Click and drag to change cutoff frequency and resonance of the multimode filter.");
    envelopeGraph.setTooltip ("Click and drag to edit the control points of the envelope.");
    for (int i = 0; i < typeSelector.getNumButtons(); ++i)
        typeSelector.getButton (i).fixedFontHeight = 16;
    typeSelector.margin = 0;
    typeSelector.setFilterType (offCode, false);
    // The same depth range in units: -16384 / 256 = -64 and 16128 / 256 = 63.
    envDepthBar.setRange (-64.0, 63.0);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &typeHeading,  &envelopeHeading, &frequencyLabel, &resonanceLabel,  &envDepthLabel, &attackLabel,  &decayLabel,
             &sustainLabel, &releaseLabel,    &decayInfLabel,  &releaseInfLabel, &typeSelector,  &offButton,    &frequency,
             &resonance,    &envDepth,        attack.get(),    decay.get(),      sustain.get(),  release.get(), &decayInf,
             &releaseInf,   &frequencyBar,    &resonanceBar,   &envDepthBar,     &attackBar,     &decayBar,     &sustainBar,
             &releaseBar,   &filterGraph,     &envelopeGraph,  &ruleA,           &ruleB })
        addAndMakeVisible (c);

    // The casts give the braced list a single element type; pointers to different classes wouldn't
    // deduce one.
    for (juce::Slider* s :
         { (juce::Slider*) &frequency, (juce::Slider*) &resonance, (juce::Slider*) &envDepth, (juce::Slider*) attack.get(),
           (juce::Slider*) decay.get(), (juce::Slider*) sustain.get(), (juce::Slider*) release.get() })
        s->addListener (this);
    typeSelector.addChangeListener (this);
    filterGraph.addChangeListener (this);
    envelopeGraph.addChangeListener (this);
    for (juce::Button* b : { (juce::Button*) &offButton, (juce::Button*) &decayInf, (juce::Button*) &releaseInf })
        b->addListener (this);

    for (auto* l : { &frequencyLabel, &resonanceLabel, &envDepthLabel, &attackLabel, &decayLabel, &sustainLabel, &releaseLabel,
                     &decayInfLabel, &releaseInfLabel })
        l->setJustificationType (juce::Justification::centredTop);
    for (auto* l : { &typeHeading, &envelopeHeading })
        l->setJustificationType (juce::Justification::centredBottom);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& shades = lf->getHueShades (labelHue);
        for (auto* l : { &typeHeading, &envelopeHeading })
            l->setColour (SmallLabel::textColourId, shades.bright);
        typeHeading.setColour (SmallLabel::backgroundColourId, shades.darkest);
        for (auto* bar : { &frequencyBar, &resonanceBar, &envDepthBar, &attackBar, &decayBar, &sustainBar, &releaseBar })
            bar->setMarkerColour (shades.darkest);
        for (auto* rule : { &ruleA, &ruleB })
            rule->setColour (RectangleWidget::fillColourId, shades.dark);
    }
    // Listens to nested children too, so mouseDown hears right-clicks that land on the controls.
    addMouseListener (this, true);
    // Refreshes the modulation bars about 30 times a second.
    startTimer (33);
}

FilterPanel::~FilterPanel()
{
    // The timer stops first, so timerCallback can't run once teardown has begun. The lists below
    // mirror the constructor's, so a control that gains a listener there needs its removal here.
    stopTimer();
    removeMouseListener (this);
    typeSelector.removeChangeListener (this);
    filterGraph.removeChangeListener (this);
    envelopeGraph.removeChangeListener (this);
    for (juce::Slider* s :
         { (juce::Slider*) &frequency, (juce::Slider*) &resonance, (juce::Slider*) &envDepth, (juce::Slider*) attack.get(),
           (juce::Slider*) decay.get(), (juce::Slider*) sustain.get(), (juce::Slider*) release.get() })
        s->removeListener (this);
    for (juce::Button* b : { (juce::Button*) &offButton, (juce::Button*) &decayInf, (juce::Button*) &releaseInf })
        b->removeListener (this);
}

void FilterPanel::setParameterIds()
{
    typeId = Sound_FilterType;
    frequencyId = Sound_FilterFrequency;
    resonanceId = Sound_FilterResonance;
    envDepthId = Sound_FilterEnvDepth;
    attackId = Sound_FilterAttack;
    decayId = Sound_FilterDecay;
    sustainId = Sound_FilterSustain;
    releaseId = Sound_FilterRelease;
    // The id members are filled before this call because onDataChanged compares incoming ids with
    // them.
    addIds ({ frequencyId, resonanceId, envDepthId, typeId, attackId, decayId, sustainId, releaseId });
    applyDefaultValues();
}

// Sets the value that a double-click or an alt-click brings each slider back to, converted to that
// slider's scale. A parameter whose default can't be read keeps the setting it has.
void FilterPanel::applyDefaultValues()
{
    int d = 0;
    const auto alt = juce::ModifierKeys::altModifier;
    for (const auto& [s, id] : { std::pair<juce::Slider*, juce::Identifier> { &frequency, frequencyId }, { &resonance, resonanceId } })
        if (!id.isNull() && sound.getDefaultValue (id, d))
            s->setDoubleClickReturnValue (true, d, alt);
    // A stored default of 16384 becomes 0, the middle of the bipolar knob.
    if (!envDepthId.isNull() && sound.getDefaultValue (envDepthId, d))
        envDepth.setDoubleClickReturnValue (true, d - envDepthOffset, alt);
    // The envelope boxes count whole units, so a default of 16384 becomes 64.
    for (const auto& [s, id] : { std::pair<juce::Slider*, juce::Identifier> { attack.get(), attackId },
                                 { decay.get(), decayId },
                                 { sustain.get(), sustainId },
                                 { release.get(), releaseId } })
        if (!id.isNull() && sound.getDefaultValue (id, d))
            s->setDoubleClickReturnValue (true, d >> 8, alt);
}

// Records the wanted hue; updateFilterGraph then passes it on if it differs from the current one.
void FilterPanel::setHue (int newHue)
{
    requestedHue = newHue;
    updateFilterGraph();
}

// Redraws the curve for the current type and disables the graph while the filter is off. Callers
// change typeState first, since everything shown here is read from it.
void FilterPanel::updateFilterGraph()
{
    filterGraph.setFilterType (typeState->off ? offCode : typeState->code);
    filterGraph.recalculateCurve();
    filterGraph.repaint();
    filterGraph.setEnabled (!typeState->off);
    // Type changes run through here as well, so the hue is passed on only when it is a new one.
    if (hue != requestedHue)
    {
        zandorix::Panel::setHue (requestedHue);
        offButton.setHue (requestedHue);
    }
}

// Brings the heading, the OFF button and the selector in line with typeState, whichever of them,
// or storage, caused the change.
void FilterPanel::showType()
{
    typeHeading.setText (typeState->name(), juce::dontSendNotification);
    offButton.setToggleState (typeState->off, juce::dontSendNotification);
    typeSelector.setFilterType (typeState->off ? offCode : typeState->code, false);
}

// Picks the graph setter, so that decay and release can share the stage code below.
void FilterPanel::setGraphStage (bool isDecay, int units) { isDecay ? envelopeGraph.setDecay (units) : envelopeGraph.setRelease (units); }

// Shows a stored decay or release value in its box, bar, toggle and graph stage. The INF state
// isn't stored apart: it follows from the value.
void FilterPanel::showStage (InfiniteStage& stage, TextBoxSlider& box, ModulationSlider& bar, LabeledOnOffButton& toggle, int units,
                             bool isDecay)
{
    // The record takes the value first, so that the isInfinite calls below answer for the new
    // value and not the previous one.
    stage.value = units;
    toggle.setToggleState (stage.isInfinite(), juce::dontSendNotification);
    box.setValue (units, juce::dontSendNotification); // 127 stops at the box's 126, shown as "INF" while disabled
    box.setEnabled (!stage.isInfinite());
    bar.setValue (units);
    setGraphStage (isDecay, units);
}

void FilterPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    // The first delivery looks the defaults up once more, which gives those that couldn't be read
    // in setParameterIds a second chance.
    if (!defaultsApplied)
    {
        defaultsApplied = true;
        applyDefaultValues();
    }
    // Bars and envelope boxes work with whole units. The wide sliders take v itself and so keep
    // the low byte: 16512 is 64 units with 128 left over.
    const int units = unitsOf (v);
    if (id == frequencyId)
    {
        const int f = juce::jlimit (0, maxHighRes, v);
        frequency.setValue (f, juce::dontSendNotification);
        // The graph is given the frequency as a device value but the resonance in units. Swapping
        // the scales would put the curve off by a factor of 256.
        filterGraph.setFrequency ((float) f);
        frequencyBar.setValue (units);
    }
    else if (id == resonanceId)
    {
        filterGraph.setResonance ((float) units);
        resonance.setValue (juce::jlimit (0, maxHighRes, v), juce::dontSendNotification);
        resonanceBar.setValue (units);
    }
    else if (id == envDepthId)
    {
        envDepth.setValue (v - envDepthOffset, juce::dontSendNotification);
        // Centred on 64 units: a stored 20480 is 80 units and shows as 16.
        envDepthBar.setValue (juce::jlimit (-64, 63, (v >> 8) - 64));
    }
    else if (id == typeId)
    {
        const int index = v >> 8;
        // The first delivery always shows: the initial state's code already names a type.
        if (typeDelivered && index == typeState->index())
            return;
        typeDelivered = true;
        // An index outside 0..3 is ignored here, so the type already held is shown again.
        typeState->setFromIndex (index);
        showType();
        updateFilterGraph();
    }
    else if (id == attackId || id == sustainId)
    {
        const bool isAttack = id == attackId;
        (isAttack ? *attack : *sustain).setValue (units, juce::dontSendNotification);
        (isAttack ? attackBar : sustainBar).setValue (units);
        isAttack ? envelopeGraph.setAttack (units) : envelopeGraph.setSustain (units);
    }
    else if (id == decayId)
        showStage (decayStage, *decay, decayBar, decayInf, units, true);
    else if (id == releaseId)
        showStage (releaseStage, *release, releaseBar, releaseInf, units, false);
}

// Handles a slider moved by the user: the graph and the bar follow at once, and then the value is
// stored on the device scale.
void FilterPanel::sliderValueChanged (juce::Slider* s)
{
    const int v = (int) s->getValue();
    if (s == &resonance)
    {
        // Division keeps the fraction, so the curve and the bar move smoothly between units: 16512
        // / 256 = 64.5.
        filterGraph.setResonance (v / 256.0f);
        resonanceBar.setValue (v / 256.0);
        setValue (resonanceId, v);
    }
    else if (s == &frequency)
    {
        filterGraph.setFrequency ((float) v);
        frequencyBar.setValue (v / 256.0);
        setValue (frequencyId, v);
    }
    else if (s == &envDepth)
    {
        envDepthBar.setValue (v / 256.0);
        // Back to the stored scale: -16384 becomes 0 and 16128 becomes 32512.
        setValue (envDepthId, v + envDepthOffset);
    }
    else if (s == attack.get() || s == sustain.get())
    {
        const bool isAttack = s == attack.get();
        isAttack ? envelopeGraph.setAttack (v) : envelopeGraph.setSustain (v);
        (isAttack ? attackBar : sustainBar).setValue (v);
        // Whole units move to the high byte: 100 is stored as 25600.
        setValue (isAttack ? attackId : sustainId, v << 8);
    }
    else if (s == decay.get() || s == release.get())
    {
        const bool isDecay = s == decay.get();
        (isDecay ? decayStage : releaseStage).value = v;
        setGraphStage (isDecay, v);
        (isDecay ? decayBar : releaseBar).setValue (v);
        // The box ends at 126, so this path can't make a stage infinite; the highest value stored
        // here is 126 << 8 = 32256.
        setValue (isDecay ? decayId : releaseId, v << 8);
    }
}

// Applies a click on an INF toggle. The button has already changed state, the stage record settles
// the matching value, and that value then goes to the graph, the bar and the parameter.
void FilterPanel::switchInfinity (InfiniteStage& stage, TextBoxSlider& box, LabeledOnOffButton& toggle, const juce::Identifier& id,
                                  bool isDecay)
{
    const bool on = toggle.getToggleState();
    // Has to come before the reads of stage.value below, which would otherwise show and store the
    // value from before the click.
    stage.switchInfinity (on);
    setGraphStage (isDecay, stage.value);
    box.setEnabled (!on);
    // The box is refreshed only when the stage is finite again. While infinite it is disabled, and
    // its range couldn't hold 127 anyway.
    if (!on)
        box.setValue (stage.value, juce::dontSendNotification);
    (isDecay ? decayBar : releaseBar).setValue (stage.value);
    setValue (id, stage.value << 8);
}

void FilterPanel::buttonClicked (juce::Button* b)
{
    if (b == &decayInf)
        switchInfinity (decayStage, *decay, decayInf, decayId, true);
    else if (b == &releaseInf)
        switchInfinity (releaseStage, *release, releaseInf, releaseId, false);
    else if (b == &offButton)
    {
        // Off stays off until a type is chosen: the button never toggles back.
        typeState->code = offCode;
        typeState->off = true;
        showType();
        // Index 0 is OFF. The state is already off at this point, so after the first delivery a
        // returning 0 matches it and onDataChanged stops early.
        setValue (typeId, 0);
        updateFilterGraph();
    }
}

// Handles edits from the selector and the two graphs, which report through a change broadcast and
// carry no value, so each branch reads the new state from its source.
void FilterPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &typeSelector)
    {
        const int index = FilterTypeState::indexOfCode (typeSelector.getFilterType());
        if (index == typeState->index())
            return;
        // The state changes before setValue, so that once a type has been delivered, the returning
        // value matches it and isn't shown a second time.
        typeState->setFromIndex (index);
        showType();
        setValue (typeId, index << 8);
        updateFilterGraph();
    }
    else if (&source == &filterGraph)
    {
        // Both values are read before anything is stored, so a returning frequency can't disturb
        // the resonance of the same drag. They are in units here: 64.5 is stored as 16512.
        const float f = juce::jlimit (0.0f, 127.0f, filterGraph.frequency), r = juce::jlimit (0.0f, 127.0f, filterGraph.resonance);
        frequency.setValue (f * 256.0, juce::dontSendNotification);
        frequencyBar.setValue (f);
        setValue (frequencyId, (int) (f * 256.0f));
        resonanceBar.setValue (r);
        resonance.setValue (r * 256.0, juce::dontSendNotification);
        setValue (resonanceId, (int) (r * 256.0f));
    }
    else if (&source == &envelopeGraph)
    {
        const auto& e = envelopeGraph.envelope;
        // Limited copies, taken because e refers to the graph's own envelope, which onDataChanged
        // changes when a value comes back.
        const int stages[] = { juce::jlimit (0, 127, e.attack), juce::jlimit (0, 127, e.decay), juce::jlimit (0, 127, e.sustain),
                               juce::jlimit (0, 127, e.release) };
        // These arrays and the ids below share the order attack, decay, sustain, release, and the
        // loops pair them by index.
        TextBoxSlider* boxes[] = { attack.get(), decay.get(), sustain.get(), release.get() };
        ModulationSlider* bars[] = { &attackBar, &decayBar, &sustainBar, &releaseBar };
        for (int i = 0; i < 4; ++i)
        {
            boxes[i]->setValue (stages[i], juce::dontSendNotification);
            bars[i]->setValue (stages[i]);
        }
        // The toggles follow the drag; the stage records follow when the values come back.
        for (const auto& [toggle, box, units] :
             { std::tuple { &decayInf, decay.get(), stages[1] }, { &releaseInf, release.get(), stages[3] } })
        {
            // Dragging a stage to 127 makes it infinite, and dragging it lower makes it finite
            // again and enables its box.
            toggle->setToggleState (units == 127, juce::dontSendNotification);
            box->setEnabled (units != 127);
        }
        const juce::Identifier ids[] = { attackId, decayId, sustainId, releaseId };
        for (int i = 0; i < 4; ++i)
            setValue (ids[i], stages[i] << 8);
    }
}

// Gives the parameter of the first visible control in the list under the point, or a null id
// between controls. Screen coordinates are used because a press on a child is reported in that
// child's own coordinates.
juce::Identifier FilterPanel::controlAt (juce::Point<int> screenPoint) const
{
    const std::pair<const juce::Component*, const juce::Identifier*> order[] = {
        { &resonance, &resonanceId }, { &frequency, &frequencyId }, { &envDepth, &envDepthId },    { &typeSelector, &typeId },
        { attack.get(), &attackId },  { decay.get(), &decayId },    { sustain.get(), &sustainId }, { release.get(), &releaseId },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getScreenBounds().contains (screenPoint))
            return *id;
    return {};
}

void FilterPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    const auto id = controlAt (e.getScreenPosition());
    if (id.isNull())
        return;
    // The menu may end without a value, and then nothing is stored. A value it gives is passed on
    // unconverted, so it has to be on the device scale.
    if (const auto d = menu.showForParameter (sound, id))
        setValue (id, *d);
}

void FilterPanel::timerCallback()
{
    // The position in this list is added to firstModulationNumber, so reordering it would show one
    // parameter's modulation range on another's bar.
    ModulationSlider* bars[] = { &frequencyBar, &resonanceBar, &envDepthBar, &attackBar, &decayBar, &sustainBar, &releaseBar };
    for (int i = 0; i < 7; ++i)
        bars[i]->setModulationRange (readModulationRange (processor, trackIndex, firstModulationNumber + i));
}

void FilterPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        // The same column widths as in resized, and the two must change together. A panel 412 wide
        // gives w 396, L 112 and R 276.
        const int w = nn (getWidth() - 16), h = nn (getHeight() - 16), L = std::min (w, 112), R = nn (std::min (w - L - 8, 276));
        g.setColour (lf->getHueShades (hue).darkest);
        g.fillRect (8, 8, L, h);
        g.fillRect (L + 16, 8, R, h);
    }
}

void FilterPanel::resized()
{
    const int w = nn (getWidth() - 16), h = nn (getHeight() - 16);
    // The left column takes up to 112 pixels first; the right one gets what remains after an 8
    // pixel gap, up to 276.
    const int L = std::min (w, 112), R = nn (std::min (w - L - 8, 276)), rx = L + 16;

    const int headH = std::min (h, 20);
    typeHeading.setBounds (8, 8, L, headH);
    envelopeHeading.setBounds (rx, 8, R, headH);
    const int typeH = juce::jlimit (0, 20, h - 24);
    offButton.setBounds (20, 32, std::min (28, nn (L - 12)), typeH);
    typeSelector.setBounds (48, 32, nn (L - 52), typeH);

    // The control rows at the bottom: label, box and bar.
    const int rowH = std::min (h, 40), rowY = 8 + h - rowH;
    // Label, box and bar take 12, 16 and 8 pixels in turn. In a row lower than 36 the bar shrinks
    // first, then the box, then the label.
    const int lh = std::min (12, rowH), sh = std::min (16, rowH - lh), bh = std::min (8, rowH - lh - sh);
    const int sy = rowY + lh, by = sy + sh;

    const int fw = std::min (56, L);
    frequencyLabel.setBounds (8, rowY, fw, lh);
    frequency.setBounds (8, sy, fw, sh);
    frequencyBar.setBounds (10, by, nn (fw - 4), bh);
    const int rw = nn (std::min (L - 56, 56));
    resonanceLabel.setBounds (62, rowY, rw + 4, lh);
    resonance.setBounds (64, sy, rw, sh);
    resonanceBar.setBounds (66, by, nn (rw - 4), bh);

    // The graphs fill the space between the headings and the control rows, down to nothing in a
    // low panel.
    filterGraph.setBounds (8, 52, L, nn (rowY - 52));
    envelopeGraph.setBounds (rx, 28, R, nn (rowY - 28));

    // Cells are dealt out from left to right until the column is used up, so in a narrow panel the
    // last ones shrink to zero. The widths asked for below add up to 268 of the 276 pixels.
    int x = rx, left = R;
    const auto cell = [&] (int want)
    {
        const int cw = std::min (left, want), at = x;
        x += cw;
        left -= cw;
        return std::make_pair (at, cw);
    };
    const auto valueCell = [&] (std::pair<int, int> c, juce::Label& label, juce::Slider& box, ModulationSlider& bar, int barWidth)
    {
        label.setBounds (c.first, rowY, c.second, lh);
        box.setBounds (c.first, sy, c.second, sh);
        const int bw = std::min (barWidth, c.second);
        // The bar is centred in its cell: 28 pixels in a cell of 40 start 6 in.
        bar.setBounds (c.first + (c.second - bw) / 2, by, bw, bh);
    };
    const auto infCell = [&] (std::pair<int, int> c, juce::Label& label, juce::Component& toggle, int labelHeight)
    {
        label.setBounds (c.first, rowY, c.second, std::min (labelHeight, rowH));
        const int tw = std::min (16, c.second);
        toggle.setBounds (c.first + (c.second - tw) / 2, rowY + std::min (15, rowH), tw, std::min (9, nn (rowH - 15)));
    };
    valueCell (cell (40), attackLabel, *attack, attackBar, 28);
    valueCell (cell (40), decayLabel, *decay, decayBar, 28);
    infCell (cell (28), decayInfLabel, decayInf, 10);
    valueCell (cell (40), sustainLabel, *sustain, sustainBar, 28);
    const auto releaseCell = cell (40);
    valueCell (releaseCell, releaseLabel, *release, releaseBar, 28);
    // Replaces the bounds that valueCell has just set, making the label 4 pixels wider than its
    // cell on either side, so it must stay after that call.
    releaseLabel.setBounds (releaseCell.first - 4, rowY, releaseCell.second + 8, lh);
    infCell (cell (28), releaseInfLabel, releaseInf, 12);
    valueCell (cell (52), envDepthLabel, envDepth, envDepthBar, 48);

    // The rules have fixed places across the joins between a stage's box and its INF toggle. At
    // full width the decay cell ends at x 208 and this rule runs from 200 to 214, so a change to
    // the cell widths means moving the rules too.
    ruleA.setBounds (200, 171, 14, 1);
    ruleB.setBounds (308, 171, 14, 1);
}
} // namespace Faltrum
