/*
 * Carries the slave's reports to the master over one socket and brings the master's events back to
 * a client. Reports are encoded and sent on the caller's thread, and the socket's result is
 * returned unchanged. Incoming events go from the socket's client object through a posted function
 * to handleMessage or handleConnectionLost, which call the client. A shared token links the posted
 * functions to the connection and loses its pointer when the connection is destroyed. setClient
 * has to come before connect.
 */
#include "slave/IpcSlaveMasterConnection.h"

#include "app/SlaveReportToken.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

using namespace ZandorixIpcMessages;

class IpcSlaveMasterConnection::InterProcessWrapper : public IpcSocketConnectionIfc::Client
{
public:
    explicit InterProcessWrapper (std::shared_ptr<Token> t) : token (std::move (t)) {}

    void connectionMade() override {}
    void connectionLost() override
    {
        // The posted function holds its own reference to the token, so it may still run after the
        // connection is gone; it then finds a null pointer and does nothing.
        juce::MessageManager::callAsync (
            [t = token]
            {
                if (t->connection != nullptr)
                    t->connection->handleConnectionLost();
            });
    }
    void messageReceived (const IpcMemoryBlock& m) override
    {
        // The bytes are captured by value because the function runs after this callback has
        // returned.
        juce::MessageManager::callAsync (
            [t = token, bytes = m.getData()]
            {
                if (t->connection != nullptr)
                    t->connection->handleMessage (bytes);
            });
    }

private:
    std::shared_ptr<Token> token;
};

IpcSlaveMasterConnection::IpcSlaveMasterConnection (std::unique_ptr<IpcSocketConnectionIfc> socketConnection)
    : token (std::make_shared<Token>()), wrapper (std::make_unique<InterProcessWrapper> (token)), socket (std::move (socketConnection))
{
    token->connection = this;
    if (socket == nullptr)
        socket = std::make_unique<ZandorixInterProcessConnection>();
    socket->setClient (wrapper.get());
}

IpcSlaveMasterConnection::~IpcSlaveMasterConnection()
{
    socket->setClient (nullptr);
    socket.reset();
    // Functions posted earlier may still be waiting; clearing the pointer turns them into no-ops.
    // It is a plain field read on the message thread, so the connection has to be destroyed on
    // that thread.
    token->connection = nullptr;
}

bool IpcSlaveMasterConnection::connect (const std::string& host, int port, int timeoutMs)
{
    if (client == nullptr)
    {
        TL_LOG_ERROR ("client needs to be set before calling connect");
        return false;
    }
    return socket->connectToSocket (host, port, timeoutMs);
}

void IpcSlaveMasterConnection::handleMessage (const Bytes& m)
{
    // Message types other than the buffer size are dropped without a log line.
    if (client != nullptr && peekType (m) == (uint32_t) IpcMessageType::BufferSizeMessage)
        client->onBufferSizeChanged (decodeBufferSize (m));
}

void IpcSlaveMasterConnection::handleConnectionLost()
{
    if (client != nullptr)
        client->onConnectionLost();
}

bool IpcSlaveMasterConnection::sendDeviceAttached (uint64_t uid)
{
    return socket->sendMessage (encodeUidNotice (IpcMessageType::DeviceAttachedMessage, uid));
}
bool IpcSlaveMasterConnection::sendTandemlinkProtocolVersion (uint64_t uid, uint16_t version)
{
    return socket->sendMessage (encodeTandemlinkProtocolVersion (uid, version));
}
bool IpcSlaveMasterConnection::sendNumberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients)
{
    return socket->sendMessage (encodeNumberOfClients (uid, asyncClients, audioClients));
}
bool IpcSlaveMasterConnection::sendDeviceOsVersion (uint64_t uid, int32_t number, const std::string& text)
{
    return socket->sendMessage (encodeDeviceOsVersion (uid, number, text));
}
bool IpcSlaveMasterConnection::sendDeviceName (uint64_t uid, const std::string& name)
{
    return socket->sendMessage (encodeDeviceName (uid, name));
}
bool IpcSlaveMasterConnection::sendSlaveProcessStatus (uint64_t uid, uint32_t status)
{
    return socket->sendMessage (encodeSlaveProcessStatus (uid, status));
}
bool IpcSlaveMasterConnection::sendProtocolVersion() { return socket->sendMessage (encodeProtocolVersion (kIpcMessageProtocolVersion)); }
bool IpcSlaveMasterConnection::sendReportToken (uint64_t uid, uint64_t token)
{
    return socket->sendMessage (encodeSlaveReportToken (uid, token));
}
bool IpcSlaveMasterConnection::sendHeartbeat (uint64_t uid)
{
    return socket->sendMessage (encodeUidNotice (IpcMessageType::HeartbeatMessage, uid));
}
