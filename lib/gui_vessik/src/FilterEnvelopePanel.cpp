/*
 * Edits the filter envelope through a draggable graph, number boxes, a shape row, two destination
 * boxes and their depth knobs. The graph holds the current attack, decay and sustain, and
 * `release` holds the last release value; handlers compare against these to stop an edit from
 * circling between control and parameter. Parameter changes enter through onDataChanged, and edits
 * leave through the slider, knob, graph and shape row callbacks. Each path updates the sibling
 * controls silently. A release equal to InfiniteRelease::infiniteValue is a special state: it
 * disables the release box and locks the graph's release.
 */
#include "gui_vessik/FilterEnvelopePanel.h"

#include "gui_machine/ValueTexts.h"

namespace Vessik
{
namespace
{
// The graph keeps this hue whatever hue the page is given; see setHue.
constexpr int graphHue = 7;
// A shape value holds the shape number times two, plus one for restart. With six shapes the values
// therefore run from 0 to 11.
constexpr int largestShape = 2 * SelectEnvelopeShape::numShapes - 1;
} // namespace

// The destination boxes are built with empty ids and receive their real ones in setParameterIds.
FilterEnvelopePanel::FilterEnvelopePanel (VessikAudioProcessor& p, MachineDataObject* dataObject, int trackNumber, int menuMask,
                                          const juce::String& namePrefix)
    : SoundPage (p, dataObject, trackNumber, menuMask),
      gateBox (std::function<juce::String (double)> (valueToLengthTextMixedCase)),
      destinationA (p, dataObject, {}),
      destinationB (p, dataObject, {})
{
    addAndMakeVisible (graph);
    graph.setHue (graphHue);
    graph.setTooltip ("Click and drag to change the envelope parameters.");
    graph.addListener (this);

    addAndMakeVisible (shapeRow);
    shapeRow.addChangeListener (this);

    setUpBox (attackBox, "Sets the envelope attack time.");
    setUpBox (decayBox, "Sets the envelope decay time.");
    setUpBox (sustainBox, "Sets the envelope sustain level.");
    setUpBox (releaseBox, "Sets the envelope release time.");
    setUpBox (gateBox, "Makes it possible to set another gate length than the one that trigs the envelope.");
    // This has to follow setUpBox, which gives every box a range up to 127. The shorter range
    // keeps 127 out of reach by hand, and the text INF stands in while the box is disabled for an
    // infinite release.
    releaseBox.setRange (0.0, 126.0, 1.0);
    releaseBox.setDisabledText ("INF");

    for (auto* caption : { &attackCaption, &decayCaption, &sustainCaption, &releaseCaption, &gateCaption })
        setUpCaption (*caption);

    addAndMakeVisible (destinationA);
    destinationA.setTooltip ("Selects the first of the two assignable destinations for the filter (1 & 2) envelope.");
    addAndMakeVisible (destinationB);
    destinationB.setTooltip ("Selects the second of the two assignable destinations for the filter (1 & 2) envelope.");
    destinationB.setComponentID ("DestinationSelector");
    destinationB.setName (namePrefix + "FilterEnvDestinationB");

    setUpKnob (depth1Knob, *this, "Sets how much the envelope will affect the destination A parameter.");
    setUpKnob (depth2Knob, *this, "Sets how much the envelope will affect the destination B parameter.");
    for (auto* knob : { &depth1Knob, &depth2Knob })
        knob->setValueLabelPosition (34);

    // Changing the size makes the component call resized at once, here with zero width. All child
    // controls are already set up by now, and resized floors its widths at zero for such cases.
    setSize (0, 600);
    startTimer (timerIntervalMs);
}

FilterEnvelopePanel::~FilterEnvelopePanel()
{
    stopTimer();
    graph.removeListener (this);
    shapeRow.removeChangeListener (this);
    for (auto* box : { &attackBox, &decayBox, &sustainBox, &releaseBox, &gateBox })
        box->removeListener (this);
    for (auto* knob : { &depth1Knob, &depth2Knob })
        knob->removeListener (this);
}

// The listener is added last, so nothing done while the range is set up here reaches
// sliderValueChanged.
void FilterEnvelopePanel::setUpBox (TextBoxSlider& box, const juce::String& tooltip)
{
    addAndMakeVisible (box);
    box.setRange (0.0, 127.0, 1.0);
    box.setTooltip (tooltip);
    box.addListener (this);
}

// The base class runs first, so that the graph ends on its own fixed hue even if the page's hue
// was applied to it.
void FilterEnvelopePanel::setHue (int newHue)
{
    SoundPage::setHue (newHue);
    graph.setHue (graphHue);
}

// The ten identifiers share one type, so only their order tells them apart: depths, destinations,
// shape, then the stages. The destination ids go to their boxes and are not added to the page's
// list, which is why onDataChanged has no branch for them.
void FilterEnvelopePanel::setParameterIds (const juce::Identifier& depth1, const juce::Identifier& depth2,
                                           const juce::Identifier& destination1, const juce::Identifier& destination2,
                                           const juce::Identifier& shape, const juce::Identifier& attack, const juce::Identifier& decay,
                                           const juce::Identifier& sustain, const juce::Identifier& releaseParameter,
                                           const juce::Identifier& gateLength)
{
    destinationA.setParameterId (destination1);
    destinationB.setParameterId (destination2);
    depth1Id = depth1;
    depth2Id = depth2;
    shapeId = shape;
    attackId = attack;
    decayId = decay;
    sustainId = sustain;
    releaseId = releaseParameter;
    gateLengthId = gateLength;

    setDoubleClickDefault (depth1Knob, depth1Id, Encoding::rawHighResolution);
    setDoubleClickDefault (depth2Knob, depth2Id, Encoding::rawHighResolution);
    setDoubleClickDefault (attackBox, attackId, Encoding::unipolar);
    setDoubleClickDefault (decayBox, decayId, Encoding::unipolar);
    setDoubleClickDefault (sustainBox, sustainId, Encoding::unipolar);
    setDoubleClickDefault (releaseBox, releaseId, Encoding::unipolar);
    setDoubleClickDefault (gateBox, gateLengthId, Encoding::unipolar);

    addIds ({ attackId, decayId, sustainId, releaseId, shapeId, gateLengthId, depth1Id, depth2Id });
}

void FilterEnvelopePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    const int b = fromDevice (Encoding::unipolar, v);
    // A value the graph already shows is ignored. This ends the round trip after an edit, since
    // the edit has updated the graph before writing. It also means the box and the graph must be
    // changed together, or a stale box would not be corrected here.
    const auto stage = [b] (int current, TextBoxSlider& box, const std::function<void (int)>& toGraph)
    {
        if (b == current)
            return;
        toGraph (b);
        box.setValue (b, juce::dontSendNotification);
    };
    if (id == attackId)
        stage (graph.envelope.attack, attackBox, [this] (int x) { graph.setAttack (x); });
    else if (id == decayId)
        stage (graph.envelope.decay, decayBox, [this] (int x) { graph.setDecay (x); });
    else if (id == sustainId)
        stage (graph.envelope.sustain, sustainBox, [this] (int x) { graph.setSustain (x); });
    else if (id == releaseId)
    {
        // Release is compared with the remembered value instead of the graph's, because that
        // memory also decides whether the release is infinite.
        if (b == release.storedRelease)
            return;
        release.storedRelease = b;
        graph.setRelease (b);
        releaseBox.setValue (b, juce::dontSendNotification);
        // The box and the button show the same state from two sides: an infinite release switches
        // the button on and the box off.
        releaseBox.setEnabled (b != InfiniteRelease::infiniteValue);
        shapeRow.infiniteButton.setToggleState (b == InfiniteRelease::infiniteValue, juce::dontSendNotification);
    }
    else if (id == shapeId)
    {
        // A value past the six shapes with restart is held to the last one rather than drawn as no shape.
        const int s = juce::jlimit (0, largestShape, b);
        // The lowest bit is the restart flag and the rest is the shape: 5 means shape 2 with
        // restart, 4 means shape 2 without it.
        graph.restart = (s & 1) != 0;
        graph.repaint();
        graph.setShape (s / 2);
        shapeRow.setValue (s);
    }
    else if (id == gateLengthId)
        gateBox.setValue (v / 256.0, juce::dontSendNotification);
    else if (id == depth1Id)
        depth1Knob.setHighResValue (v);
    else if (id == depth2Id)
        depth2Knob.setHighResValue (v);
}

void FilterEnvelopePanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    // The boxes move in steps of 1, so the cast loses nothing from a value set by hand.
    const int b = static_cast<int> (slider->getValue());
    // Mirrors the helper in onDataChanged, but with a parameter write in place of the box update,
    // since the box is what the user just moved.
    const auto stage = [this, b] (int current, const juce::Identifier& id, const std::function<void (int)>& toGraph)
    {
        if (b == current)
            return;
        toGraph (b);
        setValue (id, toDevice (Encoding::unipolar, b));
    };
    if (slider == &attackBox)
        stage (graph.envelope.attack, attackId, [this] (int x) { graph.setAttack (x); });
    else if (slider == &decayBox)
        stage (graph.envelope.decay, decayId, [this] (int x) { graph.setDecay (x); });
    else if (slider == &sustainBox)
        stage (graph.envelope.sustain, sustainId, [this] (int x) { graph.setSustain (x); });
    else if (slider == &releaseBox)
    {
        // Remembering the value before the write lets onDataChanged recognise it when it returns.
        if (b == release.storedRelease)
            return;
        release.storedRelease = b;
        graph.setRelease (b);
        setValue (releaseId, toDevice (Encoding::unipolar, b));
    }
    else if (slider == &gateBox)
        setValue (gateLengthId, toDevice (Encoding::unipolar, b));
}

