/*
 * Shows and edits an envelope follower: a filter graph with base and width sliders, attack,
 * release, gain and depth knobs, a trigger level slider with meter, a mode box and a trigger
 * light. Edits from the widgets are converted to raw values and written with setValue, while
 * preset changes arrive in onDataChanged and are shown. Graph and sliders present the same two
 * filter values, so a change in one is passed to the other. Sample blocks reach the trigger
 * subscriber, which leaves a flag that the timer turns into light; the same timer updates the
 * modulation displays.
 */
#include "gui_ardelon/EnvelopeFollowerPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

#include "gui_machine/LookAndFeelZandorix.h"

#include <chrono>
#include <cmath>

namespace Ardelon
{
namespace
{
// A steady clock cannot jump when the system time is adjusted, so the time the light stays on is
// not disturbed.
juce::int64 steadyNanoseconds()
{
    return (juce::int64) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Does no more than raise a flag, and stops at the first sample that is not zero. The time of the
// trigger is stamped later by timerCallback.
void EnvelopeFollowerPanel::EnvTriggerSubscriber::receiveSamples (const float* samples, int count)
{
    if (samples == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (!(samples[i] == 0.0f)) // a NaN counts as a trigger
        {
            triggered.exchange (1);
            return;
        }
}

// The slots locate this panel's rows in the modulation table; they are looked up once and used on
// each timer tick.
EnvelopeFollowerPanel::EnvelopeFollowerPanel (ArdelonAudioProcessor& p, MachineDataObject& presetObject)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &presetObject, {}),
      clock (steadyNanoseconds),
      processor (p),
      preset (presetObject),
      menu (presetObject),
      baseSlot (storageIndexOfRow ("Env Base")),
      widthSlot (storageIndexOfRow ("Env Width")),
      attackSlot (storageIndexOfRow ("Env Attack")),
      releaseSlot (storageIndexOfRow ("Env Release")),
      thresholdSlot (storageIndexOfRow ("Trig Level")),
      depthSlot (storageIndexOfRow ("Env Depth1"))
{
    auto& wheel = processor.getPreferences().getSliderMouseWheelValue();
    auto& publisher = processor.getSamplePublisher();

    graph = std::make_unique<BPFilter>();
    addAndMakeVisible (*graph);
    graph->addChangeListener (this);
    // The short form of the track shows only its menu, so the depth is edited with this panel's
    // own knob. Source type 1 decides which parameters the menu offers.
    destination = std::make_unique<DestinationTrack> (&processor, "Destination", presetObject, 1, juce::String(), false, 0.25f);
    addAndMakeVisible (*destination);
    destination->setTooltip ("Selects the assignable destination for the envelope follower.");
    destination->useHighResolutionKnob();
    addAndMakeVisible (led);
    led.setState (0);
    publisher.subscribe (2, 0, 2, trigger);

    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &attack, "Sets the envelope attack time." },
        { &release, "Sets the envelope release time." },
        { &gain, "Sets the envelope follower gain." },
        { &depth, "Sets the envelope follower modulation depth." },
    };
    for (const auto& [knob, tip] : knobs)
    {
        addAndMakeVisible (knob);
        knob->setTooltip (tip);
        knob->referToValue (wheel);
        knob->addListener (this);
    }
    // Gain has no parameter of its own, so its range comes from the number of gains each mode has
    // and not from the preset.
    gain.setRange (0.0, gainsPerMode - 1, 1.0);

