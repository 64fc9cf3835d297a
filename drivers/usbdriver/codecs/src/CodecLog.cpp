/*
 * Formats log lines in a stack buffer and passes them to a sink that can be swapped atomically.
 */
#include "codecs/CodecLog.h"

#include <atomic>
#include <cstdio>

namespace
{

void printToStandardError (const char* line) { std::fputs (line, stderr); }

std::atomic<CodecPrintFunction> gPrint { printToStandardError };

} // namespace

CodecPrintFunction setCodecPrintFunction (CodecPrintFunction function)
{
    return gPrint.exchange (function != nullptr ? function : printToStandardError);
}

void codecPrint (const char* format, ...)
{
    char line[256];
    va_list args;
    va_start (args, format);
    // At most 255 characters are kept; a longer line loses its end, newline included.
    std::vsnprintf (line, sizeof line, format, args);
    va_end (args);
    gPrint.load() (line);
}
