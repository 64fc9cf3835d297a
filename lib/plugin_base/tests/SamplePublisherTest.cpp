#include "plugin_base/SamplePublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
struct Recorder : SampleSubscriberIfc
{
    std::mutex m;
    std::vector<float> samples;
    std::vector<int> chunks;
    std::vector<int> bufferSizes;
    int flushes = 0;

    void receiveSamples (const float* s, int n) override
    {
        const std::lock_guard<std::mutex> l (m);
        samples.insert (samples.end(), s, s + n);
        chunks.push_back (n);
    }
    void bufferSizeChanged (int n) override { bufferSizes.push_back (n); }
    void flushed() override { ++flushes; }

    size_t size()
    {
        const std::lock_guard<std::mutex> l (m);
        return samples.size();
    }
};

std::vector<float> ramp (int n, float start = 1.0f)
{
    std::vector<float> v ((size_t) n);
    std::iota (v.begin(), v.end(), start);
    return v;
}

struct ManualClock
{
    double now = 0.0;
    SamplePublisher::Clock fn()
    {
        return [this] { return now; };
    }
};
} // namespace

TEST (SamplePublisher, DeliversInChunksWithoutDelay)
{
    SamplePublisher pub (false);
    auto sub = std::make_shared<Recorder>();

    // Nobody listens yet: nothing happens.
    const auto early = ramp (10);
    pub.publish (1, 0, 0, early.data(), 10);
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (1), 0);

    ASSERT_TRUE (pub.subscribe (1, 0, 0, sub));
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (1), 1);
    EXPECT_EQ (sub->bufferSizes, std::vector<int> { 0 });

    const auto data = ramp (3000);
    pub.publish (1, 0, 0, data.data(), 1000);
    pub.publish (1, 0, 0, data.data() + 1000, 2000);
    pub.publish (1, 0, 1, data.data(), 100); // another stream nobody listens to
    pub.runPass();
    EXPECT_EQ (sub->chunks, (std::vector<int> { 1024, 1024, 952 }));
    EXPECT_EQ (sub->samples, data);
}

TEST (SamplePublisher, BufferSizeDelaysTheStream)
{
    SamplePublisher pub (false);
    auto sub = std::make_shared<Recorder>();
    pub.setBufferSize (0, 100);
    pub.subscribe (0, 2, 1, sub);
    pub.runPass();
    EXPECT_EQ (sub->bufferSizes, std::vector<int> { 100 });

    const auto data = ramp (500);
    pub.publish (0, 2, 1, data.data(), 250);
    pub.runPass();
    pub.publish (0, 2, 1, data.data() + 250, 250);
    pub.runPass();
    ASSERT_EQ (sub->samples.size(), 500u);

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (sub->samples[(size_t) i], 0.0f) << i;

    for (int i = 100; i < 500; ++i)
        ASSERT_EQ (sub->samples[(size_t) i], data[(size_t) i - 100]) << i;

    // Changing the size is announced to the direction's subscribers; an oversized one is clamped.
    pub.setBufferSize (0, 1000000);
    pub.runPass();
    EXPECT_EQ (sub->bufferSizes.back(), SamplePublisher::maxBufferSize);
}

TEST (SamplePublisher, SubscribersFollowOneStreamAndExpireCleanly)
{
    SamplePublisher pub (false);
    auto sub = std::make_shared<Recorder>();
    pub.subscribe (1, 0, 0, sub);
    pub.runPass();
    pub.subscribe (1, 0, 1, sub);
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (1), 1);

    const auto data = ramp (64);
    pub.publish (1, 0, 0, data.data(), 64);
    pub.publish (1, 0, 1, data.data(), 32);
    pub.runPass();
    EXPECT_EQ (sub->samples.size(), 32u);

    // An expired subscriber leaves no stream behind.
    std::weak_ptr<SampleSubscriberIfc> gone;
    {
        auto temp = std::make_shared<Recorder>();
        gone = temp;
    }
    pub.subscribe (2, 5, 5, gone);
    pub.runPass();
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (2), 0);

    // A subscriber destroyed while subscribed is dropped on the next passes.
    {
        auto temp = std::make_shared<Recorder>();
        pub.subscribe (0, 1, 1, temp);
        pub.runPass();
        EXPECT_EQ (pub.getNumStreams (0), 1);
    }
    pub.runPass();
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (0), 0);

    pub.unsubscribe (sub);
    pub.runPass();
    EXPECT_EQ (pub.getNumStreams (1), 0);
}

TEST (SamplePublisher, FullRingDropsWholeBlocksUntilDelivered)
{
    SamplePublisher pub (false);
    auto sub = std::make_shared<Recorder>();
    pub.subscribe (1, 0, 0, sub);
    pub.runPass();

    const auto block = ramp (4096);

    // 15 blocks fill 61,440 of the 65,535 usable slots; the 16th would reach 65,536 and is dropped.
    for (int i = 0; i < 16; ++i)
        pub.publish (1, 0, 0, block.data(), 4096);

    const auto tail = ramp (4095, 10000.0f);
    pub.publish (1, 0, 0, tail.data(), 4095);
    pub.publish (1, 0, 0, tail.data(), 1); // no slot left
    pub.runPass();
    EXPECT_EQ (sub->samples.size(), 15u * 4096u + 4095u);
    EXPECT_EQ (sub->samples.back(), tail.back());

    // Caught up: blocks fit again.
    pub.publish (1, 0, 0, block.data(), 4096);
    pub.runPass();
    EXPECT_EQ (sub->samples.size(), 16u * 4096u + 4095u);
}

