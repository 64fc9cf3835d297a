/*
 * Checks how a MachineDataObject keeps editor, host and instrument in step. Values come in through
 * a separate setter for each origin, and the recording object notes what would be sent to the
 * instrument. Numeric edits are sent by the object's own thread, so a test calls flush and then
 * compares the recorded sends; text is sent on the calling thread. Echo suppression depends on
 * gesture ticks, which the fixture drives by hand. Later tests cover registration, throttled calls
 * and the counting of unsent edits.
 */
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testobjects;

namespace
{
class MachineDataObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the timer stopped, the echo window moves only when a test calls tickGestures, so
        // the results do not depend on the speed of the machine.
        object.getGestures().stopTimer(); // ticks are driven by hand
        object.startThread();
    }

    // One tick stands for 100 ms: nine ticks are the 900 ms used in the echo test.
    void tickGestures (int n)
    {
        for (int i = 0; i < n; ++i)
            object.getGestures().timerCallback();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject object;
};
} // namespace

TEST_F (MachineDataObjectTest, EditorChangeIsSentOnceAndEqualValuesAreDropped)
{
    object.setValueFromGui2 (levelId, 512);
    ASSERT_TRUE (object.flush());
    // The second 512 equals what was last sent and is dropped; 768 differs and goes out. Flushing
    // after each edit keeps the steps apart, so the drop is not just two queued edits falling
    // together.
    object.setValueFromGui2 (levelId, 512);
    ASSERT_TRUE (object.flush());
    object.setValueFromGui2 (levelId, 768);
    ASSERT_TRUE (object.flush());
    const std::vector<Sent> expected { { levelId, 512, false }, { levelId, 768, false } };
    EXPECT_EQ (object.sentWithoutFlush(), expected);
}

TEST_F (MachineDataObjectTest, InstrumentEchoIsNotSentBack)
{
    // A report also counts as the value the instrument already has. The equal edit that follows
    // therefore has nothing to tell it.
    EXPECT_TRUE (object.setValueFromMachine (levelId, 1024, false));
    object.setValueFromGui2 (levelId, 1024);
    ASSERT_TRUE (object.flush());
    EXPECT_TRUE (object.sentWithoutFlush().empty());
}

TEST_F (MachineDataObjectTest, FirstValueMinusOneIsStillSent)
{
    // As a first value, -1 must not be mistaken for a mark that nothing has been sent yet.
    object.setValueFromGui2 (tuneId, -1);
    ASSERT_TRUE (object.flush());
    const std::vector<Sent> expected { { tuneId, -1, false } };
    EXPECT_EQ (object.sentWithoutFlush(), expected);
}

TEST_F (MachineDataObjectTest, FailedSendIsRetriedWhenQueuedAgain)
{
    // A refused send must not be remembered as sent, or the same value queued again would be
    // dropped as equal. The recorder lists both attempts, so two entries are expected.
    object.resendResult = false;
    object.setValueFromGui2 (levelId, 256);
    ASSERT_TRUE (object.flush());
    object.resendResult = true;
    object.setValueFromGui2 (levelId, 256);
    ASSERT_TRUE (object.flush());
    auto sent = object.sentWithoutFlush();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1], (Sent { levelId, 256, false }));
}

TEST_F (MachineDataObjectTest, ValuesFromTheInstrumentAreClampedAndUnrangedOnesRefused)
{
    EXPECT_TRUE (object.setValueFromMachine (levelId, 999999, false));
    int v = 0;
    ASSERT_TRUE (object.getValue (levelId, v));
    // The upper end of the range is 127 * 256 = 32512, and listeners are told the clamped value,
    // not the one that came in.
    EXPECT_EQ (v, 127 * 256);
    EXPECT_EQ (object.changedValues.back(), (Sent { levelId, 127 * 256, false }));

    // This id has no range to clamp to, so the report is refused and the stored value stays 0.
    EXPECT_FALSE (object.setValueFromMachine (flushId, 5, false));
    ASSERT_TRUE (object.getValue (flushId, v));
    EXPECT_EQ (v, 0);
}

