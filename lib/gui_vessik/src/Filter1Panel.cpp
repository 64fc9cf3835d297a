/*
 * Shows one sound's lowpass filter controls and keeps three things in step: the stored parameters,
 * the knobs and a draggable response graph. Stored values arrive in onDataChanged, which moves the
 * controls without notification. Knob edits go through knobValueChanged to the graph and the
 * parameter, while graph drags go through sourceUpdated to the knobs and the parameter.
 * setParameterIds has to run before these paths can match anything, since they all choose their
 * branch or target by the ids it stores. Frequency uses the full raw range, resonance sits in the
 * high byte, and boost is a plain 0 or 1.
 */
#include "gui_vessik/Filter1Panel.h"

#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// Centres a box of at most `width` in a column. A 170 box in a 180 column starts 5 in from the
// left; a 60 box in a 40 column shrinks to 40 and starts at the column's edge.
juce::Rectangle<int> centred (int columnX, int columnWidth, int width, int y, int height)
{
    const int w = juce::jmin (width, PageLayout::nonNegative (columnWidth));
    return PageLayout::box (columnX + (columnWidth - w) / 2, y, w, height);
}
} // namespace

// The page is given a track number one above the sound's index, so index 0 becomes track 1. Each
// listener registered here on the graph, the button and the knobs is removed again in the
// destructor.
Filter1Panel::Filter1Panel (VessikAudioProcessor& p, Sound& sound) : SoundPage (p, &sound, sound.getTrackIndex() + 1, menuMask)
{
    addAndMakeVisible (graph);
    graph.setTooltip ("Click and drag to change the cutoff frequency and the resonance of the four-pole ladder filter.");
    graph.addChangeListener (this);

    // This knob works directly in raw parameter units, so a stored value goes to it and back
    // without scaling. The knobs below show converted values instead.
    frequencyKnob.setRange (0.0, 32767.0, 1.0);
    setUpKnob (frequencyKnob, *this, "(Sets the cutoff frequency of Filter 1, the 4 - pole lowpass transistor ladder filter.");
    setUpKnob (resonanceKnob, *this,
               "Sets the Filter 1 resonance. Resonance prooduces a peak in the spectrum at the cutoff frequency. By design, Filter 1 has "
               "stronger resonance in the higher frequencies, which gives a characteristic electronic filter sound when the resonance "
               "starts sharp and then falls during the course of the filter envelope.");
    setUpKnob (overdriveKnob, *this,
               "Introduces distortion in the signal path. In center position, the signal is kept clean. Increasing positive values give "
               "a clipping distortion after Filter 1. Negative values also distort the signal, but with a softer overdrive inside the "
               "filter.");
    setUpKnob (keytrackKnob, *this,
               "Lets the cutoff frequency follow the pitch of the sound played. A setting of 32 will make the filter track the "
               "oscillator frequency in note intervals, making it possible to play the Filter 1 resonance the same way as an "
               "oscillator is played.");
    setUpKnob (envDepthKnob, *this,
               "Sets the amount of cutoff frequency modulation from the filter envelope. The knob is bipolar, allowing both negative "
               "and positive modulation depth. Note that the filter envelope always affects Filter 1, regardless of the chosen "
               "modulation destinations.");
    for (auto* caption : { &frequencyCaption, &resonanceCaption, &overdriveCaption, &keytrackCaption, &envDepthCaption })
        setUpCaption (*caption);

    boostButton.vertical = true;
    boostButton.setTooltip ("Increases the amount of resonance from the filter. It affects the resonance and gain of both upper and lower "
                            "frequencies.");
    boostButton.addListener (this);
    addAndMakeVisible (boostButton);
    startTimer (timerIntervalMs);
}

