/*
 * Shows and edits one LFO of a preset: wave shape, trigger mode, speed, multiplier, start phase,
 * fade, depth and destination. setParameterIds() ties the controls to preset parameters. From then
 * on preset changes come in through onDataChanged(), which moves the controls and redraws the
 * graph. User actions go out through knobValueChanged() and sourceUpdated(), which turn the shown
 * value into a raw one and store it with setValue(). Separately, a timer reads live data from the
 * processor for the wave marker and the modulation display, and fades the highlights.
 */
#include "gui_ardelon/LFOPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Ardelon
{
// A multiplierMaximum below zero is raised to 0. The storage indexes are looked up by row name
// once here, so that the timer can use them on every tick without searching again.
LFOPanel::LFOPanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject, int multiplierMaximum)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &presetObject, {}),
      startPhase (std::make_unique<UnidirectionalKnob> ("Start Phase")),
      speed (std::make_unique<DuodirectionalKnob> ("Speed")),
      multiplier (std::make_unique<ListKnob> ("Multiplier", std::max (0, multiplierMaximum), std::function<juce::String (double)> {})),
      fade (std::make_unique<FadeSlider> ("LFO Fade")),
      depth (std::make_unique<ArdelonBidirectionalHighResKnob> ("Depth")),
      destination (&p, {}, presetObject, 0, {}, false, 0.25f),
      processor (p),
      preset (presetObject),
      menu (presetObject),
      startSlot (storageIndexOfRow ("LFO Start")),
      speedSlot (storageIndexOfRow ("LFO Speed")),
      multiplierSlot (storageIndexOfRow ("LFO Mult")),
      fadeSlot (storageIndexOfRow ("LFO Fade")),
      depthSlot (storageIndexOfRow ("LFO Depth1"))
{
    auto& wheel = processor.getPreferences().getSliderMouseWheelValue();
    addAndMakeVisible (graph);
    graph.markerVisible = true;
    graph.setTooltip ("The LFO waveform.");
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { startPhase.get(), "Sets the wave phase where the LFO will start when triggered." },
        { multiplier.get(), "Sets LFO sync mode, and multiplies the speed by an integer factor. Prefix (x) syncs the LFO to the tempo "
                            "and (.) lets the LFO run free." },
        { speed.get(), "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values." },
    };
    for (const auto& [knob, tip] : knobs)
    {
        addAndMakeVisible (knob);
        knob->setTooltip (tip);
        knob->referToValue (wheel);
        knob->addListener (this);
    }
    modes.titlePosition = RadioButtonSelector::titleHidden;
    modes.layoutMode = RadioButtonSelector::rowLayout;
    modes.buttonBounds = { 0, 0, 41, 24 };
    addAndMakeVisible (modes);
    modes.addChangeListener (this);
    addAndMakeVisible (*fade);
    fade->setTooltip ("Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position "
                      "results in no fade in/out.");
    fade->referToValue (wheel);
    addAndMakeVisible (destination);
    destination.setTooltip ("Selects the assignable destination for the LFO.");
    destination.useHighResolutionKnob();
    addAndMakeVisible (waveforms);
    // Shape 0 is only a starting picture; the stored shape arrives through onDataChanged() after
    // the ids are registered.
    waveforms.setWaveform (0, false);
    waveforms.addChangeListener (this);
    addAndMakeVisible (*depth);
    depth->setSizeMode (1);
    depth->setValueLabelPosition (juce::Justification::centredBottom);
    depth->setTooltip ("Change the depth of the parameter.");
    depth->referToValue (wheel);
    depth->addListener (this);
    for (auto* label : { &startPhaseLabel, &fadeLabel, &multiplierLabel, &speedLabel, &depthLabel, &destinationLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (label);
    }
    fade->addListener (this);
    // The true also delivers clicks on nested children, so mouseDown() hears a right-click on a
    // knob and not just one on the bare panel.
    addMouseListener (this, true);
    // An interval of 33 ms gives about 30 ticks a second.
    startTimer (33);
}

// The timer and the listeners are detached while the controls still exist, since the members are
// destroyed only after this body ends.
LFOPanel::~LFOPanel()
{
    stopTimer();
    removeMouseListener (this);
    modes.removeChangeListener (this);
    waveforms.removeChangeListener (this);
    for (BaseKnob* knob : std::initializer_list<BaseKnob*> { startPhase.get(), speed.get(), multiplier.get(), fade.get(), depth.get() })
        knob->removeListener (this);
}

