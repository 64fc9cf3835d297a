#pragma once

#include <cmath>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/GraphComponents.h"
#include "gui_machine/LookAndFeelZandorix.h"

namespace graphs
{

/** The palette row of a hue, or nullptr when the component does not draw with the house look-and-feel. */
inline const HueShades* shadesOf (juce::Component& c, int hue)
{
    if (auto* lf = LookAndFeelZandorix::from (c))
        return &lf->getHueShades (hue);
    return nullptr;
}

/** A look-and-feel colour, or the fallback when the look-and-feel does not define it. */
inline juce::Colour colourOr (juce::Component& c, int id, juce::Colour fallback)
{
    return c.isColourSpecified (id) || c.getLookAndFeel().isColourSpecified (id) ? c.findColour (id) : fallback;
}

inline bool finite (float v) { return std::isfinite (v); }
inline bool finite (double v) { return std::isfinite (v); }

/** Truncates towards zero into the int range; NaN reads as 0. */
inline int truncToInt (double v)
{
    if (!std::isfinite (v))
        return std::isnan (v) ? 0 : (v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min());
    if (v >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) v;
}

inline void clearHovered (std::vector<GraphHandle>& handles)
{
    for (auto& h : handles)
        h.active = false;
}

inline bool inside (const juce::Component& c, juce::Point<float> p)
{
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) c.getWidth() && p.y < (float) c.getHeight();
}

/** Index of the nearest handle (shown ones only, unless `anyHandle`), starting from `start`; a handle
    replaces the best only when strictly nearer; 0 when none qualifies. */
inline int nearestHandle (const std::vector<GraphHandle>& handles, juce::Point<float> p, bool anyHandle, float start = 4000.0f)
{
    int best = 0;
    float bestDistance = start;
    for (size_t i = 0; i < handles.size(); ++i)
    {
        if (!anyHandle && !handles[i].visible)
            continue;
        const float d = p.getDistanceFrom ({ handles[i].x, handles[i].y });
        if (d < bestDistance)
        {
            bestDistance = d;
            best = (int) i;
        }
    }
    return best;
}

/** The first hovered (and, unless `anyHandle`, shown) handle, or -1. */
inline int firstHovered (const std::vector<GraphHandle>& handles, bool anyHandle = false)
{
    for (size_t i = 0; i < handles.size(); ++i)
        if (handles[i].active && (anyHandle || handles[i].visible))
            return (int) i;
    return -1;
}

/** Unit square onto the area inside a margin. */
inline juce::AffineTransform marginTransform (const juce::Component& c, int margin)
{
    const float w = (float) juce::jmax (0, c.getWidth() - 2 * margin), h = (float) juce::jmax (0, c.getHeight() - 2 * margin);
    return juce::AffineTransform::scale (w, h).translated ((float) margin, (float) margin);
}

inline void drawHandles (juce::Graphics& g, const std::vector<GraphHandle>& handles, juce::Colour colour, bool buttonDown, bool all)
{
    juce::Graphics::ScopedSaveState state (g);
    for (const auto& h : handles)
        if (all || h.visible)
            drawGraphHandle (h, g, colour, buttonDown);
}

} // namespace graphs
