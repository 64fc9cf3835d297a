/*
 * Exercises the driver's utility classes and wrappers on a simulated kernel: a reference-counted
 * object list, a Unicode string of fixed capacity, a bounded byte reader, pool, handle and event
 * helpers, and shared client memory guarded by a use count. The simulation supplies raised
 * interrupt levels, forced failures, a manual clock and a record of bug checks, so refusals and
 * timeouts can be produced on demand. The shared memory tests follow one protocol: attach, lock,
 * unlock and terminate, where terminate has to wait for uses still held.
 */
#include "zqcore/keutil.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// The destructor records the id, so a test can see which members were deleted and in what order.
// The vector must outlive every member that points to it.
struct Member : ListItem
{
    std::vector<int>* deleted;
    int id;
    Member (std::vector<int>* d, int i) : deleted (d), id (i) {}
    ~Member() override { deleted->push_back (id); }
};
} // namespace

TEST (KeObjectList, MembersStayPackedAndOnlyUnheldOnesAreDeleted)
{
    std::vector<int> deleted;
    auto* list = new ObjectList();
    std::vector<Member*> members;
    for (int i = 0; i < 64; ++i)
    {
        members.push_back (new Member (&deleted, i));
        ASSERT_TRUE (list->add (members.back()));
    }
    // The list is full at 64. A refused add must take no reference, and the list must never delete
    // this object, since it lives on the stack.
    Member extra (&deleted, 99);
    EXPECT_FALSE (list->add (&extra));
    EXPECT_FALSE (list->add (nullptr));
    EXPECT_EQ (list->count(), 64);
    EXPECT_EQ (list->get (-1), nullptr);
    EXPECT_EQ (list->get (64), nullptr);
    EXPECT_EQ (extra.refCount(), 0);

    // Removing the first of the members moves the rest down in order.
    EXPECT_EQ (list->remove (members[0]), members[0]);
    EXPECT_EQ (list->get (0), members[1]);
    EXPECT_EQ (list->get (62), members[63]);
    EXPECT_EQ (list->get (63), nullptr);
    EXPECT_EQ (list->remove (members[0]), nullptr);
    EXPECT_TRUE (list->containsOwner (members[5]));
    EXPECT_FALSE (list->containsOwner (nullptr));
    EXPECT_FALSE (list->containsOwner (members[0]));
    // remove only took the member off the list and handed it back, so deleting it is left to the
    // caller. removeAndDelete below does both.
    delete members[0];

    list->removeAndDelete (members[1]);
    EXPECT_EQ (deleted, (std::vector<int> { 0, 1 }));

    members[2]->retain(); // held elsewhere: survives the clear
    list->clear();
    EXPECT_EQ (list->count(), 0);
    // Members 0 and 1 went earlier and the clear deleted 61 more. Only the retained one is left,
    // holding the reference taken above.
    EXPECT_EQ (deleted.size(), 63u);
    EXPECT_EQ (members[2]->refCount(), 1);
    members[2]->release();
    // release lowers the count but does not delete, so whoever drops the last reference has to
    // check canDelete and delete the object.
    EXPECT_TRUE (members[2]->canDelete());
    delete members[2];
    ASSERT_TRUE (list->add (new Member (&deleted, 77)));
    delete list; // clears its members
    EXPECT_EQ (deleted.back(), 77);
}

