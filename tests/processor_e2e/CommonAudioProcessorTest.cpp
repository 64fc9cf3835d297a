/*
 * Runs the common audio processor against a simulated engine and instrument and checks what the
 * host hears, what the instrument receives and what the plug-in state keeps. The tests that need
 * audio follow one order: start the rig, prepare the processor, wait until the device is open and
 * processing is no longer suspended, then play host blocks. Since the fake slave sends a known
 * level per channel, averages over many frames show which channel landed on which output. Other
 * tests leave the engine out and drive the processor or its state directly. Checks on results from
 * other threads poll with a time limit, because those results arrive at no fixed moment.
 */
#include "AllocationCounter.h"
#include "ProcessorRig.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <thread>

namespace tltest
{
namespace
{
// At 48 kHz a block of 128 frames lasts 128 / 48000 s, about 2.67 ms, which is also the pause
// between blocks in the allocation test.
constexpr int hostBlock = 128;

/** Mean of what device channel d carries from the fake slave: 0.1 d + 0.001 x (frame in block). */
double expectedMean (int d, int frames) { return 0.1 * d + 0.001 * (frames - 1) / 2.0; }

// An open device is not enough, because the processor can still be suspended while its streams are
// set up. Returns false after 5 s, so callers assert on it before they measure anything.
bool waitForStreaming (ProcessorRig& rig)
{
    return waitUntil ([&] { return rig.processor->getDeviceClient().isDeviceOpen() && !isProcessingSuspended (*rig.processor); }, 5000);
}

/** Keeps the last buffer size the publisher gave its stream. */
struct DelaySubscriber : SampleSubscriberIfc
{
    // The samples themselves are of no interest here; only the announced delay is compared.
    void receiveSamples (const float*, int) override {}
    void bufferSizeChanged (int samples) override { delay.store (samples); }
    // Atomic because the publisher may report from another thread while the test polls. The start
    // value of -1 matches no expected delay, so a report that did not come cannot pass for one.
    std::atomic<int> delay { -1 };
};

// Index in the host's buffer of channel k of an output bus: the channels of the buses before it,
// plus k. With two channels on each of buses 0 and 1, channel 1 of bus 1 is 2 + 1 = 3. Neither bus
// nor k is range checked.
int outputChannelOf (const CommonAudioProcessor& p, int bus, int k)
{
    int first = 0;
    for (int j = 0; j < bus; ++j)
        first += p.getChannelCountOfBus (false, j);
    return first + k;
}
} // namespace

TEST (CommonAudioProcessorE2E, InstrumentAudioReachesEveryOutputBusAfterTheFadeIn)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));

    // Silent until a second after the first device block.
    bool silentAtFirst = true;
    // 300 ms stays well inside the second of silence, so a single sample other than zero means
    // that the fade-in began too early.
    rig.runHost (300, {},
                 [&] (const juce::AudioBuffer<float>& b)
                 {
                     for (int ch = 0; ch < b.getNumChannels(); ++ch)
                         silentAtFirst = silentAtFirst && b.getMagnitude (ch, 0, b.getNumSamples()) == 0.0f;
                 });
    EXPECT_TRUE (silentAtFirst);
    ASSERT_TRUE (rig.runUntilFullGain (5000));

    auto& p = *rig.processor;
    const int numChannels = p.getTotalNumOutputChannels();
    // The output that carries instrument channel 2, whose samples (0.2 + 0.001 x frame) are never
    // below 0.2 while the instrument's audio arrives in full.
    int referenceChannel = -1;
    // The bus layout decides where an instrument channel comes out, so the reference is looked up
    // instead of assumed. The search stops at the first match, and the assertion after it guards
    // the buffer reads that use the index.
    for (int bus = 0; bus < p.getBusCount (false) && referenceChannel < 0; ++bus)
        if (p.getBusLayout().getDeviceChannel (bus, 0).channel == 2)
            referenceChannel = outputChannelOf (p, bus, 0);
    ASSERT_GE (referenceChannel, 0);
    // Summed in double, so that adding tens of thousands of floats does not shift the mean by
    // rounding.
    std::vector<double> sums ((size_t) numChannels, 0.0);
    long count = 0;
    bool monoCopiesEqual = true, allFinite = true;
    // Only frames played at full gain count: a dropout on a loaded machine (silence, then a 5 ms
    // ramp) is allowed, and is the processor's answer to a late instrument block.
    float gainBefore = p.getFadeGain();
    rig.runHost (600, {},
                 [&] (const juce::AudioBuffer<float>& b)
                 {
                     const float gainAfter = p.getFadeGain();
                     // A block counts only if the gain was full both at its start and at its end.
                     // A 5 ms ramp is 240 frames at 48 kHz, longer than a 128-frame block, so no
                     // dropout can begin and recover unseen inside one block. When the gain goes
                     // 1.0, 0.4, 1.0, both blocks that touch 0.4 are left out.
                     const bool fullBlock = gainBefore >= 1.0f && gainAfter >= 1.0f;
                     gainBefore = gainAfter;
                     // This comes before the full-gain test on purpose: samples must be finite
                     // during fades and dropouts too.
                     for (int ch = 0; ch < numChannels; ++ch)
                         for (int i = 0; i < b.getNumSamples(); ++i)
                             allFinite = allFinite && std::isfinite (b.getSample (ch, i));
                     if (!fullBlock)
                         return;
                     for (int i = 0; i < b.getNumSamples(); ++i)
                     {
                         // The gain can be full while part of a block holds no instrument audio.
                         // In such frames the reference channel falls below its floor of 0.2, and
                         // counting them would pull the means of the other channels down as well.
                         // The 0.0001 leaves room for float rounding.
                         if (b.getSample (referenceChannel, i) < 0.2f - 1.0e-4f)
                             continue;
                         for (int ch = 0; ch < numChannels; ++ch)
                             sums[(size_t) ch] += b.getSample (ch, i);
                         ++count;
                     }
                     // A mono bus plays one instrument channel on two host channels. The pair is
                     // compared for exact equality, since a copy gives the same bits and no
                     // tolerance is needed.
                     for (int bus = 0; bus < p.getBusCount (false); ++bus)
                         if (!p.getBusLayout().getDeviceChannel (bus, 0).stereo)
                             for (int i = 0; i < b.getNumSamples(); ++i)
                                 monoCopiesEqual = monoCopiesEqual && b.getSample (outputChannelOf (p, bus, 0), i) ==
                                                                          b.getSample (outputChannelOf (p, bus, 1), i);
                 });
    // 2560 frames are about 53 ms out of the 600 ms played, so a loaded machine can still pass.
    // The assertion also keeps the division by the count below from dividing by zero.
    ASSERT_GT (count, 20 * 128) << "too few frames at full gain";
    EXPECT_TRUE (allFinite);
    EXPECT_TRUE (monoCopiesEqual);
    for (int bus = 0; bus < p.getBusCount (false); ++bus)
        for (int k = 0; k < p.getChannelCountOfBus (false, bus); ++k)
        {
            // A stereo bus has a layout entry for each side, a mono bus is looked up at entry 0
            // for both of its host channels.
            const auto dc = p.getBusLayout().getDeviceChannel (bus, p.getBusLayout().getDeviceChannel (bus, 0).stereo ? k : 0);
            const int ch = outputChannelOf (p, bus, k);
            // Instrument channels from 12 on do not exist: silence, never the host's buffer.
            const double expected = dc.channel < CommonAudioProcessor::numDeviceChannels ? expectedMean (dc.channel, 128) : 0.0;
            // The ramp within a block averages 0.001 x 127 / 2 = 0.0635, so instrument channel 2
            // should give 0.2635. Neighbouring channels lie 0.1 apart, ten times the tolerance, so
            // a swapped channel fails while small timing differences pass.
            EXPECT_NEAR (sums[(size_t) ch] / (double) count, expected, 0.01)
                << "bus " << bus << " channel " << k << " (instrument channel " << dc.channel << ")";
        }
}

