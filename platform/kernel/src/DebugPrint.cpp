// DbgPrint with the kernel's conversions, captured per line.
#include "Internal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>

namespace
{

// Process-wide store of finished debug lines, filled by vDbgPrint and read by the query functions
// below. The deques lines and threads run in parallel: entry i of one belongs to entry i of the
// other, so both must be pushed, popped and cleared together under mutex. The flag echo is atomic
// because it is read and set without that lock.
struct DebugLog
{
    std::mutex mutex;
    std::deque<std::string> lines;
    std::deque<uint32_t> threads; // beside each line, the tag of the thread that printed it
    // Being set at all turns the echo on, whatever the variable's value. It is read once, when the
    // log is constructed; setDebugEcho can change the flag later.
    std::atomic<bool> echo { std::getenv ("TL_KERNEL_DBGPRINT") != nullptr };
    static constexpr size_t kKeep = 100000;

    static DebugLog& get()
    {
        // Constructed on first use, so a print during static initialisation of another source file
        // still finds a working log.
        static DebugLog log;
        return log;
    }
};

// Each thread's unfinished line. Trivially destructible, so that prints from exit handlers, which
// run after the thread-local destructors, still find it; a longer line is passed on in pieces.
struct PartialLine
{
    // Not null-terminated: length says how much of the buffer is in use.
    char text[1024];
    size_t length;
};
// Thread-local storage starts out zeroed, so a new thread begins with an empty line and needs no
// set-up.
thread_local PartialLine tPartial;

// Tags start at 1 because 0 in tThreadTag means that the thread has none yet.
std::atomic<uint32_t> gNextThreadTag { 1 };
thread_local uint32_t tThreadTag = 0;

// Formats one value with the host's snprintf. The compiler can't check a directive built at run
// time, so the caller must make its conversion and length prefix agree with T.
template <typename T>
void appendFormatted (std::string& out, const std::string& directive, T value)
{
    char buffer[128];
    int n = std::snprintf (buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0)
        return;
    // snprintf returns the length without the terminator, so 127 characters still fit the 128-byte
    // buffer, while 128 take the second pass with a string of the exact size.
    if (size_t (n) < sizeof buffer)
    {
        out.append (buffer, size_t (n));
        return;
    }
    std::string big (size_t (n) + 1, '\0');
    std::snprintf (big.data(), big.size(), directive.c_str(), value);
    out.append (big.data(), size_t (n));
}

std::string wideToNarrow (const char16_t* s, size_t n) { return kernel::sim::toUtf8 (s, n); }

} // namespace

