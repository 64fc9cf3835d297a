/*
 * Shows and edits the LFO parameters of one sound, with a drawing of the LFO shape that carries a
 * live marker. setParameterIds has to run first, because both directions of data flow compare
 * against the ids it stores. Model changes arrive in onDataChanged, which converts stored values
 * for the controls; user changes arrive in knobValueChanged and sourceUpdated, which convert back
 * and write with setValue. Both directions also feed shape.graph, so the drawing follows either
 * source. A timer moves the marker, shows modulation spans and fades the knob highlights.
 */
#include "gui_brenvik/LfoPanel.h"

#include "PageSupport.h"
#include "brenvik_model/Sound.h"
#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_machine/ValueTexts.h"

namespace Brenvik
{
// The listener starts with an empty id list and rightClick gets lambdas instead of values, because
// the parameter ids are not known until setParameterIds is called.
LfoPanel::LfoPanel (BrenvikAudioProcessor& p, Sound& s, int destinationTrack, int groupSet, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &s, {}),
      processor (p),
      sound (s),
      track (trackIndex),
      multiplier ("Multiplier", 23, lfoMultiplierToText, lfoMultiplierToIcon),
      destination (&p, s, Sound_LfoDest),
      modulationMenu (p.getBrenvikInterface().getKit(), trackIndex),
      rightClick (
          *this, modulationMenu, s, [this] { return rightClickOrder(); }, [this] (const juce::Identifier& id, int v) { setValue (id, v); })
{
    for (auto* l : { &speedLabel, &multiplierLabel, &startPhaseLabel, &fadeLabel, &destinationLabel, &depthLabel })
    {
        l->setJustificationType (juce::Justification::centredTop);
        addAndMakeVisible (*l);
    }

    // Speed and depth work at the full stored resolution. The control value is the stored value
    // minus 16384, so -16384 to 16128 covers stored values 0 to 32512, which is 127 * 256.
    speed.setRange (-16384.0, 16128.0, 0.01);
    depth.setRange (-16384.0, 16128.0, 0.01);
    startPhase.setRange (0.0, 127.0, 1.0);
    fade.setRange (-64.0, 63.0, 1.0);
    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &speed, "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values." },
        { &startPhase, "Sets the wave phase where the LFO will start when trigged." },
        { &multiplier, "Sets LFO sync mode, and multiplies the Speed parameter by an integer factor. Prefix (x) syncs the LFO to the "
                       "tempo, while (.) lets the LFO run free." },
        { &depth, "Sets the amount of effect of the LFO on the targeted parameter." },
        { &fade, "Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position results in "
                 "no fade in/out." },
    };
    for (const auto& [knob, tip] : knobs)
        setUpPageKnob (*this, *knob, tip, p, *this);

    destination.setTooltip ("Selects LFO destination.");
    destination.trackIndex = destinationTrack;
    destination.groupSet = groupSet;
    addAndMakeVisible (destination);

    shape.markerVisible = true;
    shape.setTooltip ("Click and drag to change the start phase of the LFO.");
    addAndMakeVisible (shape);
    shape.repaint();

    addAndMakeVisible (waveform);
    waveform.addChangeListener (this);

    trig.buttonBounds = { 0, 0, 33, 12 };
    trig.titlePosition = RadioButtonSelector::titleHidden;
    trig.setButtonGap (0);
    addAndMakeVisible (trig);
    trig.addChangeListener (this);

    startTimer (33);
}

LfoPanel::~LfoPanel()
{
    // Stops the ticks and detaches the panel while its controls still exist; members are destroyed
    // only after this body has run.
    stopTimer();
    waveform.removeChangeListener (this);
    trig.removeChangeListener (this);
    for (BaseKnob* k : std::initializer_list<BaseKnob*> { &speed, &multiplier, &startPhase, &fade, &depth })
        k->removeListener (this);
}

void LfoPanel::setParameterIds (const juce::Identifier& speedToUse, const juce::Identifier& multiplierToUse,
                                const juce::Identifier& fadeToUse, const juce::Identifier& trigToUse, const juce::Identifier& startToUse,
                                const juce::Identifier& waveformToUse, const juce::Identifier& destinationToUse,
                                const juce::Identifier& depthToUse)
{
    speedId = speedToUse;
    multiplierId = multiplierToUse;
    fadeId = fadeToUse;
    trigId = trigToUse;
    startPhaseId = startToUse;
    waveformId = waveformToUse;
    destinationId = destinationToUse;
    depthId = depthToUse;
    destination.setParameterId (destinationId);

    const auto alt = juce::ModifierKeys::altModifier;
    // Defaults come in stored form, so each knob is paired with the same conversion that
    // onDataChanged applies to it. A stored fade of 16384 becomes (16384 >> 8) - 64 = 0, the
    // middle of the range.
    const std::tuple<BaseKnob*, juce::Identifier, int (*) (int)> defaults[] = {
        { &speed, speedId, [] (int v) { return v - 16384; } },
        { &multiplier, multiplierId, [] (int v) { return v >> 8; } },
        { &fade, fadeId, [] (int v) { return (v >> 8) - 64; } },
        { &startPhase, startPhaseId, [] (int v) { return v >> 8; } },
    };
    for (const auto& [knob, id, toControl] : defaults)
    {
        int v = 0;
        // Without a default in the sound, the knob keeps its present double-click setting. The alt
        // modifier lets a single alt-click reset the knob as well.
        if (sound.getDefaultValue (id, v))
            knob->setDoubleClickReturnValue (true, toControl (v), alt);
    }
    // Registered after the members are assigned, so that a change reported for one of these ids
    // finds its branch in onDataChanged.
    addIds ({ speedId, multiplierId, fadeId, trigId, startPhaseId, waveformId, destinationId, depthId });
}

