// The client side of the device host's socket.
#include "win32/Device.h"

#include "DeviceConnection.h"
#include "win32/DevhostProtocol.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32
{

namespace
{

constexpr NTSTATUS kNotConnected = STATUS_DEVICE_NOT_CONNECTED; // the device host is gone

std::atomic<void (*)()> gReplyHook { nullptr };

thread_local NTSTATUS tLastStatus = 0;

bool fail (NTSTATUS status)
{
    tLastStatus = status;
    SetLastError (errorFromNtStatus (status));
    return false;
}

int connectSocket()
{
    std::string path = devhost::socketPath();
    sockaddr_un addr {};
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    UniqueFd fd (socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, path.c_str(), path.size() + 1);
    if (connect (fd.get(), reinterpret_cast<sockaddr*> (&addr), sizeof addr) != 0)
        return -1;
    int size = int (devhost::kMaxMessage * 2);
    setsockopt (fd.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt (fd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    return fd.release();
}

struct Mapping
{
    uint64_t address;
    uint64_t size;
    void* view;
    size_t viewLength;
    uint8_t* local;
    uint32_t count; // the driver's mappings of this range in this process
};

// One connection per process, shared by all calls; requests are answered in order.
class Connection
{
public:
    static Connection& get()
    {
        static Connection c;
        return c;
    }

    // What a caller does with a reply and its descriptors before the next request can go out.
    using TakeIn = std::function<void (std::vector<uint8_t>& reply, std::vector<UniqueFd>& fds)>;

    // Sends a request and waits for its reply; false when the host cannot be reached. `takeIn` runs
    // under the connection's lock, so what replies tell of (the driver's mappings) is taken in in the
    // order the host gave it out, whichever threads made the calls.
    bool call (devhost::Op op, const devhost::Writer& body, std::vector<uint8_t>& reply, NTSTATUS& status, const int* fds = nullptr,
               size_t fdCount = 0, const TakeIn* takeIn = nullptr)
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (!connectLocked())
            return false;
        uint32_t seq = ++sequence;
        devhost::Writer w;
        w.u32 (uint32_t (op));
        w.u32 (seq);
        w.i32 (0);
        w.raw (body.bytes.data(), body.bytes.size());
        if (!devhost::sendMessage (fd, w.bytes, fds, fdCount))
        {
            dropLocked();
            return false;
        }
        std::vector<UniqueFd> got;
        for (;;)
        {
            long n = devhost::receiveMessage (fd, reply, got);
            if (n <= 0)
            {
                dropLocked();
                return false;
            }
            devhost::Header h;
            if (size_t (n) < sizeof h)
                continue;
            std::memcpy (&h, reply.data(), sizeof h);
            if (h.op != (uint32_t (op) | devhost::kReplyFlag) || h.sequence != seq)
                continue; // a stray answer (an earlier request given up); not ours
            status = h.status;
            reply.erase (reply.begin(), reply.begin() + sizeof h);
            if (takeIn)
                (*takeIn) (reply, got);
            return true;
        }
    }

    // A reply's unmappings, then its new mappings; inside a call's `takeIn` only.
    void takeInMappingsLocked (const std::vector<uint64_t>& gone, const std::vector<devhost::MappingRecord>& records,
                               std::vector<UniqueFd>& fds)
    {
        for (uint64_t a : gone)
            removeMappingLocked (a);
        size_t page = size_t (sysconf (_SC_PAGESIZE));
        for (size_t i = 0; i < records.size() && i < fds.size(); ++i)
        {
            const auto& r = records[i];
            size_t base = size_t (r.offset) / page * page;
            size_t length = size_t (r.offset - base + r.size);
            void* view = mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fds[i].get(), off_t (base));
            if (view == MAP_FAILED)
                continue;
            // The driver hands out its own address: a second mapping of the same range shares the
            // first view, which stays until the driver has unmapped both.
            Mapping* same = nullptr;
            for (Mapping& m : mappings)
                if (m.address == r.address && m.size == r.size)
                    same = &m;
            if (same)
            {
                munmap (view, length);
                ++same->count;
                continue;
            }
            removeMappingLocked (r.address, true);
            mappings.push_back (Mapping { r.address, r.size, view, length, static_cast<uint8_t*> (view) + (r.offset - base), 1 });
        }
        fds.clear(); // a mapping outlives its descriptor
    }

    void* translate (uint64_t address, size_t size)
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (const Mapping& m : mappings)
            if (address >= m.address && address - m.address <= m.size && size <= m.size - (address - m.address))
                return m.local + (address - m.address);
        return nullptr;
    }

    void reset()
    {
        std::lock_guard<std::mutex> lock (mutex);
        dropLocked();
    }

    // The number of the current connection (made now if need be), 0 when the host cannot be reached.
    uint64_t generationConnected()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return connectLocked() ? generation : 0;
    }

private:
    bool connectLocked()
    {
        if (fd >= 0)
            return true;
        if ((fd = connectSocket()) < 0)
            return false;
        ++generation; // the host knows nothing lent on an earlier connection
        return true;
    }
    void removeMappingLocked (uint64_t address, bool all = false)
    {
        for (auto it = mappings.begin(); it != mappings.end(); ++it)
            if (it->address == address)
            {
                if (!all && --it->count > 0)
                    return;
                munmap (it->view, it->viewLength);
                mappings.erase (it);
                return;
            }
    }
    void dropLocked()
    {
        if (fd >= 0)
            close (fd);
        fd = -1;
        for (Mapping& m : mappings)
            munmap (m.view, m.viewLength);
        mappings.clear();
    }

    std::mutex mutex;
    int fd = -1;
    uint32_t sequence = 0;
    uint64_t generation = 0;
    std::vector<Mapping> mappings;
};

