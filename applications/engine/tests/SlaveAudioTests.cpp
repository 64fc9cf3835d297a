// The slave's buffer switch: conversions, the first measurement through the fake's loop-back,
// the editor's shared block, test mode, reports and the bounds of the block.
#include "SlaveRig.h"

// The allocation counter replaces the global operator new and delete with malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "sim_usb/Instrument.h"
#include "slave/SampleConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>

using namespace enginetest;

namespace
{
// Switched on only around the steps being measured, so building and tearing down the rig are not
// counted.
std::atomic<bool> countAllocations { false };
// Atomic because operator new may run on several threads at once.
std::atomic<long> allocations { 0 };
// Set per thread, so that allocations by the editor's or the test's other threads do not count
// while a buffer switch is running.
thread_local bool countingThread = false;

// True when no entry of /dev/shm has the device's stream id anywhere in its name. Searching for a
// part of the name also finds entries with something added before or after the id.
bool tlNoDevShmLeftFor (uint64_t uid)
{
    const auto name = makeAudioStreamId (uid);
    for (const auto& e : std::filesystem::directory_iterator ("/dev/shm"))
        if (e.path().filename().string().find (name) != std::string::npos)
            return false;
    return true;
}
} // namespace

// Replaces the allocator for the whole test program, so allocations inside the standard library
// are seen as well. The default array form of operator new calls this one.
void* operator new (size_t n)
{
    // The thread's own flag is tested first. Counting is a plain atomic increment, which cannot
    // allocate and so cannot lead back into this function.
    if (countingThread && countAllocations)
        ++allocations;
    // malloc may return null for a size of zero, while operator new has to return a valid pointer,
    // so zero is raised to one byte.
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
// Both the plain and the sized form have to be replaced, since the compiler may call either and
// the memory came from malloc.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }

// Checks both directions through the running slave: the driver's integer samples reach the shared
// block as floats, and the editor's floats reach the driver as integers.
TEST (SlaveAudio, ConversionsScaleClampAndRoundTiesToEven)
{
    SlaveRig rig;
    rig.build();
    rig.start();
    // The first port takes the editor's data connection and the next one its audio connection;
    // waitCounts below takes the two counts in that order.
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));
    // Until the latency has been measured the instrument gets silence, so the editor's samples
    // would not reach the driver.
    ASSERT_TRUE (rig.stepUntilMeasured());
    rig.waitJobs();

    // Input: the pattern's samples times 2^-31, bit-exact in the block the editor sees.
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    auto* block = editor.getData();
    rig.driver->step();
    const uint64_t first = rig.driver->framesSoFar() - 128;
    // Without the attached flag the slave uses its private block; attach to see the shared one.
    block->attached = 1;
    // The editor has to answer from another thread, because the driver's step waits inside the
    // buffer switch for signalOutput.
    std::thread answer (
        [&]
        {
            for (int i = 0; i < 2; ++i)
                if (editor.waitForInput (2000))
                {
                    struct Case
                    {
                        float value;
                        int32_t expected;
                    };
                    // The factor is 2147483392, which is 2^31 less 256. So 1/512 gives 4194303.5,
                    // which goes to the even 4194304, and 3/512 gives 12582910.5, which goes to
                    // the even 12582910. Values beyond full scale are held at the limit, and NaN
                    // becomes silence.
                    const Case cases[] = { { 1.0f, 2147483392 },
                                           { 2.0f, 2147483392 },
                                           { -1.5f, -2147483392 },
                                           { 1.0f / 512, 4194304 },
                                           { 3.0f / 512, 12582910 },
                                           { -1.0f / 512, -4194304 },
                                           { 0.0f, 0 },
                                           { std::nanf (""), 0 } };
                    for (size_t k = 0; k < std::size (cases); ++k)
                        block->outputs[0][k] = cases[k].value;
                    editor.signalOutput();
                }
        });
    // Two blocks, matching the two rounds of the answering thread.
    rig.driver->step (2);
    answer.join();
    // The frame counter already stands behind the last block, so going back 128 gives the position
    // of that block's first frame in the test pattern.
    const uint64_t at = rig.driver->framesSoFar() - 128;
    EXPECT_EQ (0x40000000 * (1.0f / 2147483648.0f), 0.5f);
    // The expected value is computed in double, where a 32-bit sample is exact, and rounded to
    // float once at the end. That allows a comparison for equality without a tolerance.
    for (int ch = 0; ch < 8; ++ch)
        for (int i = 0; i < 128; i += 17)
            ASSERT_EQ ((float) ((double) TlSim::Usb::testSample (ch, at + (uint64_t) i, 32) / 2147483648.0), block->inputs[ch][i]);
    EXPECT_EQ (128, block->frames);
    EXPECT_EQ (8, block->numInputChannels);
    (void) first;
    const auto outputs = rig.driver->recordedOutputs();
    const auto& last = outputs[0];
    // The recording holds all blocks since the start; only the last 128 samples belong to the
    // final answer.
    const size_t base = last.size() - 128;
    const int32_t expected[] = { 2147483392, 2147483392, -2147483392, 4194304, 12582910, -4194304, 0, 0 };
    for (size_t k = 0; k < std::size (expected); ++k)
        EXPECT_EQ (expected[k], last[base + k]) << k;
}

