/*
 * Tests the runtime's start and stop, with the callbacks hung on both, and its smaller services:
 * dumps, memory helpers, call stack traces, reference counts, clocks and atomics. Much of the
 * evidence is captured debug output: pieces() and joined() hand over what was printed since the
 * last call and empty the capture, so a bare pieces() at the top of a test discards earlier
 * output. The started state is shared by the whole process, so a test that calls init ends with
 * term.
 */
#include "UserTestSupport.h"

#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

bool contains (const std::string& all, const std::string& part) { return all.find (part) != std::string::npos; }

// Lives outside the test because the callbacks that fill it are lambdas without captures.
std::vector<int> gOrder;

} // namespace

TEST (UserRuntime, InitAndTermTwicePrintTheirLinesAndCallbacksRunNewestFirst)
{
    user_tests::pieces();
    ZqCore::init ("usb-audio driver");
    EXPECT_EQ (Core::initMarker(), 0xdeadbeefbaadf00dULL);
    EXPECT_EQ (win32::timerPeriodRequests (1), 1);
    ZqCore::init ("usb-audio driver");
    std::string out = user_tests::joined();
    EXPECT_TRUE (contains (out, "Core::debugInit\n"));
    EXPECT_TRUE (contains (out, "ZqCore::init already initialised\n"));
    // Still one request after two starts, so the single term below is enough to bring it to 0.
    EXPECT_EQ (win32::timerPeriodRequests (1), 1); // the second start changed nothing

    gOrder.clear();
    EXPECT_FALSE (Core::atTerm (nullptr, nullptr));
    // The number itself travels in the context pointer: registered as 1, 2, 3, they must come back
    // as 3, 2, 1.
    for (intptr_t i = 1; i <= 3; ++i)
        EXPECT_TRUE (Core::atTerm ([] (void* a) { gOrder.push_back (int (reinterpret_cast<intptr_t> (a))); }, reinterpret_cast<void*> (i)));
    Core::term();
    EXPECT_EQ (gOrder, (std::vector<int> { 3, 2, 1 }));
    EXPECT_EQ (Core::initMarker(), 0x2152411045520ff2ULL);
    EXPECT_EQ (win32::timerPeriodRequests (1), 0);
    // With the library already stopped this only prints its complaint; the callbacks must not run
    // again.
    Core::term();
    out = user_tests::joined();
    EXPECT_TRUE (contains (out, "Core::term();\nCore::term\n"));
    // The text for a null pointer depends on the platform's print, so both forms are accepted.
    EXPECT_TRUE (contains (out, "Core::threadsTerm (nil)") || contains (out, "Core::threadsTerm 0000000000000000"));
    EXPECT_TRUE (contains (out, "Core::term - init not called or term already called\n"));
    EXPECT_EQ (gOrder.size(), 3u); // each once
}

TEST (UserRuntime, TermCallbacksRegisteredFromTwoThreadsAreAllKept)
{
    ZqCore::init ("t");
    static std::atomic<int> calls { 0 };
    // The counter is static and keeps its value if the test is repeated in one process.
    calls = 0;
    auto registerMany = []
    {
        for (int i = 0; i < 500; ++i)
            Core::atTerm ([] (void*) { ++calls; }, nullptr);
    };
    std::thread a (registerMany), b (registerMany);
    // Both threads must be done before term, or a callback could be registered while the list is
    // being run; a lost registration would show as a total below 1000.
    a.join();
    b.join();
    Core::term();
    EXPECT_EQ (calls.load(), 1000);
}

TEST (UserRuntime, StartupEntriesRunByPhase)
{
    static std::vector<int> ran;
    ran.clear();
    auto note = [] (Core::InitEntry* e) { ran.push_back (int (reinterpret_cast<intptr_t> (e->context))); };
    // Entries are handed over by address and passed back to the callback, so they must outlive
    // their run.
    Core::InitEntry phase0, phase2, later;
    Core::registerInit (&phase0, note, reinterpret_cast<void*> (10), 0);
    Core::registerInit (&phase2, note, reinterpret_cast<void*> (12), 2);
    EXPECT_TRUE (ran.empty());
    ZqCore::init ("t");
    // Starting runs phase 0 only; the phase 2 entry waits for runInitPhase (2), and a second call
    // of that phase does not repeat it.
    EXPECT_EQ (ran, (std::vector<int> { 10 }));
    Core::registerInit (&later, note, reinterpret_cast<void*> (20), 5); // the library runs: at once
    EXPECT_EQ (ran, (std::vector<int> { 10, 20 }));
    Core::runInitPhase (2);
    EXPECT_EQ (ran, (std::vector<int> { 10, 20, 12 }));
    Core::runInitPhase (2);
    EXPECT_EQ (ran.size(), 3u);
    Core::term();
}