TEST (CommonAudioProcessorE2E, HostInputReachesTheRoutedInstrumentChannelAndSyncRecordsCarryTheTransport)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));
    auto& p = *rig.processor;
    ASSERT_GE (p.getTotalNumInputChannels(), 8);
    // The first argument is the host input, the second the instrument channel it feeds, and -1
    // disconnects the input. Once input 2 feeds channel 5, nothing feeds channel 2 any longer,
    // which is what the two track input checks show.
    p.setInputRouting (2, 5);
    p.setInputRouting (5, -1); // else input 5 (silent) would win on instrument channel 5
    p.setInputRouting (9, 3);  // inputs from 8 on are never sent
    EXPECT_TRUE (p.hasTrackInput (5));
    EXPECT_FALSE (p.hasTrackInput (2));

    // The two inputs carry different levels, so the level found at the instrument tells its
    // source: 0.5 belongs on channel 5, while 0.25 on channel 3 would mean that input 9 was sent.
    auto fill = [] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            b.setSample (2, i, 0.5f);
            b.setSample (9, i, 0.25f);
        }
        m.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 3);
    };
    ASSERT_TRUE (rig.runUntilFullGain (5000, fill));
    // The instrument block that carries host audio in full (a dropout on a loaded machine gives a
    // silent one now and then); inputs that are not routed there never reach it.
    bool routedBlockSeen = false, positionSeen = false;
    // Up to 40 rounds of 25 ms, about one second in all. The two findings are kept from round to
    // round, because the block with full audio and the one with the host position need not be the
    // same.
    for (int attempt = 0; attempt < 40 && !(routedBlockSeen && positionSeen); ++attempt)
    {
        rig.runHost (25, fill);
        const auto area = rig.slave->lastSyncArea();
        // The flags are the second byte of a record, hence offsets 1 and 129 for records that
        // start at 0 and 128. The size is tested first, so a shorter area is not read past its
        // end.
        positionSeen =
            positionSeen ||
            (area.size() > 129 && ((area[1] & DeviceSyncRecord::kFlagPosition) != 0 || (area[129] & DeviceSyncRecord::kFlagPosition) != 0));
        const auto outputs = rig.slave->lastOutputs();
        ASSERT_GE (outputs.size(), 6u);
        routedBlockSeen =
            routedBlockSeen || std::all_of (outputs[5].begin(), outputs[5].end(), [] (float v) { return std::abs (v - 0.5f) < 0.02f; });
        // Unlike the routed channel, which needs one good block, the channels that should get
        // nothing are asserted in each round: a dropout can only make them quieter, so it excuses
        // no sound here.
        for (float v : outputs[0])
            ASSERT_NEAR (v, 0.0f, 1e-6f);
        for (float v : outputs[3])
            ASSERT_NEAR (v, 0.0f, 1e-6f) << "input 9 reached the instrument";
    }
    EXPECT_TRUE (routedBlockSeen);
    EXPECT_GT (p.midiMessages.load(), 10);

    // Product 8 reserves two bytes per frame: a 128-frame block carries records at 0 and 128.
    const auto sync = rig.slave->lastSyncArea();
    ASSERT_GE (sync.size(), 208u);
    EXPECT_EQ (sync[0], DeviceSyncRecord::kMarker);
    EXPECT_EQ (sync[128], DeviceSyncRecord::kMarker);
    EXPECT_TRUE (positionSeen) << "no sync record with the host position was seen";
    EXPECT_EQ (p.getSequencerSync().synchronizer.getSyncMode(), 2u);
}