// Every output the driver hands over carries what the editor wrote, beyond the input count too: the
// drum machine streams 10 inputs and 12 outputs.
TEST (SlaveAudio, OutputsBeyondTheInputCountCarryTheEditorsBlock)
{
    // With more outputs than inputs, a loop bounded by the input count would leave outputs 10 and
    // 11 without the editor's samples.
    SlaveRig rig ({ .prepare = [] (FakeDeviceDriver& d)
                    {
                        d.numInputs = 10;
                        d.numOutputs = 12;
                    } });
    rig.build();
    rig.start();
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));
    ASSERT_TRUE (rig.stepUntilMeasured());
    rig.waitJobs();

    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    auto* block = editor.getData();
    block->attached = 1;
    // Every channel gets its own level, from 1/64 to 12/64, so a swapped or repeated channel is
    // noticed.
    auto level = [] (int ch) { return float (ch + 1) / 64.0f; };
    // Stays at -1 if the editor never got a block, which tells that case apart from a wrong
    // channel count.
    std::atomic<int> channelsSeen { -1 };
    std::thread answer (
        [&]
        {
            if (editor.waitForInput (2000))
            {
                channelsSeen = block->numOutputChannels;
                for (int ch = 0; ch < 12; ++ch)
                    for (int i = 0; i < block->frames; ++i)
                        block->outputs[ch][i] = level (ch);
                editor.signalOutput();
            }
        });
    rig.driver->step();
    answer.join();
    // Clears the flag once the answering thread has ended, so that no later block waits for an
    // editor that no longer answers.
    block->attached = 0;
    EXPECT_EQ (channelsSeen.load(), 12);
    const auto outputs = rig.driver->recordedOutputs();
    ASSERT_EQ (outputs.size(), 12u);
    for (int ch = 0; ch < 12; ++ch)
    {
        ASSERT_GE (outputs[(size_t) ch].size(), 128u);
        const size_t base = outputs[(size_t) ch].size() - 128;
        for (size_t i = 0; i < 128; i += 31)
            EXPECT_EQ (slave_samples::outputSample (level (ch)), outputs[(size_t) ch][base + i]) << "output " << ch << " frame " << i;
    }
}

