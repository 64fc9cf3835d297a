/*
 * Implements three operator controls that are changed by dragging and report to their listeners.
 * Harmonics and detune share FramedValueControl, which stacks one icon per drawing and shows a
 * value by making a single icon opaque; the subclasses supply the drawings, the choice of frame
 * and the listener call. Feedback draws its own nested squares instead of using frames. In all
 * three, setValue only updates the display, and listeners are told from the mouse handlers alone.
 */
#include "gui_faltrum/OperatorControls.h"

#include <cmath>

#include "gui_machine/LookAndFeelZandorix.h"

namespace Faltrum
{

//==============================================================================
FramedValueControl::FramedValueControl (double min, double max, double sign) : minimum (min), maximum (max), sideSign (sign)
{
    setOpaque (true);
}

// Called from the subclass constructors, because the drawings belong to the subclass. The frames
// remain children from then on, and setValue switches between them by alpha.
void FramedValueControl::createFrames (const std::vector<juce::String>& drawings, int placementFlags)
{
    for (const auto& svg : drawings)
    {
        const auto utf8 = svg.toStdString();
        auto frame = std::make_unique<SvgIcon> (utf8.data(), utf8.size());
        frame->placement = juce::RectanglePlacement (placementFlags);
        frame->setAlpha (0.0f);
        // Presses on a frame belong to the control (a detune frame is mirrored, so its own coordinates
        // would turn the drag around).
        frame->setInterceptsMouseClicks (false, false);
        frame->repaint();
        addAndMakeVisible (*frame);
        frames.push_back (std::move (frame));
    }
    if (!frames.empty())
        frames[(size_t) frameIndex]->setVisible (true);
}

void FramedValueControl::setValue (double v)
{
    for (auto& f : frames)
        f->setAlpha (0.0f);
    value = v;
    // The limit keeps the index valid whatever frameFor returns, and gives 0 when there are no
    // frames.
    frameIndex = juce::jlimit (0, juce::jmax (0, (int) frames.size() - 1), frameFor (v));
    if (!frames.empty())
        frames[(size_t) frameIndex]->setAlpha (1.0f);
    repaint();
}

void FramedValueControl::paint (juce::Graphics& g) { g.fillAll (juce::Colour (backgroundColour)); }

// Works from the value at the press and the whole offset, so small moves do not add up rounding
// errors. Starting at 0 with sideSign 1, 30 pixels right and 20 up give 3 + 2 = 5; with sideSign
// -1 the sideways part counts the other way.
double FramedValueControl::valueFromDrag (const juce::MouseEvent& e) const
{
    const auto offset = e.getOffsetFromDragStart();
    const double step = fine ? 0.01 : 0.1;
    const double v = dragStartValue + sideSign * offset.x * step - offset.y * step;
    return juce::jlimit (minimum, maximum, v);
}

void FramedValueControl::mouseDown (const juce::MouseEvent& e)
{
    dragStartValue = value;
    // Ctrl is read at the press only, so pressing or releasing it during a drag does not change
    // the step size.
    fine = e.mods.isCtrlDown();
}

void FramedValueControl::mouseDrag (const juce::MouseEvent& e)
{
    dragging = true;
    const double v = valueFromDrag (e);
    setValue (v);
    notify (v);
}

void FramedValueControl::mouseUp (const juce::MouseEvent& e)
{
    // A plain click changes nothing and sends nothing; only a press that moved reports its final
    // value.
    if (!dragging)
        return;
    dragging = false;
    const double v = valueFromDrag (e);
    setValue (v);
    notify (v);
}

//==============================================================================
HarmonicsComponent::HarmonicsComponent() : FramedValueControl (-26.0, 26.0, 1.0)
{
    createFrames (drawings(), juce::RectanglePlacement::stretchToFit | juce::RectanglePlacement::centred);
}

int HarmonicsComponent::frameFor (double v) const
{
    // NaN must not reach the cast to int, whose result would be undefined.
    if (std::isnan (v))
        return 0;
    // The sign is dropped, so -13 and 13 share a frame: 13 / 26 * 27 = 13.5, frame 13. At 26 the
    // position is 27, which the next line holds at the last index, 26.
    const double position = std::abs (v) / 26.0 * 27.0;
    return position >= 26.0 ? 26 : (int) position;
}

void HarmonicsComponent::notify (double v)
{
    listeners.call ([v] (Listener& l) { l.harmonicsChanged (v); });
}

void HarmonicsComponent::resized()
{
    for (auto& f : frames)
        f->setBounds (getLocalBounds());
}

//==============================================================================
DetuneComponent::DetuneComponent() : FramedValueControl (0.0, 127.0, -1.0)
{
    createFrames (drawings(), juce::RectanglePlacement::doNotResize | juce::RectanglePlacement::centred);
}

int DetuneComponent::frameFor (double v) const
{
    // Values at or past 128 would index past the last frame; they show it instead.
    if (std::isnan (v) || v < 0.0)
        return 0;
    // Two units share a frame: 0 and 1 show frame 0, and 127 gives 63.5, frame 63.
    return juce::jmin (numFrames - 1, (int) (v / 128.0 * 64.0));
}

void DetuneComponent::notify (double v)
{
    listeners.call ([v] (Listener& l) { l.detuneChanged (v); });
}

void DetuneComponent::resized()
{
    // Maps x to width - x, flipping each frame in place. The width is part of the transform, so it
    // has to be rebuilt at every resize.
    const auto mirror = juce::AffineTransform (-1.0f, 0.0f, (float) getWidth(), 0.0f, 1.0f, 0.0f);
    for (auto& f : frames)
    {
        f->setBounds (getLocalBounds());
        f->setTransform (mirror);
    }
}

//==============================================================================
FeedbackComponent::FeedbackComponent() { setOpaque (true); }

void FeedbackComponent::setValue (double v)
{
    value = v;
    repaint();
}

// Returns concentric squares, each inset 8 pixels from the one before. For v = 60 there are five,
// with sides from about 70.9 down to 6.9; for v = 0 there are none.
std::vector<juce::Rectangle<float>> FeedbackComponent::squaresFor (double v, int width, int height)
{
    std::vector<juce::Rectangle<float>> squares;
    const int w = juce::jmax (width - 8, 0), h = juce::jmax (height - 8, 0);
    const double n = v / 127.0;
    const double x0 = w / 2 + 4 - 75.0 * n, y0 = h / 2 + 4 - 75.0 * n;
    // The limit of 64 bounds the list if v is far above the normal range.
    for (int i = 0; i < v / 12.0 && i < 64; ++i)
    {
        const double side = juce::jmax (150.0 * n - 16.0 * i, 0.0);
        squares.emplace_back ((float) (x0 + 8 * i), (float) (y0 + 8 * i), (float) side, (float) side);
    }
    return squares;
}

void FeedbackComponent::paint (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    const float w = (float) juce::jmax (getWidth() - 8, 0), h = (float) juce::jmax (getHeight() - 8, 0);
    // Turns the drawing by 45 degrees about the point the squares are centred on, so they appear
    // as nested diamonds.
    g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f, w * 0.5f + 4.0f, h * 0.5f + 4.0f));
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);
    g.setColour (shades.dark);
    for (const auto& r : squaresFor (value, getWidth(), getHeight()))
        g.drawRect (r, 2.0f);
}

double FeedbackComponent::valueFromDrag (const juce::MouseEvent& e) const
{
    const auto offset = e.getOffsetFromDragStart();
    // One pixel is one unit, right and up both raising the value: from 60, 10 right and 5 up give
    // 75.
    return juce::jlimit (0.0, 127.0, dragStartValue + offset.x - offset.y);
}

void FeedbackComponent::mouseDown (const juce::MouseEvent&) { dragStartValue = value; }

void FeedbackComponent::mouseDrag (const juce::MouseEvent& e)
{
    dragging = true;
    const double v = valueFromDrag (e);
    setValue (v);
    listeners.call ([v] (Listener& l) { l.feedbackChanged (v); });
}

void FeedbackComponent::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    dragging = false;
    const double v = valueFromDrag (e);
    setValue (v);
    listeners.call ([v] (Listener& l) { l.feedbackChanged (v); });
}

} // namespace Faltrum