TEST (UserRuntime, MemoryDumpAndAssertionLines)
{
    user_tests::pieces();
    const uint8_t bytes[] = { 1, 2, 3, 4, 5 };
    // The last argument is the number of bytes per line: 5 bytes at 4 per line give a line of 4
    // and a line of 1. The one before it selects plain hex (0) or a C array (1).
    Core::memoryDump (bytes, sizeof bytes, 0, 4);
    EXPECT_EQ (user_tests::pieces(),
               (std::vector<std::string> { "MemoryDump:\n", "01 02 03 04 \n", "05 \n", "END MemoryDump--------------------\n" }));
    Core::memoryDump (bytes, 2, 1, 8);
    EXPECT_EQ (user_tests::joined(), "unsigned char _data[] = {\n0x01, 0x02, \n};\n");
    // Only prints: control comes back to the caller.
    Core::assertFailed ("x > 0", "a.cpp", 12);
    EXPECT_EQ (user_tests::joined(), "Assertion failed \"x > 0\" in file a.cpp at line 12\n");
}

TEST (UserRuntime, MemoryHelpersRefuseNullAndEmpty)
{
    char a[4] = { 'a', 'b', 'a', 'b' };
    EXPECT_EQ (Core::memCopy (nullptr, a, 1), Core::kErrArgument);
    EXPECT_EQ (Core::memZero (a, 0), Core::kErrArgument);
    EXPECT_EQ (Core::memFill (nullptr, 1, 3), Core::kErrArgument);
    EXPECT_EQ (Core::memSearch ("ab", 2, a, 4), a);
    // The pattern comes first, then the data: "ab" occurs in "abab" at 0 and 2, and the backward
    // search gives the later one.
    EXPECT_EQ (Core::memSearchBack ("ab", 2, a, 4), a + 2);
    EXPECT_EQ (Core::memSearch ("abc", 3, a, 2), nullptr);
    EXPECT_EQ (Core::memSearch (nullptr, 2, a, 4), nullptr);
    EXPECT_EQ (Core::memFind (a, 'b', 4), a + 1);
    // The position counts from 1, which leaves 0 to mean equal: "abc" and "abd" differ at index 2,
    // so the result is 3.
    EXPECT_EQ (Core::memDiffIndex ("abc", "abd", 3), 3u);
    EXPECT_EQ (Core::memDiffIndex ("abc", "abc", 3), 0u);

    Core::MemBlock block;
    ASSERT_NE (block.allocate (16), nullptr);
    Core::MemBlock borrowed;
    borrowed.borrow (block);
    // A block without a deleter does not own its memory. Borrowing leaves ownership with the
    // source, while move below takes the deleter along and clears it in the source.
    EXPECT_EQ (borrowed.deleter(), nullptr);
    Core::MemBlock moved;
    moved.move (block);
    EXPECT_EQ (moved.deleter(), Core::memFree);
    EXPECT_EQ (block.deleter(), nullptr);
    moved.release();
    EXPECT_EQ (moved.data(), nullptr);
}

TEST (UserRuntime, CallStackRefusesIllegalPushesAndPops)
{
    user_tests::pieces();
    Debug::CallStack stack;
    Debug::CallStackEntry outer ("outer", 10, "f.cpp"), inner ("inner", 20, "f.cpp");
    stack.push (outer);
    stack.push (inner);
    EXPECT_EQ (inner.mDepth, 1);
    // An entry remembers the stack it is on, so a second push is refused.
    stack.push (inner);
    EXPECT_TRUE (contains (user_tests::joined(), "ERROR Debug::CallStack::push - cStackEntry.mpCallStack is not NULL\n"));
    // Only the top entry may be popped. Anything else prints the stack from the top down and
    // leaves it unchanged, so inner is still on top.
    stack.pop (&outer); // below the top
    std::string out = user_tests::joined();
    EXPECT_EQ (
        out,
        "+CallStack::dump CallStack::dump: illegal pop\n    f.cpp(20): inner\n    f.cpp(10): outer\n-CallStack::dump\ntry to pop: outer\n");
    EXPECT_EQ (stack.top(), &inner);
    stack.pop (nullptr);
    EXPECT_TRUE (contains (user_tests::joined(), "illegal pop of NULL ptr"));
    stack.pop (&inner);
    EXPECT_EQ (stack.top(), &outer);
    stack.pop (&outer);
    EXPECT_EQ (stack.top(), nullptr);

    {
        // The first argument switches the trace on; the leave line comes from the destructor at
        // the end of the block.
        Debug::ScopeTrace on (1, "work", nullptr);
        Debug::ScopeTrace off (0, "quiet", nullptr);
    }
    EXPECT_EQ (user_tests::joined(), "+enter work\n-leave work\n");
}

