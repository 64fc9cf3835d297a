// What the engine build changes: its streaming handle, its window names and the unserved controls
// of its slot list.
#include "TestSupport.h"

#include "asio_client/QVDeviceManager.h"
#include "support/VirtualSlot.h"

using namespace asio_client;
using namespace asio_client::testing;

namespace
{

// The streaming path is checked through the fake, which in this build knows the single-instance
// suffix alone: a client that appended another suffix would be refused and the stream would not be
// open.
TEST (EngineBuild, OpensTheSingleInstanceStreamingHandleAndItsWindowNames)
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#a", 1);
    dev.streamOpenFails = false;
    RecordingOwner owner;
    QVDeviceManager m (&owner, true);
    // Searching backwards from position 0 can match nowhere but at the start, so this tests the
    // prefix and leaves the address behind it open.
    EXPECT_EQ (std::string (m.getWindowClassName()).rfind ("QVDeviceManagerWndClassZandorix_0x", 0), 0u);
    char title[64] = {};
    win32::GetWindowTextA (m.getWindow(), title, sizeof title);
    EXPECT_STREQ (title, "QVDeviceManagerWndZandorix");
    m.scanDevices();
    // The manager chooses nothing by itself in this mode, so getDevice would be null without this
    // call.
    ASSERT_TRUE (m.selectDeviceAt (0));
    ASSERT_TRUE (m.getDevice()->isStreamOpen());
    // The streaming file is the single-instance path: the fake refuses nothing else for it.
    dev.streamOpenFails = true;
    // Closes the files so that open has to ask for both again. The plain file would still be
    // granted, so the failure shows that a device without its streaming file does not count as
    // open.
    m.getDevice()->release (true);
    EXPECT_FALSE (m.getDevice()->open());
}

TEST (EngineBuild, UnservedControlsAnswerNothing)
{
    TempRegistry registry;
    InstalledDriver fake;
    FakeDevice& dev = fake.driver.add ("\\\\?\\usb#a", 1);
    OpenDevice d (dev);
    // Discards the requests made while opening, so that the log below starts with the first
    // control.
    fake.driver.clearCalls();
    // The fake has no case for these eight functions and refuses them, but it logs a request
    // before looking at it. So each control can be seen both to send its request and to turn the
    // refusal into 0 or false.
    EXPECT_EQ (d->control31(), 0);
    EXPECT_EQ (d->control32(), 0);
    EXPECT_FALSE (d->control33());
    EXPECT_FALSE (d->control34());
    EXPECT_FALSE (d->control35());
    EXPECT_FALSE (d->control36());
    // Filled with 7 so that the zeros afterwards prove that control42 clears its output when the
    // request fails.
    uint32_t words[2] = { 7, 7 };
    d->control42 (words);
    EXPECT_EQ (words[0], 0u);
    EXPECT_EQ (words[1], 0u);
    d->control43();
    const auto calls = fake.driver.calls();
    ASSERT_EQ (calls.size(), 8u);
    const uint32_t functions[] = { 31, 32, 33, 34, 35, 36, 42, 43 };
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (calls[i].code, qvIoctlCode (functions[i]));
        // All eight travel on the plain file.
        EXPECT_FALSE (calls[i].streaming);
    }
    // Only while both handles are open.
    d->closeStreamingHandle();
    fake.driver.clearCalls();
    // The plain file, which carries this request, is still open; the empty log shows that the
    // control gives up before sending anything.
    EXPECT_EQ (d->control31(), 0);
    EXPECT_TRUE (fake.driver.calls().empty());
}

} // namespace

// The engine build's proxy: the unserved controls sit between `initialize` and `getDriverHandle`.
// The root object's destructor is its slot 2, counted once.
TEST (EngineBuild, EveryProxyOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Proxy = QVDeviceProxy;
    // The Itanium C++ ABI gives a virtual destructor two table entries and Microsoft's gives it
    // one. Counting it once yields the same numbers under both.
    constexpr std::ptrdiff_t destructor = 2;
    // The rows run without a gap from 4 to 19. A virtual function inserted among them moves every
    // later row by one, so callers that rely on fixed slots would reach the wrong function.
    const tltest::SlotRow slots[] = {
        { "getDeviceControls", slotCountingDestructorOnce (&Proxy::getDeviceControls, destructor), 4 },
        { "setDeviceControls", slotCountingDestructorOnce (&Proxy::setDeviceControls, destructor), 5 },
        { "initialize", slotCountingDestructorOnce (&Proxy::initialize, destructor), 6 },
        { "control31", slotCountingDestructorOnce (&Proxy::control31, destructor), 7 },
        { "control32", slotCountingDestructorOnce (&Proxy::control32, destructor), 8 },
        { "control33", slotCountingDestructorOnce (&Proxy::control33, destructor), 9 },
        { "control34", slotCountingDestructorOnce (&Proxy::control34, destructor), 10 },
        { "control35", slotCountingDestructorOnce (&Proxy::control35, destructor), 11 },
        { "control36", slotCountingDestructorOnce (&Proxy::control36, destructor), 12 },
        { "control42", slotCountingDestructorOnce (&Proxy::control42, destructor), 13 },
        { "control43", slotCountingDestructorOnce (&Proxy::control43, destructor), 14 },
        { "getDriverHandle", slotCountingDestructorOnce (&Proxy::getDriverHandle, destructor), 15 },
        { "countOtherClients", slotCountingDestructorOnce (&Proxy::countOtherClients, destructor), 16 },
        { "countClients", slotCountingDestructorOnce (&Proxy::countClients, destructor), 17 },
        { "readHidReport", slotCountingDestructorOnce (&Proxy::readHidReport, destructor), 18 },
        { "readStreamState", slotCountingDestructorOnce (&Proxy::readStreamState, destructor), 19 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}