TEST_F (MachineDataObjectTest, EditorChangeOfBoundIdIsClampedUnboundIsNot)
{
    LoopbackHostParameter host (object, boundId);
    object.bindHostParameter (boundId, &host);

    // The bound parameter ranges from 0 to 1000, so 5000 is stored as 1000 and the host gets 1.0.
    // The unbound level below keeps 999999, far above the 32512 that a report would be clamped to.
    EXPECT_TRUE (object.setValueFromGui2 (boundId, 5000));
    ASSERT_EQ (host.received.size(), 1u);
    EXPECT_FLOAT_EQ (host.received[0], 1.0f);
    int v = 0;
    ASSERT_TRUE (object.getValue (boundId, v));
    EXPECT_EQ (v, 1000);

    EXPECT_TRUE (object.setValueFromGui2 (levelId, 999999));
    ASSERT_TRUE (object.getValue (levelId, v));
    EXPECT_EQ (v, 999999);

    ASSERT_TRUE (object.flush());
    const std::vector<Sent> expected { { boundId, 1000, true }, { levelId, 999999, false } };
    EXPECT_EQ (object.sentWithoutFlush(), expected);
}

TEST_F (MachineDataObjectTest, HostEchoOfAnInstrumentChangeIsHeldBackForAboutASecond)
{
    LoopbackHostParameter host (object, boundId);
    object.bindHostParameter (boundId, &host);

    EXPECT_TRUE (object.setValueFromMachine (boundId, 500, true));
    ASSERT_EQ (host.received.size(), 1u);
    EXPECT_FLOAT_EQ (host.received[0], 0.5f);

    // The host plays the recorded change back 900 ms later: still an echo.
    tickGestures (9);
    EXPECT_TRUE (object.setValueFromHost (boundId, 0.5f));
    ASSERT_TRUE (object.flush());
    EXPECT_TRUE (object.sentWithoutFlush().empty());

    // 1100 ms after the report, a host change is the host's own and goes out.
    tickGestures (2);
    // 0.25 of the range of 1000 is 250. The window has passed, so the change is sent.
    EXPECT_TRUE (object.setValueFromHost (boundId, 0.25f));
    ASSERT_TRUE (object.flush());
    const std::vector<Sent> expected { { boundId, 250, true } };
    EXPECT_EQ (object.sentWithoutFlush(), expected);
}

TEST_F (MachineDataObjectTest, UserEditRightAfterAnInstrumentReportIsSent)
{
    LoopbackHostParameter host (object, boundId);
    object.bindHostParameter (boundId, &host);

    object.setValueFromMachine (boundId, 500, true);
    // Only 200 ms have gone by, well inside the echo window. The window holds back echoes of the
    // report, not a user's edit to another value.
    tickGestures (2);
    object.setValueFromGui2 (boundId, 700);
    ASSERT_TRUE (object.flush());
    const std::vector<Sent> expected { { boundId, 700, true } };
    EXPECT_EQ (object.sentWithoutFlush(), expected);
}

TEST_F (MachineDataObjectTest, AnEditAwayAndBackWithinTheEchoWindowEndsAtTheLastValue)
{
    LoopbackHostParameter host (object, boundId);
    object.bindHostParameter (boundId, &host);
    enum class Origin
    {
        editor,
        host
    };
    struct Case
    {
        Origin origin;
        int reported;
        std::vector<int> edits;
    };
    // Take the host case with 500 reported and edits 600, 500. Once 600 has been sent, the 500 is
    // no echo although it equals the report and lies inside the window; holding it back would
    // leave the instrument at 600.
    const Case cases[] = {
        { Origin::editor, 500, { 600, 500 } }, { Origin::host, 500, { 600, 500 } },        { Origin::editor, 300, { 0, 300 } },
        { Origin::host, 300, { 0, 300 } },     { Origin::editor, 500, { 600, 500, 600 } },
    };
    for (const auto& c : cases)
    {
        object.setValueFromMachine (boundId, c.reported, true);
        ASSERT_TRUE (object.flush());
        // The recorder keeps the sends of earlier cases, so only entries from this position on
        // belong to the current one. The flush before it makes sure that nothing older arrives
        // late.
        const auto before = object.sentWithoutFlush().size();
        // All edits well inside the window (the gestures' ticks are stopped), none of them waited on.
        for (int v : c.edits)
            c.origin == Origin::editor ? (void) object.setValueFromGui2 (boundId, v)
                                       : (void) object.setValueFromHost (boundId, float (v) / 1000.0f);
        ASSERT_TRUE (object.flush());
        std::vector<Sent> expected;
        // One send is expected for each edit, in order, even though the edits are queued without
        // waiting. The way back to the reported value must not cancel the way there.
        for (int v : c.edits)
            expected.push_back ({ boundId, v, true });
        const auto sent = object.sentWithoutFlush();
        EXPECT_EQ (std::vector<Sent> (sent.begin() + long (before), sent.end()), expected)
            << (c.origin == Origin::editor ? "editor " : "host ") << c.reported;
        int v = 0;
        ASSERT_TRUE (object.getValue (boundId, v));
        EXPECT_EQ (v, c.edits.back());
    }

    // The host's plain replay of the report is still held back, also after an earlier edit was sent.
    const auto before = object.sentWithoutFlush().size();
    object.setValueFromMachine (boundId, 400, true);
    EXPECT_TRUE (object.setValueFromHost (boundId, 0.4f));
    ASSERT_TRUE (object.flush());
    EXPECT_EQ (object.sentWithoutFlush().size(), before);
}

