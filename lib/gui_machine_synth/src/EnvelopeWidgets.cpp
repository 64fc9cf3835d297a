/*
 * Two envelope editing widgets. One is a row of buttons that packs a shape number and a restart
 * bit into one integer and broadcasts a change on clicks; the other draws the envelope as a curve
 * with draggable handles. In the graph, mouse movement marks the nearest handle active, a press
 * makes the active handle the dragged stage, and dragging writes that stage, tells the listeners
 * and rebuilds the curve. The setters of both redraw without notifying, so a model can push values
 * in without hearing them back.
 */
#include "gui_synth/EnvelopeWidgets.h"

#include <algorithm>
#include <cmath>

#include "SynthColours.h"
#include "gui_machine/HouseFonts.h"

namespace
{
struct ShapeChoice
{
    const char* glyph;
    const char* tooltip;
};

// The row index is the shape number stored in the selector's value (value / 2), so reordering rows
// changes what existing values mean.
const ShapeChoice shapeChoices[SelectEnvelopeShape::numShapes] = {
    { "Z", "Linear attack and decay/release. Suitable for controlling the filters if linear attack/decay/release sweeps are "
           "desired. When used as an amplitude envelope, the decay and release phases appear to drop quicker towards the end, "
           "useful if you want sounds to fade out without a tail." },
    { "]", "The standard envelope shape. Decay and release fall quicker in the beginning of their phase, behaving more snappy "
           "and - just like acoustic sounds tend to do - leave a tail instead of ending abruptly." },
    { "^", "Exponential attack, linear decay/release. Makes the envelope rise quicker and quicker." },
    { "v", "Exponential attack, exponential decay/release. Since our hearing perceives loudness exponentially, this shape is "
           "primarily useful for very long sounds that fade in and fade out at a very constant rate. When used as a filter "
           "envelope, very clicky, whiplash-like sounds can also be obtained." },
    { "w", "Full attack, linear decay/release. Will immediately rise to the full envelope level and stay there for the whole "
           "attack phase. The Attack parameter sets the duration of this attack phase." },
    { "x", "Full attack, exponential decay/release. Behaves like the previous shape, but decay and release will fall in a more "
           "snappy fashion, ending with a tail." },
};
} // namespace

SelectEnvelopeShape::SelectEnvelopeShape()
{
    for (int i = 0; i < numShapes; ++i)
    {
        auto b = std::make_unique<ColourfulFontButton> (shapeChoices[i].glyph, getFontZandorix);
        b->setRadioGroupId (2, juce::dontSendNotification);
        b->setClickingTogglesState (true);
        b->fixedFontHeight = 20;
        b->bottomInset = 0;
        b->setTooltip (shapeChoices[i].tooltip);
        b->addListener (this);
        addAndMakeVisible (*b);
        shapeButtons[(size_t) i] = std::move (b);
    }
    // These two toggle on their own, outside the radio group, so lighting one leaves the chosen
    // shape alone.
    for (auto* b : { &restartButton, &infiniteButton })
    {
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (*b);
    }
    // Must follow the loop above, because setValue dereferences the shape button it lights.
    setValue (0);
}

SelectEnvelopeShape::~SelectEnvelopeShape()
{
    restartButton.removeListener (this);
    infiniteButton.removeListener (this);
    for (auto& b : shapeButtons)
        b->removeListener (this);
}

// Decodes v as 2 × shape + restart: 5 lights shape 2 with restart on, 4 the same shape with
// restart off. The infinite button is not part of the value and keeps its state.
void SelectEnvelopeShape::setValue (int v)
{
    // Unlights the shape of the previous value first, since a v whose shape is out of range lights
    // no other button that would do it through the radio group. The clamp keeps the index valid if
    // the previous value was itself out of range.
    if (auto* current = shapeButtons[(size_t) juce::jlimit (0, numShapes - 1, value / 2)].get())
        current->setToggleState (false, juce::dontSendNotification);
    value = v;
    restartButton.setToggleState ((v & 1) != 0, juce::dontSendNotification);
    if (juce::isPositiveAndBelow (v / 2, numShapes))
        shapeButtons[(size_t) (v / 2)]->setToggleState (true, juce::dontSendNotification);
}

