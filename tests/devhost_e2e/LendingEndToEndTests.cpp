// Memory a client lends to the drivers: the test driver locks a client's block across requests and
// reads it through the MDL's system address; the block resolves only in the lending process, and a
// locked view outlives the client's VirtualFree and the client itself.
#include "DevhostProcess.h"
#include "TestDriverControl.h"
#include "win32/DevhostProtocol.h"
#include "win32/Device.h"
#include "win32/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace
{

const win32::GUID kClass = {
    testdriver::kGuidData1, testdriver::kGuidData2, testdriver::kGuidData3, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 }
};
constexpr win32::NTSTATUS kInvalidParameter = win32::NTSTATUS (0xC000000D);
constexpr win32::NTSTATUS kAccessViolation = win32::NTSTATUS (0xC0000005);
constexpr win32::NTSTATUS kConflictingAddresses = win32::NTSTATUS (0xC0000018);

std::string onlyPath()
{
    std::vector<win32::DeviceInterfaceDetail> list;
    EXPECT_TRUE (win32::EnumerateDeviceInterfaces (kClass, list));
    return list.size() == 1 ? list[0].DevicePath : std::string();
}

// The status of a lock of [address, address + size) in this process's name.
win32::NTSTATUS lock (win32::HANDLE device, const void* address, uint32_t size)
{
    testdriver::LockRequest r { uint64_t (reinterpret_cast<uintptr_t> (address)), size };
    win32::DWORD got = 0;
    return win32::DeviceIoControl (device, testdriver::kLockLent, &r, sizeof r, nullptr, 0, &got) ? 0 : win32::lastNtStatus();
}

std::vector<uint8_t> readLocked (win32::HANDLE device, size_t n)
{
    std::vector<uint8_t> out (n);
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (device, testdriver::kReadLocked, nullptr, 0, out.data(), win32::DWORD (n), &got))
        return {};
    out.resize (got);
    return out;
}

std::string lentViews (DevhostProcess& host)
{
    const std::string k = host.control ("kstats");
    const size_t at = k.find ("lent_views=");
    return at == std::string::npos ? std::string() : k.substr (at + 11);
}

// Waits until the host has only this test's connection left.
bool othersGone (DevhostProcess& host)
{
    for (int i = 0; i < 500; ++i)
    {
        if (host.control ("clients") == "1")
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}

} // namespace

TEST (LentMemory, RequestsOutsideTheFormAreRefused)
{
    struct Case
    {
        void* address;
        size_t size;
        win32::DWORD type, protect, error;
    };
    int local = 0;
    const Case cases[] = {
        { &local, 4096, win32::MEM_COMMIT, win32::PAGE_READWRITE, win32::ERROR_INVALID_ADDRESS },
        { nullptr, 0, win32::MEM_COMMIT, win32::PAGE_READWRITE, win32::ERROR_INVALID_PARAMETER },
        { nullptr, 4096, win32::MEM_RESERVE, win32::PAGE_READWRITE, win32::ERROR_INVALID_PARAMETER },
        { nullptr, 4096, win32::MEM_COMMIT | win32::MEM_RELEASE, win32::PAGE_READWRITE, win32::ERROR_INVALID_PARAMETER },
        { nullptr, 4096, win32::MEM_COMMIT, 0x02 /* read-only */, win32::ERROR_INVALID_PARAMETER },
    };
    for (const Case& c : cases)
    {
        win32::SetLastError (0);
        EXPECT_EQ (win32::VirtualAlloc (c.address, c.size, c.type, c.protect), nullptr) << c.size << " " << c.type;
        EXPECT_EQ (win32::GetLastError(), c.error);
    }
    // Without a device host the block is still memory of this process.
    setenv ("TANDEMLINK_DEVHOST_SOCKET", "/tmp/tl-no-devhost-here.sock", 1);
    win32::ResetDevhostConnection();
    auto* p = static_cast<uint8_t*> (win32::VirtualAlloc (nullptr, 5000, win32::MEM_COMMIT | win32::MEM_RESERVE, win32::PAGE_READWRITE));
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p[0] | p[8191], 0); // whole zeroed pages
    p[8191] = 1;
    EXPECT_FALSE (win32::VirtualFree (p + 4096, 0, win32::MEM_RELEASE));
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_ADDRESS);
    EXPECT_FALSE (win32::VirtualFree (p, 8192, win32::MEM_RELEASE));
    EXPECT_EQ (win32::GetLastError(), win32::ERROR_INVALID_PARAMETER);
    EXPECT_TRUE (win32::VirtualFree (p, 0, win32::MEM_RELEASE));
    EXPECT_FALSE (win32::VirtualFree (p, 0, win32::MEM_RELEASE));
}

