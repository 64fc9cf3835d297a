// The ASIO device type against a small test driver registered in a temporary registry, and against
// the real driver module, which has no hardware here. The shared support sets up the framework, the
// display and a temporary home.
#include "StandaloneTestSupport.h"
#include "TestAsioDriver.h"

#include "gui_standalone/AsioAudioIODeviceType.h"
#include "gui_standalone/TestAudioIODeviceType.h"
#include "gui_standalone/ZandorixAudioDeviceSelectorComponent.h"
#include "gui_standalone/zandorix_StandaloneFilterWindow.h"

#include "com/Com.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

using zandorix::AsioAudioIODeviceType;

namespace
{
// The registry entry, the device type's list and the opened device all use this one name, so the
// tests can look the driver up by it.
const char* const kTestName = "Tandemlink Test ASIO";

// Gives the bit pattern of a float. Comparing patterns tells -0.0f from 0.0f, which an ordinary
// float comparison treats as equal.
uint32_t floatWord (float f)
{
    uint32_t w;
    std::memcpy (&w, &f, 4);
    return w;
}

// A null name writes the key's default value. The size counts the terminating zero, which a REG_SZ
// value includes.
void setText (win32::HKEY key, const char* name, const std::string& text)
{
    win32::RegSetValueExA (key, name, 0, win32::REG_SZ, reinterpret_cast<const win32::BYTE*> (text.c_str()),
                           win32::DWORD (text.size() + 1));
}

// Writes the two halves of a driver registration: the class with the path of its module, and the
// entry under SOFTWARE\ASIO that names the class. With an empty path the first half is left out,
// which gives a driver that is listed but whose class cannot be created. A failed ASSERT returns
// from this helper only, and the calling test goes on.
void registerDriver (const std::string& name, const std::string& clsidText, const std::string& path)
{
    win32::HKEY key = nullptr;
    if (!path.empty())
    {
        ASSERT_EQ (win32::RegCreateKeyA (win32::HKEY_CLASSES_ROOT, ("CLSID\\" + clsidText + "\\InprocServer32").c_str(), &key), 0);
        setText (key, nullptr, path);
        setText (key, "ThreadingModel", "Apartment");
        win32::RegCloseKey (key);
    }
    ASSERT_EQ (win32::RegCreateKeyA (win32::HKEY_LOCAL_MACHINE, ("SOFTWARE\\ASIO\\" + name).c_str(), &key), 0);
    setText (key, "CLSID", clsidText);
    setText (key, "Description", name);
    win32::RegCloseKey (key);
}

// Records the first block's inputs and answers every block with a fixed output pattern.
struct RecordingCallback : juce::AudioIODeviceCallback
{
    // Fill this before starting the device, because the callback reads it without a lock.
    float outputPattern[test_asio::kPatternLength] = {};
    float firstInputs[test_asio::kMaxChannels][test_asio::kPatternLength] = {};
    // Atomic because the test thread polls these while the callback is being run for the driver.
    std::atomic<int> blocks { 0 }, started { 0 }, stopped { 0 }, lastBlockSize { 0 };
    // Plain integers, so read them after the device has stopped. A value of -1 means that no block
    // has arrived.
    int inputChannels = -1, outputChannels = -1, blockSize = -1;

