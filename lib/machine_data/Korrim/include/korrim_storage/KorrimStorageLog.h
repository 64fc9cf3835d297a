#pragma once

namespace Korrim
{

/** The drum machine's device-model diagnostics: plain lines on standard output (printf format),
    each followed by a line break. */
void printStorageLine (const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** The same without the line break. */
void printStorageText (const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

} // namespace Korrim
