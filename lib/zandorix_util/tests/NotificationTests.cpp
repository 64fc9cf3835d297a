#include "TestSupport.h"

#include "zandorix/LogCapture.h"
#include "zandorix/NotificationManager.h"

#include <gtest/gtest.h>

#include <thread>

using Response = Notification::Response;
using Buttons = Notification::Buttons;
using Type = Notification::Type;
using TimerResult = Notification::TimerFunctionResult;

namespace
{
juce::int64 fakeNow = 1000;
juce::int64 fakeClock() { return fakeNow; }

class NotificationTest : public ::testing::Test
{
protected:
    void SetUp() override { Notification::setClockForTesting (&fakeClock); }
    void TearDown() override { Notification::setClockForTesting (nullptr); }
};

std::shared_ptr<Notification> notice (Type type, bool persistent = false, Notification::TimerFunction timer = {},
                                      Notification::ResponseFunction response = {})
{
    return std::make_shared<Notification> ([] { return juce::String ("text"); }, type, Buttons::YesNo, persistent, std::move (timer),
                                           std::move (response));
}
} // namespace

TEST_F (NotificationTest, LabelsAndOfferedResponses)
{
    EXPECT_EQ (Notification::getTypeLabel (Type::Error), "Error");
    EXPECT_EQ (Notification::getTypeLabel (Type::Question), "Question");
    EXPECT_EQ (Notification::getTypeLabel (Type::Warning), "Warning");
    EXPECT_EQ (Notification::getTypeLabel (Type::Info), "Info");
    const char* responseLabels[] = { "Ok", "Cancel", "Yes", "No", "Close", "Dismiss" };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (Notification::getResponseLabel (static_cast<Response> (i)), responseLabels[i]);
    const std::pair<Buttons, std::vector<Response>> offered[] = {
        { Buttons::none, {} },
        { Buttons::Ok, { Response::Ok } },
        { Buttons::OkCancel, { Response::Ok, Response::Cancel } },
        { Buttons::YesNo, { Response::Yes, Response::No } },
        { Buttons::YesNoCancel, { Response::Yes, Response::No, Response::Cancel } },
        { Buttons::Close, { Response::Close } },
        { Buttons::Dismiss, { Response::Dismiss } },
    };
    for (const auto& [buttons, responses] : offered)
        EXPECT_EQ (Notification::getResponses (buttons), responses) << static_cast<int> (buttons);

    Notification fixed ("Engine missing", Type::Error, Buttons::Ok, false);
    EXPECT_EQ (fixed.getText(), "Engine missing");
    Notification empty (Notification::TextFunction {}, Type::Info, Buttons::none, false, {}, {});
    EXPECT_EQ (empty.getText(), "ERROR");
}

TEST_F (NotificationTest, QuestionAnsweredNoReachesFunctionFutureAndLeavesTheList)
{
    for (const bool persistent : { false, true })
    {
        SCOPED_TRACE (persistent ? "persistent" : "not persistent");
        NotificationManager manager;
        std::vector<Response> given;
        auto question = notice (Type::Question, persistent, {}, [&] (Response r) { given.push_back (r); });
        auto future = manager.showNotification (question);
        ASSERT_NE (future, nullptr);
        EXPECT_TRUE (question->isVisible());
        EXPECT_EQ (manager.getVisibleNotifications().size(), 1u);

        // A worker thread waits for the answer that the message thread gives.
        Response waited = Response::Ok;
        std::thread worker ([&] { waited = future->get(); });
        question->setResponse (Response::No);
        question->dismiss();
        worker.join();
        EXPECT_EQ (waited, Response::No);
        EXPECT_EQ (given, std::vector<Response> { Response::No });

        manager.timerCallback();
        EXPECT_EQ (manager.getNotifications().size(), persistent ? 1u : 0u);
    }
}

TEST_F (NotificationTest, ShowingTheSameNotificationTwiceKeepsTheFirstFuture)
{
    NotificationManager manager;
    auto question = notice (Type::Question);
    auto first = manager.showNotification (question);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (manager.showNotification (question), nullptr);
    EXPECT_EQ (manager.getNotifications().size(), 1u);
    question->setResponse (Response::Yes);
    ASSERT_EQ (first->wait_for (std::chrono::seconds (1)), std::future_status::ready);
    EXPECT_EQ (first->get(), Response::Yes);
}