namespace kernel::sim
{

// Walks the format once, splitting each directive into flags, width, precision, length prefix and
// conversion. It then rebuilds the directive for the host's printf, since the kernel's prefixes
// differ: "%I64x" becomes "%llx", and "%5ld" reads a 32-bit int and prints it with "%5lld". Each
// branch must take exactly the argument the caller passed, or all later ones are read from the
// wrong place.
std::string formatDebugV (const char* format, va_list args)
{
    std::string out;
    if (!format)
        return out;
    va_list ap;
    // Works on a copy, so the caller's list is not advanced here.
    va_copy (ap, args);
    const char* p = format;
    while (*p)
    {
        if (*p != '%')
        {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%')
        {
            out += '%';
            ++p;
            continue;
        }
        std::string directive = "%";
        // The test of *p comes first because strchr also finds the terminating zero, which would
        // carry the loop past the end of the format.
        while (*p && std::strchr ("-+ #0", *p))
            directive += *p++;
        if (*p == '*')
        {
            // The width comes from the arguments and is written out as digits. A negative one
            // keeps its sign, so -8 gives "%-8", which aligns to the left as printf does for a
            // starred width.
            directive += std::to_string (va_arg (ap, int));
            ++p;
        }
        else
        {
            while (*p >= '0' && *p <= '9')
                directive += *p++;
        }
        if (*p == '.')
        {
            directive += *p++;
            if (*p == '*')
            {
                directive += std::to_string (va_arg (ap, int));
                ++p;
            }
            else
            {
                while (*p >= '0' && *p <= '9')
                    directive += *p++;
            }
        }
        enum
        {
            kNone,
            kChar,
            kShort,
            kLong64,
            kWide
        } length = kNone;
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
        {
            length = kLong64;
            p += 3;
        }
        else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
        {
            p += 3;
        }
        else if (*p == 'I' || *p == 'z' || *p == 't' || *p == 'j')
        {
            // A bare I, like z, t and j, stands for a pointer-sized or widest integer, which is 64
            // bits here. The I64 and I32 forms must be tested before it.
            length = kLong64;
            ++p;
        }
        else if (p[0] == 'l' && p[1] == 'l')
        {
            length = kLong64;
            p += 2;
        }
        else if (p[0] == 'h' && p[1] == 'h')
        {
            length = kChar;
            p += 2;
        }
        else if (*p == 'h')
        {
            length = kShort;
            ++p;
        }
        else if (*p == 'l')
        {
            ++p; // long is 32 bits in the kernel's model
        }
        else if (*p == 'w')
        {
            length = kWide;
            ++p;
        }
        char conversion = *p ? *p++ : '\0';
        switch (conversion)
        {
            case 'd':
            case 'i':
            {
                // Variadic calls promote char and short to int, so the shorter lengths are read as
                // int and cut down afterwards: 200 under "%hhd" becomes -56.
                long long v = length == kLong64 ? va_arg (ap, long long) : va_arg (ap, int);
                if (length == kShort)
                    v = short (v);
                if (length == kChar)
                    v = static_cast<signed char> (v);
                appendFormatted (out, directive + "lld", v);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            {
                // Read unsigned, so that the widening to 64 bits adds no sign bits: -1 under "%x"
                // prints ffffffff, not sixteen digits.
                unsigned long long v = length == kLong64 ? va_arg (ap, unsigned long long) : va_arg (ap, unsigned);
                if (length == kShort)
                    v &= 0xFFFF;
                if (length == kChar)
                    v &= 0xFF;
                appendFormatted (out, directive + "ll" + conversion, v);
                break;
            }
            case 'c':
            case 'C':
            {
                int v = va_arg (ap, int);
                if (conversion == 'C' || length == kWide)
                {
                    // A wide character is converted to UTF-8 first, and as that may take several
                    // bytes it is printed as a string.
                    char16_t w[2] = { char16_t (v), 0 };
                    appendFormatted (out, directive + "s", wideToNarrow (w, 1).c_str());
                }
                else
                {
                    appendFormatted (out, directive + "c", v);
                }
                break;
            }
            case 's':
            case 'S':
            {
                if (conversion == 'S' || length == kWide)
                {
                    const char16_t* w = va_arg (ap, const char16_t*);
                    appendFormatted (out, directive + "s", w ? wideToNarrow (w, size_t (-1)).c_str() : "(null)");
                }
                else
                {
                    const char* s = va_arg (ap, const char*);
                    appendFormatted (out, directive + "s", s ? s : "(null)");
                }
                break;
            }
            case 'Z':
            {
                if (length == kWide)
                {
                    // Counted strings need no terminator, so the text is taken by Length. That is
                    // in bytes, hence the halving for 16-bit characters: a Length of 10 gives 5.
                    auto* u = va_arg (ap, const UNICODE_STRING*);
                    std::string t = u && u->Buffer ? wideToNarrow (u->Buffer, u->Length / 2) : "(null)";
                    appendFormatted (out, directive + "s", t.c_str());
                }
                else
                {
                    auto* a = va_arg (ap, const ANSI_STRING*);
                    std::string t = a && a->Buffer ? std::string (a->Buffer, a->Length) : "(null)";
                    appendFormatted (out, directive + "s", t.c_str());
                }
                break;
            }
            case 'p':
            case 'P':
            {
                void* v = va_arg (ap, void*);
                // Pointers ignore the parsed flags and width and print as 16 upper-case digits:
                // 0x1A2B gives 0000000000001A2B.
                appendFormatted (out, std::string ("%016llX"), static_cast<unsigned long long> (reinterpret_cast<uintptr_t> (v)));
                break;
            }
            // The argument is taken to keep later ones in step, but nothing is written through it.
            case 'n': (void) va_arg (ap, void*); break;
            case 'f':
            case 'e':
            case 'g':
            {
                double v = va_arg (ap, double);
                appendFormatted (out, directive + conversion, v);
                break;
            }
            // An unknown conversion is copied as it stands and takes no argument for itself. A
            // format that ends in a lone "%" also lands here and prints that sign.
            default: out.append (start, size_t (p - start)); break;
        }
    }
    va_end (ap);
    return out;
}

std::string formatDebug (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::string s = formatDebugV (format, args);
    va_end (args);
    return s;
}

// Returns a copy, so the caller can go through it while other threads keep printing.
std::vector<std::string> debugLines()
{
    DebugLog& log = DebugLog::get();
    std::lock_guard<std::mutex> lock (log.mutex);
    return { log.lines.begin(), log.lines.end() };
}

// Unfinished lines are held per thread, outside the log, and so survive this call.
void clearDebugLines()
{
    DebugLog& log = DebugLog::get();
    std::lock_guard<std::mutex> lock (log.mutex);
    log.lines.clear();
    log.threads.clear();
}

// Counts matching lines, not occurrences: a line holding the substring twice adds one.
size_t countDebugLines (const std::string& substring)
{
    DebugLog& log = DebugLog::get();
    std::lock_guard<std::mutex> lock (log.mutex);
    size_t n = 0;
    for (const auto& l : log.lines)
        if (l.find (substring) != std::string::npos)
            ++n;
    return n;
}

bool hasDebugLine (const std::string& substring) { return countDebugLines (substring) > 0; }

void setDebugEcho (bool on) { DebugLog::get().echo = on; }

} // namespace kernel::sim

// Hands out small numbers in the order in which threads first ask for one. A thread keeps its tag
// for life.
uint32_t kernel::detail::debugThreadTag()
{
    if (tThreadTag == 0)
        tThreadTag = gNextThreadTag++;
    return tThreadTag;
}

std::vector<std::string> kernel::detail::lastDebugLines (size_t count)
{
    DebugLog& log = DebugLog::get();
    std::lock_guard<std::mutex> lock (log.mutex);
    // Capping at the stored number keeps the start index below from wrapping under zero. The
    // result runs from oldest to newest, each entry like "t3: text".
    const size_t n = std::min (count, log.lines.size());
    std::vector<std::string> out;
    out.reserve (n);
    for (size_t i = log.lines.size() - n; i < log.lines.size(); ++i)
        out.push_back ("t" + std::to_string (log.threads[i]) + ": " + log.lines[i]);
    return out;
}

// Adds the formatted text to the calling thread's unfinished line and records a line at each
// newline. Printing "a" and then "b\nc" records "ab" and leaves "c" waiting for a later print from
// the same thread.
ULONG vDbgPrint (PCSTR format, va_list args)
{
    const std::string text = kernel::sim::formatDebugV (format, args);
    DebugLog& log = DebugLog::get();
    auto emit = [&log]
    {
        std::string line (tPartial.text, tPartial.length);
        tPartial.length = 0;
        if (log.echo)
            std::cerr << "[kernel] " << line << '\n';
        // The tag and the echo are dealt with before the lock is taken, so slow console output
        // doesn't hold up other threads' access to the log.
        const uint32_t tag = kernel::detail::debugThreadTag();
        std::lock_guard<std::mutex> lock (log.mutex);
        log.lines.push_back (std::move (line));
        log.threads.push_back (tag);
        if (log.lines.size() > DebugLog::kKeep)
        {
            log.lines.pop_front();
            log.threads.pop_front();
        }
    };
    for (char c : text)
    {
        if (c == '\n')
        {
            emit();
            continue;
        }
        // Checked before storing, not after, so exactly 1024 characters followed by a newline make
        // one line and no empty second one.
        if (tPartial.length == sizeof tPartial.text)
            emit();
        tPartial.text[tPartial.length++] = c;
    }
    return STATUS_SUCCESS;
}

ULONG DbgPrint (PCSTR format, ...)
{
    va_list args;
    va_start (args, format);
    ULONG r = vDbgPrint (format, args);
    va_end (args);
    return r;
}

// The two leading numbers are ignored, so nothing is filtered out by component or level.
ULONG DbgPrintEx (ULONG, ULONG, PCSTR format, ...)
{
    va_list args;
    va_start (args, format);
    ULONG r = vDbgPrint (format, args);
    va_end (args);
    return r;
}
