/*
 * Takes the core library through start and stop twice in one process, on a simulated kernel with a
 * manual clock. Between the two calls it checks the init entries queued by level, the termination
 * callbacks, the global lock and the allocation hooks. Calls out of order, such as term before
 * init, must be refused with a debug line and leave the state alone. A pool mark taken first
 * proves at the end that nothing stayed allocated.
 */
#include "zqcore/coreinit.h"

#include "zqcore/corearray.h"
#include "zqcore/zqthread.h"
#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> gOrder;
// The context carries a small number instead of an address, so gOrder shows which registration ran
// when.
void note (void* context) { gOrder.push_back (int (reinterpret_cast<intptr_t> (context))); }
std::vector<uint32_t> gEntries;
void entryRan (Core::InitEntry* e) { gEntries.push_back (e->level); }
} // namespace

TEST (CoreInit, InitAndTermTwiceInOneProcess)
{
    uint64_t mark = kernel::sim::poolMark();
    kernel::sim::ManualClock clock (5'000'000, 0); // a counter that reports frequency 0
    kernel::sim::setClock (&clock);
    kernel::sim::clearDebugLines();
    Core::term(); // before init: refused
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::term - init not called or term already called"));

    // An entry of level 1 registered before init waits; level 0 runs at the end of init.
    gEntries.clear();
    // Constructing an entry registers it, and static storage keeps it valid while it waits across
    // both rounds.
    static Core::InitEntry level1 (entryRan, nullptr, 1);
    static Core::InitEntry level0 (entryRan, nullptr, 0);
    EXPECT_EQ (Core::pendingInitEntries(), 2u);

    for (int round = 0; round < 2; ++round)
    {
        gOrder.clear();
        ZqCore::init ("UsbDriver");
        EXPECT_EQ (Core::initMarker(), 0xdeadbeefbaadf00dULL);
        // With a reported frequency of 0, init settles on 10,000,000 counts per second.
        EXPECT_EQ (Core::performanceFrequency(), 10'000'000u);
        EXPECT_EQ (kernel::sim::requestedTimerResolution(), 10'000u);
        ASSERT_NE (Core::mainThread(), nullptr);
        Core::ZqThread* main = Core::mainThread();
        EXPECT_NE (Core::allocHooks(), nullptr);

        ZqCore::init ("Other"); // a second init keeps the first state
        EXPECT_TRUE (kernel::sim::hasDebugLine ("ZqCore::init already initialised"));
        EXPECT_EQ (Core::mainThread(), main);

        EXPECT_TRUE (Core::addTermCallback (note, reinterpret_cast<void*> (1)));
        EXPECT_TRUE (Core::addTermCallback (note, reinterpret_cast<void*> (2)));
        EXPECT_TRUE (Core::addTermCallback (note, reinterpret_cast<void*> (3)));
        EXPECT_FALSE (Core::addTermCallback (nullptr, nullptr));
        {
            // The failed allocation must leave nothing registered, or note would add a 0 to the
            // order checked after term.
            kernel::sim::ScopedPoolFailure fail (0, 1);
            EXPECT_FALSE (Core::addTermCallback (note, nullptr));
        }
        Core::InitEntry late (entryRan, nullptr, 5); // after init: runs at once
        EXPECT_EQ (gEntries.back(), 5u);

        Core::lock();
        Core::lock(); // the global lock is a kernel mutex: the owner may take it again
        Core::unlock();
        Core::unlock();
        void* z = Core::hookAllocZeroed (Core::allocHooks(), 16);
        ASSERT_NE (z, nullptr);
        EXPECT_EQ (static_cast<uint8_t*> (z)[15], 0);
        Core::allocHooks()->free (Core::allocHooks(), z);

        kernel::sim::clearDebugLines();
        Core::term();
        // Callbacks run last registered first.
        EXPECT_EQ (gOrder, (std::vector<int> { 3, 2, 1 }));
        EXPECT_EQ (Core::initMarker(), 0x2152411045520ff2ULL);
        EXPECT_EQ (Core::mainThread(), nullptr);
        EXPECT_EQ (kernel::sim::requestedTimerResolution(), 0u);
        EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::threadsTerm"));
        Core::term(); // twice: refused
        EXPECT_TRUE (kernel::sim::hasDebugLine ("Core::term - init not called or term already called"));
        EXPECT_EQ (gOrder.size(), 3u);
    }
    // gEntries is cleared only before the loop, so it spans both rounds: level 0 ran once, and the
    // late entry once per round.
    EXPECT_EQ (gEntries, (std::vector<uint32_t> { 0, 5, 5 }));
    EXPECT_EQ (Core::pendingInitEntries(), 1u); // level 1 still waits
    Core::runInitEntries (1);
    EXPECT_EQ (gEntries.back(), 1u);
    EXPECT_EQ (Core::pendingInitEntries(), 0u);
    EXPECT_EQ (Core::hookAlloc (nullptr, 4), nullptr);
    // The simulation must let go of the clock before this local object is destroyed.
    kernel::sim::setClock (nullptr);
    EXPECT_TRUE (kernel::sim::reportPoolLeaks (mark).empty());
}
