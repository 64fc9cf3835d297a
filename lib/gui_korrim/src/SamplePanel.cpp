/*
 * Edits how a sound plays its sample, using knobs, a loop button, a slot list and a waveform view
 * with draggable start and end markers. Incoming parameter changes go through onDataChanged() and
 * update the controls silently, while user actions go through the listener callbacks and write
 * parameters with setValue(). Start and end exist both as a knob and as a marker, and the slot as
 * a knob and a list entry, so a handler for one also updates the other. The waveform comes from
 * caches in the settings, whose change broadcasts trigger a refresh.
 */
#include "gui_korrim/SamplePanel.h"

#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "korrim_model/Settings.h"
#include "korrim_model/Sound.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include <cmath>

namespace Korrim
{
namespace
{
constexpr juce::uint32 selectorBackground = 0xff262a29; // darkest shade of hue 10
// Marker values run from 0 to this number, the same range that the start and end knobs are given.
constexpr float fullScale = 120.0f;

// Returns null when the component has no LookAndFeelZandorix, so callers need a fallback. Hues
// from 16 upwards share the shades of hue 14.
const HueShades* shadesOf (juce::Component& c, int hue)
{
    auto* lf = LookAndFeelZandorix::from (c);
    return lf != nullptr ? &lf->getHueShades (hue >= 16 ? 14 : hue) : nullptr;
}

// Negative sizes become 0, which lets resized() subtract margins freely in a very small panel.
juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace

// ---------------------------------------------------------------------------------------------------------------------

KorrimSampleGraph::KorrimSampleGraph() { setOpaque (true); }

void KorrimSampleGraph::setHue (int newHue)
{
    hue = newHue;
    repaint();
}

// Maps a value to an x position between margins of 10 pixels: at a width of 328, the value 60 lies
// at 10 + 308 * 60 / 120 = 164.
float KorrimSampleGraph::markerPosition (float value) const noexcept
{
    return 10.0f + (float) juce::jmax (0, getWidth() - 20) * value / fullScale;
}

float KorrimSampleGraph::valueAt (float x) const noexcept
{
    // Reverses markerPosition() and rounds to whole values: x = 164 at a width of 328 gives 60
    // again. A span of 0 or less returns early, which avoids dividing by zero.
    const int span = getWidth() - 20;
    if (span <= 0)
        return 0.0f;
    return juce::jlimit (0.0f, fullScale, std::round ((x - 10.0f) * fullScale / (float) span));
}

// Gives the pixel column of a marker line, or -1 when it reaches the right margin. At a width of
// 328, the value 119 falls on column 315, while 120 lands on 318, the margin itself, and is
// hidden.
int KorrimSampleGraph::markerColumn (float value) const
{
    const int w = getWidth();
    const int xr = w - 10 > 10 ? w - 10 : 10;
    const float p = markerPosition (value);
    if (!(p < (float) xr))
        return -1;
    return juce::jlimit (10, xr, (int) std::lrint (p));
}

// The start handle hangs to the right of its line at the top, and the end handle to the left of
// its line at the bottom, so they stay apart when both values are equal. The position is limited
// rather than hidden, so a marker at full scale can still be grabbed although paint() leaves it
// out.
juce::Rectangle<int> KorrimSampleGraph::startHandle() const
{
    const int x = juce::jlimit (10, juce::jmax (10, getWidth() - 10), (int) std::lrint (markerPosition (start)));
    return { x + 1, 1, handleSize, handleSize };
}

juce::Rectangle<int> KorrimSampleGraph::endHandle() const
{
    const int x = juce::jlimit (10, juce::jmax (10, getWidth() - 10), (int) std::lrint (markerPosition (end)));
    return { x - handleSize, getHeight() - 1 - handleSize, handleSize, handleSize };
}

void KorrimSampleGraph::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto* shades = shadesOf (*this, hue);
    const auto first = shades != nullptr ? shades->bright : juce::Colour (0xffb8c8c4);
    g.fillAll (shades != nullptr ? shades->darkest : juce::Colour (selectorBackground));

    // The same right margin as in markerColumn(), so the centre line and the marker lines end at
    // the same place.
    const int xr = w - 10 > 10 ? w - 10 : 10;
    g.setColour (first.withAlpha ((juce::uint8) 0x57));
    if (xr - 1 > 11)
        g.fillRect (11, h / 2, xr - 12, 1);

