#pragma once
// The slave's message connection to the master on 127.0.0.1:46000: the slave's reports out, the
// master's buffer-size changes and the loss of the connection in. Callbacks of the socket arrive on
// its reader thread and are posted, in order, to the message thread.
#include "ipc/ZandorixInterProcessConnection.h"

#include <cstdint>
#include <memory>
#include <string>

class SlaveMasterCommunicationIfc
{
public:
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual void onConnected() = 0;
        virtual void onConnectionLost() = 0;
        virtual void onBufferSizeChanged (uint32_t bufferSize) = 0;
    };

    virtual ~SlaveMasterCommunicationIfc() = default;
    virtual void setClient (Client* client) = 0;
    virtual bool connect (const std::string& host, int port, int timeoutMs) = 0;
    virtual bool sendDeviceAttached (uint64_t uid) = 0;
    virtual bool sendTandemlinkProtocolVersion (uint64_t uid, uint16_t version) = 0;
    virtual bool sendNumberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients) = 0;
    virtual bool sendDeviceOsVersion (uint64_t uid, int32_t number, const std::string& text) = 0;
    virtual bool sendDeviceName (uint64_t uid, const std::string& name) = 0;
    virtual bool sendSlaveProcessStatus (uint64_t uid, uint32_t status) = 0;
    virtual bool sendProtocolVersion() = 0;
    virtual bool sendHeartbeat (uint64_t uid) = 0;
    /** The master's token for this slave; sent right after the protocol version. */
    virtual bool sendReportToken (uint64_t uid, uint64_t token) = 0;
};

class IpcSlaveMasterConnection : public SlaveMasterCommunicationIfc
{
public:
    explicit IpcSlaveMasterConnection (std::unique_ptr<IpcSocketConnectionIfc> socketConnection = nullptr);
    ~IpcSlaveMasterConnection() override;

    void setClient (Client* c) override { client = c; }
    bool connect (const std::string& host, int port, int timeoutMs) override;
    bool sendDeviceAttached (uint64_t uid) override;
    bool sendTandemlinkProtocolVersion (uint64_t uid, uint16_t version) override;
    bool sendNumberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients) override;
    bool sendDeviceOsVersion (uint64_t uid, int32_t number, const std::string& text) override;
    bool sendDeviceName (uint64_t uid, const std::string& name) override;
    bool sendSlaveProcessStatus (uint64_t uid, uint32_t status) override;
    bool sendProtocolVersion() override;
    bool sendHeartbeat (uint64_t uid) override;
    bool sendReportToken (uint64_t uid, uint64_t token) override;

    // Message-thread handlers of the socket's events.
    void handleMessage (const ZandorixIpcMessages::Bytes& message);
    void handleConnectionLost();

private:
    class InterProcessWrapper;
    struct Token
    {
        IpcSlaveMasterConnection* connection = nullptr;
    };

    std::shared_ptr<Token> token;
    std::unique_ptr<InterProcessWrapper> wrapper;
    std::unique_ptr<IpcSocketConnectionIfc> socket;
    Client* client = nullptr;
};
