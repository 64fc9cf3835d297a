/*
 * Pins down the shared memory contract between engine and editor: the byte offsets of the audio
 * block, the limits on its counts, the virtual slots of the owner interface, and the life of the
 * memory and its two semaphores. An owner creates the named objects and removes them when it ends;
 * a user only opens what is there, and throws when something is missing or too small. The tests
 * hold both sides in one process and look in /dev/shm to see which objects really exist, so they
 * need Linux.
 */
#include "ipc/SharedMemoryAudioData.h"
#include "ipc/SharedMemoryCommon.h"

#include "support/VirtualSlot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace
{
// The process id separates test runs and the static number separates calls, so no test meets
// another's leftover objects.
std::string uniqueName (const char* tag)
{
    static int n = 0;
    return "TL0xtest" + std::to_string (getpid()) + tag + std::to_string (++n);
}

// Linux shows POSIX shared memory as files in /dev/shm.
bool shmExists (const std::string& name) { return std::filesystem::exists ("/dev/shm/" + name); }
// glibc keeps a named semaphore in the same directory, with "sem." before its name.
bool semExists (const std::string& name) { return std::filesystem::exists ("/dev/shm/sem." + name); }
} // namespace

TEST (SharedMemoryAudioData, FieldsSitWhereBothProcessesExpectThem)
{
    // Poke each field through the struct and find it at its byte offset.
    std::vector<uint8_t> raw (kSharedAudioBlockSize, 0);
    auto* d = reinterpret_cast<SharedMemoryAudioData*> (raw.data());
    // Two different bytes show the byte order as well as the place: the low byte 0x02 comes first,
    // at 0x0E.
    d->frames = 0x0102;
    d->inputs[1][0] = 1.0f;
    d->outputs[15][511] = -1.0f;
    d->syncArea[0] = 0xEC;
    d->attached = 1;
    EXPECT_EQ (raw[0x0E], 0x02);
    EXPECT_EQ (raw[0x0F], 0x01);
    const float one = 1.0f, minusOne = -1.0f;
    // A channel takes 512 floats of 4 bytes, 0x800 in all, so the second input channel starts at
    // 0x14 + 0x800 = 0x814.
    EXPECT_EQ (std::memcmp (&raw[0x14 + 0x800], &one, 4), 0);
    // Outputs start after 16 input channels: 0x14 + 16 * 0x800 = 0x8014. The last sample of the
    // last channel is then at 0x10010.
    EXPECT_EQ (std::memcmp (&raw[0x8014 + 15 * 0x800 + 511 * 4], &minusOne, 4), 0);
    EXPECT_EQ (raw[0x1081C], 0xEC);
    // 69660 is 0x1081C + 2048, so the flag comes 2048 bytes after the start of the sync area.
    EXPECT_EQ (raw[69660], 1);
}

TEST (SharedMemoryAudioData, CountsBeyondTheBlockAreRefused)
{
    struct Case
    {
        uint16_t frames, in, out;
        uint32_t priv, sync;
        bool audio, privateData;
        uint32_t syncUsed;
    };
    // The first row sits exactly on the limits: 512 frames, 16 channels each way and 2048 bytes
    // for both lengths. Each check stands alone: 2049 private bytes refuse the private data but
    // leave the audio valid. A sync capacity is never refused but cut, so 2049 becomes 2048.
    const Case cases[] = {
        { 512, 16, 16, 2048, 2048, true, true, 2048 }, { 0, 0, 0, 0, 0, true, true, 0 },
        { 513, 2, 2, 0, 0, false, true, 0 },           { 128, 17, 2, 0, 0, false, true, 0 },
        { 128, 2, 17, 0, 0, false, true, 0 },          { 128, 2, 2, 2049, 100, true, false, 100 },
        { 128, 2, 2, 0, 2049, true, true, 2048 },      { 0xffff, 0xffff, 0xffff, 0xffffffff, 0xffffffff, false, false, 2048 },
    };
    for (const auto& c : cases)
    {
        SharedMemoryAudioData d {};
        d.frames = c.frames;
        d.numInputChannels = c.in;
        d.numOutputChannels = c.out;
        d.privateDataLength = c.priv;
        d.syncCapacity = c.sync;
        const auto v = checkSharedAudioBlock (d);
        SCOPED_TRACE (testing::Message() << c.frames << " " << c.in << " " << c.out << " " << c.priv << " " << c.sync);
        EXPECT_EQ (v.audioValid, c.audio);
        EXPECT_EQ (v.privateDataValid, c.privateData);
        EXPECT_EQ (v.syncCapacity, c.syncUsed);
    }
}

