// The latency measurer's state machine on a manual clock: agreeing results, spread, disturbed
// input, the pulse threshold, time-outs and the marker.
#include "slave/LatencyMeasurer.h"

#include "support/TestUtil.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Drives the measurer buffer by buffer and plays the instrument's part: buffer() moves the manual
// clock and measureOnce() answers a marker with a pulse. The clock callback and the listener
// registration hold the rig's address and inputs points into channel, so a rig must stay where it
// was built and channel must keep its size.
struct MeasurerRig : juce::ChangeListener
{
    double clock = 0;
    AudioThreadLog log;
    LatencyMeasurer measurer { 5, [this] { return clock; }, &log };
    std::vector<float> channel = std::vector<float> (128, 0.0f);
    const float* inputs[1] = { channel.data() };
    uint8_t block[64] = {};
    int changes = 0;

    MeasurerRig() { measurer.addListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    /** One buffer of 128 frames, 128 / 48 ms later; a pulse at frame pulseAt (or none). */
    bool buffer (int pulseAt = -1, float level = 0.985f)
    {
        std::fill (channel.begin(), channel.end(), 0.0f);
        if (pulseAt >= 0)
            channel[(size_t) pulseAt] = level;
        // Input is analysed before a marker may go out, so a marker sent in this call can only be
        // answered by a later buffer. The clock moves last, so both calls see the same time.
        const bool ok = measurer.analyzeBuffer (inputs, 1, 128);
        // Clearing the block just before the call leaves only this call's bytes in it, so a test
        // can read the marker from it after buffer() returns.
        std::fill (std::begin (block), std::end (block), 0);
        measurer.sendMarkerIfDue (block, sizeof (block), 128);
        clock += 128.0 / 48.0;
        return ok;
    }

    /** Runs until a marker goes out, then answers it so that the result is `latency` samples. */
    void measureOnce (int latency)
    {
        // The bound of 2000 buffers, about 5.3 s on the manual clock, turns a marker that never
        // comes into a failed assertion instead of an endless loop.
        for (int i = 0; i < 2000 && measurer.getState() != LatencyMeasurer::Measuring; ++i)
            buffer();
        ASSERT_EQ (LatencyMeasurer::Measuring, measurer.getState());
        // The marker's buffer counts whole; the pulse comes latency - 128 frames into what follows.
        int rest = latency - 128;
        // For 372, rest starts at 244; one silent buffer leaves 116 and the pulse goes in at frame
        // 116: 128 + 128 + 116 = 372. A latency below 128 makes rest negative, which buffer()
        // takes as no pulse, so the assertion below fails.
        while (rest >= 128)
        {
            buffer();
            rest -= 128;
        }
        buffer (rest);
        ASSERT_EQ (LatencyMeasurer::Result, measurer.getState());
        buffer();
    }
};
} // namespace

TEST (LatencyMeasurer, FiveEqualResultsFinishWithThatMedianAndTheMarkerIsEC40)
{
    MeasurerRig rig;
    EXPECT_FALSE (rig.measurer.isFinished());
    // The first marker waits about one second.
    for (int i = 0; i < 18; ++i)
        rig.buffer();
    // Eighteen buffers are only 48 ms on the manual clock, far short of the first marker's second.
    EXPECT_NE (LatencyMeasurer::Measuring, rig.measurer.getState());
    while (rig.measurer.getState() != LatencyMeasurer::Measuring)
        rig.buffer();
    EXPECT_EQ (0xEC, rig.block[0]);
    EXPECT_EQ (0x40, rig.block[1]);
    EXPECT_GE (rig.clock, 1000.0);

    for (int i = 0; i < 5; ++i)
        rig.measureOnce (372);
    EXPECT_TRUE (rig.measurer.isFinished());
    EXPECT_EQ (372, rig.measurer.getMedian());
    EXPECT_EQ (0, rig.measurer.spreadRestarts.load());
    // The change message is posted, not called directly, so the listener counts it only once the
    // message queue has run.
    ASSERT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (1, rig.changes);
}

TEST (LatencyMeasurer, AOneSampleDifferenceRestartsTheCollection)
{
    MeasurerRig rig;
    rig.measureOnce (400);
    rig.measureOnce (401);
    EXPECT_EQ (1, rig.measurer.spreadRestarts.load());
    // The differing pair is dropped whole: the 401 just measured does not count towards the five
    // that follow.
    EXPECT_TRUE (rig.measurer.getResults().empty());
    for (int i = 0; i < 5; ++i)
        rig.measureOnce (401);
    EXPECT_TRUE (rig.measurer.isFinished());
    EXPECT_EQ (401, rig.measurer.getMedian());
}