// Builds the list on each call, so the targets carry the ids held at that moment.
std::vector<RightClickTarget> LfoPanel::rightClickOrder()
{
    return { { &speed, speedId }, { &multiplier, multiplierId },   { &startPhase, startPhaseId },
             { &fade, fadeId },   { &destination, destinationId }, { &depth, depthId } };
}

void LfoPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    // A null id would compare equal to a member id that is still null and reach the wrong control.
    if (id.isNull())
        return;
    // Knobs are set with dontSendNotification, so a model update does not come back through
    // knobValueChanged as another write.
    if (id == speedId)
        speed.setKnobValue (v - 16384, juce::dontSendNotification);
    else if (id == depthId)
        depth.setKnobValue (v - 16384, juce::dontSendNotification);
    else if (id == multiplierId)
        multiplier.setKnobValue (v >> 8, juce::dontSendNotification);
    else if (id == fadeId)
    {
        fade.setKnobValue ((v >> 8) - 64, juce::dontSendNotification);
        // Reads the value back from the knob, so the curve matches what the knob now holds.
        fade.updateCurve ((int) fade.getValue());
    }
    else if (id == trigId)
    {
        const int i = v >> 8;
        trig.selectedIndex = i;
        // Visits every button so that the previous choice is switched off too. An index that fits
        // no button leaves them all off.
        for (int j = 0; j < trig.getNumButtons(); ++j)
            if (auto* b = trig.getChoice (j))
                b->setToggleState (j == i, juce::dontSendNotification);
        shape.graph.triggerMode = i;
        shape.graph.updatePath();
    }
    else if (id == startPhaseId)
    {
        startPhase.setKnobValue (v >> 8, juce::dontSendNotification);
        // The graph gets a phase limited to 0 to 127, whatever the stored value is.
        shape.graph.startPhase = juce::jlimit (0, 127, v >> 8);
        shape.graph.updatePath();
    }
    else if (id == waveformId)
    {
        waveform.setWaveform (v >> 8, false);
        shape.graph.waveform = v >> 8;
        shape.graph.updatePath();
    }
}

void LfoPanel::knobValueChanged (BaseKnob& knob, double k)
{
    // Full highlight on each change; the timer fades it out again through fadeHighlight.
    knob.highlight = 1.0f;
    knob.repaint();
    // Each branch reverses the conversion in onDataChanged. A fade of -64 is stored as 0, 0 as 64
    // << 8 = 16384, and 63 as 32512. The casts bind before the shift, so fractions are dropped
    // first.
    if (&knob == &speed)
        setValue (speedId, (int) (k + 16384.0));
    else if (&knob == &depth)
        setValue (depthId, (int) (k + 16384.0));
    else if (&knob == &multiplier)
        setValue (multiplierId, (int) k << 8);
    else if (&knob == &fade)
        setValue (fadeId, ((int) k + 64) << 8);
    else if (&knob == &startPhase)
    {
        // The drawing is updated here directly and does not depend on the write being reported
        // back.
        shape.graph.startPhase = juce::jlimit (0, 127, (int) k);
        shape.graph.updatePath();
        setValue (startPhaseId, (int) (k * 256.0));
    }
}

void LfoPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The selectors hold plain indices while the model keeps the index in the high byte, so index
    // 2 is written as 512.
    if (&source == &trig)
    {
        setValue (trigId, trig.selectedIndex << 8);
        shape.graph.triggerMode = trig.selectedIndex;
        shape.graph.updatePath();
    }
    else if (&source == &waveform)
    {
        shape.graph.waveform = waveform.getWaveform();
        shape.graph.updatePath();
        setValue (waveformId, waveform.getWaveform() << 8);
    }
}

