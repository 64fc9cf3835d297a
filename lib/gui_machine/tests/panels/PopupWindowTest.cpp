/*
 * Tests for the two kinds of modal pop-up: a desktop overlay around a content component and a
 * call-out box with an arrow pointing at a button. A pop-up closes on escape, on a click
 * elsewhere, or when a repeated check finds another application in front. Closing hides it either
 * at once or through a posted command, and its deletion follows later from the message loop. The
 * tests therefore track the content's destructor through a flag and wait for it before that flag
 * goes out of scope. The foreground check goes through a replaceable global probe, which lets the
 * tests decide its answer.
 */
#include <gtest/gtest.h>

#include "GuiTestEnvironment.h"
#include "PanelsTestSupport.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/ForegroundWindowProbe.h"
#include "gui_machine/QuickModal.h"

using juce::Rectangle;

namespace
{
// Installs itself as the global probe for its lifetime, so it must exist before a pop-up is
// launched and until that pop-up is gone. Counting the calls lets a test wait until the pop-up has
// really looked.
struct FakeForeground : ForegroundWindowProbe
{
    FakeForeground() { setCurrent (this); }
    ~FakeForeground() override { setCurrent (nullptr); }
    bool foregroundBelongsToOtherProcess() override
    {
        ++checks;
        return otherProcess;
    }
    bool otherProcess = false;
    int checks = 0;
};

/** The desktop's own probe, counting the pop-ups' checks. */
struct CountingDesktopProbe : ForegroundWindowProbe
{
    // The initialiser fetches the desktop's probe before the body installs this one. In the other
    // order the reference would point to this object and the forwarded call would recurse without
    // end.
    CountingDesktopProbe() : desktop (ForegroundWindowProbe::current()) { setCurrent (this); }
    ~CountingDesktopProbe() override { setCurrent (nullptr); }
    bool foregroundBelongsToOtherProcess() override
    {
        ++checks;
        return desktop.foregroundBelongsToOtherProcess();
    }
    ForegroundWindowProbe& desktop;
    int checks = 0;
};

/** Content that reports its deletion. */
struct Content : juce::Component
{
    Content (bool& d, int w, int h) : deleted (d) { setSize (w, h); }
    ~Content() override { deleted = true; }
    // Refers to a flag of the test or fixture, which must outlive the content.
    bool& deleted;
};

const juce::KeyPress escape (juce::KeyPress::escapeKey);

TEST (QuickModal, HitShapeFollowsTheContentScale)
{
    juce::Component content;
    content.setSize (50, 30);
    QuickModal overlay (content, { 100, 100, 200, 150 });
    EXPECT_TRUE (overlay.isOnDesktop());
    EXPECT_TRUE (overlay.isAlwaysOnTop());
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_EQ (content.getPosition(), juce::Point<int> (4, 4));
    // The shape hugs the content with a margin of 4 on each side, 50 + 8 by 30 + 8, although the
    // window itself is 200 x 150. Points beyond it do not hit.
    EXPECT_EQ (overlay.getShape().getBounds(), Rectangle<float> (0, 0, 58, 38));
    EXPECT_TRUE (overlay.hitTest (1, 1));
    EXPECT_FALSE (overlay.hitTest (100, 100)); // passes through

    content.setTransform (juce::AffineTransform::scale (2.0f));
    // Recomputes the shape for the new transform before it is read.
    overlay.resized();
    // Content bounds (8, 8, 100, 60) in the overlay, the margin scaled to 8.
    EXPECT_EQ (overlay.getShape().getBounds(), Rectangle<float> (0, 0, 116, 76));
    content.setTransform ({});
}

struct LaunchedQuickModal : ::testing::Test
{
    LaunchedQuickModal()
    {
        // Nothing here deletes the callback: it goes away with the modal state, along with the
        // content it was given. Both raw pointers are valid only until the flag turns true.
        callback = new QuickModalCallback (std::make_unique<Content> (deleted, 120, 60), { 200, 200, 128, 68 });
        overlay = &callback->getOverlay();
    }
    ~LaunchedQuickModal() override
    {
        // Once the content is deleted the overlay pointer must not be touched. Otherwise the
        // overlay is closed here, and the wait lets ~Content write to the flag while the fixture
        // still holds it.
        if (!deleted)
            overlay->exitModalState (0);
        waitUntil ([&] { return deleted; });
    }
    // Declared first and so destroyed last, after the destructor has waited for the overlay to go.
    FakeForeground foreground;
    bool deleted = false;
    QuickModalCallback* callback = nullptr;
    QuickModal* overlay = nullptr;
};

TEST_F (LaunchedQuickModal, EscapeClosesAndTheManagerDeletesEverything)
{
    EXPECT_TRUE (overlay->isCurrentlyModal());
    EXPECT_TRUE (overlay->isVisible());
    // Keys other than escape are reported as unhandled and leave the overlay open.
    EXPECT_FALSE (overlay->keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (overlay->keyPressed (escape));
    // Hiding happens inside the key handler; the deletion needs the message loop.
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
}

TEST_F (LaunchedQuickModal, ClickOutsideClosesAtOnce)
{
    overlay->handleCommandMessage (1234); // other commands are ignored
    EXPECT_TRUE (overlay->isVisible());
    // Stands for a click elsewhere, which JUCE reports to the modal component through this call.
    overlay->inputAttemptWhenModal();
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_FALSE (overlay->isCurrentlyModal());
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
}

TEST_F (LaunchedQuickModal, AnotherApplicationInFrontClosesIt)
{
    // Two checks with this process in front: stays.
    EXPECT_TRUE (waitUntil ([&] { return foreground.checks >= 2; }));
    EXPECT_FALSE (deleted);
    EXPECT_TRUE (overlay->isVisible());
    foreground.otherProcess = true;
    EXPECT_TRUE (waitUntil ([&] { return deleted; }, 1000));
}

TEST (QuickModalOnTheDesktop, StaysOpenWhileNoOtherProcessIsInFront)
{
    // The desktop's own probe: this process's window is the only one there.
    bool deleted = false;
    CountingDesktopProbe probe;
    auto* callback = new QuickModalCallback (std::make_unique<Content> (deleted, 80, 40), { 50, 50, 88, 48 });
    EXPECT_TRUE (waitUntil ([&] { return probe.checks >= 2; }));
    EXPECT_FALSE (deleted);
    EXPECT_TRUE (callback->getOverlay().isVisible());
    callback->getOverlay().exitModalState (0);
    // Waits so that the content is destroyed before the local flag and probe are.
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
}

//==============================================================================
struct ParentWindow : ::testing::Test
{
    ParentWindow()
    {
        parent.setBounds (0, 0, 800, 600);
        parent.addToDesktop (0);
        parent.setVisible (true);
    }
    ~ParentWindow() override { parent.removeFromDesktop(); }
    juce::Component parent;
};

TEST_F (ParentWindow, CallOutSizeContentOffsetAndPlacementAboveAButtonNearTheBottom)
{
    juce::Component content;
    content.setSize (200, 100);
    CustomCallOutBox box (content, { 300, 500, 40, 20 }, &parent);
    EXPECT_EQ (box.getParentComponent(), &parent);
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getBorderSize(), 20);
    // The size is the content plus 4 margin and 20 border on each side: 200 + 48 by 100 + 48.
    // Centred on the button, x is 320 - 124 = 196.
    EXPECT_EQ (box.getBounds(), Rectangle<int> (196, 356, 248, 148));
    EXPECT_EQ (content.getBounds(), Rectangle<int> (24, 24, 200, 100));
    EXPECT_EQ (box.getTargetPoint(), juce::Point<float> (320, 500)); // the arrow on the lower side
    // The bubble's body is the content with the margin; the arrow reaches down to the button.
    EXPECT_TRUE (box.hitTest (124, 70));
    // (124, 140) lies in the arrow below the body, while (10, 140) is at the same height but
    // beside it.
    EXPECT_TRUE (box.hitTest (124, 140));
    EXPECT_FALSE (box.hitTest (10, 140));
    // 356 + 144 = 500, so the arrow's tip touches the top of the button. The box's own bounds
    // reach 4 pixels further.
    EXPECT_NEAR (box.getOutline().getBounds().getBottom(), 144.0f, 0.01f);

    // A content that changes size re-places the box.
    content.setSize (100, 50);
    EXPECT_EQ (box.getWidth(), 148);
    EXPECT_EQ (box.getTargetPoint(), juce::Point<float> (320, 500));
}

TEST_F (ParentWindow, CallOutPlacementTable)
{
    struct Case
    {
        // The button, the area the box should stay in, and the bounds and arrow tip expected from
        // them.
        Rectangle<int> target, fit, expectedBounds;
        juce::Point<float> expectedTip;
    };
    // In the first row the tip is the middle of the button's right side, (20, 300); the box starts
    // 4 before it at x = 16 and is centred at y = 300 - 74 = 226. In the last row the area is
    // smaller than the box, which therefore ends up at its top left corner.
    const Case cases[] = {
        // near the left edge: arrow to the left, the box to the right of the button
        { { 0, 280, 20, 40 }, { 0, 0, 800, 600 }, { 16, 226, 248, 148 }, { 20, 300 } },
        // near the top: arrow up, the box below
        { { 380, 0, 40, 20 }, { 0, 0, 800, 600 }, { 276, 16, 248, 148 }, { 400, 20 } },
        // nothing fits: shown all the same on the candidate of the smallest penalised distance
        { { 40, 40, 20, 20 }, { 0, 0, 100, 100 }, { 0, 0, 248, 148 }, { 60, 50 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.toString());
        juce::Component content;
        content.setSize (200, 100);
        CustomCallOutBox box (content, c.target, &parent);
        // Places the box again with the case's own area in place of the one the constructor used.
        box.updatePosition (c.target, c.fit);
        EXPECT_EQ (box.getBounds(), c.expectedBounds);
        EXPECT_EQ (box.getTargetPoint(), c.expectedTip);
    }
}

TEST_F (ParentWindow, ScaledContentScalesTheBorderAndArrow)
{
    juce::Component content;
    content.setSize (100, 50);
    // The factor applies to the margin and arrow too, so each side adds 48 instead of 24.
    content.setTransform (juce::AffineTransform::scale (2.0f));
    CustomCallOutBox box (content, { 300, 300, 40, 20 }, &parent);
    // 200 x 100 in the parent's space plus 2 x 2 x (4 + 20)
    EXPECT_EQ (box.getWidth(), 296);
    EXPECT_EQ (box.getHeight(), 196);
}

struct LaunchedCallOut : ParentWindow
{
    // The box deletes itself after it is dismissed, so the reference must not be used once the
    // flag is true.
    CustomCallOutBox& launch (Rectangle<int> target)
    {
        return CustomCallOutBox::launchAsynchronously (std::make_unique<Content> (deleted, 120, 40), target, &parent);
    }
    ~LaunchedCallOut() override
    {
        // Only waits and does not close the box, so each test has to dismiss it. This runs before
        // the base class takes the parent off the desktop.
        waitUntil ([&] { return deleted; });
    }
    FakeForeground foreground;
    bool deleted = false;
};

TEST_F (LaunchedCallOut, EscapeActsAsAClick)
{
    auto& box = launch ({ 5000, 5000, 10, 10 }); // the pointer is never on this target
    EXPECT_TRUE (box.isCurrentlyModal());
    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('x')));
    EXPECT_TRUE (box.keyPressed (escape));
    EXPECT_FALSE (box.isVisible()); // not on the target: closed at once
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));

    // The second box reports into the same flag, which has to be cleared or the next wait would
    // end at once.
    deleted = false;
    auto& consumed = launch ({ 5000, 5000, 10, 10 });
    // Must be set before the key arrives, since it decides between hiding at once and posting the
    // dismissal.
    consumed.dismissalMouseClicksAreAlwaysConsumed = true;
    EXPECT_TRUE (consumed.keyPressed (escape));
    EXPECT_TRUE (consumed.isVisible()); // closed by the posted dismiss command
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
}

