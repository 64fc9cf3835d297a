#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** The distortion's transfer curve: low level, rising slope, high level, bent by amount and symmetry. */
class DistGraph : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    DistGraph();

    /** Symmetry -63..63; lower values read as -63. */
    void setSymmetry (float s);

    void resized() override;
    void paint (juce::Graphics&) override;

    float amount = 32.0f; ///< 0..127, written by the owner
    float symmetry = 32.0f;
    zandorix::LineGridComponent grid;
};

/** The compressor's static curve; the knee handle drags the threshold sideways. */
class KneeGraph : public juce::Component, public SafeChangeBroadcaster, public HasHue, public juce::SettableTooltipClient
{
public:
    KneeGraph();

    /** Ignored while the knee handle is dragged. */
    void setThreshold (float x);
    virtual juce::AffineTransform getGraphTransform() const;
    /** Slope above the threshold for the current selection. */
    float slope() const;
    /** The curve in unit coordinates; also places the knee handle. */
    juce::Path createCurvePath();

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    static constexpr float valueRange = 127.0f;

    bool useCustomRatio = false;
    float customRatio = 1.0f;
    int ratioIndex = -1;
    float threshold = 30.0f;
    std::vector<GraphHandle> handles;
    bool rounded = true;
    bool mouseIsDown = false;
};