// One block seen both ways; its bounds, a buffer not lent, a block given back, a locked block given
// back, and a block lent before the host's connection was made anew.
TEST (LentMemory, TheDriverSeesTheBlockThroughItsLock)
{
    DevhostProcess host ({ "--stepped", "--instrument", "ombrel" }, "lend");
    ASSERT_TRUE (host.ready());
    const std::string path = onlyPath();
    win32::HANDLE device = win32::CreateFileA (path.c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);

    auto* p = static_cast<uint8_t*> (win32::VirtualAlloc (nullptr, 10000, win32::MEM_COMMIT | win32::MEM_RESERVE, win32::PAGE_READWRITE));
    ASSERT_NE (p, nullptr);
    for (int i = 0; i < 12288; ++i)
        p[i] = uint8_t (i * 7);
    ASSERT_EQ (lock (device, p + 100, 64), 0);
    std::vector<uint8_t> seen = readLocked (device, 64);
    ASSERT_EQ (seen.size(), 64u);
    EXPECT_EQ (std::memcmp (seen.data(), p + 100, 64), 0);
    p[100] = 0x5A; // the same pages, not a copy
    EXPECT_EQ (readLocked (device, 1), std::vector<uint8_t> { 0x5A });

    uint8_t notLent[64] = {};
    struct Case
    {
        const void* address;
        uint32_t size;
        win32::NTSTATUS status;
    };
    const Case cases[] = {
        { p, 12288, 0 },                      // the whole block, rounded to pages
        { p + 12287, 1, 0 },                  // its last byte
        { p + 8192, 8192, kAccessViolation }, // runs past its end
        { p - 1, 2, kAccessViolation },       // starts before it
        { notLent, 64, kAccessViolation },    // this process's memory, never lent
        { nullptr, 16, kAccessViolation },
    };
    for (const Case& c : cases)
        EXPECT_EQ (lock (device, c.address, c.size), c.status) << c.address << " " << c.size;

    // Given back while locked: the lock keeps the view until the driver lets go.
    ASSERT_EQ (lock (device, p, 4096), 0);
    EXPECT_EQ (lentViews (host), "1");
    std::vector<uint8_t> before (p, p + 16);
    ASSERT_TRUE (win32::VirtualFree (p, 0, win32::MEM_RELEASE));
    EXPECT_EQ (readLocked (device, 16), before);
    EXPECT_EQ (lentViews (host), "1");
    EXPECT_EQ (lock (device, p, 16), kAccessViolation); // the address means nothing any more
    win32::DWORD got = 0;
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kUnlockLent, nullptr, 0, nullptr, 0, &got));
    EXPECT_EQ (lentViews (host), "0");

    // A new connection to the host knows the blocks lent on the old one once a request goes out.
    auto* q = static_cast<uint8_t*> (win32::VirtualAlloc (nullptr, 4096, win32::MEM_COMMIT, win32::PAGE_READWRITE));
    ASSERT_NE (q, nullptr);
    q[5] = 55;
    EXPECT_TRUE (win32::CloseHandle (device));
    win32::ResetDevhostConnection();
    device = win32::CreateFileA (path.c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    ASSERT_EQ (lock (device, q, 4096), 0);
    EXPECT_EQ (readLocked (device, 6).back(), 55);
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kUnlockLent, nullptr, 0, nullptr, 0, &got));
    EXPECT_TRUE (win32::VirtualFree (q, 0, win32::MEM_RELEASE));
    EXPECT_TRUE (win32::CloseHandle (device));
    EXPECT_EQ (lentViews (host), "0");
}

