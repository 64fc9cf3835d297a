// tl_test_world: runs one test program in a world of its own.
//
//   tl_test_world [--display] [--expect-failure] <program> [args...]   run it; exit with its status
//   tl_test_world --probe                                                exit 0 when a private network is available, else 1
//
// The world: a fresh folder as HOME with its own XDG config, cache, config-dirs and runtime folders
// (the registry stand-in follows the config folder, so TANDEMLINK_REGISTRY_DIR is cleared), and, where
// the machine allows it, a network namespace of its own with loopback up, so fixed ports (the engine's
// 46000, the slaves' ports) are private to the program. TL_NETNS=1 tells the program it has one;
// TL_TEST_WORLD names the folder. The folder is removed when the program passes and kept, with a line
// naming it, when it fails. With --display the program gets a virtual X server of its own (Xvfb, which
// picks a free display number itself), so windows, pointer and keyboard focus meet no other test;
// in a mount namespace its socket folder and keymap folder are the world's own.
// Where the machine allows a mount namespace, the program gets a /dev/shm of its own too: named shared
// memory and semaphores (TL...) that it leaves behind fail it, naming them, and another program's
// objects are never counted as its own. /tmp is held to the same rule: in a mount namespace the program
// gets a /tmp of its own that still shows what the machine's held when the world began; without one,
// what is new in the machine's /tmp after the program is its own only when no other world ran beside it.
// TMPDIR points at a folder inside the world: what the program leaves there fails it, named, whatever
// TMPDIR the caller set. Processes the program leaves running end before the world goes.
// With --expect-failure the program is to fail (a case of bad input): exiting with a status other
// than 0 passes, and its world goes as after a pass; exiting with 0, or ending by a signal, fails, and
// so does a program that cannot be run at all.
// Every process of the program writes its sanitizer reports (address, undefined-behaviour and thread
// sanitizers) into one folder of the world (log_path in their options); a report fails the program,
// naming the file and its first frames, also when the process that wrote it was a helper whose exit
// status nobody reads. Where TL_SANITIZER_REPORTS names a folder, every report is copied there too, so
// that a run which retries a failed program still sees that it reported.
#include "support/TempPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
bool writeFile (const char* path, const std::string& text)
{
    const int fd = ::open (path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write (fd, text.data(), text.size()) == ssize_t (text.size());
    ::close (fd);
    return ok;
}

bool loopbackUp()
{
    const int fd = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ifreq req {};
    std::strncpy (req.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl (fd, SIOCGIFFLAGS, &req) == 0;
    if (ok)
    {
        req.ifr_flags |= IFF_UP | IFF_RUNNING;
        ok = ::ioctl (fd, SIOCSIFFLAGS, &req) == 0;
    }
    ::close (fd);
    return ok;
}

// The new network namespace's loopback, up. Outgoing connections take their local ports above the
// engine's fixed ones (46000 and its slaves' 46010, 46020, ...): Linux's default range begins at
// 32768, and a client that got 46010 would keep a slave from listening there. The range belongs to
// the network namespace.
bool setUpPrivateNetwork()
{
    if (!loopbackUp())
        return false;
    writeFile ("/proc/sys/net/ipv4/ip_local_port_range", "50000 60999\n");
    return true;
}

// A network namespace of this process's own. Root keeps its privileges in a plain network namespace;
// anyone else enters a user namespace that maps only its own ids (so file permissions read as before).
bool enterPrivateNetwork()
{
    if (const char* off = std::getenv ("TL_NO_NETNS"); off != nullptr && *off != '\0' && *off != '0')
        return false;
    if (::geteuid() == 0)
        return ::unshare (CLONE_NEWNET) == 0 && setUpPrivateNetwork();
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare (CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    if (!writeFile ("/proc/self/uid_map", std::to_string (uid) + " " + std::to_string (uid) + " 1\n"))
        return false;
    writeFile ("/proc/self/setgroups", "deny"); // absent on old kernels; the gid map then needs no deny
    if (!writeFile ("/proc/self/gid_map", std::to_string (gid) + " " + std::to_string (gid) + " 1\n"))
        return false;
    return setUpPrivateNetwork();
}

// A /dev/shm of this process's own: a fresh tmpfs in a mount namespace whose mounts do not travel back.
// Needs root, or the user namespace enterPrivateNetwork made.
bool enterPrivateSharedMemory()
{
    if (::unshare (CLONE_NEWNS) != 0)
        return false;
    if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount ("tl_test_world", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

// Named objects of the system in /dev/shm: shared memory "TL..." and semaphores "sem.TL...".
std::vector<std::string> namedObjects()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm", ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind ("TL", 0) == 0 || name.rfind ("sem.TL", 0) == 0)
            names.push_back (name);
    }
    std::sort (names.begin(), names.end());
    return names;
}

// The top-level entries of a folder, by name, with their inodes.
std::map<std::string, ino_t> entriesOf (const char* folder)
{
    std::map<std::string, ino_t> entries;
    if (DIR* dir = ::opendir (folder))
    {
        while (const dirent* e = ::readdir (dir))
            if (std::strcmp (e->d_name, ".") != 0 && std::strcmp (e->d_name, "..") != 0)
                entries.emplace (e->d_name, e->d_ino);
        ::closedir (dir);
    }
    return entries;
}

// A /tmp of this world's own: a fresh tmpfs on which every entry the machine's /tmp holds now is
// bound at its own name (the run's TMPDIR, this world's folder, the display's socket folder, a
// checkout kept there), so the program finds them as before, while whatever it makes at the top of
// /tmp stays in this world. `own` receives the names the world put there. Only in the mount namespace
// enterPrivateSharedMemory made.
bool enterPrivateTmp (std::set<std::string>& own)
{
    const int machine = ::open ("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (machine < 0)
        return false;
    struct stat st
    {
    };
    const auto entries = entriesOf ("/tmp");
    char mode[32];
    std::snprintf (mode, sizeof mode, "mode=%o", ::fstat (machine, &st) == 0 ? unsigned (st.st_mode & 07777) : 01777u);
    if (::mount ("tl_test_world", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, mode) != 0)
    {
        ::close (machine);
        return false;
    }
    const std::string through = "/proc/self/fd/" + std::to_string (machine) + "/";
    for (const auto& entry : entries)
    {
        const std::string& name = entry.first;
        const std::string inside = "/tmp/" + name;
        struct stat e
        {
        };
        if (::fstatat (machine, name.c_str(), &e, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        own.insert (name);
        if (S_ISLNK (e.st_mode))
        {
            std::vector<char> target (size_t (e.st_size > 0 ? e.st_size : 4095) + 1);
            const ssize_t n = ::readlinkat (machine, name.c_str(), target.data(), target.size() - 1);
            if (n > 0)
                ::symlink (std::string (target.data(), size_t (n)).c_str(), inside.c_str());
            continue;
        }
        const bool folder = S_ISDIR (e.st_mode);
        bool point = false;
        if (folder)
            point = ::mkdir (inside.c_str(), 0700) == 0;
        else if (const int fd = ::open (inside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); fd >= 0)
        {
            ::close (fd);
            point = true;
        }
        if (point && ::mount ((through + name).c_str(), inside.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
            folder ? ::rmdir (inside.c_str()) : ::unlink (inside.c_str());
    }
    ::close (machine);
    return true;
}

// What is left at the top of the world's own /tmp: what is there beside the names the world put there.
std::vector<std::string> leftInPrivateTmp (const std::set<std::string>& own)
{
    std::vector<std::string> left;
    for (const auto& entry : entriesOf ("/tmp"))
        if (own.count (entry.first) == 0)
            left.push_back (entry.first);
    return left;
}

// Other test worlds of this user running now (their launchers), by pid.
std::set<pid_t> otherWorlds()
{
    std::set<pid_t> worlds;
    const std::string self = std::to_string (::getpid());
    for (const auto& entry : entriesOf ("/proc"))
    {
        struct stat st
        {
        };
        if (entry.first.find_first_not_of ("0123456789") != std::string::npos || entry.first == self ||
            ::stat (("/proc/" + entry.first).c_str(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        char comm[32] = {};
        const int fd = ::open (("/proc/" + entry.first + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t n = ::read (fd, comm, sizeof comm - 1);
        ::close (fd);
        if (n > 0 && std::strncmp (comm, "tl_test_world\n", 14) == 0)
            worlds.insert (pid_t (std::stol (entry.first)));
    }
    return worlds;
}

// The paths running processes hold: their open files, their working folders and the paths of the
// Unix sockets bound.
std::vector<std::string> heldPaths()
{
    std::vector<std::string> held;
    char target[4096];
    for (const auto& entry : entriesOf ("/proc"))
    {
        if (entry.first.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        const std::string proc = "/proc/" + entry.first;
        if (const ssize_t n = ::readlink ((proc + "/cwd").c_str(), target, sizeof target); n > 0)
            held.emplace_back (target, size_t (n));
        for (const auto& fd : entriesOf ((proc + "/fd").c_str()))
            if (const ssize_t n = ::readlink ((proc + "/fd/" + fd.first).c_str(), target, sizeof target); n > 0)
                held.emplace_back (target, size_t (n));
    }
    if (FILE* unix = std::fopen ("/proc/net/unix", "re"))
    {
        char line[4096];
        while (std::fgets (line, sizeof line, unix) != nullptr)
            if (const char* path = std::strstr (line, " /"))
                held.emplace_back (path + 1, std::strcspn (path + 1, "\n"));
        std::fclose (unix);
    }
    return held;
}

// Without a /tmp of its own: what the machine's /tmp holds now that it did not before the program,
// of this user and held by no running process (another program still at work); entries made again
// under an old name count as new.
std::vector<std::string> newInMachineTmp (const std::map<std::string, ino_t>& before)
{
    std::vector<std::string> fresh;
    for (const auto& [name, inode] : entriesOf ("/tmp"))
    {
        const auto old = before.find (name);
        struct stat st
        {
        };
        if ((old != before.end() && old->second == inode) || ::lstat (("/tmp/" + name).c_str(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        fresh.push_back (name);
    }
    if (fresh.empty())
        return fresh;
    const auto held = heldPaths();
    std::vector<std::string> left;
    for (const auto& name : fresh)
    {
        const std::string path = "/tmp/" + name;
        const bool inUse =
            std::any_of (held.begin(), held.end(),
                         [&] (const std::string& h)
                         { return h.compare (0, path.size(), path) == 0 && (h.size() == path.size() || h[path.size()] == '/'); });
        if (!inUse)
            left.push_back (name);
    }
    return left;
}

std::string joined (const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += " " + name;
    return text;
}

std::filesystem::path makeWorld()
{
    std::string pattern = tltest::temporaryPath ("tl_world_XXXXXX");
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};
    const std::filesystem::path root (pattern);
    std::error_code ec;
    for (const char* sub : { "home/.config", "home/.cache", "home/.local/share", "common", "run", "tmp", "sanitizer" })
        std::filesystem::create_directories (root / sub, ec);
    ::chmod ((root / "run").c_str(), 0700);
    return ec ? std::filesystem::path {} : root;
}

// Sends every sanitizer's reports to files in `folder` (log_path=<folder>/report, which each process
// suffixes with its pid), after whatever options the caller gave. A path the options cannot carry
// (a separator in it) leaves the options as they are.
void sendSanitizerReportsTo (const std::filesystem::path& folder)
{
    const std::string path = (folder / "report").string();
    if (path.find_first_of (" \t\n:,\"'") != std::string::npos)
    {
        std::fprintf (stderr, "tl_test_world: sanitizer reports stay on standard error: %s cannot be a log path\n", path.c_str());
        return;
    }
    for (const char* name : { "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS" })
    {
        const char* given = std::getenv (name);
        std::string options = given != nullptr ? given : "";
        if (!options.empty())
            options += ":";
        ::setenv (name, (options + "log_path=" + path).c_str(), 1);
    }
}

// The first lines of a sanitizer report worth naming: its headline, what each access or block is and
// the first three frames of each stack, at most `maxLines` in all.
std::vector<std::string> reportSummary (const std::filesystem::path& file, size_t maxLines)
{
    std::vector<std::string> lines;
    FILE* in = std::fopen (file.c_str(), "re");
    if (in == nullptr)
        return lines;
    char buffer[1024];
    int framesOfStack = 0;
    while (lines.size() < maxLines && std::fgets (buffer, sizeof buffer, in) != nullptr)
    {
        std::string line (buffer, std::strcspn (buffer, "\n"));
        const size_t first = line.find_first_not_of (' ');
        if (first == std::string::npos || (line.compare (first, 2, "==") == 0 && line.find ("Sanitizer") == std::string::npos))
            continue;
        if (line.compare (first, 1, "#") == 0)
        {
            if (line.compare (first, 2, "#0") == 0)
                framesOfStack = 0;
            if (++framesOfStack > 3)
                continue;
        }
        lines.push_back (line);
    }
    std::fclose (in);
    return lines;
}

// The reports the program's processes wrote into `folder`, each named with its first frames; copied to
// TL_SANITIZER_REPORTS when that is set. The names of the reports found.
std::vector<std::string> sanitizerReports (const std::filesystem::path& folder, const char* program)
{
    std::vector<std::string> reports;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator (folder, ec))
        if (entry.is_regular_file (ec) && entry.file_size (ec) > 0)
            reports.push_back (entry.path().string());
    std::sort (reports.begin(), reports.end());
    const char* collect = std::getenv ("TL_SANITIZER_REPORTS");
    for (const auto& report : reports)
    {
        std::fprintf (stderr, "tl_test_world: %s: a process wrote a sanitizer report, %s:\n", program, report.c_str());
        for (const auto& line : reportSummary (report, 24))
            std::fprintf (stderr, "  %s\n", line.c_str());
        if (collect != nullptr && *collect == '/')
        {
            const std::filesystem::path into (collect);
            std::filesystem::create_directories (into, ec);
            const std::string name = std::filesystem::path (program).filename().string() + "." + folder.parent_path().filename().string() +
                                     "." + std::filesystem::path (report).filename().string();
            std::filesystem::copy_file (report, into / name, std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    return reports;
}

// What is left in a folder: its entries' names, sorted.
std::vector<std::string> leftIn (const std::filesystem::path& folder)
{
    std::vector<std::string> left;
    for (const auto& entry : entriesOf (folder.c_str()))
        left.push_back (entry.first);
    return left;
}

// The program while signals the launcher takes are passed on to it: cleared before it is reaped, as
// its number may then be given to another process.
std::atomic<pid_t> child { -1 };
static_assert (std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// In a network namespace of its own every world's server takes display 0 (its listening socket is
// private there), but the socket's path and the compiled keymap Xvfb writes for its display
// (/var/lib/xkb/server-0.xkm) are shared: two servers starting side by side clobber each other's
// keymap and one of them fails, and a server's exit removes another's socket path (or that of the
// machine's own display 0). In a mount namespace both folders get a tmpfs of this world's own.
std::vector<std::string> privateDisplayFolders()
{
    std::vector<std::string> mounted;
    for (const auto& [folder, mode] : { std::pair<const char*, const char*> { "/tmp/.X11-unix", "mode=1777" },
                                        std::pair<const char*, const char*> { "/var/lib/xkb", "mode=0755" } })
    {
        std::error_code ec;
        if (!std::filesystem::is_directory (folder, ec))
            continue;
        if (::mount ("tl_test_world", folder, "tmpfs", MS_NOSUID | MS_NODEV, mode) == 0)
            mounted.push_back (folder);
    }
    return mounted;
}

// One start of Xvfb: its pid once it takes connections, its display number in `number`; -1 when it
// does not start.
pid_t startServer (std::string& number)
{
    int fds[2];
    if (::pipe2 (fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t parent = ::getpid();
    const pid_t server = ::fork();
    if (server == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit (127);
        ::close (fds[0]);
        const int fd = ::fcntl (fds[1], F_DUPFD, 3); // without close-on-exec, for the server
        const int quiet = ::open ("/dev/null", O_WRONLY);
        if (quiet >= 0)
        {
            ::dup2 (quiet, 1);
            ::dup2 (quiet, 2);
        }
        const std::string displayFd = std::to_string (fd);
        ::execlp ("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
                  (char*) nullptr);
        ::_exit (127);
    }
    ::close (fds[1]);
    if (server < 0)
    {
        ::close (fds[0]);
        return -1;
    }
    // The server writes its display number once it takes connections; a server that does not start
    // within 20 s is given up.
    number.clear();
    pollfd ready { fds[0], POLLIN, 0 };
    char c;
    while (::poll (&ready, 1, 20000) == 1 && ::read (fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close (fds[0]);
    if (number.empty())
    {
        ::kill (server, SIGKILL);
        ::waitpid (server, nullptr, 0);
        return -1;
    }
    return server;
}

// A virtual X server of this world's own: its pid, and DISPLAY set. Nothing when Xvfb is missing or
// does not start in three tries (the inherited DISPLAY stays, and the folders it names are the
// machine's again).
pid_t startDisplay (bool privateMounts)
{
    const auto mounted = privateMounts ? privateDisplayFolders() : std::vector<std::string> {};
    std::string number;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (const pid_t server = startServer (number); server > 0)
        {
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
            ::unsetenv ("XAUTHORITY");
            return server;
        }
    }
    std::fprintf (stderr, "tl_test_world: no virtual X server started; the program keeps DISPLAY\n");
    for (const auto& folder : mounted)
        ::umount2 (folder.c_str(), MNT_DETACH);
    return -1;
}

// Ends the world's X server. Its SIGTERM handler only marks the server to end, which it checks just
// before it waits for its clients: a signal that comes between the check and the wait (as it may while
// the server handles the program's own disconnection) is seen only when the wait ends, up to ten
// minutes later. So the signal is sent again every 200 ms until the server is gone, and after 5 s it
// is killed.
void stopDisplay (pid_t server)
{
    for (int step = 0; step < 500; ++step)
    {
        if (step % 20 == 0)
            ::kill (server, SIGTERM);
        if (::waitpid (server, nullptr, WNOHANG) == server)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ::kill (server, SIGKILL);
    ::waitpid (server, nullptr, 0);
}

// This launcher's child processes, from /proc (the field after the command's closing parenthesis and
// the state is the parent's id).
std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> children;
    const pid_t self = ::getpid();
    for (const auto& entry : entriesOf ("/proc"))
    {
        if (entry.first.find_first_not_of ("0123456789") != std::string::npos)
            continue;
        FILE* stat = std::fopen (("/proc/" + entry.first + "/stat").c_str(), "r");
        if (stat == nullptr)
            continue;
        char line[1024] = {};
        const size_t n = std::fread (line, 1, sizeof line - 1, stat);
        std::fclose (stat);
        line[n] = '\0';
        const char* close = std::strrchr (line, ')');
        char state = 0;
        int parent = 0;
        if (close != nullptr && std::sscanf (close + 1, " %c %d", &state, &parent) == 2 && parent == self)
            children.push_back ((pid_t) std::stol (entry.first));
    }
    return children;
}

// Processes the program started and left running (a settings query the framework stopped waiting
// for, a test's helper) may still write into the world after the program ends: orphaned, they are
// this launcher's children (it is their subreaper). They get up to 3 s to end, and are then killed,
// before the world is checked and removed.
void endLeftProcesses()
{
    const auto graceEnd = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    const auto killEnd = graceEnd + std::chrono::seconds (5);
    for (;;)
    {
        const pid_t done = ::waitpid (-1, nullptr, WNOHANG);
        if (done > 0 || (done < 0 && errno == EINTR))
            continue;
        if (done < 0)
            return; // none left
        const auto now = std::chrono::steady_clock::now();
        if (now >= killEnd)
            return;
        if (now >= graceEnd)
            for (const pid_t left : childProcesses())
                ::kill (left, SIGKILL);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

void forward (int sig)
{
    if (const pid_t program = child; program > 0)
        ::kill (program, sig);
}

// Whether the program has ended (waited for when `block`), and then its status. It is reaped only once
// `child` no longer names it: till then a signal passed on reaches the program or its zombie.
bool programEnded (pid_t program, int& status, bool block)
{
    for (;;)
    {
        siginfo_t info {};
        if (::waitid (P_PID, id_t (program), &info, WEXITED | WNOWAIT | (block ? 0 : WNOHANG)) == 0)
        {
            if (info.si_pid == 0)
                return false;
            break;
        }
        if (errno != EINTR)
            break; // nothing to wait for
    }
    child = -1;
    while (::waitpid (program, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::strcmp (argv[1], "--probe") == 0)
        return enterPrivateNetwork() ? 0 : 1;
    bool ownDisplay = false, expectFailure = false;
    for (; argc > 1; --argc, ++argv)
    {
        if (std::strcmp (argv[1], "--display") == 0)
            ownDisplay = true;
        else if (std::strcmp (argv[1], "--expect-failure") == 0)
            expectFailure = true;
        else
            break;
    }
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: tl_test_world [--display] [--expect-failure] <program> [args...] | --probe\n");
        return 2;
    }

    const std::filesystem::path world = makeWorld();
    if (world.empty())
    {
        std::fprintf (stderr, "tl_test_world: cannot create a test folder: %s\n", std::strerror (errno));
        return 2;
    }
    // The folder that holds the world, as the machine has it: where the world is a bound entry of
    // this world's own /tmp (TMPDIR unset), it is removed through the machine's folder.
    const int worldParent = ::open (world.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const auto home = world / "home";
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv ("XDG_CONFIG_DIRS", (world / "common").c_str(), 1);
    ::setenv ("XDG_RUNTIME_DIR", (world / "run").c_str(), 1);
    ::setenv ("TL_TEST_WORLD", world.c_str(), 1);
    ::setenv ("TMPDIR", (world / "tmp").c_str(), 1);
    sendSanitizerReportsTo (world / "sanitizer");
    ::unsetenv ("TANDEMLINK_REGISTRY_DIR");
    ::unsetenv ("TANDEMLINK_DEVHOST_SOCKET");
    const bool privateNetwork = enterPrivateNetwork();
    if (privateNetwork)
        ::setenv ("TL_NETNS", "1", 1);
    else
        ::unsetenv ("TL_NETNS");
    const bool privateSharedMemory = (privateNetwork || ::geteuid() == 0) && enterPrivateSharedMemory();
    std::set<std::string> ownInTmp;
    const bool privateTmp = privateSharedMemory && enterPrivateTmp (ownInTmp);
    if (privateTmp && ownDisplay && ::mkdir ("/tmp/.X11-unix", 01777) == 0)
    {
        ::chmod ("/tmp/.X11-unix", 01777);
        ownInTmp.insert (".X11-unix");
    }

    const pid_t display = ownDisplay ? startDisplay (privateSharedMemory) : -1;
    if (display > 0)
        ownInTmp.insert (".X" + std::string (std::getenv ("DISPLAY") + 1) + "-lock"); // the server's own lock
    const auto machineTmpBefore = privateTmp ? std::map<std::string, ino_t> {} : entriesOf ("/tmp");
    auto worldsBeside = privateTmp ? std::set<pid_t> {} : otherWorlds();

    // A program that cannot be run says so through this pipe, which closes unwritten when it starts:
    // its 127 is then the launcher's own, not the program's.
    int execFailed[2];
    if (::pipe2 (execFailed, O_CLOEXEC) != 0)
    {
        std::fprintf (stderr, "tl_test_world: pipe: %s\n", std::strerror (errno));
        return 2;
    }
    const pid_t parent = ::getpid();
    ::prctl (PR_SET_CHILD_SUBREAPER, 1);
    const pid_t program = ::fork();
    if (program < 0)
    {
        std::fprintf (stderr, "tl_test_world: fork: %s\n", std::strerror (errno));
        return 2;
    }
    if (program == 0)
    {
        // The program goes with the launcher, also when a time-out kills the launcher.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit (127);
        ::execvp (argv[1], argv + 1);
        const int error = errno;
        std::fprintf (stderr, "tl_test_world: cannot run %s: %s\n", argv[1], std::strerror (error));
        if (::write (execFailed[1], &error, sizeof error) < 0)
        {
        }
        ::_exit (127);
    }
    ::close (execFailed[1]);
    child = program;
    for (int sig : { SIGTERM, SIGINT, SIGHUP, SIGQUIT })
        ::signal (sig, forward);
    int execError = 0;
    ssize_t execReport;
    while ((execReport = ::read (execFailed[0], &execError, sizeof execError)) < 0 && errno == EINTR)
    {
    }
    ::close (execFailed[0]);
    const bool started = execReport <= 0;

    int status = 0;
    bool ended = false;
    // Without a /tmp of its own: whether another world runs beside this one, also one that comes and
    // goes while the program runs. One seen is enough.
    while (!privateTmp && worldsBeside.empty())
    {
        if ((ended = programEnded (program, status, false)))
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        worldsBeside = otherWorlds();
    }
    if (!ended)
        programEnded (program, status, true);
    int code = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    if (!started)
        code = 127; // a failure of the world, also where the program was to fail
    else if (expectFailure && WIFEXITED (status))
    {
        if (code == 0)
        {
            std::fprintf (stderr, "tl_test_world: %s exited with 0, but was to fail\n", argv[1]);
            code = 1;
        }
        else
        {
            code = 0;
        }
    }
    if (display > 0)
        stopDisplay (display);
    endLeftProcesses();

    // What the program left in /dev/shm and at the top of /tmp; a process of its own still closing
    // down gets up to 5 s.
    std::vector<std::string> leftInShm, leftInTmp, leftInTmpdir;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (;;)
    {
        leftInShm = privateSharedMemory ? namedObjects() : std::vector<std::string> {};
        leftInTmpdir = leftIn (world / "tmp");
        leftInTmp = privateTmp ? leftInPrivateTmp (ownInTmp) : newInMachineTmp (machineTmpBefore);
        if (!privateTmp)
        {
            leftInTmp.erase (
                std::remove_if (leftInTmp.begin(), leftInTmp.end(), [&] (const std::string& name) { return ownInTmp.count (name) > 0; }),
                leftInTmp.end());
            if (worldsBeside.empty())
                worldsBeside = otherWorlds();
        }
        if ((leftInShm.empty() && leftInTmp.empty() && leftInTmpdir.empty()) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
    if (!leftInShm.empty())
    {
        std::fprintf (stderr, "tl_test_world: %s left named objects in /dev/shm:%s\n", argv[1], joined (leftInShm).c_str());
        if (code == 0)
            code = 1;
    }
    if (!leftInTmpdir.empty())
    {
        std::fprintf (stderr, "tl_test_world: %s left files in its TMPDIR (%s):%s\n", argv[1], (world / "tmp").c_str(),
                      joined (leftInTmpdir).c_str());
        if (code == 0)
            code = 1;
    }
    if (!sanitizerReports (world / "sanitizer", argv[1]).empty() && code == 0)
        code = 1;
    if (!leftInTmp.empty() && (privateTmp || worldsBeside.empty()))
    {
        std::fprintf (stderr, "tl_test_world: %s left files in /tmp:%s\n", argv[1], joined (leftInTmp).c_str());
        if (code == 0)
            code = 1;
    }
    else if (!leftInTmp.empty())
    {
        // Without a /tmp of its own, what another world made may be among them.
        std::fprintf (stderr, "tl_test_world: new in /tmp while %s ran beside other worlds, so not counted as its own:%s\n", argv[1],
                      joined (leftInTmp).c_str());
    }
    if (code == 0)
    {
        std::error_code ec;
        std::filesystem::remove_all (
            worldParent >= 0 ? "/proc/self/fd/" + std::to_string (worldParent) + "/" + world.filename().string() : world.string(), ec);
    }
    else
    {
        std::fprintf (stderr, "tl_test_world: %s exited with %d; its world is kept in %s\n", argv[1], code, world.c_str());
    }
    return code;
}
