// Device table, scans, polling, vendor requests, driver parameters and the performance mode.
#include "PanelTestSupport.h"

#include "support/TestUtil.h"
#include "zandorix/Win32MessagePump.h"
#include "usbdriver/DispatchRequests.h"
#include "win32/Registry.h"

#include <cstring>

namespace
{
std::vector<int> codesOf (const std::vector<RecordedEvent>& events)
{
    std::vector<int> codes;
    for (auto& e : events)
        codes.push_back (e.event);
    return codes;
}

bool writeRawValue (const char* name, uint32_t type, const std::vector<uint8_t>& data)
{
    using namespace win32;
    HKEY key = nullptr;
    if (RegCreateKeyExA (HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB\\Parameters", 0, nullptr, 0,
                         KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExA (key, name, 0, type, data.data(), DWORD (data.size())) == ERROR_SUCCESS;
    RegCloseKey (key);
    return ok;
}
} // namespace

using DriverAccess = PanelTest;

TEST_F (DriverAccess, ScansRaiseAttachOnceAndDetachBeforeTheHandleCloses)
{
    const uint32_t a = fake.plug (korrim());
    startRecording();
    ASSERT_EQ (codesOf (events), std::vector<int> ({ kEventDeviceAttached }));
    USBDevice* first = events[0].device;
    EXPECT_EQ (first->deviceInstance, a);
    EXPECT_STREQ (first->productName, "Zandorix Korrim");
    EXPECT_STREQ (first->vendorName, "Zandorix");
    EXPECT_EQ (first->uid, 0x1111u);

    // Unchanged hardware: nothing.
    scanDevices();
    deviceChange (DBT_DEVICEARRIVAL);
    EXPECT_EQ (events.size(), 1u);

    // Unplug: event 2 while the handle is open (checked by the recorder), then the handle closes.
    fake.unplug (a);
    deviceChange (DBT_DEVICEREMOVECOMPLETE);
    ASSERT_EQ (codesOf (events), std::vector<int> ({ kEventDeviceAttached, kEventDeviceDetached }));
    EXPECT_EQ (events[1].device, first);
    EXPECT_EQ (fake.openHandles(), 0);
    EXPECT_EQ (entryFor (a), nullptr);

    // Plugged in again: a new record.
    const uint32_t b = fake.plug (korrim());
    deviceChange (DBT_DEVNODES_CHANGED);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[2].event, kEventDeviceAttached);
    EXPECT_EQ (entryFor (b), events[2].device);

    // Other device-change codes do not scan.
    fake.unplug (b);
    deviceChange (0x0018);
    EXPECT_EQ (events.size(), 3u);
}

TEST_F (DriverAccess, PolledBitsRaiseEventsInTheirOrderAndAreClearedByTheRead)
{
    const uint32_t a = fake.plug (korrim());
    startRecording();
    struct Case
    {
        uint32_t bits;
        std::vector<int> events;
    };
    const Case cases[] = {
        { 0x0010 | 0x1000, { kEventControlsChanged, kEventOpenControlPanel } },
        { 0x0008 | 0x8000, { kEventConfigurationChanged, kEventNameChanged } },
        { 0x0001, { kEventConfigurationChanged } },
        { 0x4000 | 0x2000, { kEventConfigurationChanged, kEventControlsChanged } },
        { 0x9019 | 0x4000 | 0x2000, { 3, 6, 4, 5 } },
        { 0x0002 | 0x0100, {} }, // bits the panel does not use
    };
    for (const Case& c : cases)
    {
        events.clear();
        fake.notify (a, c.bits);
        tick();
        EXPECT_EQ (codesOf (events), c.events) << std::hex << c.bits;
        events.clear();
        tick(); // the read cleared the word
        EXPECT_TRUE (events.empty()) << std::hex << c.bits;
    }
    // Another timer id is not the poll.
    fake.notify (a, 0x0001);
    win32::SendMessageA (getDeviceListenerWindow(), win32::WM_TIMER, kPollTimerId + 1, 0);
    EXPECT_TRUE (events.empty());
}

TEST_F (DriverAccess, ClosedEntriesAreNotPolledAndAFailedReadRaisesNothing)
{
    const uint32_t a = fake.plug (korrim());
    startRecording();
    USBDevice* d = entryFor (a);
    ASSERT_NE (d, nullptr);
    d->close();
    fake.notify (a, 0x0001);
    tick();
    EXPECT_EQ (events.size(), 1u);

    // The instrument is gone but not rescanned yet: its file answers nothing.
    ASSERT_TRUE (d->open());
    fake.unplug (a);
    tick();
    EXPECT_EQ (events.size(), 1u);
}

TEST_F (DriverAccess, ControlOpenFailureLeavesTheRecordEmpty)
{
    auto k = korrim();
    k.controlOpenFails = true;
    const uint32_t a = fake.plug (k);
    startRecording();
    USBDevice* d = entryFor (a);
    ASSERT_NE (d, nullptr);
    EXPECT_FALSE (d->isOpen());
    EXPECT_STREQ (d->vendorName, "");
    EXPECT_STREQ (d->productName, "");
    EXPECT_EQ (d->uid, 0u);
}

TEST_F (DriverAccess, AFullTableIgnoresTheNextInterfaceWithALogLine)
{
    for (int i = 0; i < kDeviceTableSize + 1; ++i)
        fake.plug (korrim (uint64_t (i + 1)));
    startRecording();
    EXPECT_EQ (events.size(), size_t (kDeviceTableSize));
    EXPECT_TRUE (log.contains (spdlog::level::err, "No free slot for device"));
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        EXPECT_NE (getDeviceTableEntry (slot), nullptr);
    // A rescan neither announces it nor removes anything.
    scanDevices();
    EXPECT_EQ (events.size(), size_t (kDeviceTableSize));
}

TEST_F (DriverAccess, StopRemovesWindowTimerAndEntriesWithoutEvents)
{
    fake.plug (korrim());
    fake.plug (vessik());
    startRecording();
    ASSERT_NE (getDeviceListenerWindow(), nullptr);
    const auto window = getDeviceListenerWindow();
    EXPECT_EQ (fake.openHandles(), 2);
    stopDeviceDetection();
    EXPECT_EQ (events.size(), 2u);
    EXPECT_EQ (getDeviceListenerWindow(), nullptr);
    EXPECT_FALSE (win32::IsWindow (window));
    EXPECT_EQ (fake.openHandles(), 0);
    for (int slot = 0; slot < kDeviceTableSize; ++slot)
        EXPECT_EQ (getDeviceTableEntry (slot), nullptr);
}

TEST_F (DriverAccess, TheWindowTimerPollsThroughThePlatformQueue)
{
    const uint32_t a = fake.plug (korrim());
    startRecording();
    fake.notify (a, 0x1000);
    // The real 500 ms timer, its message taken from the queue as the JUCE loop's pump does.
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            Zandorix::Win32MessagePump::pumpPending();
            return events.size() >= 2;
        }));
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[1].event, kEventOpenControlPanel);
}

