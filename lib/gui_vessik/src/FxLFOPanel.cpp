/*
 * Edits an LFO through a table of slots, each tying one control to one parameter, and places two
 * such editors side by side. The constructor fills the slots in a fixed order and setParameterIds
 * binds the ids in that same order, so the two lists must change together. Incoming values run a
 * slot's show or shown function; the waveform and trigger selectors report back through
 * sourceUpdated, which writes by slot number. The waveform picture is kept current from both
 * directions, and its path must be rebuilt after each change to its fields.
 */
#include "gui_vessik/FxLFOPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_vessik/MultiplierKnob.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// Floors sizes at zero, so a panel too small for its contents gives empty controls instead of
// negative sizes.
int nn (int v) { return juce::jmax (0, v); }
// The highest waveform index, which makes seven waveforms counting from 0.
constexpr int lastWaveform = 6;
constexpr double depthMaximum = 32766.72;
constexpr int buttonColourId = 0x2002030, buttonArrowColourId = 0x2002031, buttonTextColourId = 0x2002050;

// A conversion pair that changes nothing in either direction, for controls that work in raw
// parameter units.
EffectPage::Conversion unshifted()
{
    return { [] (int v) { return (double) v; }, [] (int x) { return x; } };
}
} // namespace

// The order of the addOther, addKnob and addBox calls matters: each adds the next slot, and bind
// hands out the ids by position.
FxLFOPanel::FxLFOPanel (VessikAudioProcessor& p, MachineDataObject* dataObject, int sourceMask)
    : EffectPage (p, dataObject, sourceMask),
      dest1 (p, dataObject, {}),
      dest2 (p, dataObject, {}),
      mult (std::function<juce::Path (double)> (syncModeIcon))
{
    addAndMakeVisible (shape);
    shape.setTooltip ("The LFO waveform. Drag horizontally to change start phase position.");
    shape.markerVisible = false;
    shape.graph.showGrid = false;

    // Slots in setParameterIds' order.
    auto& w = addOther (waveform);
    w.show = [this] (int v)
    {
        // The index sits in the high byte. A stored 512 selects waveform 2, and anything that
        // decodes above 6 is held at 6.
        const int index = juce::jlimit (0, lastWaveform, v >> 8);
        waveform.setWaveform (index, false);
        shape.graph.waveform = index;
        shape.graph.updatePath();
    };
    for (auto* knob : { &depth1, &depth2 })
    {
        auto& d = addKnob (*knob, {}, unshifted());
        d.restartHighlightOnEdit = false;
        // Values are limited to the same maximum as the knob's range, so a stored 32767 is shown
        // as 32766.72.
        d.show = [knob] (int v) { knob->setHighResValue (juce::jlimit (0.0, depthMaximum, (double) v)); };
        knob->setValueLabelPosition (juce::Justification::centredRight);
        knob->setRange (0.0, depthMaximum, 0.01);
    }
    // The destination boxes get their ids directly in setParameterIds, so their slots are not
    // watched. The slots still have to exist, because leaving them out would shift every later id
    // by two places.
    for (auto* box : { &dest1, &dest2 })
    {
        auto& d = addOther (*box);
        d.watched = false;
    }
    dest1.setTooltip ("Selects the first of the two available destinations for the LFO.");
    dest2.setTooltip ("Selects the second of the two available destinations for the LFO.");
    // The return type is spelled out as a reference so that callers can go on to set the label and
    // callbacks on the stored slot; a deduced type would hand them a copy.
    auto box = [this] (TextBoxSlider& slider, const juce::String& tooltip, Conversion c) -> Slot&
    {
        auto& s = addBox (slider, tooltip, std::move (c));
        slider.boxWidthMode = 1;
        return s;
    };
    speed.setRange (-64.0, 63.0, 1.0);
    box (speed, "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values.", bipolar())
        .label = &speedLabel;
    mult.setRange (0.0, 23.0, 1.0);
    mult.textFromValueFunction = multiplierText;
    box (mult,
         "Sets LFO sync mode, and multiplies the speed by an integer factor. Prefix (x) syncs the LFO to the tempo and (.) lets the "
         "LFO run free.",
         shifted())
        .label = &multLabel;
    auto& st = box (start, "Sets the wave phase where the LFO will start when trigged.", shifted());
    st.label = &startLabel;
    st.hasDoubleClickValue = false;
    // Moves the start phase in the picture whenever the box shows a new value.
    st.shown = [this] (int, double x)
    {
        shape.graph.startPhase = truncated (x);
        shape.graph.updatePath();
    };
    // The edit handler keeps its own copy of the function above, so a user edit and a stored value
    // change the picture in the same way. The 0 is a filler, as the first argument is not used.
    st.edited = [edited = st.shown] (double x) { edited (0, x); };
    fade.setRange (-64.0, 63.0, 1.0);
    box (fade,
         "Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position results in no "
         "fade in/out.",
         bipolar())
        .label = &fadeLabel;
    auto& t = addOther (trigger);
    t.show = [this] (int v)
    {
        // The inner jmax keeps the upper limit from falling to -1 when there are no buttons, since
        // jlimit needs its limits in order.
        const int index = juce::jlimit (0, juce::jmax (0, trigger.getNumButtons() - 1), v >> 8);
        trigger.selectedIndex = index;
        // Setting selectedIndex does not by itself set the buttons' toggle states here, so each is
        // set in turn, silently, leaving exactly the chosen one on.
        for (int i = 0; i < trigger.getNumButtons(); ++i)
            if (auto* choice = trigger.getChoice (i))
                choice->setToggleState (i == index, juce::dontSendNotification);
        shape.graph.triggerMode = index;
        shape.graph.updatePath();
    };
    trigger.addChangeListener (this);
    trigger.getTitle().setText ({}, juce::dontSendNotification);
    trigger.buttonBounds = { 0, 0, 36, 24 };
    trigger.titlePosition = RadioButtonSelector::titleHidden;
    waveform.setWaveform (0, false);
    waveform.addChangeListener (this);

    // A press on a destination box or a depth knob names that row's depth.
    auto depthOf = [this] (int slot) { return [this, slot] (juce::Point<int>) { return slots[(std::size_t) slot].id; }; };
    // The tests look the id up when they are called, so they can be built now although the ids are
    // bound later. The picture is split by height: a press above waveformBand refers to the
    // waveform, one below it to the start phase.
    setRightClickOrder (std::vector<RightClickTest> {
        slotTest (mult, multSlot),
        slotTest (speed, speedSlot),
        slotTest (start, startSlot),
        { &dest1, depthOf (depth1Slot) },
        { &dest2, depthOf (depth2Slot) },
        slotTest (depth1, depth1Slot),
        slotTest (depth2, depth2Slot),
        { &shape, [this] (juce::Point<int> p) { return slots[p.y < waveformBand ? waveformSlot : startSlot].id; } },
        slotTest (fade, fadeSlot),
        slotTest (trigger, trigSlot),
    });

    addLabels ({ &startLabel, &fadeLabel, &multLabel, &speedLabel, &destinationLabel, &depthLabel, &title });
    destinationLabel.setJustificationType (juce::Justification::centredLeft);
    depthLabel.setJustificationType (juce::Justification::centredLeft);
    title.setJustificationType (juce::Justification::topLeft);
    // Without this look and feel the default colours stay. The colours set here come from hue 12
    // and are not changed by setHue.
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& shades = lf->getHueShades (12);
        title.setColour (SmallLabel::textColourId, shades.bright);
        for (auto* b : { &dest1, &dest2 })
        {
            b->button.setColour (buttonColourId, shades.dark);
            b->button.setColour (buttonTextColourId, shades.bright);
        }
    }
    listenToMouse();
    startTimer (highlightIntervalMs);
}