Filter1Panel::~Filter1Panel()
{
    // Stopping the timer first means no callback can arrive while the listeners are being taken
    // off.
    stopTimer();
    graph.removeChangeListener (this);
    boostButton.removeListener (this);
    // Naming the element type lets pointers to different knob classes share one list; deduction
    // from bare braces would need them all to be the same type.
    for (auto* knob : std::initializer_list<BaseKnob*> { &frequencyKnob, &resonanceKnob, &overdriveKnob, &keytrackKnob, &envDepthKnob })
        knob->removeListener (this);
}

// The fifth identifier is accepted but ignored, and overdrive takes a fixed id rather than one
// from the caller. All the identifiers have the same type, so swapped arguments compile silently.
void Filter1Panel::setParameterIds (const juce::Identifier& resonance, const juce::Identifier& frequency, const juce::Identifier& envDepth,
                                    const juce::Identifier& keytrack, const juce::Identifier&, const juce::Identifier& resonanceBoost)
{
    resonanceId = resonance;
    frequencyId = frequency;
    envDepthId = envDepth;
    keytrackId = keytrack;
    overdriveId = Sound_FilterOverdrive;
    boostId = resonanceBoost;
    // A caller may pass a null id for a filter without boost, and that id is then not registered
    // with the page.
    if (!boostId.isNull())
        addIds ({ boostId });
    addIds ({ frequencyId, resonanceId, overdriveId, envDepthId, keytrackId });
    // The encodings have to match those used in knobValueChanged, otherwise a double click would
    // land on a differently scaled value. Resonance and overdrive get no default here.
    setDoubleClickDefault (frequencyKnob, frequencyId, Encoding::rawHighResolution);
    setDoubleClickDefault (envDepthKnob, envDepthId, Encoding::bipolar);
    setDoubleClickDefault (keytrackKnob, keytrackId, Encoding::bipolar);
}

// Moves the controls to a stored value. Everything is set with dontSendNotification, because a
// notified knob would call knobValueChanged and write the value straight back.
void Filter1Panel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // Without this check a null id would match any parameter id that is itself null, such as an
    // unset boost.
    if (id.isNull())
        return;
    if (id == frequencyId)
    {
        graph.setFrequency (static_cast<float> (v));
        frequencyKnob.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == resonanceId)
    {
        // Only the high byte counts for resonance: 16512 >> 8 gives 64, and the remaining 128 is
        // dropped.
        graph.setResonance (static_cast<float> (v >> 8));
        resonanceKnob.setKnobValue (v >> 8, juce::dontSendNotification);
    }
    else if (id == boostId)
    {
        // The flag is a plain field of the graph, so the curve has to be recomputed and the
        // repaint requested by hand, in that order.
        graph.boost = v != 0;
        graph.updateCurve();
        graph.repaint();
        boostButton.setToggleState (v != 0, juce::dontSendNotification);
    }
    else if (id == envDepthId)
        envDepthKnob.setKnobValue (fromDevice (Encoding::bipolar, v), juce::dontSendNotification);
    else if (id == keytrackId)
        keytrackKnob.setKnobValue (fromDevice (Encoding::bipolar, v), juce::dontSendNotification);
    else if (id == overdriveId)
        overdriveKnob.setKnobValue (fromDevice (Encoding::bipolar, v), juce::dontSendNotification);
}

// One callback serves all the knobs, so the branch is chosen by address. Resonance and frequency
// also move the graph directly, so that the curve follows the knob; the other three have nothing
// to draw.
void Filter1Panel::knobValueChanged (BaseKnob& knob, double x)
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
    else if (&knob == &overdriveKnob)
        setValue (overdriveId, toDevice (Encoding::bipolar, x));
}

// Boost is written as 0 or 1 without a shift into the high byte, which agrees with the non-zero
// test in onDataChanged.
void Filter1Panel::buttonClicked (juce::Button* b)
{
    if (b == &boostButton)
        setValue (boostId, boostButton.getToggleState() ? 1 : 0);
}