// The block conversions give the bits of the one-sample forms at every length and offset (the
// four-sample path and its tail), for the values where rounding, limits and NaN matter.
TEST (SlaveAudio, BlockConversionsMatchTheSampleFormsAtEveryLength)
{
    using namespace slave_samples;
    // The quotients by 2147483392 are chosen so that scaling lands on 0.5, 1.5 and 2.5, where
    // rounding to even differs from rounding up. The others cover the limits, infinities, both
    // signs of NaN, negative zero and values too small to matter.
    const float outputs[] = { 1.0f,
                              2.0f,
                              -1.5f,
                              0.5f / 2147483392.0f,
                              1.5f / 2147483392.0f,
                              2.5f / 2147483392.0f,
                              -2.5f / 2147483392.0f,
                              std::nanf (""),
                              -std::nanf (""),
                              INFINITY,
                              -INFINITY,
                              -0.0f,
                              0.999999f,
                              -1.0f,
                              3.0f / 512,
                              1e-30f,
                              0.25f };
    // Includes integers that a float cannot hold: 0x01000001 is 2^24 + 1 and 0x7FFFFFC0 lies
    // halfway between two floats, so both paths must round alike.
    const int32_t inputs[] = { 0x40000000, INT32_MIN, INT32_MAX,  -1, 1,          0x7FFFFF80, 0x00FFFFFF, 0x01000001, -0x01000001,
                               0,          123456789, -987654321, 3,  0x55555555, -2,         64,         0x7FFFFFC0 };
    // There are 17 values, four groups of four and one left over, so the longest run uses both the
    // four-sample path and its tail.
    constexpr uint32_t kCount = std::size (outputs);
    static_assert (std::size (inputs) == kCount);
    // The offset moves only the source, so the reads start at different alignments. The inner
    // bound keeps offset plus length within the 17 values.
    for (uint32_t offset = 0; offset < 3; ++offset)
        for (uint32_t n = 0; n + offset <= kCount; ++n)
        {
            // One element more than the longest run, so that out[n] exists as a guard even when n
            // is 17.
            int32_t out[kCount + 1];
            // Filled again for each length, so a sample that was skipped shows the fill value and
            // not a correct result from the previous round.
            std::fill (std::begin (out), std::end (out), 0x5A5A5A5A);
            convertOutputs (outputs + offset, out, n);
            float in[kCount + 1];
            std::fill (std::begin (in), std::end (in), 7.0f);
            convertInputs (inputs + offset, in, n);
            for (uint32_t i = 0; i < n; ++i)
            {
                ASSERT_EQ (outputSample (outputs[offset + i]), out[i]) << "length " << n << " offset " << offset << " sample " << i;
                ASSERT_EQ (inputSample (inputs[offset + i]), in[i]) << "length " << n << " offset " << offset << " sample " << i;
            }
            EXPECT_EQ (0x5A5A5A5A, out[n]) << "nothing written past the length";
            EXPECT_EQ (7.0f, in[n]);
        }
    // The one-sample forms themselves: limits, ties to even, silence for NaN.
    EXPECT_EQ (2147483392, outputSample (INFINITY));
    // The limits are symmetric: negative full scale stops at -2147483392 and does not reach
    // INT32_MIN.
    EXPECT_EQ (-2147483392, outputSample (-INFINITY));
    EXPECT_EQ (0, outputSample (0.5f / 2147483392.0f));
    // 1.5 and 2.5 both become 2, the nearest even number, while 0.5 above becomes 0.
    EXPECT_EQ (2, outputSample (1.5f / 2147483392.0f));
    EXPECT_EQ (2, outputSample (2.5f / 2147483392.0f));
    EXPECT_EQ (0, outputSample (std::nanf ("")));
    EXPECT_EQ (0.5f, inputSample (0x40000000));
    // The input side divides by 2^31, so the smallest integer gives exactly -1.
    EXPECT_EQ (-1.0f, inputSample (INT32_MIN));
}

