// The host-facing operations against the scripted driver: buffer sizes, channels, rates, the future
// table, calls in any order and the device hooks.
#include "DriverRig.h"

#include "asio_client/QVDeviceManager.h"

using namespace asio_driver;
using namespace asio_driver::testing;
using namespace asio_client;

asio_driver::testing::RecordingHost* asio_driver::testing::RecordingHost::current = nullptr;

namespace
{

struct BufferSizeCase
{
    const char* name;
    bool withDevice;
    bool deviceAnswers;
    DefaultBufferSize stored;
    bool storeInRegistry;
    int32_t minimum, maximum, preferred, granularity;
};

using DriverObject = DriverRig;

TEST_F (DriverObject, BufferSizesFollowTheStoredDefault)
{
    const BufferSizeCase cases[] = {
        { "forced 512 on the device", true, true, { 512, 1 }, false, 512, 512, 512, 0 },
        { "unforced 8 in the service settings, clamped", false, false, { 8, 0 }, true, 32, 4096, 32, -1 },
        { "nothing stored, 48000 Hz device", true, false, {}, false, 32, 4096, 256, -1 },
        { "unforced 9000 on the device", true, true, { 9000, 0 }, false, 32, 4096, 4096, -1 },
    };
    for (const BufferSizeCase& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempRegistry fresh;
        fake.driver.devices.clear();
        fake.driver.intercept = nullptr;
        if (c.withDevice)
        {
            FakeDevice& d = addDevice();
            d.bufferSize = c.stored;
            if (!c.deviceAnswers)
                fake.driver.intercept = [] (const Call& call, void*) -> std::optional<bool>
                {
                    if (call.dispatchRequest == EPT_GetBufferSizeSettings && call.outputLength == sizeof (DispatchRecord))
                        return false;
                    return std::nullopt;
                };
        }
        if (c.storeInRegistry)
        {
            ASSERT_TRUE (asio_client::QVDeviceManager::writeDefaultBufferSize (nullptr, c.stored));
        }
        QVAsioDriver* d = new QVAsioDriver (nullptr, nullptr);
        d->NonDelegatingAddRef();
        d->init (nullptr);
        int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
        EXPECT_EQ (d->getBufferSize (&minimum, &maximum, &preferred, &granularity), ASE_OK);
        EXPECT_EQ (minimum, c.minimum);
        EXPECT_EQ (maximum, c.maximum);
        EXPECT_EQ (preferred, c.preferred);
        EXPECT_EQ (granularity, c.granularity);
        EXPECT_EQ (d->getBufferSize (nullptr, &maximum, &preferred, &granularity), ASE_InvalidParameter);
        d->NonDelegatingRelease();
    }
}

TEST_F (DriverObject, WithoutAStoredDefaultThePreferredSizeFollowsTheDeviceRate)
{
    // 256 frames below 88200 Hz, 512 from 88200, 1024 from 176400.
    const struct
    {
        uint32_t rate;
        int32_t preferred;
    } cases[] = { { 32000, 256 }, { 44100, 256 }, { 48000, 256 }, { 88200, 512 }, { 96000, 512 }, { 176400, 1024 }, { 192000, 1024 } };
    fake.driver.intercept = [] (const Call& call, void*) -> std::optional<bool>
    {
        if (call.dispatchRequest == EPT_GetBufferSizeSettings && call.outputLength == sizeof (DispatchRecord))
            return false;
        return std::nullopt;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        TempRegistry fresh;
        fake.driver.devices.clear();
        addDevice().state.channels.rate = c.rate;
        QVAsioDriver* d = new QVAsioDriver (nullptr, nullptr);
        d->NonDelegatingAddRef();
        d->init (nullptr);
        int32_t minimum = 0, maximum = 0, preferred = 0, granularity = 0;
        EXPECT_EQ (d->getBufferSize (&minimum, &maximum, &preferred, &granularity), ASE_OK);
        EXPECT_EQ (preferred, c.preferred);
        EXPECT_EQ (minimum, 32);
        EXPECT_EQ (maximum, 4096);
        EXPECT_EQ (granularity, -1);
        d->NonDelegatingRelease();
    }
}

TEST_F (DriverObject, TheSettingsKeyHoldsTheLastDeviceUnderItsValueNames)
{
    // Numbers are 4-byte REG_DWORDs, texts REG_BINARY with their terminating zero.
    FakeDevice& d = addDevice (4, 2, 7);
    make();
    withoutProfileCounts();
    ASSERT_EQ (driver->init (nullptr), 1);
    // This test program's file name carries no model code: the generic driver name.
    const std::string key = "SOFTWARE\\ASIO\\Zandorix Tandemlink\\Settings";
    auto raw = [&] (const char* name)
    {
        win32::RegistryValue v;
        win32::RegistryStore::shared().getValue (win32::Hive::LocalMachine, key, name, v);
        return v;
    };
    auto dword = [] (uint32_t v) { return std::vector<uint8_t> { uint8_t (v), uint8_t (v >> 8), uint8_t (v >> 16), uint8_t (v >> 24) }; };
    auto text = [] (const std::string& t)
    {
        std::vector<uint8_t> v (t.begin(), t.end());
        v.push_back (0);
        return v;
    };
    const struct
    {
        const char* name;
        win32::DWORD type;
        std::vector<uint8_t> data;
    } rows[] = {
        { "LastVendor", win32::REG_BINARY, text (d.vendor) },
        { "LastProduct", win32::REG_BINARY, text (d.product) },
        { "LastInputs", win32::REG_DWORD, dword (4) },
        { "LastOutputs", win32::REG_DWORD, dword (2) },
        { "CURRENT_DEV_VID", win32::REG_DWORD, dword (0x1935) },
        { "CURRENT_DEV_PID", win32::REG_DWORD, dword (12) },
        { "CURRENT_DEV_NAME", win32::REG_BINARY, text (d.product) },
        { "CURRENT_DEV_DEVINST", win32::REG_DWORD, dword (7) },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        const win32::RegistryValue v = raw (r.name);
        EXPECT_EQ (v.type, r.type);
        EXPECT_EQ (v.data, r.data);
    }
}

TEST (AsioNumbers, TheHostsErrorCodesSampleTypesAndSelectors)
{
    const std::pair<int32_t, int32_t> numbers[] = {
        { ASE_OK, 0 },
        { ASE_SUCCESS, 0x3F4847A0 },
        { ASE_NotPresent, -1000 },
        { ASE_HWMalfunction, -999 },
        { ASE_InvalidParameter, -998 },
        { ASE_InvalidMode, -997 },
        { ASE_NoClock, -995 },
        { ASE_NoMemory, -994 },
        { ASIOSTInt32LSB, 18 },
        { ASIOSTFloat32LSB, 19 },
        { kAsioResetRequest, 3 },
        { kAsioLatenciesChanged, 6 },
        { kAsioSupportsTimeInfo, 7 },
        { kAsioEnableTimeCodeRead, 1 },
        { kAsioDisableTimeCodeRead, 2 },
        { kAsioSetInputMonitor, 3 },
        { kAsioCanInputMonitor, 9 },
        { kAsioCanTimeInfo, 10 },
        { kAsioCanTimeCode, 11 },
        { kSelectorStreamFormat, 4001 },
        { kSelectorCommand, 4097 },
    };
    for (const auto& [value, expected] : numbers)
        EXPECT_EQ (value, expected);
}

TEST_F (DriverObject, TheStreamFormatRecordIsReadInItsOwnOrder)
{
    // The host's six int32: rate, input channels, input bits, output channels, output bits,
    // configuration; the device gets rate, inputs, outputs, configuration, input bits, output bits.
    addDevice();
    std::vector<uint8_t> applied;
    fake.driver.intercept = [&applied] (const Call& call, void*) -> std::optional<bool>
    {
        if (call.code == QVIOCTL_SET_CHANNELS)
            applied = call.record;
        return std::nullopt;
    };
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    int32_t format[6] = { 48000, 2, 16, 4, 24, 1 };
    EXPECT_EQ (driver->future (4001, format), ASE_SUCCESS);
    ASSERT_EQ (applied.size(), 24u);
    uint32_t words[6];
    std::memcpy (words, applied.data(), 24);
    EXPECT_EQ (std::vector<uint32_t> (words, words + 6), (std::vector<uint32_t> { 48000, 2, 4, 1, 16, 24 }));
}

TEST_F (DriverObject, ChannelCountsAreEvenAndOutputsDefaultToTwo)
{
    FakeDevice& d = addDevice (3, 0);
    d.state.channels.outChannels = 0;
    make();
    withoutProfileCounts();
    EXPECT_EQ (driver->init (nullptr), 1);
    int32_t in = 0, out = 0;
    EXPECT_EQ (driver->getChannels (&in, &out), ASE_OK);
    EXPECT_EQ (in, 4);
    EXPECT_EQ (out, 2);
    EXPECT_EQ (driver->getChannels (nullptr, &out), ASE_InvalidParameter);
}

TEST_F (DriverObject, WithoutADeviceInitFailsOnceAndThenAnswersOne)
{
    make();
    EXPECT_EQ (driver->init (nullptr), 0);
    char text[124];
    driver->getErrorMessage (text);
    EXPECT_STREQ (text, "USB hardware not found.");
    EXPECT_EQ (driver->init (nullptr), 1);
    int32_t in = 7, out = 7;
    EXPECT_EQ (driver->getChannels (&in, &out), ASE_NotPresent);
    EXPECT_EQ (in, 0);
    EXPECT_EQ (out, 0);
    EXPECT_EQ (driver->canSampleRate (22050), ASE_NoClock);
    EXPECT_EQ (driver->canSampleRate (44100), ASE_OK);
    EXPECT_EQ (driver->setSampleRate (44100), ASE_NoClock);
    EXPECT_EQ (driver->start(), ASE_NotPresent);
    EXPECT_EQ (driver->getDriverVersion(), 0x02096002);
}

TEST_F (DriverObject, HostRatesOtherThanTheDevicesAreConverted)
{
    addDevice();
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    double rate = 0;
    EXPECT_EQ (driver->getSampleRate (&rate), ASE_OK);
    EXPECT_EQ (rate, 48000);
    const struct
    {
        double set;
        ASIOError result;
        double reported;
        int32_t ars;
    } steps[] = { { 44100, ASE_OK, 44100, 44100 },  { 96000, ASE_OK, 96000, 96000 }, { 48000, ASE_OK, 48000, 0 },
                  { 12345, ASE_NoClock, 48000, 0 }, { -1, ASE_NoClock, 48000, 0 },   { 1e300, ASE_NoClock, 48000, 0 } };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.set);
        EXPECT_EQ (driver->setSampleRate (s.set), s.result);
        EXPECT_EQ (driver->getSampleRate (&rate), ASE_OK);
        EXPECT_EQ (rate, s.reported);
        EXPECT_EQ (driver->getArsRate(), s.ars);
    }
    // The converter's delays count in the latencies while it runs.
    int32_t in48 = 0, out48 = 0, in44 = 0, out44 = 0;
    driver->getLatencies (&in48, &out48);
    ASSERT_EQ (driver->setSampleRate (44100), ASE_OK);
    driver->getLatencies (&in44, &out44);
    EXPECT_GT (in44, 0);
    EXPECT_NE (in44, in48);
    EXPECT_NE (out44, out48);
}