TEST_F (LaunchedCallOut, ClickOutsideHidesAtOnceConsumedClickLater)
{
    auto& box = launch ({ 5000, 5000, 10, 10 });
    box.inputAttemptWhenModal();
    EXPECT_FALSE (box.isVisible());
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));

    deleted = false;
    auto& consumed = launch ({ 5000, 5000, 10, 10 });
    consumed.dismissalMouseClicksAreAlwaysConsumed = true;
    consumed.inputAttemptWhenModal();
    // Still visible because the dismissal has only been posted; it takes effect in the wait below.
    EXPECT_TRUE (consumed.isVisible());
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
}

TEST_F (LaunchedCallOut, ClickOnTheOpeningButtonIsConsumed)
{
    const Rectangle<int> button (300, 500, 40, 20);
    auto& box = launch (button);
    // The box compares the real pointer position with its target, so the pointer has to be moved
    // onto the button first.
    juce::Desktop::setMousePosition (parent.localPointToGlobal (button.getCentre()));
    box.inputAttemptWhenModal();
    // Dismissed through the posted command, so the click never reaches the button.
    EXPECT_TRUE (box.isVisible());
    EXPECT_TRUE (waitUntil ([&] { return deleted; }));
    // The pointer belongs to the whole desktop, so it is moved off the button for the tests that
    // follow.
    juce::Desktop::setMousePosition ({ 5, 5 });
}

TEST_F (LaunchedCallOut, AnotherApplicationInFrontClosesIt)
{
    launch ({ 300, 300, 20, 20 });
    // Two checks with this process in front show that the repeated check alone does not close the
    // box.
    EXPECT_TRUE (waitUntil ([&] { return foreground.checks >= 2; }));
    EXPECT_FALSE (deleted);
    foreground.otherProcess = true;
    EXPECT_TRUE (waitUntil ([&] { return deleted; }, 1000));
}
} // namespace