TEST_F (DriverAccess, VendorRequestCopiesWhatWasReceived)
{
    auto k = korrim (0x0807060504030201ull);
    const uint32_t a = fake.plug (k);
    startRecording();
    USBDevice* d = entryFor (a);

    struct Case
    {
        uint8_t request;
        uint16_t length;
        int replyLength; // bytes the instrument delivers, -1 as asked
        uint16_t expected;
    };
    const Case cases[] = {
        { 0, 8, -1, 8 },   // UID
        { 2, 16, 4, 4 },   // 16 asked, 12 bytes of buffer returned: 4 data bytes
        { 2, 16, 0, 0 },   // only the setup packet came back
        { 2, 4, -1, 4 },   // never more than asked
        { 2, 16, -1, 16 }, // OS version
    };
    for (const Case& c : cases)
    {
        fake.instrument (a)->vendorReplyLength = c.replyLength;
        uint8_t data[20];
        std::memset (data, 0xEE, sizeof data);
        uint16_t received = 0xFFFF;
        ASSERT_TRUE (vendorRequest (d, c.request, data, c.length, &received)) << int (c.request) << " " << c.length;
        EXPECT_EQ (received, c.expected);
        EXPECT_EQ (data[c.expected], 0xEE) << "nothing past what was received";
        if (c.request == 0 && c.expected == 8)
        {
            EXPECT_EQ (data[0], 0x01);
        }
    }
    uint8_t data[16];
    uint16_t received = 7;
    fake.instrument (a)->vendorRequestsFail = true;
    EXPECT_FALSE (vendorRequest (d, 2, data, 16, &received));
    EXPECT_EQ (received, 0);
    d->close();
    received = 7;
    EXPECT_FALSE (vendorRequest (d, 0, data, 8, &received));
    EXPECT_EQ (received, 0);
    EXPECT_FALSE (vendorRequest (nullptr, 0, data, 8));
}