// A restart click replaces just the low bit, for example 5 becomes 4. The infinite button matches
// no shape, so value stays as it is and the change message still goes out; a receiver has to read
// that button's own state.
void SelectEnvelopeShape::buttonClicked (juce::Button* b)
{
    const int r = restartButton.getToggleState() ? 1 : 0;
    if (b == &restartButton)
        value = (value - value % 2) + r;
    else
        for (int i = 0; i < numShapes; ++i)
            if (b == shapeButtons[(size_t) i].get())
            {
                // The radio group reports the button it turns off as clicked too: only the lit one counts.
                if (!b->getToggleState())
                    return;
                setValue (2 * i + r);
            }
    sendChangeMessage();
}

// Lays the buttons out from left to right, each taking at most the width that is left. At W = 200
// restart gets 56, the shapes (200 - 112) / 6 = 14 each, and the infinite button the last 60.
// Below 112 the shapes shrink to nothing.
void SelectEnvelopeShape::resized()
{
    const int W = getWidth(), H = getHeight();
    int x = 0;
    auto take = [&] (juce::Component& c, int w)
    {
        w = std::max (0, std::min (W - x, w));
        c.setBounds (x, 0, w, H);
        x += w;
    };
    take (restartButton, 56);
    for (auto& b : shapeButtons)
        take (*b, (W - 112) / 6);
    // Asks for the full width and is cut to the remainder, so it also absorbs the rounding loss of
    // the division by 6.
    take (infiniteButton, W);
}

void SelectEnvelopeShape::setHue (int newHue)
{
    HasHue::setHue (newHue);
    restartButton.setHue (newHue);
    infiniteButton.setHue (newHue);
    for (auto& b : shapeButtons)
        b->setHue (newHue);
    repaint();
}

//==============================================================================
template <typename Envelope>
EnvelopeSelector<Envelope>::EnvelopeSelector()
{
    // The grid covers the whole widget as a child; without this it would swallow the mouse events
    // that the handlers below need.
    grid.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (grid);
    setOpaque (true);
    setSize (200, 200);
    updateShape();
}

