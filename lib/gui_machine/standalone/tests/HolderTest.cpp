/*
 * Checks how the plugin holder brings audio up from stored settings, keeps it running and stores
 * it again, using a scripted test device and a test processor. Creating a holder reads the
 * settings and opens a device, the device's blocks reach the processor, and destroying the holder
 * writes the settings back. A lost or refused device starts a recovery timer, and the tests call
 * its callback directly instead of waiting for it. The device script and the processor
 * configuration are shared between tests, so they are reset before each one and changed before the
 * holder is made.
 */
#include "StandaloneTestSupport.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

using namespace standalone_test;
using zandorix::StandaloneOptions;
using zandorix::StandalonePluginHolder;
using zandorix::TestAudioIODeviceType;

namespace
{
// Builds a stored device setup in the framework's own XML form. The device and the rate are fixed,
// so the buffer size is the only thing that can make the holder object.
juce::String setupXml (int bufferSize)
{
    return "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Test Audio Device\" audioInputDeviceName=\"Test Audio Device\" "
           "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"" +
           juce::String (bufferSize) + "\"/>";
}

class HolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetScript();
        processorConfig() = {};
    }

    // The holder works on the fixture's settings and options through pointers. As members they
    // outlive a holder local to a test, which still writes to the settings while it is being
    // destroyed.
    std::unique_ptr<StandalonePluginHolder> makeHolder() { return std::make_unique<StandalonePluginHolder> (&settings, &options); }

    // Use this only with a holder whose processor is a TestProcessor, since the cast's result is
    // dereferenced directly.
    static TestProcessor& processorOf (StandalonePluginHolder& h) { return *dynamic_cast<TestProcessor*> (h.getProcessor()); }

    juce::PropertySet settings;
    StandaloneOptions options;
};
} // namespace

TEST_F (HolderTest, FirstStartOpensTheDefaultDeviceUnmutedAndRestoresNothing)
{
    auto holder = makeHolder();
    auto* device = holder->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Test Audio Device");
    EXPECT_FALSE ((bool) holder->getMuteInputValue().getValue());
    EXPECT_FALSE ((bool) holder->getNoOutputDeviceValue().getValue());
    EXPECT_TRUE (holder->getProcessorHasPotentialFeedbackLoop());
    EXPECT_EQ (processorOf (*holder).restoreCount, 0);
    EXPECT_EQ (holder->getProcessor()->wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    auto& p = processorOf (*holder);
    ASSERT_TRUE (waitUntil ([&] { return p.blocks.load() > 2; }));
    // The test device feeds a constant 0.5, so this peak shows that the input arrives unmuted.
    // With mute on the peak is 0, as in StoredMuteSilencesTheInputUntilTheValueChanges.
    EXPECT_FLOAT_EQ (p.maxInput.load(), 0.5f);
}

// A size above the limit of 512 can come from the stored setup or from the device's own default.
// Both have to end at 512, on the device and in the settings.
TEST_F (HolderTest, TooLargeBufferIsResetToTheLimitAndStored)
{
    struct Case
    {
        const char* name;
        bool stored;
        int defaultSize;
    };
    for (const auto& c : { Case { "stored 1024", true, 512 }, Case { "default device at 2048", false, 2048 } })
    {
        SCOPED_TRACE (c.name);
        auto script = TestAudioIODeviceType::getScript();
        script.defaultBufferSize = c.defaultSize;
        TestAudioIODeviceType::setScript (script);
        // The holder of the previous case stored its setup when it closed, which would otherwise
        // be taken up by this one.
        settings.clear();
        if (c.stored)
            settings.setValue ("audioSetup", setupXml (1024));

        // Must exist before the holder, because the buffer size is checked while the holder is
        // being constructed.
        Zandorix::LogCapture log;
        auto holder = makeHolder();
        auto* device = holder->getDeviceManager().getCurrentAudioDevice();
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
        EXPECT_TRUE (log.contains (spdlog::level::debug, "Reset too large buffer size used from settings file."));
        EXPECT_TRUE (log.contains ("zandorix::StandalonePluginHolder::validateAudioDeviceState"));
        // Destroying the holder writes the setup that is read back next.
        holder.reset();

        const auto stored = settings.getXmlValue ("audioSetup");
        ASSERT_NE (stored, nullptr);
        // The framework leaves the size out when it is the device default.
        EXPECT_EQ (stored->getIntAttribute ("audioDeviceBufferSize", c.defaultSize), 512);
    }
}

TEST_F (HolderTest, RefusedBufferResetIsLoggedAndTheStoredSizeComesBack)
{
    auto script = TestAudioIODeviceType::getScript();
    script.failingBufferSizes = { 512 };
    TestAudioIODeviceType::setScript (script);
    settings.setValue ("audioSetup", setupXml (1024));

    Zandorix::LogCapture log;
    auto holder = makeHolder();
    EXPECT_TRUE (log.contains (spdlog::level::err, "Failed to reset buffer size to 512, error: Buffer size 512 not supported"));
    EXPECT_FALSE (log.contains ("Reset too large buffer size"));
    // Running the tick by hand brings back the stored 1024, although it is above the limit: a
    // device with a large buffer is preferred to no device.
    holder->timerCallback(); // the recovery re-opens what ran before
    auto* device = holder->getDeviceManager().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 1024);
}

