/*
 * Keeps a filter section's knobs, type selector, bypass button and response graph in step with the
 * preset. Input from each control updates the graph or the shared state first and is then written
 * with setValue(), while preset changes arrive through onDataChanged() and are shown without being
 * sent out again. Filter type and bypass live together in state and share one parameter, so a
 * change to either goes through applyFilterColours() and writeFilterMode(). A timer refreshes the
 * modulation display and highlights. setParameterIds() has to run before edits can reach real
 * parameters.
 */
#include "gui_ardelon/FilterPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Ardelon
{
FilterPanel::FilterPanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &presetObject, {}),
      processor (p),
      preset (presetObject),
      menu (presetObject),
      slots { storageIndexOfRow ("Filter Freq"), storageIndexOfRow ("Filter Reso"), storageIndexOfRow ("Filter Env"),
              storageIndexOfRow ("Filter LFO"),  storageIndexOfRow ("Filter Pan"),  storageIndexOfRow ("Filter Dirt") }
{
    addAndMakeVisible (selector);
    addAndMakeVisible (bypass);
    // The button flips itself before it calls its listeners, so buttonClicked() reads the new
    // state.
    bypass.setClickingTogglesState (true);
    bypass.setTooltip ("Toggle filter bypass.");
    bypass.addListener (this);
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &frequency, "Sets the cutoff frequency of the filter." },
        { &resonance, "Sets the filter resonance. Resonance produces a peak in the spectrum at the cutoff frequency. The bandstop "
                      "filter mode produces a notch." },
        { &envDepth, "Sets the amount of cutoff frequency modulation from the envelope. The knob is bipolar and allows both "
                     "negative and positive modulation depth." },
        { &lfoDepth, "Sets the amount of cutoff frequency modulation from the LFO. The knob is bipolar and allows both negative "
                     "and positive modulation depth." },
        { &frequencyPan, "Offsets the filter cutoff frequency for the left and right channel." },
        { &dirt, "Gain into the filter (after the character circuit)." },
    };
    for (const auto& [knob, tip] : knobs)
    {
        addAndMakeVisible (knob);
        knob->referToValue (processor.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        knob->setTooltip (tip);
    }
    addAndMakeVisible (graph);
    for (auto* small : { &envDepth, &lfoDepth, &frequencyPan })
        small->setSizeMode (1);
    selector.addChangeListener (this);
    graph.addChangeListener (this);
    for (auto* label : { &frequencyLabel, &resonanceLabel, &envDepthLabel, &lfoDepthLabel, &frequencyPanLabel, &dirtLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (label);
    }
    heading.setJustificationType (juce::Justification::centredBottom);
    addAndMakeVisible (heading);
    if (auto* lf = dynamic_cast<LookAndFeelZandorix*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        heading.setColour (SmallLabel::textColourId, lf->getHueShades (11).bright);
    // Mouse events of the children are delivered here too, which is how mouseDown() gets clicks on
    // the knobs and the selector.
    addMouseListener (this, true);
    startTimer (33);
}

FilterPanel::~FilterPanel()
{
    // The timer callback touches the knobs, so it is stopped before anything is taken apart.
    stopTimer();
    removeMouseListener (this);
    selector.removeChangeListener (this);
    graph.removeChangeListener (this);
    bypass.removeListener (this);
    for (auto* knob : std::initializer_list<BaseKnob*> { &frequency, &resonance, &envDepth, &lfoDepth, &frequencyPan, &dirt })
        knob->removeListener (this);
}

// Resonance comes before frequency in the argument list. All seven arguments have the same type,
// so swapped ones would compile and bind knobs to the wrong parameters.
void FilterPanel::setParameterIds (const juce::Identifier& reso, const juce::Identifier& freq, const juce::Identifier& env,
                                   const juce::Identifier& lfo, const juce::Identifier& mode, const juce::Identifier& pan,
                                   const juce::Identifier& drive)
{
    resonanceId = reso;
    frequencyId = freq;
    envDepthId = env;
    lfoDepthId = lfo;
    modeId = mode;
    panId = pan;
    dirtId = drive;
    setKnobRangeFromParameter (static_cast<BaseKnob&> (frequency), preset, frequencyId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (resonance), preset, resonanceId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (envDepth), preset, envDepthId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (lfoDepth), preset, lfoDepthId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (frequencyPan), preset, panId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (dirt), preset, dirtId);
    addIds ({ frequencyId, resonanceId, envDepthId, lfoDepthId, modeId, panId, dirtId });
}

// Only the section's own hue is stored here; applyFilterColours() decides whether it shows,
// because a bypassed filter uses fixed hues instead.
void FilterPanel::setHue (int newHue)
{
    sectionHue = newHue;
    applyFilterColours();
}

void FilterPanel::applyFilterColours()
{
    const int nextPanelHue = state.bypassed ? 9 : sectionHue;
    const int buttonHue = state.bypassed ? 0 : sectionHue;
    // Bypass swaps only the type that the graph draws. state.type keeps the chosen filter, so it
    // comes back when bypass ends.
    graph.setFilterType (state.bypassed ? bypassedGraphType : state.type);
    graph.updateResponseFunction();
    graph.recalculateCurve();
    graph.repaint();
    graph.setEnabled (!state.bypassed);
    // panelHue remembers what was last applied, so edits that leave the hue unchanged skip
    // recolouring the panel and the button.
    if (nextPanelHue != panelHue)
    {
        panelHue = nextPanelHue;
        // The base class method is named on purpose: this class's own setHue() would store the
        // bypass hue 9 in sectionHue and lose the section's real colour.
        zandorix::Panel::setHue (panelHue);
        bypass.setHue (buttonHue);
    }
}

// Writes type and bypass as one value, so state has to be up to date before the call.
void FilterPanel::writeFilterMode() { setValue (modeId, rawFromShown (preset, modeId, state.packed())); }

void FilterPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    const int v = shownFromRaw (preset, id, raw);
    if (id == modeId)
    {
        // A value outside the types' list changes nothing: no button or type is taken from it.
        if (v < 0 || v >= numFilterTypes * 2)
            return;
        // Bit 0 is set while the filter is active and the remaining bits hold the type: 7 means
        // type 3 active, 6 means type 3 bypassed.
        state.bypassed = (v & 1) == 0;
        state.type = v >> 1;
        selector.setFilterType (state.type, false);
        selector.repaint();
        // Without a notification, buttonClicked() does not run and write the value straight back
        // to the preset.
        bypass.setToggleState (state.bypassed, juce::dontSendNotification);
        applyFilterColours();
    }
    else if (id == frequencyId)
    {
        frequency.setKnobValue ((double) v, juce::dontSendNotification);
        graph.setFrequency ((float) v);
    }
    else if (id == resonanceId)
    {
        resonance.setKnobValue ((double) v, juce::dontSendNotification);
        // The graph takes resonance in units of 256 knob steps, so 128 becomes 0.5.
        // sourceUpdated() multiplies by 256 on the way back.
        graph.setResonance ((float) v / 256.0f);
    }
    else if (id == envDepthId)
        envDepth.setHighResValue ((double) v);
    else if (id == lfoDepthId)
        lfoDepth.setHighResValue ((double) v);
    else if (id == panId)
        frequencyPan.setHighResValue ((double) v);
    else if (id == dirtId)
        dirt.setKnobValue ((double) v, juce::dontSendNotification);
}

void FilterPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    // Only these two knobs shape the drawn curve; the others go straight to the preset.
    if (&knob == &resonance)
        graph.setResonance ((float) (value / 256.0));
    else if (&knob == &frequency)
        graph.setFrequency ((float) value);
    // Pairs each knob with its parameter, so the loop below writes just the one that moved. A new
    // knob needs an entry here as well as a listener registration in the constructor.
    const std::pair<BaseKnob*, const juce::Identifier*> bound[] = { { &frequency, &frequencyId }, { &resonance, &resonanceId },
                                                                    { &envDepth, &envDepthId },   { &lfoDepth, &lfoDepthId },
                                                                    { &frequencyPan, &panId },    { &dirt, &dirtId } };
    for (const auto& [k, id] : bound)
        if (k == &knob)
            setValue (*id, rawFromKnobValue (preset, *id, value));
}