// Only the two depths have knobs here, and they are stored at full resolution without the unipolar
// conversion used for the boxes.
void FilterEnvelopePanel::knobValueChanged (BaseKnob& knob, double value)
{
    raiseHighlight (knob);
    if (&knob == &depth1Knob)
        setValue (depth1Id, toDevice (Encoding::rawHighResolution, value));
    else if (&knob == &depth2Knob)
        setValue (depth2Id, toDevice (Encoding::rawHighResolution, value));
}

// Called when the graph itself is dragged, so only the box and the parameter need to catch up. The
// box is set silently, because sliderValueChanged would otherwise handle the same edit a second
// time.
void FilterEnvelopePanel::attackChanged (Graph*, int a)
{
    attackBox.setValue (a, juce::dontSendNotification);
    setValue (attackId, toDevice (Encoding::unipolar, a));
}

void FilterEnvelopePanel::decayChanged (Graph*, int a)
{
    decayBox.setValue (a, juce::dontSendNotification);
    setValue (decayId, toDevice (Encoding::unipolar, a));
}

void FilterEnvelopePanel::sustainChanged (Graph*, int a)
{
    sustainBox.setValue (a, juce::dontSendNotification);
    setValue (sustainId, toDevice (Encoding::unipolar, a));
}

void FilterEnvelopePanel::releaseChanged (Graph*, int a)
{
    // While the release is infinite a drag must not give it a finite length. The graph is put back
    // to the infinite value, and neither the box nor the parameter is touched.
    if (release.isInfinite())
    {
        graph.setRelease (InfiniteRelease::infiniteValue);
        return;
    }
    releaseBox.setValue (a, juce::dontSendNotification);
    release.storedRelease = a;
    setValue (releaseId, toDevice (Encoding::unipolar, a));
}

// One notification from the shape row covers both the shape choice and the infinite button, so
// shape and release are both read and written each time, even if only one of them changed.
void FilterEnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &shapeRow)
        return;
    const int s = shapeRow.getValue();
    if (s / 2 != graph.envelope.type)
        graph.setShape (s / 2);
    graph.restart = (s & 1) != 0;
    graph.repaint();
    setValue (shapeId, toDevice (Encoding::unipolar, s));

    // The button's state goes in and the release value to use comes out; that value then drives
    // the graph, the box, its enabled state and the parameter alike.
    const int r = release.follow (shapeRow.infiniteButton.getToggleState());
    if (r != graph.envelope.release)
        graph.setRelease (r);
    releaseBox.setValue (r, juce::dontSendNotification);
    releaseBox.setEnabled (r != InfiniteRelease::infiniteValue);
    setValue (releaseId, toDevice (Encoding::unipolar, r));
}