TEST_F (DriverObject, FutureSelectorsAndClockSources)
{
    make();
    driver->init (nullptr);
    const std::pair<int32_t, ASIOError> table[] = { { 1, ASE_NotPresent }, { 2, ASE_SUCCESS },    { 3, ASE_NotPresent },
                                                    { 9, ASE_NotPresent }, { 10, ASE_SUCCESS },   { 11, ASE_SUCCESS },
                                                    { 5, ASE_NotPresent }, { 4001, ASE_SUCCESS }, { -7, ASE_NotPresent } };
    for (const auto& [selector, result] : table)
        EXPECT_EQ (driver->future (selector, nullptr), result) << selector;
    EXPECT_EQ (driver->setClockSource (0), ASE_OK);
    EXPECT_EQ (driver->setClockSource (1), ASE_NotPresent);
    ASIOClockSource clocks[1] {};
    int32_t count = 0;
    EXPECT_EQ (driver->getClockSources (clocks, &count), ASE_OK);
    EXPECT_EQ (count, 1);
    EXPECT_STREQ (clocks[0].name, "Hardware");
    EXPECT_EQ (clocks[0].associatedChannel, -1);
}

TEST_F (DriverObject, CallsInAnyOrderNeverCrash)
{
    addDevice (12, 2);
    make();
    withoutProfileCounts();
    ASSERT_EQ (driver->init (nullptr), 1);
    EXPECT_EQ (driver->start(), ASE_NotPresent); // no buffers yet
    EXPECT_EQ (driver->disposeBuffers(), ASE_OK);
    EXPECT_EQ (driver->disposeBuffers(), ASE_OK);
    EXPECT_EQ (driver->stop(), ASE_OK);
    EXPECT_EQ (driver->outputReady(), ASE_NotPresent);
    EXPECT_EQ (driver->getSamplePosition (nullptr, nullptr), ASE_OK);

    const int32_t* list = nullptr;
    struct Case
    {
        const char* name;
        std::vector<ASIOBufferInfo> infos;
        bool withCallbacks;
        ASIOError result;
        int32_t activeIn;
    };
    std::vector<Case> cases = {
        { "channel -1", { { 1, 0, {} }, { 1, -1, {} } }, true, ASE_InvalidParameter, 0 },
        { "channel 40 of 12 inputs", { { 1, 40, {} }, { 1, 1, {} } }, true, ASE_OK, 1 },
        { "more entries than channels", std::vector<ASIOBufferInfo> (13, ASIOBufferInfo { 1, 0, {} }), true, ASE_InvalidParameter, 0 },
        { "no callbacks", { { 1, 0, {} } }, false, ASE_InvalidParameter, 0 },
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (auto& i : c.infos)
            i.buffers[0] = i.buffers[1] = reinterpret_cast<void*> (1);
        EXPECT_EQ (driver->createBuffers (c.infos.data(), int32_t (c.infos.size()), 256, c.withCallbacks ? &host.callbacks : nullptr),
                   c.result);
        EXPECT_EQ (driver->activeInputs (&list), c.activeIn);
        if (c.result == ASE_OK)
        {
            EXPECT_EQ (c.infos[0].buffers[0], nullptr);
            EXPECT_EQ (c.infos[0].buffers[1], nullptr);
            EXPECT_NE (c.infos[1].buffers[0], nullptr);
            EXPECT_NE (c.infos[1].buffers[0], c.infos[1].buffers[1]);
        }
        EXPECT_EQ (driver->start(), c.result == ASE_OK ? ASE_OK : ASE_NotPresent);
        driver->disposeBuffers();
    }
    ASIOCallbacks noSwitch { nullptr, nullptr, nullptr, nullptr };
    ASIOBufferInfo one { 1, 0, {} };
    EXPECT_EQ (driver->createBuffers (&one, 1, 256, &noSwitch), ASE_InvalidParameter);
    EXPECT_EQ (driver->createBuffers (nullptr, 2, 256, &host.callbacks), ASE_InvalidParameter);
    EXPECT_EQ (driver->createBuffers (&one, 1, 31, &host.callbacks), ASE_InvalidParameter);
    EXPECT_EQ (driver->createBuffers (&one, 1, 4097, &host.callbacks), ASE_InvalidParameter);
    EXPECT_EQ (driver->getChannelInfo (nullptr), ASE_InvalidParameter);
    ASIOChannelInfo info { 12, 1, 0, 0, 0, {} };
    EXPECT_EQ (driver->getChannelInfo (&info), ASE_InvalidParameter);
    info.channel = 11;
    EXPECT_EQ (driver->getChannelInfo (&info), ASE_OK);
    EXPECT_EQ (info.type, ASIOSTInt32LSB);
    EXPECT_FALSE (info.isActive);

    // After the stream-format selector the object stays unable to start.
    ASSERT_EQ (driver->createBuffers (&one, 1, 256, &host.callbacks), ASE_OK);
    const int32_t format[6] = { 48000, 12, 24, 2, 24, 1 };
    EXPECT_EQ (driver->future (kSelectorStreamFormat, const_cast<int32_t*> (format)), ASE_SUCCESS);
    EXPECT_EQ (host.count (kAsioResetRequest), 1);
    EXPECT_EQ (driver->start(), ASE_NotPresent);
    EXPECT_EQ (driver->start(), ASE_NotPresent);
}