TEST (KeUnicodeStringTest, CapacityAppendAndNumbers)
{
    // 40000 characters need 80000 bytes, more than the 16-bit length can express, so the capacity
    // stops at 0xFFFF.
    KeUnicodeString big (40000);
    EXPECT_EQ (big.maximumLength(), 0xFFFF);
    KeUnicodeString s (4); // 16 bytes: seven characters and a terminator
    EXPECT_EQ (s.maximumLength(), 16);
    s.assign (u"abc");
    s.append (u"defg");
    EXPECT_EQ (std::u16string (s.buffer()), u"abcdefg");
    s.append (u"hi"); // would not fit: unchanged
    // Lengths are in bytes: seven characters make 14, and two more would need 18 plus a
    // terminator.
    EXPECT_EQ (s.length(), 14);
    s.append (nullptr);
    // The number replaces the text already there instead of being appended.
    s.setInteger (4096);
    EXPECT_EQ (std::u16string (s.buffer()), u"4096");
    KeUnicodeString t (8);
    t.assign (u"#");
    t.appendString (s);
    EXPECT_EQ (std::u16string (t.buffer()), u"#4096");

    // When its storage cannot be allocated, the string has no buffer and zero capacity, and later
    // calls on it must do nothing.
    kernel::sim::ScopedPoolFailure fail (0, 1);
    KeUnicodeString none (8);
    EXPECT_EQ (none.buffer(), nullptr);
    EXPECT_EQ (none.maximumLength(), 0);
    none.assign (u"x"); // no-ops on an empty object
    none.setInteger (1);
}

TEST (KeUnicodeStringTest, AnsiCopies)
{
    uint16_t s16 = 9;
    uint32_t s32 = 9;
    EXPECT_EQ (Core::unicodeToAnsi (nullptr, &s16, &s32), nullptr);
    EXPECT_EQ (s16, 0);
    char* a = Core::unicodeToAnsi (u"Zand\u00e9", &s16, &s32);
    ASSERT_NE (a, nullptr);
    EXPECT_STREQ (a, "Zand\xE9");
    // The sizes describe the two-byte form: five characters and a terminator make 12 bytes,
    // although the returned text takes only six.
    EXPECT_EQ (s16, 12);
    EXPECT_EQ (s32, 12u);
    Core::memFree (a);
}

TEST (KeReader, BoundsOfEveryRead)
{
    const uint8_t data[] = { 0x12, 0x34, 0x56 };
    Reader r (data, 3);
    EXPECT_EQ (r.peek (0), 0x12);
    EXPECT_EQ (r.peek (3), 0); // index equal to the remaining count
    int16_t s = 0;
    r.readShort (&s);
    // Shorts are read low byte first, so 0x12, 0x34 becomes 0x3412.
    EXPECT_EQ (s, 0x3412);
    r.readShort (&s); // one byte left: the missing byte counts as 0
    EXPECT_EQ (s, 0x0056);
    // With nothing left to read, the target keeps its old value.
    int8_t c = 7;
    r.readChar (&c);
    EXPECT_EQ (c, 7);
    r.init (data, 3);
    uint8_t out[5] = { 0, 0, 0, 0, 9 };
    // Only the three bytes that exist are copied. The 9 in the last place shows that the read does
    // not fill up the rest of the request.
    r.read (out, 5);
    EXPECT_EQ (out[2], 0x56);
    EXPECT_EQ (out[4], 9);
    r.init (data, 3);
    r.skip (2);
    EXPECT_EQ (r.remaining(), 1u);
    // Skipping past the end stops at the end, so the unsigned remaining count cannot wrap.
    r.skip (5);
    EXPECT_EQ (r.remaining(), 0u);
    // A null pointer makes the reader empty, whatever length is given with it.
    Reader empty (nullptr, 10);
    empty.read (out, 2);
    EXPECT_EQ (empty.remaining(), 0u);
}

