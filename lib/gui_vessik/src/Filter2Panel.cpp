/*
 * Shows the controls of a sound's multimode filter: four knobs, a row of filter types and a
 * draggable graph. Parameter changes come in through onDataChanged and move the controls silently;
 * user edits leave through knobValueChanged for the knobs and through sourceUpdated for the graph
 * and the type row. Whichever control was used, its handler also updates the others that show the
 * same value before writing the parameter. The ids given to setParameterIds must be in place
 * first, because they select the branch on the way in and the target on the way out.
 */
#include "gui_vessik/Filter2Panel.h"

#include "vessik_model/Sound.h"

namespace Vessik
{
namespace
{
/** A box of at most `width` centred in a column (narrower columns give what they have). */
juce::Rectangle<int> centred (int columnX, int columnWidth, int width, int y, int height)
{
    // The column width is floored at zero before the comparison, so a column with no room gives an
    // empty box rather than a negative width. At full size a 200 box in the 248 column is inset by
    // 24.
    const int w = juce::jmin (width, PageLayout::nonNegative (columnWidth));
    return PageLayout::box (columnX + (columnWidth - w) / 2, y, w, height);
}
} // namespace

// The graph and the type row both report through the same change callback, so sourceUpdated has to
// tell them apart by address.
Filter2Panel::Filter2Panel (VessikAudioProcessor& p, Sound& sound) : SoundPage (p, &sound, sound.getTrackIndex() + 1, menuMask)
{
    addAndMakeVisible (typeRow);
    typeRow.addChangeListener (this);
    addAndMakeVisible (graph);
    graph.setTooltip ("Click and drag to change the cutoff frequency and the resonance of the two-pole multimode filter.");
    graph.addChangeListener (this);

    // The range equals the raw parameter range, so onDataChanged can hand the stored number to the
    // knob unchanged.
    frequencyKnob.setRange (0.0, 32767.0, 1.0);
    setUpKnob (frequencyKnob, *this, "Sets the cutoff frequency of Filter 2.");
    setUpKnob (resonanceKnob, *this,
               "Sets the Filter 2 resonance. Resonance produces a peak in the spectrum at the cutoff frequency. The bandstop filter mode "
               "produces a notch. Compared to Filter 1, Filter 2 has a more uniform resonance behavior across the entire spectrum.");
    setUpKnob (envDepthKnob, *this,
               "Sets the amount of cutoff frequency modulation from the filter envelope. The knob is bipolar and allows both negative "
               "and positive modulation depth. Note that the filter envelope always affects Filter 2, regardless of the chosen "
               "modulation destinations.");
    setUpKnob (keytrackKnob, *this,
               "Lets the cutoff frequency follow the pitch of the sound played. A setting of 32 will make the filter track the "
               "oscillator frequency in note intervals.");
    for (auto* caption : { &resonanceCaption, &frequencyCaption, &envDepthCaption, &keytrackCaption })
        setUpCaption (*caption);
    startTimer (timerIntervalMs);
}

Filter2Panel::~Filter2Panel()
{
    // The timer goes first, then every registration made in the constructor is undone, so nothing
    // keeps a pointer to a destroyed panel.
    stopTimer();
    typeRow.removeChangeListener (this);
    graph.removeChangeListener (this);
    for (auto* knob : std::initializer_list<BaseKnob*> { &frequencyKnob, &resonanceKnob, &envDepthKnob, &keytrackKnob })
        knob->removeListener (this);
}

// The type comes last in the argument list and is the only one of the five without a double-click
// default, as it is chosen from a row and not from a knob. The ids must be stored before the
// defaults are set, since those calls read the members.
void Filter2Panel::setParameterIds (const juce::Identifier& resonance, const juce::Identifier& frequency, const juce::Identifier& envDepth,
                                    const juce::Identifier& keytrack, const juce::Identifier& type)
{
    resonanceId = resonance;
    frequencyId = frequency;
    envDepthId = envDepth;
    keytrackId = keytrack;
    typeId = type;
    addIds ({ frequencyId, resonanceId, envDepthId, keytrackId, typeId });
    setDoubleClickDefault (frequencyKnob, frequencyId, Encoding::rawHighResolution);
    setDoubleClickDefault (resonanceKnob, resonanceId, Encoding::unipolar);
    setDoubleClickDefault (envDepthKnob, envDepthId, Encoding::bipolar);
    setDoubleClickDefault (keytrackKnob, keytrackId, Encoding::bipolar);
}

void Filter2Panel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // Before setParameterIds has run, the stored ids may be null, and a null id would then match
    // the first comparison.
    if (id.isNull())
        return;
    if (id == typeId)
    {
        // The type number is kept in the high byte: a stored 512 selects type 2. sourceUpdated
        // makes the opposite shift when the user picks a type.
        const int t = v / 256;
        graph.setFilterType (t);
        typeRow.setFilterType (t, false);
    }
    else if (id == frequencyId)
    {
        frequencyKnob.setKnobValue (v, juce::dontSendNotification);
        graph.setFrequency (static_cast<float> (v));
    }
    else if (id == resonanceId)
    {
        // Dividing by 256.0 keeps the fraction, so a stored 16512 shows as 64.5 on both the knob
        // and the graph.
        const double r = v / 256.0;
        resonanceKnob.setKnobValue (r, juce::dontSendNotification);
        graph.setResonance (static_cast<float> (r));
    }
    else if (id == envDepthId)
        envDepthKnob.setKnobValue (fromDevice (Encoding::bipolar, v), juce::dontSendNotification);
    else if (id == keytrackId)
        keytrackKnob.setKnobValue (fromDevice (Encoding::bipolar, v), juce::dontSendNotification);
}