    void audioDeviceIOCallbackWithContext (const float* const* in, int numIn, float* const* out, int numOut, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        // The counter goes up only at the end of a call, so it is still 0 throughout the first
        // block.
        if (blocks == 0)
        {
            inputChannels = numIn, outputChannels = numOut, blockSize = numSamples;
            // The channel count is limited to what the array can hold. Each copy takes
            // kPatternLength samples, so a block must be at least that long; the tests here use
            // 128 or more.
            for (int c = 0; c < juce::jmin (numIn, test_asio::kMaxChannels); ++c)
                std::memcpy (firstInputs[c], in[c], sizeof (firstInputs[c]));
        }
        for (int c = 0; c < numOut; ++c)
            for (int f = 0; f < numSamples; ++f)
                out[c][f] = outputPattern[f % test_asio::kPatternLength];
        lastBlockSize = numSamples;
        // Counted last, so a thread that sees the new count also sees the block size stored before
        // it.
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++started; }
    void audioDeviceStopped() override { ++stopped; }
};

// Gives each test its own registry folder with the test driver registered in it, and a handle on
// the driver module through which the test changes the driver's behaviour and reads its counters.
class AsioDeviceTypeTest : public ::testing::Test
{
protected:
    fs::path root;
    void* module = nullptr;
    // Points into the loaded module, so it is valid only until TearDown closes the handle.
    test_asio::Control* control = nullptr;
    void (*resetDriver)() = nullptr;
    std::string clsidText = com::guidToString (test_asio::kClsid);

    void SetUp() override
    {
        const char* path = std::getenv ("TL_TEST_ASIO_DRIVER");
        ASSERT_NE (path, nullptr);
        // The process id and the test name keep runs that happen side by side out of each other's
        // folders. Anything left under the same name is removed before use.
        root = fs::temp_directory_path() /
               ("tl-asio-type-" + std::to_string (::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all (root);
        fs::create_directories (root);
        ::setenv ("TANDEMLINK_REGISTRY_DIR", (root / "registry").c_str(), 1);
        // Sets the folder for this process, while the environment variable above is inherited by
        // child processes, such as the host program started by
        // RealDriverWithoutHardwareReportsItsError.
        win32::RegistryStore::shared().setFolder (root / "registry");
        win32::setRegistryElevated (true);
        ::unsetenv (zandorix::TestAudioIODeviceType::environmentSwitch);

        // The same file the registry names, so this handle is the module the device type creates from.
        module = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();
        auto get = reinterpret_cast<test_asio::Control* (*) ()> (dlsym (module, "testAsioDriverControl"));
        resetDriver = reinterpret_cast<void (*)()> (dlsym (module, "testAsioDriverReset"));
        ASSERT_TRUE (get != nullptr && resetDriver != nullptr);
        // The driver's settings and counters live in the module, not in the fixture, so they are
        // put back before the test relies on them.
        resetDriver();
        control = get();
        registerDriver (kTestName, clsidText, path);
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT ended SetUp early, in which case the control and the
        // module may still be null.
        if (control != nullptr)
        {
            // The test's own devices are gone by now, so a count above zero means that a reference
            // was not released. This has to be read before dlclose, since the counter belongs to
            // the module.
            EXPECT_EQ (control->objects.load(), 0) << "a driver object outlived its device";
        }
        if (module != nullptr)
            dlclose (module);
        fs::remove_all (root);
    }

    // Scans first, because names are looked up in the scanned list. The type is destroyed on
    // return, so the device has to work without the type that made it. The caller owns the result.
    std::unique_ptr<juce::AudioIODevice> create (const juce::String& name)
    {
        AsioAudioIODeviceType type;
        type.scanForDevices();
        return std::unique_ptr<juce::AudioIODevice> (type.createDevice (name, {}));
    }
};
} // namespace

TEST_F (AsioDeviceTypeTest, ScanListsTheRegisteredDrivers)
{
    // Without a path only the list entry exists. The scan still shows the name, since it does not
    // need the class to be creatable.
    registerDriver ("Another Driver", "{00000000-1111-2222-3333-444444444444}", "");
    AsioAudioIODeviceType type;
    EXPECT_EQ (type.getTypeName(), "ASIO");
    EXPECT_FALSE (type.hasSeparateInputsAndOutputs());
    type.scanForDevices();
    // SetUp registered the test driver first, yet it comes second here: the names are in
    // alphabetical order. The default index 0 and the device index 1 below follow from that.
    EXPECT_EQ (type.getDeviceNames(), juce::StringArray ({ "Another Driver", kTestName }));
    EXPECT_EQ (type.getClassIdOf (kTestName), juce::String (clsidText));
    EXPECT_EQ (type.getDefaultDeviceIndex (false), 0);
    // An unlisted name gives null, whereas a listed driver that is broken gives a device whose
    // open fails, as OpenFailuresGiveClearErrors shows.
    EXPECT_EQ (type.createDevice ("Not Registered", {}), nullptr);

    auto device = std::unique_ptr<juce::AudioIODevice> (type.createDevice (kTestName, {}));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (type.getIndexOfDevice (device.get(), false), 1);
    EXPECT_EQ (device->getTypeName(), "ASIO");
    // Names, rates and sizes can be read without opening the device, so the selector can show them
    // beforehand.
    EXPECT_EQ (device->getInputChannelNames(), juce::StringArray ({ "Test In 1", "Test In 2" }));
    EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ({ "Test Out 1", "Test Out 2" }));
    EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> ({ 44100.0, 48000.0 }));
    EXPECT_EQ (device->getAvailableBufferSizes(), juce::Array<int> ({ 64, 128, 256, 512, 1024 }));
    EXPECT_EQ (device->getDefaultBufferSize(), 256);
    // All the queries above share a single initialisation of the driver.
    EXPECT_EQ (control->initCalls.load(), 1);

