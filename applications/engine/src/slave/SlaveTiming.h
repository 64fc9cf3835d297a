#pragma once
// Addresses and periods of a slave process. Tests shorten them; the program uses the defaults.
#include <string>

struct SlaveTiming
{
    std::string masterHost = "127.0.0.1";
    int masterPort = 46000;
    int masterConnectTimeoutMs = 100;
    /** Outside test mode a slave without its master tries again for this long, then quits. */
    int masterRetryMs = 2000;
    int masterRetryStepMs = 100;

    int deviceHeartbeatPeriodMs = 3000;    // timer 2
    double deviceHeartbeatTimeoutS = 60.0; // no sign of life from the instrument for longer: quit
    int errorCounterPeriodMs = 5000;       // timer 3
    int testCheckPeriodMs = 1000;          // timer 4
    int testPacketPeriodMs = 10;           // timer 5
    int testPaceTogglePeriodMs = 10000;    // timer 6
    int serverRetryPeriodMs = 1000;        // timer 8: a server whose port another program holds

    int editorWaitMs = 10; // the buffer switch's wait for the editor's outputs
    int firstMeasurementDelayMs = 1000;
    int jobDrainMs = 3000;
    int threadStopMs = 1000;
    int writerBusyWaitMs = 10;
    int writerRetryWaitMs = 1;
};
