/*
 * Checks the footer bar: its row of notification buttons, the text area with the answer buttons,
 * the logo, the version label and the tooltip line. Notifications go into a NotificationManager,
 * posted messages are delivered, and the tests then read the footer's buttons, selection and text.
 * Answers travel the other way, from a click in the area back to the notification's callback or
 * future. Tests that need the processor's own notices use a started rig, whose clock and power
 * plan query are replaced so that no real waiting or machine setting is involved.
 */
#include "EditorTestEnvironment.h"

#include "gui_harness/XTestInput.h"
#include "gui_shared/FooterBar.h"

#include <set>

namespace tltest
{
namespace
{
using Buttons = Notification::Buttons;
using Response = Notification::Response;
using Type = Notification::Type;

// Builds a notification with a fixed text, captured by value. Whatever the response, the callback
// adds one to the counter if there is one, so the counter must outlive any answer still to come.
std::shared_ptr<Notification> notice (const juce::String& text, Type type, Buttons buttons, int* answers = nullptr)
{
    return std::make_shared<Notification> ([text] { return text; }, type, buttons, false, nullptr,
                                           [answers] (Response)
                                           {
                                               if (answers != nullptr)
                                                   ++*answers;
                                           });
}

// Collects captions of visible buttons into a set, so the comparison ignores their order on screen
// and the hidden answer buttons drop out.
std::set<juce::String> shownButtons (FooterNotificationComponent& area)
{
    std::set<juce::String> names;
    for (auto* c : area.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->isVisible())
            names.insert (b->getButtonText());
    return names;
}

struct Footer
{
    Footer()
    {
        footer.setBounds (0, 0, 1200, FooterBar::height);
        EXPECT_TRUE (deliverPostedMessages());
    }
    // Returns after the posted update has run, so callers can read the footer straight away.
    void add (std::shared_ptr<Notification> n)
    {
        manager.addNotification (n, true);
        EXPECT_TRUE (deliverPostedMessages());
    }
    // Position of the first toggled button in the row, or -1 if none is toggled.
    int selected() const
    {
        const auto& buttons = footer.getNotificationButtons();
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->getToggleState())
                return (int) i;
        return -1;
    }
    // Declared before the footer, which is constructed from it and so is also destroyed before it.
    NotificationManager manager;
    FooterBar footer { manager };
};
} // namespace

TEST (FooterBar, LaysOutLogoVersionAndNotificationButtons)
{
    Footer f;
    // The logo starts at x = 1064 and ends at 1176, leaving 24 pixels free on the right.
    EXPECT_EQ (f.footer.logo.getBounds(), juce::Rectangle<int> (1200 - 136, 0, 112, 40));
    EXPECT_TRUE (f.footer.logo.hasLogo());
    EXPECT_EQ (f.footer.logo.getSite().toString (false), zandorix::ZandorixImageLogoComponent::websiteUrl) << "the maker's site";
    // Runs from 964 to 1064, so the label ends exactly where the logo begins.
    EXPECT_EQ (f.footer.versionLabel.getBounds(), juce::Rectangle<int> (1200 - 236, 0, 100, 40));
    EXPECT_EQ (f.footer.versionLabel.getText(), "Version 2.0.47.1");
    // This gives r = 844, so the area is 764 wide and spans x from 12 to 776. The tooltip label
    // shares that span but starts 4 pixels lower and is 4 shorter, so both end at y = 40.
    const int r = 1200 - 356;
    EXPECT_EQ (f.footer.getNotificationArea().getBounds(), juce::Rectangle<int> (12, 0, r - 80, 40));
    EXPECT_EQ (f.footer.tooltipLabel.getBounds(), juce::Rectangle<int> (12, 4, r - 80, 36));

    f.add (notice ("a", Type::Info, Buttons::Ok));
    f.add (notice ("b", Type::Warning, Buttons::Ok));
    f.add (notice ("c", Type::Warning, Buttons::Ok));
    const auto& buttons = f.footer.getNotificationButtons();
    ASSERT_EQ (buttons.size(), 3u);
    // A step of 56 is a 52 pixel button plus a gap of 4: the three start at x = 12, 68 and 124.
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (12 + 56 * (int) i, 4, 52, 12)) << i;

    // A footer too narrow for anything keeps every piece at zero width, never negative.
    f.footer.setSize (100, 10);
    // At a width of 100 the usual logo position, width minus 136, would be -36; it is held at 0.
    EXPECT_GE (f.footer.getNotificationArea().getWidth(), 0);
    EXPECT_EQ (f.footer.logo.getX(), 0);
}

