// The ASIO driver object: the host-facing operations of the driver, the hooks of the device manager,
// the buffer switch on the device's audio thread, the rate-conversion path and the private commands.
// One source, two builds: the ASIO driver's and the engine's (TL_ASIO_CLIENT_ENGINE).
#pragma once

#include "asio/Asio.h"
#include "com/ComServer.h"

#include "asio_client/BufferBlock.h"
#include "asio_client/ClientRecords.h"
#include "asio_client/QVDeviceManager.h"
#include "asio_client/QVTimestampFilter.h"
#include "asio_client/StreamingOwner.h"
#include "asio_common/Ars.h"
#include "asio_common/AsioRegistry.h"
#include "asio_common/Latency.h"

#include "usbdriver/AudioLoopBackQ.h"
#include "usbdriver/StreamRecords.h"
#include "win32/Sync.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace asio_driver
{

constexpr int kArsChannels = 16;
constexpr int kMaxActiveChannels = 32;
constexpr int32_t kSelectorStreamFormat = 4001;
constexpr int32_t kSelectorCommand = 4097;

// The callback table of the engine build: every callback gets the context first.
struct EngineCallbacks
{
    void* context;
    void (*bufferSwitch) (void* context, int32_t index, ASIOBool directProcess);
    void (*sampleRateDidChange) (void* context, ASIOSampleRate rate);
    int32_t (*asioMessage) (void* context, int32_t selector, int32_t value, void* message, double* opt);
    ASIOTime* (*bufferSwitchTimeInfo) (void* context, ASIOTime* params, int32_t index, ASIOBool directProcess);
};

// A side-data stream handed to the engine: the two halves and the bytes per frame.
struct SideStream
{
    void* halves[2] = {};
    uint32_t bytesPerFrame = 0;
};

using CustomBufferSwitch = void (*) (uint64_t userData, int32_t index, int32_t directProcess);

class QVAsioDriver;

// Streaming has started: the half of the host's buffers that the next switch hands over.
struct RunningState
{
    int32_t bufferIndex = 0;
};

// The host's buffers exist: its callback table, the channels it asked for, and the running state
// while streaming.
struct PreparedState
{
    ASIOCallbacks* callbacks = nullptr;
    EngineCallbacks* engineCallbacks = nullptr;
    bool hostHasTimeInfo = false;
    int32_t activeInputList[kMaxActiveChannels] = {};
    int32_t activeOutputList[kMaxActiveChannels] = {};
    int32_t activeInputCount = 0, activeOutputCount = 0;
    std::optional<RunningState> running;

    bool hasMessage() const;
    bool hasSampleRateHook() const;
};

struct ChannelQueue
{
    QVAsioDriver* owner = nullptr;
    int32_t index = 0;
    AudioLoopBackQ input;
    AudioLoopBackQ output;
};

// Counters of the audio thread's work, read by tests and tools.
struct SwitchCounters
{
    std::atomic<uint64_t> hostSwitches { 0 }, skippedBuffers { 0 }, outputTimeouts { 0 }, deviceChunksIn { 0 }, deviceChunksOut { 0 },
        droppedInputChunks { 0 }, droppedHostBuffers { 0 };
    void clear();
};

class QVAsioDriver : public IASIO, public CUnknown, public asio_client::StreamingOwner
{
public:
    QVAsioDriver (IUnknown* outer, HRESULT* result);
    ~QVAsioDriver() override;
    QVAsioDriver (const QVAsioDriver&) = delete;
    QVAsioDriver& operator= (const QVAsioDriver&) = delete;

    // IUnknown, forwarded to the owner.
    HRESULT QueryInterface (REFIID riid, void** object) override { return GetOwner()->QueryInterface (riid, object); }
    ULONG AddRef() override { return GetOwner()->AddRef(); }
    ULONG Release() override { return GetOwner()->Release(); }
    HRESULT NonDelegatingQueryInterface (REFIID riid, void** object) override;

    // IASIO.
    ASIOBool init (void* sysHandle) override;
    void getDriverName (char* name) override;
    int32_t getDriverVersion() override;
    void getErrorMessage (char* text) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError getChannels (int32_t* inputs, int32_t* outputs) override;
    ASIOError getLatencies (int32_t* input, int32_t* output) override;
    ASIOError getBufferSize (int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) override;
    ASIOError canSampleRate (ASIOSampleRate rate) override;
    ASIOError getSampleRate (ASIOSampleRate* rate) override;
    ASIOError setSampleRate (ASIOSampleRate rate) override;
    ASIOError getClockSources (ASIOClockSource* clocks, int32_t* count) override;
    ASIOError setClockSource (int32_t reference) override;
    ASIOError getSamplePosition (ASIOSamples* position, ASIOTimeStamp* time) override;
    ASIOError getChannelInfo (ASIOChannelInfo* info) override;
    ASIOError createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, ASIOCallbacks* callbacks) override;
    ASIOError disposeBuffers() override;
    ASIOError controlPanel() override;
    ASIOError future (int32_t selector, void* opt) override;
    ASIOError outputReady() override;

#if TL_ASIO_CLIENT_ENGINE
    // The engine's buffer creation: the steps of createBuffers with a context-first callback table.
    ASIOError createBuffersDirect (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, EngineCallbacks* callbacks);
    // The per-frame side data of the current buffers; false without callbacks.
    bool getSideStreams (SideStream* incoming, SideStream* outgoing);
    // Which of the first 16 input and output channels of the current buffers the stream carries;
    // false when that cannot be told (no buffers, rate conversion, remapped inputs): then all do.
    bool streamedChannels (uint8_t inputs[16], uint8_t outputs[16]);
    // First run of the current device: when no "Last_%d" format is stored for any rate and its stream
    // has no outputs, applies and stores the format chosen for 48000 Hz; true with it when it did.
    bool chooseFirstFormat (StreamFormat* chosen);
#endif

    // StreamingOwner.
    uint32_t getStreamingBufferSize() override { return uint32_t (deviceBufferSize()); }
    const StreamFormat& getStreamFormat() override { return streamState.channels; }
    asio_common::AsioRegistry* settingsRegistry() override { return &settings; }
    bool converterBufferSwitch (asio_client::QVWinDevice* device) override { return arsBufferSwitch (device); }
    void bufferSwitch (asio_client::QVWinDevice*, uint32_t frames) override { serveAvailableFrames (frames); }
    void onCurrentDeviceChanged (int resetRequest) override;
    void onDeviceSwitched() override;
    void onDeviceAdded() override;
    void onDeviceRemoved() override;
    void onDeviceSettingsNotice() override {}
    void onBufferSizeSettingsChanged() override;
    void onSampleRateChanged (asio_client::QVWinDevice* device, int rate) override;
    void requestReset (bool now) override;

    // Buffer switch and rate conversion.
    bool arsBufferSwitch (asio_client::QVWinDevice* device);
    void serveAvailableFrames (uint32_t available);
    void doBufferSwitch (asio_client::QVWinDevice* device);
    bool skipBuffer (asio_client::QVWinDevice* device);
    void doArsBufferSwitch (asio_client::QVWinDevice* device);
    bool setArsSampleRate (int rate);

    // Private commands.
    void applyStreamFormat (void* opt);
    ASIOError runCommand (uint8_t* record);
    bool vendorRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index,
                        uint16_t* length, uint8_t* data);

    int hostRate() const { return arsRate != 0 ? arsRate : int (streamState.channels.rate); }
    int deviceBufferSize() const;
    void updateLatencies (bool notifyHost);

    // State for tests and tools.
    asio_client::QVDeviceManager* getDeviceManager() const { return deviceManager; }
    asio_client::QVWinDevice* currentDevice() const { return deviceManager ? deviceManager->getDevice() : nullptr; }
    const asio_common::LatencyInfo& getLatency() const { return latency; }
    bool isRunning() const { return prepared && prepared->running; }
    bool isPrepared() const { return prepared.has_value(); }
    bool isEngineMode() const { return engineMode; }
    int32_t getArsRate() const { return arsRate; }
    int32_t activeInputs (const int32_t** list) const
    {
        *list = prepared ? prepared->activeInputList : nullptr;
        return prepared ? prepared->activeInputCount : 0;
    }
    int32_t activeOutputs (const int32_t** list) const
    {
        *list = prepared ? prepared->activeOutputList : nullptr;
        return prepared ? prepared->activeOutputCount : 0;
    }
    int outputReadyStateValue() const { return outputReadyState.state; }
    SwitchCounters counters;
    // The clock of the timestamp filter of objects made from now on (null: the system's).
    static void setClockForTesting (asio_client::QVTimestampFilter::Clock clock);
    // The nanosecond clock of the outputReady wait's 3 ms limit; null restores the real one.
    static void setHandshakeClockForTesting (uint64_t (*nanoseconds)());
    static int instanceCount();

