#include "DevhostProcess.h"
#include "TestDriverControl.h"
#include "win32/DevhostProtocol.h"
#include "win32/Device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <sys/socket.h>
#include <sys/un.h>

namespace
{

const win32::GUID kClass = {
    testdriver::kGuidData1, testdriver::kGuidData2, testdriver::kGuidData3, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 }
};
constexpr win32::NTSTATUS kInvalidParameter = win32::NTSTATUS (0xC000000D);
constexpr win32::NTSTATUS kInvalidHandle = win32::NTSTATUS (0xC0000008);

testdriver::Stats stats (win32::HANDLE h)
{
    testdriver::Stats s {};
    win32::DWORD got = 0;
    EXPECT_TRUE (win32::DeviceIoControl (h, testdriver::kStats, nullptr, 0, &s, sizeof s, &got));
    EXPECT_EQ (got, sizeof s);
    return s;
}

std::string onlyPath()
{
    std::vector<win32::DeviceInterfaceDetail> list;
    EXPECT_TRUE (win32::EnumerateDeviceInterfaces (kClass, list));
    return list.size() == 1 ? list[0].DevicePath : std::string();
}

// The whole client road in real time: enumerate, open with a suffix, device control both ways, the
// driver's memory seen from here while the driver writes it, an event the driver sets.
TEST (DevhostEndToEnd, RealTimeFirstGenerationClientRoad)
{
    DevhostProcess host ({ "--instrument", "korrim,uid=0x1a2b3c4d5e6f7081" }, "road");
    ASSERT_TRUE (host.ready());
    std::string path = onlyPath();
    ASSERT_FALSE (path.empty());
    EXPECT_NE (path.find ("vid_1935&pid_0008"), std::string::npos) << path;
    win32::HANDLE device = win32::CreateFileA ((path + "\\IO_ASIO").c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);

    uint8_t in[300], out[512];
    for (int i = 0; i < 300; ++i)
        in[i] = uint8_t (i);
    win32::DWORD got = 0;
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kEcho, in, sizeof in, out, sizeof out, &got));
    ASSERT_EQ (got, 300u);
    EXPECT_EQ (out[0], 0xFF);
    EXPECT_EQ (out[299], uint8_t (~uint8_t (299)));

    testdriver::MapAnswer map {};
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kMapMemory, nullptr, 0, &map, sizeof map, &got));
    auto* memory = static_cast<uint8_t*> (win32::MapDeviceMemory (map.address, map.size));
    ASSERT_NE (memory, nullptr);
    EXPECT_EQ (win32::MapDeviceMemory (map.address, map.size + 1), nullptr);
    uint32_t magic;
    std::memcpy (&magic, memory, 4);
    EXPECT_EQ (magic, testdriver::kMemoryMagic);

    win32::HANDLE event = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    ASSERT_NE (event, nullptr);
    uint64_t value = uint64_t (reinterpret_cast<uintptr_t> (event));
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kSetEvent, &value, 8, nullptr, 0, &got));
    EXPECT_EQ (win32::WaitForSingleObject (event, 3000), win32::WAIT_OBJECT_0);

    // A few seconds of audio at the frame clock's rate, every sample in order.
    uint64_t firstFrames;
    std::memcpy (&firstFrames, memory + 8, 8);
    auto t0 = std::chrono::steady_clock::now();
    testdriver::Stats before = stats (device);
    std::this_thread::sleep_for (std::chrono::milliseconds (2000));
    testdriver::Stats after = stats (device);
    double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ (after.highSpeed, 0u);
    EXPECT_EQ (after.productId, 8u);
    EXPECT_EQ (after.configurationValue, 2u);
    EXPECT_STREQ (reinterpret_cast<const char*> (after.name), "Zandorix Korrim");
    EXPECT_EQ (after.sampleErrors, 0u);
    double packetsPerSecond = double (after.packets - before.packets) / seconds;
    EXPECT_GT (packetsPerSecond, 500.0); // 1000 per second, with room for a loaded machine
    EXPECT_LT (packetsPerSecond, 1100.0);
    EXPECT_EQ (after.frames, after.packets * 48);
    uint64_t laterFrames;
    std::memcpy (&laterFrames, memory + 8, 8);
    EXPECT_GT (laterFrames, firstFrames); // the driver's writes, seen through the mapping

    EXPECT_TRUE (win32::CloseHandle (event));
    EXPECT_TRUE (win32::CloseHandle (device));
    EXPECT_FALSE (win32::CloseHandle (device));
    EXPECT_EQ (win32::lastNtStatus(), kInvalidHandle);
}