TEST (FooterBar, ResponseSetsShowTheirAnswerButtons)
{
    // OkCancel shows just "Ok", while YesNoCancel does show its "Cancel". The cast value 9 leaves
    // the text standing without a button.
    const struct
    {
        Buttons buttons;
        std::set<juce::String> shown;
    } cases[] = {
        { Buttons::none, {} },
        { Buttons::Ok, { "Ok" } },
        { Buttons::OkCancel, { "Ok" } },
        { Buttons::YesNo, { "Yes", "No" } },
        { Buttons::YesNoCancel, { "Cancel", "Yes", "No" } },
        { Buttons::Close, { "Close" } },
        { Buttons::Dismiss, { "Dismiss" } },
        { (Buttons) 9, {} },
    };
    for (const auto& c : cases)
    {
        // A new footer for each case, so no earlier notice can hold the selection.
        Footer f;
        f.add (notice ("text", Type::Info, c.buttons));
        auto& area = f.footer.getNotificationArea();
        EXPECT_EQ (shownButtons (area), c.shown) << (int) c.buttons;
        EXPECT_EQ (area.text.getText(), "text");
        for (auto* child : area.getChildren())
            if (auto* b = dynamic_cast<ActionButton*> (child); b != nullptr && b->isVisible())
            {
                // Six pixels above, 28 of button and six below fill the height of 40.
                EXPECT_EQ (b->getY(), 6);
                EXPECT_EQ (b->getHeight(), 40 - 12);
                EXPECT_GE (b->getX(), 4);
            }
    }
}

TEST (FooterBar, TypesGiveColoursCaptionsAndTextColour)
{
    // Types are plain integers here so that the table can hold 7 too, which is treated like 2 and
    // 3. Types 0 and 1 use one colour for both button and text; the others pair a grey button with
    // the light text colour of type 1.
    const struct
    {
        int type;
        juce::uint32 colour;
        juce::uint32 textColour;
    } cases[] = {
        { 0, 0xffdf575d, 0xffdf575d }, { 1, 0xfff0f0f0, 0xfff0f0f0 }, { 2, 0xff646464, 0xfff0f0f0 },
        { 3, 0xff646464, 0xfff0f0f0 }, { 7, 0xff646464, 0xfff0f0f0 },
    };
    for (const auto& c : cases)
    {
        Footer f;
        f.add (notice ("x", (Type) c.type, Buttons::Ok));
        ASSERT_EQ (f.footer.getNotificationButtons().size(), 1u) << c.type;
        EXPECT_EQ (f.footer.getNotificationButtons()[0]->colour.getARGB(), c.colour) << c.type;
        EXPECT_EQ (f.footer.getNotificationArea().text.findColour (SmallLabel::textColourId).getARGB(), c.textColour) << c.type;
    }

    // Without a text function the line says so.
    Footer f;
    // The response callback is null too, so this notification carries neither a text source nor a
    // handler.
    f.add (std::make_shared<Notification> (Notification::TextFunction(), Type::Error, Buttons::Ok, false, nullptr, nullptr));
    EXPECT_EQ (f.footer.getNotificationArea().text.getText(), "ERROR");
}