// Sets the knob ranges before addIds(), so a value reported to onDataChanged() meets a knob that
// already has its range. The destination id goes to the destination control and is not registered
// for this panel, which is why onDataChanged() has no branch for it.
void LFOPanel::setParameterIds (const juce::Identifier& waveform, const juce::Identifier& depthParameter,
                                const juce::Identifier& destinationParameter, const juce::Identifier& speedParameter,
                                const juce::Identifier& multiplierParameter, const juce::Identifier& startPhaseParameter,
                                const juce::Identifier& fadeParameter, const juce::Identifier& mode)
{
    waveformId = waveform;
    depthId = depthParameter;
    destinationId = destinationParameter;
    speedId = speedParameter;
    multiplierId = multiplierParameter;
    startPhaseId = startPhaseParameter;
    fadeId = fadeParameter;
    modeId = mode;
    setKnobRangeFromParameter (static_cast<BaseKnob&> (*fade), preset, fadeId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (*speed), preset, speedId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (*multiplier), preset, multiplierId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (*depth), preset, depthId);
    destination.setParameterIds (depthId, destinationId);
    addIds ({ waveformId, speedId, multiplierId, startPhaseId, fadeId, modeId, depthId });
}

// The path is computed from the graph's fields, so callers must set those first.
void LFOPanel::rebuildGraph()
{
    graph.graph.updatePath();
    graph.repaint();
}

// Moves the control that belongs to id. The setKnobValue() calls send no notification; otherwise
// knobValueChanged() would write the value straight back and light the knob as if the user had
// turned it.
void LFOPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    const int v = shownFromRaw (preset, id, raw);
    if (id == waveformId)
    {
        // A waveform or mode outside the buttons' lists is not shown.
        if (v < 0 || v >= numWaveforms)
            return;
        waveforms.setWaveform (v, false);
        graph.graph.waveform = v;
        rebuildGraph();
    }
    else if (id == speedId)
        speed->setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == fadeId)
        fade->setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == multiplierId)
        multiplier->setKnobValue ((double) shownFromRaw (preset, id, raw + 1), juce::dontSendNotification);
    else if (id == startPhaseId)
    {
        startPhase->setKnobValue ((double) v, juce::dontSendNotification);
        graph.graph.startPhase = v;
        rebuildGraph();
    }
    else if (id == modeId)
    {
        if (v < 0 || v >= numModes)
            return;
        graph.graph.triggerMode = v;
        rebuildGraph();
        // The index and the button states are set directly and silently, so showing a stored mode
        // is not mistaken for a click.
        modes.selectedIndex = v;
        for (int i = 0; i < modes.getNumButtons(); ++i)
            modes.getChoice (i)->setToggleState (i == v, juce::dontSendNotification);
    }
    else if (id == depthId)
        depth->setHighResValue ((double) v);
}

// Stores the new position of a knob under the matching parameter. The full highlight set here is
// lowered again by fadeHighlights() in timerCallback().
void LFOPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == speed.get())
        setValue (speedId, rawFromKnobValue (preset, speedId, value));
    else if (&knob == fade.get())
        setValue (fadeId, rawFromKnobValue (preset, fadeId, value));
    else if (&knob == depth.get())
        setValue (depthId, rawFromKnobValue (preset, depthId, value));
    else if (&knob == multiplier.get())
        setValue (multiplierId, rawFromKnobValue (preset, multiplierId, value) + 1);
    else if (&knob == startPhase.get())
    {
        // The graph follows the knob at once instead of waiting for the preset to report the
        // value. The cast drops any fraction, so 89.7 is drawn as 89.
        graph.graph.startPhase = (int) value;
        rebuildGraph();
        setValue (startPhaseId, rawFromKnobValue (preset, startPhaseId, value));
    }
}

// Stores a choice made with the mode or waveform buttons, telling the two apart by the address of
// the sender.
void LFOPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &modes)
        setValue (modeId, rawFromShown (preset, modeId, modes.selectedIndex));
    else if (&source == &waveforms)
    {
        graph.graph.waveform = waveforms.getWaveform();
        rebuildGraph();
        setValue (waveformId, rawFromShown (preset, waveformId, waveforms.getWaveform()));
    }
}

void LFOPanel::timerCallback()
{
    auto& table = processor.getPrivateDataValues();
    // Scales the status so that 32767 becomes 1.0; 16384 gives about 0.5.
    const float position = (float) table.getStatus (3) / 32767.0f;
    // An unchanged position needs no redraw, which spares the graph 30 repaints a second while the
    // marker stands still.
    if (position != graph.markerPosition)
    {
        // Stored even while the marker is hidden, so it is up to date when the marker is shown
        // again.
        graph.markerPosition = position;
        if (graph.markerVisible)
            graph.repaint();
    }
    showModulation (*startPhase, table, startSlot);
    showModulation (*speed, table, speedSlot);
    showModulation (*multiplier, table, multiplierSlot);
    showModulation (*fade, table, fadeSlot);
    // Two knobs display the first LFO depth, the one inside the destination control and the
    // separate one, so both use depthSlot.
    showModulation (destination.getDepthKnob(), table, depthSlot);
    showModulation (*depth, table, depthSlot);
    fadeHighlights ({ startPhase.get(), speed.get(), multiplier.get(), fade.get(), &destination.getDepthKnob(), depth.get() });
}

