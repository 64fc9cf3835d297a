/*
 * Exercises the recorders end to end: blocks of known samples go in, WAV files come out in a
 * temporary folder, and the files are read back. startCapture opens the files and arms the
 * writers, the next processBlock switches to capturing, and stopCapture only asks for the stop,
 * which a further processBlock applies before the writing thread completes the files. Tests
 * therefore wait until the recorders are idle before they check lengths. Passing false as the
 * collection's last argument keeps the writing thread from running, so a test can fix the order of
 * hand-over and writing itself.
 */
#include "plugin_base/AudioRecorder.h"
#include "plugin_base/BusLayout.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
// The position in this list is the recorder index, so the order has to agree with drumMap. Several
// names contain slashes, which makes them useful for the file name checks.
juce::StringArray drumBuses()
{
    return { "Main", "BD 1", "SD 2", "RS/CP 3/4", "BT 5", "LT 6", "MT/HT 7/8", "CH/OH 9/10", "CY/CB 11/12", "Input" };
}

// Ten buses, of which 0 and 9 are stereo and the rest mono: 2 + 8 + 2 = 12 device channels. Main
// takes channels 0 and 1, the mono buses 2 to 9, and Input 10 and 11.
BusChannelMap drumMap() { return BusLayout::makeBusChannelMap (10, { 0, 9 }); }

// 12 device channels; channel c, frame i holds (c + 1) * 0.01 + i * 1e-5 wrapped to stay small.
struct DeviceBlock
{
    std::vector<std::vector<float>> data;
    // Points into the vectors held by data, in the form processBlock takes. A copied block would
    // still point at the samples of the original, so blocks are used where they are built.
    std::vector<const float*> pointers;

    // startFrame lets consecutive blocks continue one ramp, so a block lost or written twice
    // shifts the values that follow it in the file.
    DeviceBlock (int numChannels, int frames, int64_t startFrame)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            std::vector<float> ch ((size_t) frames);

            for (int i = 0; i < frames; ++i)
                ch[(size_t) i] = value (c, startFrame + i);

            data.push_back (std::move (ch));
        }

        for (auto& ch : data)
            pointers.push_back (ch.data());
    }

    // The largest value in use is channel 11 at frame 999: 12 * 0.05 + 999 * 0.0001 = 0.6999.
    // Staying below 1.0 keeps the 24-bit file from clipping, and at any one frame neighbouring
    // channels differ by 0.05, so swapped channels are noticed.
    static float value (int channel, int64_t frame) { return (float) ((channel + 1) * 0.05 + (double) (frame % 1000) * 1e-4); }
};

struct TempFolder
{
    juce::File dir;

    // The process id and a random number keep test runs that share the system's temporary
    // directory apart.
    TempFolder()
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("tl_recorder_" + juce::String (getpid()) + "_" +
                                  juce::String (juce::Random::getSystemRandom().nextInt64())))
    {
        dir.createDirectory();
    }
    // Locals are destroyed in reverse order, so a TempFolder is declared before the collection:
    // the recorders are gone before their folder is deleted.
    ~TempFolder() { dir.deleteRecursively(); }
};

using tltest::waitUntil;

// One busy recorder is enough for false. Tests poll this through waitUntil, because the writing
// thread finishes files in its own time.
bool allIdle (AudioRecorderCollection& c)
{
    for (int i = 0; i < c.getNumRecorders(); ++i)
        if (!c.getRecorder (i).isIdle())
            return false;

    return true;
}

juce::int64 localTime (int year, int month, int day, int h, int m, int s)
{
    // juce::Time counts months from 0, so March is passed as 2. The last argument selects local
    // time, which makes the expected file names independent of the machine's time zone.
    return juce::Time (year, month - 1, day, h, m, s, 0, true).toMilliseconds();
}

struct WavContent
{
    double sampleRate = 0;
    int bits = 0;
    int channels = 0;
    juce::int64 length = 0;
    juce::AudioBuffer<float> samples;
};