TEST (CommonAudioProcessorE2E, NonFiniteInstrumentSamplesNeverReachTheHost)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));
    ASSERT_TRUE (rig.runUntilFullGain (5000));

    // From now on instrument channel 0 carries a NaN and channel 1 an infinity in every block.
    rig.slave->setBlockHook (
        [] (SharedMemoryAudioData& d)
        {
            d.inputs[0][5] = std::numeric_limits<float>::quiet_NaN();
            d.inputs[1][9] = std::numeric_limits<float>::infinity();
        });
    // The count is read after the hook is set, and three more answered blocks are awaited. The
    // first of them may have been filled before the hook took effect, so the margin makes sure
    // that bad samples are on their way before listening starts.
    const uint64_t answered = rig.slave->blocksAnswered();
    ASSERT_TRUE (waitUntil ([&] { return rig.slave->blocksAnswered() > answered + 2; }, 2000));
    long notFinite = 0, heard = 0;
    rig.runHost (300, {},
                 [&] (const juce::AudioBuffer<float>& b)
                 {
                     for (int ch = 0; ch < b.getNumChannels(); ++ch)
                         for (int i = 0; i < b.getNumSamples(); ++i)
                         {
                             notFinite += std::isfinite (b.getSample (ch, i)) ? 0 : 1;
                             // A NaN also compares unequal to zero and would count as heard. This
                             // check therefore means something only together with the one that
                             // finds no sample that is not finite.
                             heard += b.getSample (ch, i) != 0.0f ? 1 : 0;
                         }
                 });
    rig.slave->setBlockHook ({});
    EXPECT_EQ (notFinite, 0);
    EXPECT_GT (heard, 0) << "the other channels play on";
}