TEST (FooterBar, SelectionKeepsItsPositionAndAnAnswerCountsOnce)
{
    Footer f;
    // One counter per notification, so the test can tell which of them was answered and how often.
    int answers[3] = {};
    std::shared_ptr<Notification> n[3];
    for (int i = 0; i < 3; ++i)
    {
        // All three are alike in type and buttons, so none outranks another: they keep their order
        // of arrival and the first stays selected.
        n[i] = notice (juce::String (i), Type::Warning, Buttons::Dismiss, &answers[i]);
        f.add (n[i]);
    }
    ASSERT_EQ (f.footer.getNotificationButtons().size(), 3u);
    EXPECT_EQ (f.selected(), 0);

    f.footer.getNotificationButtons()[1]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (f.selected(), 1);
    auto& area = f.footer.getNotificationArea();
    EXPECT_EQ (area.getShownNotification(), n[1]);

    // Answering removes the middle button, and the selection stays with the position, not with the
    // notification: n[2] moves from index 2 to 1 and becomes the shown one.
    area.getButton (Response::Dismiss).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (answers[1], 1);
    ASSERT_EQ (f.footer.getNotificationButtons().size(), 2u);
    EXPECT_EQ (f.selected(), 1) << "the former third takes the second place";
    EXPECT_EQ (area.getShownNotification(), n[2]);
    EXPECT_EQ (area.text.getText(), "2");

    // The dismissed one answered again (its flag cleared) does nothing.
    area.showNotification (n[1]);
    area.getButton (Response::Dismiss).triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (answers[1], 1);

    // Dismissed on the notification itself, not through the area; the footer has to follow that
    // path as well and end up with no buttons and no text.
    n[0]->dismiss();
    n[2]->dismiss();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (f.footer.getNotificationButtons().empty());
    EXPECT_EQ (area.text.getText(), "");
    EXPECT_TRUE (shownButtons (area).empty());
}