// If the format gives no reader for the content, every field stays at zero, and a test that
// expects samples fails on the length instead of using a null reader.
WavContent readWav (const juce::File& f)
{
    WavContent w;
    juce::WavAudioFormat format;
    // The stream is released into the reader, which deletes it because of the true argument, so
    // the file is closed when the reader goes out of scope.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (f.createInputStream().release(), true));

    if (reader == nullptr)
        return w;

    w.sampleRate = reader->sampleRate;
    w.bits = (int) reader->bitsPerSample;
    w.channels = (int) reader->numChannels;
    w.length = reader->lengthInSamples;
    w.samples.setSize (w.channels, (int) w.length);
    reader->read (&w.samples, 0, (int) w.length, 0, true, true);
    return w;
}

// Counts samples without looking at their values. The writing thread adds while the test polls
// count, hence the mutex around both.
struct Meter : SampleSubscriberIfc
{
    std::mutex m;
    size_t received = 0;
    void receiveSamples (const float*, int n) override
    {
        const std::lock_guard<std::mutex> l (m);
        received += (size_t) n;
    }
    size_t count()
    {
        const std::lock_guard<std::mutex> l (m);
        return received;
    }
};

// A meter that holds the writing thread in its first call until the test opens it.
struct HoldingMeter : SampleSubscriberIfc
{
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m. Once true it is not set back, so calls after the release pass straight
    // through.
    bool open = false;
    std::atomic<bool> entered { false };

    void receiveSamples (const float*, int) override
    {
        // Set before the mutex is taken, so the test can see that the thread has arrived while
        // that thread is blocked.
        entered.store (true);
        std::unique_lock<std::mutex> l (m);
        // The predicate covers spurious wake-ups and also a release that came before the wait,
        // which would otherwise be missed.
        cv.wait (l, [this] { return open; });
    }

    // May be called more than once. The last test does so, once in its body and once from its
    // Joiner.
    void release()
    {
        {
            const std::lock_guard<std::mutex> l (m);
            open = true;
        }
        cv.notify_all();
    }
};
} // namespace

TEST (AudioRecorder, RecordersPerBusAndFileNames)
{
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap(), false);
    ASSERT_EQ (c.getNumRecorders(), 10);
    EXPECT_EQ (c.getRecorder (0).getNumChannels(), 2);
    EXPECT_EQ (c.getRecorder (9).getNumChannels(), 2);
    EXPECT_EQ (c.getFirstChannel (9), 10);

    // The mono buses follow Main's two channels, so bus i sits on device channel i + 1: BD 1 on 2,
    // CY/CB 11/12 on 9.
    for (int i = 1; i <= 8; ++i)
    {
        EXPECT_EQ (c.getRecorder (i).getNumChannels(), 1);
        EXPECT_EQ (c.getFirstChannel (i), i + 1);
    }

    const auto t = localTime (2024, 3, 3, 14, 5, 9);
    EXPECT_EQ (c.getRecorder (3).makeFileName (t), "Korrim - RS-CP 3-4 - 20240303T140509.wav");
    EXPECT_EQ (c.getRecorder (7).makeFileName (t), "Korrim - CH-OH 9-10 - 20240303T140509.wav");

    auto& r = c.getRecorder (0);
    // An empty name drops its part together with the separator, leaving only the prefix and the
    // time.
    r.setName ({});
    EXPECT_EQ (r.makeFileName (t), "Korrim - 20240303T140509.wav");

    // Every path separator (and other characters refused in file names) is replaced.
    r.setName ("..\\..\\x:y/z*?\"<>|\n");
    // Dots are kept and each refused character becomes one dash. The seven after z, from the
    // asterisk to the newline, give seven dashes.
    EXPECT_EQ (r.makeFileName (t), "Korrim - ..-..-x-y-z------- - 20240303T140509.wav");

    // A recorder made without a collection has no product prefix to take over and falls back to
    // its own default.
    AudioRecorder fresh (c.getThread(), 1, 48000.0);
    EXPECT_EQ (fresh.getPrefix(), "Temp");
}

TEST (AudioRecorder, DestinationFolderMustBeAnExistingDirectory)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap(), false);
    auto& r = c.getRecorder (0);
    ASSERT_TRUE (r.setDestinationFolder (tmp.dir));
    const auto file = tmp.dir.getChildFile ("plain.txt");
    // The path now exists but is a plain file, so this case differs from the missing folder below.
    file.replaceWithText ("x");
    EXPECT_FALSE (r.setDestinationFolder (file));
    EXPECT_FALSE (r.setDestinationFolder (tmp.dir.getChildFile ("missing")));
    // A refused folder leaves the earlier one in place.
    EXPECT_EQ (r.getDestinationFolder(), tmp.dir);
}