// Follows one device from start to removal: silence in both directions while the latency is
// measured, then live audio, then a second measurement, and finally the release of the shared
// memory.
TEST (SlaveAudio, FirstMeasurementIsSilentThenThePatternFlowsWithTheLatencySet)
{
    SlaveRig rig ({ .prepare = [] (FakeDeviceDriver& d) { d.loopBackFrames = 300; } });
    rig.build();
    // The block can be opened before start() because build() has already created it.
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    auto* block = editor.getData();
    EXPECT_EQ (0, block->attached);
    block->attached = 1;
    rig.start();
    // Status 1 is reported at the start; the 0 follows only when the measurement has ended, as
    // checked further down.
    EXPECT_EQ (std::vector<uint64_t> ({ 1 }), rig.master->statuses());
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));

    // An editor that answers every block; it checks what it gets while the latency is measured.
    std::atomic<bool> stop { false };
    // The editor's thread only counts, and the test's thread judges the totals after the join.
    std::atomic<int> nonSilentDuringMeasurement { 0 }, blocks { 0 };
    std::thread editorThread (
        [&]
        {
            while (!stop)
                if (editor.waitForInput (50))
                {
                    ++blocks;
                    // The latency stays 0 until the measurement has succeeded, so it tells the
                    // editor which blocks have to be silent.
                    if (block->latency == 0)
                        for (int ch = 0; ch < block->numInputChannels; ++ch)
                            for (int i = 0; i < block->frames; ++i)
                                nonSilentDuringMeasurement += block->inputs[ch][i] != 0.0f ? 1 : 0;
                    // Written during the measurement too. The check of the recorded outputs then
                    // proves that the slave held this signal back from the instrument.
                    for (int i = 0; i < block->frames; ++i)
                        block->outputs[1][i] = 0.25f;
                    editor.signalOutput();
                }
        });
    ASSERT_TRUE (rig.stepUntilMeasured());
    // While measuring, the instrument got silence on every output.
    for (const auto& ch : rig.driver->recordedOutputs())
        for (auto v : ch)
            ASSERT_EQ (0, v);
    EXPECT_EQ (5, rig.driver->markersSeen());
    // Three more blocks with the measurement done, so that the last one carries both the pattern
    // and the editor's level.
    rig.driver->step (3);
    stop = true;
    editorThread.join();
    EXPECT_EQ (0, nonSilentDuringMeasurement.load());
    EXPECT_GT (blocks.load(), 100);
    // The driver returns its output after 300 frames, and that same number must appear in the
    // shared block and in the client.
    EXPECT_EQ (300, block->latency);
    EXPECT_EQ (300, rig.client->getMeasuredLatency());
    const uint64_t at = rig.driver->framesSoFar() - 128;
    EXPECT_EQ ((float) ((double) TlSim::Usb::testSample (3, at + 5, 32) / 2147483648.0), block->inputs[3][5]);
    // 0.25 times 2147483392 is 536870848.
    EXPECT_EQ (536870848, rig.driver->recordedOutputs()[1].back()); // 0.25 of full scale

    rig.waitJobs();
    EXPECT_EQ (std::vector<uint64_t> ({ 1, 0 }), rig.master->statuses());
    EXPECT_EQ (1, rig.master->count ("attached"));

    // A later measurement reports again but never a second DeviceAttached.
    rig.driver->sendUsbMessage (USBMSG_LatencyChanged);
    // The message has to be dealt with before stepping on, or the wait below could find the
    // earlier measurement still marked as finished.
    rig.waitJobs();
    ASSERT_TRUE (rig.stepUntilMeasured());
    rig.waitJobs();
    EXPECT_EQ (1, rig.master->count ("attached"));
    EXPECT_EQ (std::vector<uint64_t> ({ 1, 0, 1, 0 }), rig.master->statuses());

    // The editor lets go of the block before the client is destroyed. Its own mapping still exists
    // at the check below, so the name must disappear even while someone has the memory open.
    block->attached = 0;
    rig.client.reset();
    EXPECT_TRUE (tlNoDevShmLeftFor (rig.uid));
}