    // An empty registry: no names, no default.
    win32::RegDeleteTreeA (win32::HKEY_LOCAL_MACHINE, "SOFTWARE\\ASIO");
    // A new scan replaces the earlier list instead of adding to it, even while a device made from
    // the old list still exists.
    type.scanForDevices();
    EXPECT_TRUE (type.getDeviceNames().isEmpty());
    EXPECT_EQ (type.getDefaultDeviceIndex (false), -1);
}

// Checks how the driver's minimum, maximum, preferred size and granularity become a list of
// choices. A granularity of -1 asks for powers of two, and a positive one is the step between
// sizes.
TEST_F (AsioDeviceTypeTest, BufferSizesFollowTheGranularity)
{
    struct Case
    {
        int32_t minSize, maxSize, preferred, granularity;
        juce::Array<int> sizes;
        int defaultSize;
    };
    // With -1, the range 48 to 200 holds the powers 64 and 128, and the two ends are added to
    // them. With a step of 64, the range 64 to 256 gives 64, 128, 192 and 256.
    const Case cases[] = {
        { 64, 1024, 256, -1, { 64, 128, 256, 512, 1024 }, 256 },
        { 48, 200, 96, -1, { 48, 64, 128, 200 }, 96 }, // min and max kept beside the powers of two
        { 64, 256, 128, 64, { 64, 128, 192, 256 }, 128 },
        { 1, 1 << 30, 512, 1, {}, 512 }, // a huge range stays a short list, capped at 32768
        { 256, 256, 256, 0, { 256 }, 256 },
        { 512, 128, 256, -1, {}, 0 }, // max below min: nothing usable
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minSize) + ".." + juce::String (c.maxSize) + " / " + juce::String (c.granularity));
        control->minSize = c.minSize, control->maxSize = c.maxSize, control->preferredSize = c.preferred,
        control->granularity = c.granularity;
        // Each case makes a new device after changing the driver, so no sizes carry over from the
        // case before.
        auto device = create (kTestName);
        ASSERT_NE (device, nullptr);
        auto sizes = device->getAvailableBufferSizes();
        // A minimum of 1 marks the huge range, whose table entry is left empty. It is checked by
        // its properties instead: at most 64 entries, running from 1 to 32768 and including the
        // preferred 512.
        if (c.minSize == 1)
        {
            EXPECT_LE (sizes.size(), 64);
            EXPECT_EQ (sizes.getFirst(), 1);
            EXPECT_EQ (sizes.getLast(), 32768);
            EXPECT_TRUE (sizes.contains (512));
        }
        else
            EXPECT_EQ (sizes, c.sizes);
        EXPECT_EQ (device->getDefaultBufferSize(), c.defaultSize);
        if (sizes.isEmpty())
        {
            // The requested 256 is not used as a fallback. With no usable size, open returns an
            // error.
            EXPECT_TRUE (device->open (3, 3, 48000, 256).contains ("no usable buffer sizes"));
        }
    }
}