TEST (CommonAudioProcessorE2E, LatencyIsReportedInHostSamplesAndFollowsTheSafetyMargin)
{
    // Worked by hand. For host rate R, host block B, device block F, device latency D (frames at
    // 48 kHz) and margin m: T = F / 48000 + B / R, the device-to-host target is 2 T 48000 m device
    // frames, the host-to-device target 2 T R m host samples, and the reported latency
    // (D + 2 T 48000 m) R / 48000 + 2 T R m = (D + 4 m F) R / 48000 + 4 m B.
    const struct
    {
        double rate;
        int hostBlock, deviceBlock;
        uint16_t deviceLatency;
        // The margin is a percentage: the first column holds for m = 1, the second for 150, that
        // is m = 1.5. Results are rounded, not cut off, which the second row shows: 1288.675 must
        // be reported as 1289.
        int latency, latencyAtMargin150;
        // The publisher's third direction: round (2 T 48000 m x 1500 / 48000) + 1.
        int scopeDelay, scopeDelayAtMargin150;
    } cases[] = {
        { 44100.0, 128, 128, 64, 1041, 1532, 18, 26 }, // 576 x 0.91875 + 512 = 1041.2; 58.8 + 1473.6; 16.71, 25.06
        { 44100.0, 64, 256, 100, 1289, 1887, 21, 32 }, // 1124 x 0.91875 + 256 = 1288.675; 91.875 + 1795.2; 20.35, 30.53
        { 48000.0, 256, 128, 64, 1600, 2368, 25, 37 }, // 576 + 1024; 64 + 2304; 24, 36
        { 96000.0, 512, 64, 200, 2960, 4240, 21, 31 }, // 456 x 2 + 2048; 400 + 3840; 20, 30
        { 96000.0, 128, 128, 64, 1664, 2432, 13, 19 }, // 576 x 2 + 512; 128 + 2304; 12, 18
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, host block " << c.hostBlock << ", device block " << c.deviceBlock);
        ProcessorRigSetup setup;
        setup.frames = c.deviceBlock;
        setup.deviceLatency = c.deviceLatency;
        ProcessorRig rig (setup);
        ASSERT_TRUE (rig.start());
        // The host input (direction 0) is delayed by the reported latency for its subscribers.
        auto hostInput = std::make_shared<DelaySubscriber>();
        auto scope = std::make_shared<DelaySubscriber>();
        // The first argument of subscribe is the direction: 0 is the host input, 2 the third
        // direction, whose delay is counted at a lower rate. Both subscribe before prepare, so
        // they are in place when the delays are worked out.
        ASSERT_TRUE (rig.processor->getSamplePublisher().subscribe (0, 0, 0, hostInput));
        ASSERT_TRUE (rig.processor->getSamplePublisher().subscribe (2, 0, 0, scope));
        rig.prepare (c.rate, c.hostBlock);
        ASSERT_TRUE (waitForStreaming (rig));
        auto& p = *rig.processor;
        rig.runHost (30);
        // The latency is read at once, since the host learns of it within its own blocks, which
        // have just run. The subscribers hear of their delay separately and are polled.
        EXPECT_EQ (p.getLatencySamples(), c.latency);
        EXPECT_TRUE (waitUntil ([&] { return hostInput->delay.load() == c.latency; }, 2000)) << hostInput->delay.load();
        EXPECT_TRUE (waitUntil ([&] { return scope->delay.load() == c.scopeDelay; }, 2000)) << scope->delay.load();

        rig.preferences->setTandemlinkBufferSafetyMargin (150);
        // The test passes the change on by hand after setting the margin. The new streams follow
        // from this call, and the device stays open throughout.
        p.onPreferencesChanged();
        rig.runHost (10); // the host is told at its next block
        EXPECT_EQ (p.getLatencySamples(), c.latencyAtMargin150);
        EXPECT_TRUE (waitUntil ([&] { return hostInput->delay.load() == c.latencyAtMargin150; }, 2000)) << hostInput->delay.load();
        EXPECT_TRUE (waitUntil ([&] { return scope->delay.load() == c.scopeDelayAtMargin150; }, 2000)) << scope->delay.load();
    }
}

