/*
 * Tests the memory block that the driver shares with client processes, and the file slots through
 * which a client maps it, gets notifications and has its audio thread woken. The DriverSM tests
 * create a QvDriverSM, and most take a KeFile slot from it and then play the client by entering
 * its process with ScopedProcess. Handles and mappings belong to that process, so the same call
 * made from elsewhere registers or maps nothing. The simulated kernel keeps its state between
 * tests, which is why the fixture clears it on both sides. The last test stands apart and covers
 * the reuse of a contiguous memory block.
 */
#include "QvDriverSM.h"

#include "kernel/Simulation.h"
#include "usbdriver/DispatchRequests.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace
{
// The process id that the tests use for the client; kClient + 1 serves as a foreign process.
constexpr uint32_t kClient = 4711;

struct DriverSM : ::testing::Test
{
    QvDriverSM* sm = nullptr;
    void SetUp() override
    {
        kernel::sim::clearDebugLines();
        sm = QvDriverSM::create();
        ASSERT_NE (sm, nullptr);
    }
    void TearDown() override
    {
        // Order matters: slots still open are closed while the block exists, then the block is
        // ended, and then whatever the client still has in handles and mappings is dropped.
        for (ULONG i = 0; i < QvDriverSM::kFiles; ++i)
            if (sm->slot (i)->mInUse)
            {
                // A slot may still have a mapping in the client, so the close runs as that
                // process.
                kernel::sim::ScopedProcess p (kClient);
                sm->fileClose (sm->slot (i));
            }
        QvDriverSM::term (sm);
        kernel::sim::closeProcessHandles (kClient);
        kernel::sim::dropUserMappings (kClient);
        // Taking the new mappings hands over their file descriptors, and the taker has to close
        // them.
        for (auto& m : kernel::sim::takeNewUserMappings (kClient))
            close (m.fd);
        kernel::sim::takeRemovedUserMappings (kClient);
    }
};

// Resolves a client's handle to its thread object, so that a test can read and set the priority
// directly. The lookup has to run inside the client process, where the handle is valid. The
// pointer is good until that handle is closed, which the fixture does in TearDown.
PKTHREAD threadOf (HANDLE token)
{
    kernel::sim::ScopedProcess p (kClient);
    PVOID object = nullptr;
    EXPECT_EQ (ObReferenceObjectByHandle (token, 0, *PsThreadType, UserMode, &object, nullptr), STATUS_SUCCESS);
    ObDereferenceObject (object); // the client's handle keeps it alive
    return static_cast<PKTHREAD> (object);
}
} // namespace

TEST_F (DriverSM, BlockHoldsTheVersionAndATwoChannelCaptureRing)
{
    EXPECT_EQ (sm->block()->mVersion, 2099602u);
    EXPECT_EQ (sm->captureRing().mChannels, 2u);
    EXPECT_EQ (sm->captureRing().mFrames, 16384u);
    EXPECT_EQ (sm->captureRing().mSampleRate, 44100u);
    EXPECT_EQ (sm->captureGeometry().frames, 16384u);
}

// The table holds 16 files; a seventeenth request gets null and a log line instead of a slot.
TEST_F (DriverSM, SixteenSlotsThenTheLowestFreedIsReused)
{
    KeFile* files[16];
    for (auto& f : files)
        ASSERT_NE (f = sm->fileCreate(), nullptr);
    EXPECT_EQ (sm->fileCreate(), nullptr);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("QvDriverSM::fileCreate -no free entries"));
    // Slot 9 is freed before slot 3, yet 3 is handed out first: the search goes by position, not
    // by the order of release.
    sm->fileClose (files[9]);
    sm->fileClose (files[3]);
    EXPECT_FALSE (sm->isDriverFile (files[3]));
    EXPECT_EQ (sm->fileCreate(), files[3]);
    EXPECT_EQ (sm->fileCreate(), files[9]);

    // A KeFile that does not lie in the table is not accepted as a driver file, and closing it is
    // logged.
    KeFile outside {};
    EXPECT_FALSE (sm->isDriverFile (&outside));
    sm->fileClose (&outside);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("QvDriverSM::fileClose file not found"));
}

