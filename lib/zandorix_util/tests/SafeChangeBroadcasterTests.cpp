#include "TestSupport.h"

#include "zandorix/Job.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
class RecordingListener : public SafeChangeListener
{
public:
    void sourceUpdated (SafeChangeBroadcaster& source) override
    {
        received.push_back (source.changedId.toString().toStdString());
        if (onUpdate)
            onUpdate (source);
    }
    std::vector<std::string> received;
    std::function<void (SafeChangeBroadcaster&)> onUpdate;
};
} // namespace

TEST (SafeChangeBroadcaster, DeliversEveryQueuedIdentifierSeparatelyInOrder)
{
    SafeChangeBroadcaster b;
    RecordingListener l;
    b.addChangeListener (&l);
    b.addChangeListener (&l); // listed once only
    for (int i = 0; i < 10; ++i)
        b.sendChangeMessage (juce::Identifier ("id" + juce::String (i % 3)));
    b.sendChangeMessage();
    EXPECT_TRUE (l.received.empty()); // nothing is delivered on the sending thread

    ASSERT_TRUE (waitUntil ([&] { return l.received.size() >= 11; }));
    EXPECT_TRUE (deliverPostedMessages());
    const std::vector<std::string> expected { "id0", "id1", "id2", "id0", "id1", "id2", "id0", "id1", "id2", "id0", "" };
    EXPECT_EQ (l.received, expected);
}

TEST (SafeChangeBroadcaster, RemovedAndDestroyedListenersGetNothing)
{
    SafeChangeBroadcaster b;
    RecordingListener kept, removed;
    auto destroyed = std::make_unique<RecordingListener>();
    b.addChangeListener (&kept);
    b.addChangeListener (&removed);
    b.addChangeListener (destroyed.get());
    b.removeChangeListener (&removed);
    b.sendChangeMessage ("a");
    destroyed.reset(); // never removed: its weak entry goes null and is pruned at delivery
    ASSERT_TRUE (waitUntil ([&] { return !kept.received.empty(); }));
    b.sendChangeMessage ("b");
    ASSERT_TRUE (waitUntil ([&] { return kept.received.size() == 2; }));
    EXPECT_TRUE (removed.received.empty());
}

TEST (SafeChangeBroadcaster, ListenersChangingTheListDuringAPass)
{
    SafeChangeBroadcaster b;
    RecordingListener first, second, added;
    first.onUpdate = [&] (SafeChangeBroadcaster& src)
    {
        if (first.received.size() == 1)
            src.addChangeListener (&added); // called in the same pass
    };
    b.addChangeListener (&first);
    b.addChangeListener (&second);
    b.sendChangeMessage ("x");
    ASSERT_TRUE (waitUntil ([&] { return !added.received.empty(); }));
    EXPECT_EQ (second.received.size(), 1u);

    // Removing the listener itself shifts the next one into the visited index: it is skipped.
    RecordingListener third;
    b.removeChangeListener (&added);
    b.addChangeListener (&third);
    second.onUpdate = [&] (SafeChangeBroadcaster& src) { src.removeChangeListener (&second); };
    b.sendChangeMessage ("y");
    ASSERT_TRUE (waitUntil ([&] { return first.received.size() == 2; }));
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (second.received.size(), 2u);
    EXPECT_TRUE (third.received.empty());
}

TEST (SafeChangeBroadcaster, KeepsEachSendingThreadsOrder)
{
    SafeChangeBroadcaster b;
    RecordingListener l;
    b.addChangeListener (&l);
    constexpr int perThread = 500;
    auto sender = [&b] (const char* prefix)
    {
        for (int i = 0; i < perThread; ++i)
            b.sendChangeMessage (juce::Identifier (juce::String (prefix) + juce::String (i)));
    };
    std::thread t1 (sender, "a"), t2 (sender, "b");
    t1.join();
    t2.join();
    ASSERT_TRUE (waitUntil ([&] { return l.received.size() == 2 * perThread; }));
    int nextA = 0, nextB = 0;
    for (const auto& id : l.received)
    {
        int& next = id[0] == 'a' ? nextA : nextB;
        EXPECT_EQ (std::stoi (id.substr (1)), next) << id;
        ++next;
    }
    EXPECT_EQ (nextA, perThread);
    EXPECT_EQ (nextB, perThread);
}

TEST (SafeChangeBroadcaster, DestroyedBroadcasterDeliversNothing)
{
    RecordingListener l;
    {
        SafeChangeBroadcaster b;
        b.addChangeListener (&l);
        b.sendChangeMessage ("lost");
        b.sendChangeMessage ("lost too");
    }
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_TRUE (l.received.empty());
}

TEST (Job, RunsItsFunctionWithItselfUnlessAskedToExit)
{
    juce::ThreadPoolJob* seen = nullptr;
    int calls = 0;
    Job job ("work",
             [&] (juce::ThreadPoolJob* self)
             {
                 seen = self;
                 ++calls;
             });
    EXPECT_EQ (job.getJobName(), "work");
    EXPECT_EQ (job.runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_EQ (seen, &job);

    Job stopped ("stopped", [&] (juce::ThreadPoolJob*) { ++calls; });
    stopped.signalJobShouldExit();
    EXPECT_EQ (stopped.runJob(), juce::ThreadPoolJob::jobHasFinished);
    EXPECT_EQ (calls, 1);
}

TEST (Job, PoolRunsAndDeletesIt)
{
    juce::ThreadPool pool (1);
    juce::WaitableEvent done;
    pool.addJob (new Job ("pooled", [&] (juce::ThreadPoolJob*) { done.signal(); }), true);
    EXPECT_TRUE (done.wait (5000));
    EXPECT_TRUE (pool.removeAllJobs (true, 5000));
}
