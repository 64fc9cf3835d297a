/*
 * A bubble that shows content with an arrow to a target area. updatePosition() picks the side of
 * the target and sets the bounds, which leads through resized() to refreshPath(), where the
 * outline used for drawing and hit testing is built. launchAsynchronously() makes the box modal; a
 * click outside, Escape, dismiss() or another program in front ends that state. Coordinates are
 * those of the parent, or of the screen when there is none.
 */
#include "gui_machine/CustomCallOutBox.h"

#include <cmath>

#include "gui_machine/ForegroundWindowProbe.h"

CustomCallOutBox::CustomCallOutBox (juce::Component& contentToShow, juce::Rectangle<int> area, juce::Component* parent)
    : content (contentToShow)
{
    addAndMakeVisible (content);
    if (parent != nullptr)
    {
        parent->addChildComponent (this);
        updatePosition (area, parent->getLocalBounds());
        setVisible (true);
    }
    else
    {
        setAlwaysOnTop (true);
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (area.getCentre());
        const auto fitArea = display != nullptr ? display->userArea : area;
        updatePosition (area, fitArea);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }
}

// Here the caller sets the bounds and the content follows them; the arrow keeps its fixed point
// and updatePosition() is not run.
CustomCallOutBox::CustomCallOutBox (juce::Component& contentToShow, juce::Point<float> target)
    : content (contentToShow), targetPoint (target), contentFillsBox (true)
{
    addAndMakeVisible (content);
}

CustomCallOutBox& CustomCallOutBox::launchAsynchronously (std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                                          juce::Component* parent)
{
    jassert (content != nullptr);
    // The callback owns content and box, and the modal manager deletes the callback when the modal
    // state ends. That is why the box is not deleted on dismissal, the false below, and why the
    // returned reference is good only until then.
    auto* callback = new Callback (std::move (content), area, parent);
    auto& box = callback->callout;
    box.setVisible (true);
    box.enterModalState (true, callback, false);
    callback->startTimer (200);
    return box;
}

float CustomCallOutBox::contentScale() const
{
    if (!content.isTransformed())
        return 1.0f;
    // The determinant is the area factor: at 1.5 times it is 2.25, and its root is 1.5. A rotation
    // does not disturb it.
    return std::sqrt (std::abs (content.getTransform().getDeterminant()));
}

int CustomCallOutBox::getBorderSize() const
{
    int border = 0;
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        border = lf->getCallOutBoxBorderSize (*this);
    return juce::jmax (border, (int) arrowSize);
}

void CustomCallOutBox::updatePosition (juce::Rectangle<int> areaToPointTo, juce::Rectangle<int> areaToFitIn)
{
    targetArea = areaToPointTo;
    availableArea = areaToFitIn;

    const float s = contentScale();
    const int B = getBorderSize();
    const auto contentInParent = content.getBoundsInParent();
    const int g = (int) (2.0f * s * (margin + (float) B));
    const int newW = contentInParent.getWidth() + g, newH = contentInParent.getHeight() + g;

    const int hw = newW / 2, hh = newH / 2;
    const float hwReduced = (float) hw - 2.0f * (float) B * s;
    const float hhReduced = (float) hh - 2.0f * (float) B * s;
    const float arrowIndent = ((float) B - arrowSize) * s;

    const int x = targetArea.getX(), y = targetArea.getY(), w = targetArea.getWidth(), h = targetArea.getHeight();
    const int cx = x + w / 2, cy = y + h / 2;
    using P = juce::Point<float>;
    // Arrow tips in the order below, right, left, above. A target at 100, 50 of 40 by 20 gives
    // (120, 70), (140, 60), (100, 60) and (120, 50).
    const P tips[4] = {
        { (float) cx, (float) (y + h) }, { (float) (x + w), (float) cy }, { (float) x, (float) cy }, { (float) cx, (float) y }
    };
    const float fhw = (float) hw, fhh = (float) hh;
    // For each tip, the line on which the centre of the box may lie with its arrow still reaching
    // the tip.
    const juce::Line<float> lines[4] = { { tips[0] + P (-hwReduced, fhh - arrowIndent), tips[0] + P (hwReduced, fhh - arrowIndent) },
                                         { tips[1] + P (fhw - arrowIndent, -hhReduced), tips[1] + P (fhw - arrowIndent, hhReduced) },
                                         { tips[2] + P (-(fhw - arrowIndent), -hhReduced), tips[2] + P (-(fhw - arrowIndent), hhReduced) },
                                         { tips[3] + P (-hwReduced, -(fhh - arrowIndent)),
                                           tips[3] + P (hwReduced, -(fhh - arrowIndent)) } };

    // The centre must stay half a box inside the available area for the whole box to fit.
    const auto centreArea = availableArea.reduced (hw, hh).toFloat();
    const P targetCentre ((float) cx, (float) cy);

    float nearest = 1.0e9f;
    juce::Point<int> position = getPosition();
    for (int i = 0; i < 4; ++i)
    {
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (lines[i].getStart()),
                                             centreArea.getConstrainedPoint (lines[i].getEnd()));
        const auto p = constrained.findNearestPointTo (targetCentre);
        float d = p.getDistanceFrom (tips[i]);
        // A side whose line misses that area is pushed behind the others; 1000 outweighs ordinary
        // distances. On a tie the earlier side wins.
        if (!centreArea.intersects (lines[i]))
            d += 1000.0f;
        if (d < nearest)
        {
            nearest = d;
            targetPoint = tips[i];
            position = { (int) (p.x - fhw), (int) (p.y - fhh) };
        }
    }

    setBounds (position.x, position.y, newW, newH);
}

