#pragma once

#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zandorix/SafeChangeBroadcaster.h"

/** An invisible, draggable point with an x and a y value, each kept in its range; broadcasts each change. */
class ControlPointComponent : public juce::Component, public SafeChangeBroadcaster
{
public:
    enum Mode
    {
        moveX = 0,
        moveY = 1,
        moveBoth = 2
    };

    ControlPointComponent() = default;

    void setX (float v);
    void setY (float v);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int mode = moveBoth;
    float x = 0.0f, y = 0.0f;
    float dragStartX = 0.0f, dragStartY = 0.0f;
    float xMin = 0.0f, xMax = 127.0f;
    float yMin = 0.0f, yMax = 127.0f;
    float xScale = 1.0f, yScale = 1.0f; ///< value change per pixel of mouse movement
    bool dragEnabled = false;           ///< armed: set by a move over the point, cleared on release
    bool hovered = false;               ///< set by a move over the point, cleared when the mouse enters or leaves
    bool dragging = false;              ///< set on press and drag, cleared on release
};

namespace zandorix
{

/** The faint background grid of a graph: equal rows, equal columns with logarithmic lines inside each. */
class LineGridComponent : public juce::Component
{
public:
    static constexpr int gridColourId = 0x200B009;

    LineGridComponent();

    void paint (juce::Graphics&) override;

    int columns = 2;
    int rows = 2;
    int linesPerColumn = 1;
};

} // namespace zandorix

/** One handle of a graph, in path coordinates. */
struct GraphHandle
{
    float x = 0.0f, y = 0.0f;
    float size = 6.0f;
    bool active = false;
    bool vertical = false;
    bool visible = true;
};

/** A graph outline and its handles. */
struct GraphPath
{
    juce::Path path;
    std::vector<GraphHandle> handles;
};

/** The envelope description of the envelope graphs: stage values 0..127 and the envelope type 0..7 (for
    types 6 and 7 the sustain field holds the hold length). */
struct EnvData
{
    /** Limits of a drag on a stage. */
    struct Range
    {
        int32_t minimum = 0, maximum = 127;
    };

    int32_t attack = 0, decay = 0, sustain = 0, release = 0, type = 1;
    Range attackRange {}, decayRange {}, releaseRange {};
};

/** The part of an LFO's settings that its shape display reads. */
struct LfoSettings
{
    int32_t rate = 0;
    int32_t waveform = 0; ///< 0 triangle, 1 sine, 2 square, 3 sawtooth, 4 exponential, 5 ramp, 6 random
};

/** Draws a round handle; an active one gets two arrow arcs, and greys out while the mouse is held. */
void drawGraphHandle (const GraphHandle& handle, juce::Graphics& g, const juce::Colour& colour, bool buttonDown);

/** The outline (x right from 0, y 0 = full level, 1 = silence) and handles of an envelope; empty for an
    unknown type. */
GraphPath createEnvelopePath (const EnvData& envelope);

/** Stages drawn without end: a decay that stays at the peak, a release that never falls silent. */
struct InfiniteStages
{
    bool decay = false, release = false;
};
GraphPath createEnvelopePath (const EnvData& envelope, InfiniteStages infinite);

/** The small outline of an LFO waveform; empty for an unknown waveform. */
GraphPath createLfoWaveformPath (const LfoSettings& lfo);
