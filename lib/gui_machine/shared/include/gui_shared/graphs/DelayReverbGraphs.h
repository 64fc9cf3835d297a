#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** A delay as a row of echo discs: spacing from the time, size from the feedback, spread from the width. */
class DelayRingGraph : public juce::Component, public SafeChangeBroadcaster, public juce::SettableTooltipClient, public HasHue
{
public:
    DelayRingGraph();

    void setTime (double t);      ///< 1..128, in 128th notes
    void setFeedback (double f);  ///< 0..198, percent per echo
    void setWidth (double w);     ///< -64..63
    void setOverdrive (double o); ///< 0..127
    void setHue (int newHue) override;

    /** The time label: a note name for whole times in the note table, else the time. */
    static juce::String timeText (double time);

    void paint (juce::Graphics&) override;
    void drawGrid (juce::Graphics&);
    void drawRings (juce::Graphics&);
    void drawLabels (juce::Graphics&);

    double time = 32.0, feedback = 32.0, width = 0.0, overdrive = 0.0;
    bool pingPong = false;
    juce::Colour ringColour { 0xffffffff }, haloColour { 0xff000000 }, grownRingColour { 0xffff0000 }, backgroundColour { 0xff0000ff };
};

/** A reverb as a pre-delay line and a decay curve; the top of the line and the end of the curve are dragged. */
class ReverbGraph : public juce::Component, public SafeChangeBroadcaster, public juce::SettableTooltipClient, public HasHue
{
public:
    ReverbGraph();

    void setPreDelay (int v);
    void setDecay (int v);
    juce::AffineTransform getGraphTransform() const;
    virtual void drawHandles (juce::Graphics&);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The curve in pixels; also places the handles. */
    juce::Path createCurvePath();

    static constexpr int infiniteDecay = 127;
    static constexpr float split = 0.33f;
    static constexpr int margin = 5;

    int preDelay = 0;
    int decay = 0;
    std::vector<GraphHandle> handles; ///< 0 pre-delay, 1 decay
    zandorix::LineGridComponent grid;
    bool armed = false;
    bool mouseIsDown = false;
    float dragStart = 0.0f;

private:
    bool handleDragged (int index) const;
};