// The driver frees one file's block and maps another's, most likely at the same address. The reply
// that tells of the unmapping is in on one call, not yet taken in, when a second call's reply brings
// the new mapping: the address must show the new block, not keep the freed one's view.
TEST (DevhostEndToEnd, AMappingThatComesWhileAnotherCallTakesInAnUnmappingShowsTheNewBlock)
{
    DevhostProcess host ({ "--instrument", "korrim,uid=0x1a2b3c4d5e6f7082" }, "remap");
    ASSERT_TRUE (host.ready());
    const std::string path = onlyPath();
    ASSERT_FALSE (path.empty());
    win32::HANDLE first = win32::CreateFileA ((path + "\\IO_ASIO").c_str());
    win32::HANDLE second = win32::CreateFileA ((path + "\\IO_ASIO").c_str());
    ASSERT_NE (first, win32::INVALID_HANDLE_VALUE);
    ASSERT_NE (second, win32::INVALID_HANDLE_VALUE);
    win32::DWORD got = 0;
    testdriver::MapAnswer old {};
    ASSERT_TRUE (win32::DeviceIoControl (first, testdriver::kMapMemory, nullptr, 0, &old, sizeof old, &got));
    auto* oldMemory = static_cast<uint8_t*> (win32::MapDeviceMemory (old.address, old.size));
    ASSERT_NE (oldMemory, nullptr);
    oldMemory[64] = 0xAB; // a new block has zero there
    // The driver unmaps and frees the block; the next reply tells of it.
    ASSERT_TRUE (win32::CloseHandle (first));

    static win32::HANDLE sSecond;
    static testdriver::MapAnswer sMapped;
    static bool sMappedOk;
    sSecond = second;
    sMapped = {};
    sMappedOk = false;
    win32::setDeviceControlReplyHook (
        []
        {
            win32::setDeviceControlReplyHook (nullptr);
            win32::DWORD n = 0;
            sMappedOk = win32::DeviceIoControl (sSecond, testdriver::kMapMemory, nullptr, 0, &sMapped, sizeof sMapped, &n);
        });
    const testdriver::Stats s = stats (second);
    win32::setDeviceControlReplyHook (nullptr);
    EXPECT_EQ (s.productId, 8u);
    ASSERT_TRUE (sMappedOk);
    if (sMapped.address != old.address)
        GTEST_SKIP() << "the new block is not at the freed one's address";
    auto* memory = static_cast<uint8_t*> (win32::MapDeviceMemory (sMapped.address, sMapped.size));
    ASSERT_NE (memory, nullptr);
    uint32_t magic = 0;
    std::memcpy (&magic, memory, 4);
    EXPECT_EQ (magic, testdriver::kMemoryMagic);
    EXPECT_EQ (memory[64], 0) << "the freed block's view";
    EXPECT_TRUE (win32::CloseHandle (second));
}