template <typename Envelope>
int& EnvelopeSelector<Envelope>::stage (int index)
{
    // The index order matches the handle order in points, which is why a handle index can serve as
    // the dragged stage.
    switch (index)
    {
        case 0: return envelope.attack;
        case 1: return envelope.decay;
        case 2: return envelope.sustain;
        default: return envelope.release;
    }
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::setStage (int index, int v)
{
    if (stage (index) == v)
        return;
    stage (index) = v;
    updateShape();
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::setShape (int v)
{
    if (envelope.type == v)
        return;
    envelope.type = v;
    updateShape();
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::addListener (Listener* l)
{
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

// Turns the unit-sized curve and handles into component pixels, so that the handles can be
// compared directly with mouse positions. Call it after a change to the envelope or the size.
template <typename Envelope>
void EnvelopeSelector<Envelope>::updateShape()
{
    const float wi = (float) std::max (getWidth() - 2 * margin, 0), hi = (float) std::max (getHeight() - 2 * margin, 0);
    // The handles are rebuilt from scratch, so the active flags are saved and restored by index;
    // otherwise the highlight would vanish at each step of a drag.
    std::vector<bool> wasActive;
    for (auto& p : points)
        wasActive.push_back (p.active);
    auto shape = createEnvelopePath (envelope, InfiniteStages { false, envelope.release > 126 });
    const auto t = juce::AffineTransform::scale (wi, hi).translated ((float) margin, (float) margin);
    path = shape.path;
    path.applyTransform (t);
    points = shape.handles;
    for (size_t i = 0; i < points.size(); ++i)
    {
        points[i].x = points[i].x * wi + (float) margin;
        points[i].y = points[i].y * hi + (float) margin;
        points[i].active = i < wasActive.size() && wasActive[i];
    }
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::resized()
{
    grid.setBounds (getLocalBounds());
    updateShape();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::paint (juce::Graphics& g)
{
    using gui_synth::hueColour;
    g.fillAll (hueColour (*this, hue, 3));
    g.setColour (hueColour (*this, hue, 2));
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    const bool down = isMouseButtonDown();
    for (const auto& p : points)
        if (p.visible)
            drawGraphHandle (p, g, hueColour (*this, hue, 0), down);
    if (restart)
    {
        g.setColour (hueColour (*this, hue, 0));
        g.drawEllipse (8.5f - 1.5f, (float) getHeight() - 11.5f - 1.5f, 3.0f, 3.0f, 3.0f);
    }
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::clearActive()
{
    for (auto& p : points)
        p.active = false;
}

// There is no distance limit: wherever the pointer is inside the widget, the closest visible
// handle becomes active. On a tie the lower index wins.
template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseMove (const juce::MouseEvent& e)
{
    clearActive();
    if (getLocalBounds().contains (e.getPosition()))
    {
        int best = -1;
        float bestDistance = 0.0f;
        for (int i = 0; i < (int) points.size(); ++i)
        {
            const auto& p = points[(size_t) i];
            if (!p.visible)
                continue;
            const float d = e.position.getDistanceFrom ({ p.x, p.y });
            if (best < 0 || d < bestDistance)
                best = i, bestDistance = d;
        }
        if (best >= 0)
            points[(size_t) best].active = true;
    }
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseEnter (const juce::MouseEvent&)
{
    clearActive();
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseExit (const juce::MouseEvent&)
{
    clearActive();
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseDown (const juce::MouseEvent&)
{
    // With no active handle the stage stays -1 and the drag does nothing, which happens when the
    // press comes before a mouse move has marked one.
    dragStage = -1;
    for (int i = 0; i < (int) points.size() && i < 4; ++i)
        if (points[(size_t) i].active)
            dragStage = i;
    if (dragStage >= 0)
        dragStartValue = stage (dragStage);
    dragging = true;
}

// Works from the value at the press and the total distance, so rounding does not build up over a
// long drag.
template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || dragStage < 0)
        return;
    const int wi = std::max (getWidth() - 2 * margin, 0), hi = std::max (getHeight() - 2 * margin, 0);
    // A widget without an inner area has no scale for a drag.
    if (wi == 0 || hi == 0)
        return;
    const int dx = e.getDistanceFromDragStartX(), dy = e.getDistanceFromDragStartY();
    int v;
    // Sustain runs vertically over the full inner height, and down lowers it: start 100, dy 20, hi
    // 100 gives 100 - 25.4, truncated to 74.
    if (dragStage == 2)
        v = juce::jlimit (0, 127, (int) ((double) dragStartValue - (double) (int) ((double) dy * 127.0) / (double) hi));
    else
    {
        // The time stages cover their range in a third of the inner width: with wi = 200, 66
        // pixels span 127 steps, so start 10 and dx 33 give 73.
        v = juce::jlimit (0, 127, (int) ((double) dragStartValue + (double) dx * 127.0 / (0.33 * (double) wi)));
        // Release stops at 126 because updateShape treats 127 as infinite; a drag can therefore
        // leave that setting but not enter it.
        if (dragStage == 3)
            v = juce::jlimit (0, 126, v);
    }
    // Written before the listeners run, so one that calls setStage with the same value returns
    // early there.
    stage (dragStage) = v;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
    {
        switch (dragStage)
        {
            case 0: (*it)->attackChanged (this, v); break;
            case 1: (*it)->decayChanged (this, v); break;
            case 2: (*it)->sustainChanged (this, v); break;
            default: (*it)->releaseChanged (this, v); break;
        }
    }
    updateShape();
    repaint();
}

template <typename Envelope>
void EnvelopeSelector<Envelope>::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

// The member templates are defined in this source file, so another envelope type needs its own
// instantiation line here.
template class EnvelopeSelector<EnvDataInfRelease>;
