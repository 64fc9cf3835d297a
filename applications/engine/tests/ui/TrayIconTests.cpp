/*
 * Checks the tray icon by feeding it device rows, clicks, menu results and timer ids by hand, then
 * reading what it asked the outside world to do. The fixture passes its recorders in through
 * TrayIcon::Seams, so a requested timer is only noted down and a test runs timerCallback itself
 * with the id it wants. The update check works on its own thread, which is why the timer lists sit
 * behind a mutex and why that test waits for results instead of reading them at once.
 */
#include "UiTestSupport.h"

#include "support/FakeGlobalPreferences.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace uitest;
using S = EngineDeviceStatus;

namespace
{
class Preferences : public tltest::FakeGlobalPreferences
{
public:
    bool getCheckForUpdates() override { return check; }
    bool check = true;
};

const juce::String balloonTitle = "Tandemlink Engine notification";

struct TrayFixture : public ::testing::Test
{
    // The preference is set before the tray is built, because a tray built with checks off is
    // expected to ask for no timer at all. The seams capture this and point at the fixture's
    // members, so the tray must not outlive the fixture; a local unique_ptr in the test body meets
    // that.
    std::unique_ptr<TrayIcon> makeTray (bool checkForUpdates = true, std::string endpoint = "https://updates.test/products.json")
    {
        preferences.check = checkForUpdates;
        TrayIcon::Seams seams;
        seams.native = &native;
        seams.startTimer = [this] (int id, int ms)
        {
            const std::lock_guard<std::mutex> l (timersLock);
            timers.push_back ({ id, ms });
        };
        seams.stopTimer = [this] (int id)
        {
            const std::lock_guard<std::mutex> l (timersLock);
            stopped.push_back (id);
        };
        // Each client made here shares the one record in http, so a test can set the answer and
        // read the addresses although the client itself is handed over.
        seams.makeHttpClient = [this] { return std::make_unique<RecordingHttpClient> (http); };
        seams.requestQuit = [this] { ++quits; };
        // Does nothing, so that no test opens a real browser.
        seams.panelActions.openUrl = [] (const juce::URL&) {};
        return std::make_unique<TrayIcon> (preferences, std::move (endpoint), seams);
    }

    // Clears the record before refreshing, so the expectations that follow see only what this one
    // refresh produced. What clear() leaves alone, such as the questions asked, carries over.
    void show (TrayIcon& tray, const std::vector<ConnectedDeviceInfo>& rows)
    {
        native.clear();
        tray.setDevices (rows);
        tray.refresh();
    }

    Preferences preferences;
    RecordingTrayNative native;
    std::shared_ptr<RecordingHttpClient::Shared> http = std::make_shared<RecordingHttpClient::Shared>();
    /** The timers started so far; the update check's thread starts one too. */
    std::vector<std::pair<int, int>> startedTimers()
    {
        const std::lock_guard<std::mutex> l (timersLock);
        return timers;
    }
    // Drops the timers requested while the tray was being built, so that a later front() or
    // whole-list comparison starts from empty.
    void clearTimers()
    {
        const std::lock_guard<std::mutex> l (timersLock);
        timers.clear();
    }

    // Guards timers and stopped.
    std::mutex timersLock;
    std::vector<std::pair<int, int>> timers;
    std::vector<int> stopped;
    int quits = 0;
};
} // namespace

// Takes one tray through a chain of states. Each step depends on the one before it, because the
// balloon and the re-adding of the icon answer to a change, not to the state alone.
TEST_F (TrayFixture, StateImageTooltipAndFaultBalloonFollowTheRows)
{
    auto tray = makeTray();
    show (*tray, {});
    EXPECT_EQ (native.variants, (std::vector<int> { 0 }));
    EXPECT_EQ (native.tooltips, (std::vector<juce::String> { "Engine: Idle" }));
    EXPECT_TRUE (native.balloons.empty());

    show (*tray, { row ("Studio", S::Idle) });
    EXPECT_EQ (native.variants, (std::vector<int> { 0 }));

    show (*tray, { row ("Studio", S::CommunicationFault) });
    EXPECT_EQ (native.variants, (std::vector<int> { -1, 3 })); // removed and added again
    EXPECT_EQ (native.tooltips, (std::vector<juce::String> { "Engine: Fault" }));
    // The number of faulty devices rose from 0 to 1, which brings one balloon.
    ASSERT_EQ (native.balloons.size(), 1u);
    EXPECT_EQ (native.balloons[0].title, balloonTitle);
    EXPECT_EQ (native.balloons[0].text,
               "A fault occured while communicating with \"Studio\". \nPlease reconnect the USB cable or restart the device.");

    // The fault moves to another device: the count is unchanged.
    show (*tray, { row ("Studio", S::Idle), row ("Other", S::LatencyMeasurementTimeout) });
    // One fault before and one after: the icon is set again without the -1 of a removal, and no
    // balloon appears even though a different device is now at fault.
    EXPECT_EQ (native.variants, (std::vector<int> { 3 }));
    EXPECT_TRUE (native.balloons.empty());

    show (*tray, { row ("Studio", S::Streaming), row ("Other", S::Idle) });
    // Leaving the fault state removes and re-adds the icon just as entering it did, but a falling
    // count shows no balloon.
    EXPECT_EQ (native.variants, (std::vector<int> { -1, 0 }));
    EXPECT_EQ (native.tooltips, (std::vector<juce::String> { "Engine: Active" }));
    EXPECT_TRUE (native.balloons.empty());

    tray->setUseLightIcon (true);
    show (*tray, {});
    // The light icon turns the idle variant 0 into 1. There is no -1 here, as neither the old
    // state nor the new one is a fault.
    EXPECT_EQ (native.variants, (std::vector<int> { 1 }));
    EXPECT_EQ (native.tooltips, (std::vector<juce::String> { "Engine: Idle" }));
}

