#pragma once

#include <map>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/HasHue.h"
#include "zandorix/SafeChangeBroadcaster.h"

/** A stylised filter curve of flat levels joined by fixed-width slopes, with handles that move a slope
    sideways or a level up and down. */
class FilterGraph : public juce::Component, public SafeChangeBroadcaster, public juce::SettableTooltipClient, public HasHue
{
public:
    struct NodeSpec
    {
        int anchor = 1;             ///< vertical handle on the level: 0 left end, 1 middle, 2 right end
        int noVerticalHandle = 1;   ///< 0: the node gets a level handle
        int slopeType = 1;          ///< the leaving slope: 0 starts at x, 1 centred on x, 2 ends at x
        int noHorizontalHandle = 1; ///< 0: the node gets a slope handle (never the last node)
    };

    struct Node
    {
        int x = 0;
        int level = 0;
        int slopeType = 1;
        int anchor = 1;
    };

    FilterGraph (const std::vector<NodeSpec>& specs, float cornerRadius);

    virtual void setHandleY (int node, int level);
    virtual void setHandleX (int node, double x);
    void setHandleX (int node, int x) { setHandleX (node, (double) x); }
    /** Moves node 0 sideways (its slope handle); ignored while the user drags the first handle. */
    void setHandlePosition (int x);

    /** The curve in pixels; also places the handles. */
    virtual juce::Path createCurvePath();
    virtual juce::AffineTransform getGraphTransform() const;
    float getLeftMargin() const { return leftMargin ? slopeWidth : 0.0f; }
    float getRightMargin() const { return rightMargin ? slopeWidth : 0.0f; }
    int minimumNodeDistance (int a, int b) const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    std::vector<Node> nodes;
    std::vector<GraphHandle> handles;
    std::map<int, int> handleNode; ///< handle index -> node index

    static constexpr float range = 127.0f;
    static constexpr float slopeWidth = 127.0f * 0.2f;

protected:
    float slopeOffset (int node) const;
    bool mouseIsDown = false;

private:
    bool leftMargin = false, rightMargin = false;
    float cornerRadius = 0.0f;
};

/** Band pass: handle 0 moves the lower edge, handle 1 the upper edge (stored as a bandwidth). */
class BPFilter : public FilterGraph
{
public:
    BPFilter();

    using FilterGraph::setHandleX;
    void setHandleX (int node, double x) override;
    /** Recomputes the upper edge from `bandwidth`. */
    void updateBandwidthHandle();

    int bandwidth = 0;
    int minimumWidth = 12;
};

/** Shelf: handle 0 moves the corner x0, handle 1 the shelf level of node 1. */
class ShelvingFilter : public FilterGraph
{
public:
    ShelvingFilter();

    /** Sets the shelf level (node 1) whatever the index; ignored while handle 1 is dragged. */
    void setHandleY (int node, int level) override;
};
