#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

/** One cycle of the selected LFO waveform with guide lines, the start-phase line and a marker dot. Display
    only. */
class LFOSelector : public juce::Component, public juce::SettableTooltipClient, public HasHue
{
public:
    /** Draws the curve; the owner writes its fields and calls updatePath. */
    class InternalGraph : public juce::Component, public HasHue
    {
    public:
        InternalGraph();

        void setHue (int newHue) override;
        void updatePath();
        const juce::Path& getPath() const { return path; }

        void resized() override { updatePath(); }
        void paint (juce::Graphics&) override;

        int startPhase = 0; ///< 0..127
        int waveform = 0;   ///< 0 triangle, 1 sine, 2 square, 3 saw, 4 exponential, 5 ramp, 6 random
        int triggerMode = 0;
        bool showGrid = true;
        juce::Colour curveColour, backgroundColour;
        juce::PathStrokeType stroke { 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    private:
        juce::Path path;
    };

    LFOSelector();

    void setHue (int newHue) override;
    void colourChanged() override;
    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    InternalGraph graph;
    float markerPosition = 0.0f;
    bool markerVisible = false;
    juce::Colour markerFill, markerOutline;
    juce::Rectangle<float> markerArea;

private:
    void takeMarkerColours();
};
