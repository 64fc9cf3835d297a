// One rig for the engine's end-to-end tests: the device host on a socket of its own with a simulated
// instrument (a Korrim unless the test names another kind), and the engine master, both in the rig's
// temporary HOME and registry under TMPDIR. Everything it started is ended by pid when it goes, also when
// a test fails, before that HOME is removed.
#pragma once

#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "asio_common/AsioRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace enginee2e
{
/** The rig Korrim's uid: "KR" and this process's id, so no two test processes share its shared memory,
    semaphores or slave. */
uint64_t korrimUid();
/** The sample width of the Korrim's stream in the rig's stored settings. */
constexpr int kStreamBits = 16;
/** Inputs and outputs of the Korrim's stream in the rig's stored settings. */
constexpr int kStreamChannels = 2;

/** A stream format in the rig's stored settings, as the control panel leaves it for one instrument:
    its product id, 48 kHz, inputs and outputs of one width, configuration 1. A first-generation
    instrument streams the channels its channel map names (eight codes a direction, as the control
    panel writes them with the format); without one the driver's default names Main L/R only. */
struct StoredFormat
{
    uint16_t product = 8;
    int inputs = kStreamChannels;
    int outputs = kStreamChannels;
    int bits = kStreamBits;
    std::vector<uint32_t> inputMap = {};
    std::vector<uint32_t> outputMap = {};
};

struct Slave
{
    pid_t pid;
    std::string commandLine;
};

class EngineRig
{
public:
    /** `kind` is a simulated instrument of the device host ("korrim", "korrim2", ...), with the stream
        format of its kind stored for it (2 inputs and 2 outputs at 48 kHz). Without a stored format the
        Korrim streams its own default, 2 inputs and no outputs, until the engine chooses one. */
    explicit EngineRig (std::string kind = "korrim", uint64_t uid = korrimUid(), bool storedFormat = true);
    /** Another instrument with a stream format stored for it. */
    EngineRig (std::string kind, uint64_t uid, const StoredFormat& format);
    ~EngineRig();
    EngineRig (const EngineRig&) = delete;
    EngineRig& operator= (const EngineRig&) = delete;

    bool hostReady() { return host.ready(); }
    std::string control (const std::string& command) { return host.control (command); }
    uint64_t uid() const { return instrumentUid; }
    /** The uid in lower-case hexadecimal, as the engine's logs and shared-memory names write it. */
    std::string uidHex() const;
    /** The engine runs with administrator rights (TANDEMLINK_ELEVATED=1), so it may write below
        HKEY_LOCAL_MACHINE; set before startMaster. */
    void elevateEngine (bool on) { elevated = on; }
    bool startMaster();
    pid_t masterPid() const { return master; }
    /** The master's exit status once it ended (waitpid), nothing while it runs. */
    std::optional<int> masterExit();
    /** Living children of the master. */
    std::vector<Slave> slaves() const;
    std::string masterLog() const;
    std::string slaveLog() const;
    // The plug-in's own logs in the rig's home ("Korrim_0_1.log" …), those whose names start with `prefix`.
    std::string pluginLog (const std::string& prefix) const;
    std::string logFolder() const;
    /** The temporary HOME the engine runs in. */
    const std::string& homeFolder() const { return home.path(); }
    /** Shared-memory objects of this user whose name holds the text. */
    std::vector<std::string> sharedMemory (const std::string& part) const;

private:
    void endAll();

    std::string kind;
    uint64_t instrumentUid;
    // Removed once the device host, declared after it, has ended: an ending host writes the registry
    // still, which would make the folder anew.
    tltest::ScopedTempFolder home;
    DevhostProcess host;
    bool elevated = false;
    pid_t master = -1;
    std::optional<int> masterStatus;
    std::vector<pid_t> seenSlaves;
};

/** Whether the USB audio driver maps its block into clients; the client library opens no device before. */
bool driverMapsItsBlock();
/** Whether nothing else holds the engine's message port 46000 (another engine on this machine); waits
    up to ms for it to come free. */
bool enginePortFree (int ms);
/** Polls every millisecond until the condition holds or the time is up. */
bool waitFor (const std::function<bool()>& done, int ms);
/** A slave's latency measurement as its log tells it, line by line. */
struct LoggedMeasurement
{
    /** The samples of each result ("Latency measuement #n: s samples"), in order. */
    std::vector<int> latencies;
    /** Time-outs ("Timeout during latency measurement!"), and those no result followed. */
    int timeouts = 0, unansweredTimeouts = 0;
    /** The fifth result of a collection is logged ("#4"): the measurement has its latency. */
    bool finished = false;
};
LoggedMeasurement loggedMeasurement (const std::string& slaveLog);
/** Waits up to ms for the rig's slave to log a finished latency measurement, then holds what the
    measurer promises: every result above 0 samples, and a result after every time-out (it retries
    one). A time-out itself is no failure. */
::testing::AssertionResult latencyMeasured (const EngineRig& rig, int ms);
/** korrimUid() in lower-case hexadecimal. */
std::string uidText();
/** The engine's "Last_48000" format key in the rig's registry (this process then reads that registry):
    a format stored there is the user's, and the engine chooses none over it. */
asio_common::AsioRegistry lastFormatKey (const EngineRig& rig);
} // namespace enginee2e