TEST_F (DriverSM, MapRequests)
{
    KeFile* file = sm->fileCreate();
    struct Case
    {
        uint32_t type, size;
        NTSTATUS status;
        const char* log;
    };
    // The size must match exactly. 1577036 is 4 bytes short, and 1581056 is the right size rounded
    // up to whole 4096-byte pages (386 * 4096); both are refused.
    const Case refused[] = {
        { 1, 1577036, STATUS_INVALID_PARAMETER, "size mismatch pBuffer->mParam2:1577036 cSize:1577040" },
        { 1, 1581056, STATUS_INVALID_PARAMETER, "size mismatch pBuffer->mParam2:1581056 cSize:1577040" },
        { 2, 1577040, STATUS_INVALID_PARAMETER, "QvDriverSM::mapToUser - unknown memory type 2" },
    };
    kernel::sim::ScopedProcess p (kClient);
    for (const Case& c : refused)
    {
        // The result starts at 77, so the 0 expected below shows that a refusal clears it and the
        // client cannot take a stale number for an address.
        ZqIOCTL r { 24, 1, c.type, c.size, 77 };
        EXPECT_EQ (QvDriverSM::mapToUser (sm, file, &r), c.status);
        EXPECT_EQ (r.mResult, 0u);
        EXPECT_TRUE (kernel::sim::hasDebugLine (c.log)) << c.log;
    }
    // This request is valid in itself, so the refusals that use it come from the missing block or
    // the foreign file.
    ZqIOCTL r { 24, 1, 1, 1577040, 0 };
    KeFile outside {};
    EXPECT_EQ (QvDriverSM::mapToUser (nullptr, file, &r), STATUS_NO_SUCH_DEVICE);
    EXPECT_EQ (QvDriverSM::mapToUser (sm, &outside, &r), STATUS_NO_SUCH_FILE);
    EXPECT_EQ (QvDriverSM::mapToUser (sm, file, nullptr), STATUS_INVALID_PARAMETER);

    ASSERT_EQ (QvDriverSM::mapToUser (sm, file, &r), STATUS_SUCCESS);
    ASSERT_NE (r.mResult, 0u);
    EXPECT_EQ (kernel::sim::userMappingCount (kClient), 1u);

    // The client's view of the memory file holds the version word.
    auto fresh = kernel::sim::takeNewUserMappings (kClient);
    ASSERT_EQ (fresh.size(), 1u);
    const size_t page = size_t (sysconf (_SC_PAGESIZE));
    // mmap takes only page-aligned offsets, so the offset is rounded down and the remainder is
    // added to both the length and the read position. With 4096-byte pages, an offset of 5000
    // gives base 4096 and remainder 904.
    const size_t base = fresh[0].offset / page * page;
    void* view = mmap (nullptr, fresh[0].size + (fresh[0].offset - base), PROT_READ, MAP_SHARED, fresh[0].fd, off_t (base));
    ASSERT_NE (view, MAP_FAILED);
    uint32_t version = 0;
    std::memcpy (&version, static_cast<char*> (view) + (fresh[0].offset - base), 4);
    EXPECT_EQ (version, 2099602u);
    munmap (view, fresh[0].size + (fresh[0].offset - base));
    close (fresh[0].fd);

    // Mapping the same file again succeeds with the same result and makes no second view, so the
    // count stays at 1 and a single close is enough to undo it.
    ZqIOCTL again { 24, 1, 1, 1577040, 0 };
    EXPECT_EQ (QvDriverSM::mapToUser (sm, file, &again), STATUS_SUCCESS);
    EXPECT_EQ (again.mResult, r.mResult);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("QvDriverSM::mapToUser - already mapped"));
    EXPECT_EQ (kernel::sim::userMappingCount (kClient), 1u);

    // Closing the file takes the view away from the client and records the removal. The
    // ScopedProcess opened above is still in force here.
    sm->fileClose (file);
    EXPECT_EQ (kernel::sim::userMappingCount (kClient), 0u);
    EXPECT_EQ (kernel::sim::takeRemovedUserMappings (kClient).size(), 1u);
}