// The command arrives as a later message, so the box stays modal until the current event is over.
void CustomCallOutBox::dismiss() { postCommandMessage (dismissCommandId); }

void CustomCallOutBox::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()))
        lf->drawCallOutBoxBackground (*this, g, outline, background);
}

void CustomCallOutBox::resized()
{
    const int inset = getBorderSize() + (int) margin;
    if (contentFillsBox)
        content.setBounds (getLocalBounds().reduced (inset));
    else
        content.setTopLeftPosition (inset, inset);
    refreshPath();
}

void CustomCallOutBox::moved() { refreshPath(); }

void CustomCallOutBox::childBoundsChanged (juce::Component*)
{
    // resized() moves the content and so comes back here. This settles, because the new size
    // depends on the content's size and not on its place, and the second setBounds() changes
    // nothing.
    if (!contentFillsBox)
        updatePosition (targetArea, availableArea);
}

bool CustomCallOutBox::hitTest (int x, int y) { return outline.contains ((float) x, (float) y, 1.0f); }

void CustomCallOutBox::inputAttemptWhenModal()
{
    const auto mouse = juce::Desktop::getMousePosition();
    // targetArea is in the parent's coordinates, so the screen position of the mouse is converted
    // before the comparison.
    const auto inParent = getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (nullptr, mouse) : mouse;
    if (dismissalMouseClicksAreAlwaysConsumed || targetArea.contains (inParent))
    {
        // Consumed: the control that opened the box is not pressed again.
        dismiss();
        return;
    }
    // Ended at once, so the click that came here goes on to the component under it.
    exitModalState (0);
    setVisible (false);
}

void CustomCallOutBox::handleCommandMessage (int commandId)
{
    if (commandId != dismissCommandId)
        return;
    // The modal manager deletes the callback, and the box in it, in a later message; the box may
    // still be used here.
    exitModalState (0);
    setVisible (false);
}

bool CustomCallOutBox::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    inputAttemptWhenModal();
    return true;
}

void CustomCallOutBox::refreshPath()
{
    repaint();
    // Cleared with the outline, so no picture of the old shape is left for the look and feel.
    background = {};
    outline.clear();

    const float s = contentScale();
    const float gap = margin * s;
    auto body = content.getBounds().toFloat();
    if (content.isTransformed())
        body = body.transformedBy (content.getTransform());
    body = body.expanded (gap);
    body.setSize (juce::jmax (0.0f, body.getWidth()), juce::jmax (0.0f, body.getHeight()));

    // Square corners: a corner size of 0 keeps the bubble a plain rectangle with its arrow.
    outline.addBubble (body, getLocalBounds().toFloat(), targetPoint - getPosition().toFloat(), 0.0f, arrowSize * s * 0.7f);
    outline.setUsingNonZeroWinding (true);
}

//==============================================================================
CustomCallOutBox::Callback::Callback (std::unique_ptr<juce::Component> shown, juce::Rectangle<int> area, juce::Component* parent)
    : content (std::move (shown)), callout (*content, area, parent)
{
}

// Runs every 200 milliseconds, so the box closes up to about that long after the user has switched
// programs.
void CustomCallOutBox::Callback::timerCallback()
{
    if (ForegroundWindowProbe::current().foregroundBelongsToOtherProcess())
        callout.dismiss();
}