TEST (TrayBalloon, SentencesPerFaultAndReconnectAdvice)
{
    struct Case
    {
        std::vector<ConnectedDeviceInfo> rows;
        juce::String text;
    };
    // Healthy rows such as B in the first case add no sentence, and no faults at all give an empty
    // text. The reconnect advice appears for the second case's faults but not for the first's, and
    // is plural for two devices where the single fault in the test above has "cable" and "device".
    // A name that already carries quotes is not quoted twice.
    const Case cases[] = {
        { { row ("A", S::IncompatibleFirmwareVersion), row ("B", S::Idle), row ("C", S::LatencyMeasurementResultAboveLimit) },
          "The firmware in \"A\" is incompatible. Please update to a suitable version. \nThe measured latency is too high for \"C\". \n" },
        { { row ("A", S::LatencyMeasurementTimeout), row ("\"B\"", S::LatencyMeasurementInconsistentResults) },
          "Latency measurement failed for \"A\". \nUnreliable latency measurement result for \"B\". \n"
          "Please reconnect the USB cables or restart the devices." },
        { { row ("A", S::Streaming) }, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildFaultBalloonText (c.rows), c.text);
}

TEST_F (TrayFixture, NoticeTextsAreCutInUtf16Units)
{
    EXPECT_EQ (cutToUtf16Units ("abcdef", 4), "abcd");
    EXPECT_EQ (cutToUtf16Units ("abc", 126), "abc");
    const auto emoji = juce::String::fromUTF8 ("ab\xF0\x9F\x8E\xB9"); // a, b and one surrogate pair
    // The emoji takes up units 3 and 4, so a cut at 3 would split the pair; the result falls back
    // to the two letters before it.
    EXPECT_EQ (cutToUtf16Units (emoji, 3), "ab");
    EXPECT_EQ (cutToUtf16Units (emoji, 4), emoji);

    auto tray = makeTray();
    std::vector<ConnectedDeviceInfo> rows;
    // Eight names of 41 characters come to 328 on their own, so the full text is sure to exceed
    // the 254 that the balloon keeps. The text is plain ASCII, so substring, which counts
    // characters, cuts at the same place as a count of UTF-16 units.
    for (int i = 0; i < 8; ++i)
        rows.push_back (row (juce::String::repeatedString ("n", 40) + juce::String (i), S::CommunicationFault));
    show (*tray, rows);
    ASSERT_EQ (native.balloons.size(), 1u);
    EXPECT_EQ (native.balloons[0].text, buildFaultBalloonText (rows).substring (0, 254));
}

TEST_F (TrayFixture, MenuListsTheDevicesAndQuitAsks)
{
    auto tray = makeTray();
    // Flattens a menu into tuples so that a whole menu, order included, can be compared in one
    // expectation.
    auto itemsOf = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::tuple<int, juce::String, bool, bool>> items; // id, text, enabled, separator
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.emplace_back (item.itemID, item.text, item.isEnabled, item.isSeparator);
        }
        return items;
    };
    using Items = std::vector<std::tuple<int, juce::String, bool, bool>>;
    // With no devices the separator is left out too.
    EXPECT_EQ (itemsOf (tray->buildMenu()), (Items { { 4919, "Quit", true, false } }));
    tray->setDevices ({ row ("Studio", S::Idle), row ("Stage", S::Streaming) });
    // Device rows are numbered from 10 in list order and are disabled, so they inform but cannot
    // be picked. The separator reads back as id 0 with empty text.
    EXPECT_EQ (
        itemsOf (tray->buildMenu()),
        (Items { { 10, "Studio", false, false }, { 11, "Stage", false, false }, { 0, "", true, true }, { 4919, "Quit", true, false } }));

    // Neither a device row's id nor 0, which JUCE reports when a menu is dismissed, may lead to
    // the question.
    tray->handleMenuResult (10);
    tray->handleMenuResult (0);
    EXPECT_TRUE (native.questions.empty());
    // Quitting hangs on the answer: a refusal leaves quits at 0, and the same menu result with a
    // yes raises it to 1.
    native.answer = false;
    tray->handleMenuResult (4919);
    EXPECT_EQ (native.questions, (std::vector<juce::String> { "Shut down|Are you sure you want to shut down the Tandemlink Engine?" }));
    EXPECT_EQ (quits, 0);
    native.answer = true;
    tray->handleMenuResult (4919);
    EXPECT_EQ (quits, 1);

    // A right click shows the menu; its result goes through the same path.
    const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier, 0.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, tray.get(), tray.get(), juce::Time::getCurrentTime(), {},
                                  juce::Time::getCurrentTime(), 1, false);
    tray->mouseDown (right);
    // Stops the test here if no callback was stored, since calling an empty std::function throws.
    ASSERT_TRUE (native.menuResult != nullptr);
    // Stands for the user picking Quit. The answer is still yes from above, so the count goes from
    // 1 to 2.
    native.menuResult (4919);
    EXPECT_EQ (quits, 2);
}