TEST (UserRuntime, ObjectReleaseHook)
{
    static int deleted = 0;
    struct Counted : Object
    {
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    auto* kept = new Counted;
    // A hook that returns false vetoes the deletion when the count reaches 0.
    kept->setReleaseHook ([] (Object*, int32_t) { return false; });
    kept->retain();
    EXPECT_EQ (kept->release(), 0);
    EXPECT_EQ (deleted, 0); // survives a count of 0
    kept->setReleaseHook (nullptr);
    kept->retain();
    kept->retain();
    // The count goes from 2 to 1 here; the ordinary release after it reaches 0 and deletes, now
    // that the hook is gone.
    EXPECT_EQ (kept->releaseNoDelete(), 1);
    EXPECT_EQ (deleted, 0);
    EXPECT_EQ (kept->release(), 0);
    EXPECT_EQ (deleted, 1);

    auto* counted = new Counted;
    {
        Core::ObjectRef a (counted);
        Core::ObjectRef b (a);
        // Both refer to one object, so the count must stay 2; the end of the block then takes it
        // to 0 and deletes it.
        a = b; // the same object: nothing changes
        EXPECT_EQ (counted->refCount(), 2);
    }
    EXPECT_EQ (deleted, 2);
}

TEST (UserRuntime, ClocksUseTheRealFrequencyEvenBeforeInit)
{
    // The engine never starts the library: the counter must still convert at its real frequency.
    user_tests::ManualCounter counter (36'000'000'000LL); // one hour of 10 MHz ticks
    EXPECT_EQ (Core::nanoTime(), 3'600'000'000'000ULL);
    uint64_t lapStart = Core::nanoTime();
    counter.advanceMicroseconds (250);
    EXPECT_EQ (Core::nanoTimeSince (lapStart), 250'000u);
    // A lap returns the time since the stored start and moves that start to now, so the next one
    // gives 0.
    EXPECT_EQ (Core::nanoTimeLap (&lapStart), 250'000u);
    EXPECT_EQ (Core::nanoTimeLap (&lapStart), 0u);

    QVHighResTimer timer;
    timer.start();
    counter.advanceMicroseconds (1500);
    // Reading the elapsed time does not restart the timer, but the lap after it does.
    EXPECT_EQ (timer.elapsedMicroseconds(), 1500);
    EXPECT_EQ (timer.lapNanoseconds(), 1'500'000u);
    EXPECT_EQ (timer.elapsedNanoseconds(), 0u);
}

TEST (UserRuntime, ScopeTimerReportsOnlyAtOrAboveItsThreshold)
{
    user_tests::ManualCounter counter;
    user_tests::pieces();
    {
        QVScopeTimer t ("quick", 1000);
        counter.advanceMicroseconds (200);
    }
    EXPECT_EQ (user_tests::joined(), "");
    {
        QVScopeTimer t ("slow", 1000);
        counter.advanceMicroseconds (1500);
    }
    EXPECT_EQ (user_tests::joined(), "slow used 1500 us\n");
    {
        // Without a name nothing is printed at the end, however long it ran.
        QVScopeTimer unnamed;
        counter.advanceMicroseconds (5000);
        EXPECT_EQ (unnamed.lap(), 5000u);
        counter.advanceMicroseconds (30);
        EXPECT_EQ (unnamed.lap(), 30u);
        // The manual counter runs at 10 MHz, so 70 ticks are 7 microseconds.
        EXPECT_EQ (unnamed.elapsedSince (user_tests::gCounter - 70), 7u);
    }
    EXPECT_EQ (user_tests::joined(), "");
}

TEST (UserRuntime, AtomicTable)
{
    volatile int32_t v = 6;
    // The increment returns the new value, the other operations the old one: 7 is set to 12, 12
    // and 4 leaves 4, 4 or 1 leaves 5, 5 xor 5 leaves 0.
    EXPECT_EQ (atomicInc (&v), 7);
    EXPECT_EQ (atomicSet (&v, 12), 7);
    EXPECT_EQ (atomicAnd (&v, 4), 12);
    EXPECT_EQ (atomicOr (&v, 1), 4);
    EXPECT_EQ (atomicXor (&v, 5), 5);
    EXPECT_EQ (v, 0);
    EXPECT_FALSE (atomicBitSet (&v, 33)); // bit 1
    EXPECT_EQ (v, 2);
    // The bit functions return the bit's former state: set before the toggle, clear after it.
    EXPECT_TRUE (atomicBitToggle (&v, 1));
    EXPECT_FALSE (atomicBitClear (&v, 1));
    volatile int64_t w = 1;
    EXPECT_EQ (atomicExchange64 (&w, int64_t (1) << 40), 1);
    // Bit numbers wrap at the word size: 104 modulo 64 is bit 40, the one just stored.
    EXPECT_TRUE (atomicBitClear64 (&w, 40 + 64));
    EXPECT_EQ (w, 0);
}
