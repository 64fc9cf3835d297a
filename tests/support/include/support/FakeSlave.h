#pragma once
// A small stand-in for one instrument's engine slave process: the editors' asynchronous data
// server on port b, the audio server on b+1 and the remote-call data server on b+2, and the
// instrument's shared audio block "TL0x<uid>" with its semaphores, driven one block per period
// as the engine does. Everything uses the real wire formats over real sockets and shared memory.
//
// Data channel:  deliverToEditor(bytes) sends one frame to the editor; framesFromEditor() returns
//                what the editor sent, one entry per frame.
// Audio:         inputs carry inputSample(ch, i); lastOutputs() holds the editor's last answer.

#include "ipc/IpcMessages.h"
#include "ipc/SharedMemoryAudioData.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tltest
{
class FakeSlave
{
public:
    struct Config
    {
        uint64_t uid = 0;
        int basePort = 0; // b; the audio server listens on b+1, remote calls on b+2
        int frames = 128;
        int numInputs = 2;
        int numOutputs = 2;
        int periodUs = 0;      // 0: frames at 48 kHz
        int syncCapacity = -1; // -1: frames x 4 bytes, at most the sync area
        bool createSharedMemory = true;
        bool runAudio = true;
    };

    explicit FakeSlave (Config config);
    ~FakeSlave();

    /** Creates the shared memory, then listens on the three ports; false when a port is taken.
        start(), stop() and closeEditorConnections() come from one thread; the other calls may come
        from any thread meanwhile. */
    bool start();
    void stop();

    const Config& getConfig() const { return config_; }
    std::string getAudioStreamId() const;
    /** What the master answers for this instrument: async b, rpc b+2, audio b+1. */
    DeviceConnectionData connectionData() const;

    // Data channel
    bool deliverToEditor (const std::vector<uint8_t>& payload);
    /** Bytes written to the editor's socket as they are, for framing faults. */
    bool deliverRawToEditor (const std::vector<uint8_t>& bytes);
    std::vector<std::vector<uint8_t>> framesFromEditor() const;
    /** Called on the connection's reader thread for every frame the editor sends (after it is
        recorded), e.g. to let a simulated instrument answer at once through deliverToEditor. */
    void setFromEditorHandler (std::function<void (const std::vector<uint8_t>&)> handler);
    void clearFramesFromEditor();
    /** Every frame the editor sent that has been recorded, since the slave started (not reset by
        clearFramesFromEditor). */
    std::size_t numFramesReceivedFromEditor() const;
    bool waitForFramesFromEditor (size_t count, int timeoutMs) const;
    int numAsyncConnections() const;
    int numAudioConnections() const;
    int numRpcConnections() const;
    int numConnectionsEver() const { return connectionsEver_.load(); }
    /** Drops every editor connection, as a slave that goes away. */
    void closeEditorConnections();

    // Audio
    static float inputSample (int channel, int frame) { return 0.1f * (float) channel + 0.001f * (float) frame; }
    void setLatency (uint16_t latency) { latency_ = latency; }
    void setFrames (int frames) { frames_ = frames; }
    void setSyncCapacity (int bytes) { syncCapacity_ = bytes; }
    /** Called on the audio thread after the block is filled, before "_IA" is posted. */
    void setBlockHook (std::function<void (SharedMemoryAudioData&)> hook);
    uint64_t blocksPosted() const { return posted_.load(); }
    uint64_t blocksAnswered() const { return answered_.load(); }
    uint8_t attachedByte() const;
    std::vector<std::vector<float>> lastOutputs() const;
    std::vector<uint8_t> lastSyncArea() const;

    class Impl;

private:
    Config config_;
    std::atomic<int> latency_ { 0 };
    std::atomic<int> frames_ { 128 };
    std::atomic<int> syncCapacity_ { -1 };
    std::atomic<uint64_t> posted_ { 0 };
    std::atomic<uint64_t> answered_ { 0 };
    std::atomic<int> connectionsEver_ { 0 };
    std::mutex hookLock_;
    std::function<void (SharedMemoryAudioData&)> hook_;
    std::function<void (const std::vector<uint8_t>&)> fromEditorHandler_;
    // Replaced by start() and stop() under the lock and read under it by every other thread; the
    // threads of an Impl call back through the owner, so it is destroyed outside the lock.
    mutable std::mutex implLock_;
    std::unique_ptr<Impl> impl_;
};
} // namespace tltest