TEST_F (TrayFixture, UpdateCheckScheduleAndNotice)
{
    {
        auto off = makeTray (false);
        EXPECT_TRUE (startedTimers().empty()); // no check during this run
    }
    clearTimers();
    auto tray = makeTray();
    show (*tray, {});
    // The first check is put off by 60000 ms, one minute, after the start.
    EXPECT_EQ (startedTimers(), (std::vector<std::pair<int, int>> { { 2, 60000 } }));

    http->body = R"({"products":[{"product_name":"Tandemlink","link":"https://zandorix.test/tandemlink",
                     "versions":{"windows":[{"version_name":"2.0.48","download_url":"https://zandorix.test/x.exe"}]}}]})";
    clearTimers();
    // The body has to be set before this call, because from here on the worker may read it.
    tray->timerCallback (TrayIcon::updateCheckTimer);
    // The next check is booked seven days ahead (604800000 ms) before this one reports. front() is
    // used because the worker may already have added its own timer behind it.
    EXPECT_EQ (startedTimers().front(), (std::pair<int, int> { 2, 604800000 }));
    ASSERT_TRUE (tltest::waitUntil ([&] { return !native.balloons.empty(); }));
    EXPECT_EQ (native.balloons[0].title, "A new version of Tandemlink is available!");
    EXPECT_EQ (native.balloons[0].text, "Open Tandemlink Engine to download the installer.");
    auto& strip = tray->getStatusPanel().updateNotification;
    EXPECT_TRUE (strip.isVisible());
    EXPECT_FALSE (strip.isHidden());
    // The strip leads to the product's page, not to the download_url of the version.
    EXPECT_EQ (strip.getUrl().toString (true), "https://zandorix.test/tandemlink");
    EXPECT_EQ (http->snapshot(), (std::vector<std::string> { "https://updates.test/products.json" }));

    // The worker only asks for timer 3 and leaves the checker in place. Deleting a checker waits
    // for its task, so the deletion is left to the timer callback and does not happen inside the
    // task itself.
    ASSERT_TRUE (tltest::waitUntil ([&] { return startedTimers().back() == std::pair<int, int> { 3, 1 }; }));
    EXPECT_TRUE (tray->hasUpdateChecker());
    tray->timerCallback (TrayIcon::disposeCheckerTimer);
    EXPECT_FALSE (tray->hasUpdateChecker());
}

TEST_F (TrayFixture, LeftClickOpensTheSameStatusWindowEachTime)
{
    auto tray = makeTray();
    const juce::MouseEvent left (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, tray.get(), tray.get(), juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(),
                                 1, false);
    clearTimers();
    tray->mouseDown (left);
    // The click does not open the window directly; it books timer 1 after 50 ms, and the window is
    // created in that timer's callback.
    EXPECT_EQ (startedTimers(), (std::vector<std::pair<int, int>> { { 1, 50 } }));
    tray->timerCallback (TrayIcon::openWindowTimer);
    auto* window = tray->getStatusWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), "Engine");
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getContentComponent(), &tray->getStatusPanel());
    EXPECT_EQ (tray->getStatusPanel().getBounds().getWidth(), 446);
    EXPECT_EQ (tray->getStatusPanel().getBounds().getHeight(), 550);

    // Closing only hides the window. The tray keeps it, so the next opening must give back the
    // same pointer, made visible again.
    window->closeButtonPressed();
    EXPECT_FALSE (window->isVisible());
    tray->timerCallback (TrayIcon::openWindowTimer);
    EXPECT_EQ (tray->getStatusWindow(), window);
    EXPECT_TRUE (window->isVisible());
}