// Each way a measurement can end has its own status. The device is reported as attached in all of
// them, so a failed measurement does not hide it from the master.
TEST (SlaveAudio, MeasurementOutcomesGiveTheirStatus)
{
    struct Case
    {
        FakeDeviceDriver::LoopBack mode;
        int frames;
        SlaveProcessStatus status;
    };
    for (const auto& c : { Case { FakeDeviceDriver::LoopBack::none, 300, SlaveProcessStatus::LatencyMeasurementTimeout },
                           Case { FakeDeviceDriver::LoopBack::jitter, 300, SlaveProcessStatus::LatencyMeasurementInconsistentResults },
                           Case { FakeDeviceDriver::LoopBack::fixed, 17000, SlaveProcessStatus::LatencyMeasurementResultAboveLimit },
                           // The limit is 16,384 samples: at it the result is used, one above it is not.
                           Case { FakeDeviceDriver::LoopBack::fixed, 16384, SlaveProcessStatus::Normal },
                           Case { FakeDeviceDriver::LoopBack::fixed, 16385, SlaveProcessStatus::LatencyMeasurementResultAboveLimit } })
    {
        SlaveRig rig ({ .prepare = [&] (FakeDeviceDriver& d)
                        {
                            d.loopBack = c.mode;
                            d.loopBackFrames = c.frames;
                        } });
        rig.build();
        rig.start();
        // A higher limit than the default, since a measurement that gets no signal back has to run
        // until it times out.
        ASSERT_TRUE (rig.stepUntilMeasured (200000));
        rig.waitJobs();
        // Only the last status counts here; the ones before it belong to the start of the
        // measurement.
        EXPECT_EQ ((uint64_t) c.status, rig.master->statuses().back());
        EXPECT_EQ (1, rig.master->count ("attached"));
        // Without an editor's audio connection the stream stops after the measurement.
        EXPECT_FALSE (rig.client->isAudioStreaming());
    }
}

// Test mode needs neither an editor nor a measurement: the tone is there from the first block. The
// test's own clock decides when a callback counts as late.
TEST (SlaveAudio, TestModePlaysThe220HzToneAndCountsLateCallbacks)
{
    SlaveRig rig ({ .bufferSize = 128, .testMode = true });
    rig.build();
    rig.start();
    rig.driver->step (3);
    const auto outputs = rig.driver->recordedOutputs();
    double phase = 0;
    // Three blocks of 128 frames give 384 samples, so the phase must carry on across two block
    // borders.
    for (size_t k = 0; k < 384; ++k)
    {
        const auto v = (int32_t) std::lround (std::sin (phase) * 2147483647.0 * 0.05);
        // The step is 2 pi times 220 / 48000. It is added up sample by sample, since computing the
        // phase as a product could round differently from the running sum.
        phase += 0.02879793265790644;
        for (const auto& ch : outputs)
            ASSERT_EQ (v, ch[k]) << k;
    }
    // One period of 128 frames is 2.666... ms, not the 2 of an integer division.
    EXPECT_DOUBLE_EQ (128.0 / 48.0, rig.client->getCallbackLimitMs());
    EXPECT_EQ (0u, rig.client->getFailedCallbacks());
    // Ten milliseconds is well over the limit of about 2.67, so the next callback is counted as
    // late.
    rig.clockMs = rig.clockMs.load() + 10;
    rig.driver->step();
    EXPECT_EQ (1u, rig.client->getFailedCallbacks());
    rig.client->close();
    // The second close must have no effect: the summary below is expected exactly once.
    rig.client->close();
    EXPECT_EQ (-1, rig.returnValue.load());
    // Four callbacks in all, three on time and the one after the clock was moved.
    EXPECT_EQ (1u, rig.capture.count ("Failed callbacks 1 of 4 @ buffer size 128"));
}