private:
    // The running state the audio thread may serve, or null; start publishes it last, stop clears it first.
    RunningState* liveState() const { return live.load (std::memory_order_acquire); }
    void hostCall (RunningState& state);
    void prepareHandshake();
    void waitHandshake();
    int32_t hostMessage (int32_t selector, int32_t value);
    void resetTimestampFilter (int bufferFrames);
    void releaseConverters();
    void configureBlocks (int32_t bufferSize, int32_t maxIn, int32_t maxOut);
    ASIOError buildBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, PreparedState& state);
    ASIOError finishBuffers (PreparedState&& state, int32_t bufferSize);

    StreamSettings streamState {};
    asio_common::LatencyInfo latency {};
    int32_t arsRate = 0;
    // The converters in use: the stream's channels, at least one each way to pace the switch.
    int arsInputsInUse = 0, arsOutputsInUse = 0;
    asio_common::ArsConverter inConverters[kArsChannels];
    asio_common::ArsConverter outConverters[kArsChannels];
    ChannelQueue* channelQueues = nullptr; // kArsChannels entries
    asio_client::QVDeviceManager* deviceManager = nullptr;
    void* sysHandle = nullptr;
    asio_client::QVTimestampFilter timestampFilter;
    CustomBufferSwitch customCallback = nullptr;
    uint64_t customUserData = 0;
    double lastReportedRate = 0;
    asio_client::BufferBlock extraOutputs, extraInputs, outputs, inputs, inputChunks, outgoingSide, incomingSide;
    bool engineMode = false;
    bool initialized = false;
    bool timeCodeEnabled = false;
    char errorText[128] = {};
    bool formatChanged = false;
    bool hostConfigured = false;
    bool resetAskedForRemoval = false;
    struct
    {
        std::atomic<int32_t> state { 0 }; // set by the host's outputReady, read by the buffer switch
        win32::HANDLE event = nullptr;
        int32_t waiting = 0;
    } outputReadyState;
    asio_common::AsioRegistry settings;
    char lastVendor[256] = {};
    char lastProduct[256] = {};
    std::optional<PreparedState> prepared;
    std::atomic<RunningState*> live { nullptr };
};

} // namespace asio_driver
