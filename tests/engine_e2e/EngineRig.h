// One rig for the engine's end-to-end tests: the device host on a socket of its own with a simulated
// Korrim, and the engine master in a temporary HOME. Everything it started is ended by pid when it
// goes, also when a test fails.
#pragma once

#include "DevhostProcess.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace enginee2e
{
constexpr uint64_t kKorrimUid = 0x4b52000000001234ull;
/** The sample width of the Korrim's stream in the rig's stored settings. */
constexpr int kStreamBits = 16;
/** Inputs and outputs of the Korrim's stream in the rig's stored settings. */
constexpr int kStreamChannels = 2;

struct Slave
{
    pid_t pid;
    std::string commandLine;
};

class EngineRig
{
public:
    EngineRig();
    ~EngineRig();
    EngineRig (const EngineRig&) = delete;
    EngineRig& operator= (const EngineRig&) = delete;

    bool hostReady() { return host.ready(); }
    std::string control (const std::string& command) { return host.control (command); }
    bool startMaster();
    pid_t masterPid() const { return master; }
    /** The master's exit status once it ended (waitpid), nothing while it runs. */
    std::optional<int> masterExit();
    /** Living children of the master. */
    std::vector<Slave> slaves() const;
    std::string masterLog() const;
    std::string slaveLog() const;
    std::string logFolder() const;
    /** The temporary HOME the engine runs in. */
    const std::string& homeFolder() const { return home; }
    /** Shared-memory objects of this user whose name holds the text. */
    std::vector<std::string> sharedMemory (const std::string& part) const;

private:
    void endAll();

    std::string home;
    DevhostProcess host;
    pid_t master = -1;
    std::optional<int> masterStatus;
    std::vector<pid_t> seenSlaves;
};

/** Whether the USB audio driver maps its block into clients; the client library opens no device before. */
bool driverMapsItsBlock();
/** Whether nothing else holds the engine's message port 46000 (another engine on this machine); waits
    up to ms for it to come free. */
bool enginePortFree (int ms);
/** Polls every 20 ms until the condition holds or the time is up. */
bool waitFor (const std::function<bool()>& done, int ms);
std::string uidText();
} // namespace enginee2e