void FilterPanel::buttonClicked (juce::Button* button)
{
    if (button != &bypass)
        return;
    state.bypassed = bypass.getToggleState();
    // The graph and colours follow state, which is why state is changed first; the packed value is
    // written last from the same state.
    applyFilterColours();
    writeFilterMode();
}

void FilterPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &selector)
    {
        const int type = selector.getFilterType();
        // An index outside the list leaves state alone, so it is never packed into the mode
        // parameter.
        if (type < 0 || type >= numFilterTypes)
            return;
        state.type = type;
        applyFilterColours();
        writeFilterMode();
    }
    else if (&source == &graph)
    {
        // A change in the graph can move both values at once, so both are written each time. The
        // knobs are set without notification because knobValueChanged() would otherwise feed the
        // values back into the graph. A graph resonance of 0.5 gives a knob value of 128.
        const double f = (double) graph.frequency * 256.0;
        frequency.setKnobValue (f, juce::dontSendNotification);
        setValue (frequencyId, rawFromKnobValue (preset, frequencyId, f));
        const double r = (double) graph.resonance * 256.0;
        resonance.setKnobValue (r, juce::dontSendNotification);
        setValue (resonanceId, rawFromKnobValue (preset, resonanceId, r));
    }
}

void FilterPanel::timerCallback()
{
    auto& table = processor.getPrivateDataValues();
    // The order has to match the slots list in the constructor, since both are read with the same
    // index; a mismatch would show one knob's modulation on another.
    BaseKnob* knobs[] = { &frequency, &resonance, &envDepth, &lfoDepth, &frequencyPan, &dirt };
    for (int i = 0; i < 6; ++i)
        showModulation (*knobs[i], table, slots[i]);
    fadeHighlights ({ &frequency, &resonance, &envDepth, &lfoDepth, &frequencyPan, &dirt });
}