// A right click on a destination box refers to the depth of that row, not to the destination
// parameter.
std::vector<RightClickTarget> FilterEnvelopePanel::rightClickTargets() const
{
    return {
        { targetArea (attackBox), attackId },    { targetArea (decayBox), decayId },      { targetArea (releaseBox), releaseId },
        { targetArea (sustainBox), sustainId },  { targetArea (shapeRow), shapeId },      { targetArea (gateBox), gateLengthId },
        { targetArea (destinationA), depth1Id }, { targetArea (destinationB), depth2Id }, { targetArea (depth1Knob), depth1Id },
        { targetArea (depth2Knob), depth2Id },
    };
}

// Covers more than the graph: 28 above it for the shape row and 48 below it for the number boxes
// with their captions. At full size it ends 4 above the destination rows.
juce::Rectangle<int> FilterEnvelopePanel::backdropArea() const
{
    const auto g = graph.getBounds();
    return { g.getX() - 8, g.getY() - 28, g.getWidth() + 16, g.getHeight() + 76 };
}

// Space is handed out from the bottom up, and the graph gets what is left. At a height of 600 the
// destination rows start at 528, the number boxes' block at 484, and the graph runs from 36 to
// 476.
void FilterEnvelopePanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16), h = nonNegative (getHeight() - 16);
    const int bottom = 8 + h;

    // Destination rows A and B at the bottom.
    const int rowsTop = bottom - juce::jmin (h, 64);
    const int rowA = rowsTop, rowB = rowsTop + 32;
    // The 86 is the depth knob's width and the 4 is the gap before it. With w at 284 the box is
    // 194 wide and ends at 202, and the knob starts at 206.
    const int boxWidth = nonNegative (w - 86 - 4);
    // Clips a row to the bottom margin. In a panel 56 high, row B starts at 40 with the margin at
    // 48, so its knob gets 8 instead of 32.
    const auto rowHeight = [bottom] (int top, int want) { return juce::jlimit (0, want, bottom - top); };
    const int knobX = 8 + nonNegative (w - 86);
    depth1Knob.setBounds (box (knobX, rowA, juce::jmin (86, w), rowHeight (rowA, 32)));
    depth2Knob.setBounds (box (knobX, rowB, juce::jmin (86, w), rowHeight (rowB, 32)));
    destinationA.setBounds (box (8, rowA + 5, boxWidth, rowHeight (rowA + 5, 21)));
    destinationB.setBounds (box (8, rowB + 5, boxWidth, rowHeight (rowB + 5, 21)));

    // The slider block above them.
    const int blockTop = juce::jmax (8, rowsTop - 44);
    const int blockHeight = rowsTop - blockTop;
    const int column = w / 5;
    SmallLabel* captions[] = { &attackCaption, &decayCaption, &sustainCaption, &releaseCaption, &gateCaption };
    TextBoxSlider* boxes[] = { &attackBox, &decayBox, &sustainBox, &releaseBox, &gateBox };
    // The caption is served first and the box takes the rest: a block of 20 gives 12 and 8, a full
    // block of 44 gives 12 and 20 with 12 to spare.
    const int captionHeight = juce::jmin (12, blockHeight), boxHeight = juce::jlimit (0, 20, blockHeight - 12);
    for (int i = 0; i < 5; ++i)
    {
        const int x = 8 + i * column;
        const int cw = juce::jlimit (0, column, w - i * column);
        // The last caption extends 8 past its box on both sides, which gives it more room for text
        // while it stays centred over the box.
        if (i == 4)
            captions[i]->setBounds (box (x - 8, blockTop, cw + 16, captionHeight));
        else
            captions[i]->setBounds (box (x, blockTop, cw, captionHeight));
        boxes[i]->setBounds (box (x, blockTop + 12, cw, boxHeight));
    }

    // The shape row and the graph in what remains.
    const int rest = blockTop - 8;
    shapeRow.setBounds (box (8, 8, w, juce::jmin (20, rest)));
    // The 20 and 16 taken off are the shape row and two gaps of 8, one above the graph and one
    // between it and the captions.
    graph.setBounds (box (16, 36, w - 16, rest - 20 - 16));
}
} // namespace Vessik
