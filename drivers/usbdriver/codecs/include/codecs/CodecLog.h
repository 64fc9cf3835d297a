#pragma once
// Where the codec library's few log lines go. The driver points this at its kernel debug print;
// until then lines go to standard error. Tests install a recorder.
#include <cstdarg>

/// Receives one formatted line (with its trailing newline, as the driver's log lines have it).
using CodecPrintFunction = void (*) (const char* line);

/// Installs the line sink and returns the previous one; nullptr restores the default.
CodecPrintFunction setCodecPrintFunction (CodecPrintFunction function);

/// printf-style: formats into a bounded line and hands it to the sink. Not for real-time paths.
void codecPrint (const char* format, ...) __attribute__ ((format (printf, 1, 2)));