TEST (AsioSampleConversion, Int32AndFloatTables)
{
    // Integer words to floats: full scale is 2^31.
    const int32_t words[] = { 0, 0x40000000, int32_t (0xC0000000), INT32_MIN, INT32_MAX, 0x100, -0x100, 1 };
    // 0x40000000 is 2^30, and 2^30 / 2^31 is 0.5. 0x100 is 256, which gives 1 / 8388608. INT32_MAX
    // becomes exactly 1.0 because a float has too few bits for 2^31 - 1 and rounds it up to 2^31.
    const float floats[] = { 0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 1.0f / 8388608.0f, -1.0f / 8388608.0f, 1.0f / 2147483648.0f };
    float converted[8];
    ASSERT_TRUE (AsioAudioIODeviceType::convertToFloat (ASIOSTInt32LSB, words, converted, 8));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (converted[i], floats[i]) << i;

    // Floats to integer words: rounded, clipped to the word's range, NaN silent.
    const float out[] = { 0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 2.0f, -3.0f, std::nanf (""), 3.0e-10f, -0.25f };
    // 1.0 would be 2^31, one more than the largest word, so it clips to INT32_MAX, while -1.0 fits
    // exactly. 3.0e-10 times 2^31 is about 0.64, which rounds to 1; cutting it off would give 0.
    const int32_t expected[] = {
        0, 0x40000000, int32_t (0xC0000000), INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0, 1, int32_t (0xE0000000)
    };
    int32_t written[10];
    ASSERT_TRUE (AsioAudioIODeviceType::convertFromFloat (ASIOSTInt32LSB, out, written, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (written[i], expected[i]) << i;

    // Float words pass through bit for bit, also outside the unit range.
    const float through[] = { 0.25f, -1.5f, 3.0f, -0.0f };
    float back[4];
    uint32_t raw[4];
    ASSERT_TRUE (AsioAudioIODeviceType::convertFromFloat (ASIOSTFloat32LSB, through, raw, 4));
    ASSERT_TRUE (AsioAudioIODeviceType::convertToFloat (ASIOSTFloat32LSB, raw, back, 4));
    for (int i = 0; i < 4; ++i)
    {
        // Compared as words so that the sign of -0.0f counts too.
        EXPECT_EQ (raw[i], floatWord (through[i]));
        EXPECT_EQ (floatWord (back[i]), floatWord (through[i]));
    }

    // Any other type is refused and nothing is written.
    int32_t untouched[2] = { 7, 7 };
    EXPECT_FALSE (AsioAudioIODeviceType::convertFromFloat (17, through, untouched, 2));
    EXPECT_FALSE (AsioAudioIODeviceType::convertToFloat (16, untouched, back, 2));
    EXPECT_EQ (untouched[0], 7);
    EXPECT_TRUE (AsioAudioIODeviceType::supportsSampleType (18));
    EXPECT_TRUE (AsioAudioIODeviceType::supportsSampleType (19));
    // Agrees with the converter's refusal above and with the open error for type 17 in
    // OpenFailuresGiveClearErrors.
    EXPECT_FALSE (AsioAudioIODeviceType::supportsSampleType (17));
}

// Runs whole blocks through an open device for both sample types and compares both ends: what the
// callback received from the driver, and what the driver received from the callback.
TEST_F (AsioDeviceTypeTest, RunningDeviceConvertsBothWays)
{
    struct Case
    {
        int32_t sampleType;
        // The first pair is the driver's input words and the floats the callback should see. The
        // second pair is the floats the callback writes and the words the driver should capture.
        uint32_t inputWords[test_asio::kPatternLength];
        float inputFloats[test_asio::kPatternLength];
        float outputFloats[test_asio::kPatternLength];
        uint32_t outputWords[test_asio::kPatternLength];
    };
    const float nan = std::nanf ("");
    // The integer row clips 2.0 and -3.0 to the ends of the range and turns NaN into 0. The float
    // row lets 1.5 and 2.0 through unclipped.
    const Case cases[] = {
        { ASIOSTInt32LSB,
          { 0, 0x40000000, 0xC0000000, 0x80000000, 0x7FFFFFFF, 0x100, 0xFFFFFF00, 0x20000000 },
          { 0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 1.0f / 8388608.0f, -1.0f / 8388608.0f, 0.25f },
          { 0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 2.0f, -3.0f, nan },
          { 0, 0x40000000, 0xC0000000, 0x80000000, 0x7FFFFFFF, 0x7FFFFFFF, 0x80000000, 0 } },
        { ASIOSTFloat32LSB,
          { floatWord (0.0f), floatWord (0.5f), floatWord (-0.25f), floatWord (1.0f), floatWord (-1.0f), floatWord (1.0e-3f),
            floatWord (0.75f), floatWord (-0.125f) },
          { 0.0f, 0.5f, -0.25f, 1.0f, -1.0f, 1.0e-3f, 0.75f, -0.125f },
          { 0.1f, -0.2f, 1.5f, -1.0f, 0.0f, 0.3f, -0.7f, 2.0f },
          { floatWord (0.1f), floatWord (-0.2f), floatWord (1.5f), floatWord (-1.0f), floatWord (0.0f), floatWord (0.3f), floatWord (-0.7f),
            floatWord (2.0f) } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("sample type " + juce::String (c.sampleType));
        // Clears the counters as well, so the single stop and the single disposal expected at the
        // end hold for each sample type on its own.
        resetDriver();
        control->sampleType = c.sampleType;
        control->inputs = 3;
        control->outputs = 2;
        std::memcpy (control->inputWords, c.inputWords, sizeof (c.inputWords));

        auto device = create (kTestName);
        ASSERT_NE (device, nullptr);
        RecordingCallback callback;
        std::memcpy (callback.outputPattern, c.outputFloats, sizeof (c.outputFloats));

        // Inputs 1 and 3, both outputs; bits beyond the driver's channels are dropped.
        ASSERT_EQ (device->open (0b100101, 0b1011, 44100, 128), "");
        EXPECT_TRUE (device->isOpen());
        EXPECT_EQ (control->requestedRate, 44100.0);
        EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);
        EXPECT_EQ (device->getCurrentBufferSizeSamples(), 128);
        // The input mask has bits 0, 2 and 5. With three inputs bit 5 drops out, which leaves
        // 0b101. The output mask has bits 0, 1 and 3, and with two outputs 0b11 remains. That
        // makes the four channels checked below.
        EXPECT_EQ (device->getActiveInputChannels(), juce::BigInteger (0b101));
        EXPECT_EQ (device->getActiveOutputChannels(), juce::BigInteger (0b11));
        // The latencies include the block: 139 is 128 plus 11, and 150 is 128 plus 22.
        EXPECT_EQ (device->getInputLatencyInSamples(), 139);
        EXPECT_EQ (device->getOutputLatencyInSamples(), 150);
        ASSERT_EQ (control->createdChannels, 4);
        EXPECT_EQ (control->createdSize, 128);
        // Each pair is the input flag and the channel number. Inputs come before outputs, each in
        // ascending order, and the unselected second input gets no buffer.
        const std::pair<int, int> order[] = { { 1, 0 }, { 1, 2 }, { 0, 0 }, { 0, 1 } };
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (control->created[i].isInput, order[i].first) << i;
            EXPECT_EQ (control->created[i].channelNum, order[i].second) << i;
        }

        device->start (&callback);
        EXPECT_TRUE (device->isPlaying());
        // Stopping earlier could end the run before the driver has captured an output block to
        // compare.
        ASSERT_TRUE (tltest::waitUntil ([&] { return control->capturedValid.load(); }));
        device->stop();
        EXPECT_FALSE (device->isPlaying());
        EXPECT_EQ (callback.started.load(), 1);
        EXPECT_EQ (callback.stopped.load(), 1);
        // The callback sees only the active channels, packed together, so its input 1 is the
        // driver's third input.
        EXPECT_EQ (callback.inputChannels, 2);
        EXPECT_EQ (callback.outputChannels, 2);
        EXPECT_EQ (callback.blockSize, 128);
        for (int ch = 0; ch < 2; ++ch)
            for (int f = 0; f < test_asio::kPatternLength; ++f)
            {
                // The plain arrays can be read here because stop has returned and no further block
                // is written into them.
                EXPECT_EQ (floatWord (callback.firstInputs[ch][f]), floatWord (c.inputFloats[f])) << "input " << ch << " frame " << f;
                EXPECT_EQ (control->capturedOutput[ch][f], c.outputWords[f]) << "output " << ch << " frame " << f;
            }
        // The host asked for time info, so the driver calls that switch; the outputs are posted each block.
        EXPECT_GT (control->timeInfoSwitches.load(), 0);
        EXPECT_GE (control->outputReadyCalls.load(), control->switches.load());

        // Stopped, the driver's clock is stopped too; closing disposes of the buffers.
        EXPECT_FALSE (control->clockRunning.load()) << "no switch can follow";
        device->close();
        EXPECT_FALSE (device->isOpen());
        EXPECT_EQ (control->disposeBuffersCalls.load(), 1);
        // Closing a device that is already stopped does not stop the driver a second time.
        EXPECT_EQ (control->stopCalls.load(), 1);
    }
}

// Breaks one stage at a time, from the registry entry through class creation, driver start, sample
// type and buffers to the sample rate, and checks that open names the stage and leaves no driver
// object behind.
TEST_F (AsioDeviceTypeTest, OpenFailuresGiveClearErrors)
{
    // These three fail at different points: a CLSID that does not parse, a valid CLSID with no
    // class behind it, and a class whose module file does not exist. The last two are told apart
    // by the HRESULT in the message.
    registerDriver ("Bad CLSID", "not a class id", "");
    registerDriver ("Unregistered Class", "{0BADC1A5-0000-0000-0000-000000000001}", "");
    registerDriver ("Missing File", "{0BADC1A5-0000-0000-0000-000000000002}", (root / "nothing-here.so").string());

    struct Case
    {
        const char* device;
        // Left null where the registry entry or the requested rate already causes the failure, so
        // it is tested before the call.
        std::function<void (test_asio::Control&)> setUp;
        double rate;
        const char* error;
    };
    const Case cases[] = {
        { "Bad CLSID", nullptr, 48000, "has no valid CLSID (\"not a class id\")" },
        { "Unregistered Class", nullptr, 48000, "could not be created (HRESULT 0x80040154)" },
        { "Missing File", nullptr, 48000, "could not be created (HRESULT 0x800401F8)" },
        { kTestName, [] (test_asio::Control& c) { c.initFails = true; }, 48000, "did not start: Test hardware missing." },
        { kTestName, [] (test_asio::Control& c) { c.sampleType = 17; }, 48000, "Sample type 17 of input 1 is not supported" },
        { kTestName, [] (test_asio::Control& c) { c.createBuffersFails = true; }, 48000, "could not create its buffers: ASE_NoMemory" },
        { kTestName, nullptr, 96000, "Sample rate 96000 not supported: ASE_NoClock" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device + juce::String (" ") + c.error);
        resetDriver();
        if (c.setUp)
            c.setUp (*control);
        // Even a broken registration yields a device object. The reason is kept until open can
        // return it.
        auto device = create (c.device);
        ASSERT_NE (device, nullptr);
        juce::String error = device->open (3, 3, c.rate, 256);
        EXPECT_TRUE (error.contains (c.error)) << error;
        EXPECT_FALSE (device->isOpen());
        EXPECT_EQ (device->getLastError(), error);
        RecordingCallback callback;
        device->start (&callback); // refused, nothing runs
        EXPECT_FALSE (device->isPlaying());
        EXPECT_EQ (callback.started.load(), 0);
        // The device is destroyed before the count is read, because it may hold the driver object
        // until then.
        device.reset();
        EXPECT_EQ (control->objects.load(), 0);
    }

    // A failed open leaves the driver free for the next device.
    resetDriver();
    auto device = create (kTestName);
    ASSERT_EQ (device->open (3, 3, 48000, 256), "");
    // Only one ASIO device runs at a time.
    auto second = create (kTestName);
    // Creating a second device is allowed while the first is open; only opening it is refused.
    EXPECT_EQ (second->open (3, 3, 48000, 256), "Another ASIO device is open");
}

// The test plays the driver's part: it posts a message through the control block, waits for the
// device's answer, and then watches the running device adapt.
TEST_F (AsioDeviceTypeTest, DriverRequestsReachTheRunningDevice)
{
    auto device = create (kTestName);
    RecordingCallback callback;
    ASSERT_EQ (device->open (3, 3, 48000, 128), "");
    device->start (&callback);

    // Changed latencies are read again.
    control->inputLatencyExtra = 50;
    control->messageToSend = kAsioLatenciesChanged;
    // -1 stands for no answer yet, so any other value ends the wait.
    ASSERT_TRUE (tltest::waitUntil ([&] { return control->messageAnswer.load() != -1; }));
    EXPECT_EQ (control->messageAnswer.load(), 1);
    // 178 is the block of 128 plus the new extra of 50. It is polled because the new value may be
    // read after the message has been answered.
    EXPECT_TRUE (tltest::waitUntil ([&] { return device->getInputLatencyInSamples() == 178; }));

    // A reset after the driver's sizes changed (as from its control panel) reopens at the new size
    // and restarts the same callback.
    control->minSize = control->maxSize = control->preferredSize = 512;
    // Cleared before the next message goes out. Otherwise the wait below would end at once on the
    // 1 left over from the latency message.
    control->messageAnswer = -1;
    control->messageToSend = kAsioResetRequest;
    ASSERT_TRUE (tltest::waitUntil ([&] { return control->messageAnswer.load() != -1; }));
    EXPECT_EQ (control->messageAnswer.load(), 1);
    // The answer only accepts the request and the reopening follows, so the test waits for a
    // second start and a block of the new size.
    EXPECT_TRUE (tltest::waitUntil ([&] { return callback.started.load() == 2 && callback.lastBlockSize.load() == 512; }));
    EXPECT_EQ (callback.stopped.load(), 1);
    // Two sets of buffers were created and one was disposed of, since the second set is still in
    // use.
    EXPECT_EQ (control->createBuffersCalls.load(), 2);
    EXPECT_EQ (control->disposeBuffersCalls.load(), 1);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (device->getAvailableBufferSizes(), juce::Array<int> ({ 512 }));
    EXPECT_TRUE (device->isPlaying());
    device->close();
    // Closing a device that is still playing also tells the callback that it has stopped.
    EXPECT_EQ (callback.stopped.load(), 2);
}

TEST_F (AsioDeviceTypeTest, RealDriverWithoutHardwareReportsItsError)
{
    const char* built = std::getenv ("TL_ASIO_DRIVER");
    const char* host = std::getenv ("TL_ASIO_HOST");
    ASSERT_TRUE (built != nullptr && host != nullptr);
    fs::path so = root / "TandemlinkAsioDriver.so";
    // Registering a copy inside the temporary folder means that TearDown removes the registered
    // file together with the registry.
    fs::copy_file (built, so);
    // The quotes keep paths with spaces in one piece. The output is discarded, so the exit status
    // is the only sign of success.
    std::string command = std::string ("\"") + host + "\" register \"" + so.string() + "\" >/dev/null 2>&1";
    int status = std::system (command.c_str());
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    AsioAudioIODeviceType type;
    type.scanForDevices();
    juce::StringArray names = type.getDeviceNames();
    // SetUp has registered the test driver as well. Once its name is taken out, the remaining one
    // must be what the host registered, whatever it is called.
    names.removeString (kTestName);
    ASSERT_EQ (names.size(), 1);
    auto device = std::unique_ptr<juce::AudioIODevice> (type.createDevice (names[0], {}));
    ASSERT_NE (device, nullptr);
    juce::String error = device->open (3, 3, 48000, 256);
    EXPECT_TRUE (error.contains ("did not start: USB hardware not found.")) << error;
    EXPECT_FALSE (device->isOpen());
    // Channel names come from a driver that has started, so here the list stays empty.
    EXPECT_TRUE (device->getOutputChannelNames().isEmpty());
}

TEST_F (AsioDeviceTypeTest, ControlPanelButtonReachesTheDriver)
{
    struct AsioOnly : juce::AudioDeviceManager
    {
        // With ASIO as the only type, initialise cannot settle on another kind of device. The
        // array takes ownership of the type.
        void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override { types.add (new AsioAudioIODeviceType()); }
    } dm;
    ASSERT_EQ (dm.initialise (2, 2, nullptr, true), "");
    ASSERT_NE (dm.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (dm.getCurrentAudioDevice()->getName(), kTestName);
    EXPECT_TRUE (dm.getCurrentAudioDevice()->hasControlPanel());

    ZandorixAudioDeviceSelectorComponent selector (dm, 2, 2, 2, 2, true, false, true, false, 512);
    selector.setBounds (0, 0, 450, 600);
    juce::Button* panelButton = nullptr;
    // A std::function, because the lambda has to call itself to walk down the component tree.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::Button*> (&c); b != nullptr && b->getButtonText() == "Control Panel")
            panelButton = b;
        for (auto* child : c.getChildren())
            find (*child);
    };
    find (selector);
    ASSERT_NE (panelButton, nullptr);
    EXPECT_EQ (panelButton->getTooltip(), "Opens the device's own control panel");
    juce::Button* resetButton = nullptr;
    // The reset button is looked for only among the siblings of the panel button, which also
    // checks that the two sit together.
    for (auto* c : panelButton->getParentComponent()->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (c); b != nullptr && b->getButtonText() == "Reset Device")
            resetButton = b;
    ASSERT_NE (resetButton, nullptr);
    EXPECT_EQ (resetButton->getTooltip(),
               "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel");
    panelButton->triggerClick();
    // triggerClick only posts the click, so the driver is not called until the message has been
    // delivered.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (control->controlPanelCalls.load(), 1);
    dm.closeAudioDevice();
}

TEST_F (AsioDeviceTypeTest, StandaloneManagerOffersAsioUnlessTestAudioIsSet)
{
    auto typeNames = []
    {
        // Each call builds a new manager, because a manager creates its device types once and
        // would not notice a later change of the environment.
        zandorix::StandaloneDeviceManager dm;
        juce::StringArray names;
        for (auto* t : dm.getAvailableDeviceTypes())
            names.add (t->getTypeName());
        return names;
    };
    EXPECT_TRUE (typeNames().contains ("ASIO"));
    ::setenv (zandorix::TestAudioIODeviceType::environmentSwitch, "1", 1);
    // Comparing the whole list shows that the test type replaces the others instead of joining
    // them.
    EXPECT_EQ (typeNames(), juce::StringArray ({ "Test" }));
    ::unsetenv (zandorix::TestAudioIODeviceType::environmentSwitch);
}