// Hot-plug on the control socket: notifications to a client and the PnP requests to the driver;
// a second-generation instrument stepped by hand delivers one unit per microframe.
TEST (DevhostEndToEnd, HotPlugAndSteppedSecondGeneration)
{
    DevhostProcess host ({ "--stepped" }, "plug");
    ASSERT_TRUE (host.ready());
    std::mutex m;
    std::condition_variable cv;
    std::vector<win32::DeviceChange> changes;
    int id = win32::RegisterDeviceNotification (kClass,
                                                [&] (const win32::DeviceChange& c)
                                                {
                                                    std::lock_guard<std::mutex> lock (m);
                                                    changes.push_back (c);
                                                    cv.notify_all();
                                                });
    ASSERT_NE (id, 0);
    struct Unregister
    {
        int id;
        ~Unregister() { win32::UnregisterDeviceNotification (id); }
    } unregister { id };
    auto waitFor = [&] (size_t n)
    {
        std::unique_lock<std::mutex> lock (m);
        return cv.wait_for (lock, std::chrono::seconds (10), [&] { return changes.size() >= n; });
    };
    EXPECT_EQ (host.control ("attach korrim2"), "port 1");
    ASSERT_TRUE (waitFor (1));
    EXPECT_TRUE (changes[0].arrived);
    EXPECT_NE (changes[0].DevicePath.find ("pid_0010"), std::string::npos);

    win32::HANDLE device = win32::CreateFileA (onlyPath().c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    testdriver::Stats before = stats (device);
    EXPECT_EQ (before.highSpeed, 1u);
    EXPECT_EQ (before.packets, 0u);
    EXPECT_EQ (host.control ("step 800").rfind ("frame 100", 0), 0u);
    testdriver::Stats after = stats (device);
    // Two requests of eight units each stay queued, so every microframe carries a unit (the last
    // request may still be filling).
    EXPECT_GE (after.packets, 784u);
    EXPECT_LE (after.packets, 800u);
    EXPECT_EQ (after.frames, after.packets * 6);
    EXPECT_EQ (after.sampleErrors, 0u);

    char log[4096] = {};
    win32::DWORD got = 0;
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kPnpLog, nullptr, 0, log, sizeof log - 1, &got));
    EXPECT_NE (std::string (log).find ("add device\npnp 0\npower S1\n"), std::string::npos) << log;

    EXPECT_EQ (host.control ("detach 1"), "ok");
    ASSERT_TRUE (waitFor (2));
    EXPECT_FALSE (changes[1].arrived);
    EXPECT_EQ (changes[1].DevicePath, changes[0].DevicePath);
    EXPECT_EQ (host.control ("dbgcount testdriver: pnp 23"), "1"); // surprise removal
    EXPECT_EQ (host.control ("dbgcount testdriver: pnp 2"), "2");  // and removal (the text is in both)
    std::vector<win32::DeviceInterfaceDetail> list;
    EXPECT_TRUE (win32::EnumerateDeviceInterfaces (kClass, list));
    EXPECT_TRUE (list.empty());
    // The open handle outlives the device; requests on it fail.
    EXPECT_FALSE (win32::DeviceIoControl (device, testdriver::kStats, nullptr, 0, &after, sizeof after, &got));
    EXPECT_TRUE (win32::CloseHandle (device));
    EXPECT_EQ (host.control ("detach 1"), "error no such port");

    // A first-generation instrument on the same stepped clock: one packet per millisecond frame.
    EXPECT_EQ (host.control ("attach vessik"), "port 1");
    ASSERT_TRUE (waitFor (3));
    device = win32::CreateFileA (onlyPath().c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    host.control ("step 800");
    after = stats (device);
    EXPECT_EQ (after.highSpeed, 0u);
    EXPECT_GE (after.packets, 90u);
    EXPECT_LE (after.packets, 100u);
    EXPECT_EQ (after.frames, after.packets * 48);
    EXPECT_EQ (after.sampleErrors, 0u);
    EXPECT_TRUE (win32::CloseHandle (device));

    // The instrument's identity answers are set by port; bad settings are refused by name.
    EXPECT_EQ (host.control ("set 1 protocol 113"), "ok");
    EXPECT_EQ (host.control ("set 1 osversion 0150"), "ok");
    EXPECT_EQ (host.control ("set 2 protocol 113"), "error no such port");
    EXPECT_EQ (host.control ("set 1 protocol"), "error set takes a port, a key and a value");
    EXPECT_EQ (host.control ("set 1 colour red"), "error unknown setting \"colour\"");
    EXPECT_EQ (host.control ("set 1 errorcounter -3").rfind ("error errorcounter takes a number", 0), 0u);

    // Knobs and real-time writes reach the data-port device behind the instrument's data interface
    // (a port without one: DevhostSharedRoad).
    EXPECT_EQ (host.control ("turn 1 5 2 40 99"), "ok");
    EXPECT_EQ (host.control ("writes 1"), "");
    EXPECT_EQ (host.control ("attach korrim"), "port 2");
    EXPECT_EQ (host.control ("turn 2 5 2 40 99"), "ok");
    EXPECT_EQ (host.control ("turn 2 5 2 40"), "error turn takes a port, a data type, an index, a transmit number and a value");
    EXPECT_EQ (host.control ("turn 2 256 2 40 1"), "error turn takes a port, a data type, an index, a transmit number and a value");
    EXPECT_EQ (host.control ("writes 2"), "");
    EXPECT_EQ (host.control ("detach 2"), "ok");
}