TEST_F (MachineDataObjectTest, HostValuesRoundHalfAwayFromZero)
{
    struct Case
    {
        float normalised;
        int expected;
    };
    // The first two cases give the range, -16384 to 16128, which is 32512 wide. One half is -16384
    // + 16256 = -128, and one quarter is -16384 + 8128 = -8256.
    const Case cases[] = { { 0.0f, -64 * 256 }, { 1.0f, 63 * 256 }, { 0.5f, -128 }, { 0.25f, -64 * 256 + 8128 } };
    for (const auto& c : cases)
    {
        object.setValueFromHost (tuneId, c.normalised);
        int v = 0;
        ASSERT_TRUE (object.getValue (tuneId, v));
        EXPECT_EQ (v, c.expected) << c.normalised;
    }
}

TEST_F (MachineDataObjectTest, TextEditsAreCutUpperCasedAndSentOnceOnTheCallingThread)
{
    struct Case
    {
        int maxLen;
        const char* in;
        const char* stored;
    };
    const Case cases[] = {
        // A text longer than the field keeps one character fewer than the field holds; a text that
        // fills the field stays whole.
        { 16, "abcdefghijklmnopq", "ABCDEFGHIJKLMNO" },
        { 16, "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNO" },
        { 16, "abcdefghijklmnop", "ABCDEFGHIJKLMNOP" },
        { 16, "abcdefghijklmno", "ABCDEFGHIJKLMNO" },
        { 32, "abcdefghijklmnopqrstuvwxyz0123456", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234" },
        { 32, "abcdefghijklmnopqrstuvwxyz012345", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" },
    };
    for (const auto& c : cases)
    {
        // The field length is fixed at construction, so each case needs its own object. Its thread
        // is not started, which shows that the text is sent before the setter returns.
        RecordingObject o (c.maxLen);
        EXPECT_TRUE (o.setValueFromGui2 (nameId, juce::String (c.in)));
        EXPECT_TRUE (o.setValueFromGui2 (nameId, juce::String (c.in)));
        juce::String s;
        ASSERT_TRUE (o.getStringValue (nameId, s));
        EXPECT_EQ (s, juce::String (c.stored));
        ASSERT_EQ (o.sentTexts.size(), 1u) << c.in;
        // The repeated edit is reported as a change again but not sent again: two change entries,
        // one send.
        EXPECT_EQ (o.changedTexts.size(), 2u);
    }
}

TEST_F (MachineDataObjectTest, TextFromTheInstrumentBecomesTheLastSentText)
{
    EXPECT_TRUE (object.setStringValueFromMachine (nameId, "kick"));
    juce::String s;
    ASSERT_TRUE (object.getStringValue (nameId, s));
    EXPECT_EQ (s, "KICK");
    // Upper-casing comes before the comparison, so this edit equals the stored KICK and is not
    // sent.
    object.setValueFromGui2 (nameId, juce::String ("Kick"));
    EXPECT_TRUE (object.sentTexts.empty());
}

TEST (MachineDataObjectRegistration, DisplayNamesNumbersAndGroups)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject o;
    const juce::Identifier tune ("S_Tune"), lvl0 ("K_Level0"), lvl2 ("K_Level2"), lvl3 ("K_Level3");
    // The range of 0 to 100 with default 50 gives the normalised default 0.5 checked below. The 20
    // in front is the number by which the modulation lookup finds the parameter.
    MachineDataObject::DescriptorRow sampleTune { 20, 0, 100, 50, 7, 0, "Tune", "Sample" };
    MachineDataObject::DescriptorRow level { 21, 0, 127, 100, 8, 0, "Level", "" };
    // The sample parameter has no index; the three levels share number 41 and differ in index. The
    // last level is registered as not automatable, so it is missing from the automatable ids of
    // group 2.
    o.addParameter (tune, sampleTune, 40, true, std::nullopt, 1);
    o.addParameter (lvl0, level, 41, true, 0, 2);
    o.addParameter (lvl2, level, 41, true, 2, 2);
    o.addParameter (lvl3, level, 41, false, 3, 2);

    EXPECT_EQ (o.getDisplayName (tune), "Sample Tune");
    // The index counts from 0 and the shown track from 1, so index 2 reads T3. An unknown id is
    // shown as its own text.
    EXPECT_EQ (o.getDisplayName (lvl0), "T1 Level");
    EXPECT_EQ (o.getDisplayName (lvl2), "T3 Level");
    EXPECT_EQ (o.getDisplayName (juce::Identifier ("Unknown")), "Unknown");
    EXPECT_EQ (o.findIdByParameterNumber (41, 3), lvl3);
    EXPECT_EQ (o.findIdByParameterNumber (41), lvl0);
    // No level has index 9, so the lookup falls back to the first one registered under the number,
    // as it does when no index is given. An unknown number gives a null identifier.
    EXPECT_EQ (o.findIdByParameterNumber (41, 9), lvl0);
    EXPECT_EQ (o.findIdByParameterNumber (999), juce::Identifier());
    EXPECT_EQ (o.findIdByModulationDestination (20), tune);
    EXPECT_EQ (o.getGroup (lvl2), 2);
    EXPECT_EQ ((o.getAutomatableIds (2)), (std::vector<juce::Identifier> { lvl0, lvl2 }));

    float d = 0;
    ASSERT_TRUE (o.getNormalisedDefaultValue (tune, d));
    EXPECT_FLOAT_EQ (d, 0.5f);
    int idx = -1;
    EXPECT_TRUE (o.getParameterIndex (lvl3, idx));
    EXPECT_EQ (idx, 3);
    EXPECT_FALSE (o.getParameterIndex (tune, idx));
    EXPECT_FALSE (o.getNormalisedValue (flushId, d));
}

TEST (MachineDataObjectThrottle, OnlyTheLatestWaitingCallRunsOnceTheIntervalPassed)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject o;
    std::atomic<int64_t> nowTicks { 0 };
    // Replaces the clock, so the interval passes only when the test moves nowTicks. There are
    // 10000 ticks to a millisecond: 200 * 10000 means 200 ms.
    o.setClock ([&] { return nowTicks.load(); });
    o.startThread();

    std::atomic<int> ran { 0 }, last { 0 };
    o.callThrottled (
        "soundBlob",
        [&]
        {
            ran++;
            last = 1;
        },
        1000);
    // The first call under a name runs at once; no waiting is needed before this check.
    EXPECT_EQ (ran.load(), 1);

    nowTicks = 200 * 10000;
    o.callThrottled (
        "soundBlob",
        [&]
        {
            ran++;
            last = 2;
        },
        1000);
    // At 300 ms the interval of 1000 ms is still open, so this call replaces the one waiting since
    // 200 ms.
    nowTicks = 300 * 10000;
    o.callThrottled (
        "soundBlob",
        [&]
        {
            ran++;
            last = 3;
        },
        1000);
    // Real time passes while the test clock stands still, which gives the thread a chance to run
    // the waiting call too early.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_EQ (ran.load(), 1);

    nowTicks = 1000 * 10000;
    // The thread does not notice that the test clock moved, so it is woken to look at it again.
    // The loop below then allows it up to a second.
    o.notify();
    for (int i = 0; i < 200 && ran.load() < 2; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // Two runs and not three, with the last setting 3: the replaced call was dropped, not merely
    // delayed.
    EXPECT_EQ (ran.load(), 2);
    EXPECT_EQ (last.load(), 3);
}

TEST (MachineDataObjectThreads, EditorHostAndInstrumentStayInStep)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject o;
    o.getGestures().stopTimer();
    LoopbackHostParameter host (o, boundId);
    o.bindHostParameter (boundId, &host);
    o.startThread();

    // Each thread writes its own id, so the final values are known although the threads interleave
    // freely.
    constexpr int n = 2000;
    std::thread editor (
        [&]
        {
            for (int i = 1; i <= n; ++i)
                o.setValueFromGui2 (levelId, i);
        });
    std::thread hostThread (
        [&]
        {
            for (int i = 1; i <= n; ++i)
                o.setValueFromHost (tuneId, float (i % 128) / 127.0f);
        });
    std::thread instrument (
        [&]
        {
            for (int i = 1; i <= n; ++i)
                o.setValueFromMachine (boundId, i % 1000, false);
        });
    // The writers must be finished before the flush, or an edit could be queued behind it and be
    // missing from the checks.
    editor.join();
    hostThread.join();
    instrument.join();
    ASSERT_TRUE (o.flush());

    // The editor's changes resend the current state, so what goes out never runs backwards and
    // ends with the editor's last value.
    int lastLevel = 0;
    for (const auto& s : o.sentWithoutFlush())
    {
        if (s.id == levelId)
        {
            EXPECT_GE (s.value, lastLevel);
            lastLevel = s.value;
        }
        EXPECT_NE (s.id, boundId) << "instrument reports are never sent back";
    }
    EXPECT_EQ (lastLevel, n);
    int v = 0;
    ASSERT_TRUE (o.getValue (levelId, v));
    EXPECT_EQ (v, n);
    ASSERT_TRUE (o.getValue (boundId, v));
    // The instrument's last report is 2000 % 1000 = 0.
    EXPECT_EQ (v, n % 1000);
}