    const float gx = 11.0f, gy = 1.0f, gw = (float) juce::jmax (0, w - 22), gh = (float) juce::jmax (0, h - 2);
    // The width is divided into 360 steps whatever the number of points, so a shorter overview
    // stops before the right edge.
    const float step = gw / 360.0f, mid = gy + gh / 2.0f;
    // Reads the byte as a signed number: 0x40 is 64 and lies above the middle, 0xC0 is -64 and
    // lies equally far below. The factor 0.49 keeps full level just inside the area.
    const auto level = [gh, mid] (std::uint8_t raw) { return mid - gh * 0.49f * (float) static_cast<std::int8_t> (raw) / 128.0f; };
    if (!overview.empty())
    {
        juce::Path outline;
        outline.startNewSubPath (gx, mid);
        const int n = (int) overview.size();
        // The first pass draws the second value of each pair from left to right, and the next pass
        // returns along the first values. A pair becomes a flat-topped step that starts and ends
        // on the middle line.
        for (int i = 0; i < n; ++i)
        {
            const float xi = gx + (float) i * step, u = level (overview[(size_t) i].second);
            outline.lineTo (xi, mid);
            outline.lineTo (xi, u);
            outline.lineTo (xi + step, u);
            outline.lineTo (xi + step, mid);
        }
        for (int i = n - 1; i >= 0; --i)
        {
            const float xi = gx + (float) i * step, l = level (overview[(size_t) i].first);
            outline.lineTo (xi + step, mid);
            outline.lineTo (xi + step, l);
            outline.lineTo (xi, l);
            outline.lineTo (xi, mid);
        }
        outline.closeSubPath();
        // The return pass turns the other way when both values of a pair lie on the same side of
        // the middle, so the windings cancel near the line. A pair of 0x20 and 0x40 then fills
        // just the band between 32 and 64.
        outline.setUsingNonZeroWinding (true);
        // Restores the graphics state at the end of the block, so the waveform colour does not
        // leak into the shading below.
        juce::Graphics::ScopedSaveState save (g);
        g.setColour (juce::Colour (0xfff0f0f0));
        g.fillPath (outline);
    }

    g.setColour (juce::Colour (0x80000000));
    const float xs = start * gw / fullScale, xe = end * gw / fullScale;
    // Darkens what lies outside the span between the markers, in either order. With start 30 and
    // end 90 the outer quarters are dimmed; with start 90 and end 30 the two rectangles swap sides
    // and the same middle stays clear.
    if (start > end)
        g.fillRect (gx + xs - 0.5f, 0.0f, gw - xs, (float) h);
    else
        g.fillRect (gx, 0.0f, xs, (float) h);
    if (end >= start)
        g.fillRect (gx + xe - 0.5f, 0.0f, gw - xe, (float) h);
    else
        g.fillRect (gx - 0.5f, 0.0f, xe, (float) h);

    g.setColour (first);
    g.setFont (juce::Font ((float) handleSize - 1.0f, juce::Font::bold));
    const auto drawMarker = [&] (float value, juce::Rectangle<int> handle, const char* letter)
    {
        // A hidden line takes its handle and letter with it.
        const int x = markerColumn (value);
        if (x < 0)
            return;
        // Set again on each call, because the previous marker left the letter's colour behind.
        g.setColour (first);
        g.fillRect (x, 0, 1, h + 1);
        g.fillRect (handle);
        g.setColour (shades != nullptr ? shades->darkest : juce::Colours::black);
        g.drawText (letter, handle, juce::Justification::centred, false);
    };
    // Start is drawn last and so lies on top, matching mouseDown(), which tests the start handle
    // first.
    drawMarker (end, endHandle(), "E");
    drawMarker (start, startHandle(), "S");
}

void KorrimSampleGraph::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the button test, so a press of another button cannot carry on an earlier
    // drag.
    dragging = Drag::none;
    if (!e.mods.isLeftButtonDown())
        return;
    const auto p = e.getPosition();
    if (startHandle().expanded (2).contains (p))
        dragging = Drag::start;
    else if (endHandle().expanded (2).contains (p))
        dragging = Drag::end;
    else
    {
        // Near a marker line: the closer of the two.
        const float ds = std::abs ((float) p.x - markerPosition (start)), de = std::abs ((float) p.x - markerPosition (end));
        // Lines react within 4 pixels. With the lines at 100 and 103, a press at 102 picks the
        // end, being 1 pixel away instead of 2; a tie goes to the start.
        if (juce::jmin (ds, de) <= 4.0f)
            dragging = ds <= de ? Drag::start : Drag::end;
    }
}

void KorrimSampleGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging == Drag::none)
        return;
    const float v = valueAt ((float) e.getPosition().x);
    auto& value = dragging == Drag::start ? start : end;
    // Several pixels share one rounded value, so this skips moves that change nothing and spares
    // the listeners repeated writes.
    if (v == value)
        return;
    value = v;
    repaint();
    const bool isStart = dragging == Drag::start;
    // Counting down with a null check keeps the loop going if a listener removes itself during its
    // callback.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* l = listeners[i])
        {
            if (isStart)
                l->sampleStartChanged (*this, v);
            else
                l->sampleEndChanged (*this, v);
        }
}

void KorrimSampleGraph::mouseUp (const juce::MouseEvent&) { dragging = Drag::none; }

// ---------------------------------------------------------------------------------------------------------------------

LoopButton::LoopButton (const juce::String& name) : juce::Button (name) { setOpaque (true); }

void LoopButton::setHue (int newHue)
{
    hue = newHue;
    repaint();
}

void LoopButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto* shades = shadesOf (*this, hue);
    if (shades == nullptr)
        return;
    // The pointer's effect goes into base, which is used for the toggled-on state; a button that
    // is off stays grey while hovered.
    juce::Colour base = shades->bright;
    if (isMouseOver && isButtonDown)
        base = shades->medium;
    else if (isMouseOver)
        base = base.withBrightness (juce::jmin (1.0f, base.getBrightness() * 0.8f));

    const bool on = getToggleState();
    g.fillAll (on ? base : juce::Colour (0xff666666));
    g.setColour (on ? shades->darkest : juce::Colour (0xff000000));
    constexpr float t = 1.5f;
    // The arrow coordinates are fixed and fit the 20 x 20 bounds set by SamplePanel::resized().
    g.drawLine (8.0f, 13.0f, 4.0f, 13.0f, t);
    g.drawLine (4.0f, 14.0f, 4.0f, 6.0f, t);
    g.drawArrow ({ 4.0f, 7.0f, 12.0f, 7.0f }, t, 4.0f, 4.0f);
    g.drawLine (12.0f, 7.0f, 16.0f, 7.0f, t);
    g.drawLine (16.0f, 6.0f, 16.0f, 14.0f, t);
    g.drawArrow ({ 16.0f, 13.0f, 9.0f, 13.0f }, t, 4.0f, 4.0f);
}

// ---------------------------------------------------------------------------------------------------------------------

SamplePanel::SamplePanel (KorrimAudioProcessor& p, Sound& sound, const juce::Identifier&, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &sound, {}),
      selector (&p.getKorrimInterface().getSettings()),
      settings (&p.getKorrimInterface().getSettings()),
      trackObject (&sound),
      menu (&p.getKorrimInterface().getKit(), trackIndex, true)
{
    auto& wheel = p.getPreferences().getSliderMouseWheelValue();
    tuneKnob.setRange (-24.0, 24.0, 1.0);
    setUpKnob (tuneKnob, "Sets the pitch of the sample in equivalents of chromatic semitones.", wheel);
    setUpKnob (fineTuneKnob, "Fine tunes the pitch of the sample. This parameter is an offset from the Tune parameter.", wheel);
    setUpKnob (bitReductionKnob, "Decreases the resolution of the sample, making it more grainy.", wheel);
    startKnob.setRange (0.0, 120.0, 1.0);
    setUpKnob (startKnob, "Sets the starting point for the playback of the sample.", wheel);
    endKnob.setRange (0.0, 120.0, 1.0);
    setUpKnob (endKnob, "Sets the end point for the playback of the sample.", wheel);

    loopButton.setClickingTogglesState (true);
    loopButton.addListener (this);
    addAndMakeVisible (loopButton);
    loopButton.setTooltip ("On - the sample will loop continuously.\nOff - the sample will be played back once every time it is trigged.");

    setUpKnob (levelKnob, "Sets sample playback volume.", wheel);
    setUpKnob (sampleSlotKnob, "Sets sample slot. Click on the button at the top of this panel to select from a list.", wheel);

    selector.box.addListener (this);
    addAndMakeVisible (selector);
    selector.setTooltip ("Click to select sample slot from a list.");
    // Requests the first fill of the list; later ones are requested by sourceUpdated().
    selector.triggerAsyncUpdate();
    selector.box.background = juce::Colour (selectorBackground);

    graph.addListener (this);
    addAndMakeVisible (graph);
    graph.setTooltip ("Sample preview. Drag the S (start) and E (end) to set the playback start and end points. The loop toggle is in "
                      "the top right.");

    for (auto* l : { &tuneLabel, &fineTuneLabel, &bitReductionLabel, &startLabel, &endLabel, &sampleSlotLabel, &loopLabel, &levelLabel })
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification (12));
    }

    settings->addChangeListener (this);
    settings->sampleNameCache.addChangeListener (this);
    settings->sampleWaveformCache.addChangeListener (this);

    loopButton.toFront (false);
    // Listening to the children as well brings a right click on a knob or button to mouseDown() of
    // this panel.
    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

