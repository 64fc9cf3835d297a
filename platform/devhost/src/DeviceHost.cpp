/*
 * Runs simulated kernel drivers and a USB bus in one process and serves them to clients over a
 * Unix socket. start loads the drivers, builds the bus, opens the socket and attaches the
 * instruments; run then accepts connections, each with its own thread and its own simulated
 * process id. A client's thread reads one request at a time, handle turns it into kernel calls,
 * and the answer goes back with any descriptors. Control commands reach the bus and instruments
 * under one lock, while interface changes are pushed to subscribers. The destructor undoes
 * everything in a fixed order.
 */
#include "devhost/DeviceHost.h"

#include "kernel/Simulation.h"
#include "sim_ardelon_device/ArdelonDevice.h"
#include "sim_usb/Instrument.h"
#include "win32/DevhostProtocol.h"
#include "win32/Registry.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <iomanip>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace devhost
{

namespace
{

constexpr NTSTATUS kInvalidParameter = STATUS_INVALID_PARAMETER;

// An eventfd the client gave us; closed when the kernel event that signals it goes.
struct EventFd
{
    win32::UniqueFd fd;
};

// One connection with its serving thread. Only that thread touches files and events. The
// descriptor is closed and set to -1 under Impl::mutex, because the destructor reads it from
// another thread. Once done is set, acceptLoop may join the thread and delete the record.
struct Client
{
    uint32_t process = 0;
    int fd = -1;
    std::thread thread;
    std::map<uint64_t, PFILE_OBJECT> files;
    // Holds thread tokens as well as events; closeEvent accepts only values found here.
    std::set<uint64_t> events;
    // Next file handle to give out: 0x7F000000, then 0x7F000004 and so on. Values are not used
    // again on the same connection.
    uint64_t nextFile = 0x7F000000;
    std::atomic<bool> done { false };
    bool quitAfterReply = false; // "quit" came on this connection: the host stops once it has answered
};

// Owns its descriptor, which is closed when a push to it fails or when the host is destroyed.
struct Subscriber
{
    int fd;
    GUID interfaceClass;
};

// Reads the 16 bytes field by field (4 + 2 + 2 + 8), in the order writeGuid puts them.
bool readGuid (Reader& r, GUID& g) { return r.u32 (g.Data1) && r.u16 (g.Data2) && r.u16 (g.Data3) && r.raw (g.Data4, 8); }

void writeGuid (Writer& w, const GUID& g)
{
    w.u32 (g.Data1);
    w.u16 (g.Data2);
    w.u16 (g.Data3);
    w.raw (g.Data4, 8);
}

// Repeats the request's code with the reply flag, and its sequence number, so the client can pair
// answer and request. Callers copy sizeof (Header) bytes out of the result, so these three words
// have to fill a Header.
std::vector<uint8_t> replyHeader (uint32_t op, uint32_t seq, NTSTATUS status)
{
    Writer w;
    w.u32 (op | kReplyFlag);
    w.u32 (seq);
    w.i32 (status);
    return w.bytes;
}

} // namespace

// The state behind DeviceHost. Of the two locks, controlMutex is the outer one: the "clients"
// command takes mutex while it holds controlMutex. Code holding mutex must therefore not call
// control().
struct DeviceHost::Impl : usb::UsbBus::Listener
{
    DeviceHost* owner = nullptr;
    std::mutex controlMutex; // one control command at a time
    std::vector<DriverSlot> slots;
    std::vector<PDRIVER_OBJECT> drivers;
    std::unique_ptr<usb::UsbBus> bus;
    std::map<int, std::shared_ptr<TlSim::Usb::Instrument>> instruments;
    std::string path;
    int listenFd = -1;
    // stop() writes a byte to wake[1], and acceptLoop polls wake[0].
    int wake[2] = { -1, -1 };
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex; // clients and subscribers
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<Subscriber> subscribers;
    uint32_t nextProcess = 100;
    int interfaceListener = 0;
    bool stepped = false;

    void deviceArrived (int, PDEVICE_OBJECT, const std::string&) override {}

    // Pushes one message per change to the subscribers that want it. It carries sequence 0 and no
    // reply flag, which tells it apart from an answer.
    void interfaceChanged (const kernel::sim::DeviceInterface& i, bool arrived)
    {
        Writer w;
        w.u32 (uint32_t (Op::deviceChange));
        w.u32 (0);
        w.i32 (0);
        w.u32 (arrived ? 1 : 0);
        w.u32 (i.devInst);
        writeGuid (w, i.interfaceClass);
        w.text (i.path);
        // The subscribe request sends its acknowledgement under this same lock, so a push cannot
        // overtake it.
        std::lock_guard<std::mutex> lock (mutex);
        for (auto it = subscribers.begin(); it != subscribers.end();)
        {
            // A subscriber of the all-zero class hears every class.
            const bool wanted = it->interfaceClass == i.interfaceClass || it->interfaceClass == GUID {};
            // A failed send is how a departed subscriber is noticed, as no thread reads from its
            // socket any more.
            if (wanted && !sendMessage (it->fd, w.bytes))
            {
                close (it->fd);
                it = subscribers.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    NTSTATUS lendBlock (Client& c, uint64_t address, uint64_t size, int fd);
    void serveClient (Client* c);
    void endClient (Client* c);
    std::vector<uint8_t> handle (Client& c, uint32_t op, uint32_t seq, Reader& r, std::vector<win32::UniqueFd>& fds,
                                 std::vector<int>& outFds, bool& subscribed);
    void acceptLoop();
};

DeviceHost::DeviceHost (std::vector<DriverSlot> d) : impl (std::make_unique<Impl>())
{
    impl->owner = this;
    impl->slots = std::move (d);
}

// Also cleans up after a start() that failed halfway, so each step allows for things that were
// never made.
DeviceHost::~DeviceHost()
{
    stop();
    // Clients end first (their files close through the drivers), then the devices, then the drivers.
    std::vector<std::unique_ptr<Client>> clients;
    {
        std::lock_guard<std::mutex> lock (impl->mutex);
        // Shut down rather than closed: the blocked receive in each client thread returns, and the
        // thread then closes its own descriptor in endClient.
        for (auto& c : impl->clients)
            if (c->fd >= 0)
                shutdown (c->fd, SHUT_RDWR);
        // The list is moved out so the joins below run without the lock. endClient takes the same
        // lock, and joining under it would deadlock.
        clients.swap (impl->clients);
    }
    for (auto& c : clients)
        if (c->thread.joinable())
            c->thread.join();
    {
        // Comes after the joins, because until then a client thread could still add a subscriber.
        std::lock_guard<std::mutex> lock (impl->mutex);
        for (auto& s : impl->subscribers)
            close (s.fd);
        impl->subscribers.clear();
    }
    impl->bus.reset();
    // Removing the devices can leave plug-and-play work queued that runs driver code, so it has to
    // finish before any driver is unloaded.
    kernel::sim::waitForPnpWork();
    // The listener's callback holds this object's pointer and must not outlive it.
    if (impl->interfaceListener)
        kernel::sim::removeDeviceInterfaceListener (impl->interfaceListener);
    for (PDRIVER_OBJECT d : impl->drivers)
    {
        kernel::sim::unregisterHardwareDriver (d);
        kernel::sim::unloadDriver (d);
    }
    kernel::sim::joinSystemThreads();
    // listenFd is -1 when start() never got to listen. The socket file is then left alone.
    if (impl->listenFd >= 0)
    {
        close (impl->listenFd);
        unlink (impl->path.c_str());
    }
    for (int f : impl->wake)
        if (f >= 0)
            close (f);
}

// Valid only once start() has built the bus; before that the pointer is null.
usb::UsbBus& DeviceHost::bus() { return *impl->bus; }

// Leaves out records that have ended but are not yet reaped, and subscribers, whose client record
// ends when they subscribe.
int DeviceHost::clientCount() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    int n = 0;
    for (auto& c : impl->clients)
        n += c->done ? 0 : 1;
    return n;
}

// Stops at the first failure and leaves whatever was made so far to the destructor. The interface
// listener goes in before the drivers and the instruments last, so no interface appears without
// being announced.
bool DeviceHost::start (const Options& options, std::string* error)
{
    auto failWith = [&] (const std::string& e)
    {
        if (error)
            *error = e;
        return false;
    };
    impl->stepped = options.stepped;
    impl->path = options.socketPath.empty() ? socketPath() : options.socketPath;
    if (pipe2 (impl->wake, O_CLOEXEC) != 0)
        return failWith ("cannot create the wake pipe");
    impl->interfaceListener = kernel::sim::addDeviceInterfaceListener ([this] (const kernel::sim::DeviceInterface& i, bool arrived)
                                                                       { impl->interfaceChanged (i, arrived); });
    for (const DriverSlot& s : impl->slots)
    {
        // The installer's part: every driver's service key exists.
        win32::RegistryStore::shared().createKey (win32::Hive::LocalMachine, "System\\CurrentControlSet\\Services\\" + s.serviceName, true);
        PDRIVER_OBJECT d = nullptr;
        NTSTATUS st = kernel::sim::loadDriver (s.serviceName, s.entry, &d);
        if (!NT_SUCCESS (st))
            return failWith ("driver " + s.serviceName + " failed to load: " + std::to_string (st));
        impl->drivers.push_back (d);
        for (const std::string& id : s.childHardwareIds)
            kernel::sim::registerHardwareDriver (id, d);
    }
    impl->bus = std::make_unique<usb::UsbBus>();
    impl->bus->setListener (impl.get());
    // The bus gives its instruments to the first driver in the list, so the order of the slots
    // matters.
    if (!impl->drivers.empty())
        impl->bus->setFunctionDriver (impl->drivers.front());
    // Without this the frame clock moves only through the "step" command.
    if (!impl->stepped)
        impl->bus->startRealTime();

    sockaddr_un addr {};
    // The terminator must fit as well: with Linux's 108-byte sun_path the longest path is 107
    // characters.
    if (impl->path.size() >= sizeof addr.sun_path)
        return failWith ("socket path too long: " + impl->path);
    // A sequenced-packet socket keeps message boundaries, so a request needs no length in front of
    // it to be told from the next.
    impl->listenFd = socket (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (impl->listenFd < 0)
        return failWith ("cannot create the socket");
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, impl->path.c_str(), impl->path.size() + 1);
    // A socket file left by an earlier run would make bind fail with the address in use.
    unlink (impl->path.c_str());
    mode_t old = umask (0077); // only this user's programs talk to the drivers
    int bound = bind (impl->listenFd, reinterpret_cast<sockaddr*> (&addr), sizeof addr);
    // The mask belongs to the whole process, so it is put back as soon as bind has created the
    // socket file.
    umask (old);
    if (bound != 0 || listen (impl->listenFd, 16) != 0)
    {
        close (impl->listenFd);
        impl->listenFd = -1;
        return failWith ("cannot listen on " + impl->path + ": " + std::strerror (errno));
    }
    for (const std::string& text : options.instruments)
    {
        // Goes through the same command as a client's attach. Comparing only at position 0 tells
        // an error from an answer that has the word further on.
        std::string answer = control ("attach " + text);
        if (answer.rfind ("error", 0) == 0)
            return failWith (answer);
    }
    return true;
}

// Called from the signal handler, from client threads and from the destructor. It does no more
// than an atomic exchange and one write, both allowed in a signal handler. Only the first call
// writes; later ones return at once.
void DeviceHost::stop()
{
    if (impl->stopping.exchange (true))
        return;
    if (impl->wake[1] >= 0)
    {
        char b = 1;
        (void) !write (impl->wake[1], &b, 1);
    }
}

void DeviceHost::run() { impl->acceptLoop(); }

// Accepts connections until stopping is set or the wake pipe becomes readable. The wake byte is
// not read, so the pipe stays readable. The 500 ms limit on poll makes the loop look at stopping
// even without an event.
void DeviceHost::Impl::acceptLoop()
{
    while (!stopping)
    {
        pollfd p[2] = { { listenFd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
        // An interrupted poll is not an error. Both revents still hold the zeros they were set to,
        // so the loop goes round and tests stopping again.
        if (poll (p, 2, 500) < 0 && errno != EINTR)
            break;
        if (p[1].revents || stopping)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        int fd = accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A packet has to fit the socket's send buffer whole, so the buffers are asked to hold two
        // of the largest messages.
        int size = int (kMaxMessage * 2);
        setsockopt (fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt (fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        std::lock_guard<std::mutex> lock (mutex);
        // Reap clients that ended.
        for (auto it = clients.begin(); it != clients.end();)
        {
            // Ended clients are joined only here, when another connects, or in the destructor.
            // Joining under the lock cannot deadlock: a thread sets done after its last use of
            // this mutex.
            if ((*it)->done)
            {
                (*it)->thread.join();
                it = clients.erase (it);
            }
            else
            {
                ++it;
            }
        }
        auto c = std::make_unique<Client>();
        c->fd = fd;
        // A fresh id for each connection makes the kernel see every client as a process of its
        // own, starting at 100.
        c->process = nextProcess++;
        // The record is on the heap, so this pointer stays good when the vector grows or entries
        // before it are erased.
        Client* raw = c.get();
        c->thread = std::thread ([this, raw] { serveClient (raw); });
        clients.push_back (std::move (c));
    }
}

// Maps a client's block for the drivers. Only a memory file sealed against shrinking is taken: a file
// cut short under a mapping would fault the host on the driver's next access.
NTSTATUS DeviceHost::Impl::lendBlock (Client& c, uint64_t address, uint64_t size, int fd)
{
    const auto page = uint64_t (sysconf (_SC_PAGESIZE));
    struct stat st = {};
    // The last test catches a range that wraps: 0xFFFFFFFFFFFFF000 plus 0x2000 is 0x1000, which is
    // less than the address.
    if (address == 0 || address % page || size == 0 || size > kMaxLend || address + size < address)
    {
        DbgPrint ("devhost: client %u: lent block %llx of %llu bytes refused\n", c.process, (unsigned long long) address,
                  (unsigned long long) size);
        return kInvalidParameter;
    }
    // The call gives -1 for a file that does not support seals, and the test below refuses that
    // too. The file must also be at least as long as the block, as pages beyond its end would
    // fault.
    const int seals = fcntl (fd, F_GET_SEALS);
    if (fstat (fd, &st) != 0 || !S_ISREG (st.st_mode) || uint64_t (st.st_size) < size || seals < 0 || !(seals & F_SEAL_SHRINK))
    {
        DbgPrint ("devhost: client %u: lent block %llx is not a sealed memory file of %llu bytes\n", c.process,
                  (unsigned long long) address, (unsigned long long) size);
        return kInvalidParameter;
    }
    // Shared, so what a driver writes shows in the client's memory. The mapping stays after the
    // descriptor is closed.
    void* view = mmap (nullptr, size_t (size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
        return STATUS_INSUFFICIENT_RESOURCES;
    const auto length = size_t (size);
    // Once the range is accepted, the callback owns the unmapping. When it is refused, the view is
    // still ours and is unmapped below.
    if (!kernel::sim::lendUserRange (c.process, address, length, view, [view, length] { munmap (view, length); }))
    {
        munmap (view, length);
        DbgPrint ("devhost: client %u: lent block %llx overlaps one lent before\n", c.process, (unsigned long long) address);
        return STATUS_CONFLICTING_ADDRESSES;
    }
    return STATUS_SUCCESS;
}

// One request, one answer, until the client closes, a receive or send fails, or the client becomes
// a subscriber. A refused request does not end the connection.
void DeviceHost::Impl::serveClient (Client* c)
{
    std::vector<uint8_t> bytes;
    std::vector<win32::UniqueFd> fds;
    bool subscribed = false;
    for (;;)
    {
        long n = receiveMessage (c->fd, bytes, fds);
        if (n <= 0)
            break;
        Reader r (bytes.data(), size_t (n));
        Header h;
        // Without a whole header there is no sequence number to answer, so the message is dropped
        // and the loop goes on.
        if (!r.raw (&h, sizeof h))
        {
            fds.clear();
            DbgPrint ("devhost: client %u: short message refused\n", c->process);
            continue;
        }
        std::vector<int> outFds;
        std::vector<uint8_t> reply = handle (*c, h.op, h.sequence, r, fds, outFds, subscribed);
        fds.clear(); // descriptors the request did not take
        // Skips endClient, which would close files and drop mappings for a record that the
        // subscribe request has already ended.
        if (subscribed)
            return; // the subscriber list owns the socket now
        // Sending gives the client its own copies of the descriptors, so ours are closed next,
        // whether or not the send worked.
        bool sent = sendMessage (c->fd, reply, outFds.data(), outFds.size());
        for (int f : outFds)
            close (f);
        // Stopping only after the send lets the answer to "quit" leave before the host begins to
        // shut down.
        if (c->quitAfterReply)
            owner->stop();
        if (!sent)
            break;
    }
    endClient (c);
}

void DeviceHost::Impl::endClient (Client* c)
{
    // As on process exit: every file the client left open is closed, its handles and mappings go.
    kernel::sim::ScopedProcess process (c->process);
    // Runs with the client's process id set above, so a driver's cleanup and close code sees the
    // process that opened the file.
    for (auto& [h, file] : c->files)
        kernel::sim::closeFile (file);
    c->files.clear();
    kernel::sim::closeProcessHandles (c->process);
    kernel::sim::dropUserMappings (c->process);
    // Blocks it lent go back; a view a driver still holds locked stays until the driver's unlock.
    kernel::sim::withdrawUserRanges (c->process);
    {
        // The host's end shuts the clients' sockets down under this lock: a number closed outside it
        // may already be another socket's.
        std::lock_guard<std::mutex> lock (mutex);
        close (c->fd);
        c->fd = -1;
    }
    // Set last, since acceptLoop may delete the record as soon as this thread has also finished.
    c->done = true;
}

// Carries out one request as the client's process. Each case reads its fields in wire order and
// refuses a message that is too short or has bytes left over. Descriptors a case does not take out
// of fds are closed by serveClient, and those put into outFds are sent with the answer and then
// closed there.
std::vector<uint8_t> DeviceHost::Impl::handle (Client& c, uint32_t op, uint32_t seq, Reader& r, std::vector<win32::UniqueFd>& fds,
                                               std::vector<int>& outFds, bool& subscribed)
{
    kernel::sim::ScopedProcess process (c.process);
    // Builds an answer that is only a header, and so also serves successes that have nothing to
    // return.
    auto refuse = [&] (NTSTATUS s) { return replyHeader (op, seq, s); };
    switch (Op (op))
    {
        case Op::enumerate:
        {
            GUID g;
            if (!readGuid (r, g) || r.remaining())
                return refuse (kInvalidParameter);
            std::vector<kernel::sim::DeviceInterface> list = kernel::sim::enabledDeviceInterfaces (g);
            Writer w;
            // The temporary header lives to the end of this statement, so copying from its data()
            // is valid.
            w.raw (replyHeader (op, seq, STATUS_SUCCESS).data(), sizeof (Header));
            w.u32 (uint32_t (list.size()));
            for (auto& i : list)
            {
                w.u32 (i.devInst);
                w.text (i.path);
            }
            return w.bytes;
        }
        case Op::open:
        {
            std::string path;
            if (!r.text (path, kMaxPath) || r.remaining())
                return refuse (kInvalidParameter);
            std::string rest;
            // What the lookup leaves in rest goes on to createFile with the device.
            PDEVICE_OBJECT device = kernel::sim::findInterfaceDevice (path, &rest);
            if (!device)
                return refuse (STATUS_OBJECT_NAME_NOT_FOUND);
            PFILE_OBJECT file = nullptr;
            NTSTATUS s = kernel::sim::createFile (device, rest, UserMode, &file);
            if (!NT_SUCCESS (s))
                return refuse (s);
            // The client gets this number and never the file object's address. It means something
            // only in this client's own map.
            uint64_t handle = c.nextFile;
            c.nextFile += 4;
            c.files[handle] = file;
            Writer w;
            w.raw (replyHeader (op, seq, s).data(), sizeof (Header));
            w.u64 (handle);
            return w.bytes;
        }
        case Op::close:
        {
            uint64_t handle;
            if (!r.u64 (handle) || r.remaining())
                return refuse (kInvalidParameter);
            // Looked up among this client's files only, so a handle from another connection is
            // refused.
            auto it = c.files.find (handle);
            if (it == c.files.end())
                return refuse (STATUS_INVALID_HANDLE);
            kernel::sim::closeFile (it->second);
            c.files.erase (it);
            return refuse (STATUS_SUCCESS);
        }
        case Op::ioctl:
        {
            uint64_t handle;
            uint32_t code, outLength;
            if (!r.u64 (handle) || !r.u32 (code) || !r.u32 (outLength))
                return refuse (kInvalidParameter);
            auto it = c.files.find (handle);
            if (it == c.files.end())
                return refuse (STATUS_INVALID_HANDLE);
            uint32_t inLength;
            uint64_t userBuffer;
            // Both lengths are capped before they are added, and the sum is made in size_t. With 8
            // bytes in and 16 out exactly 24 must remain: bytes 0 to 7 are the input and 8 to 23
            // the output buffer.
            if (!r.u32 (inLength) || !r.u64 (userBuffer) || inLength > kMaxIoBuffer || outLength > kMaxIoBuffer ||
                r.remaining() != size_t (inLength) + outLength)
                return refuse (kInvalidParameter);
            // The caller's output buffer comes as the caller left it: a driver may read it through UserBuffer.
            std::vector<uint8_t> input (r.rest(), r.rest() + inLength), output (r.rest() + inLength, r.rest() + inLength + outLength);
            ULONG_PTR information = 0;
            NTSTATUS s = kernel::sim::deviceControl (it->second, code, input.data(), ULONG (inLength), output.data(), outLength,
                                                     &information, UserMode, userBuffer);
            // The driver sets this count and it decides how much of output is copied below. With
            // 16 bytes of output, a count of 40 becomes 16.
            if (information > outLength)
                information = outLength;
            // A request can map memory into the client or take it away. The client learns of both
            // from this answer, after the output bytes.
            std::vector<kernel::sim::UserMapping> maps = kernel::sim::takeNewUserMappings (c.process);
            std::vector<uint64_t> gone = kernel::sim::takeRemovedUserMappings (c.process);
            if (maps.size() > kMaxFds)
            {
                for (size_t i = kMaxFds; i < maps.size(); ++i)
                    close (maps[i].fd);
                maps.resize (kMaxFds);
            }
            Writer w;
            w.raw (replyHeader (op, seq, s).data(), sizeof (Header));
            w.u32 (uint32_t (information));
            w.raw (output.data(), information);
            w.u32 (uint32_t (maps.size()));
            for (auto& m : maps)
            {
                w.u64 (m.address);
                w.u64 (m.size);
                w.u64 (m.offset);
                // Descriptors go out in the order of the records, so the client can match the
                // first with the first.
                outFds.push_back (m.fd);
            }
            if (gone.size() > 1024)
                gone.resize (1024);
            w.u32 (uint32_t (gone.size()));
            for (uint64_t a : gone)
                w.u64 (a);
            return w.bytes;
        }
        case Op::lend:
        {
            uint64_t address, size;
            if (!r.u64 (address) || !r.u64 (size) || r.remaining() || fds.size() != 1)
                return refuse (kInvalidParameter);
            // Moved out of the list so that this case owns it. It closes at the end of the case,
            // and a mapping made from it stays valid.
            win32::UniqueFd fd = std::move (fds[0]);
            fds.clear();
            NTSTATUS s = lendBlock (c, address, size, fd.get());
            return refuse (s);
        }
        case Op::withdraw:
        {
            uint64_t address;
            if (!r.u64 (address) || r.remaining())
                return refuse (kInvalidParameter);
            if (!kernel::sim::withdrawUserRange (c.process, address))
                return refuse (STATUS_INVALID_PARAMETER);
            return refuse (STATUS_SUCCESS);
        }
        case Op::createEvent:
        {
            uint32_t manual;
            if (!r.u32 (manual) || r.remaining() || fds.size() != 1)
                return refuse (kInvalidParameter);
            // Shared, so every copy of the callback refers to one descriptor, which closes when
            // the last copy is gone.
            auto holder = std::make_shared<EventFd>();
            holder->fd = std::move (fds[0]);
            fds.clear();
            // A nonzero manual makes a notification event, which stays signalled until it is
            // reset; zero makes a synchronisation event, which releases one waiter and resets
            // itself.
            HANDLE h = kernel::sim::createProcessEvent (c.process, manual ? NotificationEvent : SynchronizationEvent,
                                                        [holder]
                                                        {
                                                            // An eventfd takes 8-byte writes and adds the number
                                                            // to its counter, which makes the descriptor
                                                            // readable for the client.
                                                            uint64_t one = 1;
                                                            (void) !write (holder->fd.get(), &one, 8);
                                                        });
            auto value = uint64_t (reinterpret_cast<uintptr_t> (h));
            c.events.insert (value);
            Writer w;
            w.raw (replyHeader (op, seq, STATUS_SUCCESS).data(), sizeof (Header));
            w.u64 (value);
            return w.bytes;
        }
        case Op::threadToken:
        {
            if (r.remaining())
                return refuse (kInvalidParameter);
            HANDLE h = kernel::sim::createProcessThreadToken (c.process);
            auto value = uint64_t (reinterpret_cast<uintptr_t> (h));
            c.events.insert (value); // closed like an event handle
            DbgPrint ("devhost: client %u thread token %p\n", c.process, h);
            Writer w;
            w.raw (replyHeader (op, seq, STATUS_SUCCESS).data(), sizeof (Header));
            w.u64 (value);
            return w.bytes;
        }
        case Op::closeEvent:
        {
            uint64_t handle;
            if (!r.u64 (handle) || r.remaining())
                return refuse (kInvalidParameter);
            // The set is tried first, so a value this connection was never given does not reach
            // the kernel's handle table.
            if (!c.events.erase (handle) || !kernel::sim::closeProcessHandle (c.process, reinterpret_cast<HANDLE> (uintptr_t (handle))))
                return refuse (STATUS_INVALID_HANDLE);
            return refuse (STATUS_SUCCESS);
        }
        case Op::subscribe:
        {
            GUID g;
            if (!readGuid (r, g) || r.remaining())
                return refuse (kInvalidParameter);
            // The acknowledgement and the entry in the list happen under the lock that pushes changes, so
            // no change is missed and none arrives before the acknowledgement.
            std::vector<uint8_t> reply = refuse (STATUS_SUCCESS);
            {
                std::lock_guard<std::mutex> lock (mutex);
                // On failure subscribed stays false, so serveClient treats the client as an
                // ordinary one and ends it once sending fails there too.
                if (!sendMessage (c.fd, reply))
                    return reply;
                // The duplicate refers to the same open socket, so closing the client's own
                // descriptor below does not end the connection.
                subscribers.push_back (Subscriber { dup (c.fd), g });
                // The duplicate lives in the list; this client's own record ends (its descriptor under
                // the lock the host's end shuts it down under).
                close (c.fd);
                c.fd = -1;
            }
            subscribed = true;
            c.files.clear();
            c.done = true;
            // Empty, because the acknowledgement has already been sent and serveClient sends
            // nothing for a subscriber.
            return {};
        }
        case Op::control:
        {
            std::string command;
            if (!r.text (command, kMaxControlCommand) || r.remaining())
                return refuse (kInvalidParameter);
            std::istringstream words (command);
            std::string verb, extra;
            words >> verb;
            // The host stops once the answer is out, so the one who asked gets it.
            const bool quit = verb == "quit" && !(words >> extra);
            std::string answer = quit ? "ok" : owner->control (command);
            c.quitAfterReply = quit;
            // An answer that does not fit a message is an error, never a cut answer read as whole.
            if (answer.size() > kMaxControlAnswer)
                answer =
                    "error the answer of " + std::to_string (answer.size()) + " bytes is longer than " + std::to_string (kMaxControlAnswer);
            // The word at the start of the answer decides the status, so a command's normal output
            // must not begin with "error".
            bool bad = answer.rfind ("error", 0) == 0;
            Writer w;
            w.raw (replyHeader (op, seq, bad ? STATUS_INVALID_PARAMETER : STATUS_SUCCESS).data(), sizeof (Header));
            w.longText (answer);
            return w.bytes;
        }
        default:
            DbgPrint ("devhost: client %u: unknown request %u refused\n", c.process, op);
            return refuse (STATUS_INVALID_DEVICE_REQUEST);
    }
}

// Takes the first word as the command and lets each branch read the rest of the line. It holds
// controlMutex throughout, and that lock is not recursive, so nothing called from here may call
// control() again.
std::string DeviceHost::control (const std::string& command)
{
    std::lock_guard<std::mutex> serialised (impl->controlMutex);
    std::istringstream in (command);
    std::string verb;
    in >> verb;
    // Also checks that the port is in the map. The branches index the map with it afterwards, and
    // a missing key would insert a null instrument there.
    auto portArg = [&] (int& port) { return bool (in >> port) && impl->instruments.count (port); };
    if (verb == "attach")
    {
        std::string text, error;
        in >> text;
        // The description is a single word: options follow the name after commas, with no spaces.
        auto instrument = TlSim::Usb::createInstrument (text, &error);
        if (!instrument)
            return "error " + error;
        char serial[20];
        // Always 16 digits, so a uid of 0x2A gives 000000000000002A. With the terminator that is
        // 17 of the 20 bytes.
        std::snprintf (serial, sizeof serial, "%016llX", static_cast<unsigned long long> (instrument->uid()));
        int port = impl->bus->attach (instrument, serial);
        if (port < 0)
            return "error no port";
        impl->instruments[port] = instrument;
        // The system asks a started device for its children (the USB driver's MIDI child). Referenced, as a
        // client may already cycle the instrument and the bus's worker delete this device meanwhile.
        if (PDEVICE_OBJECT pdo = impl->bus->referencePhysicalDevice (port))
        {
            IoInvalidateDeviceRelations (pdo, BusRelations);
            kernel::sim::waitForPnpWork(); // the answer comes with the children started
            ObDereferenceObject (pdo);
        }
        return "port " + std::to_string (port);
    }
    if (verb == "detach")
    {
        int port;
        if (!portArg (port))
            return "error no such port";
        // The children the arrival brought are known before the device goes, so they go first.
        kernel::sim::waitForPnpWork();
        // The device goes from the bus first; the map then drops its own reference to the
        // instrument.
        impl->bus->detach (port);
        impl->instruments.erase (port);
        return "ok";
    }
    if (verb == "outcheck")
    {
        // What the instrument received on its audio output, held against the test pattern.
        int port;
        if (!portArg (port))
            return "error no such port";
        const auto c = impl->instruments[port]->outputCheck();
        return "verified " + std::to_string (c.verified) + " mismatches " + std::to_string (c.mismatches) + " silent " +
               std::to_string (c.silent);
    }
    if (verb == "outtone")
    {
        // The tone on the instrument's last received output: per channel its peak in dBFS and the
        // frequency of its zero crossings.
        int port;
        std::string extra;
        if (!portArg (port) || in >> extra)
            return "error outtone takes a port";
        const auto channels = impl->instruments[port]->outputTone();
        // An empty result means there were too few frames to measure, not that the output was
        // silent.
        if (channels.empty())
            return "error outtone: fewer than " + std::to_string (TlSim::Usb::ToneCheck::kFrames) + " output frames received";
        std::ostringstream out;
        out << std::fixed << std::setprecision (2) << "frames " << TlSim::Usb::ToneCheck::kFrames;
        // Channels are numbered from 1 in the answer and from 0 in the vector.
        for (size_t ch = 0; ch < channels.size(); ++ch)
            out << " channel " << ch + 1 << " peak " << channels[ch].peakDb << " hz " << channels[ch].hz;
        return out.str();
    }
    if (verb == "audio")
        return audioCommand (in);
    if (verb == "midiin")
    {
        // USB-MIDI event packets the instrument sends on its MIDI IN endpoint: whole packets of hex bytes.
        int port;
        if (!portArg (port))
            return "error no such port";
        std::vector<uint8_t> packets;
        std::string token;
        while (in >> token)
        {
            // end must reach the terminator, so a token such as "3g" is refused and not read as 3.
            char* end = nullptr;
            const unsigned long v = std::strtoul (token.c_str(), &end, 16);
            if (token.size() > 2 || *end != '\0' || v > 0xFF || packets.size() >= 4096)
                return "error midiin takes a port and up to 4096 hex bytes";
            packets.push_back (uint8_t (v));
        }
        // The limit of 4096 counts bytes, which makes 1024 packets at most. Nothing is sent unless
        // every token was good.
        if (packets.empty() || packets.size() % 4 != 0)
            return "error midiin takes whole 4-byte packets";
        impl->instruments[port]->sendMidi (packets);
        return "ok";
    }
    if (verb == "privdata")
    {
        // Private data the instrument sends beside its audio (second-generation ports): hex bytes.
        int port;
        if (!portArg (port))
            return "error no such port";
        std::vector<uint8_t> bytes;
        std::string token;
        while (in >> token)
        {
            char* end = nullptr;
            const unsigned long v = std::strtoul (token.c_str(), &end, 16);
            // The test of the first character refuses signs: strtoul would read "+5" as 5.
            if (token.empty() || token.size() > 2 || !std::isxdigit ((unsigned char) token[0]) || *end != '\0' || v > 0xFF ||
                bytes.size() >= 4096)
                return "error privdata takes a port and 1 to 4096 hex bytes";
            bytes.push_back (uint8_t (v));
        }
        if (bytes.empty())
            return "error privdata takes a port and 1 to 4096 hex bytes";
        if (impl->instruments[port]->kind().generation != TlSim::Usb::Generation::second)
            return "error privdata needs a second-generation instrument on port " + std::to_string (port);
        if (!impl->instruments[port]->queuePrivateData (bytes))
            return "error private data queue of port " + std::to_string (port) + " is full";
        return "ok";
    }
    if (verb == "midiout")
    {
        // What the instrument's MIDI OUT endpoint received since the last look, in hex.
        int port;
        std::string extra;
        if (!portArg (port) || in >> extra)
            return "error midiout takes a port";
        std::string out;
        for (uint8_t b : impl->instruments[port]->takeMidiReceived())
        {
            // Room for a space, two digits and the terminator. The first byte goes without the
            // space.
            char hex[4];
            std::snprintf (hex, sizeof hex, out.empty() ? "%02x" : " %02x", b);
            out += hex;
        }
        return out;
    }
    if (verb == "list")
    {
        std::string out;
        // The map is sorted by port, so the lines come in port order and not in the order of
        // attachment.
        for (auto& [port, i] : impl->instruments)
        {
            char line[96];
            std::snprintf (line, sizeof line, "%d %s %016llX\n", port, i->kind().name, static_cast<unsigned long long> (i->uid()));
            out += line;
        }
        return out;
    }
    if (verb == "fault" || verb == "clear")
    {
        int port;
        if (!portArg (port))
            return "error no such port";
        if (verb == "clear")
        {
            impl->bus->clearFaults (port);
            return "ok";
        }
        std::string kind, endpointText, extra;
        in >> kind >> endpointText;
        static const std::map<std::string, usb::Fault> faults = { { "stall", usb::Fault::stallEndpoint },
                                                                  { "drop", usb::Fault::dropInPackets },
                                                                  { "corrupt", usb::Fault::corruptInPackets },
                                                                  { "hold", usb::Fault::holdControlRequests } };
        auto f = faults.find (kind);
        if (f == faults.end())
            return "error unknown fault";
        // The endpoint address: one or two hexadecimal digits, nothing after it.
        const bool hex = !endpointText.empty() && endpointText.size() <= 2 &&
                         endpointText.find_first_not_of ("0123456789abcdefABCDEF") == std::string::npos;
        if (!hex || (in >> extra))
            return "error fault takes a port, a kind and an endpoint address in hexadecimal";
        impl->bus->injectFault (port, f->second, uint8_t (std::stoul (endpointText, nullptr, 16)));
        return "ok";
    }
    if (verb == "set")
    {
        int port;
        if (!portArg (port))
            return "error no such port";
        // The value is the rest of the line ("set 1 osversion 0300 Studio OS").
        std::string key, value;
        // Skipping the blanks and then reading the line keeps spaces inside the value: the example
        // gives the key "osversion" and the value "0300 Studio OS".
        if (!(in >> key) || !std::getline (in >> std::ws, value) || value.empty())
            return "error set takes a port, a key and a value";
        // An empty text from the instrument means success; anything else is the reason for the
        // refusal.
        const std::string problem = impl->instruments[port]->set (key, value);
        return problem.empty() ? "ok" : "error " + problem;
    }
    if (verb == "stream")
    {
        // The simulated Ardelon's private data stream: records a second (0 stops), then key=value
        // pairs: follower, envelope, lfo, position, flags, garbage (every n-th record), mod (d:offset,
        // up to 8).
        int port;
        if (!portArg (port))
            return "error no such port";
        // Null both when the instrument has no data-port device and when it has one of another
        // type.
        auto* ardelon = dynamic_cast<SimArdelon::ArdelonDevice*> (impl->instruments[port]->dataPortDevice());
        if (ardelon == nullptr)
            return "error stream needs an Ardelon on port " + std::to_string (port);
        const char* usage = "error stream takes a port, records a second (0 to 2400) and key=value pairs";
        double rate = -1.0;
        // Written as a negated range so that a NaN, which fails every comparison, is refused too.
        if (!(in >> rate) || !(rate >= 0.0 && rate <= 2400.0))
            return usage;
        // Each command starts a new script, so a key left out falls back to its default and does
        // not keep the value of an earlier command.
        SimArdelon::PrivateDataScript script;
        script.enabled = rate > 0.0;
        script.recordsPerSecond = rate;
        std::string pair;
        while (in >> pair)
        {
            const auto eq = pair.find ('=');
            if (eq == std::string::npos)
                return usage;
            const std::string key = pair.substr (0, eq), text = pair.substr (eq + 1);
            // Takes decimal, 0x hexadecimal and leading-zero octal, as base 0 does. errno is
            // cleared first because strtol sets it only on overflow.
            const auto number = [] (const std::string& t, long lo, long hi, long& out)
            {
                char* end = nullptr;
                errno = 0;
                out = std::strtol (t.c_str(), &end, 0);
                return !t.empty() && *end == '\0' && errno == 0 && out >= lo && out <= hi;
            };
            long v = 0;
            // May be repeated, and each use appends a pair: "mod=3:-100" adds 3 with -100. A ninth
            // is refused.
            if (key == "mod")
            {
                const auto colon = text.find (':');
                long d = 0;
                if (colon == std::string::npos || !number (text.substr (0, colon), 0, 255, d) ||
                    !number (text.substr (colon + 1), -32768, 32767, v) || script.modulation.size() >= 8)
                    return usage;
                script.modulation.emplace_back (uint8_t (d), int16_t (v));
                continue;
            }
            // flags and garbage take 0 to 255, and the other keys a signed 16-bit value. An
            // unknown key passes this test and is refused at the end of the chain.
            const bool word = key != "flags" && key != "garbage";
            if (!number (text, word ? -32768 : 0, word ? 32767 : 255, v))
                return usage;
            if (key == "follower")
                script.follower = int16_t (v);
            else if (key == "envelope")
                script.envelope = int16_t (v);
            else if (key == "lfo")
                script.lfoOutput = int16_t (v);
            else if (key == "position")
                script.lfoPosition = int16_t (v);
            else if (key == "flags")
                script.flags = uint8_t (v);
            else if (key == "garbage")
                script.garbageEvery = size_t (v);
            else
                return usage;
        }
        // Reached only when the whole line parsed, so a bad pair leaves the running script
        // untouched.
        ardelon->setPrivateDataScript (script);
        return "ok";
    }
    if (verb == "turn" || verb == "writes" || verb == "transactions" || verb == "record")
    {
        int port;
        if (!portArg (port))
            return "error no such port";
        TlSim::DataPortDevice* device = impl->instruments[port]->dataPortDevice();
        if (device == nullptr)
            return "error no data-port device on port " + std::to_string (port);
        if (verb == "turn")
        {
            // A knob turned on the instrument: data type, index, transmit number, value.
            long dataType = -1, index = -1, transmitNumber = -1, value = 0;
            // The value may be written signed or unsigned, as both become the same 16 bits: -1 and
            // 65535 are each sent as 0xFFFF.
            if (!(in >> dataType >> index >> transmitNumber >> value) || dataType < 0 || dataType > 255 || index < 0 || index > 0xFFFF ||
                transmitNumber < 0 || transmitNumber > 0xFFFF || value < -32768 || value > 0xFFFF)
                return "error turn takes a port, a data type, an index, a transmit number and a value";
            device->turnKnob (uint8_t (dataType), uint16_t (index), uint16_t (transmitNumber), uint16_t (value));
            return "ok";
        }
        if (verb == "record")
        {
            // The instrument's current record of a data type and argument, in hex.
            long dataType = -1, argument = 0;
            // When the argument is left out, the second read fails, the range test is skipped and
            // the argument is 0.
            if (!(in >> dataType) || dataType < 0 || dataType > 255 || ((in >> argument) && (argument < 0 || argument > 0xFFFF)))
                return "error record takes a port, a data type and optionally an argument";
            std::string out;
            for (uint8_t b : device->record (uint8_t (dataType), uint16_t (argument)))
            {
                char hex[3];
                std::snprintf (hex, sizeof hex, "%02x", b);
                out += hex;
            }
            return out;
        }
        if (verb == "transactions")
        {
            // Every transaction the instrument got, one a line: command, data type, argument and payload
            // bytes (record reads and writes included, which "writes" leaves out). With a command number:
            // that command's transactions only, as data type, argument and the payload in hex.
            long only = -1;
            std::string commandText, extra;
            if (in >> commandText)
            {
                // Three digits at most keep stol from overflowing, and the comparison with 255
                // then does the rest.
                const bool number = commandText.size() <= 3 && commandText.find_first_not_of ("0123456789") == std::string::npos;
                if (!number || std::stol (commandText) > 255 || in >> extra)
                    return "error transactions takes a port and optionally a command number (0 to 255)";
                only = std::stol (commandText);
            }
            std::string out;
            for (const auto& t : device->port().received())
            {
                if (only < 0)
                {
                    out += std::to_string (t.command) + " " + std::to_string (t.dataType) + " " + std::to_string (t.argument) + " " +
                           std::to_string (t.payload.size()) + "\n";
                    continue;
                }
                if (t.command != only)
                    continue;
                out += std::to_string (t.dataType) + " " + std::to_string (t.argument) + " ";
                for (uint8_t b : t.payload)
                {
                    char hex[3];
                    std::snprintf (hex, sizeof hex, "%02x", b);
                    out += hex;
                }
                out += "\n";
            }
            return out;
        }
        // The real-time writes the instrument got, one a line: data type, argument, payload in hex.
        std::string out;
        for (const auto& t : device->receivedWrites())
        {
            // Lists only writes whose channelByte has a zero low half: 0x30 would be shown and
            // 0x31 skipped.
            if ((t.channelByte & 0x0F) != 0)
                continue;
            char head[32];
            std::snprintf (head, sizeof head, "%u %u ", unsigned (t.dataType), unsigned (t.argument));
            out += head;
            for (uint8_t b : t.payload)
            {
                char hex[3];
                std::snprintf (hex, sizeof hex, "%02x", b);
                out += hex;
            }
            out += "\n";
        }
        return out;
    }
    if (verb == "stats")
    {
        int port;
        if (!portArg (port))
            return "error no such port";
        auto s = impl->bus->stats (port);
        auto& i = *impl->instruments[port];
        std::ostringstream out;
        out << "urbs=" << s.urbs << " iso_in=" << s.isoPacketsIn << " interrupt_in=" << s.interruptIn << " late=" << s.lateIsoRequests
            << " in_packets=" << i.inputPackets() << " out_packets=" << i.outputPackets() << " frames=" << i.framesSent()
            << " configuration=" << int (i.selectedConfiguration()) << " alternates=";
        // interface:alternate of every interface the host selected an alternate other than 0 for.
        bool first = true;
        // Looks at interface numbers 0 to 7. Interface 1 on alternate 2 and interface 3 on
        // alternate 1 print as "1:2,3:1".
        for (uint8_t n = 0; n < 8; ++n)
            if (uint8_t a = i.selectedAlternate (n))
            {
                out << (first ? "" : ",") << int (n) << ":" << int (a);
                first = false;
            }
        if (first)
            out << "none";
        return out.str();
    }
    if (verb == "step")
    {
        uint64_t n = 0;
        // A negative count wraps to a huge unsigned number when read, so the upper limit refuses
        // it as well.
        if (!(in >> n) || n > 80000)
            return "error bad count";
        if (!impl->stepped)
            return "error the clock runs in real time";
        // The answer gives the bus frame reached after the steps, not the number of steps made.
        impl->bus->step (n);
        return "frame " + std::to_string (impl->bus->frame());
    }
    if (verb == "dbgcount")
    {
        std::string text;
        std::getline (in, text);
        // Drops only the blank that separates the command from its text. Any further blanks belong
        // to the text searched for.
        if (!text.empty() && text[0] == ' ')
            text.erase (0, 1);
        return std::to_string (kernel::sim::countDebugLines (text));
    }
    if (verb == "clients")
        return std::to_string (clientCount());
    if (verb == "kstats")
    {
        // What the kernel holds right now; a test compares it with a baseline after attach/detach cycles.
        std::ostringstream out;
        out << "pool_blocks=" << kernel::sim::poolLiveBlocks().size() << " pool_bytes=" << kernel::sim::poolLiveBytes()
            << " irps=" << kernel::sim::liveIrpCount() << " threads=" << kernel::sim::liveSystemThreadCount()
            << " handles=" << kernel::sim::liveHandleCount() << " devices=" << kernel::sim::liveDeviceObjectCount()
            << " mappings=" << kernel::sim::userMappingCount() << " lent_views=" << kernel::sim::lentViewCount();
        return out.str();
    }
    if (verb == "quit")
    {
        // A lone "quit" from a client is answered in Impl::handle and does not come here, so this
        // serves direct callers of control().
        stop();
        return "ok";
    }
    return "error unknown command";
}

// "audio PORT": the instrument's check of its audio output and its latency answers; "audio PORT reset"
// starts the counts again.
std::string DeviceHost::audioCommand (std::istream& in)
{
    // Called by control() with controlMutex held and the stream just past the verb, so it reads
    // and checks the port itself.
    int port;
    if (!(in >> port) || !impl->instruments.count (port))
        return "error no such port";
    auto& instrument = *impl->instruments[port];
    std::string extra;
    if (in >> extra)
    {
        if (extra == "edges")
        {
            // The frame-stamped check: "out" and "in" edges as position@busframe, the output's with the
            // bus frame its transfer was submitted in as position@busframe/submitted.
            const auto e = instrument.edgeStamps();
            std::ostringstream out;
            out << "out";
            for (const auto& stamp : e.output)
                out << " " << stamp.position << "@" << stamp.busFrame << "/" << stamp.submittedBusFrame;
            out << " in";
            for (const auto& stamp : e.input)
                out << " " << stamp.position << "@" << stamp.busFrame;
            return out.str();
        }
        if (extra != "reset")
            return "error audio takes a port and optionally reset";
        instrument.resetOutputCheck();
        return "ok";
    }
    const auto c = instrument.audioCheck();
    const auto s = instrument.signal();
    std::ostringstream out;
    out << "packets " << c.packets << " frames " << c.frames << " verified " << c.verified << " silent " << c.silent << " breaks "
        << c.breaks << " bad " << c.badSamples << " countbreaks " << c.countBreaks << " headers " << c.headerErrors << " markers "
        << s.markers << " pulses " << s.pulses;
    return out.str();
}

namespace
{
// The signal handler's only way to the host. It is set before the handlers are installed and
// cleared before the host is destroyed, so a late signal finds null and does nothing.
std::atomic<DeviceHost*> gHost { nullptr };
void onSignal (int)
{
    if (DeviceHost* h = gHost.load())
        h->stop();
}
} // namespace

// Returns 0 after a normal run, 1 when the host cannot start, 2 for bad arguments and 3 when a bug
// check was recorded. Leaked pool blocks are reported but do not change the result.
int devhostMain (int argc, char** argv, std::vector<DriverSlot> drivers)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        // An option that needs a value but comes last fails this test and ends in the usage text.
        if (a == "--socket" && i + 1 < argc)
            options.socketPath = argv[++i];
        else if (a == "--instrument" && i + 1 < argc)
            options.instruments.push_back (argv[++i]);
        else if (a == "--stepped")
            options.stepped = true;
        else
        {
            std::fprintf (stderr, "usage: tandemlink-devhost [--socket PATH] [--instrument NAME[,uid=HEX][,bcd=HEX]]... [--stepped]\n");
            return 2;
        }
    }
    // Whatever the drivers allocate from here on is given back by the time they are unloaded.
    const uint64_t poolMark = kernel::sim::poolMark();
    const uint64_t bugCheckMark = kernel::sim::bugCheckMark();
    {
        // The inner block ends the host's life before the reports below. Its destructor unloads
        // the drivers, and blocks they free while unloading must not count as leaks.
        DeviceHost host (std::move (drivers));
        std::string error;
        gHost = &host;
        std::signal (SIGTERM, onSignal);
        std::signal (SIGINT, onSignal);
        // Writing to a socket whose other end has gone then returns an error and does not end the
        // process.
        std::signal (SIGPIPE, SIG_IGN);
        if (!host.start (options, &error))
        {
            std::fprintf (stderr, "tandemlink-devhost: %s\n", error.c_str());
            gHost = nullptr;
            return 1;
        }
        // Printed once the socket listens and the instruments are attached, so a program waiting
        // for this line can connect at once. The flush matters when standard output is a pipe,
        // which is buffered in blocks.
        std::printf ("tandemlink-devhost: ready\n");
        std::fflush (stdout);
        host.run();
        gHost = nullptr;
    }
    // The host is gone with its devices and drivers: every block still live leaked, one line each on
    // standard error.
    kernel::sim::setDebugEcho (true);
    const size_t leaks = kernel::sim::reportPoolLeaks (poolMark).size();
    if (leaks)
        std::fprintf (stderr, "tandemlink-devhost: %zu pool blocks left at quit\n", leaks);
    // A bug check would have stopped a real machine: the run fails, whatever came after it.
    const size_t bugChecks = kernel::sim::reportBugChecks (bugCheckMark).size();
    if (bugChecks)
    {
        std::fprintf (stderr, "tandemlink-devhost: %zu bug checks while the drivers were loaded\n", bugChecks);
        return 3;
    }
    return 0;
}

} // namespace devhost
