/*
 * Implements an LFO editor page: a waveform display, selector rows, knobs and two destination
 * boxes, tied to parameters by ids that setParameterIds supplies. Model values arrive in
 * onDataChanged and are decoded for the controls; user edits arrive in knobValueChanged or
 * sourceUpdated and are encoded back with setValue. The display keeps its own copy of waveform,
 * start phase and trigger mode, and its path must be rebuilt before a repaint for a change to
 * show. LFOPanel adds the layout and the right-click areas on top of the shared page.
 */
#include "gui_vessik/LFOPanel.h"

#include "gui_vessik/MultiplierKnob.h"

#include <cmath>

namespace Vessik
{
namespace
{
// Valid waveform indices are therefore 0 to 6.
constexpr int numWaveforms = 7;
constexpr int displayStripHeight = 20;
} // namespace

LfoPage::LfoPage (VessikAudioProcessor& p, MachineDataObject* dataObject, int trackNumber, int menuMask, int highestMultiplier,
                  const juce::Identifier& initialDestination)
    : SoundPage (p, dataObject, trackNumber, menuMask),
      multiplierKnob (makeMultiplierKnob ("Multiplier", highestMultiplier)),
      destinationA (p, dataObject, initialDestination),
      destinationB (p, dataObject, initialDestination)
{
    addAndMakeVisible (display);
    display.graph.showGrid = false;

    addAndMakeVisible (waveformRow);
    // The starting waveform is set before the listener is attached, so this default cannot travel
    // to the model through sourceUpdated.
    waveformRow.setWaveform (0, false);
    waveformRow.addChangeListener (this);
    addAndMakeVisible (triggerRow);
    triggerRow.addChangeListener (this);

    setUpKnob (startPhaseKnob, *this, "Sets the wave phase where the LFO will start when trigged.");
    setUpKnob (*multiplierKnob, *this,
               "Sets LFO sync mode, and multiplies the speed by an integer factor. Prefix (x) syncs the LFO to the tempo, (.) lets the "
               "LFO run free and (Y) syncs LFO to one of the Oscillators (LFO 1 to Oscillator 1, LFO 2 to Oscillator 2).");
    setUpKnob (speedKnob, *this,
               "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values.");
    // The casts give the initialiser list a single element type, since the three knobs are
    // declared with different ones.
    for (auto* knob :
         { static_cast<BaseKnob*> (&startPhaseKnob), static_cast<BaseKnob*> (multiplierKnob.get()), static_cast<BaseKnob*> (&speedKnob) })
        knob->setComponentID ("ParameterKnob");
    setUpKnob (fadeSlider, *this,
               "Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position results in "
               "no fade in/out.",
               false);
    setUpKnob (depthAKnob, *this, {}, false);
    setUpKnob (depthBKnob, *this, {}, false);

    addAndMakeVisible (destinationA);
    destinationA.setTooltip ("Selects the first of the two available destinations for the LFO.");
    addAndMakeVisible (destinationB);
    destinationB.setTooltip ("Selects the second of the two available destinations for the LFO.");

    for (auto* caption :
         { &startPhaseCaption, &fadeCaption, &multiplierCaption, &speedCaption, &destinationACaption, &destinationBCaption })
        setUpCaption (*caption);

    // Started last, once the controls exist.
    startTimer (timerIntervalMs);
}

LfoPage::~LfoPage()
{
    // Stops the timer first, so no tick can arrive while the controls are being detached.
    stopTimer();
    waveformRow.removeChangeListener (this);
    triggerRow.removeChangeListener (this);
    for (auto* knob : fadingKnobs)
        knob->removeListener (this);
}

// Binds the page to its parameters. The ids are stored first because the defaults, the outgoing
// edits and the comparisons in onDataChanged all use these fields.
void LfoPage::setParameterIds (const juce::Identifier& waveform, const juce::Identifier& depth1, const juce::Identifier& depth2,
                               const juce::Identifier& destination1, const juce::Identifier& destination2, const juce::Identifier& speed,
                               const juce::Identifier& multiplier, const juce::Identifier& startPhase, const juce::Identifier& fade,
                               const juce::Identifier& triggerMode)
{
    waveformId = waveform;
    depth1Id = depth1;
    depth2Id = depth2;
    speedId = speed;
    multiplierId = multiplier;
    startPhaseId = startPhase;
    fadeId = fade;
    triggerModeId = triggerMode;

    setDoubleClickDefault (fadeSlider, fadeId, Encoding::bipolar);
    setDoubleClickDefault (speedKnob, speedId, Encoding::bipolar);
    setDoubleClickDefault (*multiplierKnob, multiplierId, Encoding::unipolar);
    setDoubleClickDefault (depthAKnob, depth1Id, Encoding::rawHighResolution);
    setDoubleClickDefault (depthBKnob, depth2Id, Encoding::rawHighResolution);

    destinationA.setParameterId (destination1);
    destinationB.setParameterId (destination2);

    // The two destination ids are absent on purpose of this list: each destination box has
    // received its own id above.
    addIds ({ waveformId, speedId, multiplierId, fadeId, startPhaseId, triggerModeId, depth1Id, depth2Id });
}

void LfoPage::showWaveform (int index)
{
    display.graph.waveform = index;
    // The path is derived from the graph's fields, so it is rebuilt before the repaint; the other
    // way to change the graph, through startPhase or triggerMode, follows the same order.
    display.graph.updatePath();
    display.repaint();
}

void LfoPage::showTriggerMode (int index)
{
    // Writes the index and button states directly, without notification, so a value from the model
    // is not sent back as a user's choice. An index with no matching button leaves all of them
    // off.
    triggerRow.selectedIndex = index;
    for (int i = 0; i < triggerRow.getNumButtons(); ++i)
        if (auto* b = triggerRow.getChoice (i))
            b->setToggleState (i == index, juce::dontSendNotification);
}

void LfoPage::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // Ids that were never set are null too, so without this test a null id would match waveformId
    // and change the waveform.
    if (id.isNull())
        return;
    // Used by all branches but the two depths, which take the raw v because they work in high
    // resolution.
    const int b = fromDevice (Encoding::unipolar, v);
    if (id == waveformId)
    {
        // A value past the buttons is shown as the last waveform rather than indexing past them.
        const int w = juce::jlimit (0, numWaveforms - 1, b);
        waveformRow.setWaveform (w, false);
        showWaveform (w);
    }
    else if (id == speedId)
        speedKnob.setKnobValue (b - 64, juce::dontSendNotification);
    else if (id == multiplierId)
        multiplierKnob->setKnobValue (b, juce::dontSendNotification);
    else if (id == fadeId)
        fadeSlider.setKnobValue (b - 64, juce::dontSendNotification);
    else if (id == startPhaseId)
    {
        startPhaseKnob.setKnobValue (b, juce::dontSendNotification);
        display.graph.startPhase = b;
        display.graph.updatePath();
        display.repaint();
    }
    else if (id == triggerModeId)
    {
        // Limits the mode to the buttons present; with three buttons a 5 becomes 2, and with none
        // the result is 0 rather than -1.
        const int t = juce::jlimit (0, juce::jmax (0, triggerRow.getNumButtons() - 1), b);
        display.graph.triggerMode = t;
        display.graph.updatePath();
        display.repaint();
        showTriggerMode (t);
    }
    else if (id == depth1Id)
        depthAKnob.setHighResValue (v);
    else if (id == depth2Id)
        depthBKnob.setHighResValue (v);
}

