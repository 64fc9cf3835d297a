#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/Icons.h"

namespace Faltrum
{
/** The listeners of one operator control, called from the last added to the first; one removed
    during a round (itself or one not yet called) is not called. A plain array: the framework's list
    keeps its iterator's address while it calls, which the compiler takes for a dangling pointer. */
template <typename Listener>
class ControlListeners
{
public:
    void add (Listener* l) { list.addIfNotAlreadyThere (l); }
    void remove (Listener* l) { list.removeAllInstancesOf (l); }
    template <typename Callback>
    void call (Callback&& callback)
    {
        const auto round = list;
        for (int i = round.size(); --i >= 0;)
            if (auto* l = round.getUnchecked (i); list.contains (l))
                callback (*l);
    }

private:
    juce::Array<Listener*> list;
};

/** Shared drag and frame logic of the two picture controls: a value shown as one of a set of drawings. */
class FramedValueControl : public juce::Component
{
public:
    void setValue (double v);
    double getValue() const noexcept { return value; }
    /** The frame last made visible. */
    int getFrameIndex() const noexcept { return frameIndex; }
    const std::vector<std::unique_ptr<SvgIcon>>& getFrames() const noexcept { return frames; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    static constexpr juce::uint32 backgroundColour = 0xff262a29;

protected:
    FramedValueControl (double minimum, double maximum, double sideSign);
    void createFrames (const std::vector<juce::String>& drawings, int placementFlags);
    virtual int frameFor (double v) const = 0;
    virtual void notify (double v) = 0;

    std::vector<std::unique_ptr<SvgIcon>> frames;

private:
    double valueFromDrag (const juce::MouseEvent&) const;

    double minimum, maximum, sideSign;
    double value = 0.0;
    int frameIndex = 0;
    bool dragging = false, fine = false;
    double dragStartValue = 0.0;
};

/** The operators' harmonics, -26..26, drawn as one of 27 waveforms chosen by the magnitude. */
class HarmonicsComponent : public FramedValueControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void harmonicsChanged (double value) = 0;
    };

    HarmonicsComponent();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    void resized() override;

    static constexpr int numFrames = 27;
    /** What each frame depicts, "Sine 1" to "Bell 3". */
    static const juce::StringArray& frameNames();
    /** The SVG text of each frame. */
    static const std::vector<juce::String>& drawings();

private:
    int frameFor (double v) const override;
    void notify (double v) override;
    ControlListeners<Listener> listeners;
};

/** Operator detune, 0..127, drawn as one of 64 pictures of three bending lines, mirrored left to right. */
class DetuneComponent : public FramedValueControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void detuneChanged (double value) = 0;
    };

    DetuneComponent();

    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    void resized() override;

    static constexpr int numFrames = 64;
    static const std::vector<juce::String>& drawings();

private:
    int frameFor (double v) const override;
    void notify (double v) override;
    ControlListeners<Listener> listeners;
};

/** Operator feedback, 0..127, drawn as nested squares turned by 45 degrees in the hue's shades. */
class FeedbackComponent : public juce::Component, public HasHue
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void feedbackChanged (double value) = 0;
    };

    FeedbackComponent();

    void setValue (double v);
    double getValue() const noexcept { return value; }
    void setHue (int newHue) override
    {
        hue = newHue;
        repaint();
    }
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

    /** The squares drawn for a value at a size, before the rotation. */
    static std::vector<juce::Rectangle<float>> squaresFor (double value, int width, int height);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    double valueFromDrag (const juce::MouseEvent&) const;

    double value = 0.0;
    bool dragging = false;
    double dragStartValue = 0.0;
    ControlListeners<Listener> listeners;
};

} // namespace Faltrum