TEST (KeWrappers, PoolAndReferencesAndWaits)
{
    void* p = KeAllocateMemory (8);
    ASSERT_NE (p, nullptr);
    KeFreeMemory (p);
    KeFreeMemory (nullptr);
    {
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        EXPECT_EQ (Core::memAllocPaged (8), nullptr);
    }
    EXPECT_TRUE (kernel::sim::bugChecks().empty()); // refused before the pool is asked
    void* paged = Core::memAllocPaged (8);
    EXPECT_NE (paged, nullptr);
    Core::memFreePaged (paged);

    HANDLE user = kernel::sim::createEventHandle (NotificationEvent, true, true);
    HANDLE kern = kernel::sim::createEventHandle (NotificationEvent, false, false);
    // Three refusals: no handle, a kernel handle used on behalf of user mode, and a handle of
    // another object type.
    EXPECT_EQ (KeRetainObjectByHandle (nullptr, *ExEventObjectType, UserMode), nullptr);
    EXPECT_EQ (KeRetainObjectByHandle (kern, *ExEventObjectType, UserMode), nullptr);
    EXPECT_EQ (KeRetainObjectByHandle (user, *PsThreadType, UserMode), nullptr);
    void* event = KeRetainObjectByHandle (user, *ExEventObjectType, UserMode);
    ASSERT_NE (event, nullptr);
    KeRetainObject (event, "test");
    KeReleaseObject (event, "test");
    KeRetainObject (nullptr, "test");
    EXPECT_EQ (KeWaitForEvent (event, -1, 1), STATUS_SUCCESS);
    // Gives back the reference that came with the handle lookup. The retain and release in between
    // cancelled each other out.
    KeReleaseObject (event, "test");
    ZwClose (user);
    ZwClose (kern);

    KEVENT e;
    KeInitializeEvent (&e, NotificationEvent, FALSE);
    kernel::sim::clearDebugLines();
    {
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        EXPECT_EQ (KeWaitForEvent (&e, 0, 3), STATUS_TIMEOUT);        // a poll is allowed
        EXPECT_EQ (KeWaitForEvent (&e, 10, 4), STATUS_INVALID_LEVEL); // refused and logged
        EXPECT_EQ (KeWaitForEvent (&e, -1, 7), STATUS_INVALID_LEVEL);
        // STATUS_TIMEOUT passes NT_SUCCESS, so a refused wait must return an error code for
        // callers to tell it from an elapsed one.
        EXPECT_FALSE (NT_SUCCESS (KeWaitForEvent (&e, 1, 8)));
        DbgPrint ("\n");
    }
    EXPECT_TRUE (kernel::sim::hasDebugLine ("KeWaitForEvent - invalid IRQ Level 2 / timeout 10 /ID 4"));
    {
        kernel::sim::ScopedIrql apc (APC_LEVEL);
        EXPECT_EQ (KeWaitForEvent (&e, 0, 5), STATUS_TIMEOUT);
    }
    EXPECT_TRUE (kernel::sim::bugChecks().empty());

    kernel::sim::ManualClock clock (0);
    kernel::sim::setClock (&clock);
    // Starts at 1, which is not STATUS_TIMEOUT, so the final check sees only what the waiter
    // stored.
    std::atomic<NTSTATUS> r { 1 };
    std::thread waiter ([&] { r = KeWaitForEvent (&e, 50, 6); });
    // The clock may move only once the waiter is blocked. If it moved earlier, the 50 ms would
    // count from the later time and the join would never return.
    kernel::sim::waitForBlockedThreads (1);
    clock.advanceMs (50);
    waiter.join();
    EXPECT_EQ (r.load(), STATUS_TIMEOUT);
    kernel::sim::setClock (nullptr);
}