// The graph is moved here as well as the parameter, so the curve does not depend on the value
// coming back through onDataChanged. Envelope depth and key tracking are not drawn and are only
// written.
void Filter2Panel::knobValueChanged (BaseKnob& knob, double x)
{
    raiseHighlight (knob);
    if (&knob == &resonanceKnob)
    {
        graph.setResonance (static_cast<float> (x));
        setValue (resonanceId, toDevice (Encoding::unipolar, x));
    }
    else if (&knob == &frequencyKnob)
    {
        graph.setFrequency (static_cast<float> (x));
        setValue (frequencyId, toDevice (Encoding::rawHighResolution, x));
    }
    else if (&knob == &envDepthKnob)
        setValue (envDepthId, toDevice (Encoding::bipolar, x));
    else if (&knob == &keytrackKnob)
        setValue (keytrackId, toDevice (Encoding::bipolar, x));
}

void Filter2Panel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &graph)
    {
        // The graph's frequency is 256 times smaller than the knob's raw scale, so 64.5 on the
        // graph becomes 16512 on the knob and in the parameter.
        const double f = graph.frequency * 256.0;
        frequencyKnob.setKnobValue (f, juce::dontSendNotification);
        writeIfChanged (frequencyId, static_cast<int> (f));
        // A drag yields whole resonance steps only. The fraction is cut before the knob is set, so
        // the knob and the stored value r << 8 agree.
        const int r = static_cast<int> (graph.resonance);
        resonanceKnob.setKnobValue (r, juce::dontSendNotification);
        writeIfChanged (resonanceId, r << 8);
    }
    else if (&source == &typeRow)
    {
        // The graph takes the new type at once, because the shape of its curve depends on it. Type
        // 3 is then stored as 768.
        const int t = typeRow.getFilterType();
        graph.setFilterType (t);
        setValue (typeId, t << 8);
    }
}

// The graph changes frequency and resonance, but a right click on it refers to the frequency.
// Resonance is reached through its own knob.
std::vector<RightClickTarget> Filter2Panel::rightClickTargets() const
{
    return {
        { targetArea (frequencyKnob), frequencyId },
        { targetArea (resonanceKnob), resonanceId },
        { targetArea (envDepthKnob), envDepthId },
        { targetArea (keytrackKnob), keytrackId },
        { targetArea (typeRow), typeId },
        { targetArea (graph), frequencyId },
    };
}

// The 28 above the graph takes in the type row, and 8 is left on the other three sides. For the
// full 184 by 74 graph this gives 200 by 110, the same width as the row and the same 110 that
// resized centres vertically.
juce::Rectangle<int> Filter2Panel::backdropArea() const
{
    const auto g = graph.getBounds();
    return PageLayout::box (g.getX() - 8, g.getY() - 28, g.getWidth() + 16, g.getHeight() + 36);
}

// The five columns start at the left edge with no margin and add up to 568. Both centred blocks
// are placed by their own heights: 76 for a caption with its knob, 110 for the row with its graph.
void Filter2Panel::resized()
{
    const int H = getHeight();
    int x = 0, remaining = getWidth();
    int columnX[5] {}, columnW[5] {};
    const int widths[] = { 80, 80, 248, 80, 80 };
    for (int c = 0; c < 5; ++c)
    {
        columnX[c] = x;
        // Each column takes what is left once the earlier ones are served. At a width of 400 the
        // columns become 80, 80, 240, 0 and 0.
        columnW[c] = juce::jmin (widths[c], PageLayout::nonNegative (remaining));
        x += columnW[c];
        remaining -= columnW[c];
    }
    const int captionTop = (H - 76) / 2, knobTop = captionTop + 20;
    auto column = [&] (int c, juce::Label& caption, BaseKnob& knob, int knobHeight)
    {
        caption.setBounds (centred (columnX[c], columnW[c], 60, captionTop, 20));
        knob.setBounds (centred (columnX[c], columnW[c], 60, knobTop, knobHeight));
    };
    // Column 2 is skipped in these calls because it holds the type row and the graph, placed
    // below.
    column (0, frequencyCaption, frequencyKnob, 56);
    column (1, resonanceCaption, resonanceKnob, 54);
    column (3, keytrackCaption, keytrackKnob, 54);
    column (4, envDepthCaption, envDepthKnob, 54);

    const auto row = centred (columnX[2], columnW[2], 200, (H - 110) / 2, 20);
    typeRow.setBounds (row);
    // The graph hangs from the row, 8 in and 28 down. A 200 wide row leaves 8 free on the right as
    // well; a row of 100 gives the graph 92 and it ends flush with the row.
    graph.setBounds (PageLayout::box (row.getX() + 8, row.getY() + 28, juce::jmin (184, row.getWidth() - 8), 74));
}
} // namespace Vessik