// Requests that do not fit get an NTSTATUS and leave the host serving.
TEST (DevhostEndToEnd, MalformedRequestsAreRefused)
{
    DevhostProcess host ({ "--stepped", "--instrument", "vessik" }, "bad");
    ASSERT_TRUE (host.ready());
    std::string path = onlyPath();
    win32::HANDLE device = win32::CreateFileA (path.c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    win32::DWORD got = 7;
    uint8_t buffer[16] = {};

    struct Case
    {
        const char* what;
        win32::HANDLE handle;
        uint32_t code;
        win32::DWORD in, out;
        win32::NTSTATUS status;
    };
    const Case cases[] = {
        { "echo without input", device, testdriver::kEcho, 0, 16, kInvalidParameter },
        { "stats into a short buffer", device, testdriver::kStats, 0, 8, win32::NTSTATUS (0xC0000023) },
        { "event handle of the wrong size", device, testdriver::kSetEvent, 4, 0, kInvalidParameter },
        { "unknown code", device, 0x220000 + 4 * 999, 0, 0, win32::NTSTATUS (0xC0000010) },
        { "unknown handle", reinterpret_cast<win32::HANDLE> (uintptr_t (0x7F000444)), testdriver::kStats, 0, 16, kInvalidHandle },
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE (win32::DeviceIoControl (c.handle, c.code, buffer, c.in, buffer, c.out, &got)) << c.what;
        EXPECT_EQ (win32::lastNtStatus(), c.status) << c.what;
        EXPECT_EQ (got, 0u) << c.what;
    }
    // A handle value that names no event of this client.
    uint64_t bogus = 0x1234;
    EXPECT_FALSE (win32::DeviceIoControl (device, testdriver::kSetEvent, &bogus, 8, nullptr, 0, &got));
    EXPECT_EQ (win32::lastNtStatus(), kInvalidHandle);
    // Handles of the wrong kind: an event where a thread belongs, and a thread token that works.
    win32::HANDLE event = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    win32::HANDLE thread = win32::CreateDeviceThreadHandle();
    ASSERT_NE (thread, nullptr);
    int32_t oldPriority = 0;
    uint64_t eventValue = uint64_t (reinterpret_cast<uintptr_t> (event));
    uint64_t threadValue = uint64_t (reinterpret_cast<uintptr_t> (thread));
    EXPECT_FALSE (win32::DeviceIoControl (device, testdriver::kBoostThread, &eventValue, 8, &oldPriority, 4, &got));
    EXPECT_EQ (win32::lastNtStatus(), win32::NTSTATUS (0xC0000024)); // object type mismatch
    EXPECT_TRUE (win32::DeviceIoControl (device, testdriver::kBoostThread, &threadValue, 8, &oldPriority, 4, &got));
    EXPECT_EQ (oldPriority, 8);
    EXPECT_TRUE (win32::DeviceIoControl (device, testdriver::kBoostThread, &threadValue, 8, &oldPriority, 4, &got));
    EXPECT_EQ (oldPriority, 31);
    EXPECT_TRUE (win32::CloseHandle (thread));
    EXPECT_FALSE (win32::DeviceIoControl (device, testdriver::kBoostThread, &threadValue, 8, &oldPriority, 4, &got));
    EXPECT_EQ (win32::lastNtStatus(), kInvalidHandle);
    EXPECT_TRUE (win32::CloseHandle (event));
    EXPECT_EQ (win32::CreateFileA ((path + "X").c_str()), win32::INVALID_HANDLE_VALUE);
    EXPECT_EQ (win32::CreateFileA ("\\\\?\\nothing"), win32::INVALID_HANDLE_VALUE);

    // Raw datagrams: short, unknown, lying about lengths, oversized output, descriptors where none belong.
    int fd = socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, host.socket.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ (connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr), 0);
    auto roundTrip = [&] (const std::vector<uint8_t>& bytes, const int* fds = nullptr, size_t n = 0)
    {
        EXPECT_TRUE (devhost::sendMessage (fd, bytes, fds, n));
        std::vector<uint8_t> reply;
        std::vector<win32::UniqueFd> got; // closed on return
        long len = devhost::receiveMessage (fd, reply, got);
        devhost::Header h {};
        if (len >= long (sizeof h))
            std::memcpy (&h, reply.data(), sizeof h);
        return h.status;
    };
    auto message = [] (devhost::Op op, std::initializer_list<uint8_t> body)
    {
        devhost::Writer w;
        w.u32 (uint32_t (op));
        w.u32 (1);
        w.i32 (0);
        for (uint8_t b : body)
            w.u32 (b);
        return w.bytes;
    };
    {
        // Too short for a header: no answer, but the connection serves on.
        EXPECT_TRUE (devhost::sendMessage (fd, { 1, 2, 3 }));
        EXPECT_EQ (roundTrip (message (devhost::Op (77), {})), win32::NTSTATUS (0xC0000010));
        EXPECT_EQ (roundTrip (message (devhost::Op::open, {})), kInvalidParameter);
        EXPECT_EQ (roundTrip (message (devhost::Op::close, { 1 })), kInvalidParameter);
        devhost::Writer w;
        w.u32 (uint32_t (devhost::Op::ioctl));
        w.u32 (2);
        w.i32 (0);
        w.u64 (0x7F000000); // this connection's first file would have that value: it has none
        w.u32 (testdriver::kStats);
        w.u32 (64);
        EXPECT_EQ (roundTrip (w.bytes), kInvalidHandle);
        int pipeFds[2];
        ASSERT_EQ (pipe (pipeFds), 0);
        EXPECT_EQ (roundTrip (message (devhost::Op::enumerate, { 1, 2, 3 }), pipeFds, 2), kInvalidParameter);
        close (pipeFds[0]);
        close (pipeFds[1]);
        EXPECT_EQ (roundTrip (message (devhost::Op::createEvent, { 0 })), kInvalidParameter); // no eventfd
    }
    close (fd);
    // Still serving.
    EXPECT_TRUE (win32::DeviceIoControl (device, testdriver::kStats, nullptr, 0, buffer, 0, &got) == win32::FALSE_);
    testdriver::Stats s = stats (device);
    EXPECT_EQ (s.productId, 4u);
    EXPECT_TRUE (win32::CloseHandle (device));
}

