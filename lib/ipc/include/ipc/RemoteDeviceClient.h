#pragma once
// An editor's view of one instrument in the engine: keeps the device list, opens the wanted
// instrument (asynchronous data, audio socket, shared-memory audio) and passes what arrives to one
// DeviceListener, the editor's audio processor.

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/RemoteIpcMessageConnection.h"
#include "ipc/SequencerSynchronizer.h"
#include "ipc/SharedMemoryConnection.h"
#include "ipc/TandemlinkDeviceList.h"

#include "usbdriver/ProductInfo.h" // syncSampleWidthForProduct

#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

/** The device protocol version each editor accepts. */
constexpr uint16_t kSupportedDeviceProtocolVersion = 112;
constexpr uint16_t kSupportedDeviceProtocolVersionBrenvikArdelon = 110;

/** Polls every 10 ms, for at most timeoutMs, until the pool is idle, then removes what is left. */
void waitForJobs (juce::ThreadPool& pool, int timeoutMs);

class RemoteDeviceClient : public IpcConnection::ConnectionListener,
                           public IpcConnectionAudioDataCommon::Client,
                           public IpcConnectionAsyncData::Client,
                           public IpcAsyncOutputStream::AsyncInterface,
                           public RemoteIpcMessageConnectionIfc::Listener
{
public:
    class DeviceListener
    {
    public:
        virtual ~DeviceListener() = default;
        virtual void deviceOpened() = 0;
        virtual void deviceClosed() = 0;
        virtual void startStreaming() = 0;
        /** Exchange thread; must finish within the engine's 10 ms wait. */
        virtual void processDeviceAudio (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int frames,
                                         double blockTimeMs) = 0;
        virtual void privateDataReceived (const uint8_t* bytes, int count) = 0;
        virtual void prepareSyncBlock (uint8_t* syncArea, uint32_t syncCapacity, int frames, int syncSampleWidth) = 0;
        /** Asynchronous reader thread: one frame of data-port bytes. */
        virtual void handleAsyncData (const uint8_t* bytes, int count) = 0;
    };

    struct Options
    {
        uint16_t supportedProtocolVersion = kSupportedDeviceProtocolVersion;
        bool standalone = false;
        /** The effects processor's channel order: pairs 1/2 and 3/4 exchanged, stereo only as a plug-in. */
        bool swapFirstStereoPairs = false;
    };

    RemoteDeviceClient (std::set<int32_t> servedProductIds, std::shared_ptr<GlobalPreferencesIfc> preferences,
                        std::unique_ptr<IpcConnectionAudioData> audioConnection, std::unique_ptr<IpcConnectionAsyncData> asyncConnection,
                        std::unique_ptr<SharedMemoryAudioConnection> sharedMemoryConnection,
                        std::shared_ptr<RemoteIpcMessageConnectionIfc> messageConnection, Options options);
    RemoteDeviceClient (std::set<int32_t> servedProductIds, std::shared_ptr<GlobalPreferencesIfc> preferences,
                        std::unique_ptr<IpcConnectionAudioData> audioConnection, std::unique_ptr<IpcConnectionAsyncData> asyncConnection,
                        std::unique_ptr<SharedMemoryAudioConnection> sharedMemoryConnection,
                        std::shared_ptr<RemoteIpcMessageConnectionIfc> messageConnection);
    ~RemoteDeviceClient() override;

    void setDeviceListener (DeviceListener* l) { deviceListener_.store (l); }
    void start();
    bool openDevice();
    void closeDevice();
    /** The owner's last call before it goes: the async reader is closed and ended (waiting at most
        readerTimeoutMs), the audio socket closed, the engine connection dropped and the device
        closed (after an open in progress). Nothing reaches the listener from the reader afterwards. */
    void shutdownLink (int readerTimeoutMs = 3000);
    bool isDeviceOpen();
    bool isDeviceAttached();
    void setSelectedDeviceUID (uint64_t uid);
    uint64_t getSelectedDeviceUID() const { return wantedDeviceUID_.load(); }
    bool isTandemlinkProtocolVersionOk();
    uint16_t getDeviceProtocolVersion();
    void callAsyncInternal (std::function<void()> job);

    uint32_t getBufferSize() const { return bufferSize_.load(); }
    int getDeviceLatency() const { return latency_.load(); }
    int getSyncSampleWidth() const { return syncSampleWidth_.load(); }
    int32_t getProductId() const { return productId_.load(); }
    void setInputGain (float g) { inputGain_.store (g); }
    float getInputGain() const { return inputGain_.load(); }
    std::shared_ptr<TandemlinkDeviceList> getDeviceList() const { return deviceList_; }
    /** The instrument protocol this client speaks. */
    uint16_t getSupportedProtocolVersion() const { return options_.supportedProtocolVersion; }

    // IpcAsyncOutputStream::AsyncInterface
    bool sendAsyncData (const uint8_t* bytes, int count) override;
    /** Frames handed to the instrument's data socket so far (each successful sendAsyncData). */
    uint64_t getNumAsyncFramesSent() const noexcept { return asyncFramesSent_.load(); }

    // IpcConnection::ConnectionListener
    void ipcConnected (IpcConnection& connection, bool isOpen) override;
    void ipcDisconnected (IpcConnection& connection) override;

    // IpcConnectionAudioDataCommon::Client (exchange thread)
    void audioFormatChanged (IpcConnectionAudioDataCommon& connection, int frames, int latency) override;
    void processAudioBlock (IpcConnectionAudioDataCommon& connection, SharedMemoryAudioData& block) override;

    // IpcConnectionAsyncData::Client (reader thread)
    void asyncIpcPacketReceived (IpcConnectionAsyncData& connection, const std::vector<uint8_t>& payload) override;

    // RemoteIpcMessageConnectionIfc::Listener (message connection reader thread)
    void deviceAttached (uint64_t uid) override;
    void deviceDetached (uint64_t uid) override;
    void deviceDescriptionUpdated (uint64_t uid) override;
    void bufferSizeChanged (uint32_t) override {}
    void connected (bool compatible) override;
    void disconnected() override {}

private:
    bool openDeviceSteps();

    const Options options_;
    juce::ThreadPool jobThread_ { 1 };
    std::atomic<bool> acceptingJobs_ { true };
    std::atomic<int32_t> productId_ { 0 };
    std::atomic<int> syncSampleWidth_ { 4 };
    std::shared_ptr<GlobalPreferencesIfc> preferences_;
    std::unique_ptr<IpcConnectionAudioData> audioConnection_;
    std::unique_ptr<IpcConnectionAsyncData> asyncConnection_;
    std::unique_ptr<SharedMemoryAudioConnection> sharedMemoryConnection_;
    std::atomic<uint32_t> bufferSize_ { 0 };
    std::atomic<int> latency_ { 0 };
    std::shared_ptr<TandemlinkDeviceList> deviceList_;
    std::shared_ptr<RemoteIpcMessageConnectionIfc> messageConnection_;
    std::atomic<uint64_t> wantedDeviceUID_ { 0 };
    std::atomic<bool> initialized_ { false };
    std::atomic<uint64_t> asyncFramesSent_ { 0 };
    std::atomic<float> inputGain_ { 1.0f };
    std::array<const float*, kSharedAudioMaxChannels> inputPointers_ {};
    std::array<float*, kSharedAudioMaxChannels> outputPointers_ {};
    std::atomic<DeviceListener*> deviceListener_ { nullptr };
    std::string serverAddress_ = "127.0.0.1";
    std::recursive_mutex openLock_; // opening and closing the device, one at a time
};