TEST (MachineDataObjectThreads, SenderThreadStopsPromptly)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject o;
    o.startThread();
    for (int i = 0; i < 10000; ++i)
        o.setValueFromGui2 (levelId, i);
    const auto start = std::chrono::steady_clock::now();
    // Stopping must not wait until all 10000 queued edits have been sent. JUCE's stopThread
    // returns false if the thread had to be killed after the timeout.
    EXPECT_TRUE (o.stopThread (5000));
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));
}

namespace
{
/** A recording object whose sends wait at a gate, so a test sees an edit while it is being sent. */
class GatedObject : public RecordingObject
{
public:
    // The gate is opened first, because a sender waiting there could not end. The thread is
    // stopped here and not left to the base class, since the mutex and the condition variable are
    // destroyed before the base destructor runs.
    ~GatedObject() override
    {
        open();
        stopThread (5000);
    }
    bool resendToMachine (const juce::Identifier& id) override
    {
        std::unique_lock<std::mutex> l (gateLock);
        // The arrival is counted and announced before the wait. Waiting releases the lock, which
        // lets waitUntilEntered read the count and open set the flag.
        ++entered;
        gate.notify_all();
        gate.wait (l, [&] { return isOpen; });
        // Released before recording, so the base class does not run under the gate's lock.
        l.unlock();
        return RecordingObject::resendToMachine (id);
    }
    void open()
    {
        const std::lock_guard<std::mutex> l (gateLock);
        // The gate stays open from here on, and later sends pass without stopping.
        isOpen = true;
        gate.notify_all();
    }
    bool waitUntilEntered (int sends)
    {
        std::unique_lock<std::mutex> l (gateLock);
        // Gives up after five seconds and returns false, so a send that does not start fails the
        // test instead of hanging it.
        return gate.wait_for (l, std::chrono::seconds (5), [&] { return entered >= sends; });
    }

private:
    std::mutex gateLock;
    // Serves two conditions, the gate being open and enough sends having arrived, hence notify_all
    // in both places. Both values are guarded by gateLock.
    std::condition_variable gate;
    bool isOpen = false;
    int entered = 0;
};
} // namespace

TEST (MachineDataObjectThreads, AnEditCountsAsUnsentFromItsQueueingUntilItsSendIsOver)
{
    juce::ScopedJuceInitialiser_GUI juce;
    GatedObject o;
    EXPECT_EQ (o.getNumUnsentUpdates(), 0);
    o.setValueFromGui2 (levelId, 5);
    o.setValueFromGui2 (tuneId, 7);
    EXPECT_EQ (o.getNumUnsentUpdates(), 2) << "both queued, the thread not running";

    o.startThread();
    ASSERT_TRUE (o.waitUntilEntered (1));
    // The first edit has left the queue but its send has not returned, so it still counts.
    // Counting queue entries alone would give 1.
    EXPECT_EQ (o.getNumUnsentUpdates(), 2) << "the first is being sent, the second queued";
    o.open();
    ASSERT_TRUE (o.flush());
    // The count may drop a moment after flush returns, so it is polled with a limit of five
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while (o.getNumUnsentUpdates() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ (o.getNumUnsentUpdates(), 0);
    EXPECT_EQ (o.sentWithoutFlush(), (std::vector<Sent> { { levelId, 5, false }, { tuneId, 7, false } }));
}
