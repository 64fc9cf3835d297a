#pragma once
// The editor's shared-memory audio connection: maps the engine's block for one instrument and runs
// the exchange thread that serves one block per engine buffer switch.

#include "ipc/IpcConnection.h"
#include "ipc/SharedMemoryAudioData.h"
#include "ipc/SharedMemoryCommon.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class IpcConnectionAudioDataCommon
{
public:
    /** Called on the exchange thread. */
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void audioFormatChanged (IpcConnectionAudioDataCommon& connection, int frames, int latency) = 0;
        virtual void processAudioBlock (IpcConnectionAudioDataCommon& connection, SharedMemoryAudioData& block) = 0;
    };

    virtual ~IpcConnectionAudioDataCommon() = default;
    void setClient (Client* c) { client_.store (c); }
    /** The connection's own view of whether it is open (the block time is used only then). */
    virtual bool isAudioOpen() const = 0;

protected:
    std::atomic<Client*> client_ { nullptr };
};

class SharedMemoryAudioConnection : public IpcConnection, public IpcConnectionAudioDataCommon
{
public:
    using User = SharedMemoryUserIfc<SharedMemoryAudioData>;

    explicit SharedMemoryAudioConnection (std::unique_ptr<User> user, int inputTimeoutMs = 100);
    ~SharedMemoryAudioConnection() override;

    /** Maps the named block and opens its semaphores; false (with a log line) when that fails. */
    bool connect (const std::string& name);
    /** Starts the exchange thread unless it runs; returns once it runs. */
    void start();
    /** Stops the exchange thread: at most one input wait plus one block. */
    void stop();
    /** Stops the thread, forgets the block and tells the listeners. */
    void closeConnection();
    /** Lock-free, so the exchange thread's own callbacks may ask. */
    bool isRunning() const;
    bool isStopping() const { return stopRequested_.load() && isRunning(); }

    bool isConnected() const override { return block_.load() != nullptr; }
    bool isOpen() const override { return true; }
    bool isAudioOpen() const override { return true; }

    /** Guards starting and stopping; stop() holds it while it waits for the thread. */
    std::recursive_mutex& getLock() { return lock_; }

private:
    void run (const std::function<void()>& running);

    std::unique_ptr<User> user_;
    const int inputTimeoutMs_;
    std::atomic<SharedMemoryAudioData*> block_ { nullptr };
    int lastFrames_ = 0;
    int lastLatency_ = 0;
    std::thread thread_;
    std::atomic<bool> stopRequested_ { false };
    std::atomic<bool> running_ { false };
    mutable std::recursive_mutex lock_;
};