// The owner interface's virtual destructor comes first, at slot 0 in a count that gives it one slot.
TEST (SharedMemoryOwnerUser, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Ifc = SharedMemoryOwnerIfc<SharedMemoryAudioData>;
    // The Itanium C++ ABI gives a virtual destructor two table entries. The expected numbers count
    // it as one, which puts create at 1 and not at 2. Reordering the interface's methods breaks
    // this table.
    constexpr std::ptrdiff_t destructor = 0;
    const tltest::SlotRow slots[] = {
        { "create", slotCountingDestructorOnce (&Ifc::create, destructor), 1 },
        { "getData", slotCountingDestructorOnce (&Ifc::getData, destructor), 2 },
        { "postInputSemaphore", slotCountingDestructorOnce (&Ifc::postInputSemaphore, destructor), 3 },
        { "waitInputSemaphore", slotCountingDestructorOnce (&Ifc::waitInputSemaphore, destructor), 4 },
        { "postOutputSemaphore", slotCountingDestructorOnce (&Ifc::postOutputSemaphore, destructor), 5 },
        { "waitOutputSemaphore", slotCountingDestructorOnce (&Ifc::waitOutputSemaphore, destructor), 6 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

TEST (SharedMemoryOwnerUser, CreateGivesAZeroBlockOfExactSizeAndSemaphoresAtZero)
{
    const auto name = uniqueName ("a");
    {
        SharedMemoryOwner<SharedMemoryAudioData> owner;
        EXPECT_EQ (owner.getData(), nullptr);
        owner.create (name);
        ASSERT_NE (owner.getData(), nullptr);
        EXPECT_EQ (std::filesystem::file_size ("/dev/shm/" + name), kSharedAudioBlockSize);
        const auto* bytes = reinterpret_cast<const uint8_t*> (owner.getData());
        EXPECT_TRUE (std::all_of (bytes, bytes + kSharedAudioBlockSize, [] (uint8_t b) { return b == 0; }));
        EXPECT_FALSE (owner.waitInputSemaphore (0));
        // A negative time-out returns false here, just as the poll with 0 does above.
        EXPECT_FALSE (owner.waitOutputSemaphore (-5));
        EXPECT_TRUE (semExists (name + "_IA"));
        EXPECT_TRUE (semExists (name + "_OA"));

        // Declared after the owner, so it goes first and the owner removes the objects last.
        SharedMemoryUser<SharedMemoryAudioData> user;
        user.connect (name);
        owner.getData()->frames = 128;
        EXPECT_EQ (user.getData()->frames, 128);

        // Engine to editor on _IA, editor to engine on _OA.
        owner.postInputSemaphore();
        EXPECT_TRUE (user.waitForInput (100));
        // The second wait fails because the first used up the single count.
        EXPECT_FALSE (user.waitForInput (0));
        user.signalOutput();
        EXPECT_TRUE (owner.waitOutputSemaphore (10));
    }
    // The owner removes the memory and both semaphores.
    EXPECT_FALSE (shmExists (name));
    EXPECT_FALSE (semExists (name + "_IA"));
    EXPECT_FALSE (semExists (name + "_OA"));
}

TEST (SharedMemoryOwnerUser, AnExpiredWaitLeavesNoStrayCount)
{
    const auto name = uniqueName ("b");
    SharedMemoryOwner<SharedMemoryAudioData> owner;
    owner.create (name);
    SharedMemoryUser<SharedMemoryAudioData> user;
    user.connect (name);

    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE (user.waitForInput (30));
    const auto waited = std::chrono::steady_clock::now() - t0;
    // Five milliseconds below the requested 30, to leave room for timer rounding.
    EXPECT_GE (waited, std::chrono::milliseconds (25));

    // One post after the time-out is exactly one count: the next block stays in phase.
    owner.postInputSemaphore();
    EXPECT_TRUE (user.waitForInput (100));
    EXPECT_FALSE (user.waitForInput (0));

    // A post racing the wait is taken by it.
    std::thread poster (
        [&]
        {
            // The delay makes it likely that the wait below has already begun. If it has not, the
            // count is simply there when it starts, and the result is the same.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            owner.postInputSemaphore();
        });
    EXPECT_TRUE (user.waitForInput (2000));
    poster.join();
    EXPECT_FALSE (user.waitForInput (0));
}

TEST (SharedMemoryOwnerUser, OpeningAMissingOrTooSmallBlockThrows)
{
    SharedMemoryUser<SharedMemoryAudioData> user;
    EXPECT_ANY_THROW (user.connect (uniqueName ("missing")));
    EXPECT_EQ (user.getData(), nullptr);

    // A foreign object of the same name that is smaller than the block must not be mapped.
    namespace bip = boost::interprocess;
    const auto name = uniqueName ("small");
    {
        // Made directly with Boost, as the owner class would give the block its full size.
        bip::shared_memory_object small (bip::create_only, name.c_str(), bip::read_write);
        small.truncate (100);
    }
    EXPECT_ANY_THROW (user.connect (name));
    EXPECT_EQ (user.getData(), nullptr);
    // No owner stands behind this object, so the test has to remove it itself.
    bip::shared_memory_object::remove (name.c_str());
}

// The engine removes its semaphores as it ends: an editor that opens the block at that moment must
// not make new ones, which no process would ever remove.
TEST (SharedMemoryOwnerUser, ABlockWhoseSemaphoresAreGoneIsRefusedAndNoSemaphoreIsMade)
{
    namespace bip = boost::interprocess;
    // Each round removes the semaphores that kept does not name, so the user meets a valid block
    // with one or both of them gone.
    for (const char* kept : { "", "_IA", "_OA" })
    {
        SCOPED_TRACE (std::string ("kept: ") + (*kept != 0 ? kept : "none"));
        const auto name = uniqueName ("gone");
        SharedMemoryOwner<SharedMemoryAudioData> owner;
        owner.create (name);
        for (const char* suffix : { "_IA", "_OA" })
            if (std::strcmp (suffix, kept) != 0)
                bip::named_semaphore::remove ((name + suffix).c_str());

        SharedMemoryUser<SharedMemoryAudioData> user;
        EXPECT_ANY_THROW (user.connect (name));
        EXPECT_EQ (user.getData(), nullptr);
        // Existence must match kept exactly: the failed connect neither made the missing semaphore
        // nor removed the one still there.
        EXPECT_EQ (semExists (name + "_IA"), std::strcmp (kept, "_IA") == 0);
        EXPECT_EQ (semExists (name + "_OA"), std::strcmp (kept, "_OA") == 0);
    }
}

TEST (SharedMemoryOwnerUser, ASecondCreateReplacesTheBlockAndResetsTheSemaphores)
{
    const auto name = uniqueName ("c");
    SharedMemoryOwner<SharedMemoryAudioData> owner;
    owner.create (name);
    // Leaves a set flag in the block and one count on the input semaphore, so that the second
    // create has something to clear in both.
    owner.getData()->attached = 1;
    owner.postInputSemaphore();
    owner.create (name);
    EXPECT_EQ (owner.getData()->attached, 0);
    EXPECT_FALSE (owner.waitInputSemaphore (0));
}