// A client that dies has its handles closed: the driver sees the cleanup and the host forgets it.
TEST (DevhostEndToEnd, ClientThatDiesHasItsHandlesClosed)
{
    DevhostProcess host ({ "--stepped", "--instrument", "ombrel" }, "death");
    ASSERT_TRUE (host.ready());
    std::string path = onlyPath();
    pid_t child = fork();
    if (child == 0)
    {
        win32::ResetDevhostConnection();
        win32::HANDLE d = win32::CreateFileA (path.c_str());
        testdriver::MapAnswer map {};
        win32::DWORD got;
        bool ok =
            d != win32::INVALID_HANDLE_VALUE && win32::DeviceIoControl (d, testdriver::kMapMemory, nullptr, 0, &map, sizeof map, &got);
        win32::HANDLE e = win32::CreateEventA (nullptr, win32::TRUE_, win32::FALSE_, nullptr);
        uint64_t value = uint64_t (reinterpret_cast<uintptr_t> (e));
        ok = ok && e && win32::DeviceIoControl (d, testdriver::kSetEvent, &value, 8, nullptr, 0, &got);
        _exit (ok ? 0 : 1); // without closing anything
    }
    ASSERT_GT (child, 0);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0);
    // The host closes the dead client's files, then drops its connection: both within the wait.
    std::string cleanups, clients;
    for (int i = 0; i < 500; ++i)
    {
        cleanups = host.control ("dbgcount testdriver: cleanup");
        clients = host.control ("clients");
        if (cleanups == "1" && clients == "1")
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    EXPECT_EQ (cleanups, "1");
    EXPECT_EQ (clients, "1"); // this test's own connection
}

} // namespace