TEST_F (HolderTest, FilterStateIsRestoredOnlyWhenItDecodesToSomething)
{
    juce::MemoryBlock good ("hello", 5);
    struct Case
    {
        juce::String stored;
        int restores;
    };
    // The encoded form is a byte count, a dot and the data. The bad entries have a count of zero,
    // no dot, counts far beyond their data, and a negative count. For example, the four characters
    // after 2000000000 hold only three bytes.
    for (const auto& c : { Case { good.toBase64Encoding(), 1 }, Case { "0.", 0 }, Case { "garbage!", 0 }, Case { "99999.xx", 0 },
                           Case { "2000000000.AAAA", 0 }, Case { "-5.AAAA", 0 } })
    {
        SCOPED_TRACE (c.stored);
        settings.clear();
        settings.setValue ("filterState", c.stored);
        auto holder = makeHolder();
        EXPECT_EQ (processorOf (*holder).restoreCount, c.restores);
        if (c.restores > 0)
        {
            EXPECT_EQ (processorOf (*holder).restoredState, "hello");
        }
    }
}

TEST_F (HolderTest, StoredMuteSilencesTheInputUntilTheValueChanges)
{
    settings.setValue ("shouldMuteInput", true);
    auto holder = makeHolder();
    auto& p = processorOf (*holder);
    EXPECT_TRUE ((bool) holder->getMuteInputValue().getValue());
    // Waiting for several blocks makes sure that a peak of 0 means silence and not that audio has
    // yet to start.
    ASSERT_TRUE (waitUntil ([&] { return p.blocks.load() > 3; }));
    EXPECT_EQ (p.maxInput.load(), 0.0f);

    holder->getMuteInputValue().setValue (false);
    // The change reaches the audio side through a value listener, which is told later, so the peak
    // is polled.
    ASSERT_TRUE (waitUntil ([&] { return p.maxInput.load() > 0.4f; }));
}

TEST_F (HolderTest, ProcessorWithoutInputHasNoFeedbackLoopButStillHonoursMute)
{
    // Set before the holder is made, since the processor is created along with it.
    processorConfig().inputs = 0;
    settings.setValue ("shouldMuteInput", true);
    auto holder = makeHolder();
    EXPECT_FALSE (holder->getProcessorHasPotentialFeedbackLoop());
    EXPECT_TRUE ((bool) holder->getMuteInputValue().getValue());
}

TEST_F (HolderTest, LostDeviceThatReturnsRunsAfterOneRecoveryTick)
{
    auto holder = makeHolder();
    auto& p = processorOf (*holder);
    ASSERT_TRUE (waitUntil ([&] { return holder->isDeviceRunning(); }));

    TestAudioIODeviceType::setDevicePresent ("Test Audio Device", false);
    // Removing the device takes effect within the call, so there is nothing to wait for.
    EXPECT_EQ (holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (holder->isDeviceRunning());
    EXPECT_TRUE (holder->isTimerRunning());

    holder->timerCallback(); // still gone: keeps trying
    EXPECT_TRUE (holder->isTimerRunning());
    EXPECT_EQ (holder->getDeviceManager().getCurrentAudioDevice(), nullptr);

    TestAudioIODeviceType::setDevicePresent ("Test Audio Device", true);
    holder->timerCallback();
    ASSERT_NE (holder->getDeviceManager().getCurrentAudioDevice(), nullptr);
    const int before = p.blocks.load();
    // Requires at least two new blocks, counted from after the return, so blocks from before the
    // loss cannot satisfy it.
    ASSERT_TRUE (waitUntil ([&] { return p.blocks.load() > before + 1; }));
    // The tick that reopens the device leaves the timer on. Only a later tick that finds the
    // device running turns it off.
    holder->timerCallback();
    EXPECT_FALSE (holder->isTimerRunning());
}

TEST_F (HolderTest, DeviceFailingToOpenGivesWayToThePreviousSetup)
{
    auto holder = makeHolder();
    auto& dm = holder->getDeviceManager();
    ASSERT_TRUE (waitUntil ([&] { return holder->isDeviceRunning(); }));
    const auto before = dm.getAudioDeviceSetup();

    auto script = TestAudioIODeviceType::getScript();
    script.failingSampleRates = { 44100.0 };
    TestAudioIODeviceType::setScript (script);
    auto changed = before;
    changed.sampleRate = 44100.0;
    // The refused change also ends the device that was running, which is why the recovery has to
    // go back to the earlier setup.
    EXPECT_TRUE (dm.setAudioDeviceSetup (changed, true).isNotEmpty());
    EXPECT_FALSE (holder->isDeviceRunning());
    EXPECT_TRUE (holder->isTimerRunning());

    holder->timerCallback();
    auto* device = dm.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), before.sampleRate);
    ASSERT_TRUE (waitUntil ([&] { return holder->isDeviceRunning(); }));
}