TEST (CommonAudioProcessorE2E, LatencyChangesReachTheHostOnItsOwnThreadAndTheLastOneHolds)
{
    // The plug-in wrapper reads the processor's latency on the host's threads, so the host is told of
    // a change on its own thread, whichever thread saw it: here the engine's blocks report new
    // latencies while the host plays.
    struct LatencyListener : juce::AudioProcessorListener
    {
        // Parameter changes have no part in this test. Of the other announcements, those without a
        // latency change are passed over below.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (!details.latencyChanged)
                return;
            ++changes;
            if (std::this_thread::get_id() != hostThread)
                ++elsewhere;
        }
        // Taken when the listener is built, on the test's own thread, which is also the one that
        // calls runHost and so plays the host. The listener is declared before the rig and thus
        // outlives the processor, even if an assertion ends the test early.
        std::thread::id hostThread = std::this_thread::get_id();
        // Atomic because a callback on a wrong thread, the very thing looked for, would run beside
        // the test's own.
        std::atomic<int> changes { 0 }, elsewhere { 0 };
    } listener;

    ProcessorRigSetup setup;
    setup.frames = 128;
    setup.deviceLatency = 64;
    ProcessorRig rig (setup);
    ASSERT_TRUE (rig.start());
    auto& p = *rig.processor;
    p.addListener (&listener);
    rig.prepare (48000.0, 256);
    ASSERT_TRUE (waitForStreaming (rig));
    rig.runHost (30);
    EXPECT_EQ (p.getLatencySamples(), 1600); // (64 + 4 x 128) + 4 x 256, as worked above

    std::atomic<bool> done { false };
    // Fifteen values from 65 to 191 in steps of 9, each held for 15 ms, take about 225 ms and so
    // fall within the 400 ms the host plays. No assertion that returns may stand between here and
    // the join, since destroying a running std::thread ends the program.
    std::thread engine (
        [&]
        {
            for (uint16_t latency = 65; latency < 200 && !done.load(); latency = (uint16_t) (latency + 9))
            {
                rig.slave->setLatency (latency);
                std::this_thread::sleep_for (std::chrono::milliseconds (15));
            }
            // Set however the loop ends, so that the last latency is known: (200 + 512) + 1024 =
            // 1736 host samples.
            rig.slave->setLatency (200);
        });
    rig.runHost (400);
    done.store (true);
    // Joined before the result is awaited, so that no later report can replace the value of 200.
    engine.join();
    EXPECT_TRUE (waitUntil (
        [&]
        {
            // The host has to keep playing while the test waits, because it is told of a new
            // latency only in its own blocks.
            rig.runHost (20);
            return p.getLatencySamples() == 1736;
        },
        5000))
        << p.getLatencySamples();
    EXPECT_GT (listener.changes.load(), 1);
    EXPECT_EQ (listener.elsewhere.load(), 0) << "of " << listener.changes.load() << " changes";
    p.removeListener (&listener);
}

TEST (CommonAudioProcessorE2E, AudioThreadAllocatesNothing)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));
    auto fill = [] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)
    {
        b.setSample (0, 0, 0.1f);
        m.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        m.addEvent (juce::MidiMessage::noteOff (1, 36), 64);
        // Framed by 0xF0 and 0xF7 this makes 14 bytes, more than a juce::MidiMessage holds inside
        // itself on a 64-bit system. A processor that copied the event into such a message would
        // allocate and be caught; the short notes alone would not show it.
        const uint8_t sysex[] = { 0x00, 0x20, 0x3c, 0x10, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07 };
        m.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 80);
    };
    // Warms up with the same MIDI events as the measured blocks, so buffers that grow on first use
    // have done so before counting starts.
    ASSERT_TRUE (rig.runUntilFullGain (5000, fill));

    int blocks = 0;
    AllocationCounter::reset();
    for (int i = 0; i < 200; ++i)
    {
        rig.buffer.clear();
        rig.midi.clear();
        fill (rig.buffer, rig.midi);
        // Counting covers processBlock alone, because building the long MIDI message in fill
        // allocates too. The count is reset once before the loop and adds up over the 200 blocks.
        AllocationCounter::setCounting (true);
        rig.processor->processBlock (rig.buffer, rig.midi);
        AllocationCounter::setCounting (false);
        ++blocks;
        // Keeps roughly to real time. Without the pause the host would outrun the instrument, and
        // the blocks would mostly exercise the dropout path instead of normal playback.
        std::this_thread::sleep_for (std::chrono::microseconds (2666));
    }
    EXPECT_EQ (AllocationCounter::count(), 0) << "over " << blocks << " blocks";
}

TEST (CommonAudioProcessorE2E, AutoSelectionPicksTheFirstDeviceWithoutAudioClients)
{
    ProcessorRigSetup setup;
    setup.audioClients = 1;
    ProcessorRig rig (setup);
    const uint64_t freeUid = uniqueUid();
    // The last field is the number of audio clients. The first device already has one, so the
    // choice must pass over it and take the second. Only the first has connection data, so the
    // test looks at the selection and not at an open device.
    rig.master->setDevices (
        { DeviceDescription { rig.uid, 8, "Korrim", 112, 0, 1 }, DeviceDescription { freeUid, 8, "Korrim B", 112, 0, 0 } });
    rig.master->setConnectionData (rig.uid, rig.slave->connectionData());
    ASSERT_TRUE (rig.start());
    ASSERT_TRUE (waitUntil ([&] { return rig.state->getInt64 (StateIds::SelectedDeviceUID, 0) == (juce::int64) freeUid; }, 3000));
    EXPECT_EQ (rig.state->getSelectedDeviceName(), "Korrim B");
}

// ---------------------------------------------------------------------------------------------
// Without an engine