// The size asked for is raised to a product's minimum or cut to the block's 512 frames: product 4
// turns 32 into 64, product 25 keeps 32, and product 12 gets 512 for 1024.
TEST (SlaveAudio, BufferSizesPerProductAndTheBlockLimit)
{
    struct Case
    {
        int32_t productId;
        int32_t requested;
        uint32_t used;
        const char* warning;
    };
    for (const auto& c : { Case { 4, 32, 64, "Buffer size limited to 64 for TL generation 1." }, Case { 25, 32, 32, nullptr },
                           Case { 12, 1024, 512, "Buffer size 1024 limited to 512" } })
    {
        SlaveRig rig ({ .productId = c.productId, .bufferSize = c.requested });
        rig.build();
        rig.start();
        ASSERT_FALSE (rig.driver->requestedSizes.empty());
        // The driver may be asked for more than one size; the last request is the one in force.
        EXPECT_EQ (c.used, rig.driver->requestedSizes.back()) << c.productId;
        // A null warning means that nothing is looked up in the log for this case.
        if (c.warning != nullptr)
        {
            EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, c.warning)) << c.productId;
        }
        EXPECT_EQ (c.productId != 4 && c.productId != 25, rig.client->isSecondGenerationDevice());
    }
}

TEST (SlaveAudio, OversizedCallbacksStayInsideTheBlock)
{
    // 1024 frames, 20 channels each way and 4096 bytes of side data from the driver.
    SlaveRig rig ({ .prepare = [] (FakeDeviceDriver& d)
                    {
                        // Everything is larger than the block has room for: 1024 frames against
                        // 512, 20 channels against 16 and 4096 bytes of side data against 2048.
                        d.forcedFrames = 1024;
                        d.numInputs = 20;
                        d.numOutputs = 20;
                        d.inBlockLength = 4096;
                        d.outBlockLength = 4096;
                    } });
    rig.build();
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    auto* block = editor.getData();
    block->attached = 1;
    rig.start();
    EditorSocket plugin (rig.basePort); // a late answer under load must not give the editor up
    ASSERT_TRUE (rig.waitCounts (1, 0));
    std::atomic<bool> stop { false };
    std::thread answer (
        [&]
        {
            while (!stop)
                if (editor.waitForInput (50))
                    editor.signalOutput();
        });
    // Fifty oversized blocks, so that a write past an area would have many chances to show.
    rig.driver->step (50);
    stop = true;
    answer.join();
    // The block announces the reduced sizes and not the driver's, so an editor that loops over
    // them stays within the arrays.
    EXPECT_EQ (512, block->frames);
    EXPECT_EQ (16, block->numInputChannels);
    EXPECT_EQ (16, block->numOutputChannels);
    EXPECT_EQ (2048u, block->privateDataLength);
    EXPECT_EQ (2048u, block->syncCapacity);
    EXPECT_EQ (1, block->attached); // the byte after the last area is the editor's flag, untouched
    // Messages from the audio thread are held in their own log until it is flushed; without this
    // the capture might not contain them yet.
    rig.client->getAudioThreadLog().flush();
    EXPECT_TRUE (rig.capture.contains ("Buffer switch beyond the audio block (frames=1024 inputs=20 outputs=20)"));
    block->attached = 0;
}

// Only the audio connection is open, and nobody answers. The slave waits for one block, finds no
// data connection either and clears the flag itself.
TEST (SlaveAudio, AnEditorThatNeverAnswersIsGivenUpOnceItsDataConnectionIsGone)
{
    SlaveRig rig;
    rig.build();
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    rig.start();
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (0, 1));
    ASSERT_TRUE (rig.stepUntilMeasured());
    rig.waitJobs();
    editor.getData()->attached = 1;
    const auto before = std::chrono::steady_clock::now();
    rig.driver->step();
    // A lower bound: the step must really have waited for the editor. With the flag ignored it
    // would return almost at once.
    EXPECT_GE (std::chrono::steady_clock::now() - before, std::chrono::milliseconds (9));
    // No plug-in data connection: the first time-out clears the flag; later blocks do not wait.
    EXPECT_EQ (0, editor.getData()->attached);
    rig.client->getAudioThreadLog().flush();
    EXPECT_TRUE (rig.capture.contains (spdlog::level::warn, "Timed out waiting for output from the client (1 times)"));
    EXPECT_TRUE (rig.capture.contains ("Disabling the use of shared memory assuming the client has been terminated"));
}