    addAndMakeVisible (base);
    base.setTooltip ("Sets the filter base frequency.");
    base.addListener (this);
    juce::Colour darkest = juce::Colours::black, bright = juce::Colours::white;
    // The panel has no parent yet to inherit a look and feel from, so the default one is asked.
    // Black and white stand in if it is of another kind.
    if (auto* lf = dynamic_cast<LookAndFeelZandorix*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
    {
        darkest = lf->getHueShades (12).darkest;
        bright = lf->getHueShades (12).bright;
    }
    heading.setJustificationType (juce::Justification::centredBottom);
    heading.setColour (SmallLabel::textColourId, bright);
    addAndMakeVisible (heading);
    addAndMakeVisible (baseModulation);
    baseModulation.setMarkerColour (darkest);
    addAndMakeVisible (width);
    width.setTooltip ("Sets the filter width.");
    width.addListener (this);
    addAndMakeVisible (widthModulation);
    widthModulation.setMarkerColour (darkest);

    addAndMakeVisible (triggerLevel);
    triggerLevel.slider->setTooltip ("Sets the trigger level.");
    triggerLevel.referToValue (wheel);
    triggerLevel.slider->addListener (this);

    addAndMakeVisible (modeBox);
    modeBox.addListener (this);
    // Item ids are the mode number plus 1, because JUCE reserves 0 for no selection.
    modeBox.addItem ("Attack/Release", 1);
    modeBox.addItem ("Attack/Decay", 2);
    modeBox.addItem ("Follow", 3);

    // The panel keeps the locked pointer so that the destructor can unsubscribe the same meter. It
    // may be null, and then nothing is subscribed.
    meter = triggerLevel.getMeter().lock();
    if (meter != nullptr)
    {
        meter->startMeterTimer();
        publisher.subscribe (2, 0, 1, meter);
    }
    for (auto* label : { &baseLabel, &widthLabel, &attackLabel, &releaseLabel, &gainLabel, &destinationLabel, &depthLabel, &modeLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (label);
    }
    addMouseListener (this, true);
    // This runs resized at once, which dereferences graph and destination, so both must exist by
    // now. The width stays 0 until the panel is laid out.
    setSize (0, 600);
    startTimer (33);
}

// The timer stops and both subscribers leave the publisher before the listeners are removed, while
// every member is still alive.
EnvelopeFollowerPanel::~EnvelopeFollowerPanel()
{
    stopTimer();
    auto& publisher = processor.getSamplePublisher();
    publisher.unsubscribe (trigger);
    if (meter != nullptr)
        publisher.unsubscribe (meter);
    removeMouseListener (this);
    graph->removeChangeListener (this);
    base.removeListener (this);
    width.removeListener (this);
    triggerLevel.slider->removeListener (this);
    modeBox.removeListener (this);
    for (BaseKnob* knob : std::initializer_list<BaseKnob*> { &attack, &release, &gain, &depth })
        knob->removeListener (this);
}

void EnvelopeFollowerPanel::setParameterIds (const juce::Identifier& baseParameter, const juce::Identifier& widthParameter,
                                             const juce::Identifier& attackParameter, const juce::Identifier& releaseParameter,
                                             const juce::Identifier& threshold, const juce::Identifier& depthParameter,
                                             const juce::Identifier& destinationParameter, const juce::Identifier& mode)
{
    // The track listens to depth and destination by itself. This panel also follows the depth for
    // its own knob, but leaves the destination to the track.
    destination->setParameterIds (depthParameter, destinationParameter);
    baseId = baseParameter;
    widthId = widthParameter;
    attackId = attackParameter;
    releaseId = releaseParameter;
    thresholdId = threshold;
    depthId = depthParameter;
    modeId = mode;
    setKnobRangeFromParameter (static_cast<BaseKnob&> (attack), preset, attackId);
    setKnobRangeFromParameter (static_cast<BaseKnob&> (release), preset, releaseId);
    setKnobRangeFromParameter (static_cast<HighResKnob&> (depth), preset, depthId);
    setKnobRangeFromParameter (*triggerLevel.slider, preset, thresholdId);
    setKnobRangeFromParameter (static_cast<juce::Slider&> (base), preset, baseId);
    setKnobRangeFromParameter (static_cast<juce::Slider&> (width), preset, widthId);
    // Listening starts last, once ids and ranges are in place for onDataChanged to use.
    addIds ({ baseId, widthId, attackId, releaseId, thresholdId, modeId, depthId });
}

// Puts the stored mode and gain on their widgets without notification, so showing them does not
// write the parameter again.
void EnvelopeFollowerPanel::showFollowerMode()
{
    modeBox.setSelectedId (state.mode + 1, juce::dontSendNotification);
    gain.setKnobValue ((double) state.gain, juce::dontSendNotification);
}

// Mode and gain share one parameter, so a change to either writes both.
void EnvelopeFollowerPanel::writeMode() { setValue (modeId, rawFromShown (preset, modeId, state.packed())); }

// Values are shown after conversion, except the threshold: its slider works in raw values, and
// sliderValueChanged writes it back unconverted as well.
void EnvelopeFollowerPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    const int v = shownFromRaw (preset, id, raw);
    if (id == baseId)
    {
        graph->setHandleX (0, v);
        base.setValue ((double) v, juce::dontSendNotification);
        baseModulation.setValue ((double) v);
    }
    else if (id == widthId)
    {
        graph->bandwidth = v;
        // The handle is placed from the bandwidth, so it is refreshed after the field is set.
        graph->updateBandwidthHandle();
        width.setValue ((double) v, juce::dontSendNotification);
        widthModulation.setValue ((double) v);
    }
    else if (id == attackId)
        attack.setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == releaseId)
        release.setKnobValue ((double) v, juce::dontSendNotification);
    else if (id == thresholdId)
        triggerLevel.setValue (raw, juce::dontSendNotification);
    else if (id == modeId)
    {
        // A value past the three modes' gains selects nothing.
        if (v < 0 || v >= numModes * gainsPerMode)
            return;
        // The quotient is the mode and the remainder the gain: gainsPerMode itself means mode 1
        // with gain 0, and one less means mode 0 with its highest gain.
        state.mode = v / gainsPerMode;
        state.gain = v % gainsPerMode;
        showFollowerMode();
    }
    else if (id == depthId)
        depth.setHighResValue ((double) v);
}

void EnvelopeFollowerPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &attack)
        setValue (attackId, rawFromKnobValue (preset, attackId, value));
    else if (&knob == &release)
        setValue (releaseId, rawFromKnobValue (preset, releaseId, value));
    else if (&knob == &depth)
        setValue (depthId, rawFromKnobValue (preset, depthId, value));
    else if (&knob == &gain)
    {
        // The knob's double is cut to a whole number and kept within the gains of one mode, since
        // a larger one would spill into the next mode. showFollowerMode then puts the knob on that
        // step.
        state.gain = juce::jlimit (0, gainsPerMode - 1, (int) value);
        writeMode();
        showFollowerMode();
    }
}

void EnvelopeFollowerPanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == triggerLevel.slider.get())
        setValue (thresholdId, (int) slider->getValue());
    else if (slider == &base)
    {
        // The graph handle and the modulation bar are moved here directly, so they follow the
        // slider before the parameter is written.
        const int v = (int) base.getValue();
        graph->setHandleX (0, v);
        baseModulation.setValue ((double) v);
        setValue (baseId, rawFromKnobValue (preset, baseId, base.getValue()));
    }
    else if (slider == &width)
    {
        const int v = (int) width.getValue();
        graph->bandwidth = v;
        graph->updateBandwidthHandle();
        widthModulation.setValue ((double) v);
        setValue (widthId, rawFromKnobValue (preset, widthId, width.getValue()));
    }
}

void EnvelopeFollowerPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &modeBox)
        return;
    // With nothing selected the id is 0, which gives -1 and is ignored. The gain is kept when the
    // mode changes.
    const int mode = modeBox.getSelectedId() - 1;
    if (mode < 0 || mode >= numModes)
        return;
    state.mode = mode;
    writeMode();
    showFollowerMode();
}

// Carries a drag in the graph over to the sliders, the bars and the two parameters.
void EnvelopeFollowerPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != graph.get())
        return;
    const int centre = graph->nodes[0].x;
    // The graph's bandwidth may lie outside the slider's values, so 140 becomes 127 and negative
    // values become 0.
    const int limitedWidth = juce::jlimit (0, 127, graph->bandwidth);
    // A changed slider calls sliderValueChanged later, from the message loop, so that callback
    // does not run in the middle of this update.
    base.setValue ((double) centre, juce::sendNotificationAsync);
    width.setValue ((double) limitedWidth, juce::sendNotificationAsync);
    baseModulation.setValue ((double) centre);
    widthModulation.setValue ((double) limitedWidth);
    setValue (baseId, rawFromShown (preset, baseId, centre));
    setValue (widthId, rawFromShown (preset, widthId, limitedWidth));
}