TEST (AudioRecorder, CaptureWrites24BitWavFilesPerBus)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap());
    const auto t = localTime (2024, 3, 3, 14, 5, 9);
    ASSERT_TRUE (c.startCapture (tmp.dir, t));

    int64_t frame = 0;

    for (int b = 0; b < 50; ++b, frame += 256)
    {
        DeviceBlock block (12, 256, frame);
        c.processBlock (block.pointers.data(), 12, 256);
        // Spreads the blocks over time so that the writing thread works alongside the capture. All
        // 50 * 256 = 12,800 frames would fit the FIFO anyway, so no overrun is expected on a slow
        // machine.
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    c.stopCapture();
    DeviceBlock tail (12, 256, frame);
    c.processBlock (tail.pointers.data(), 12, 256); // applies the stop; not captured
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));
    EXPECT_FALSE (c.hasWriteFailed());

    struct Expect
    {
        int recorder;
        const char* file;
        int channels;
        int firstChannel;
    };

    // The samples are checked for the first stereo bus, a mono bus with slashes in its name, and
    // the last stereo bus. The final field is the device channel where the bus starts, e.g. 8 for
    // recorder 7.
    for (const auto& e :
         { Expect { 0, "Korrim - Main - 20240303T140509.wav", 2, 0 }, Expect { 7, "Korrim - CH-OH 9-10 - 20240303T140509.wav", 1, 8 },
           Expect { 9, "Korrim - Input - 20240303T140509.wav", 2, 10 } })
    {
        SCOPED_TRACE (e.file);
        const auto f = tmp.dir.getChildFile (e.file);
        ASSERT_TRUE (f.existsAsFile());
        const auto w = readWav (f);
        EXPECT_EQ (w.sampleRate, 48000.0);
        EXPECT_EQ (w.bits, 24);
        EXPECT_EQ (w.channels, e.channels);
        ASSERT_EQ (w.length, 50 * 256);

        // A step of 97 shares no factor with the block size of 256, so the probes land at changing
        // offsets within the blocks. The tolerance is two steps of a 24-bit sample.
        for (int ch = 0; ch < e.channels; ++ch)
            for (int i = 0; i < w.length; i += 97)
                ASSERT_NEAR (w.samples.getSample (ch, i), DeviceBlock::value (e.firstChannel + ch, i), 1.0 / 8388608.0 * 2);
    }

    // Without a list of streams the start arms all ten recorders, and each makes one file.
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 10);
}

TEST (AudioRecorder, SecondCaptureInTheSameSecondGetsItsOwnFile)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", { "Main" }, BusLayout::makeBusChannelMap (1, { 0 }));
    const auto t = localTime (2025, 1, 2, 3, 4, 5);

    for (int capture = 0; capture < 2; ++capture)
    {
        ASSERT_TRUE (c.startCapture (tmp.dir, t));
        // The two captures differ in length, 480 and 960 frames, so the lengths below show which
        // capture went into which file.
        DeviceBlock block (2, 480 * (capture + 1), 0);
        c.processBlock (block.pointers.data(), 2, 480 * (capture + 1));
        c.stopCapture();
        // A block of no frames is enough to apply the stop and adds nothing to the file.
        c.processBlock (block.pointers.data(), 2, 0);
        ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));
    }

    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250102T030405.wav")).length, 480);
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250102T030405 (2).wav")).length, 960);
}

