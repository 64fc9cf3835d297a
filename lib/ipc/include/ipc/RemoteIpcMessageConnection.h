#pragma once
// The editor's message connection to the engine's master process: hello and version check, device
// notices, and the two requests (device list, device connection) with their time-out.

#include "ipc/IpcMessages.h"
#include "ipc/ZandorixInterProcessConnection.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class RemoteIpcMessageConnectionIfc
{
public:
    /** All calls arrive on the connection's reader thread; return quickly and start no request. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceAttached (uint64_t uid) = 0;
        virtual void deviceDetached (uint64_t uid) = 0;
        virtual void deviceDescriptionUpdated (uint64_t uid) = 0;
        virtual void bufferSizeChanged (uint32_t frames) = 0;
        virtual void connected (bool compatible) = 0;
        virtual void disconnected() = 0;
    };

    virtual ~RemoteIpcMessageConnectionIfc() = default;
    virtual void addListener (Listener* l) = 0;
    virtual void removeListener (Listener* l) = 0;
    virtual void setServerIpAddress (const std::string& address) = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    /** 0 until the engine's hello, then the version it announced; usable only at 2. */
    virtual int getState() const = 0;
    virtual bool requestDeviceList (std::vector<DeviceDescription>& out) = 0;
    virtual bool requestDeviceConnection (uint64_t uid, DeviceConnectionData& out) = 0;
};

class RemoteIpcMessageConnection : public RemoteIpcMessageConnectionIfc, private juce::Timer, public IpcSocketConnectionIfc::Client
{
public:
    struct Timing
    {
        int port = kEngineMessagePort;
        int reconnectIntervalMs = 1000;
        int connectTimeoutMs = 100;
        int responseTimeoutMs = 5000;
    };

    explicit RemoteIpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> connection);
    RemoteIpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> connection, Timing timing);
    ~RemoteIpcMessageConnection() override;

    void addListener (Listener* l) override;
    void removeListener (Listener* l) override;
    void setServerIpAddress (const std::string& address) override;
    void connect() override;
    void disconnect() override;
    int getState() const override { return state_.load(); }
    bool requestDeviceList (std::vector<DeviceDescription>& out) override;
    bool requestDeviceConnection (uint64_t uid, DeviceConnectionData& out) override;

    // IpcSocketConnectionIfc::Client
    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const ZandorixIpcMessages::IpcMemoryBlock& message) override;

private:
    struct PendingRequest
    {
        IpcMessageType responseType;
        uint64_t uid = 0;
        std::vector<DeviceDescription>* listOut = nullptr;
        DeviceConnectionData* connectionOut = nullptr;
        bool decodedOk = false;
    };

    void timerCallback() override;
    bool attemptConnection();
    bool sendMessageInternal (const ZandorixIpcMessages::Bytes& payload);
    bool doMessageTransaction (const ZandorixIpcMessages::Bytes& request, PendingRequest& pending);
    void responseCallback (const ZandorixIpcMessages::Bytes& message);
    bool takeLateReply (IpcMessageType type);
    template <typename F>
    void forEachListener (F&& f);

    const Timing timing_;
    std::unique_ptr<IpcSocketConnectionIfc> connection_;
    std::mutex listenersLock_;
    std::vector<Listener*> listeners_;
    std::mutex addressLock_;
    std::string serverAddress_ = "127.0.0.1";
    std::atomic<int> state_ { 0 };

    std::mutex transactionLock_;
    std::mutex responseLock_;
    std::condition_variable responseCondition_;
    bool responseReceived_ = false;
    PendingRequest* handler_ = nullptr;
    // Requests that timed out and whose reply may still arrive, per response type. The engine answers
    // in order, so the next reply of that type belongs to the oldest of them.
    std::map<IpcMessageType, int> lateReplies_;
};