void LfoPage::knobValueChanged (BaseKnob& knob, double x)
{
    if (highlightUserEdits)
        raiseHighlight (knob);
    // The cast drops the fraction towards zero, so 3.7 becomes 3 and -3.7 becomes -3.
    const int a = static_cast<int> (x);
    if (&knob == &speedKnob)
        setValue (speedId, toDevice (Encoding::bipolar, a));
    else if (&knob == multiplierKnob.get())
        setValue (multiplierId, toDevice (Encoding::unipolar, a));
    else if (&knob == &startPhaseKnob)
    {
        // Redraws the wave at once from the knob's position, without waiting for the model to
        // report the value.
        display.graph.startPhase = a;
        display.graph.updatePath();
        display.repaint();
        setValue (startPhaseId, toDevice (Encoding::unipolar, a));
    }
    else if (&knob == &fadeSlider)
        setValue (fadeId, toDevice (Encoding::bipolar, a));
    else if (&knob == &depthAKnob)
        setValue (depth1Id, toDevice (Encoding::rawHighResolution, a));
    else if (&knob == &depthBKnob)
        setValue (depth2Id, toDevice (Encoding::rawHighResolution, a));
}

void LfoPage::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &triggerRow)
        setValue (triggerModeId, toDevice (Encoding::unipolar, triggerRow.selectedIndex));
    else if (&source == &waveformRow)
    {
        const int w = waveformRow.getWaveform();
        // The row already shows the choice, being its source, so only the display has to follow
        // before the value is sent.
        showWaveform (w);
        setValue (waveformId, toDevice (Encoding::unipolar, w));
    }
}

