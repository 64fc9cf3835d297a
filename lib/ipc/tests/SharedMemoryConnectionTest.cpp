/*
 * Plays the engine against a SharedMemoryAudioConnection inside one process, over a real named
 * shared memory block. The fixture owns the block, fills in its header fields and posts the input
 * semaphore; the connection's thread passes the block to the recording client and answers on the
 * output semaphore. The tests then compare the recorded calls with what was posted. The block has
 * to be created before connect, and connect has to come before start.
 */
#include "ipc/SharedMemoryConnection.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <unistd.h>

namespace
{
// One callback as the client saw it. A format call holds the callback's arguments, a block call
// the values read from the shared block itself.
struct Call
{
    enum Kind
    {
        format,
        block
    } kind;
    int frames, latency;
};

struct RecordingClient : IpcConnectionAudioDataCommon::Client
{
    // Guards calls, which the connection's thread appends to while the test's thread takes them.
    std::mutex lock;
    std::vector<Call> calls;
    void audioFormatChanged (IpcConnectionAudioDataCommon&, int frames, int latency) override
    {
        std::lock_guard<std::mutex> l (lock);
        calls.push_back ({ Call::format, frames, latency });
    }
    void processAudioBlock (IpcConnectionAudioDataCommon&, SharedMemoryAudioData& b) override
    {
        std::lock_guard<std::mutex> l (lock);
        calls.push_back ({ Call::block, b.frames, b.latency });
        // Leaves a mark in the shared memory that the test reads back through the owner's side.
        b.outputs[0][0] = 0.5f;
    }
    std::vector<Call> take()
    {
        std::lock_guard<std::mutex> l (lock);
        // Copying and clearing under one lock returns each call once, so a later take() shows just
        // what came after this one.
        auto c = calls;
        calls.clear();
        return c;
    }
};

class SharedMemoryConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel test runs apart. The counter is static because gtest
        // builds a new fixture for each test, and a plain member would start over.
        name = "TL0xshmconn" + std::to_string (getpid()) + "_" + std::to_string (++counter);
        owner.create (name);
        connection.setClient (&client);
    }

    /** One engine buffer switch: true when the editor answered within 10 ms... or the given time. */
    bool exchange (int frames, int latency, int waitMs = 1000)
    {
        // The fields are written before the post, since the other side may read them as soon as
        // its wait returns.
        owner.getData()->frames = (uint16_t) frames;
        owner.getData()->latency = (uint16_t) latency;
        owner.postInputSemaphore();
        // Success also uses up the answer's count, so the next exchange waits for its own answer
        // and not for this one.
        return owner.waitOutputSemaphore (waitMs);
    }

    static inline int counter = 0;
    std::string name;
    SharedMemoryOwner<SharedMemoryAudioData> owner;
    RecordingClient client;
    // Declared last and so destroyed first, while the client it calls and the owner's block still
    // exist.
    SharedMemoryAudioConnection connection { std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>() };
};
} // namespace

TEST_F (SharedMemoryConnectionTest, ConnectingToAMissingBlockFails)
{
    SharedMemoryAudioConnection c (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>());
    EXPECT_FALSE (c.connect (name + "_missing"));
    EXPECT_FALSE (c.isConnected());
}