SamplePanel::~SamplePanel()
{
    stopTimer();
    removeMouseListener (this);
    graph.removeListener (this);
    // The settings and their caches are not owned by this panel, so they must not keep it as a
    // listener once it is gone.
    settings->removeChangeListener (this);
    settings->sampleNameCache.removeChangeListener (this);
    settings->sampleWaveformCache.removeChangeListener (this);
    selector.box.removeListener (this);
    loopButton.removeListener (this);
    for (auto* k : { &bitReductionKnob, &startKnob, &endKnob, &levelKnob, &sampleSlotKnob })
        k->removeListener (this);
    tuneKnob.removeListener (this);
    fineTuneKnob.removeListener (this);
}

void SamplePanel::setUpKnob (BaseKnob& knob, const juce::String& tooltip, juce::Value& wheel)
{
    knob.referToValue (wheel);
    knob.addListener (this);
    addAndMakeVisible (knob);
    knob.setTooltip (tooltip);
}

// Connects the controls to their parameters. Until this has run the ids are null, so incoming data
// finds no control. The ids are stored before addIds(), so that a change can be matched as soon as
// it is asked for.
void SamplePanel::setParameterIds (const juce::Identifier& tune, const juce::Identifier& fineTune, const juce::Identifier& bitReduction,
                                   const juce::Identifier& start, const juce::Identifier& end, const juce::Identifier& loop,
                                   const juce::Identifier& level, const juce::Identifier& sampleSlot)
{
    tuneId = tune;
    fineTuneId = fineTune;
    bitReductionId = bitReduction;
    startId = start;
    endId = end;
    loopId = loop;
    levelId = level;
    sampleSlotId = sampleSlot;
    addIds ({ tuneId, fineTuneId, bitReductionId, startId, endId, loopId, levelId, sampleSlotId });

    // The last argument is true for the two knobs whose stored value carries an offset of 64, and
    // false for those that start at 0.
    VoiceScheme::setDoubleClickDefault (tuneKnob, trackObject, tuneId, true);
    VoiceScheme::setDoubleClickDefault (fineTuneKnob, trackObject, fineTuneId, true);
    VoiceScheme::setDoubleClickDefault (bitReductionKnob, trackObject, bitReductionId, false);
    VoiceScheme::setDoubleClickDefault (startKnob, trackObject, startId, false);
    VoiceScheme::setDoubleClickDefault (endKnob, trackObject, endId, false);
    VoiceScheme::setDoubleClickDefault (levelKnob, trackObject, levelId, false);
    VoiceScheme::setDoubleClickDefault (sampleSlotKnob, trackObject, sampleSlotId, false);
}

void SamplePanel::setParameterIds (const std::vector<juce::Identifier>& list)
{
    // A short list leaves the remaining ids null, which switches those controls off for incoming
    // data instead of reading past the end.
    const auto at = [&list] (size_t i) { return i < list.size() ? list[i] : juce::Identifier(); };
    setParameterIds (at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7));
}

std::vector<juce::Identifier> SamplePanel::getParameterIds() const
{
    // The order is the one setParameterIds() reads, so the returned list can be passed back in
    // unchanged.
    return { tuneId, fineTuneId, bitReductionId, startId, endId, loopId, levelId, sampleSlotId };
}

void SamplePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    // An unset id is null too, so a null id would otherwise match the first control that has not
    // been assigned.
    if (id.isNull())
        return;
    // The whole part sits above eight low bits: 19456 >> 8 is 76, which the tune knob shows as 12.
    // Loop looks at d instead of v, so a value below 256 still counts as on.
    const int v = d >> 8;
    if (id == tuneId)
        tuneKnob.setKnobValue (v - 64, juce::dontSendNotification);
    else if (id == fineTuneId)
        fineTuneKnob.setKnobValue (v - 64, juce::dontSendNotification);
    else if (id == bitReductionId)
        bitReductionKnob.setKnobValue (v, juce::dontSendNotification);
    else if (id == levelId)
        levelKnob.setKnobValue (v, juce::dontSendNotification);
    else if (id == startId)
    {
        graph.start = (float) v;
        graph.repaint();
        startKnob.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == endId)
    {
        graph.end = (float) v;
        graph.repaint();
        endKnob.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == loopId)
        loopButton.setToggleState (d != 0, juce::dontSendNotification);
    else if (id == sampleSlotId)
    {
        // The knob has to be set first, because refreshWaveform() reads the slot number from it.
        sampleSlotKnob.setKnobValue (v, juce::dontSendNotification);
        // List ids begin at 1, since a combo box uses 0 for no selection; slot 0 is therefore id
        // 1.
        selector.box.setSelectedId (v + 1, juce::dontSendNotification);
        refreshWaveform();
    }
}

// Runs for changes made by the user; updates from onDataChanged() are silent and do not come back
// through here.
void SamplePanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int iv = static_cast<int> (v);
    if (&knob == &tuneKnob)
        setValue (tuneId, VoiceScheme::bipolarToDevice (iv));
    else if (&knob == &fineTuneKnob)
        setValue (fineTuneId, VoiceScheme::bipolarToDevice (iv));
    else if (&knob == &bitReductionKnob)
        setValue (bitReductionId, iv * 256);
    else if (&knob == &levelKnob)
        setValue (levelId, iv * 256);
    else if (&knob == &startKnob)
    {
        // The marker moves at once, without waiting for the parameter change to come back.
        graph.start = (float) v;
        graph.repaint();
        setValue (startId, iv * 256);
    }
    else if (&knob == &endKnob)
    {
        graph.end = (float) v;
        graph.repaint();
        setValue (endId, iv * 256);
    }
    else if (&knob == &sampleSlotKnob)
    {
        // Set silently, because comboBoxChanged() would otherwise handle the same slot change a
        // second time.
        selector.box.setSelectedId (iv + 1, juce::dontSendNotification);
        setValue (sampleSlotId, iv * 256);
    }
}

void SamplePanel::buttonClicked (juce::Button* b)
{
    if (b == &loopButton)
        setValue (loopId, loopButton.getToggleState() ? 256 : 0);
}

void SamplePanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &selector.box || sampleSlotId.isNull())
        return;
    const int selected = selector.box.getSelectedId();
    if (selected < 1)
        return; // nothing chosen (the list is being rebuilt)
    int current = 0;
    // Turns the list id back into a slot: id 5 is slot 4, stored as 1024.
    const int wanted = (selected - 1) * 256;
    // Choosing the current slot again writes nothing, and neither does a choice made while the
    // current value cannot be read.
    if (trackObject->getValue (sampleSlotId, current) && current != wanted)
        setValue (sampleSlotId, wanted);
}

void SamplePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // A change of the settings can alter which sample a slot holds, so the names and the waveform
    // are both renewed. A change in one of the caches affects just its own half.
    if (&source == settings)
    {
        selector.triggerAsyncUpdate();
        refreshWaveform();
    }
    else if (&source == &settings->sampleNameCache)
        selector.triggerAsyncUpdate();
    else if (&source == &settings->sampleWaveformCache)
        refreshWaveform();
}

void SamplePanel::refreshWaveform()
{
    const int slot = static_cast<int> (sampleSlotKnob.getValue());
    sampleFileRecord_t record {};
    // Cleared up front, so a step below that fails leaves an empty overview, for which paint()
    // draws no waveform.
    graph.overview.clear();
    // Slot 0 is "OFF": no sample, so no overview, whatever the caches hold.
    if (slot > 0 && settings->getSampleSlotInfo (slot, record))
    {
        auto& cache = settings->sampleWaveformCache;
        // The lock is held from the lookup until the points are copied, because findWaveform()
        // returns a pointer. The graph then paints from its own copy and needs no lock.
        const juce::ScopedLock sl (cache.lock);
        if (cache.contains (record.words[1]))
            if (const auto* points = cache.findWaveform (record.words[1]))
                graph.overview = *points;
    }
    graph.repaint();
}

void SamplePanel::sampleStartChanged (KorrimSampleGraph&, float value)
{
    // Moved silently, so the drag leads to one write below and not to a second through
    // knobValueChanged().
    startKnob.setKnobValue (value, juce::dontSendNotification);
    setValue (startId, static_cast<int> (value) * 256);
}

