// zqcore, user-mode flavour: the library's start and end, start-up entries and termination callbacks,
// allocation hooks, the global lock, debug output and the clocks.
#pragma once

#include "zqcore/corebase.h"
#include "zqcore/coreformat.h"
#include "zqcore/coresort.h"
#include "zqcore/object.h"

namespace ZqCore
{
void init (const char* prefix);
}

namespace Core
{

constexpr uint64_t kInitMarkerInitialised = 0xdeadbeefbaadf00dULL;
constexpr uint64_t kInitMarkerTerminated = 0x2152411045520ff2ULL;

void term();
uint64_t initMarker();

// Start-up entries: phase 0 runs at ZqCore::init (or at once when the library runs already).
struct InitEntry;
using InitFunction = void (*) (InitEntry* entry);
struct InitEntry
{
    InitFunction function = nullptr;
    void* context = nullptr;
    InitEntry* next = nullptr;
    int32_t phase = 0;
};
void registerInit (InitEntry* entry, InitFunction function, void* context, int32_t phase);
void runInitEntry (InitEntry* entry);
void runInitPhase (int32_t phase);

// Termination callbacks run at Core::term, newest first.
using TermFunction = void (*) (void* argument);
bool atTerm (TermFunction function, void* argument);

struct Allocator
{
    void* (*allocate) (uint64_t size);
    void (*free) (void* p);
};
Allocator* allocator();
void* allocate (Allocator* allocator, uint64_t size);
void* allocateZeroed (Allocator* allocator, uint64_t size);

void lockGlobal();
void unlockGlobal();

// Debug output (the debugger output): pieces of at most 1023 characters, nothing cut.
uint64_t debugPrint (const char* format, ...);
// "..." and the text as one piece of at most 1023 characters.
uint64_t debugPrintContinued (const char* format, ...);
void assertFailed (const char* expression, const char* file, int line);
[[noreturn]] void abort();

// Clocks. The counter frequency is read at ZqCore::init, or at first use when the library was never
// started (the engine's case).
uint64_t counterFrequency();
uint64_t counterNow();
uint64_t nanoTime();
uint64_t nanoTimeSince (uint64_t t);
uint64_t nanoTimeLap (uint64_t* variable);
uint64_t busyWaitMicroseconds (uint64_t us);
void sleep (uint32_t milliseconds);
void yield();
void switchToThread();

} // namespace Core

namespace Debug
{

class CallStack;

struct CallStackEntry
{
    CallStackEntry (const char* functionName, int32_t line, const char* fileName);
    ~CallStackEntry();
    CallStackEntry (const CallStackEntry&) = delete;
    CallStackEntry& operator= (const CallStackEntry&) = delete;

    CallStackEntry* mPrevious = nullptr;
    const char* mFunctionName;
    const char* mFileName;
    CallStack* mpCallStack = nullptr;
    int32_t mDepth = 0;
    int32_t mLine;
};

class CallStack
{
public:
    CallStack() = default;
    explicit CallStack (CallStackEntry& first) { push (first); }
    void push (CallStackEntry& entry);
    void pop (CallStackEntry* entry);
    void dump (const char* title) const;
    CallStackEntry* top() const { return mTop; }

private:
    CallStackEntry* mTop = nullptr;
};

class ScopeTrace
{
public:
    ScopeTrace (int32_t enabled, const char* name, const void* object);
    ~ScopeTrace();

private:
    int32_t mEnabled;
    const char* mName;
    const void* mObject;
};

} // namespace Debug

class QVScopeTimer
{
public:
    QVScopeTimer();
    QVScopeTimer (const char* name, uint32_t thresholdMicroseconds);
    ~QVScopeTimer();
    uint32_t lap();
    uint32_t elapsedSince (int64_t counter);

private:
    uint32_t microsecondsFrom (int64_t start, int64_t now) const;
    const char* mName;
    int64_t mStart;
    int64_t mFrequency;
    uint32_t mThreshold;
};

class QVHighResTimer
{
public:
    QVHighResTimer() { init(); }
    void init();
    void start();
    int64_t elapsedMicroseconds() const;
    uint64_t elapsedNanoseconds() const;
    uint64_t lapNanoseconds();

private:
    uint64_t mStart = 0;
    double mMicrosecondsPerTick = 0;
    double mNanosecondsPerTick = 0;
};
