#pragma once
// Starts and watches one slave process: the engine's own executable with a command line that names
// the instrument and its ports, a liveness poll, and a heartbeat watchdog that ends a slave whose
// heartbeats stop. The end of the process, for whatever reason, is reported once by a change
// broadcast.
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

/** The connector's periods, in milliseconds. */
struct SlaveProcessTiming
{
    int pollMs = 100;
    int watchdogMs = 10000;
    /** The heartbeat period written on the slave's command line. */
    int heartbeatTransmitIntervalMs = 5000;
};

class SlaveProcessConnectorIfc : public SafeChangeBroadcaster
{
public:
    ~SlaveProcessConnectorIfc() override = default;
    virtual void startProcess() = 0;
    virtual uint64_t getUid() const = 0;
    virtual int getBasePort() const = 0;
    virtual void heartbeat() = 0;
    /** The token handed to the slave: reports count only from the connection that presents it. */
    virtual uint64_t getReportToken() const = 0;
    /** Waits until the slave has ended, at most until the deadline; true when it has (or none runs). */
    virtual bool waitForEnd (std::chrono::steady_clock::time_point) { return true; }
};

/** A started child program. Its standard output and error go nowhere (no pipe to fill). */
class ChildProcessIfc
{
public:
    virtual ~ChildProcessIfc() = default;
    /** argv[0] is the program; it gets this process's environment and the "NAME=value" entries of
        `environment`. False when it could not be started. */
    virtual bool start (const std::vector<std::string>& argv, const std::vector<std::string>& environment) = 0;
    virtual bool isRunning() = 0;
    /** Ends the process at once. */
    virtual void kill() = 0;
    /** 0 before a successful start. */
    virtual pid_t getProcessId() const = 0;
    /** Waits until the process has ended, at most until the deadline; true when it has. */
    virtual bool waitForExit (std::chrono::steady_clock::time_point deadline);
};

class PosixChildProcess : public ChildProcessIfc
{
public:
    /** A process still running is not ended; it is reaped in the background when it ends. */
    ~PosixChildProcess() override;
    bool start (const std::vector<std::string>& argv, const std::vector<std::string>& environment) override;
    bool isRunning() override;
    void kill() override;
    pid_t getProcessId() const override { return pid; }

private:
    pid_t pid = 0;
    bool running = false;
};

class SlaveProcessConnector : private juce::MultiTimer, public SlaveProcessConnectorIfc
{
public:
    enum TimerId
    {
        livenessTimer = 1,
        watchdogTimer = 2,
    };

    SlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int baseServerPort, bool testMode,
                           const std::optional<int64_t>& testDuration, SlaveProcessTiming timing = {}, juce::File executable = {},
                           std::unique_ptr<ChildProcessIfc> process = nullptr);
    ~SlaveProcessConnector() override;

    void startProcess() override;
    uint64_t getUid() const override { return uid; }
    int getBasePort() const override { return baseServerPort; }
    void heartbeat() override;
    uint64_t getReportToken() const override { return reportToken; }
    bool waitForEnd (std::chrono::steady_clock::time_point deadline) override { return process->waitForExit (deadline); }

    /** The quoted executable path and the arguments, as logged. */
    juce::String getCommandLine() const;
    /** The slave's arguments after the executable. */
    std::vector<std::string> getArguments() const;
    pid_t getProcessId() const { return process->getProcessId(); }
    int getMissedHeartbeats() const { return missedHeartbeats; }

private:
    void timerCallback (int timerId) override;
    void reportEnd();

    std::unique_ptr<ChildProcessIfc> process;
    const uint64_t uid;
    const int productId;
    const int bufferSize;
    const int baseServerPort;
    const uint64_t reportToken;
    int missedHeartbeats = 0;
    juce::String testArguments;
    juce::File executable;
    const SlaveProcessTiming timing;
    bool ended = false;
};

class SlaveProcessConnectorFactoryIfc
{
public:
    virtual ~SlaveProcessConnectorFactoryIfc() = default;
    /** Creates the connector and starts its slave. */
    virtual std::unique_ptr<SlaveProcessConnectorIfc> createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize,
                                                                                   int basePort, bool testMode,
                                                                                   const std::optional<int64_t>& testDuration) = 0;
};

class SlaveProcessConnectorFactory : public SlaveProcessConnectorFactoryIfc
{
public:
    explicit SlaveProcessConnectorFactory (SlaveProcessTiming timing = {}, juce::File executable = {})
        : timing (timing), executable (std::move (executable))
    {
    }
    std::unique_ptr<SlaveProcessConnectorIfc> createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int basePort,
                                                                           bool testMode,
                                                                           const std::optional<int64_t>& testDuration) override;

private:
    SlaveProcessTiming timing;
    juce::File executable;
};