TEST (AudioRecorder, CaptureRestartedRightAfterAStopRecordsAudio)
{
    TempFolder tmp;
    // The writing thread does not run yet: the first capture's release is still pending when the
    // second capture is prepared and started.
    AudioRecorderCollection c ("Korrim", { "Main" }, BusLayout::makeBusChannelMap (1, { 0 }), false);
    DeviceBlock block (2, 512, 0);

    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 1, 2, 3, 4, 5)));
    c.processBlock (block.pointers.data(), 2, 512);
    c.stopCapture();
    // Applies the stop, but with no thread running the first writer stays waiting to be released.
    c.processBlock (block.pointers.data(), 2, 512);

    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 1, 2, 3, 4, 6)));
    // This block already belongs to the second file. Together with the one after the thread starts
    // it makes the 1024 frames expected below.
    c.processBlock (block.pointers.data(), 2, 512);
    c.getThread().startThread();
    EXPECT_TRUE (waitUntil ([&] { return c.getRecorder (0).isCapturing(); }));
    c.processBlock (block.pointers.data(), 2, 512);
    c.stopCapture();
    c.processBlock (block.pointers.data(), 2, 512);
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));

    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250102T030405.wav")).length, 512);
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250102T030406.wav")).length, 1024);
}

TEST (AudioRecorder, StandbyListenersShortBlocksAndOverruns)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap());

    // Idle with a listener: the standby writer feeds the meter, no file is written.
    auto meter = std::make_shared<Meter>();
    // The listener is attached to channel 0 of the BD 1 recorder, so the count rises by the
    // block's 300 frames once, not once per device channel.
    c.getRecorder (1).addListener (0, meter);
    DeviceBlock block (12, 300, 0);
    c.processBlock (block.pointers.data(), 12, 300);
    ASSERT_TRUE (waitUntil ([&] { return meter->count() == 300; }));
    c.getRecorder (1).removeListener (meter);

    // A block with only 10 channels does not reach the Input recorder (channels 10 and 11).
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 5, 6, 7, 8, 9)));
    DeviceBlock shortBlock (10, 300, 0);
    c.processBlock (shortBlock.pointers.data(), 10, 300);

    // 70,000 samples do not fit a 65,536-sample FIFO: refused, reported while capturing.
    EXPECT_FALSE (c.hasWriteFailed());
    DeviceBlock huge (12, 70000, 0);
    // The block is refused as a whole, not cut to what would fit. That is why Main ends with only
    // the 300 frames of the short block and Input, which missed that one too, with none.
    c.processBlock (huge.pointers.data(), 12, 70000);
    EXPECT_TRUE (c.hasWriteFailed());

    c.stopCapture();
    c.processBlock (block.pointers.data(), 12, 0);
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Input - 20250506T070809.wav")).length, 0);
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250506T070809.wav")).length, 300);

    // Starting again without a new prepare keeps the standby writer.
    c.processBlock (block.pointers.data(), 12, 300);
    EXPECT_FALSE (c.getRecorder (0).isCapturing());
    AudioRecorder& r = c.getRecorder (0);
    // Called directly, without a prepared writer to switch to, this has no effect.
    r.startCapturing();
    EXPECT_FALSE (r.isCapturing());
}

TEST (AudioRecorder, AnOverrunIsAnnouncedOnEveryTimeSliceUntilTheNextStart)
{
    struct Counter : SafeChangeListener
    {
        int notices = 0;
        void sourceUpdated (SafeChangeBroadcaster&) override { ++notices; }
    };

    // Posted change messages need JUCE's message manager. It is created before the collection and
    // so outlives it.
    juce::ScopedJuceInitialiser_GUI juce;
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", { "Main" }, BusLayout::makeBusChannelMap (1, { 0 }), false);
    Counter counter;
    c.addChangeListener (&counter);
    DeviceBlock huge (2, 70000, 0);

    // The writing thread is not started: each call stands for one time slice, a second apart.
    const auto slicesAnnounce = [&] (int slices)
    {
        // Delivers whatever is still queued from earlier steps before the counter is cleared, so
        // that only the slices below are counted.
        EXPECT_TRUE (tltest::deliverPostedMessages());
        counter.notices = 0;
        // The return value is the number of milliseconds until the thread should call again.
        for (int i = 0; i < slices; ++i)
            EXPECT_EQ (c.useTimeSlice(), 1000);
        EXPECT_TRUE (tltest::deliverPostedMessages());
        return counter.notices;
    };

    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 5, 6, 7, 8, 9)));
    EXPECT_EQ (slicesAnnounce (2), 0) << "no overrun";

    c.processBlock (huge.pointers.data(), 2, 70000);
    ASSERT_TRUE (c.hasWriteFailed());
    EXPECT_EQ (slicesAnnounce (1), 1);
    EXPECT_EQ (slicesAnnounce (1), 1) << "repeated while the flag is set";

    c.stopCapture();
    // With zero frames the large buffers cannot cause another overrun. The notice that follows
    // comes from the flag set earlier.
    c.processBlock (huge.pointers.data(), 2, 0);
    EXPECT_EQ (slicesAnnounce (1), 1) << "the flag outlives the stop";

    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 5, 6, 7, 8, 10)));
    EXPECT_EQ (slicesAnnounce (2), 0) << "cleared by the next start";

    c.stopCapture();
    // counter is declared after the collection and destroyed before it, so it has to be taken off
    // the listener list here.
    c.removeChangeListener (&counter);
}