TEST_F (DriverAccess, ParametersAreDwordsUnderTheServiceKey)
{
    EXPECT_EQ (readParameter ("DefBufferSize", 256), 256u); // missing
    ASSERT_TRUE (writeParameter ("DefBufferSize", 512));
    EXPECT_EQ (readParameter ("defbuffersize", 256), 512u); // names ignore case

    ASSERT_TRUE (writeRawValue ("Text", win32::REG_SZ, { '5', '1', '2', 0 }));
    EXPECT_EQ (readParameter ("Text", 77), 77u);
    ASSERT_TRUE (writeRawValue ("Wide", win32::REG_QWORD, { 1, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (readParameter ("Wide", 77), 77u);
    ASSERT_TRUE (writeRawValue ("Bytes", win32::REG_BINARY, { 1, 2, 0, 0 }));
    EXPECT_EQ (readParameter ("Bytes", 77), 77u);

    win32::setRegistryElevated (false);
    EXPECT_FALSE (writeParameter ("DefBufferSize", 1024));
    EXPECT_EQ (readParameter ("DefBufferSize", 256), 512u);
}

TEST_F (DriverAccess, PerformanceModeIsClampedAndGoesToTheRegistryWhenNoInstrumentTakesIt)
{
    // No instrument: both registry values.
    startRecording();
    EXPECT_TRUE (applyPerformanceMode ({ 0, 7 }));
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 1u);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), 4u);
    stopDeviceDetection();

    // One open and one closed instrument: both get 11 with the clamped values; the closed one is
    // closed again and the registry is left to the driver.
    const uint32_t a = fake.plug (korrim()), b = fake.plug (vessik());
    startRecording();
    entryFor (b)->close();
    struct Case
    {
        PerformanceMode mode;
        uint32_t length, count;
    };
    for (const Case& c : { Case { { 0, 7 }, 1, 4 }, Case { { 9, 1 }, 5, 2 }, Case { { 3, 3 }, 3, 3 } })
        for (uint32_t id : { a, b })
        {
            EXPECT_TRUE (applyPerformanceMode (c.mode));
            EXPECT_EQ (fake.instrument (id)->performance[0], c.length) << c.mode.length;
            EXPECT_EQ (fake.instrument (id)->performance[1], c.count) << c.mode.count;
        }
    EXPECT_TRUE (entryFor (a)->isOpen());
    EXPECT_FALSE (entryFor (b)->isOpen());
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 1u);

    // One refuses: false, the values still reach the other.
    fake.instrument (b)->failingCodes = { EPT_SetPerformanceData };
    EXPECT_FALSE (applyPerformanceMode ({ 2, 3 }));
    EXPECT_EQ (fake.instrument (a)->performance[0], 2u);

    // None takes it: the registry gets the values, the result is false.
    fake.instrument (a)->failingCodes = { EPT_SetPerformanceData };
    EXPECT_FALSE (applyPerformanceMode ({ 4, 4 }));
    EXPECT_EQ (readParameter ("PerformanceMode_USB_LEN", 0), 4u);
    EXPECT_EQ (readParameter ("PerformanceMode_USB_NUM", 0), 4u);
}

TEST (DriverAccessNames, ModelNamesByProductId)
{
    const std::pair<uint32_t, const char*> cases[] = { { 4, "Vessik" },       { 6, "Ombrel" },    { 8, "Korrim" },
                                                       { 10, "Ardelon" },     { 12, "Brenvik" },  { 14, "Vessik MKII" },
                                                       { 16, "Korrim MKII" }, { 20, "Faltrum" },  { 22, "Ardelon MKII" },
                                                       { 25, "Strandel" },    { 27, "Vorrick" },  { 28, "Faltrum Keys" },
                                                       { 24, "Undefined" },   { 0, "Undefined" }, { 0x10008, "Undefined" } };
    for (auto& [id, name] : cases)
        EXPECT_STREQ (getDeviceTypeName (id), name) << id;
}