TEST (FooterBar, StandingNoticesShowWhenTheFooterIsBuiltAndTheMostImportantIsSelected)
{
    // Notices in the manager's order when the footer is built or while it stands; the row puts an
    // error, a question and a notice about the instrument before advice about the machine (a
    // warning the user may dismiss), and a notice that outranks the selected one takes the selection.
    struct Row
    {
        const char* text;
        Type type;
        Buttons buttons;
    };
    // Notices are listed in order of arrival, the expected row from left to right. In the case of
    // three, "sync", "buffer" and "engine" arrive in turn and the row is the exact reverse, with
    // the error first and the info last.
    const struct
    {
        const char* what;
        bool footerFirst;
        std::vector<Row> notices;
        std::vector<juce::String> row;
    } cases[] = {
        { "one standing notice", false, { { "engine", Type::Error, Buttons::none } }, { "engine" } },
        { "advice, then the instrument's state",
          false,
          { { "power", Type::Warning, Buttons::Dismiss }, { "unplugged", Type::Warning, Buttons::none } },
          { "unplugged", "power" } },
        { "the instrument's state arrives while advice is shown",
          true,
          { { "power", Type::Warning, Buttons::Dismiss }, { "unplugged", Type::Warning, Buttons::none } },
          { "unplugged", "power" } },
        { "an error arrives behind info and advice",
          true,
          { { "sync", Type::Info, Buttons::none },
            { "buffer", Type::Warning, Buttons::Dismiss },
            { "engine", Type::Error, Buttons::none } },
          { "engine", "buffer", "sync" } },
        { "a question before advice",
          false,
          { { "power", Type::Warning, Buttons::Dismiss }, { "replace?", Type::Question, Buttons::YesNo } },
          { "replace?", "power" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Must outlive the footer, which is why it is declared first.
        NotificationManager manager;
        std::unique_ptr<FooterBar> footer;
        // Shared by both orders: run before the notices are added, it tests live insertion; run
        // after them, it tests what a new footer makes of notices that already stand.
        auto build = [&]
        {
            footer = std::make_unique<FooterBar> (manager);
            footer->setBounds (0, 0, 1200, FooterBar::height);
        };
        if (c.footerFirst)
            build();
        for (const auto& n : c.notices)
        {
            manager.addNotification (notice (n.text, n.type, n.buttons), true);
            EXPECT_TRUE (deliverPostedMessages());
        }
        if (!c.footerFirst)
            build();
        EXPECT_TRUE (deliverPostedMessages());

        std::vector<juce::String> row;
        int selected = -1;
        for (const auto& b : footer->getNotificationButtons())
        {
            // Read before the push, the size of the row is the index of the current button.
            if (b->getToggleState())
                selected = (int) row.size();
            row.push_back (b->notification->getText());
        }
        EXPECT_EQ (row, c.row);
        // In all these cases the most important notice is leftmost, so position 0 must be the
        // selected one and its text the one shown.
        EXPECT_EQ (selected, 0);
        EXPECT_EQ (footer->getNotificationArea().text.getText(), c.row.front());
        EXPECT_FALSE (footer->tooltipLabel.isVisible());
    }
}

// The error arrives second yet takes index 0 and the selection, so the user's click on index 1
// goes back to the lesser "unplugged". The "power" advice then lines up behind both and must leave
// that choice alone.
TEST (FooterBar, AChosenNoticeStaysChosenWhenALesserOneArrives)
{
    Footer f;
    f.add (notice ("unplugged", Type::Warning, Buttons::none));
    f.add (notice ("engine", Type::Error, Buttons::none));
    ASSERT_EQ (f.selected(), 0);
    f.footer.getNotificationButtons()[1]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_EQ (f.footer.getNotificationArea().text.getText(), "unplugged");
    f.add (notice ("power", Type::Warning, Buttons::Dismiss));
    EXPECT_EQ (f.selected(), 1);
    EXPECT_EQ (f.footer.getNotificationArea().text.getText(), "unplugged");
}

// The label gets a marker text, and the timer callback is called directly instead of waiting out
// its 1000 ms interval. Whether the marker survives shows if the callback touched the label.
TEST (FooterBar, TooltipMirrorRunsOnlyWithoutNotifications)
{
    Footer f;
    EXPECT_EQ (f.footer.getTimerInterval(), 1000);
    f.footer.tooltipLabel.setText ("stale", juce::dontSendNotification);
    f.add (notice ("a", Type::Info, Buttons::Ok));
    f.footer.timerCallback();
    EXPECT_EQ (f.footer.tooltipLabel.getText(), "stale") << "kept while notifications exist";
    EXPECT_FALSE (f.footer.tooltipLabel.isVisible()) << "the notification text is not covered";
    // With the last notification gone, the next callback overwrites the marker and the label is
    // visible again.
    f.manager.getNotifications()[0]->dismiss();
    EXPECT_TRUE (deliverPostedMessages());
    f.footer.timerCallback();
    EXPECT_EQ (f.footer.tooltipLabel.getText(), "") << "nothing with a tooltip under the mouse";
    EXPECT_TRUE (f.footer.tooltipLabel.isVisible());
    EXPECT_TRUE (f.footer.tooltipLabel.findColour (SmallLabel::backgroundColourId).isTransparent());
}

// Calls mouseUp with a hand-made event and replaces the opener with a counting lambda, so the test
// needs neither a window nor a browser.
TEST (FooterBar, LogoOpensTheConfiguredSiteOnly)
{
    int opened = 0;
    zandorix::ZandorixImageLogoComponent none { juce::String() };
    none.setSiteOpener ([&] (const juce::URL&) { ++opened; });
    none.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &none, &none,
                                    juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (opened, 0) << "no address: nothing opens";

    zandorix::ZandorixImageLogoComponent site ("https://example.invalid/");
    juce::String seen; // the text only: copying a URL copies its empty post data through a null pointer
    site.setSiteOpener (
        [&] (const juce::URL& u)
        {
            ++opened;
            seen = u.toString (false);
        });
    site.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &site, &site,
                                    juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (seen, "https://example.invalid/");
}

TEST (FooterBar, RendersNotificationsAndAnswerButtons)
{
    Footer f;
    f.add (notice ("Instrument not connected", Type::Error, Buttons::Ok));
    f.add (notice ("Replace the kit?", Type::Question, Buttons::YesNoCancel));
    f.add (notice ("Firmware is old", Type::Warning, Buttons::Dismiss));
    // The row runs error, question, advice, so index 1 is the question, and the image shows its
    // three answer buttons.
    f.footer.getNotificationButtons()[1]->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    expectMatchesGolden (RenderHarness::snapshot (f.footer, 1200, 40), "FooterBar");
}

// Takes the whole path with real pointer input: a question put to the processor's manager, a
// footer standing as its own window, a click on Yes, and the answer read from the future. Every
// asynchronous step is waited for before the next one relies on it.
TEST (FooterBar, ProcessorQuestionAnsweredYesByARealClick)
{
    XTestInput input;
    // The test fails, rather than being skipped, where pointer input can't be sent.
    ASSERT_TRUE (input.isAvailable()) << "XTestInput: " << input.whyUnavailable();
    auto rig = startedRig();
    auto& manager = rig->processor().getNotificationManager();
    // Declared after the rig, so it is destroyed first, while the manager it refers to still
    // exists.
    FooterBar footer (manager);
    footer.setBounds (40, 40, 1200, FooterBar::height);
    footer.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    footer.setVisible (true);
    ASSERT_TRUE (waitUntil ([&] { return footer.isShowing(); }, 5000));

    auto question = notice ("Replace the kit?", Type::Question, Buttons::YesNo);
    auto future = manager.showNotification (question);
    ASSERT_NE (future, nullptr);
    // Compares the pointer, not the text: the area must show this very question before its Yes
    // button is used.
    ASSERT_TRUE (waitUntil ([&] { return footer.getNotificationArea().getShownNotification() == question; }, 5000));
    auto& yes = footer.getNotificationArea().getButton (Response::Yes);
    ASSERT_TRUE (yes.isShowing());
    // The pointer's arrival shows that the window is mapped where the click goes.
    input.moveTo (XTestInput::centreOf (yes));
    ASSERT_TRUE (waitUntil ([&] { return yes.isMouseOver(); }, 5000));
    input.click (XTestInput::centreOf (yes));
    // A wait of zero seconds is just a poll, so waitUntil keeps control of the timeout. By the
    // time get() is called the result is ready and it can't block.
    ASSERT_TRUE (waitUntil ([&] { return future->wait_for (std::chrono::seconds (0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ ((int) future->get(), 2);
    // The button leaves the row by its own update, which may come later than the answer, so it
    // gets a wait of its own.
    ASSERT_TRUE (waitUntil (
        [&]
        {
            for (auto& b : footer.getNotificationButtons())
                if (b->notification == question)
                    return false;
            return true;
        },
        5000));
    footer.removeFromDesktop();
}
// Samples the first, a middle and the last column of the top row, as x = 1199 is the last pixel of
// 1200. The pixel below the middle one must differ, so the line there is one pixel high.
TEST (FooterBar, TopLineIsGrey)
{
    Footer f;
    const auto image = RenderHarness::snapshot (f.footer, 1200, 40);
    for (int x : { 0, 600, 1199 })
        EXPECT_EQ (image.getPixelAt (x, 0).getARGB(), 0xff646464u) << x;
    EXPECT_NE (image.getPixelAt (600, 1).getARGB(), 0xff646464u);
}

// Here the footer already exists when the manager is ticked, so the notices have to appear in a
// live row.
TEST (FooterBar, ProcessorsOwnNoticesShowInTheRigFooter)
{
    struct Case
    {
        const char* what;
        bool wireEngine;
        // Brings the rig into the case's state. It returns void because ASSERT_TRUE needs that,
        // and a failed assertion leaves just the lambda: the test goes on and its later checks run
        // as well.
        std::function<void (KorrimEditorRig&)> arrange;
        const char* textStart;
        juce::uint32 colour;
    };
    const Case cases[] = {
        { "no engine", false, [] (KorrimEditorRig&) {}, "Cannot connect to the Tandemlink Engine.", 0xffdf575d },
        { "the paired instrument unplugged", true,
          [] (KorrimEditorRig& rig)
          {
              rig.processor().getPluginState().setBool (StateIds::AutoSelectDeviceEnabled, false);
              EXPECT_TRUE (deliverPostedMessages());
              rig.engine().setDevices ({});
              rig.engine().pushDetached (rig.uid);
              // Waits until the list has dropped the device, so that the manager's tick sees it as
              // gone.
              ASSERT_TRUE (waitUntil ([&] { return !rig.processor().getDeviceClient().getDeviceList()->contains (rig.uid); }, 5000));
          },
          "The paired device is disconnected!", 0xff646464 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KorrimEditorRigOptions options;
        options.wireEngineConnection = c.wireEngine;
        auto rig = startedRig (options);
        auto& p = rig->processor();
        const double created = juce::Time::getMillisecondCounterHiRes();
        // A clock frozen one minute ahead of the rig's start, so anything measured by elapsed time
        // counts as long past without a real wait.
        p.setNotificationClock ([created] { return created + 60000.0; });
        // False keeps the power plan notice out of this test.
        p.setPowerPlanQuery ([] { return false; });
        c.arrange (*rig);

        FooterBar footer (p.getNotificationManager());
        footer.setBounds (0, 0, 1200, FooterBar::height);
        // Ticks the manager by hand instead of waiting for its timer.
        p.getNotificationManager().timerCallback();
        EXPECT_TRUE (deliverPostedMessages());

        std::shared_ptr<Notification> shown;
        // Other notices may stand beside the expected one, so it is found by how its text begins,
        // not by its position.
        for (const auto& b : footer.getNotificationButtons())
            if (b->notification->getText().startsWith (c.textStart))
            {
                shown = b->notification;
                EXPECT_EQ (b->colour.getARGB(), c.colour);
            }
        ASSERT_NE (shown, nullptr) << "no footer button for the notice";
        // The connection notice must be there exactly when the engine is not wired: an unplugged
        // device alone must not be reported as a lost engine.
        bool connectionNotice = false;
        for (const auto& b : footer.getNotificationButtons())
            connectionNotice = connectionNotice || b->notification->getText().startsWith ("Cannot connect to the Tandemlink Engine.");
        EXPECT_EQ (connectionNotice, !c.wireEngine);
    }
}
} // namespace tltest

namespace tltest
{
// The reverse order of the test before: the manager ticks first and the footer is built
// afterwards, so its constructor has to pick up the standing notices and select the right one.
TEST (FooterBar, AnEditorOpenedLateShowsTheProcessorsStandingNoticeFirst)
{
    // The processor's notices already stand (the manager ticked) when the editor's footer is built;
    // the machine's power plan throttles all along.
    struct Case
    {
        const char* what;
        bool wireEngine;
        std::function<void (KorrimEditorRig&)> arrange;
        const char* selectedStart;
    };
    const Case cases[] = {
        { "no engine", false, [] (KorrimEditorRig&) {}, "Cannot connect to the Tandemlink Engine." },
        { "the paired instrument unplugged", true,
          [] (KorrimEditorRig& rig)
          {
              rig.processor().getPluginState().setBool (StateIds::AutoSelectDeviceEnabled, false);
              EXPECT_TRUE (deliverPostedMessages());
              rig.engine().setDevices ({});
              rig.engine().pushDetached (rig.uid);
              ASSERT_TRUE (waitUntil ([&] { return !rig.processor().getDeviceClient().getDeviceList()->contains (rig.uid); }, 5000));
          },
          "The paired device is disconnected!" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KorrimEditorRigOptions options;
        options.wireEngineConnection = c.wireEngine;
        auto rig = startedRig (options);
        auto& p = rig->processor();
        const double created = juce::Time::getMillisecondCounterHiRes();
        p.setNotificationClock ([created] { return created + 60000.0; });
        // True adds the power plan notice, a rival that must not take the first place.
        p.setPowerPlanQuery ([] { return true; });
        c.arrange (*rig);
        p.getNotificationManager().timerCallback();
        EXPECT_TRUE (deliverPostedMessages());

        FooterBar footer (p.getNotificationManager());
        footer.setBounds (0, 0, 1200, FooterBar::height);
        EXPECT_TRUE (deliverPostedMessages());
        const auto& buttons = footer.getNotificationButtons();
        // Asserted, since the checks below index the first and last button; other notices may
        // stand too, so the count is a minimum.
        ASSERT_GE (buttons.size(), 2u) << "the notice and the power plan's";
        EXPECT_TRUE (buttons[0]->getToggleState());
        EXPECT_TRUE (buttons[0]->notification->getText().startsWith (c.selectedStart)) << buttons[0]->notification->getText();
        EXPECT_TRUE (footer.getNotificationArea().text.getText().startsWith (c.selectedStart));
        // Advice about the machine goes behind the notice on the engine or the device, so it is
        // looked for at the end of the row.
        EXPECT_TRUE (buttons.back()->notification->getText().contains ("power plan"));
    }
}
} // namespace tltest