TEST_F (DriverSM, FailedMappingIsNotSuccess)
{
    KeFile* file = sm->fileCreate();
    ZqIOCTL r { 24, 1, 1, 1577040, 99 };
    // Without a client process the mapping cannot be made.
    EXPECT_EQ (QvDriverSM::mapToUser (sm, file, &r), STATUS_INSUFFICIENT_RESOURCES);
    EXPECT_EQ (r.mResult, 0u);
    // Both fields must be null after a failure, so that no half-made mapping is left behind in the
    // slot.
    EXPECT_EQ (file->mpUserMdl, nullptr);
    EXPECT_EQ (file->mpUserAddress, nullptr);
}

// Codes are combined with OR until they are taken, while the value is the latest one: 8 with 1 and
// then 16 with 2 leave code 24 and value 2. Each notice sets the registered event, hence two
// wake-ups.
TEST_F (DriverSM, NotificationsAccumulateAndWakeTheNotificationThread)
{
    KeFile* a = sm->fileCreate();
    KeFile* b = sm->fileCreate();
    std::atomic<int> woken { 0 };
    HANDLE thread = kernel::sim::createProcessThreadToken (kClient);
    HANDLE event = kernel::sim::createProcessEvent (kClient, SynchronizationEvent, [&] { ++woken; });
    {
        kernel::sim::ScopedProcess p (kClient);
        a->registerNotificationThread (thread, event);
    }
    sm->notifyFiles (8, 1);
    sm->notifyFiles (16, 2);
    EXPECT_EQ (woken.load(), 2);

    ZqIOCTL r { 24, 2, 0, 0, 0 };
    a->getNotificationCode (&r);
    // The value sits in the upper 32 bits and the code in the lower: 2 * 4294967296 + 24 =
    // 8589934616.
    EXPECT_EQ (r.mResult, (uint64_t (2) << 32) | 24);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("KeFile::getNotificationCode returned :24"));
    // Taking empties the slot, so a second read gives 0.
    a->getNotificationCode (&r);
    EXPECT_EQ (r.mResult, 0u);

    uint32_t out[2] = { 1, 1 };
    // The second file has no thread registered and still collected both notices. It keeps its own
    // copy, which the reads through the first file did not touch.
    b->takeNotification (out);
    EXPECT_EQ (out[0], 24u);
    EXPECT_EQ (out[1], 2u);
    b->takeNotification (out);
    EXPECT_EQ (out[0] | out[1], 0u);
    a->unregisterThreads();
}

// A stream start's rate stays with it until taken: a notice without a value that comes before the
// client takes them (a rename right after a restart, a repair) leaves it, so the client never reads
// the start with a rate of 0.
TEST_F (DriverSM, ANoticeWithoutAValueKeepsTheRateOfThePendingStreamStart)
{
    KeFile* file = sm->fileCreate();
    ZqIOCTL r { 24, 2, 0, 0, 0 };
    struct Case
    {
        const char* what;
        ULONG later;
    };
    for (const Case& c : { Case { "renamed", kNotifyNameChanged }, Case { "repaired", kNotifyStreamRepaired },
                           Case { "channel map", kNotifyChannelMapChanged } })
    {
        SCOPED_TRACE (c.what);
        sm->notifyFiles (kNotifyStreamStarted, 48000);
        sm->notifyFiles (c.later, 0);
        // Reading also empties the slot, so each case starts with nothing pending. For the rename
        // the result has 48000 in the upper half and both codes in the lower.
        file->getNotificationCode (&r);
        EXPECT_EQ (r.mResult, (uint64_t (48000) << 32) | kNotifyStreamStarted | c.later);
    }
    // Taken, the value goes with the code: a later notice carries none.
    sm->notifyFiles (kNotifyNameChanged, 0);
    file->getNotificationCode (&r);
    EXPECT_EQ (r.mResult, uint64_t (kNotifyNameChanged));
}

