#pragma once
// A driver adapter for the engine's tests: instruments to list, attach and detach; one opened
// instrument whose buffer switches run stepped by the test or at their period on a thread of their
// own, with the simulator's sample pattern on every input, the outputs recorded and the latency
// loop-back (a marker in the outgoing block comes back as a pulse D frames later); its data port
// is a simulated drum machine behind a completion thread; vendor replies and faults are settable.
#include "driver/DeviceDriverIfc.h"

#include "sim_korrim_device/KorrimDevice.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace enginetest
{
class FakeDeviceDriver : public DeviceDriverIfc
{
public:
    struct Device
    {
        int handleId;
        DeviceInfo info;
    };

    enum class LoopBack
    {
        fixed,  // the pulse exactly D frames after the start of the marker's block
        jitter, // D + 1 or D - 1 at random
        none,   // no pulse: every attempt times out
    };

    /** Runs around every call of the client's buffer switch (the allocation counter of a test). */
    std::function<void (bool inside)> aroundBufferSwitch;

    FakeDeviceDriver();
    ~FakeDeviceDriver() override;

    /** Adds an instrument (without telling the client); returns its handle. */
    DeviceHandle addDevice (uint64_t uid, uint16_t productId);
    void attach (uint64_t uid, uint16_t productId) { client->onDeviceAttached (addDevice (uid, productId)); }
    void detach (uint64_t uid);
    DeviceHandle handleOf (uint64_t uid) const;
    void sendUsbMessage (uint32_t code, DeviceHandle device = nullptr);

    // Audio
    /** Buffer switches now, on the calling thread; false while not streaming. */
    bool step (int blocks = 1);
    /** From the next start on, switches come at the buffer period on their own thread. */
    void setRealTime (bool on) { realTime = on; }
    /** The frame count of every switch (0: the granted size); channels, side data capacities. */
    int forcedFrames = 0;
    int numInputs = 8, numOutputs = 8;
    uint32_t inBlockLength = 64, outBlockLength = 64;
    LoopBack loopBack = LoopBack::fixed;
    int loopBackFrames = 300;
    /** Outputs of every switch, appended per channel (up to the first channelsRecorded). */
    std::vector<std::vector<int32_t>> recordedOutputs() const;
    std::vector<uint8_t> lastOutgoingBlock() const;
    int markersSeen() const { return markers; }
    uint64_t framesSoFar() const { return frameCounter; }
    uint32_t grantedBufferSize() const { return granted; }
    std::vector<uint32_t> requestedSizes;
    bool startStreamingResult = true;
    std::atomic<int> startCalls { 0 }, stopCalls { 0 };

    // Data port
    SimKorrim::KorrimDevice& device() { return korrim; }
    /** Blocks the simulated instrument has sent so far, each queued for a read before it is counted. */
    std::atomic<size_t> instrumentBlocks { 0 };
    /** Completes one pending read with exactly these bytes (waits for a read to be queued). */
    bool deliver (const std::vector<uint8_t>& bytes, int timeoutMs = 2000);
    /** Lengths of every write the client made, zero-length writes included, in order. */
    std::vector<uint32_t> writeLengths() const;
    std::vector<std::vector<uint8_t>> writes() const;
    int pendingReads() const;
    /** Results of the next asyncWrite calls (then Pending again). */
    void failNextWrites (DeviceDriverResult result, int count = 1);
    /** While false, writes stay pending; setting it true completes them all. */
    void setCompleteWrites (bool on);
    /** While false, what the instrument sent (and deliver's bytes) waits; setting it true hands it over. */
    void setDeliverReads (bool on);
    std::atomic<int> asyncOpens { 0 }, asyncCloses { 0 }, asyncWriteCalls { 0 };
    DeviceDriverResult asyncOpenResult = DeviceDriverResult::Success;

    // Vendor replies
    std::optional<ProtocolVersions> protocolVersions = ProtocolVersions { 112, 2 };
    std::optional<std::string> deviceName = std::string ("Korrim");
    std::optional<uint32_t> errorCounter = 0u;
    bool osVersionOk = true;

    // DeviceDriverIfc
    void setClient (Client* c) override { client = c; }
    bool init() override
    {
        ++inits;
        return initResult;
    }
    void deinit() override;
    uint32_t getDeviceCount() override { return (uint32_t) devices.size(); }
    DeviceHandle getDevice (uint32_t index) override { return index < devices.size() ? handle (devices[index].handleId) : nullptr; }
    bool getDeviceInfo (uint32_t index, DeviceInfo& info) override;
    void reserved1() override {}
    bool openDevice (DeviceHandle device) override;
    void closeDevice() override;
    DeviceDriverResult asyncOpen() override;
    DeviceDriverResult asyncClose() override;
    DeviceDriverResult asyncWrite (const void* data, uint32_t length, uint64_t context) override;
    DeviceDriverResult asyncRead (void* buffer, uint32_t length, void* context) override;
    DeviceDriverResult getAsyncState() override { return DeviceDriverResult::Success; }
    bool isOpenForStreaming() override { return openForStream; }
    bool openForStreaming() override { return openForStream = isOpen.load(); }
    bool startStreaming (uint32_t requestedBufferSize) override;
    void reserved2() override {}
    uint32_t reserved3() override { return 0; }
    void stopStreaming() override;
    bool isDeviceOpen() override { return isOpen; }
    std::optional<std::string> getDeviceName() override { return deviceName; }
    std::optional<uint32_t> getStreamingErrorCounter() override { return errorCounter; }
    bool getDeviceOsVersion (int& number, std::string& text) override;
    std::optional<ProtocolVersions> getDeviceProtocolVersions() override { return protocolVersions; }

    Client* client = nullptr;
    bool initResult = true;
    int inits = 0;
    int deinits = 0;
    std::vector<Device> devices;
    std::atomic<bool> isOpen { false };

private:
    static DeviceHandle handle (int id) { return reinterpret_cast<DeviceHandle> ((intptr_t) id); }
    void runBufferSwitch();
    void completionLoop();
    void stopAudioThread();
    void fromInstrument (const std::vector<uint8_t>& block);

    int nextHandle = 1;
    DeviceHandle openHandle = nullptr;
    bool openForStream = false;
    std::atomic<bool> streaming { false };
    std::atomic<bool> realTime { false };
    uint32_t granted = 0;
    uint64_t frameCounter = 0;
    int markers = 0;
    std::vector<uint64_t> pulseFrames;
    std::mt19937 random { 7 };

    std::vector<std::vector<int32_t>> inBuffers, outBuffers;
    std::vector<uint8_t> inSide, outSide;
    mutable std::mutex recordLock;
    std::vector<std::vector<int32_t>> recorded;
    std::vector<uint8_t> lastOut;
    std::mutex audioLock; // one buffer switch at a time
    std::thread audioThread;
    std::atomic<bool> audioRun { false };

    // Data port
    SimKorrim::KorrimDevice korrim;
    mutable std::mutex portLock;
    std::condition_variable portChanged;
    bool portOpen = false;
    struct Read
    {
        uint8_t* buffer;
        uint32_t length;
        void* context;
    };
    std::deque<Read> reads;
    std::deque<std::vector<uint8_t>> toDeliver;
    std::deque<uint32_t> writesToComplete;
    std::vector<std::vector<uint8_t>> written;
    std::deque<DeviceDriverResult> writeFaults;
    bool completeWrites = true;
    bool deliverReads = true;
    bool stopCompletion = false;
    std::thread completionThread;
};
} // namespace enginetest