FxLFOPanel::~FxLFOPanel()
{
    stopTimer();
    trigger.removeChangeListener (this);
    waveform.removeChangeListener (this);
}

// The list given to bind must keep the constructor's slot order. The destination boxes also need
// their ids directly, because their slots are not watched.
void FxLFOPanel::setParameterIds (const juce::Identifier& waveformId, const juce::Identifier& depth1Id, const juce::Identifier& depth2Id,
                                  const juce::Identifier& dest1Id, const juce::Identifier& dest2Id, const juce::Identifier& speedId,
                                  const juce::Identifier& multId, const juce::Identifier& startId, const juce::Identifier& fadeId,
                                  const juce::Identifier& trigId)
{
    bind ({ waveformId, depth1Id, depth2Id, dest1Id, dest2Id, speedId, multId, startId, fadeId, trigId });
    dest1.setParameterId (dest1Id);
    dest2.setParameterId (dest2Id);
}

// The base class call comes before the null check, so the page takes its new hue even when no
// matching look and feel is found.
void FxLFOPanel::setHue (int newHue)
{
    EffectPage::setHue (newHue);
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto darkest = lf->getHueShades (newHue).darkest;
    for (auto* knob : { &depth1, &depth2 })
        knob->setColour (BaseKnob::indicatorBackgroundColourId, darkest);
    for (auto* b : { &dest1, &dest2 })
        b->button.setColour (buttonArrowColourId, darkest);
}

// Stores the chosen index in the high byte, so index 2 is written as 512; the show functions undo
// this with >> 8.
void FxLFOPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &trigger)
    {
        shape.graph.triggerMode = trigger.selectedIndex;
        shape.graph.updatePath();
        writeSlot (trigSlot, trigger.selectedIndex * 256);
    }
    else if (&source == &waveform)
    {
        shape.graph.waveform = waveform.getWaveform();
        shape.graph.updatePath();
        writeSlot (waveformSlot, waveform.getWaveform() * 256);
    }
}