// Follows one thread's priority: 15 before registration, 31 while registered, raised again to 31
// when a signal finds it at 30, and back to 15 once unregistered.
TEST_F (DriverSM, AudioThreadBoostRevertAndReboost)
{
    KeFile* file = sm->fileCreate();
    HANDLE thread = kernel::sim::createProcessThreadToken (kClient);
    std::atomic<int> woken { 0 };
    HANDLE event = kernel::sim::createProcessEvent (kClient, SynchronizationEvent, [&] { ++woken; });
    PKTHREAD t = threadOf (thread);
    // A known starting value, so the return to 15 at the end can be told from a default.
    KeSetPriorityThread (t, 15);
    {
        kernel::sim::ScopedProcess p (kClient);
        file->registerAudioThread (thread, event);
        EXPECT_EQ (KeQueryPriorityThread (t), 31);
        // A second registration keeps the first.
        file->registerAudioThread (thread, event);
        EXPECT_TRUE (kernel::sim::hasDebugLine ("ClientCallbackInfo::registerClient already registered - exit"));
    }
    // Stands for something lowering the priority behind the driver's back; the next signal both
    // restores 31 and sets the event.
    KeSetPriorityThread (t, 30);
    file->signalAudioThread();
    EXPECT_EQ (KeQueryPriorityThread (t), 31);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("reboost from 30 to 31"));
    EXPECT_EQ (woken.load(), 1);

    {
        kernel::sim::ScopedProcess p (kClient);
        file->registerAudioThread (thread, nullptr); // a zero handle unregisters
    }
    // It returns to the priority from before the first registration. Had the repeated registration
    // saved the current value again, this would be 31.
    EXPECT_EQ (KeQueryPriorityThread (t), 15);
    EXPECT_EQ (file->mcAudioThread.mpThread, nullptr);
    // With the registration gone, a signal wakes nobody, and the count stays at 1.
    file->signalAudioThread();
    EXPECT_EQ (woken.load(), 1);
}

TEST_F (DriverSM, OtherProcessHandlesRegisterNothing)
{
    KeFile* file = sm->fileCreate();
    HANDLE thread = kernel::sim::createProcessThreadToken (kClient);
    HANDLE event = kernel::sim::createProcessEvent (kClient, SynchronizationEvent, nullptr);
    {
        // The handles were created for kClient and mean nothing in another process. Neither field
        // may be filled, or a later signal would act on half a registration.
        kernel::sim::ScopedProcess p (kClient + 1);
        file->registerAudioThread (thread, event);
    }
    EXPECT_EQ (file->mcAudioThread.mpThread, nullptr);
    EXPECT_EQ (file->mcAudioThread.mWow64Event, nullptr);
}

TEST (ContiguousMemory, KeepsABigEnoughBlock)
{
    ContiguousMemory m;
    void* first = m.allocate (8192);
    ASSERT_NE (first, nullptr);
    // A smaller request is served by the block already there, and mSize goes on telling its real
    // size, 8192, not the 1024 asked for.
    EXPECT_EQ (m.allocate (1024), first);
    EXPECT_EQ (m.mSize, 8192u);
    // By size the old block would do, but the caching asked for differs, and the recorded type has
    // to follow the request.
    EXPECT_NE (m.allocateSpecifyCache (~0ull, 1024, MmNonCached), nullptr);
    EXPECT_EQ (m.mCacheType, MmNonCached);
    // Freeing resets address, size and cache type together, so a later request cannot mistake the
    // released block for one that is big enough.
    m.free();
    EXPECT_EQ (m.mCacheType, MmCached);
    EXPECT_EQ (m.mSize, 0u);
    EXPECT_EQ (m.mpAddress, nullptr);
}