void LfoPanel::timerCallback()
{
    // The track number indexes the display values, so a panel without a valid track skips the
    // marker.
    if (track >= 0 && track < numTracks)
    {
        // The display value is read as a signed byte. Dividing by 127 maps 127 to 1.0, while -128
        // gives about -1.008, which the limit brings back to -1.
        const auto output = static_cast<std::int8_t> (processor.getRealtimeState().getLfoDisplayValue (track));
        const float live = juce::jlimit (-1.0f, 1.0f, (float) (output / 127.0));
        // Repaints only when the marker has moved, since this runs about 30 times a second. The
        // position is stored even while the marker is hidden.
        if (live != shape.markerPosition)
        {
            shape.markerPosition = live;
            if (shape.markerVisible)
                shape.repaint();
        }
    }
    auto& t = processor.getRealtimeState().getTrack (track);
    const std::pair<BaseKnob*, int> spans[] = {
        { &speed, speedSlot }, { &multiplier, multiplierSlot }, { &fade, fadeSlot }, { &startPhase, startPhaseSlot }
    };
    for (const auto& [knob, slot] : spans)
        showModulationSpan (*knob, takeModulationSpan (t, slot));
    for (BaseKnob* k : std::initializer_list<BaseKnob*> { &startPhase, &speed, &multiplier, &fade, &depth })
        fadeHighlight (*k);
}

// The backing has an 8 pixel margin and is at most 168 wide. Both branches meet at W = 184, where
// W - 16 is also 168; a narrower panel of 100 gives 84.
juce::Rectangle<int> LfoPanel::columnBacking (int W, int H) { return nonNegative (8, 8, W < 184 ? W - 16 : 168, H - 16); }

void LfoPanel::paint (juce::Graphics& g)
{
    g.setColour (hueShade (*this, backingHue, 3));
    g.fillRect (columnBacking (getWidth(), getHeight()));
}

void LfoPanel::resized()
{
    // Each size is limited by the space still left, so a small panel shrinks its parts. The
    // numbers below follow a panel of 800 by 120, where a = 784 and b = 104.
    const int a = juce::jmax (0, getWidth() - 16), b = juce::jmax (0, getHeight() - 16);

    // The left column: waveform buttons, the shape, the trigger modes at the bottom.
    const int c1 = juce::jmin (162, a);
    // The trigger row takes its height first and the waveform row gets what remains. In the
    // example both are 20 high, and the shape gets 104 - 40 - 16 = 48, with 8 pixels free above
    // and below.
    const int trigH = juce::jmin (20, b), waveH = juce::jmin (20, b - trigH);
    waveform.setBounds (nonNegative (10, 8, c1 + 4, waveH));
    trig.setBounds (nonNegative (8, 8 + b - trigH, c1 + 4, trigH));
    shape.setBounds (nonNegative (16, 16 + waveH, c1 - 16, b - trigH - waveH - 16));

    // The right area below its top margin.
    const int gap = juce::jmin (8, a - c1), x0 = c1 + 8 + gap;
    // In the example the right area starts at x0 = 178 and y0 = 22, with bb = 90 and rest = 784 -
    // 162 - 8 = 614.
    const int m1 = juce::jmin (6, b), m2 = juce::jmin (8, b - m1);
    const int y0 = 8 + m1 + m2, bb = b - m1 - m2;
    int rest = juce::jmax (0, a - c1 - gap);

    // The destination block: labels above the box and the depth knob.
    const int h = juce::jmin (192, rest), l = juce::jmax (0, h - 4), m = juce::jmin (122, l);
    const int L = juce::jmin (16, bb);
    destinationLabel.setBounds (nonNegative (x0 + 8, y0, m - 4, L));
    depthLabel.setBounds (nonNegative (x0 + m + 4, y0, l - m, L));
    // The box keeps its size of 122 by 21 even when the block is narrower. It then moves left by
    // half the shortage: l = 100 shifts it by 11.
    destination.setBounds (x0 + 4 - juce::jmax (0, 122 - l) / 2, y0 + L + (bb - L - 21) / 2 - 13, 122, 21);
    depth.setBounds (x0 + m + 4 + (l - m - 40) / 2, y0 + L + (bb - L - 61) / 2 - 3, 40, 61);
    rest -= h;

    // Four equal columns after it.
    const int q = rest / 4, lh = juce::jmin (20, bb);
    // Integer division leaves up to three pixels unused at the right: rest is 614 - 192 = 422 in
    // the example, so each column is 105 wide and 2 pixels remain. The third entry caps the
    // control's height.
    const std::tuple<juce::Component*, juce::Component*, int> columns[] = {
        { &startPhaseLabel, &startPhase, 59 }, { &fadeLabel, &fade, 60 }, { &speedLabel, &speed, 61 }, { &multiplierLabel, &multiplier, 61 }
    };
    int x = x0 + h;
    for (const auto& [label, control, tall] : columns)
    {
        label->setBounds (nonNegative (x, y0, q, lh));
        control->setBounds (nonNegative (x, y0 + lh, q, juce::jmin (tall, bb - lh)));
        x += q;
    }
}
} // namespace Brenvik