TEST_F (HolderTest, NoOutputDeviceRaisesTheFlag)
{
    auto holder = makeHolder();
    auto setup = holder->getDeviceManager().getAudioDeviceSetup();
    setup.outputDeviceName = {};
    setup.inputDeviceName = {};
    // Empty input and output names are a valid choice of no device, and the flag follows later
    // through a message.
    holder->getDeviceManager().setAudioDeviceSetup (setup, true);
    ASSERT_TRUE (waitUntil ([&] { return (bool) holder->getNoOutputDeviceValue().getValue(); }));
}

TEST_F (HolderTest, AudioSetupAndMuteAreStoredAtCloseEvenUnchanged)
{
    auto holder = makeHolder();
    // Nothing was changed, so both entries must come from the close itself.
    holder.reset();
    EXPECT_TRUE (settings.containsKey ("audioSetup"));
    EXPECT_EQ (settings.getValue ("shouldMuteInput"), "0");
    EXPECT_FALSE (settings.containsKey ("filterState"));
}

TEST_F (HolderTest, MutedInputLongerThanTheLargestBufferIsProcessedInParts)
{
    auto holder = makeHolder();
    holder->getMuteInputValue().setValue (true);
    // Until the listeners have run, the holder does not yet treat the input as muted.
    ASSERT_TRUE (waitForValueListeners (holder->getMuteInputValue()));
    holder->getDeviceManager().closeAudioDevice(); // no clock thread from here on

    TestAudioIODeviceType type;
    type.scanForDevices();
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Test Audio Device", "Test Audio Device"));
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (device->open (3, 3, 48000.0, 256).isEmpty());
    // The device is opened but never started. It only tells the holder the format, so the test
    // thread is the sole caller of the audio callback.
    holder->audioDeviceAboutToStart (device.get());
    // The silent buffer is larger than the 256 samples the device was opened with, so the current
    // block size does not set its length.
    EXPECT_EQ (holder->getEmptyBufferCapacity(), 2048);

    auto& p = processorOf (*holder);
    // Blocks that ran before the mute have already raised these peaks.
    p.maxInput.store (0.0f);
    p.largestBlock.store (0);
    const int blocksBefore = p.blocks.load();
    constexpr int samples = 5000;
    juce::AudioBuffer<float> ins (2, samples), outs (2, samples);
    ins.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ins.getWritePointer (c), 0.5f, samples);
    holder->audioDeviceIOCallbackWithContext (ins.getArrayOfReadPointers(), 2, outs.getArrayOfWritePointers(), 2, samples, {});
    EXPECT_EQ (p.maxInput.load(), 0.0f);
    EXPECT_LE (p.largestBlock.load(), 2048);
    // 5000 samples split into 2048, 2048 and 904, which makes three blocks.
    EXPECT_EQ (p.blocks.load() - blocksBefore, 3);
    holder->audioDeviceStopped();
    // Closing the manager's device can leave the recovery timer running, and a tick would open a
    // device again.
    holder->stopTimer();
}

// The screen saver is off while the holder lives and on again once it went, so the framework's
// shut-down, which turns a screen saver left off on after deleting the window system, does not bring
// a new window system and display connection back that nothing deletes.
TEST_F (HolderTest, TheScreenSaverIsOffWhileTheHolderLivesAndOnOnceItWent)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    // The saver has to be on at the start, or its state after the holder has gone would prove
    // nothing.
    ASSERT_TRUE (juce::Desktop::isScreenSaverEnabled());
    auto holder = makeHolder();
    EXPECT_FALSE (juce::Desktop::isScreenSaverEnabled());
    holder.reset();
    EXPECT_TRUE (juce::Desktop::isScreenSaverEnabled());
}