TEST (LatencyMeasurer, DisturbedInputResetsAndReturnsFalse)
{
    MeasurerRig rig;
    rig.measureOnce (300);
    while (rig.measurer.getState() != LatencyMeasurer::Measuring)
        rig.buffer();
    // The buffer is filled by hand because buffer() can place only one sample, and a disturbance
    // needs a low and a high one together.
    std::fill (rig.channel.begin(), rig.channel.end(), 0.0f);
    rig.channel[3] = -0.5f;
    rig.channel[9] = 1.0f;
    EXPECT_FALSE (rig.measurer.analyzeBuffer (rig.inputs, 1, 128));
    EXPECT_EQ (LatencyMeasurer::Waiting, rig.measurer.getState());
    EXPECT_TRUE (rig.measurer.getResults().empty());
}

TEST (LatencyMeasurer, PulseThresholdIsInclusiveAt098)
{
    struct Case
    {
        float level;
        bool detected;
    };
    // Each level gets a fresh rig, so no case inherits state. The sign does not matter, only the
    // magnitude: 0.98 counts either way and 0.979 does not.
    for (const auto& c : { Case { 0.98f, true }, Case { -0.98f, true }, Case { 0.979f, false }, Case { 0.985f, true } })
    {
        MeasurerRig rig;
        while (rig.measurer.getState() != LatencyMeasurer::Measuring)
            rig.buffer();
        rig.buffer (10, c.level);
        EXPECT_EQ (c.detected, rig.measurer.getState() == LatencyMeasurer::Result) << c.level;
    }
}

TEST (LatencyMeasurer, ElevenTimeoutsThenGivesUpWithoutAChangeMessage)
{
    Zandorix::LogCapture capture;
    MeasurerRig rig;
    for (int i = 0; i < 20000 && !rig.measurer.isFinished(); ++i)
        rig.buffer();
    ASSERT_TRUE (rig.measurer.isFinished());
    rig.log.flush();
    EXPECT_EQ (11u, capture.count ("Timeout during latency measurement!"));
    EXPECT_TRUE (capture.contains (spdlog::level::err, "Unable to measure latency, no more attempts will be done"));
    // The first attempt is not a retry, so eleven time-outs go with ten retries.
    EXPECT_EQ (10, rig.measurer.timeoutRetries.load());
    ASSERT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (0, rig.changes);
}

TEST (LatencyMeasurer, AfterTenSpreadRestartsAResultIsKeptWithTheWarning)
{
    Zandorix::LogCapture capture;
    MeasurerRig rig;
    int latency = 300;
    for (int i = 0; i < 11; ++i)
    {
        // Each round's two results differ by one sample and cost one restart. Ten rounds use up
        // the restarts; the eleventh, 320 and 321, is kept.
        rig.measureOnce (latency);
        rig.measureOnce (latency + 1);
        latency += 2;
    }
    EXPECT_EQ (10, rig.measurer.spreadRestarts.load());
    EXPECT_EQ (2u, rig.measurer.getResults().size());
    rig.log.flush();
    EXPECT_TRUE (capture.contains (spdlog::level::warn, "already restared max nr times"));
    // The number counts from zero, so #1 is the second kept result: 321 / 48 = 6.69 ms.
    EXPECT_TRUE (capture.contains ("Latency measuement #1: 321 samples (6.69ms)"));
}

TEST (LatencyMeasurer, DisturbedOnlyWithMinusPointThreeOrBelowAndPointNineNineOrAbove)
{
    const struct
    {
        float smallest, largest;
        bool disturbed;
    } cases[] = {
        { -0.3f, 0.99f, true },   { -0.5f, 1.0f, true }, { -0.29f, 0.99f, false }, // a pulse
        { -0.3f, 0.989f, false },                                                  // a pulse
        { -1.0f, 0.0f, false },                                                    // a pulse of -1
    };
    // Both limits must be met in the same buffer. The first row sits exactly on both; in the next
    // two non-disturbed rows one limit is just missed and the other sample still counts as a
    // pulse.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.smallest << " .. " << c.largest);
        MeasurerRig rig;
        for (int i = 0; i < 2000 && rig.measurer.getState() != LatencyMeasurer::Measuring; ++i)
            rig.buffer();
        ASSERT_EQ (LatencyMeasurer::Measuring, rig.measurer.getState());
        std::fill (rig.channel.begin(), rig.channel.end(), 0.0f);
        rig.channel[3] = c.smallest;
        rig.channel[9] = c.largest;
        EXPECT_EQ (rig.measurer.analyzeBuffer (rig.inputs, 1, 128), !c.disturbed);
        EXPECT_EQ (rig.measurer.getState(), c.disturbed ? LatencyMeasurer::Waiting : LatencyMeasurer::Result);
    }
}
