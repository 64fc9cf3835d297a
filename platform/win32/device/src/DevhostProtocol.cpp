#include "win32/DevhostProtocol.h"

#include <cerrno>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace devhost
{

bool sendMessage (int socket, const std::vector<uint8_t>& bytes, const int* fds, size_t fdCount)
{
    if (bytes.size() > kMaxMessage || fdCount > kMaxFds)
        return false;
    iovec iov { const_cast<uint8_t*> (bytes.data()), bytes.size() };
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * kMaxFds)];
    if (fdCount)
    {
        msg.msg_control = control;
        msg.msg_controllen = CMSG_SPACE (sizeof (int) * fdCount);
        cmsghdr* c = CMSG_FIRSTHDR (&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN (sizeof (int) * fdCount);
        std::memcpy (CMSG_DATA (c), fds, sizeof (int) * fdCount);
    }
    for (;;)
    {
        ssize_t n = sendmsg (socket, &msg, MSG_NOSIGNAL);
        if (n >= 0)
            return size_t (n) == bytes.size();
        if (errno != EINTR)
            return false;
    }
}

long receiveMessage (int socket, std::vector<uint8_t>& bytes, std::vector<win32::UniqueFd>& fds)
{
    bytes.resize (kMaxMessage);
    fds.clear();
    iovec iov { bytes.data(), bytes.size() };
    msghdr msg {};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas (cmsghdr) char control[CMSG_SPACE (sizeof (int) * kMaxFds)];
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do
    {
        n = recvmsg (socket, &msg, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR (&msg); c; c = CMSG_NXTHDR (&msg, c))
    {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
            continue;
        size_t count = (c->cmsg_len - CMSG_LEN (0)) / sizeof (int);
        const auto* data = reinterpret_cast<const int*> (CMSG_DATA (c));
        for (size_t i = 0; i < count; ++i)
        {
            int fd;
            std::memcpy (&fd, data + i, sizeof fd);
            fds.emplace_back (fd);
        }
    }
    if (msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC))
    {
        fds.clear();
        errno = EMSGSIZE;
        return -1;
    }
    bytes.resize (size_t (n));
    return n;
}

std::string socketPath()
{
    if (const char* p = std::getenv ("TANDEMLINK_DEVHOST_SOCKET"); p && *p)
        return p;
    const char* dir = std::getenv ("XDG_RUNTIME_DIR");
    return std::string (dir && *dir ? dir : "/tmp") + "/tandemlink-devhost.sock";
}

} // namespace devhost