// Handles a drag on the graph. The notification does not say which axis moved, so both values are
// passed on, through writeIfChanged rather than the setValue used for knob edits.
void Filter1Panel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &graph)
        return;
    // The graph's reading is scaled by 256 to reach raw units: 50.25 becomes 12864. The write
    // drops any fraction that is left.
    const double f = graph.getFrequency() * 256.0;
    frequencyKnob.setKnobValue (f, juce::dontSendNotification);
    writeIfChanged (frequencyId, static_cast<int> (f));
    // Truncating before both uses keeps the knob equal to what is stored. A graph reading of 64.7
    // shows as 64 and is written as 16384.
    const int r = static_cast<int> (graph.getResonance());
    resonanceKnob.setKnobValue (r, juce::dontSendNotification);
    writeIfChanged (resonanceId, r << 8);
}

// Pairs screen areas with the parameter a right click there refers to. The graph edits two
// parameters but stands for the frequency only.
std::vector<RightClickTarget> Filter1Panel::rightClickTargets() const
{
    return {
        { targetArea (frequencyKnob), frequencyId }, { targetArea (resonanceKnob), resonanceId },
        { targetArea (graph), frequencyId },         { targetArea (envDepthKnob), envDepthId },
        { targetArea (keytrackKnob), keytrackId },   { targetArea (overdriveKnob), overdriveId },
        { targetArea (boostButton), boostId },
    };
}

// Follows the graph's bounds, so it is meaningful only after resized has placed the graph. At full
// size the 170 by 92 graph gives a 186 by 108 backdrop.
juce::Rectangle<int> Filter1Panel::backdropArea() const { return graph.getBounds().expanded (8); }

// Lays out seven columns inside a margin of 8. They need 540 in total, so the full layout takes a
// panel 556 wide.
void Filter1Panel::resized()
{
    const int h = PageLayout::nonNegative (getHeight() - 16);
    int x = 8, remaining = PageLayout::nonNegative (getWidth() - 16);
    int columnX[7] {}, columnW[7] {};
    const int widths[] = { 60, 60, 180, 60, 60, 60, 60 };
    // Columns are served from left to right until the space runs out. With 300 available the first
    // three get 60, 60 and 180, and the last four get zero width.
    for (int c = 0; c < 7; ++c)
    {
        columnX[c] = x;
        columnW[c] = juce::jmin (widths[c], remaining);
        x += columnW[c];
        remaining -= columnW[c];
    }
    // The 76 is a 20 high caption plus the tallest knob, 56, centred as one block. With h at 92
    // the captions start at 16 and the knobs at 36.
    const int captionTop = 8 + (h - 76) / 2, knobTop = captionTop + 20;
    auto column = [&] (int c, juce::Label& caption, BaseKnob& knob, int knobWidth, int knobHeight)
    {
        caption.setBounds (centred (columnX[c], columnW[c], 60, captionTop, 20));
        const auto cell = centred (columnX[c], columnW[c], 60, knobTop, knobHeight);
        // A 44-wide knob sits 8 in from the column's left.
        if (knobWidth < 60)
            knob.setBounds (PageLayout::box (cell.getX() + juce::jmin (8, cell.getWidth()), knobTop,
                                             juce::jmin (knobWidth, cell.getWidth() - 8), knobHeight));
        else
            knob.setBounds (cell);
    };
    column (0, frequencyCaption, frequencyKnob, 60, 56);
    column (1, resonanceCaption, resonanceKnob, 44, 54);
    // The graph is centred on its own height of 92, so it reaches above and below the caption and
    // knob block.
    graph.setBounds (centred (columnX[2], columnW[2], 170, 8 + (h - 92) / 2, 92));
    column (3, overdriveCaption, overdriveKnob, 44, 54);
    column (4, keytrackCaption, keytrackKnob, 60, 54);
    column (5, envDepthCaption, envDepthKnob, 60, 54);
    // The button has no caption above it, so it starts at the caption line instead of the knob
    // line.
    boostButton.setBounds (centred (columnX[6], columnW[6], 60, captionTop, 53));
}
} // namespace Vessik