TEST (SamplePublisher, FlushPausesDeliveryAndEveryDirectionResumes)
{
    ManualClock clock;
    SamplePublisher pub (false, clock.fn());
    auto in = std::make_shared<Recorder>();
    auto out = std::make_shared<Recorder>();
    auto display = std::make_shared<Recorder>();
    pub.subscribe (0, 0, 0, in);
    pub.subscribe (1, 0, 0, out);
    pub.subscribe (2, 0, 0, display);
    pub.runPass();

    const auto data = ramp (100);
    pub.publish (0, 0, 0, data.data(), 100);
    pub.publish (1, 0, 0, data.data(), 100);
    pub.publish (2, 0, 0, data.data(), 100);
    pub.flush();
    pub.runPass(); // delivers, then takes the flush
    EXPECT_EQ (in->flushes, 1);
    EXPECT_EQ (display->flushes, 1);
    EXPECT_EQ (out->samples.size(), 100u);

    // Paused: the audio code ends blocks of directions 0 and 1, dropping what was undelivered.
    pub.publish (0, 0, 0, data.data(), 100);
    pub.publish (1, 0, 0, data.data(), 100);
    pub.runPass();
    EXPECT_EQ (out->samples.size(), 100u);
    pub.endBlock (0);
    pub.endBlock (1);
    pub.runPass();
    EXPECT_EQ (out->samples.size(), 100u);

    // Nothing ends blocks of direction 2: the publisher applies its flush itself after the time-out.
    clock.now += SamplePublisher::flushTimeoutMs;
    pub.runPass();
    pub.publish (0, 0, 0, data.data(), 10);
    pub.publish (1, 0, 0, data.data(), 20);
    pub.publish (2, 0, 0, data.data(), 30);
    pub.runPass();
    EXPECT_EQ (in->samples.size(), 110u);
    EXPECT_EQ (out->samples.size(), 120u);
    EXPECT_EQ (display->samples.size(), 130u);
}

TEST (SamplePublisher, ThreadDeliversEveryBlockInOrderWhileTheAudioThreadNeverWaits)
{
    SamplePublisher pub;
    auto sub = std::make_shared<Recorder>();
    auto churn = std::make_shared<Recorder>();
    pub.subscribe (1, 3, 0, sub);

    // Wait until the subscription is in place (the publisher thread takes it within one wake period).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    const float probe = -1.0f;

    while (sub->size() == 0 && std::chrono::steady_clock::now() < deadline)
    {
        pub.publish (1, 3, 0, &probe, 1);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    ASSERT_GT (sub->size(), 0u);
    size_t probes = sub->size();
    std::vector<float> block (128);
    float next = 0.0f;

    // Without subscription changes every block arrives, in order.
    for (int b = 0; b < 1000; ++b)
    {
        for (auto& v : block)
            v = next++;

        // The writer keeps at most half a ring ahead of what was delivered, so a publisher thread that
        // the machine's load holds back still finds every block in its ring (a full ring drops them).
        while (probes + (size_t) b * 128 > sub->size() + SamplePublisher::ringSize / 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        pub.publish (1, 3, 0, block.data(), 128);

        // About ten times real time: well within what one wake period of the publisher drains.
        if (b % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    while (sub->size() < probes + 128000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    {
        const std::lock_guard<std::mutex> l (sub->m);
        ASSERT_EQ (sub->samples.size(), probes + 128000);

        for (size_t i = 0; i < 128000; ++i)
            ASSERT_EQ (sub->samples[probes + i], (float) i);

        probes = sub->samples.size();
    }

    std::atomic<bool> done { false };
    std::thread other (
        [&]
        {
            // Subscriptions on another stream change the maps while the audio thread publishes.
            while (!done.load())
            {
                pub.subscribe (0, 7, 0, churn);
                pub.unsubscribe (churn);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    for (int b = 0; b < 2000; ++b)
    {
        for (auto& v : block)
            v = next++;

        pub.publish (1, 3, 0, block.data(), 128);

        // About ten times real time: well within what one wake period of the publisher drains.
        if (b % 4 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    done.store (true);
    other.join();

    while (sub->size() < probes + 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

    // Blocks dropped while the maps changed are whole; those delivered are in order.
    const std::lock_guard<std::mutex> l (sub->m);
    float last = 127999.0f;
    size_t received = 0;

    for (size_t i = probes; i < sub->samples.size(); ++i)
    {
        const float v = sub->samples[i];

        if (v < 0.0f)
            continue;

        ASSERT_GT (v, last);

        if (v != last + 1.0f)
        {
            ASSERT_EQ ((int) v % 128, 0) << "a block arrived in part";
        }

        last = v;
        ++received;
    }

    EXPECT_GT (received, 0u);
    EXPECT_EQ (received % 128, 0u);
}