void EnvelopeFollowerPanel::timerCallback()
{
    const auto now = clock();
    if (trigger->takeTriggered())
        trigger->lastTriggerNs = now;
    // A time of 0 means no trigger has come yet. Nanoseconds are divided down to whole
    // milliseconds, so 40,900,000 counts as 40. Each new trigger restarts the hold time.
    const bool lit = trigger->lastTriggerNs != 0 && (now - trigger->lastTriggerNs) / 1000000 < ledHoldMs;
    led.setState (lit ? ledLitState : 0);

    auto& table = processor.getPrivateDataValues();
    const auto baseRange = takeModulation (table, baseSlot);
    baseModulation.setModulationRange (baseRange);
    const auto widthRange = takeModulation (table, widthSlot);
    widthModulation.setModulationRange (widthRange);
    showModulation (attack, table, attackSlot);
    showModulation (release, table, releaseSlot);
    // The trigger slider takes the two ends of its range separately, unlike the bars, which take
    // the pair.
    const auto [low, high] = takeModulation (table, thresholdSlot);
    triggerLevel.setModulationRange (low, high);
    showModulation (destination->getDepthKnob(), table, depthSlot);
    showModulation (depth, table, depthSlot);
    fadeHighlights ({ &attack, &release, &destination->getDepthKnob(), &depth, &gain });
}

void EnvelopeFollowerPanel::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;
    const auto at = event.getEventRelativeTo (this).getPosition();
    // Gain opens the menu of the mode parameter, since the two are stored together.
    const std::pair<juce::Component*, const juce::Identifier*> targets[] = {
        { &modeBox, &modeId },           { &base, &baseId }, { &width, &widthId }, { &attack, &attackId }, { &release, &releaseId },
        { &triggerLevel, &thresholdId }, { &gain, &modeId },
    };
    for (const auto& [c, id] : targets)
        if (c->getBounds().contains (at))
        {
            // A null id means no parameter is assigned, so no menu opens; the search still ends
            // here.
            if (!id->isNull())
                menu.showMenu (*id);
            return;
        }
}

void EnvelopeFollowerPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto r = graph->getBounds();
        g.setColour (lf->getHueShades (hue).darkest);
        // The backdrop covers the whole filter block, measured from the graph: 28 above is the
        // heading of 20 plus an inset of 8, and 52 below is the inset plus the 44 of the slider
        // columns.
        g.fillRect (r.getX() - 8, r.getY() - 28, r.getWidth() + 16, r.getHeight() + 80);
    }
}