TEST (CommonAudioProcessor, OfflineAndLongBlocksBypassTheInstrument)
{
    ProcessorRig rig;
    rig.prepare (48000.0, 2048);
    auto& p = *rig.processor;
    const int mainInputs = p.getChannelCountOfBus (true, 0);

    struct Case
    {
        bool offline;
        int n;
        bool bypassed;
    };
    // With no engine running, a block that is not bypassed comes out silent, so 0.75 on the main
    // inputs can only mean bypass. The 1024 and 2048 frame cases place the length limit between
    // them; the short offline block shows that offline rendering bypasses whatever the length.
    for (const auto& c : { Case { true, 256, true }, Case { false, 2048, true }, Case { false, 1024, false } })
    {
        // The flag is copied into the query, because the processor keeps the function after this
        // pass and a reference would point into the loop's temporary list.
        p.setNonRealtimeQuery ([offline = c.offline] { return offline; });
        juce::AudioBuffer<float> b (rig.buffer.getNumChannels(), c.n);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), 0.75f, c.n);
        juce::MidiBuffer m;
        p.processBlock (b, m);
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
        {
            // Bypass passes on the channels of the main input bus only. Further channels are
            // cleared, although the host's buffer held 0.75 in them too.
            const float expected = (c.bypassed && ch < mainInputs) ? 0.75f : 0.0f;
            EXPECT_EQ (b.getSample (ch, c.n - 1), expected) << "offline " << c.offline << " n " << c.n << " channel " << ch;
        }
    }
}

TEST (CommonAudioProcessor, HostBlockRules)
{
    {
        ProcessorRigSetup s;
        s.host.hostType = HostType::SteinbergCubase10;
        ProcessorRig rig (s);
        rig.prepare (48000.0, 256);
        juce::AudioBuffer<float> b (rig.buffer.getNumChannels(), 128);
        juce::MidiBuffer m;
        // Preparing alone sets no mismatch; in this host the first block of another size than the
        // prepared 256 does.
        EXPECT_FALSE (rig.processor->hasHostBlockMismatch());
        rig.processor->processBlock (b, m);
        EXPECT_TRUE (rig.processor->hasHostBlockMismatch());
    }
    {
        ProcessorRigSetup s;
        s.host.hostType = HostType::BitwigStudio;
        ProcessorRig rig (s);
        rig.prepare (48000.0, 256);
        // Neither condition may hold: after prepare the stream is not valid and has no target yet.
        EXPECT_FALSE (rig.processor->getHostToDeviceStream().isValid() || rig.processor->getHostToDeviceStream().getTarget() > 0.0);
        juce::AudioBuffer<float> b (rig.buffer.getNumChannels(), 256);
        juce::MidiBuffer m;
        rig.processor->processBlock (b, m);
        EXPECT_GT (rig.processor->getHostToDeviceStream().getTarget(), 0.0) << "the first block configures in Bitwig Studio";
    }
}

TEST (CommonAudioProcessor, StateChunkRoundTripsAndAutoSelectionClearsThePairedDevice)
{
    ProcessorRig rig;
    // With auto-selection on, restoring would clear the device, so it is switched off for the
    // round trip. The device number needs more than 32 bits and would come back changed if it were
    // stored in a narrower type.
    rig.state->setBool (StateIds::AutoSelectDeviceEnabled, false);
    rig.state->setInt64 (StateIds::SelectedDeviceUID, 0x1234567890);
    rig.state->setInt (StateIds::SyncMode, 3);
    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 0u);

    // Changed between saving and loading, so that the 3 found afterwards can only come from the
    // chunk.
    rig.state->setInt (StateIds::SyncMode, 1);
    rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (rig.state->getInt (StateIds::SyncMode, 0), 3);
    EXPECT_EQ (rig.state->getInt64 (StateIds::SelectedDeviceUID, 0), 0x1234567890);

    // A chunk saved with auto-selection on leaves the device to be chosen afresh.
    rig.state->setBool (StateIds::AutoSelectDeviceEnabled, true);
    rig.processor->getStateInformation (chunk);
    rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The fallback is -1, so the 0 is a stored value and not a property that has gone.
    EXPECT_EQ (rig.state->getInt64 (StateIds::SelectedDeviceUID, -1), 0);

    // Garbage leaves the state as it was.
    const char junk[] = "not a value tree at all";
    rig.state->setInt (StateIds::SyncMode, 2);
    rig.processor->setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (rig.state->getInt (StateIds::SyncMode, 0), 2);
}