TEST (KeSharedMemTest, AttachLockAndTerminateAfterEveryUnlock)
{
    std::vector<uint8_t> client (4096, 0);
    KeSharedMem shared;
    EXPECT_EQ (shared.attach (nullptr, 16), nullptr);
    EXPECT_EQ (shared.attach (client.data(), 4096), nullptr); // not a range the client lent
    kernel::sim::registerUserRange (client.data(), client.size());
    // A failed mapping returns null and leaves the object fit for another attach.
    kernel::sim::failSystemMappings (1);
    EXPECT_EQ (shared.attach (client.data(), 4096), nullptr);
    void* memory = shared.attach (client.data(), 4096);
    ASSERT_EQ (memory, client.data());
    // The attachment itself counts as one use, so the first lock makes two.
    EXPECT_EQ (shared.lockCount(), 1);

    int32_t count = 0;
    void* a = shared.lock (&count);
    EXPECT_EQ (a, memory);
    EXPECT_EQ (count, 2);
    std::atomic<bool> done { false };
    std::thread owner (
        [&]
        {
            shared.terminate();
            done = true;
        });
    // terminate waits while the use is held; a new lock is refused meanwhile.
    while (shared.lockCount() != 1)
        std::this_thread::yield();
    EXPECT_EQ (shared.lock (&count), nullptr);
    EXPECT_EQ (shared.lockCount(), 1);
    // Allows real time for a terminate that wrongly returns early to set done.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (done.load());
    // Ending the last use brings the count to 0 and lets terminate finish.
    shared.unlock (a);
    owner.join();
    EXPECT_TRUE (done.load());
    EXPECT_EQ (shared.memory(), nullptr);
    EXPECT_EQ (shared.lock (&count), nullptr); // after terminate: nothing, count unchanged
    EXPECT_EQ (shared.lockCount(), 0);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Info: KeWaitForEvent(&m_cSharedMemoryLockEvent, 0, 18) in KeSharedMem::terminate"));

    kernel::sim::clearDebugLines();
    // An address that is not the attached memory is reported as an error.
    shared.unlock (reinterpret_cast<void*> (0x10));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ERROR KeSharedMem::unlock pTheMemory("));
    kernel::sim::unregisterUserRange (client.data());

    // Kernel-mode buffers need no lent range; a quiet terminate waits for nothing.
    KeSharedMem kernelSide;
    ASSERT_NE (kernelSide.attach (client.data(), 64, KernelMode), nullptr);
    kernel::sim::clearDebugLines();
    kernelSide.terminate();
    EXPECT_FALSE (kernel::sim::hasDebugLine ("KeWaitForEvent"));
}

TEST (KeSharedMemTest, ATerminateAtDispatchSeesItsRefusedWaitsAsFailed)
{
    // A use still held while terminate runs at DISPATCH_LEVEL: only the poll may run, every longer
    // wait is refused and must be reported as such, never as the use having ended.
    std::vector<uint8_t> client (64, 0);
    KeSharedMem shared;
    ASSERT_NE (shared.attach (client.data(), 64, KernelMode), nullptr);
    int32_t count = 0;
    ASSERT_NE (shared.lock (&count), nullptr);
    kernel::sim::clearDebugLines();
    {
        kernel::sim::ScopedIrql dpc (DISPATCH_LEVEL);
        shared.terminate();
    }
    // C0000148 is STATUS_INVALID_LEVEL. The use is never unlocked in this test, yet terminate
    // returns, because at this level no wait can block.
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Warning: KeWaitForEvent(&m_cSharedMemoryLockEvent, 1, 19) in KeSharedMem::terminate "
                                            "returned status:C0000148"));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Info: KeWaitForEvent(&m_cSharedMemoryLockEvent, -1, 21) in KeSharedMem::terminate "
                                            "returned status:C0000148"));
    EXPECT_TRUE (kernel::sim::bugChecks().empty());
}

TEST (KePoolAccounting, ALeakedDriverBlockIsReportedWithItsTag)
{
    // Only blocks allocated after the mark are considered, which keeps other tests' memory out of
    // the report.
    uint64_t mark = kernel::sim::poolMark();
    void* kept = KeAllocateMemory (40);
    void* freed = KeAllocateMemory (8);
    KeFreeMemory (freed);
    kernel::sim::clearDebugLines();
    auto leaks = kernel::sim::reportPoolLeaks (mark); // what the device host does after an unload
    ASSERT_EQ (leaks.size(), 1u);
    EXPECT_EQ (leaks[0].address, kept);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("POOL LEAK tag 'TlKe' size 40"));
    // Reporting a leak does not free it, so the block is still valid and has to be released here.
    KeFreeMemory (kept);
    EXPECT_TRUE (kernel::sim::reportPoolLeaks (mark).empty());
}
