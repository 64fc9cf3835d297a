// The user-mode flavour's start and end, heap, debug output, clocks and tracing aids.
#include "zqcore/coretext.h"
#include "zqcore/userruntime.h"
#include "zqcore/userthread.h"

#include "win32/Sync.h"

#include <csignal>
#include <cstdlib>

namespace Core
{

namespace
{

uint64_t gMarker = 0;
uint64_t gFrequency = 0; // 0 until read
// Both functions are null until ZqCore::init(), so allocate() returns null before then.
Allocator gAllocator = { nullptr, nullptr };
win32::HANDLE gGlobalMutex = nullptr;
// Entries waiting for their phase, in the order of registration. They are linked through their own
// next fields, so an entry must stay alive until it has run.
InitEntry* gPendingHead = nullptr;
InitEntry* gPendingTail = nullptr;

// One exit function on the stack that atTerm() builds and term() empties.
struct TermEntry
{
    TermFunction function;
    void* argument;
    TermEntry* next;
};
TermEntry* volatile gTermHead = nullptr;

constexpr uint64_t kDebugChunk = 1023;

void sendPiece (const char* area, uint64_t length, uintptr_t)
{
    // The chunk sits in a buffer with one byte to spare.
    const_cast<char*> (area)[length] = 0;
    win32::OutputDebugStringA (area);
}

} // namespace

// A size of zero still yields a real block, so a null result means failure only.
void* memAlloc (uint64_t size) { return size == 0 ? std::malloc (1) : std::malloc (size); }

void memFree (void* p) { std::free (p); }

void reportAssertion (const char* expression, const char* file, int line) { assertFailed (expression, file, line); }

uint64_t initMarker() { return gMarker; }

Allocator* allocator() { return &gAllocator; }

void* allocate (Allocator* a, uint64_t size)
{
    if (!a || !a->allocate)
        return nullptr;
    return a->allocate (size);
}

void* allocateZeroed (Allocator* a, uint64_t size)
{
    void* p = allocate (a, size);
    if (p && size)
        memZero (p, size);
    return p;
}

// Start-up entries ---------------------------------------------------------------------------------
void runInitEntry (InitEntry* entry)
{
    if (!entry || !entry->function)
        return;
    // Once the runtime is initialised the entry runs at once, whatever its phase; before that it
    // is queued.
    if (gMarker == kInitMarkerInitialised)
    {
        entry->function (entry);
        return;
    }
    entry->next = nullptr;
    if (gPendingTail)
        gPendingTail->next = entry;
    else
        gPendingHead = entry;
    gPendingTail = entry;
}

void registerInit (InitEntry* entry, InitFunction function, void* context, int32_t phase)
{
    if (!entry)
        return;
    entry->function = function;
    entry->context = context;
    entry->next = nullptr;
    entry->phase = phase;
    runInitEntry (entry);
}

// Runs the waiting entries of one phase and queues the others again in their old order. With
// phases 0, 1, 0 waiting, phase 0 runs the first and third and leaves the second.
void runInitPhase (int32_t phase)
{
    InitEntry* list = gPendingHead;
    // The list is detached first, so an entry function that changes the queue does not disturb the
    // walk.
    gPendingHead = gPendingTail = nullptr;
    while (list)
    {
        InitEntry* e = list;
        list = list->next;
        // Cleared before the call or the re-queue, so no stale link to the detached list remains.
        e->next = nullptr;
        if (e->phase == phase)
        {
            e->function (e);
            continue;
        }
        if (gPendingTail)
            gPendingTail->next = e;
        else
            gPendingHead = e;
        gPendingTail = e;
    }
}

// Pushes onto a lock-free stack, so term() runs the functions in the reverse order of their
// registration. False means a null function or no memory, and nothing was registered.
bool atTerm (TermFunction function, void* argument)
{
    if (!function)
        return false;
    auto* e = static_cast<TermEntry*> (memAlloc (sizeof (TermEntry)));
    if (!e)
        return false;
    e->function = function;
    e->argument = argument;
    TermEntry* head = __atomic_load_n (&gTermHead, __ATOMIC_SEQ_CST);
    // A failed exchange writes the current head into head, so the next pass links to the newer
    // value.
    do
        e->next = head; // links to exactly the value the exchange compares against
    while (!__atomic_compare_exchange_n (&gTermHead, &head, e, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    return true;
}

// Does nothing before init and after term, when there is no mutex. A Windows mutex can be taken
// again by the thread that holds it, and each lock then needs its own unlock.
void lockGlobal()
{
    if (gGlobalMutex)
        win32::WaitForSingleObject (gGlobalMutex, win32::INFINITE);
}

void unlockGlobal()
{
    if (gGlobalMutex)
        win32::ReleaseMutex (gGlobalMutex);
}

void term()
{
    win32::OutputDebugStringA ("Core::term();\n");
    if (gMarker != kInitMarkerInitialised)
    {
        debugPrint ("%s - init not called or term already called\n", "Core::term");
        return;
    }
    debugPrint ("%s\n", "Core::term");
    // Pops one entry at a time and reads the head afresh, so a function registered by a running
    // exit function still gets its turn, ahead of the older ones.
    for (;;)
    {
        TermEntry* head = __atomic_load_n (&gTermHead, __ATOMIC_SEQ_CST);
        if (!head)
            break;
        if (!__atomic_compare_exchange_n (&gTermHead, &head, head->next, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            continue;
        if (head->function)
            head->function (head->argument);
        memFree (head);
    }
    // Closed only after the exit functions, which may still call lockGlobal().
    if (gGlobalMutex)
        win32::CloseHandle (gGlobalMutex);
    gGlobalMutex = nullptr;
    // Pairs with the timeBeginPeriod (1) in ZqCore::init().
    win32::timeEndPeriod (1);
    // Set last, so the exit functions still see an initialised runtime.
    gMarker = kInitMarkerTerminated;
}

// Debug output -------------------------------------------------------------------------------------
void debugInit (const char*) { debugPrint ("%s\n", "Core::debugInit"); }

uint64_t debugPrint (const char* format, ...)
{
    // The extra byte is where sendPiece() puts the terminating zero of a full piece.
    char buffer[kDebugChunk + 1];
    FormatSink sink;
    sink.initFlushing (buffer, kDebugChunk, sendPiece, 0);
    va_list args;
    va_start (args, format);
    uint64_t n = vformat (&sink, format, args);
    va_end (args);
    return n;
}

// Puts three dots in front of the text and formats into the remaining 1021 bytes, with a single
// output call and no flushing in pieces as in debugPrint().
uint64_t debugPrintContinued (const char* format, ...)
{
    char buffer[kDebugChunk + 1];
    buffer[0] = buffer[1] = buffer[2] = '.';
    va_list args;
    va_start (args, format);
    uint64_t n = vformatToBuffer (buffer + 3, sizeof buffer - 3, format, args);
    va_end (args);
    win32::OutputDebugStringA (buffer);
    return n;
}

// Reports and returns, so execution goes on after a failed assertion.
void assertFailed (const char* expression, const char* file, int line)
{
    debugPrint ("Assertion failed \"%s\" in file %s at line %d\n", expression, file, line);
}

void abort()
{
    std::raise (SIGABRT);
    // Reached when a SIGABRT handler returns or the signal is ignored. _Exit() ends the process
    // without running atexit functions or static destructors.
    std::_Exit (3);
}

void memoryDump (const void* data, uint64_t length, int mode, int bytesPerLine)
{
    debugPrint (mode == 1 ? "unsigned char _data[] = {\n" : "MemoryDump:\n");
    // An array element takes 6 characters and a plain byte 3, so the longest lines are 170 * 6 =
    // 1020 and 341 * 3 = 1023 characters, which leaves room for the terminating zero.
    int most = mode == 1 ? 170 : 341; // one line fits its 1024-byte buffer
    if (bytesPerLine < 1)
        bytesPerLine = 1;
    if (bytesPerLine > most)
        bytesPerLine = most;
    auto* p = static_cast<const uint8_t*> (data);
    // Null data prints only the opening and closing lines.
    while (p && length > 0)
    {
        char line[1024];
        uint64_t used = 0;
        line[0] = 0;
        for (int i = 0; i < bytesPerLine && length > 0; ++i, ++p, --length)
            used += formatToBuffer (line + used, sizeof line - used, mode == 1 ? "0x%02X, " : "%02X ", unsigned (*p));
        debugPrint ("%s\n", line);
    }
    debugPrint (mode == 1 ? "};\n" : "END MemoryDump--------------------\n");
}

// Clocks -------------------------------------------------------------------------------------------
uint64_t counterFrequency()
{
    // Reading on demand makes the clocks usable before init. Relaxed access is enough, since the
    // frequency is fixed while the system runs and racing threads store the same value.
    uint64_t f = __atomic_load_n (&gFrequency, __ATOMIC_RELAXED);
    if (f == 0)
    {
        int64_t read = 0;
        win32::QueryPerformanceFrequency (&read);
        // The fallback of 1 keeps nanoTime() from dividing by zero.
        f = read > 0 ? uint64_t (read) : 1;
        __atomic_store_n (&gFrequency, f, __ATOMIC_RELAXED);
    }
    return f;
}

uint64_t counterNow()
{
    int64_t c = 0;
    win32::QueryPerformanceCounter (&c);
    return uint64_t (c);
}

// At 10,000,000 ticks per second, 25,000,005 ticks split into 2 seconds and 5,000,005 ticks,
// giving 2,000,000,000 + 500,000,500 ns.
uint64_t nanoTime()
{
    uint64_t f = counterFrequency();
    uint64_t c = counterNow();
    // Whole seconds and the remainder apart, so that no intermediate product overflows.
    return (c / f) * 1'000'000'000ULL + uint64_t ((unsigned __int128) (c % f) * 1'000'000'000ULL / f);
}

uint64_t nanoTimeSince (uint64_t t) { return nanoTime() - t; }

// Returns the time since the stored value and replaces it, so successive calls measure adjoining
// intervals. A variable still at zero yields the full clock value on the first call.
uint64_t nanoTimeLap (uint64_t* variable)
{
    uint64_t now = nanoTime();
    if (!variable)
        return 0;
    uint64_t d = now - *variable;
    *variable = now;
    return d;
}

// Spins without giving up the processor and returns the clock value at the end, not the time
// waited.
uint64_t busyWaitMicroseconds (uint64_t us)
{
    uint64_t start = nanoTime();
    uint64_t now = start;
    while (now - start < us * 1000)
        now = nanoTime();
    return now;
}

void sleep (uint32_t milliseconds) { win32::Sleep (milliseconds); }
void yield() { win32::Sleep (0); }
void switchToThread() { win32::SwitchToThread(); }

} // namespace Core

namespace ZqCore
{

void init (const char* prefix)
{
    using namespace Core;
    // A terminated runtime passes this test, so init can follow term().
    if (gMarker == kInitMarkerInitialised)
    {
        debugPrint ("ZqCore::init already initialised\n");
        return;
    }
    // Set before the steps below, so an entry registered during them runs at once and does not
    // wait in the queue.
    gMarker = kInitMarkerInitialised;
    gAllocator.allocate = memAlloc;
    gAllocator.free = memFree;
    debugInit (prefix);
    int64_t f = 0;
    win32::QueryPerformanceFrequency (&f);
    __atomic_store_n (&gFrequency, f > 0 ? uint64_t (f) : 1, __ATOMIC_RELAXED);
    win32::timeBeginPeriod (1);
    randomSeed (uint32_t (nanoTime()));
    threadsInit();
    Core::unicodeInit();
    // Created before phase 0 runs, so its functions can use lockGlobal(). Entries of other phases
    // stay queued until runInitPhase() is called for them.
    gGlobalMutex = win32::CreateMutexA (nullptr, win32::FALSE_, nullptr);
    runInitPhase (0);
}

} // namespace ZqCore

// Tracing aids ----------------------------------------------------------------------------------------
namespace Debug
{

CallStackEntry::CallStackEntry (const char* functionName, int32_t line, const char* fileName)
    : mFunctionName (functionName), mFileName (fileName), mLine (line)
{
}

// Takes the entry off its stack, so entries declared as locals mirror the nesting of their scopes.
CallStackEntry::~CallStackEntry()
{
    if (mpCallStack)
        mpCallStack->pop (this);
}

// Links the caller's own entry without allocating, so the entry must stay in place while it is on
// the stack. One that already belongs to a stack is refused. Depth starts at 0 for the first
// entry.
void CallStack::push (CallStackEntry& entry)
{
    if (entry.mpCallStack)
    {
        Core::debugPrint ("ERROR %s - cStackEntry.mpCallStack is not NULL\n", "Debug::CallStack::push");
        return;
    }
    entry.mpCallStack = this;
    entry.mPrevious = mTop;
    entry.mDepth = mTop ? mTop->mDepth + 1 : 0;
    mTop = &entry;
}

// Only the top entry may leave, so entries must go in the reverse order of their push; any other
// is reported with a dump and the stack stays unchanged.
void CallStack::pop (CallStackEntry* entry)
{
    if (!entry)
    {
        dump ("CallStack::dump: illegal pop of NULL ptr");
        return;
    }
    if (entry != mTop)
    {
        dump ("CallStack::dump: illegal pop");
        Core::debugPrint ("try to pop: %s\n", entry->mFunctionName);
        return;
    }
    mTop = entry->mPrevious;
}

void CallStack::dump (const char* title) const
{
    Core::debugPrint ("+CallStack::dump %s\n", title);
    for (const CallStackEntry* e = mTop; e; e = e->mPrevious)
        Core::debugPrint ("    %s(%d): %s\n", e->mFileName, e->mLine, e->mFunctionName);
    Core::debugPrint ("-CallStack::dump\n");
}

// Keeps the name as a pointer, because the destructor prints it again; the text must live as long
// as the trace.
ScopeTrace::ScopeTrace (int32_t enabled, const char* name, const void* object) : mEnabled (enabled), mName (name), mObject (object)
{
    if (!mEnabled)
        return;
    if (mObject)
        Core::debugPrint ("+enter %s(%p)\n", mName, mObject);
    else
        Core::debugPrint ("+enter %s\n", mName);
}

ScopeTrace::~ScopeTrace()
{
    if (!mEnabled)
        return;
    if (mObject)
        Core::debugPrint ("-leave %s(%p)\n", mName, mObject);
    else
        Core::debugPrint ("-leave %s\n", mName);
}

} // namespace Debug

// Stopwatches ------------------------------------------------------------------------------------------
QVScopeTimer::QVScopeTimer() : QVScopeTimer (nullptr, 0) {}

// A null name silences the destructor, which suits a timer used only for lap() or elapsedSince().
QVScopeTimer::QVScopeTimer (const char* name, uint32_t thresholdMicroseconds)
    : mName (name),
      mStart (int64_t (Core::counterNow())),
      mFrequency (int64_t (Core::counterFrequency())),
      mThreshold (thresholdMicroseconds)
{
}

uint32_t QVScopeTimer::microsecondsFrom (int64_t start, int64_t now) const
{
    if (mFrequency <= 0)
        return 0;
    // The product is formed in 128 bits because ticks times 1,000,000 can pass 64 bits on long
    // spans. The 32-bit result covers about 71 minutes.
    return uint32_t ((__int128) (now - start) * 1'000'000 / mFrequency);
}

QVScopeTimer::~QVScopeTimer()
{
    if (!mName)
        return;
    uint32_t us = microsecondsFrom (mStart, int64_t (Core::counterNow()));
    // A threshold of 0 reports each run.
    if (us >= mThreshold)
        Core::debugPrint ("%s used %d us\n", mName, int (us));
}

uint32_t QVScopeTimer::lap()
{
    int64_t now = int64_t (Core::counterNow());
    uint32_t us = microsecondsFrom (mStart, now);
    // The same reading ends this lap and starts the next, so no time is lost between them.
    mStart = now;
    return us;
}

// Also moves the start to the given counter, so the next lap() and the destructor's report measure
// from there.
uint32_t QVScopeTimer::elapsedSince (int64_t counter)
{
    mStart = counter;
    return microsecondsFrom (mStart, int64_t (Core::counterNow()));
}

// Must run before the elapsed and lap methods, which multiply by these factors. At 10,000,000
// ticks per second they are 0.1 us and 100 ns.
void QVHighResTimer::init()
{
    double f = double (Core::counterFrequency());
    mMicrosecondsPerTick = 1'000'000.0 / f;
    mNanosecondsPerTick = 1'000'000'000.0 / f;
}

void QVHighResTimer::start() { mStart = Core::counterNow(); }

int64_t QVHighResTimer::elapsedMicroseconds() const { return int64_t (double (Core::counterNow() - mStart) * mMicrosecondsPerTick); }

uint64_t QVHighResTimer::elapsedNanoseconds() const { return uint64_t (double (Core::counterNow() - mStart) * mNanosecondsPerTick); }

uint64_t QVHighResTimer::lapNanoseconds()
{
    uint64_t now = Core::counterNow();
    auto ns = uint64_t (double (now - mStart) * mNanosecondsPerTick);
    mStart = now;
    return ns;
}