// Pairs screen areas with the parameter a right click there refers to. The caller picks the ids
// for the two destination boxes, which lets a derived page point them at something other than the
// destinations.
std::vector<RightClickTarget> LfoPage::targetsWithBoxes (const juce::Identifier& boxA, const juce::Identifier& boxB) const
{
    const auto d = targetArea (display);
    // Splits the display in two: the top 20 pixels stand for the waveform and the rest for the
    // start phase. A display 88 high gives 20 and 68; one only 12 high belongs wholly to the
    // waveform.
    const int strip = juce::jmin (displayStripHeight, d.getHeight());
    return {
        { targetArea (*multiplierKnob), multiplierId },
        { targetArea (speedKnob), speedId },
        { targetArea (startPhaseKnob), startPhaseId },
        { targetArea (destinationA), boxA },
        { targetArea (destinationB), boxB },
        { targetArea (depthAKnob), depth1Id },
        { targetArea (depthBKnob), depth2Id },
        { d.withHeight (strip), waveformId },
        { d.withTrimmedTop (strip), startPhaseId },
        { targetArea (fadeSlider), fadeId },
        { targetArea (triggerRow), triggerModeId },
    };
}

LFOPanel::LFOPanel (VessikAudioProcessor& p, MachineDataObject* dataObject, int trackNumber, int menuMask, int highestMultiplier)
    : LfoPage (p, dataObject, trackNumber, menuMask, highestMultiplier, {})
{
    display.setTooltip ("The LFO waveform. Drag horizontally to change start phase position.");
    triggerRow.getTitle().setText ({}, juce::dontSendNotification);
    triggerRow.titlePosition = RadioButtonSelector::titleHidden;
    triggerRow.buttonBounds = { 0, 0, 46, 24 };
    for (auto* knob : { &depthAKnob, &depthBKnob })
        knob->setValueLabelPosition (34);
    for (auto* caption : { &destinationACaption, &destinationBCaption })
        caption->setJustificationType (juce::Justification::centredLeft);
}

// On this panel a right click on a destination box addresses the depth of the same row.
std::vector<RightClickTarget> LFOPanel::rightClickTargets() const { return targetsWithBoxes (depth1Id, depth2Id); }

juce::Rectangle<int> LFOPanel::backdropArea() const
{
    // Grows the display by 8 at the sides and 28 above and below, which takes in the selector
    // rows. A display at 16, 36 sized 184 x 88 gives 8, 8 and 200 x 144, the same block that
    // resized() reserves.
    const auto d = display.getBounds();
    return { d.getX() - 8, d.getY() - 28, d.getWidth() + 16, d.getHeight() + 56 };
}

