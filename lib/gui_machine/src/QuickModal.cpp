/*
 * Shows a component the caller owns as a temporary always-on-top desktop window that runs modally
 * and closes on Escape, on an outside input attempt, or when another process takes the foreground.
 * Those paths all end in dismissNow(). QuickModalCallback holds both the content and the overlay
 * and starts the modal state.
 */
#include "gui_machine/QuickModal.h"

#include <cmath>

#include "gui_machine/ForegroundWindowProbe.h"

namespace
{
float transformScale (const juce::Component& c)
{
    if (!c.isTransformed())
        return 1.0f;
    const auto t = c.getTransform();
    // Area scale factor reduced to one length: a uniform scale of 2 has determinant 4 and gives 2.
    return std::sqrt (std::abs (t.getDeterminant()));
}
} // namespace

QuickModal::QuickModal (juce::Component& contentToShow, juce::Rectangle<int> screenBounds) : content (contentToShow)
{
    addAndMakeVisible (content);
    setOpaque (false);
    setAlwaysOnTop (true);
    setBounds (screenBounds);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
}

QuickModal::~QuickModal() { removeChildComponent (&content); }

void QuickModal::resized()
{
    content.setTopLeftPosition ((int) margin, (int) margin);
    refreshShape();
}

void QuickModal::moved() { refreshShape(); }

void QuickModal::refreshShape()
{
    repaint();
    shape.clear();
    // The margin grows with the content's scale, so the clickable border keeps its proportion to
    // what is drawn.
    const float m = margin * transformScale (content);
    auto r = content.getBounds().toFloat();
    if (content.isTransformed())
        r = r.transformedBy (content.getTransform());
    shape.addRectangle (r.getX() - m, r.getY() - m, juce::jmax (0.0f, r.getWidth() + 2 * m), juce::jmax (0.0f, r.getHeight() + 2 * m));
}

bool QuickModal::hitTest (int x, int y) { return shape.contains ((float) x, (float) y); }

bool QuickModal::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        dismissNow();
        return true;
    }
    return false;
}

void QuickModal::inputAttemptWhenModal() { dismissNow(); }

void QuickModal::handleCommandMessage (int commandId)
{
    if (commandId == dismissCommandId)
        dismissNow();
}

void QuickModal::dismissNow()
{
    exitModalState (0);
    // Hide at once, because the modal callback is only delivered later.
    setVisible (false);
}

//==============================================================================
QuickModalCallback::QuickModalCallback (std::unique_ptr<juce::Component> shown, juce::Rectangle<int> screenBounds)
    : content (std::move (shown)), overlay (*content, screenBounds)
{
    overlay.setVisible (true);
    // The modal manager deletes this callback after dismissal, so it must live on the heap; false
    // stops it deleting the overlay, which is a member.
    overlay.enterModalState (true, this, false);
    startTimer (200);
}

QuickModalCallback::~QuickModalCallback() { stopTimer(); }

void QuickModalCallback::checkForeground()
{
    if (ForegroundWindowProbe::current().foregroundBelongsToOtherProcess())
        overlay.postCommandMessage (QuickModal::dismissCommandId);
}