void SamplePanel::sampleEndChanged (KorrimSampleGraph&, float value)
{
    endKnob.setKnobValue (value, juce::dontSendNotification);
    setValue (endId, static_cast<int> (value) * 256);
}

void SamplePanel::timerCallback()
{
    VoiceScheme::fadeHighlights ({ &tuneKnob, &fineTuneKnob, &bitReductionKnob, &startKnob, &endKnob, &levelKnob, &sampleSlotKnob });
}

juce::Identifier SamplePanel::findRightClickTarget (juce::Point<int> pos)
{
    // Bounds and pos both use this panel's coordinates. The graph and the slot list are not in
    // this table, so a right click on them finds no parameter unless a listed control covers the
    // spot.
    const std::pair<juce::Component*, const juce::Identifier*> order[] = {
        { &tuneKnob, &tuneId }, { &fineTuneKnob, &fineTuneId }, { &bitReductionKnob, &bitReductionId }, { &startKnob, &startId },
        { &endKnob, &endId },   { &loopButton, &loopId },       { &sampleSlotKnob, &sampleSlotId },     { &levelKnob, &levelId },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getBounds().contains (pos))
            return *id;
    return {};
}

void SamplePanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    // The event may come from a child, so its position is converted to this panel before the
    // lookup.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    // Values picked in the menu go through setValue(), the same route the knobs use.
    VoiceScheme::showModulationMenu (menu, trackObject, id, [this] (const juce::Identifier& i, int value) { setValue (i, value); });
}

void SamplePanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const auto* shades = shadesOf (*this, hue);
    g.setColour (shades != nullptr ? shades->darkest : juce::Colour (selectorBackground));
    // Follows the widths in resized(): for W = 800 the fill starts at x 472 and is 320 wide, the
    // same as the graph.
    const int column = juce::jmin (W, 336);
    g.fillRect (W - column + 8, 8, juce::jmax (column - 16, 0), juce::jmax (H - 16, 0));
}

void SamplePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int Wi = juce::jmax (0, W - 16), Hi = juce::jmax (0, H - 16);
    // The graph side gets up to 328 pixels first and the knobs share what is left. For W = 800
    // that leaves L = 456, or four columns of 114.
    const int R = juce::jmin (Wi, 328);
    const int x0 = 8 + Wi - R;
    const int L = Wi - R;

    // The slot list is up to 20 pixels high and shrinks first in a low panel. For H = 200 it is
    // 20, and the graph below it starts at y 40 with a height of 144.
    const int t = juce::jmax (0, juce::jmin (Hi - 16, 20));
    selector.setBounds (rect (x0 + 18, 16, R - 28, t));
    graph.setBounds (rect (x0 + 8, 20 + t, R - 8, Hi - 16 - t - 4));

    const int cw = L / 4;
    const auto column = [cw] (int k) { return 8 + k * cw; };
    // The two arrays run in parallel: entry k of both belongs to column k, so they must be
    // reordered together.
    SmallLabel* row1Labels[] = { &tuneLabel, &fineTuneLabel, &bitReductionLabel, &sampleSlotLabel };
    BaseKnob* row1Knobs[] = { &tuneKnob, &fineTuneKnob, &bitReductionKnob, &sampleSlotKnob };
    for (int k = 0; k < 4; ++k)
    {
        row1Labels[k]->setBounds (rect (column (k), 8, cw, 20));
        row1Knobs[k]->setBounds (rect (column (k), 28, cw, 54));
    }
    const int h2 = (int) std::lrint (H / 2.0);
    // The second row starts at half height, for example at y 100 for H = 200.
    const int r = juce::jmin (Hi, h2 - 8) + 8;
    startLabel.setBounds (rect (column (0), r, cw, 20));
    startKnob.setBounds (rect (column (0), r + 20, cw, 54));
    endLabel.setBounds (rect (column (1), r, cw, 20));
    endKnob.setBounds (rect (column (1), r + 20, cw, 54));
    loopLabel.setBounds (rect (column (2), r, cw, 20));
    // The button keeps its 20 x 20 size and is centred across its column, 47 pixels in for a
    // column of 114.
    loopButton.setBounds (column (2) + (cw - 20) / 2, r + 32, 20, 20);
    levelLabel.setBounds (rect (column (3), r, cw, 20));
    levelKnob.setBounds (rect (column (3), r + 20, cw, 54));
}
} // namespace Korrim