// A client locks a block it lent and ends without giving anything back: its address resolves in no
// other process, while the driver's locked view stays readable until the driver unlocks it.
TEST (LentMemory, LendingClientThatExitsMidLock)
{
    DevhostProcess host ({ "--stepped", "--instrument", "ombrel" }, "exit");
    ASSERT_TRUE (host.ready());
    const std::string path = onlyPath();
    int pipeFds[2];
    ASSERT_EQ (pipe (pipeFds), 0);
    pid_t child = fork();
    if (child == 0)
    {
        close (pipeFds[0]);
        win32::ResetDevhostConnection();
        auto* q = static_cast<uint8_t*> (win32::VirtualAlloc (nullptr, 65536, win32::MEM_COMMIT, win32::PAGE_READWRITE));
        for (int i = 0; q && i < 65536; ++i)
            q[i] = uint8_t (i * 3 + 1);
        win32::HANDLE d = win32::CreateFileA (path.c_str());
        uint64_t address =
            q && d != win32::INVALID_HANDLE_VALUE && lock (d, q, 65536) == 0 ? uint64_t (reinterpret_cast<uintptr_t> (q)) : 0;
        (void) !write (pipeFds[1], &address, 8);
        _exit (address ? 0 : 1); // mid-lock, nothing freed or closed
    }
    ASSERT_GT (child, 0);
    close (pipeFds[1]);
    uint64_t address = 0;
    ASSERT_EQ (read (pipeFds[0], &address, 8), 8);
    close (pipeFds[0]);
    ASSERT_NE (address, 0u);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    ASSERT_TRUE (othersGone (host));

    win32::HANDLE device = win32::CreateFileA (path.c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    EXPECT_EQ (lentViews (host), "1");
    std::vector<uint8_t> seen = readLocked (device, 65536);
    ASSERT_EQ (seen.size(), 65536u);
    bool same = true;
    for (int i = 0; i < 65536; ++i)
        same = same && seen[size_t (i)] == uint8_t (i * 3 + 1);
    EXPECT_TRUE (same);
    // The address was the child's: here it is nothing (and the failed lock keeps the held one).
    EXPECT_EQ (lock (device, reinterpret_cast<void*> (uintptr_t (address)), 16), kAccessViolation);
    EXPECT_EQ (lentViews (host), "1");
    win32::DWORD got = 0;
    ASSERT_TRUE (win32::DeviceIoControl (device, testdriver::kUnlockLent, nullptr, 0, nullptr, 0, &got));
    EXPECT_EQ (lentViews (host), "0");
    EXPECT_TRUE (win32::CloseHandle (device));
}

// Lends and device controls that break the message rules are refused one by one; the host serves on.
TEST (LentMemory, MalformedLendsAndRequestsLeaveTheHostServing)
{
    DevhostProcess host ({ "--stepped", "--instrument", "ombrel" }, "badlend");
    ASSERT_TRUE (host.ready());
    int fd = socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::strncpy (addr.sun_path, host.socket.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ (connect (fd, reinterpret_cast<sockaddr*> (&addr), sizeof addr), 0);
    auto roundTrip = [&] (const devhost::Writer& body, devhost::Op op, int sendFd = -1)
    {
        devhost::Writer w;
        w.u32 (uint32_t (op));
        w.u32 (7);
        w.i32 (0);
        w.raw (body.bytes.data(), body.bytes.size());
        EXPECT_TRUE (devhost::sendMessage (fd, w.bytes, sendFd >= 0 ? &sendFd : nullptr, sendFd >= 0 ? 1 : 0));
        std::vector<uint8_t> reply;
        std::vector<win32::UniqueFd> got;
        devhost::Header h {};
        if (devhost::receiveMessage (fd, reply, got) >= long (sizeof h))
            std::memcpy (&h, reply.data(), sizeof h);
        return h.status;
    };
    auto lendBody = [] (uint64_t address, uint64_t size)
    {
        devhost::Writer w;
        w.u64 (address);
        w.u64 (size);
        return w;
    };
    auto memoryFile = [] (off_t size, bool sealed)
    {
        int m = memfd_create ("tl-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_EQ (ftruncate (m, size), 0);
        if (sealed)
        {
            EXPECT_EQ (fcntl (m, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        }
        return win32::UniqueFd (m);
    };
    win32::UniqueFd good = memoryFile (8192, true), unsealed = memoryFile (8192, false), shortFile = memoryFile (4096, true);
    int pipeFds[2];
    ASSERT_EQ (pipe (pipeFds), 0);
    win32::UniqueFd pipeRead (pipeFds[0]), pipeWrite (pipeFds[1]);
    const uint64_t base = 0x7100000000ull;
    struct Case
    {
        const char* what;
        devhost::Writer body;
        int fd;
        win32::NTSTATUS status;
    };
    const Case cases[] = {
        { "no file", lendBody (base, 8192), -1, kInvalidParameter },
        { "a pipe", lendBody (base, 8192), pipeRead.get(), kInvalidParameter },
        { "not sealed", lendBody (base, 8192), unsealed.get(), kInvalidParameter },
        { "file too short", lendBody (base, 8192), shortFile.get(), kInvalidParameter },
        { "address 0", lendBody (0, 8192), good.get(), kInvalidParameter },
        { "not page aligned", lendBody (base + 8, 4096), good.get(), kInvalidParameter },
        { "size 0", lendBody (base, 0), good.get(), kInvalidParameter },
        { "wraps", lendBody (~uint64_t (0) - 4095, 8192), good.get(), kInvalidParameter },
        { "too big", lendBody (base, devhost::kMaxLend + 4096), good.get(), kInvalidParameter },
        { "lent", lendBody (base, 8192), good.get(), 0 },
        { "overlaps", lendBody (base + 4096, 4096), good.get(), kConflictingAddresses },
        { "next to it", lendBody (base + 8192, 4096), good.get(), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ (roundTrip (c.body, devhost::Op::lend, c.fd), c.status) << c.what;
    devhost::Writer withdrawUnknown, withdrawLent;
    withdrawUnknown.u64 (base + 4096);
    withdrawLent.u64 (base);
    EXPECT_EQ (roundTrip (withdrawUnknown, devhost::Op::withdraw), kInvalidParameter);
    EXPECT_EQ (roundTrip (withdrawLent, devhost::Op::withdraw), 0);
    EXPECT_EQ (roundTrip (withdrawLent, devhost::Op::withdraw), kInvalidParameter);
    EXPECT_EQ (lentViews (host), "1");

    // A device control whose lengths lie about the bytes that follow.
    devhost::Writer open;
    open.text (onlyPath());
    devhost::Writer w;
    w.u32 (uint32_t (devhost::Op::open));
    w.u32 (8);
    w.i32 (0);
    w.raw (open.bytes.data(), open.bytes.size());
    ASSERT_TRUE (devhost::sendMessage (fd, w.bytes));
    std::vector<uint8_t> reply;
    std::vector<win32::UniqueFd> got;
    ASSERT_EQ (devhost::receiveMessage (fd, reply, got), long (sizeof (devhost::Header) + 8));
    uint64_t handle;
    std::memcpy (&handle, reply.data() + sizeof (devhost::Header), 8);
    auto ioctl = [&] (uint32_t outLength, uint32_t inLength, size_t bytes)
    {
        devhost::Writer b;
        b.u64 (handle);
        b.u32 (testdriver::kEcho);
        b.u32 (outLength);
        b.u32 (inLength);
        b.u64 (0x1000);
        b.bytes.resize (b.bytes.size() + bytes, 0x11);
        return roundTrip (b, devhost::Op::ioctl);
    };
    EXPECT_EQ (ioctl (4, 4, 7), kInvalidParameter);                                    // one byte short
    EXPECT_EQ (ioctl (4, 4, 9), kInvalidParameter);                                    // one byte over
    EXPECT_EQ (ioctl (0xFFFFFFFFu, 1, 1), kInvalidParameter);                          // sums that wrap
    EXPECT_EQ (ioctl (uint32_t (devhost::kMaxIoBuffer + 1), 0, 0), kInvalidParameter); // more than a message holds
    EXPECT_EQ (ioctl (4, 4, 8), 0);                                                    // and a good one
    close (fd);
    ASSERT_TRUE (othersGone (host));
    EXPECT_EQ (lentViews (host), "0"); // the connection's blocks went with it

    win32::HANDLE device = win32::CreateFileA (onlyPath().c_str());
    ASSERT_NE (device, win32::INVALID_HANDLE_VALUE);
    uint8_t in[3] = { 1, 2, 3 }, out[3] = {};
    win32::DWORD n = 0;
    EXPECT_TRUE (win32::DeviceIoControl (device, testdriver::kEcho, in, 3, out, 3, &n));
    EXPECT_EQ (out[2], uint8_t (~3));
    EXPECT_TRUE (win32::CloseHandle (device));
}