// Space is cut from the right first: trigger slider, then filter block, and the rest is split into
// an upper and a lower half. The limits on each cut keep sizes from going negative in a small
// panel.
void EnvelopeFollowerPanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    const auto slider = inner.removeFromRight (std::min (72, inner.getWidth()));
    triggerLevel.setBounds (slider);
    // The light is 16 square and sits 3 pixels inside the lower right corner of the trigger
    // slider.
    led.setBounds (slider.getRight() - 3 - 16, slider.getBottom() - 3 - 16, 16, 16);

    // The filter block: 16 of margin on its left, 8 on its right.
    auto block = inner.removeFromRight (std::min (220, inner.getWidth()));
    // A full block of 220 leaves 196 after the margins, so each slider column is 98 wide.
    block = block.withTrimmedLeft (std::min (16, block.getWidth())).withTrimmedRight (std::min (8, block.getWidth()));
    heading.setBounds (block.removeFromTop (std::min (20, block.getHeight())));
    auto columns = block.removeFromBottom (std::min (44, block.getHeight()));
    // The inset is at most half the size, so a tiny block gives an empty graph area.
    graph->setBounds (block.reduced (std::min (8, block.getWidth() / 2), std::min (8, block.getHeight() / 2)));
    const int half = columns.getWidth() / 2;
    auto placeColumn = [] (juce::Rectangle<int> column, SmallLabel& label, juce::Component& box, juce::Component& bar)
    {
        label.setBounds (column.removeFromTop (std::min (12, column.getHeight())));
        const auto boxArea = column.removeFromTop (std::min (20, column.getHeight()));
        box.setBounds (boxArea);
        // The bar is 24 wide, centred under its box. Label, box and bar take 12 + 20 + 8 = 40 of
        // the column's 44.
        bar.setBounds (boxArea.getCentreX() - 12, boxArea.getBottom(), 24, 8);
    };
    // The second column takes whatever is left, including the odd pixel when the width does not
    // halve evenly.
    placeColumn (columns.removeFromLeft (half), baseLabel, base, baseModulation);
    placeColumn (columns, widthLabel, width, widthModulation);

    // The left part: destination and depth above, attack, release, gain and mode below.
    const int upperHeight = inner.getHeight() / 2;
    auto upper = inner.removeFromTop (upperHeight);
    auto lower = inner;
    destinationLabel.setBounds (upper.getX() + 1, upper.getY(), std::min (288, std::max (0, upper.getWidth() - 1)), 16);
    destination->setBounds (upper.getX() + 20, upper.getY() + 12, std::min (250, std::max (0, upper.getWidth() - 20)), 50);
    // The destination menu ends at 20 + 250 = 270, so starting the depth at 279 leaves a gap of 9.
    const int depthX = upper.getX() + std::min (279, upper.getWidth());
    const int depthW = std::min (72, std::max (0, upper.getRight() - depthX));
    depthLabel.setBounds (depthX, upper.getY(), depthW, 16);
    depth.setBounds (depthX, upper.getY() + 16, depthW, 56);

    const int y0 = lower.getY(), L = lower.getHeight();
    // Each call takes the next piece from the left, so the order of the declarations below is the
    // order on screen. Once the width runs out, later columns are empty.
    auto column = [&lower] (int w) { return lower.removeFromLeft (std::min (w, lower.getWidth())); };
    const auto attackColumn = column (72), releaseColumn = column (72), gainColumn = column (72), modeColumn = column (120);
    attackLabel.setBounds (attackColumn.getX(), y0, attackColumn.getWidth(), 16);
    attack.setBounds (attackColumn.getX(), y0 + 16, attackColumn.getWidth(), 54);
    releaseLabel.setBounds (releaseColumn.getX(), y0, releaseColumn.getWidth(), 16);
    release.setBounds (releaseColumn.getX(), y0 + 16, releaseColumn.getWidth(), 54);
    gainLabel.setBounds (gainColumn.getX(), y0, gainColumn.getWidth(), 16);
    gain.setBounds (gainColumn.getX(), y0 + 16, gainColumn.getWidth(), 57);
    const auto modeArea = modeColumn.withTrimmedLeft (std::min (4, modeColumn.getWidth()))
                              .withTrimmedRight (std::min (4, std::max (0, modeColumn.getWidth() - 4)));
    modeLabel.setBounds (modeArea.getX(), y0, modeArea.getWidth(), 16);
    // With a panel height of 600 the lower half is 292 high, which puts the box at y0 + 4 + 126 =
    // y0 + 130.
    modeBox.setBounds (modeArea.getX(), y0 + 4 + (L - 40) / 2, modeArea.getWidth(), 24);
}
} // namespace Ardelon