namespace
{
int timerMessages = 0;
win32::LRESULT countingProcedure (win32::HWND window, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (message == win32::WM_TIMER && wParam == 7)
        ++timerMessages;
    return win32::DefWindowProcA (window, message, wParam, lParam);
}
} // namespace

TEST (WindowTimers, QueueOneMessageAtATimeUntilKilled)
{
    win32::WNDCLASSA c {};
    c.lpfnWndProc = countingProcedure;
    c.lpszClassName = "TimerProbe";
    win32::RegisterClassA (&c);
    win32::HWND w = win32::CreateWindowExA (0, "TimerProbe", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (w, nullptr);
    int dummy = 0;
    EXPECT_EQ (win32::SetTimer (w, 8, 10, &dummy), 0u) << "timer procedures are not offered";
    // A probe timer on a window of its own: the timer thread fires every timer that is due in one pass,
    // in the order they were set, so once the probe's first message is queued, every timer set before
    // it and due no later has been served.
    win32::HWND probe = win32::CreateWindowExA (0, "TimerProbe", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE (probe, nullptr);
    const auto queued = [] (win32::HWND window)
    {
        win32::MSG m;
        return win32::PeekMessageA (&m, window, win32::WM_TIMER, win32::WM_TIMER, win32::PM_NOREMOVE) != 0;
    };
    ASSERT_EQ (win32::SetTimer (w, 7, 10, nullptr), 7u);

    // Not taken from the queue for a while: one message waits, not one per period. The probe is set
    // once the first message waits, so its first tick comes after the second one of timer 7.
    ASSERT_TRUE (tltest::waitUntil ([&] { return queued (w); }));
    ASSERT_EQ (win32::SetTimer (probe, 9, 10, nullptr), 9u);
    ASSERT_TRUE (tltest::waitUntil ([&] { return queued (probe); }));
    EXPECT_TRUE (win32::KillTimer (probe, 9));
    timerMessages = 0;
    Zandorix::Win32MessagePump::pumpPending();
    EXPECT_EQ (timerMessages, 1);

    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            Zandorix::Win32MessagePump::pumpPending();
            return timerMessages >= 3;
        }));

    // Killed, it queues nothing more: not even from a pass that was under way, which ends before the
    // probe set afterwards fires.
    EXPECT_TRUE (win32::KillTimer (w, 7));
    EXPECT_FALSE (win32::KillTimer (w, 7));
    ASSERT_EQ (win32::SetTimer (probe, 9, 10, nullptr), 9u);
    ASSERT_TRUE (tltest::waitUntil ([&] { return queued (probe); }));
    EXPECT_TRUE (win32::KillTimer (probe, 9));
    timerMessages = 0;
    Zandorix::Win32MessagePump::pumpPending();
    EXPECT_EQ (timerMessages, 0);
    win32::DestroyWindow (probe);

    // A destroyed window's timers end with it.
    ASSERT_EQ (win32::SetTimer (w, 7, 10, nullptr), 7u);
    win32::DestroyWindow (w);
    EXPECT_EQ (win32::SetTimer (w, 7, 10, nullptr), 0u);
    EXPECT_FALSE (win32::KillTimer (w, 7));
    win32::UnregisterClassA ("TimerProbe", nullptr);
}

TEST_F (DriverAccess, TheJuceLoopRunsThePollAndTheLevelTimer)
{
    const uint32_t a = fake.plug (korrim());
    startRecording();
    Record record (a);
    DurnavelTandemlinkDevice device (record.device, true);
    fake.notify (a, 0x0010);
    Zandorix::Win32MessagePump pump;
    auto* mm = juce::MessageManager::getInstance();
    mm->setCurrentThreadAsMessageThread();
    EXPECT_TRUE (tltest::waitUntil ([&] { return events.size() >= 2; }));
    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (events[1].event, kEventControlsChanged);
    // The driver clears its block after every read, so the level is caught between two reads.
    fake.instrument (a)->levels[0] = 1 << 30;
    EXPECT_TRUE (tltest::waitUntil ([&] { return device.getInputLevel (0) != 0.0f; }));
    EXPECT_FLOAT_EQ (device.getInputLevel (0), 0.5f);
}
