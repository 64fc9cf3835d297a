// Published titles are abstract Unix datagram sockets named after the user and the title; a
// receiver thread per published window forwards each datagram to the window's queue.
#include "win32/RemoteWindows.h"

#include "ProcessState.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace win32
{
namespace
{
// Crosses between processes as raw bytes: 4 + 4 + 8 + 8 = 24 with no padding. Sender and receiver
// must agree on this layout and on kMagic, so changing either cuts off programs built with the old
// one.
struct Datagram
{
    uint32_t magic;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
};
constexpr uint32_t kMagic = 0x544C574D;
// In bytes. A longer title is refused, not shortened, so two long titles with the same beginning
// can't meet on one name.
constexpr size_t kMaxTitle = 80;

// Handles of found windows are small numbers of a table of socket names, tagged so they never
// collide with the handles of this process's windows.
constexpr uintptr_t kRemoteTag = uintptr_t (0x7E57) << 48;

// Made by PublishWindowTitle and owned by the table until WithdrawWindowTitle takes it out, joins
// the thread, closes the socket and deletes it.
struct Published
{
    int fd = -1;
    std::thread receiver;
};

struct Remote
{
    std::mutex lock;
    std::map<HWND, Published*> published;
    // Id to title. Entries stay after the window goes, so a handle found earlier works again once
    // its title is republished.
    std::map<uintptr_t, std::string> found;
    uintptr_t nextFound = 1;
};

Remote& remote()
{
    static Remote& r = detail::processShared<Remote> ("win32.window.remote");
    return r;
}

bool addressFor (const char* title, sockaddr_un& address, socklen_t& length)
{
    if (!title || std::strlen (title) > kMaxTitle)
        return false;
    std::memset (&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string name = "tandemlink-window-" + std::to_string (::getuid()) + "-" + title;
    // With uid 1000 the prefix takes 23 bytes, so an 80-byte title needs 104 with the leading NUL
    // and fits the 108 of Linux. A ten-digit uid would need 110 and is refused here.
    if (name.size() + 1 > sizeof address.sun_path)
        return false;
    std::memcpy (address.sun_path + 1, name.data(), name.size()); // abstract name: leading NUL
    // An abstract name has no terminator: every byte within the length belongs to it. Passing the
    // full structure size would name a different socket. For uid 1000 and "Mixer" the length is 2
    // + 1 + 28 = 31.
    length = socklen_t (offsetof (sockaddr_un, sun_path) + 1 + name.size());
    return true;
}

bool sendTo (const sockaddr_un& address, socklen_t length, const Datagram& d)
{
    const int fd = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // MSG_DONTWAIT keeps a poster from blocking on a receiver whose queue is full; that counts as
    // failure, as does a name nobody has bound.
    const bool ok = ::sendto (fd, &d, sizeof d, MSG_DONTWAIT, reinterpret_cast<const sockaddr*> (&address), length) == ssize_t (sizeof d);
    ::close (fd);
    return ok;
}
} // namespace

BOOL PublishWindowTitle (HWND window, const char* title)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!IsWindow (window) || !addressFor (title, address, length))
        return FALSE_;
    const int fd = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE_;
    const int on = 1;
    // Credentials are switched on before the name exists, so the kernel attaches the sender's uid
    // to every datagram that can arrive. The bind fails while another socket holds the name, which
    // keeps titles unique.
    if (::setsockopt (fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        ::bind (fd, reinterpret_cast<const sockaddr*> (&address), length) != 0)
    {
        ::close (fd);
        return FALSE_;
    }
    auto* p = new Published;
    p->fd = fd;
    p->receiver = std::thread (
        [fd, window]
        {
            for (;;)
            {
                Datagram d {};
                iovec part { &d, sizeof d };
                alignas (cmsghdr) char control[CMSG_SPACE (sizeof (ucred))];
                msghdr header {};
                header.msg_iov = &part;
                header.msg_iovlen = 1;
                header.msg_control = control;
                header.msg_controllen = sizeof control;
                const ssize_t n = ::recvmsg (fd, &header, 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                // Only whole messages of ours from processes of this user count.
                const cmsghdr* c = CMSG_FIRSTHDR (&header);
                ucred sender {};
                if (!c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_CREDENTIALS || c->cmsg_len < CMSG_LEN (sizeof sender))
                    continue;
                std::memcpy (&sender, CMSG_DATA (c), sizeof sender);
                if (sender.uid != ::getuid() || n != ssize_t (sizeof d) || d.magic != kMagic)
                    continue;
                if (d.message == WM_NULL && d.wParam == 0 && d.lParam == -1)
                    break; // withdrawn
                // Runs on the receiver thread; the window's procedure sees the message only when
                // its own thread takes it from the queue.
                PostMessageA (window, d.message, WPARAM (d.wParam), LPARAM (d.lParam));
            }
        });
    std::lock_guard<std::mutex> g (remote().lock);
    remote().published[window] = p;
    return TRUE_;
}

void WithdrawWindowTitle (HWND window)
{
    Published* p = nullptr;
    {
        std::lock_guard<std::mutex> g (remote().lock);
        auto it = remote().published.find (window);
        if (it == remote().published.end())
            return;
        p = it->second;
        // Erased under the lock, so of two concurrent calls only one gets the pointer. The join
        // below happens outside the lock.
        remote().published.erase (it);
    }
    ::shutdown (p->fd, SHUT_RDWR);
    sockaddr_un self {};
    socklen_t length = sizeof self;
    if (::getsockname (p->fd, reinterpret_cast<sockaddr*> (&self), &length) == 0)
        sendTo (self, length, Datagram { kMagic, WM_NULL, 0, -1 });
    // The descriptor is closed only after the thread has ended, else its number could be reused
    // while recvmsg still reads from it. Deleting a joinable thread would terminate the process.
    p->receiver.join();
    ::close (p->fd);
    delete p;
}

HWND FindWindowA (const char*, const char* title)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!addressFor (title, address, length))
        return nullptr;
    // The name is bound while its window is published; connecting tells whether it is.
    const int fd = ::socket (AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Connecting a datagram socket sends nothing, so the window's receiver doesn't notice the
    // probe.
    const bool bound = ::connect (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0;
    ::close (fd);
    if (!bound)
        return nullptr;
    std::lock_guard<std::mutex> g (remote().lock);
    // A title found before gives the same handle again, so handles can be compared. The first
    // title gets 0x7E57000000000001.
    for (auto& [id, name] : remote().found)
        if (name == title)
            return reinterpret_cast<HWND> (kRemoteTag | id);
    const uintptr_t id = remote().nextFound++;
    remote().found[id] = title;
    return reinterpret_cast<HWND> (kRemoteTag | id);
}

BOOL PostMessageToWindowA (HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const uintptr_t value = reinterpret_cast<uintptr_t> (window);
    // Untagged handles, including null and HWND_BROADCAST, keep PostMessageA's meaning.
    if ((value & (uintptr_t (0xFFFF) << 48)) != kRemoteTag)
        return PostMessageA (window, message, wParam, lParam);
    std::string title;
    {
        std::lock_guard<std::mutex> g (remote().lock);
        auto it = remote().found.find (value & ~(uintptr_t (0xFFFF) << 48));
        if (it == remote().found.end())
            return FALSE_;
        title = it->second;
    }
    sockaddr_un address;
    socklen_t length = 0;
    if (!addressFor (title.c_str(), address, length))
        return FALSE_;
    return sendTo (address, length, Datagram { kMagic, message, uint64_t (wParam), int64_t (lParam) }) ? TRUE_ : FALSE_;
}

} // namespace win32