void writeGuid (devhost::Writer& w, const GUID& g)
{
    w.u32 (g.Data1);
    w.u16 (g.Data2);
    w.u16 (g.Data3);
    w.raw (g.Data4, 8);
}

uint64_t handleValue (HANDLE h) { return uint64_t (reinterpret_cast<uintptr_t> (h)); }

} // namespace

namespace detail
{
bool devhostCall (devhost::Op op, const devhost::Writer& body, std::vector<uint8_t>& reply, NTSTATUS& status, const int* fds,
                  size_t fdCount)
{
    return Connection::get().call (op, body, reply, status, fds, fdCount);
}
uint64_t devhostGeneration() { return Connection::get().generationConnected(); }
} // namespace detail

NTSTATUS lastNtStatus() { return tLastStatus; }

bool EnumerateDeviceInterfaces (const GUID& interfaceClass, std::vector<DeviceInterfaceDetail>& out)
{
    out.clear();
    devhost::Writer w;
    writeGuid (w, interfaceClass);
    std::vector<uint8_t> reply;
    NTSTATUS status;
    if (!Connection::get().call (devhost::Op::enumerate, w, reply, status))
        return fail (kNotConnected);
    devhost::Reader r (reply.data(), reply.size());
    uint32_t count = 0;
    if (status != 0 || !r.u32 (count))
        return fail (status ? status : STATUS_INVALID_PARAMETER);
    for (uint32_t i = 0; i < count; ++i)
    {
        DeviceInterfaceDetail d;
        uint32_t devInst;
        if (!r.u32 (devInst) || !r.text (d.DevicePath, devhost::kMaxPath))
            return fail (STATUS_INVALID_PARAMETER);
        d.DevInst = devInst;
        out.push_back (std::move (d));
    }
    tLastStatus = 0;
    return true;
}

namespace
{
std::function<bool()> hostCloser (uint64_t handle, devhost::Op op);
}