// Opens the parameter menu for the control under a right-click. The first hit ends the search,
// even if its id is null and no menu opens. The depth and destination controls are not in the
// list.
void LFOPanel::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;
    // A click on a child carries the child's own coordinates, so it is converted to the panel's
    // before it is compared with getBounds().
    const auto at = event.getEventRelativeTo (this).getPosition();
    const std::pair<juce::Component*, const juce::Identifier*> targets[] = {
        { &waveforms, &waveformId },         { startPhase.get(), &startPhaseId }, { fade.get(), &fadeId },
        { multiplier.get(), &multiplierId }, { speed.get(), &speedId },           { &modes, &modeId },
    };
    for (const auto& [c, id] : targets)
        if (c->getBounds().contains (at))
        {
            if (!id->isNull())
                menu.showMenu (*id);
            return;
        }
}

void LFOPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        // The backdrop reaches 16 pixels past the graph at the sides and 36 above and below. With
        // the graph at y 44 it starts at y 8, so the waveform buttons at y 16 lie on it.
        const auto r = graph.getBounds();
        g.setColour (lf->getHueShades (hue).darkest);
        g.fillRect (r.getX() - 16, r.getY() - 36, r.getWidth() + 32, r.getHeight() + 72);
    }
}

// Cuts the graph block off the right, then splits the rest into a top strip and a row of four
// knobs. For a panel 800 wide the inner area runs from x 8 to 792, the block from 526 to 792, and
// the 200 wide buttons start at 559. The std::min and std::max calls keep sizes from going
// negative in a small panel.
void LFOPanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    auto block = inner.removeFromRight (std::min (266, inner.getWidth()));
    const int bw = std::min (200, block.getWidth());
    const int bx = block.getX() + (block.getWidth() - bw) / 2;
    const int H = getHeight();
    waveforms.setBounds (bx, 16, bw, 20);
    modes.setBounds (bx, std::max (0, H - 36), bw, 20);
    // The graph gets the panel height less 104, held between 0 and 132: a height of 200 gives 96,
    // and 90 gives 0.
    graph.setBounds (block.getX() + std::min (16, block.getWidth() / 2), 44, std::max (0, block.getWidth() - 32),
                     juce::jlimit (0, 132, H - 104));

    auto top = inner.removeFromTop (std::min (80, inner.getHeight()));
    auto destinationColumn = top.removeFromLeft (std::min (270, top.getWidth()));
    const auto destinationArea = destinationColumn.withTrimmedLeft (std::min (20, destinationColumn.getWidth()));
    destinationLabel.setBounds (destinationArea.getX(), 8, destinationArea.getWidth(), 16);
    destination.setBounds (destinationArea.getX(), 18, destinationArea.getWidth(), 54);
    auto depthColumn = top.removeFromLeft (std::min (90, top.getWidth()));
    depthLabel.setBounds (depthColumn.getX(), 8, depthColumn.getWidth(), 16);
    depth->setBounds (depthColumn.getX(), 24, depthColumn.getWidth(), 54);

    auto row = inner;
    const int labelY = row.getY() - 1, knobY = row.getY() + 16;
    // Each call takes the next 90 pixels from the left of the row, so the order of the
    // declarations below is the order on screen.
    auto column = [&row] { return row.removeFromLeft (std::min (90, row.getWidth())); };
    const auto speedColumn = column(), multiplierColumn = column(), startColumn = column(), fadeColumn = column();
    speedLabel.setBounds (speedColumn.getX(), labelY, speedColumn.getWidth(), 16);
    speed->setBounds (speedColumn.getX(), knobY, speedColumn.getWidth(), 53);
    // The label is 120 wide on a 90 wide column, so it overhangs by 15 pixels on each side.
    multiplierLabel.setBounds (multiplierColumn.getCentreX() - 60, labelY, 120, 16);
    multiplier->setBounds (multiplierColumn.getX(), knobY, multiplierColumn.getWidth(), 55);
    startPhaseLabel.setBounds (startColumn.getX(), labelY, startColumn.getWidth(), 16);
    startPhase->setBounds (startColumn.getX(), knobY, startColumn.getWidth(), 53);
    fadeLabel.setBounds (fadeColumn.getCentreX() - 60, labelY, 120, 16);
    fade->setBounds (fadeColumn.getX(), knobY, fadeColumn.getWidth(), 54);
}
} // namespace Ardelon