TEST_F (NotificationTest, SecondAnswerIsLoggedAndIgnored)
{
    Zandorix::LogCapture capture;
    int calls = 0;
    auto n = notice (Type::Question, false, {}, [&] (Response) { ++calls; });
    auto future = n->renewPromise();
    n->show();
    n->setResponse (Response::Yes);
    n->setResponse (Response::No);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (future.get(), Response::Yes);
    EXPECT_TRUE (capture.contains (spdlog::level::warn, "Notification::setResponse: Response already given"));

    // Shown again without a new promise: the function runs, the promise cannot take a second value.
    n->dismiss();
    n->show();
    n->setResponse (Response::No);
    EXPECT_EQ (calls, 2);
    EXPECT_TRUE (n->hasResponse());
    EXPECT_TRUE (capture.contains (spdlog::level::err, "Notification::setResponse: Exception when trying to set promise: "));
}

TEST_F (NotificationTest, NotificationDestroyedBeforeAnAnswerBreaksThePromise)
{
    std::future<Response> future;
    {
        auto n = notice (Type::Question);
        auto older = n->renewPromise();
        future = n->renewPromise(); // a renewed promise breaks the earlier future
        try
        {
            older.get();
            ADD_FAILURE() << "expected a broken promise";
        }
        catch (const std::future_error& e)
        {
            EXPECT_EQ (e.code(), std::future_errc::broken_promise);
        }
    }
    try
    {
        future.get();
        ADD_FAILURE() << "expected a broken promise";
    }
    catch (const std::future_error& e)
    {
        EXPECT_EQ (e.code(), std::future_errc::broken_promise);
    }
}

TEST_F (NotificationTest, TickSortsErrorsFirstAndDropsWhatIsNeitherVisibleNorPersistent)
{
    NotificationManager manager;
    auto warning1 = notice (Type::Warning);
    auto error = notice (Type::Error);
    auto warning2 = notice (Type::Warning);
    auto hiddenInfo = notice (Type::Info);
    auto standing = notice (Type::Info, true);
    manager.addNotification (warning1, true);
    manager.addNotification (error, true);
    manager.addNotification (warning2, true);
    manager.addNotification (hiddenInfo, false);
    manager.addNotification (standing, false);
    manager.timerCallback();
    const auto list = manager.getNotifications();
    ASSERT_EQ (list.size(), 4u);
    EXPECT_EQ (list[0], error);
    EXPECT_EQ (list[1]->getType(), Type::Warning);
    EXPECT_EQ (list[2]->getType(), Type::Warning);
    EXPECT_EQ (list[3], standing);
}

TEST_F (NotificationTest, TimerFunctionShowsAndWithdrawsAPersistentNotice)
{
    NotificationManager manager;
    TimerResult next = TimerResult::Show;
    auto standing = notice (Type::Warning, true, [&] { return next; });
    manager.addNotification (standing, false);

    fakeNow = 5000;
    manager.timerCallback();
    EXPECT_TRUE (standing->isVisible());
    EXPECT_EQ (standing->getShownTime(), 5000);

    next = TimerResult::Dismiss;
    manager.timerCallback();
    EXPECT_FALSE (standing->isVisible());
    ASSERT_EQ (manager.getNotifications().size(), 1u); // persistent: stays, invisible

    next = TimerResult::NoChange;
    manager.timerCallback();
    EXPECT_FALSE (standing->isVisible());

    fakeNow = 9000;
    next = TimerResult::Show;
    manager.timerCallback();
    EXPECT_TRUE (standing->isVisible());
    EXPECT_EQ (standing->getShownTime(), 9000);
    EXPECT_FALSE (standing->hasResponse());
}

TEST_F (NotificationTest, ManagerPassesChangesOnToItsViews)
{
    struct View : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster&) override { ++updates; }
        int updates = 0;
    } view;
    NotificationManager manager;
    manager.addChangeListener (&view);
    auto n = notice (Type::Info);
    manager.addNotification (n, true);
    ASSERT_TRUE (waitUntil ([&] { return view.updates >= 1; }));
    n->dismiss();
    ASSERT_TRUE (waitUntil ([&] { return view.updates >= 2; }));
    manager.removeChangeListener (&view);
}