TEST (CommonAudioProcessor, StateChunkIsTheSameBytesAfterARestore)
{
    // Every value keeps its width through a restore: chunk(restore(chunk)) == chunk.
    const struct
    {
        const char* name;
        std::function<void (ProcessorRig&)> setUp;
    } cases[] = {
        { "default state", [] (ProcessorRig&) {} },
        { "selected device and a Zazoz Uzaver project",
          [] (ProcessorRig& rig)
          {
              rig.state->setBool (StateIds::AutoSelectDeviceEnabled, false);
              rig.state->setInt64 (StateIds::SelectedDeviceUID, 0x1234567890);
              rig.state->setSelectedDeviceName ("Korrim 1");
              // The bytes include values that are not plain text, and sizeof adds the closing
              // zero, so a restore that treated the data as a string would not give back the same
              // chunk.
              const char project[] = "\x01\x02project bytes\xff";
              rig.state->setTotalRecallData (juce::MemoryBlock (project, sizeof (project)));
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorRig rig;
        c.setUp (rig);
        juce::MemoryBlock chunk;
        rig.processor->getStateInformation (chunk);
        ASSERT_GT (chunk.getSize(), 0u);
        // A fresh instance restores it and writes it back.
        ProcessorRig other;
        // The fresh instance starts from its defaults, so a value the chunk failed to carry would
        // show as a difference. Restoring into the instance that wrote it then shows that loading
        // over existing values adds or alters nothing.
        other.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        juce::MemoryBlock again;
        other.processor->getStateInformation (again);
        EXPECT_EQ (again, chunk);
        // And so does the instance that wrote it.
        rig.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
        rig.processor->getStateInformation (again);
        EXPECT_EQ (again, chunk);
    }
}

TEST (CommonAudioProcessor, StandaloneWrapperKeepsNoStateChunk)
{
    ProcessorRigSetup s;
    s.host.wrapper = juce::AudioProcessor::wrapperType_Standalone;
    ProcessorRig rig (s);
    juce::MemoryBlock chunk;
    rig.processor->getStateInformation (chunk);
    EXPECT_EQ (chunk.getSize(), 0u);
}
} // namespace tltest

namespace tltest
{
TEST (CommonAudioProcessorE2E, StandaloneOutputPlaysTheMonitoredBusesAtTheMonitorLevel)
{
    ProcessorRigSetup setup;
    setup.host.wrapper = juce::AudioProcessor::wrapperType_Standalone;
    ProcessorRig rig (setup);
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));
    ASSERT_TRUE (rig.runUntilFullGain (5000));
    auto& p = *rig.processor;
    p.setMonitorGain (0.5f);
    rig.runHost (50); // the monitor level's 10 ms ramp

    // Means of the output pair over blocks at full gain, counting only frames of whole instrument blocks.
    auto measure = [&]
    {
        std::array<double, 2> sums {};
        long count = 0;
        float gainBefore = p.getFadeGain();
        rig.runHost (300, {},
                     [&] (const juce::AudioBuffer<float>& b)
                     {
                         const float gainAfter = p.getFadeGain();
                         const bool fullBlock = gainBefore >= 1.0f && gainAfter >= 1.0f;
                         gainBefore = gainAfter;
                         if (!fullBlock)
                             return;
                         for (int i = 0; i < b.getNumSamples(); ++i)
                         {
                             sums[0] += b.getSample (0, i);
                             sums[1] += b.getSample (1, i);
                             ++count;
                         }
                         for (int ch = 2; ch < b.getNumChannels(); ++ch)
                             EXPECT_EQ (b.getMagnitude (ch, 0, b.getNumSamples()), 0.0f) << "only the stereo output plays";
                     });
        EXPECT_GT (count, 10 * hostBlock);
        // The count check above does not end the test, so the divisor is held to at least 1 and a
        // run without usable frames fails on its level instead of dividing by zero.
        return std::array<double, 2> { sums[0] / (double) std::max (1L, count), sums[1] / (double) std::max (1L, count) };
    };

    const auto mainOnly = measure();
    // The left side carries channel 0, whose mean is 0.0635, so half the level gives 0.03175; the
    // right gives 0.5 x 0.1635 = 0.08175. This also shows that only the main bus is monitored at
    // the start.
    EXPECT_NEAR (mainOnly[0], 0.5 * expectedMean (0, 128), 0.01);
    EXPECT_NEAR (mainOnly[1], 0.5 * expectedMean (1, 128), 0.01);

    // A mono bus monitored as well plays its channel on both sides.
    ASSERT_FALSE (p.getBusLayout().getDeviceChannel (1, 0).stereo);
    const int mono = p.getBusLayout().getDeviceChannel (1, 0).channel;
    p.getBusLayout().setMonitored (1, true);
    const auto withMono = measure();
    // The mono channel is added before the monitor level is applied. If it is channel 2, with a
    // mean of 0.2635, the left becomes 0.5 x (0.0635 + 0.2635) = 0.1635 and the right 0.2135.
    EXPECT_NEAR (withMono[0], 0.5 * (expectedMean (0, 128) + expectedMean (mono, 128)), 0.01);
    EXPECT_NEAR (withMono[1], 0.5 * (expectedMean (1, 128) + expectedMean (mono, 128)), 0.01);
}
} // namespace tltest