// An allocation may block for an unknown time, which the audio callback cannot afford. The run
// covers the measurement, its end and the exchange with an answering editor.
TEST (SlaveAudio, BufferSwitchAllocatesNothingOver1000Blocks)
{
    SlaveRig rig;
    rig.build();
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    editor.getData()->attached = 1;
    rig.start();
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));
    std::atomic<bool> stop { false };
    std::thread answer (
        [&]
        {
            while (!stop)
                if (editor.waitForInput (50))
                    editor.signalOutput();
        });
    // The hook runs before and after each buffer switch, and counting is on only in between, on
    // the thread that makes the switch.
    rig.driver->aroundBufferSwitch = [&] (bool inside)
    {
        countingThread = inside;
        // Moves the clock on by one period of 128 frames at 48 kHz after every block, so that no
        // callback looks late.
        if (!inside)
            rig.clockMs = rig.clockMs.load() + 128.0 / 48.0;
    };
    countAllocations = true;
    rig.driver->step (1000); // the measurement and then the exchange
    countAllocations = false;
    stop = true;
    answer.join();
    // Makes sure that the 1000 blocks went beyond the measurement; otherwise the zero below would
    // say nothing about the normal exchange.
    EXPECT_TRUE (rig.client->getLatencyMeasurer().isFinished());
    EXPECT_EQ (0, allocations.load());
    editor.getData()->attached = 0;
}

// If the buffer switch needed the connections' lock, slow work on a connection could stall the
// audio. Here another thread holds that lock while the switches run.
TEST (SlaveAudio, BufferSwitchTakesNoLockWhileTheEditorAnswersInTime)
{
    SlaveRig rig;
    rig.build();
    SharedMemoryUser<SharedMemoryAudioData> editor;
    editor.connect (makeAudioStreamId (rig.uid));
    editor.getData()->attached = 1;
    rig.start();
    EditorSocket plugin (rig.basePort);
    EditorSocket audio (rig.basePort + 1);
    ASSERT_TRUE (rig.waitCounts (1, 1));
    std::atomic<bool> stop { false };
    std::thread answer (
        [&]
        {
            while (!stop)
                if (editor.waitForInput (50))
                    editor.signalOutput();
        });
    // The end of the measurement is left out of the timed part, which covers only the regular
    // exchange.
    ASSERT_TRUE (rig.stepUntilMeasured());
    // Another thread holds the connections' lock for half a second; the switches go on meanwhile.
    std::promise<void> locked;
    std::thread holder (
        [&]
        {
            std::lock_guard<std::recursive_mutex> l (rig.client->getConnectionsLock());
            // Signalled only after the lock has been taken, so the timing below cannot start
            // before it is held.
            locked.set_value();
            std::this_thread::sleep_for (std::chrono::milliseconds (500));
        });
    locked.get_future().wait();
    const auto before = std::chrono::steady_clock::now();
    // Twenty blocks while the lock is held. A single attempt to take it would keep the step
    // waiting until the holder wakes up.
    rig.driver->step (20);
    const auto took = std::chrono::steady_clock::now() - before;
    holder.join();
    stop = true;
    answer.join();
    // The bound lies below the 500 ms of the holder, so blocking on the lock would exceed it, and
    // it still leaves room for a slow machine.
    EXPECT_LT (took, std::chrono::milliseconds (400));
    // The flag is still set, so the slave did not give the editor up while the lock was held.
    EXPECT_EQ (1, editor.getData()->attached);
    editor.getData()->attached = 0;
}
