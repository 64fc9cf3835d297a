/*
 * Routes formatted messages to the calling thread's innermost capture, or to standard output when
 * there is none; range warnings go the same way. Captures form a per-thread stack linked through
 * previous, so they must be destroyed in reverse order of construction, on the thread that made
 * them.
 */
#include "storage_common/StorageOutput.h"

#include <cstdarg>
#include <cstdio>

namespace
{
thread_local StorageOutputCapture* currentCapture = nullptr;
}

void printStorage (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    if (auto* capture = currentCapture)
    {
        // A captured message is cut after 511 characters; standard output gets it whole.
        char text[512];
        std::vsnprintf (text, sizeof text, format, args);
        capture->append (text);
    }
    else
    {
        std::vprintf (format, args);
        std::fflush (stdout);
    }
    va_end (args);
}

StorageOutputCapture::StorageOutputCapture() : previous (currentCapture) { currentCapture = this; }

StorageOutputCapture::~StorageOutputCapture() { currentCapture = previous; }

std::int32_t checkRange (std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t defaultValue, const char* text)
{
    if (max != noLimit && value > max)
    {
        printStorage ("WARNING: '%s' > max value %d\n", text, max);
        return defaultValue;
    }
    if (min != noLimit && value < min)
    {
        printStorage ("WARNING: '%s' < min value %d\n", text, min);
        return defaultValue;
    }
    return value;
}