namespace tltest
{
TEST (CommonAudioProcessorE2E, InstrumentGoneSilencesTheOutputAndItsReturnFadesInAgain)
{
    ProcessorRig rig;
    ASSERT_TRUE (rig.start());
    rig.prepare (48000.0, hostBlock);
    ASSERT_TRUE (waitForStreaming (rig));
    ASSERT_TRUE (rig.runUntilFullGain (5000));
    auto& p = *rig.processor;
    // The same UID and product as before, so what returns is the same instrument and its
    // connection data in the fake engine still applies.
    const std::vector<DeviceDescription> description { DeviceDescription { rig.uid, rig.setup.productId, "Korrim", 112, 0,
                                                                           rig.setup.audioClients } };

    auto silent = [&] (int ms)
    {
        bool quiet = true;
        rig.runHost (ms, {},
                     [&] (const juce::AudioBuffer<float>& b)
                     {
                         for (int ch = 0; ch < b.getNumChannels(); ++ch)
                             quiet = quiet && b.getMagnitude (ch, 0, b.getNumSamples()) == 0.0f;
                     });
        return quiet;
    };

    // The list is changed before the notice goes out, both here and on the return, so a client
    // that reads the list again on the notice finds it up to date.
    rig.master->setDevices ({});
    rig.master->pushDetached (rig.uid);
    ASSERT_TRUE (waitUntil ([&] { return !p.getDeviceClient().isDeviceOpen(); }, 5000));
    EXPECT_TRUE (isProcessingSuspended (p));
    EXPECT_TRUE (silent (100));

    rig.master->setDevices (description);
    rig.master->pushAttached (rig.uid);
    ASSERT_TRUE (waitForStreaming (rig));
    EXPECT_TRUE (silent (300)) << "silent until a second after the first block";
    EXPECT_TRUE (rig.runUntilFullGain (5000));
}
} // namespace tltest

namespace tltest
{
TEST (CommonAudioProcessorE2E, ManualSelectionRenamesAndAutoSelectionBack)
{
    ProcessorRig rig;
    const uint64_t other = uniqueUid();
    // Both lists hold the same two devices in the same order and differ only in the second name,
    // so the later change is a rename and not a new device.
    auto devices = [&] (const char* otherName)
    {
        return std::vector<DeviceDescription> { DeviceDescription { rig.uid, 8, "Korrim", 112, 0, 0 },
                                                DeviceDescription { other, 8, otherName, 112, 0, 0 } };
    };
    rig.master->setDevices (devices ("Korrim B"));
    ASSERT_TRUE (rig.start());
    auto& state = *rig.state;
    auto& client = rig.processor->getDeviceClient();
    ASSERT_TRUE (waitUntil ([&] { return state.getInt64 (StateIds::SelectedDeviceUID, 0) == (juce::int64) rig.uid; }, 3000));

    // Chosen by hand: the device client follows the state and the name follows the list.
    state.setBool (StateIds::AutoSelectDeviceEnabled, false);
    // Auto-selection is already off at this point, so it does not compete with the device set by
    // hand.
    state.setInt64 (StateIds::SelectedDeviceUID, (juce::int64) other);
    ASSERT_TRUE (waitUntil ([&] { return client.getSelectedDeviceUID() == other && state.getSelectedDeviceName() == "Korrim B"; }, 3000));
    rig.master->setDevices (devices ("Korrim B renamed"));
    rig.master->pushDescriptionUpdated (other);
    EXPECT_TRUE (waitUntil ([&] { return state.getSelectedDeviceName() == "Korrim B renamed"; }, 3000));

    // Automatic again: the hand-picked device is let go and the first free one taken.
    state.setBool (StateIds::AutoSelectDeviceEnabled, true);
    // Neither device has audio clients, so the first in the list wins. The state and the client
    // are awaited together, since the client follows the state and may lag behind it.
    EXPECT_TRUE (waitUntil (
        [&]
        { return state.getInt64 (StateIds::SelectedDeviceUID, 0) == (juce::int64) rig.uid && client.getSelectedDeviceUID() == rig.uid; },
        3000));
    // Read without waiting: by the time the state and the client agree on the device, its name
    // must be stored as well.
    EXPECT_EQ (state.getSelectedDeviceName(), "Korrim");
}
} // namespace tltest
