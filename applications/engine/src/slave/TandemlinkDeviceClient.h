#pragma once
// The one object of a slave process that serves its instrument: opens it through the driver
// adapter, runs the buffer switch against the editor's shared audio block, carries the data-port
// packets between the instrument and the editors, accepts the editors' connections and reports to
// the master.
#include "driver/DeviceDriverIfc.h"
#include "slave/AudioThreadLog.h"
#include "slave/IpcConnectionServer.h"
#include "slave/IpcSlaveMasterConnection.h"
#include "slave/LatencyMeasurer.h"
#include "slave/SlaveDeviceClientIfc.h"
#include "slave/SlaveTiming.h"

#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/IpcMessages.h"
#include "ipc/SharedMemoryAudioData.h"
#include "ipc/SharedMemoryCommon.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

class TandemlinkDeviceClient : public SlaveDeviceClientIfc,
                               public DeviceDriverIfc::Client,
                               public IpcConnectionServerIfc::Owner,
                               public IpcConnection::ConnectionListener,
                               public IpcConnectionAsyncData::Client,
                               public SlaveMasterCommunicationIfc::Client,
                               private juce::MultiTimer
{
public:
    struct Settings
    {
        uint64_t uid = 0;
        int32_t productId = 0;
        int32_t baseServerPort = 0;
        bool testMode = false;
        std::optional<int64_t> testDuration;
        int32_t bufferSize = 128;
        int64_t heartbeatTransmitInterval = 5000;
        /** Presented to the master first: its reports count only after it. */
        uint64_t reportToken = 0;
    };

    struct Parts
    {
        std::unique_ptr<IpcConnectionServerIfc> audioServer, pluginAsyncServer, rpcAsyncServer;
        std::unique_ptr<SharedMemoryOwnerIfc<SharedMemoryAudioData>> sharedMemory;
        std::unique_ptr<DeviceDriverIfc> deviceDriver;
        std::unique_ptr<SlaveMasterCommunicationIfc> masterConnection;
    };

    struct Hooks
    {
        /** The application's systemRequestedQuit (default: the running application's, or the
            message loop's stop). Called on any thread. */
        std::function<void()> requestQuit;
        /** The application's return value at the end of a test run. */
        std::function<void (int)> setReturnValue;
        /** High-resolution millisecond counter (block times, test-mode periods, the measurer). */
        std::function<double()> clockMs;
        /** Wall-clock milliseconds (the instrument's liveness). */
        std::function<int64_t()> wallMs;
    };

    static constexpr int kNumReadBuffers = 15;
    static constexpr int kReadSize = 4096;
    static constexpr int kMaxPendingWrites = 15;
    static constexpr size_t kMaxEditorPacket = 8192;
    static constexpr int kHeaderSize = 28;
    static constexpr uint8_t kFirstRpcChannel = 226, kLastRpcChannel = 231;
    static constexpr int kTestPacketSize = 4095;

    TandemlinkDeviceClient (const Settings& settings, Parts parts, SlaveTiming timing = {}, Hooks hooks = {});
    ~TandemlinkDeviceClient() override;

    void start() override;
    void close();
    void setBufferSizeToUse (int32_t frames);
    int32_t getBufferSizeToUse() const { return bufferSizeToUse; }
    void callAsyncInternal (std::function<void()> job);

    // DeviceDriverIfc::Client
    void onIoBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void* const* inputs, uint32_t numOutputs, void* const* outputs,
                           uint64_t bufferTimeNs, DeviceDriverIfc::DataBlock* inBlock, DeviceDriverIfc::DataBlock* outBlock) override;
    void onDeviceAttached (DeviceDriverIfc::DeviceHandle) override {}
    void onDeviceDetached (DeviceDriverIfc::DeviceHandle device) override;
    void onUsbMessage (DeviceDriverIfc::DeviceHandle device, uint32_t code) override;
    void onAsyncReadCompletion (void* context, DeviceDriverResult result, uint32_t length) override;
    void onAsyncWriteCompletion (uint64_t context, DeviceDriverResult result, uint32_t length) override;

    // IpcConnectionServerIfc::Owner
    void ipcServerConnectionAttempt (IpcConnectionServerIfc* server, std::unique_ptr<IpcSocket>& socket) override;
    // IpcConnection::ConnectionListener
    void ipcConnected (IpcConnection&, bool) override {}
    void ipcDisconnected (IpcConnection& connection) override;
    // IpcConnectionAsyncData::Client
    void asyncIpcPacketReceived (IpcConnectionAsyncData& connection, const std::vector<uint8_t>& bytes) override;
    // SlaveMasterCommunicationIfc::Client
    void onConnected() override {}
    void onConnectionLost() override;
    void onBufferSizeChanged (uint32_t bufferSize) override;

    bool startAsync();
    void stopAsync();
    bool startAudioStreaming();
    void stopAudioStreaming();
    bool hasAsyncClients();
    void sendNumberOfClientsMessage();
    void sendSlaveProcessStatusMessage (SlaveProcessStatus status);

    /** One received message of the instrument, as the handler thread takes it. */
    void handleAsyncMessage (const std::vector<uint8_t>& bytes);
    /** Runs a timer's work now (the timers call it; tests too). */
    void runTimer (int timerId);
    /** Waits until the job pool is idle (tests). */
    bool waitForJobs (int timeoutMs);

    // Observers for tests and the test report.
    SlaveProcessStatus getLastReportedStatus() const { return lastReportedStatus; }
    bool isAudioStreaming() const { return audioStreaming; }
    int getPendingWrites() const { return pendingWrites; }
    size_t getQueuedWrites();
    uint32_t getFailedCallbacks() const { return failedCallbacks; }
    uint32_t getCallbackCount() const { return callbackCount; }
    double getCallbackLimitMs() const { return callbackLimitMs; }
    int32_t getMeasuredLatency() const { return measuredLatency; }
    LatencyMeasurer& getLatencyMeasurer() { return latencyMeasurer; }
    AudioThreadLog& getAudioThreadLog() { return audioLog; }
    uint8_t getChannelOf (IpcConnection& connection);
    bool isSecondGenerationDevice() const { return secondGenerationDevice; }
    /** The lock over the editor connections (tests hold it to show the buffer switch never waits on it). */
    std::recursive_mutex& getConnectionsLock() { return connectionsLock; }
    /** End-of-measurement jobs that have run. */
    int getMeasurementsReported() const { return measurementsReported; }

