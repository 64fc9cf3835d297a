// The named Mutex between this process and a forked second one.
#include "zqcore/userthread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

std::string uniqueName (const char* what) { return std::string ("tl-test-") + what + "-" + std::to_string (getpid()); }

bool shmFileExists (const std::string& name)
{
    struct stat st
    {
    };
    std::string path = "/dev/shm/tandemlink-" + std::to_string (getuid()) + "-mutex-";
    for (char c : name)
        path += (c == '-') ? std::string ("%2d") : std::string (1, c);
    return stat (path.c_str(), &st) == 0;
}

// A second process that runs `body` with a pipe to the test: it writes one byte per step it reached
// and reads one byte whenever it must wait for the test.
class Peer
{
public:
    template <typename Body>
    explicit Peer (Body body)
    {
        if (pipe (toTest) != 0 || pipe (toPeer) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close (toTest[0]);
            close (toPeer[1]);
            int code = body (*this);
            _exit (code);
        }
        close (toTest[1]);
        close (toPeer[0]);
    }
    ~Peer()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        close (toTest[0]);
        close (toPeer[1]);
    }
    // In the peer.
    void signal (char c) { (void) !write (toTest[1], &c, 1); }
    char await()
    {
        char c = 0;
        return read (toPeer[0], &c, 1) == 1 ? c : 0;
    }
    // In the test.
    char expect()
    {
        char c = 0;
        return read (toTest[0], &c, 1) == 1 ? c : 0;
    }
    void tell (char c) { (void) !write (toPeer[1], &c, 1); }
    int finish()
    {
        int status = 0;
        waitpid (pid, &status, 0);
        pid = -1;
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }
    void killHard()
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;

private:
    int toTest[2] = { -1, -1 };
    int toPeer[2] = { -1, -1 };
};

} // namespace

TEST (UserMutex, LockTimesOutInTheOtherProcessAndOneUnlockReleasesTwoLocks)
{
    std::string name = uniqueName ("lock");
    Peer peer (
        [&] (Peer& self)
        {
            Mutex m;
            if (!m.create (name.c_str(), false, false) || m.lock (-1) != 0 || m.lock (-1) != 0)
                return 1;
            self.signal ('L');
            self.await();
            m.unlock(); // one unlock for two locks: released
            self.signal ('U');
            self.await();
            return 0;
        });
    ASSERT_EQ (peer.expect(), 'L');
    Mutex m;
    ASSERT_TRUE (m.create (name.c_str(), false, false)); // opens the peer's mutex
    EXPECT_EQ (m.lock (30), 2);
    EXPECT_FALSE (m.tryLock());
    peer.tell ('u');
    ASSERT_EQ (peer.expect(), 'U');
    EXPECT_EQ (m.lock (2000), 0);
    EXPECT_TRUE (m.tryLock()); // the owner: at once
    m.unlock();
    peer.tell ('x');
    EXPECT_EQ (peer.finish(), 0);
}

TEST (UserMutex, FailIfExistsOnTheOthersNameGivesFalseAndNoHandle)
{
    std::string name = uniqueName ("exists");
    Peer peer (
        [&] (Peer& self)
        {
            Mutex m;
            if (!m.create (name.c_str(), true, true))
                return 1;
            self.signal ('C');
            self.await();
            return 0;
        });
    ASSERT_EQ (peer.expect(), 'C');
    Mutex m;
    EXPECT_FALSE (m.create (name.c_str(), false, true));
    EXPECT_FALSE (m.isOpen());
    EXPECT_TRUE (m.open (name.c_str()));
    EXPECT_EQ (m.lock (10), 2); // the peer created it owned
    peer.tell ('x');
    EXPECT_EQ (peer.finish(), 0);
    Mutex missing;
    EXPECT_FALSE (missing.open ((name + "-none").c_str()));
    EXPECT_EQ (missing.lock (0), 1);
}

TEST (UserMutex, AnOwnerKilledLeavesItAbandonedAndTheNameGoesWithTheLastHandle)
{
    std::string name = uniqueName ("killed");
    Peer peer (
        [&] (Peer& self)
        {
            Mutex m;
            if (!m.create (name.c_str(), false, false) || m.lock (-1) != 0)
                return 1;
            self.signal ('L');
            for (;;)
                pause();
        });
    ASSERT_EQ (peer.expect(), 'L');
    EXPECT_TRUE (shmFileExists (name));
    win32::HANDLE h = win32::OpenMutexA (win32::MUTEX_ALL_ACCESS, win32::FALSE_, name.c_str());
    ASSERT_NE (h, nullptr);
    EXPECT_EQ (win32::WaitForSingleObject (h, 0), win32::WAIT_TIMEOUT);
    peer.killHard();
    EXPECT_EQ (win32::WaitForSingleObject (h, 2000), win32::WAIT_ABANDONED);
    EXPECT_TRUE (win32::ReleaseMutex (h));
    Mutex m;
    ASSERT_TRUE (m.open (name.c_str()));
    EXPECT_EQ (m.lock (100), 0); // usable again
    m.unlock();
    m.close();
    win32::CloseHandle (h);
    EXPECT_FALSE (shmFileExists (name)); // the dead holder does not keep the name
    Mutex fresh;
    EXPECT_TRUE (fresh.create (name.c_str(), false, true)); // a new object, not the old one
}

// One Mutex shared by two threads of this process (as the device's mutex is by the caller's thread and
// the notification thread): each lock waits for the other thread's unlock, and the holder that locks
// again gets it at once.
TEST (UserMutex, TwoThreadsOfOneProcessTakeItInTurn)
{
    Mutex m;
    ASSERT_TRUE (m.create (uniqueName ("threads").c_str(), false, false));
    constexpr int kRounds = 2000;
    int inside = 0, most = 0; // under the mutex
    auto work = [&]
    {
        for (int i = 0; i < kRounds; ++i)
        {
            ASSERT_EQ (m.lock (-1), 0);
            ASSERT_EQ (m.lock (-1), 0);
            most = std::max (most, ++inside);
            --inside;
            m.unlock();
        }
    };
    std::thread other (work);
    work();
    other.join();
    EXPECT_EQ (most, 1);
    m.close();
}
