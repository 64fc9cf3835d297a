#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "GuiTestEnvironment.h"
#include "gui_harness/RenderHarness.h"
#include "support/TestUtil.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace graphtest
{

/** A synthetic left-button event on c at pos, pressed at downPos. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPos, now,
                             1, pos != downPos);
}

inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos) { return mouseAt (c, pos, pos); }

/** Hover at `from`, press, drag to each point in turn, optionally release. */
inline void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> to, bool release = true)
{
    c.mouseMove (mouseAt (c, from));
    c.mouseDown (mouseAt (c, from));
    juce::Point<float> last = from;
    for (auto p : to)
    {
        c.mouseDrag (mouseAt (c, p, from));
        last = p;
    }
    if (release)
        c.mouseUp (mouseAt (c, last, from));
}

/** Counts the deliveries of a broadcaster. */
struct ChangeCounter : SafeChangeListener
{
    explicit ChangeCounter (SafeChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
    ~ChangeCounter() override { source.removeChangeListener (this); }
    void sourceUpdated (SafeChangeBroadcaster&) override { ++count; }

    /** Runs the deliveries queued so far; the count afterwards. */
    int delivered()
    {
        EXPECT_TRUE (tltest::deliverPostedMessages());
        return count;
    }

    SafeChangeBroadcaster& source;
    int count = 0;
};

/** Filled paths (ellipses, stroked outlines) of a recording. */
inline std::vector<RenderHarness::DrawOp> paths (const RenderHarness::Recording& r)
{
    return r.opsOfKind (RenderHarness::DrawOp::Kind::fillPath);
}

/** Filled paths of one colour. */
inline std::vector<RenderHarness::DrawOp> pathsOf (const RenderHarness::Recording& r, juce::Colour c)
{
    std::vector<RenderHarness::DrawOp> out;
    for (const auto& op : paths (r))
        if (op.colour == c)
            out.push_back (op);
    return out;
}

/** True when no point of the path is NaN or infinite. */
inline bool isFinite (const juce::Path& p)
{
    for (juce::Path::Iterator it (p); it.next();)
        for (float v : { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 })
            if (!std::isfinite (v))
                return false;
    return true;
}

} // namespace graphtest