// Lays out from the bottom up, then fills what is left. The examples below use 400 x 264, which
// gives w 384, bottom 256, half 200 and quarter 100.
void LFOPanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int W = getWidth();
    const int w = nonNegative (W - 16), h = nonNegative (getHeight() - 16);
    const int half = (int) std::lround (W * 0.5), quarter = (int) std::lround (W * 0.25);
    const int bottom = 8 + h;

    // Destination rows from the bottom: row B, its caption, row A, its caption.
    int y = bottom;
    // Cuts a strip off the bottom of the free space and returns its top and height, moving y up.
    // It never passes floor: with y at 30 and floor 8, a request for 40 gets 22. Since row B is
    // served first, a shortage hits the upper strips first.
    const auto takeUp = [&y] (int want, int floor)
    {
        const int got = juce::jmin (want, nonNegative (y - floor));
        y -= got;
        return std::pair<int, int> { y, got };
    };
    const auto row = [&] (HighResKnob& knob, DestinationBox& destination, std::pair<int, int> r)
    {
        const int rowRight = 8 + w;
        const int knobArea = juce::jmin (108, w);
        // The knob's area is the right-hand 108 pixels, inset by 10 on each side: x 294 and width
        // 88. The destination box takes the 276 pixels to its left.
        knob.setBounds (box (rowRight - knobArea + 10, r.first + 4, knobArea - 20, juce::jmin (32, r.second - 8)));
        destination.setBounds (box (8, r.first + 9, w - knobArea, juce::jlimit (0, 21, r.second - 9)));
    };
    row (depthBKnob, destinationB, takeUp (40, 8));
    const auto captionB = takeUp (12, 8);
    destinationBCaption.setBounds (box (8, captionB.first, w, captionB.second));
    row (depthAKnob, destinationA, takeUp (40, 8));
    const auto captionA = takeUp (12, 8);
    destinationACaption.setBounds (box (8, captionA.first, w, captionA.second));

    // Left part: waveform row, display, trigger mode row.
    const int leftWidth = juce::jmin (w, half);
    // After the four strips y is 152, which leaves exactly the full 144. The waveform row then
    // covers 8 to 28, the display 36 to 124 and the trigger row 132 to 152.
    const int block = juce::jmin (nonNegative (y - 8), 144);
    waveformRow.setBounds (box (8, 8, leftWidth, juce::jmin (20, block)));
    // The waveform row has first claim on the height, so the trigger row disappears once the block
    // is 20 or less.
    const int triggerHeight = juce::jmin (20, nonNegative (block - 20));
    triggerRow.setBounds (box (12, 8 + block - triggerHeight, leftWidth - 4, triggerHeight));
    display.setBounds (box (16, 36, leftWidth - 16, block - 40 - 16));

    // Right part: two rows of two columns over the whole inner area.
    const int rightWidth = juce::jmin (w, half);
    const int rightX = 8 + w - rightWidth;
    const int firstWidth = juce::jmin (rightWidth, quarter);
    const int firstX = rightX + 12;
    const int secondX = rightX + firstWidth;
    const int secondWidth = juce::jmin (nonNegative (rightWidth - firstWidth), quarter);
    // Cuts a control off at the bottom margin: with bottom at 120, a knob starting at 96 gets 24
    // of its 54 pixels, and one starting below the margin gets 0.
    const auto rowHeight = [bottom] (int top, int want) { return juce::jlimit (0, want, bottom - top); };
    const auto centred = [&] (BaseKnob& knob, int top)
    { knob.setBounds (box (firstX + (firstWidth - 44) / 2, top, juce::jmin (44, firstWidth), rowHeight (top, 54))); };
    // The rows are 72 apart: a 16 pixel caption and a 54 pixel control, plus 2 to spare.
    const int row1 = 8, row2 = 8 + 72;
    speedCaption.setBounds (box (firstX, row1, firstWidth, rowHeight (row1, 16)));
    centred (speedKnob, row1 + 16);
    // The caption keeps its 120 pixels even over a narrower column. With a column of 100 at x 292
    // it starts at 282 and overhangs by 10 on both sides.
    multiplierCaption.setBounds (box (secondX + (secondWidth - 120) / 2, row1, 120, rowHeight (row1, 16)));
    multiplierKnob->setBounds (box (secondX, row1 + 16, secondWidth, rowHeight (row1 + 16, 54)));
    startPhaseCaption.setBounds (box (firstX, row2, firstWidth, rowHeight (row2, 16)));
    centred (startPhaseKnob, row2 + 16);
    fadeCaption.setBounds (box (secondX, row2, secondWidth, rowHeight (row2, 16)));
    fadeSlider.setBounds (box (secondX, row2 + 16, secondWidth, rowHeight (row2 + 16, 54)));
}
} // namespace Vessik