void FilterPanel::mouseDown (const juce::MouseEvent& event)
{
    // isPopupMenu() also accepts the platform's alternative gesture, such as ctrl-click on macOS.
    if (!event.mods.isPopupMenu())
        return;
    const auto at = event.getEventRelativeTo (this).getPosition();
    // The selector stands for the mode parameter, so its menu covers type and bypass together.
    const std::pair<juce::Component*, const juce::Identifier*> targets[] = {
        { &frequency, &frequencyId }, { &resonance, &resonanceId }, { &envDepth, &envDepthId }, { &lfoDepth, &lfoDepthId },
        { &frequencyPan, &panId },    { &selector, &modeId },       { &dirt, &dirtId }
    };
    for (const auto& [c, id] : targets)
        if (c->getBounds().contains (at))
        {
            if (!id->isNull())
                menu.showMenu (*id);
            // The first component under the pointer settles the matter, even when its id is null
            // and no menu opens.
            return;
        }
}

void FilterPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto r = graph.getBounds();
        // A negative panelHue means applyFilterColours() has not picked a hue, so the component's
        // own hue is used.
        g.setColour (lf->getHueShades (panelHue < 0 ? hue : panelHue).darkest);
        // The backdrop reaches 16 pixels past the graph at the sides and bottom and 56 above it.
        // At full size the heading starts 44 pixels above the graph, so the heading and the
        // selector row lie on the backdrop.
        g.fillRect (r.getX() - 16, r.getY() - 56, r.getWidth() + 32, r.getHeight() + 72);
    }
}

void FilterPanel::resized()
{
    // The outer columns are cut off first and the centre gets the rest. For a width of 400, inner
    // is 384 wide: 128 go to the left pair of columns, 64 to the right one, and 192 remain for
    // heading, selector row and graph.
    auto inner = getLocalBounds().reduced (8);
    auto left = inner.removeFromLeft (std::min (128, inner.getWidth()));
    auto right = inner.removeFromRight (std::min (64, inner.getWidth()));
    auto first = left.removeFromLeft (std::min (64, left.getWidth()));
    auto second = left;
    // Takes up to 80 pixels from the top of the column: 16 for the label, up to 54 for the knob,
    // and the rest is a gap. The column is passed by reference, so a second call on it places its
    // cell below the first. A positive fixedHeight is used as it is, even when the column is
    // shorter.
    auto cell = [] (juce::Rectangle<int>& column, SmallLabel& label, BaseKnob& knob, int fixedHeight)
    {
        auto c = column.removeFromTop (std::min (80, column.getHeight()));
        label.setBounds (c.removeFromTop (std::min (16, c.getHeight())));
        if (fixedHeight > 0)
            knob.setBounds (c.getX(), c.getY(), c.getWidth(), fixedHeight);
        else
            knob.setBounds (c.removeFromTop (std::min (54, c.getHeight())));
    };
    cell (first, frequencyLabel, frequency, 0);
    cell (first, dirtLabel, dirt, 52);
    cell (second, resonanceLabel, resonance, 0);
    cell (second, frequencyPanLabel, frequencyPan, 0);
    cell (right, envDepthLabel, envDepth, 0);
    cell (right, lfoDepthLabel, lfoDepth, 0);

    auto centre = inner;
    centre.removeFromLeft (std::min (20, centre.getWidth()));
    centre.removeFromRight (std::min (20, centre.getWidth()));
    centre.removeFromTop (std::min (8, centre.getHeight()));
    centre.removeFromBottom (std::min (12, centre.getHeight()));
    heading.setBounds (centre.removeFromTop (std::min (12, centre.getHeight())));
    centre.removeFromTop (std::min (4, centre.getHeight()));
    auto row = centre.removeFromTop (std::min (20, centre.getHeight()));
    // Both widths are read before row is reassigned, so the right trim gets only what the left
    // trim leaves: a width of 12 loses 8 on the left and 4 on the right, ending at 0.
    row = row.withTrimmedLeft (std::min (8, row.getWidth())).withTrimmedRight (std::min (8, std::max (0, row.getWidth() - 8)));
    bypass.setBounds (row.removeFromRight (std::min (30, row.getWidth())));
    selector.setBounds (row);
    auto rest = centre;
    // Halving the size limits the margin, so a tiny area shrinks to nothing instead of going
    // negative.
    const int dx = std::min (8, rest.getWidth() / 2), dy = std::min (8, rest.getHeight() / 2);
    graph.setBounds (rest.reduced (dx, dy));
}
} // namespace Ardelon
