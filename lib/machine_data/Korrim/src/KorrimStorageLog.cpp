/*
 * Prints printf-style messages to standard output and flushes after each call; printStorageLine
 * adds a newline, while printStorageText leaves the line open.
 */
#include "korrim_storage/KorrimStorageLog.h"

#include <cstdarg>
#include <cstdio>

namespace Korrim
{

void printStorageLine (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::vprintf (format, args);
    va_end (args);
    std::fputc ('\n', stdout);
    std::fflush (stdout);
}

void printStorageText (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    std::vprintf (format, args);
    va_end (args);
    std::fflush (stdout);
}

} // namespace Korrim