void FxLFOPanel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
        g.fillAll (lf->getHueShades (hue).darkest);
}

// The left part holds the title, waveform row, picture and trigger row; the right part holds the
// destinations and the four number boxes. At a width of 400 the left part is 180 and the right
// 220.
void FxLFOPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int lw = nn (juce::jmin (W, W / 2 - 20)), lw8 = nn (lw - 8), th = juce::jmin (H, 20);
    title.setBounds (4, 4, nn (lw8 - 8), nn (th - 8));
    const int w = nn (juce::jmin (H - th, 20));
    waveform.setBounds (4, th, nn (lw8 - 8), w);
    const int t = nn (juce::jmin (20, H - th - w));
    trigger.setBounds (4, H - t, nn (lw8 - 4), t);
    // The picture fills what the three fixed rows leave, with 8 above and below. At a height of
    // 200 it runs from 48 to 172, and the trigger row starts at 180.
    shape.setBounds (8, th + w + 8, nn (lw8 - 16), nn (H - th - w - t - 16));

    // The depth column is served first with up to 88, and the destination boxes take the rest: 220
    // splits into 88 and 132.
    const int rw = nn (W - lw), dc = juce::jmin (rw, 88), dw = rw - dc;
    destinationLabel.setBounds (lw, 0, dw, th);
    depthLabel.setBounds (lw + dw + 4, 0, nn (dc - 4), th);
    int y = th + juce::jmin (4, nn (H - th));
    for (auto [box, knob] : { std::pair<DestinationBox*, HighResKnob*> { &dest1, &depth1 }, { &dest2, &depth2 } })
    {
        const int r = juce::jmin (44, nn (H - y));
        box->setBounds (lw, y + (r - 21) / 2, dw, 21);
        knob->setBounds (lw + dw + 4, y + 8, nn (dc - 8), nn (r - 16));
        y += r;
    }
    // The number boxes stand on the bottom edge and get at most 32 of what the destination rows
    // leave. At a height of 120 only 8 remain, which all go to the captions, and the boxes get no
    // height.
    const int b = juce::jmin (32, nn (H - y)), cw = rw / 4, lh = juce::jmin (12, b), bh = nn (juce::jmin (20, b - 12));
    int x = lw;
    for (auto [label, slider] : { std::pair<SmallLabel*, TextBoxSlider*> { &speedLabel, &speed },
                                  { &multLabel, &mult },
                                  { &startLabel, &start },
                                  { &fadeLabel, &fade } })
    {
        label->setBounds (x, H - b, cw, lh);
        slider->setBounds (x, H - b + lh, cw, bh);
        x += cw;
    }
}

//==============================================================================
DoubleLfoPanel::DoubleLfoPanel (VessikAudioProcessor& p, MachineDataObject* dataObject)
    : lfo1 (p, dataObject, 0x600), lfo2 (p, dataObject, 0x200)
{
    for (auto* lfo : { &lfo1, &lfo2 })
    {
        addAndMakeVisible (*lfo);
        const int groups = lfo == &lfo1 ? 5 : 6;
        // Both LFOs aim their destination boxes at the same track, but the category index differs
        // between them, so it is set here and not in FxLFOPanel.
        for (auto* box : { &lfo->dest1, &lfo->dest2 })
        {
            box->targetTrack = 4;
            box->categoryMaskIndex = groups;
        }
    }
    lfo1.title.setText ("FX LFO 1", juce::dontSendNotification);
    lfo2.title.setText ("FX LFO 2", juce::dontSendNotification);
}

// Expects twenty ids, the first ten for LFO 1 and the rest for LFO 2, each group in FxLFOPanel's
// order. A shorter list is accepted: with 12 ids, LFO 2 gets a waveform and a first depth, and its
// other ids are null.
void DoubleLfoPanel::setParameterIds (const std::vector<juce::Identifier>& ids)
{
    auto id = [&ids] (std::size_t i) { return i < ids.size() ? ids[i] : juce::Identifier(); };
    lfo1.setParameterIds (id (0), id (1), id (2), id (3), id (4), id (5), id (6), id (7), id (8), id (9));
    lfo2.setParameterIds (id (10), id (11), id (12), id (13), id (14), id (15), id (16), id (17), id (18), id (19));
}

void DoubleLfoPanel::resized()
{
    // Leaves a margin of 8 around the pair and a gap of 8 between them. At a width of 416 the
    // first spans 8 to 204 and the second 212 to 408; an odd pixel goes to the second.
    const int iw = nn (getWidth() - 16), ih = nn (getHeight() - 16), half = iw / 2;
    lfo1.setBounds (8, 8, nn (half - 4), ih);
    lfo2.setBounds (half + 12, 8, nn (iw - half - 4), ih);
}
} // namespace Vessik