TEST_F (DriverObject, ActiveChannelsAreReportedAndNamed)
{
    addDevice (4, 4);
    make();
    ASSERT_EQ (driver->init (nullptr), 1);
    ASIOBufferInfo infos[] = { { 1, 3, {} }, { 0, 1, {} } };
    ASSERT_EQ (driver->createBuffers (infos, 2, 128, &host.callbacks), ASE_OK);
    for (const auto& [input, channel, active] : std::vector<std::tuple<int, int, bool>> { { 1, 3, true }, { 1, 0, false }, { 0, 1, true } })
    {
        ASIOChannelInfo info { channel, input, 0, 0, 0, {} };
        ASSERT_EQ (driver->getChannelInfo (&info), ASE_OK);
        EXPECT_EQ (info.isActive != 0, active) << input << " " << channel;
        EXPECT_GT (std::strlen (info.name), 0u);
    }
}

TEST_F (DriverObject, RemovingTheDeviceWhileRunningAsksForOneResetAndAReplugResumes)
{
    FakeDevice& d = addDevice();
    bringUp (256);
    const std::string path = d.path;
    auto* manager = driver->getDeviceManager();
    ASSERT_NE (manager, nullptr);
    fake.driver.unplug (5);
    win32::SendMessageA (manager->getWindow(), win32::WM_DEVICECHANGE, win32::DBT_DEVNODES_CHANGED, 0);
    win32::SendMessageA (manager->getWindow(), win32::WM_DEVICECHANGE, win32::DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ (driver->currentDevice(), nullptr);
    EXPECT_EQ (host.count (kAsioResetRequest), 1);
    EXPECT_TRUE (driver->isRunning());

    FakeDevice& again = fake.driver.add (path, 6);
    again.offer (2, 2, { 24 });
    again.state.channels = { 48000, 2, 2, 1, 24, 24 };
    win32::SendMessageA (manager->getWindow(), win32::WM_DEVICECHANGE, win32::DBT_DEVNODES_CHANGED, 0);
    ASSERT_NE (driver->currentDevice(), nullptr);
    EXPECT_TRUE (driver->currentDevice()->isStreaming());
    EXPECT_EQ (host.count (kAsioResetRequest), 1);
    driver->stop();
}

TEST_F (DriverObject, ADifferentFormatOnTheNewDeviceAsksTheHostForAReset)
{
    addDevice();
    bringUp (256);
    FakeDevice& other = fake.driver.add ("\\\\?\\usb#vid_1935&pid_000c#9", 9);
    other.offer (4, 4, { 24 });
    other.state.channels = { 44100, 4, 4, 1, 24, 24 };
    auto* manager = driver->getDeviceManager();
    manager->enumerateDevices (0, false, false);
    ASSERT_TRUE (manager->selectDevice (manager->findDevice (9), 1));
    EXPECT_EQ (host.count (kAsioResetRequest), 1);
    EXPECT_FALSE (driver->isRunning());
    double rate = 0;
    driver->getSampleRate (&rate);
    EXPECT_EQ (rate, 44100);
    const auto lines = win32::takeDebugOutput();
    EXPECT_EQ (linesWith (lines, "ASIO: kAsioResetRequest returned 00000001"), 1);
}

TEST_F (DriverObject, AHostWithoutMessagesGetsNoCallsButStillStreams)
{
    addDevice();
    host.callbacks.asioMessage = nullptr;
    bringUp (64);
    EXPECT_TRUE (host.messages.empty());
    offerFrames (64);
    driver->serveAvailableFrames (device()->availableFrames());
    EXPECT_EQ (host.switches.size(), 1u);
    driver->stop();
}

} // namespace
