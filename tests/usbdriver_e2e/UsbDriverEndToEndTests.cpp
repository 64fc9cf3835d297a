// The device host with TandemlinkUsbDriver, reached only through the client-side device calls:
// instruments arrive and leave as they are plugged in and out, and the kernel keeps nothing behind.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "win32/Device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

namespace
{

// Plugs two kinds of instrument in and out of a device host and checks that each arrival and
// removal is announced and that the kernel counters end where they began. The control connection
// to the host attaches and detaches, while the announcements come back through a device
// notification subscription. Its callback queues them under a mutex and the test takes them out
// one at a time, in order. The registry folder must be in the environment before the host starts,
// and the subscription must exist before the first attach.
const win32::GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// A registry of its own for the host, removed with the fixture.
struct TemporaryRegistry
{
    tltest::ScopedTempFolder folder;
    explicit TemporaryRegistry (const std::string& tag) : folder ("tl-usbdrv-e2e-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
    }
    ~TemporaryRegistry() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};

// Arrivals and removals as a subscribed client sees them.
class Changes
{
public:
    // The default member initialisers have run before this body, so the mutex and queue are ready
    // if the callback fires during registration.
    Changes()
    {
        id = win32::RegisterDeviceNotification (kInterface,
                                                [this] (const win32::DeviceChange& c)
                                                {
                                                    std::lock_guard<std::mutex> lock (mutex);
                                                    seen.push_back (c);
                                                    cv.notify_all();
                                                });
    }
    ~Changes()
    {
        if (id)
            win32::UnregisterDeviceNotification (id);
    }
    // Waits for the next change (in order) and returns it; false after `ms` without one.
    bool next (win32::DeviceChange& out, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The predicate is tested before sleeping, so a change queued before the call returns at
        // once and a spurious wake-up does not end the wait.
        if (!cv.wait_for (lock, std::chrono::milliseconds (ms), [&] { return taken < seen.size(); }))
            return false;
        // Entries stay in the queue and only the index moves on, so each change is handed out
        // once.
        out = seen[taken++];
        return true;
    }
    int id = 0;

private:
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<win32::DeviceChange> seen;
    size_t taken = 0;
};

// "port 3" gives 3; an answer without that prefix gives -1, which the caller's check for a
// positive port rejects.
int portOf (const std::string& answer) { return answer.rfind ("port ", 0) == 0 ? std::stoi (answer.substr (5)) : -1; }

} // namespace

TEST (UsbDriverEndToEnd, InstrumentsArriveAndLeaveAndTheKernelKeepsNothing)
{
    TemporaryRegistry registry ("plug");
    DevhostProcess host ({}, "usbdrv-plug");
    ASSERT_TRUE (host.ready());
    EXPECT_EQ (host.control ("dbgcount ***** UsbDriver (USB) 2.9.96.2 built:"), "1");
    Changes changes;
    ASSERT_NE (changes.id, 0);
    std::vector<win32::DeviceInterfaceDetail> present;
    ASSERT_TRUE (win32::EnumerateDeviceInterfaces (kInterface, present));
    EXPECT_TRUE (present.empty());

    const std::string baseline = host.control ("kstats");
    // Two equal error replies would also pass the comparison at the end, so the answer must look
    // like statistics first.
    ASSERT_EQ (baseline.rfind ("pool_blocks=", 0), 0u) << baseline;

    struct Kind
    {
        const char* name;
        const char* pathPart;
    };
    const Kind kinds[] = { { "korrim", "vid_1935&pid_0008" }, { "korrim2", "vid_1935&pid_0010" } };
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        for (const Kind& k : kinds)
        {
            int port = portOf (host.control (std::string ("attach ") + k.name));
            ASSERT_GT (port, 0) << k.name;
            win32::DeviceChange c;
            ASSERT_TRUE (changes.next (c)) << k.name << " cycle " << cycle;
            EXPECT_TRUE (c.arrived);
            EXPECT_NE (c.DevicePath.find (k.pathPart), std::string::npos) << c.DevicePath;
            if (cycle == 0)
            {
                // A client opens the arrived instrument and closes it again.
                win32::HANDLE h = win32::CreateFileA ((c.DevicePath + "\\CONTROL").c_str());
                EXPECT_NE (h, win32::INVALID_HANDLE_VALUE);
                if (h != win32::INVALID_HANDLE_VALUE)
                    win32::CloseHandle (h);
            }
            // The next change overwrites c, so the arrival's path is kept to compare with the
            // removal's.
            std::string path = c.DevicePath;
            EXPECT_EQ (host.control ("detach " + std::to_string (port)), "ok");
            ASSERT_TRUE (changes.next (c)) << k.name << " cycle " << cycle;
            EXPECT_FALSE (c.arrived);
            EXPECT_EQ (c.DevicePath, path);
        }
    }
    ASSERT_TRUE (win32::EnumerateDeviceInterfaces (kInterface, present));
    EXPECT_TRUE (present.empty());
    EXPECT_EQ (host.control ("kstats"), baseline);
    EXPECT_EQ (host.control ("dbgcount BUGCHECK"), "0");
    // 20 cycles of 2 instruments make 40 detaches, each counted as one surprise removal.
    EXPECT_EQ (host.control ("dbgcount IRP_MN_SURPRISE_REMOVAL"), "40");
}