HANDLE CreateFileA (const char* path)
{
    if (!path || std::strlen (path) > devhost::kMaxPath)
    {
        fail (STATUS_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    devhost::Writer w;
    w.text (path);
    std::vector<uint8_t> reply;
    NTSTATUS status;
    if (!Connection::get().call (devhost::Op::open, w, reply, status))
    {
        fail (kNotConnected);
        return INVALID_HANDLE_VALUE;
    }
    devhost::Reader r (reply.data(), reply.size());
    uint64_t handle = 0;
    if (status < 0 || !r.u64 (handle) || handle == 0)
    {
        fail (status < 0 ? status : STATUS_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = reinterpret_cast<HANDLE> (uintptr_t (handle));
    sync::ForeignObject object;
    object.onClose = hostCloser (handle, devhost::Op::close);
    if (!sync::addForeign (h, std::move (object)))
    {
        hostCloser (handle, devhost::Op::close)();
        fail (STATUS_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    tLastStatus = 0;
    return h;
}

BOOL DeviceIoControl (HANDLE device, DWORD code, const void* input, DWORD inputLength, void* output, DWORD outputLength,
                      DWORD* bytesReturned, void*)
{
    if (bytesReturned)
        *bytesReturned = 0;
    if (size_t (inputLength) + outputLength > devhost::kMaxIoBuffer || (inputLength && !input) || (outputLength && !output))
        return fail (STATUS_INVALID_PARAMETER);
    detail::lendAgainAfterReconnect();
    devhost::Writer w;
    w.u64 (handleValue (device));
    w.u32 (code);
    w.u32 (outputLength);
    w.u32 (inputLength);
    w.u64 (uint64_t (reinterpret_cast<uintptr_t> (output)));
    w.raw (input, inputLength);
    // The output buffer travels as it is: a driver may read a record the caller put there.
    w.raw (output, outputLength);
    std::vector<uint8_t> reply;
    NTSTATUS status;
    Connection& c = Connection::get();
    uint32_t information = 0;
    bool ok = false;
    const Connection::TakeIn takeIn = [&] (std::vector<uint8_t>& body, std::vector<UniqueFd>& fds)
    {
        if (status < 0 && body.empty())
            return; // refused before it reached a driver
        devhost::Reader r (body.data(), body.size());
        uint32_t mapped = 0, unmapped = 0;
        ok = r.u32 (information) && information <= outputLength && r.remaining() >= information;
        if (ok && information)
            r.raw (output, information);
        std::vector<devhost::MappingRecord> records;
        ok = ok && r.u32 (mapped) && mapped <= devhost::kMaxFds;
        for (uint32_t i = 0; ok && i < mapped; ++i)
        {
            devhost::MappingRecord m;
            ok = r.u64 (m.address) && r.u64 (m.size) && r.u64 (m.offset);
            records.push_back (m);
        }
        std::vector<uint64_t> gone;
        ok = ok && r.u32 (unmapped) && unmapped <= 1024;
        for (uint32_t i = 0; ok && i < unmapped; ++i)
        {
            uint64_t a;
            ok = r.u64 (a);
            if (ok)
                gone.push_back (a);
        }
        // The unmappings read are taken in; mappings that do not add up are refused, and their
        // descriptors close.
        const bool whole = ok && records.size() == fds.size();
        c.takeInMappingsLocked (gone, whole ? records : std::vector<devhost::MappingRecord>(), fds);
        ok = whole;
    };
    if (!c.call (devhost::Op::ioctl, w, reply, status, nullptr, 0, &takeIn))
        return fail (kNotConnected);
    if (void (*hook)() = gReplyHook.load())
        hook();
    if (status < 0 && reply.empty())
    {
        // Refused before it reached a driver.
        return fail (status);
    }
    if (!ok)
        return fail (STATUS_INVALID_PARAMETER);
    if (bytesReturned)
        *bytesReturned = information;
    if (status < 0 || status == STATUS_BUFFER_OVERFLOW)
        return fail (status);
    tLastStatus = status;
    return TRUE_;
}

namespace
{

// Closing a handle the device host gave out also closes it there.
std::function<bool()> hostCloser (uint64_t handle, devhost::Op op)
{
    return [handle, op]
    {
        devhost::Writer w;
        w.u64 (handle);
        std::vector<uint8_t> reply;
        NTSTATUS status;
        if (!Connection::get().call (op, w, reply, status))
            return op == devhost::Op::closeEvent ? true : fail (kNotConnected);
        return status < 0 ? fail (status) : true;
    };
}

// Registers a new event's descriptor with the device host, under the host's handle value.
HANDLE publishEvent (int fd, bool manualReset, std::function<bool()>* onClose)
{
    devhost::Writer w;
    w.u32 (manualReset ? 1 : 0);
    std::vector<uint8_t> reply;
    NTSTATUS status;
    if (!Connection::get().call (devhost::Op::createEvent, w, reply, status, &fd, 1))
        return nullptr;
    devhost::Reader r (reply.data(), reply.size());
    uint64_t handle = 0;
    if (status < 0 || !r.u64 (handle) || handle == 0)
        return nullptr;
    *onClose = hostCloser (handle, devhost::Op::closeEvent);
    return reinterpret_cast<HANDLE> (uintptr_t (handle));
}

// A value this process does not hold may still be one the host knows (or it answers that it is not).
bool closeUnknown (HANDLE handle) { return hostCloser (uint64_t (reinterpret_cast<uintptr_t> (handle)), devhost::Op::close)(); }

const bool gPublisherInstalled = (sync::setEventPublisher (&publishEvent), sync::setUnknownHandleCloser (&closeUnknown), true);

} // namespace

HANDLE CreateDeviceThreadHandle()
{
    (void) gPublisherInstalled;
    devhost::Writer w;
    std::vector<uint8_t> reply;
    NTSTATUS status;
    Connection& c = Connection::get();
    if (!c.call (devhost::Op::threadToken, w, reply, status))
    {
        fail (kNotConnected);
        return nullptr;
    }
    devhost::Reader r (reply.data(), reply.size());
    uint64_t handle = 0;
    if (status < 0 || !r.u64 (handle) || handle == 0)
    {
        fail (status < 0 ? status : STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE h = reinterpret_cast<HANDLE> (uintptr_t (handle));
    sync::ForeignObject object; // no descriptor: not waitable here
    object.onClose = hostCloser (handle, devhost::Op::closeEvent);
    if (!sync::addForeign (h, std::move (object)))
    {
        hostCloser (handle, devhost::Op::closeEvent)();
        fail (STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return h;
}

void* MapDeviceMemory (uint64_t address, size_t size) { return Connection::get().translate (address, size); }

void setDeviceControlReplyHook (void (*hook)()) { gReplyHook.store (hook); }

// Device-change registrations ---------------------------------------------------------------------
namespace
{

struct Registration
{
    int fd = -1;
    int wake[2] = { -1, -1 };
    std::thread thread;
};

std::mutex gRegistrationMutex;
std::map<int, std::unique_ptr<Registration>> gRegistrations;
int gNextRegistration = 1;

void stopRegistration (Registration& reg)
{
    char b = 1;
    (void) !write (reg.wake[1], &b, 1);
    if (reg.thread.joinable())
        reg.thread.join();
    close (reg.fd);
    close (reg.wake[0]);
    close (reg.wake[1]);
}

// Registrations a program leaves behind end with it.
struct RegistrationsAtExit
{
    ~RegistrationsAtExit()
    {
        std::lock_guard<std::mutex> lock (gRegistrationMutex);
        for (auto& [id, reg] : gRegistrations)
            stopRegistration (*reg);
        gRegistrations.clear();
    }
} gRegistrationsAtExit;

} // namespace

int RegisterDeviceNotification (const GUID& interfaceClass, DeviceChangeCallback callback)
{
    UniqueFd fd (connectSocket());
    if (!fd)
    {
        fail (kNotConnected);
        return 0;
    }
    devhost::Writer w;
    w.u32 (uint32_t (devhost::Op::subscribe));
    w.u32 (1);
    w.i32 (0);
    writeGuid (w, interfaceClass);
    std::vector<uint8_t> reply;
    std::vector<UniqueFd> fds;
    if (!devhost::sendMessage (fd.get(), w.bytes) || devhost::receiveMessage (fd.get(), reply, fds) < long (sizeof (devhost::Header)))
    {
        fail (kNotConnected);
        return 0;
    }
    auto reg = std::make_unique<Registration>();
    if (pipe2 (reg->wake, O_CLOEXEC) != 0)
    {
        fail (STATUS_INSUFFICIENT_RESOURCES);
        return 0;
    }
    reg->fd = fd.release();
    Registration* raw = reg.get();
    reg->thread = std::thread (
        [raw, callback = std::move (callback)]
        {
            std::vector<uint8_t> bytes;
            std::vector<UniqueFd> fds;
            for (;;)
            {
                pollfd p[2] = { { raw->fd, POLLIN, 0 }, { raw->wake[0], POLLIN, 0 } };
                if (poll (p, 2, -1) < 0)
                {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                if (p[1].revents)
                    return;
                long n = devhost::receiveMessage (raw->fd, bytes, fds);
                fds.clear(); // notifications carry no descriptors
                if (n <= 0)
                    return;
                devhost::Reader r (bytes.data(), size_t (n));
                devhost::Header h;
                uint32_t arrived, devInst;
                uint8_t guid[16];
                DeviceChange change;
                if (!r.raw (&h, sizeof h) || h.op != uint32_t (devhost::Op::deviceChange) || !r.u32 (arrived) || !r.u32 (devInst) ||
                    !r.raw (guid, 16) || !r.text (change.DevicePath, devhost::kMaxPath))
                    continue;
                change.arrived = arrived != 0;
                change.DevInst = devInst;
                callback (change);
            }
        });
    std::lock_guard<std::mutex> lock (gRegistrationMutex);
    int id = gNextRegistration++;
    gRegistrations[id] = std::move (reg);
    return id;
}

void UnregisterDeviceNotification (int id)
{
    std::unique_ptr<Registration> reg;
    {
        std::lock_guard<std::mutex> lock (gRegistrationMutex);
        auto it = gRegistrations.find (id);
        if (it == gRegistrations.end())
            return;
        reg = std::move (it->second);
        gRegistrations.erase (it);
    }
    stopRegistration (*reg);
}

bool DevhostControl (const std::string& command, std::string& answer)
{
    answer.clear();
    if (command.size() > devhost::kMaxControlCommand)
        return fail (STATUS_INVALID_PARAMETER);
    devhost::Writer w;
    w.text (command);
    std::vector<uint8_t> reply;
    NTSTATUS status;
    if (!Connection::get().call (devhost::Op::control, w, reply, status))
        return fail (kNotConnected);
    devhost::Reader r (reply.data(), reply.size());
    r.longText (answer, devhost::kMaxControlAnswer);
    if (status < 0)
        return fail (status);
    tLastStatus = 0;
    return true;
}

void ResetDevhostConnection() { Connection::get().reset(); }

} // namespace win32