TEST_F (SharedMemoryConnectionTest, FormatChangesAreReportedOnceBeforeTheirBlock)
{
    ASSERT_TRUE (connection.connect (name));
    EXPECT_FALSE (connection.connect (name)); // already connected
    connection.start();
    ASSERT_TRUE (connection.isRunning());
    EXPECT_EQ (owner.getData()->attached, 1);

    ASSERT_TRUE (exchange (128, 0));
    ASSERT_TRUE (exchange (128, 0));
    ASSERT_TRUE (exchange (128, 300));
    ASSERT_TRUE (exchange (0, 300)); // frames 0 still reaches the client and is answered
    EXPECT_EQ (owner.getData()->outputs[0][0], 0.5f);

    const auto calls = client.take();
    // Four blocks and three format reports: 128/0 at the first block, then 300 as the latency,
    // then 0 frames. The second 128/0 exchange adds its block alone.
    ASSERT_EQ (calls.size(), 7u);
    EXPECT_EQ (calls[0].kind, Call::format);
    EXPECT_EQ (calls[0].frames, 128);
    EXPECT_EQ (calls[0].latency, 0);
    EXPECT_EQ (calls[1].kind, Call::block);
    EXPECT_EQ (calls[2].kind, Call::block);
    EXPECT_EQ (calls[3].kind, Call::format);
    EXPECT_EQ (calls[3].latency, 300);
    EXPECT_EQ (calls[4].kind, Call::block);
    EXPECT_EQ (calls[5].kind, Call::format);
    EXPECT_EQ (calls[5].frames, 0);
    EXPECT_EQ (calls[6].kind, Call::block);
}

TEST_F (SharedMemoryConnectionTest, StoppingWhileTheEngineIsSilentIsQuickAndDetaches)
{
    ASSERT_TRUE (connection.connect (name));
    connection.start();
    connection.start(); // a second start changes nothing
    ASSERT_TRUE (exchange (64, 0));
    EXPECT_EQ (client.take().size(), 2u);

    const auto t0 = std::chrono::steady_clock::now();
    connection.stop();
    const auto took = std::chrono::steady_clock::now() - t0;
    // The owner posts nothing during the stop, so the thread has to end without help from the
    // engine's side.
    EXPECT_LT (took, std::chrono::milliseconds (400));
    EXPECT_FALSE (connection.isRunning());
    EXPECT_EQ (owner.getData()->attached, 0);
    EXPECT_FALSE (connection.isConnected());

    // Connected again, a fresh thread serves the block and reports the format anew.
    ASSERT_TRUE (connection.connect (name));
    connection.start();
    ASSERT_TRUE (exchange (64, 0));
    const auto calls = client.take();
    ASSERT_EQ (calls.size(), 2u);
    // The format is 64/0 as before the stop and is still reported, so a new connection does not
    // rely on the format last seen.
    EXPECT_EQ (calls[0].kind, Call::format);
}

namespace
{
/** The editor's side, counting the answers it took back itself. */
struct TakeBackCountingUser : SharedMemoryUser<SharedMemoryAudioData>
{
    explicit TakeBackCountingUser (std::atomic<int>& c) : takenBack (c) {}
    // Takes a count from the semaphore this side normally signals. Waits that time out are not
    // counted.
    bool waitForOutput (int timeoutMs) override
    {
        const bool took = SharedMemoryUser<SharedMemoryAudioData>::waitForOutput (timeoutMs);
        if (took)
            ++takenBack;
        return took;
    }
    // A reference to the test's own counter, because the connection owns this object and the test
    // has no other way to read it.
    std::atomic<int>& takenBack;
};
} // namespace

TEST_F (SharedMemoryConnectionTest, AnUnansweredOutputSignalIsDrainedAfterATimeOut)
{
    std::atomic<int> takenBack { 0 };
    SharedMemoryAudioConnection fast (std::make_unique<TakeBackCountingUser> (takenBack), 20);
    fast.setClient (&client);
    ASSERT_TRUE (fast.connect (name));
    fast.start();
    // This answer is collected, so it must not be counted; the final count of 1 covers that too.
    ASSERT_TRUE (exchange (32, 0));
    // The editor answered a block the engine never collected; after its input wait expires the
    // thread takes that answer back, so the next block's answer is not confused with it.
    owner.getData()->frames = 32;
    // Posted by hand because exchange() would collect the answer that has to stay behind here.
    owner.postInputSemaphore();
    ASSERT_TRUE (tltest::waitUntil ([&] { return takenBack.load() == 1; }));
    // A wait of 0 just polls: the answer is already gone.
    EXPECT_FALSE (owner.waitOutputSemaphore (0));
    fast.stop();
    // Checked again after the stop to show that ending the thread took nothing more back.
    EXPECT_EQ (takenBack.load(), 1);
}