private:
    class ReadDataHandlerThread;
    class WriterThread;

    struct AsyncReadBuffer
    {
        std::array<uint8_t, 8192> data {};
        int32_t length = 0;
        bool inUse = false;
    };

    bool open();
    void timerCallback (int timerId) override;
    bool readAsyncData (int index);
    bool sendAsyncData (const void* data, int32_t length);
    void sendDeviceNameMessage();
    void startServers();
    void endOfMeasurementJob();
    void serviceAudioRequests();
    bool allocateChannel (const std::shared_ptr<IpcConnectionAsyncData>& connection);
    void handleUsbMessageJob (DeviceDriverIfc::DeviceHandle device, uint32_t code);
    void quit();
    double nowMs() const;
    int64_t wallNowMs() const;
    std::vector<uint8_t> makeTestPacket (bool randomLength);

    const SlaveTiming timing;
    Hooks hooks;
    AudioThreadLog audioLog;

    std::unique_ptr<SlaveMasterCommunicationIfc> masterConnection;
    juce::ThreadPool jobPool;
    std::atomic<bool> acceptingJobs { true };
    const uint64_t uid;
    const int32_t productId;
    const bool secondGenerationDevice;
    std::atomic<SlaveProcessStatus> lastReportedStatus { SlaveProcessStatus::Normal };
    std::atomic<bool> audioStreaming { false };
    std::atomic<int32_t> bufferSizeToUse { 128 };
    std::atomic<int32_t> measuredLatency { 0 };
    const int32_t baseServerPort;
    std::atomic<bool> deviceAttachedSent { false };
    std::atomic<uint32_t> callbackCount { 0 };
    const bool testMode;
    std::atomic<bool> highPaceTestMode { true };
    const std::optional<int64_t> testDuration;
    std::atomic<uint32_t> asyncTxCount { 0 }, asyncRxCount { 0 };
    uint32_t previousTxCount = 0, previousRxCount = 0;
    std::atomic<uint32_t> failedCallbacks { 0 };
    double maxCallbackWaitMs = 0;
    double previousCallbackMs = -1;
    double callbackLimitMs = 0;
    double tonePhase = 0;
    std::array<uint8_t, kHeaderSize> heartbeatHeader {};
    std::atomic<DeviceDriverIfc::DeviceHandle> deviceId { nullptr };
    std::atomic<int32_t> pendingWrites { 0 };
    std::array<AsyncReadBuffer, kNumReadBuffers> readBuffers;
    std::atomic<bool> asyncStopped { true };
    std::recursive_mutex readBuffersLock;
    std::unique_ptr<ReadDataHandlerThread> readDataHandlerThread;
    std::unique_ptr<WriterThread> writerThread;
    std::unique_ptr<SharedMemoryAudioData> socketAudioBlock;
    LatencyMeasurer latencyMeasurer;
    std::unique_ptr<IpcConnectionServerIfc> audioServer, pluginAsyncServer, rpcAsyncServer;
    std::mutex serversLock;
    bool serversTried = false, serversStopped = false;
    bool audioServerListening = false, pluginAsyncServerListening = false, rpcAsyncServerListening = false;
    std::atomic<int64_t> lastDeviceHeartbeatTime { 0 };
    std::recursive_mutex connectionsLock;
    std::shared_ptr<IpcConnectionAudioData> audioConnection;
    std::shared_ptr<IpcConnectionAsyncData> pluginAsyncConnection;
    std::list<std::shared_ptr<IpcConnectionAsyncData>> rpcConnections;
    std::unordered_map<uint8_t, std::weak_ptr<IpcConnectionAsyncData>> channelConnections;
    std::unordered_map<const IpcConnection*, uint8_t> connectionChannels;
    std::unique_ptr<SharedMemoryOwnerIfc<SharedMemoryAudioData>> sharedMemory;
    std::atomic<bool> sharedMemoryUsed { false };
    std::vector<uint8_t> packetBuffer;
    bool havePacketHeader = false;
    uint16_t packetChunkLength = 0;
    uint8_t packetCommand = 0;
    std::vector<uint8_t> outgoingPacket;
    uint32_t previousRxHeartbeat = 0;
    std::unique_ptr<DeviceDriverIfc> deviceDriver;
    int64_t heartbeatTransmitInterval;
    const uint64_t reportToken;
    uint32_t previousErrorCounter = 0;

    // Requests of the audio thread, served by the handler thread (no allocation on the audio thread).
    std::atomic<bool> measurementEndedRequest { false }, closeAudioRequest { false };
    std::atomic<bool> clampReported { false };
    std::atomic<int> measurementsReported { 0 };
    std::atomic<bool> testReportWritten { false }; // close() may run more than once
};

/** The slave's objects built from its command line and handed to a new device client. The driver
    adapter comes from makeDriver (default: the build's adapter). */
std::unique_ptr<TandemlinkDeviceClient> createSlaveDeviceClient (const CommandLineArguments& arguments,
                                                                 std::function<std::unique_ptr<DeviceDriverIfc>()> makeDriver = {},
                                                                 SlaveTiming timing = {}, TandemlinkDeviceClient::Hooks hooks = {});