TEST (AudioRecorder, AStopBeforeAnyBlockReleasesTheWritersItArmed)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap());
    DeviceBlock block (12, 300, 0);

    // The list selects streams by recorder index, and recorders past its end are left out. Here
    // Main and BD 1 are armed.
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 5, 6, 7, 8, 9), { true, true }));
    c.stopCapture();
    // Checked without waiting: no block ever took these writers over, so the stop itself releases
    // them instead of leaving that to a later block.
    EXPECT_TRUE (allIdle (c)) << "no file stays open after the stop";

    // The next start leaves out the second stream: it records nothing.
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 5, 6, 7, 8, 10), { true }));
    c.processBlock (block.pointers.data(), 12, 300);
    EXPECT_TRUE (c.getRecorder (0).isCapturing());
    EXPECT_FALSE (c.getRecorder (1).isCapturing());
    c.stopCapture();
    c.processBlock (block.pointers.data(), 12, 0);
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));

    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250506T070810.wav")).length, 300);
    // The file is made when the writer is armed, so the start that was stopped early leaves a file
    // without samples. The second start did not arm BD 1 and makes none.
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - BD 1 - 20250506T070809.wav")).length, 0);
    EXPECT_FALSE (tmp.dir.getChildFile ("Korrim - BD 1 - 20250506T070810.wav").exists());
}

TEST (AudioRecorder, FailedPrepareCapturesNothing)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap());

    // A file that cannot be opened (here: a directory of that name) gives no writer.
    EXPECT_FALSE (c.getRecorder (0).openWriter (tmp.dir));

    // A folder that does not exist: the capture is given up and nothing switches to capturing.
    EXPECT_FALSE (c.startCapture (tmp.dir.getChildFile ("missing"), localTime (2025, 1, 1, 0, 0, 0)));
    // A failed start also withdraws the request, otherwise the next block would try to switch to
    // capturing.
    EXPECT_EQ (c.getRequestedMode(), AudioRecorderCollection::stopped);
    DeviceBlock block (12, 100, 0);
    c.processBlock (block.pointers.data(), 12, 100);

    for (int i = 0; i < c.getNumRecorders(); ++i)
        EXPECT_FALSE (c.getRecorder (i).isCapturing());

    // Prepared, then given up before it started: the writer is released and nothing is captured.
    auto& r = c.getRecorder (0);
    ASSERT_TRUE (r.setDestinationFolder (tmp.dir));
    ASSERT_TRUE (r.prepare (localTime (2025, 1, 1, 0, 0, 1)));
    EXPECT_FALSE (r.isIdle());
    r.cancel();
    EXPECT_TRUE (r.isIdle());
    // After the cancel there is no prepared writer left, so the recorder stays as it is.
    r.startCapturing();
    EXPECT_FALSE (r.isCapturing());
}

