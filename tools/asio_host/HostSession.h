// asio_host's session with one driver: creation by name, a script of driver calls in any order, the
// buffer switch with its outputReady variants, recording, test patterns and the final report.
#pragma once

#include <string>

namespace asio_host
{

struct SessionOptions
{
    std::string driverName;
    std::string script; // ";"-separated calls; empty: the default session
    int bufferSize = 0; // 0: the driver's preferred size
    double rate = 0;    // 0: the driver's rate
    int inputs = 2, outputs = 2;
    bool timeInfo = false;
    std::string outputReady = "inline"; // inline, thread, late, never
    double seconds = 1.0;
    std::string recordPath;
    int patternBits = 0;       // the test pattern at this width, or 0
    int outputPatternBits = 0; // the outputs' pattern at this width where it differs (a device whose
                               // outputs are narrower than its inputs), or 0
    double toneHz = 0;
    bool checkPattern = false;
};

// Runs the session; the report goes to standard output. Returns the exit code.
int runSession (const SessionOptions& options);

} // namespace asio_host