TEST (AudioRecorder, FailedStartRemovesOnlyTheFilesItMade)
{
    TempFolder tmp;
    AudioRecorderCollection c ("Korrim", drumBuses(), drumMap());
    DeviceBlock block (12, 256, 0);

    // An earlier capture's file stays whatever happens to later starts.
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 2, 2, 2, 2, 2), { true }));
    c.processBlock (block.pointers.data(), 12, 256);
    c.stopCapture();
    c.processBlock (block.pointers.data(), 12, 0);
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));
    const auto earlier = tmp.dir.getChildFile ("Korrim - Main - 20250202T020202.wav");
    ASSERT_TRUE (earlier.existsAsFile());

    // Main and BD open their files, then SD's name is too long for a file: the start is given up.
    c.getRecorder (2).setName (juce::String::repeatedString ("x", 300));
    EXPECT_FALSE (c.startCapture (tmp.dir, localTime (2025, 2, 2, 2, 2, 3), { true, true, true }));
    EXPECT_EQ (c.getRequestedMode(), AudioRecorderCollection::stopped);
    EXPECT_TRUE (allIdle (c));
    // Comparing the whole listing shows both that the new Main and BD files are gone and that the
    // earlier file was not touched.
    EXPECT_EQ (tmp.dir.findChildFiles (juce::File::findFiles, false), juce::Array<juce::File> { earlier });
    EXPECT_EQ (readWav (earlier).length, 256);
}

TEST (AudioRecorder, StopAndStartBetweenTwoBlocksSwitchesToTheNewFiles)
{
    TempFolder tmp;
    // One stereo and one mono bus need 2 + 1 = 3 device channels.
    AudioRecorderCollection c ("Korrim", { "Main", "BD 1" }, BusLayout::makeBusChannelMap (2, { 0 }));
    DeviceBlock block (3, 256, 0);

    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 3, 3, 3, 3, 3), { true, true }));
    c.processBlock (block.pointers.data(), 3, 256);

    // No device block between the stop and the next start (the device paused, or two quick clicks).
    c.stopCapture();
    // BD 1 is left out this time, so the next block has to end its first capture as well as move
    // Main to the new file.
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 3, 3, 3, 3, 4), { true, false }));
    for (int b = 0; b < 3; ++b)
        c.processBlock (block.pointers.data(), 3, 256);
    c.stopCapture();
    c.processBlock (block.pointers.data(), 3, 0);
    ASSERT_TRUE (waitUntil ([&] { return allIdle (c); }, 10000));

    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250303T030303.wav")).length, 256);
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - BD 1 - 20250303T030303.wav")).length, 256) << "the first capture ended";
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250303T030304.wav")).length, 3 * 256);
    // Two files from the first capture and one from the second.
    EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST (AudioRecorder, StaysBusyUntilTheReleasedWritersFileIsComplete)
{
    TempFolder tmp;
    // The collection's thread does not run: the test takes the recorder's time slice on a thread of its
    // own, so the capture is still in the writer's FIFO when the writer is released, and the meter holds
    // that thread while the writer drains it on its way to completing the file.
    AudioRecorderCollection c ("Korrim", { "Main" }, BusLayout::makeBusChannelMap (1, { 0 }), false);
    AudioRecorder& r = c.getRecorder (0);
    DeviceBlock block (2, 512, 0);
    ASSERT_TRUE (c.startCapture (tmp.dir, localTime (2025, 4, 4, 4, 4, 4)));
    c.processBlock (block.pointers.data(), 2, 512);
    c.stopCapture();
    // Null channel pointers are acceptable here because no frames are read. The call only carries
    // the stop.
    c.processBlock (nullptr, 2, 0); // hands the capture writer back
    EXPECT_FALSE (r.isIdle());

    auto meter = std::make_shared<HoldingMeter>();
    // The meter is attached after the capture stopped, so the samples it receives are those the
    // released writer still has to drain.
    r.addListener (0, meter);
    std::thread slice ([&] { r.useTimeSlice(); });
    // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
    // ends the process. Declared after the thread, this is destroyed first: it opens the meter so
    // the slice can end, then joins.
    struct Joiner
    {
        HoldingMeter& meter;
        std::thread& thread;
        ~Joiner()
        {
            meter.release();
            thread.join();
        }
    } joiner { *meter, slice };

    ASSERT_TRUE (waitUntil ([&] { return meter->entered.load(); }));
    // The slice is held inside the meter at this point, so the recorder must still count as busy
    // although the capture was handed back.
    EXPECT_FALSE (r.isIdle()) << "idle while the released writer's file is still being completed";

    meter->release();
    ASSERT_TRUE (waitUntil ([&] { return r.isIdle(); }));
    EXPECT_EQ (readWav (tmp.dir.getChildFile ("Korrim - Main - 20250404T040404.wav")).length, 512);
}
