#pragma once
// The engine's side of one editor or slave message connection: the protocol-version handshake,
// decoding of what the peer sends into calls of the owner, and encoding of the master's messages.
// The socket's callbacks arrive on its reader thread; they are posted, in order, to the message
// thread, where the owner runs.
#include "master/MasterCommunicationIfc.h"

#include "ipc/ZandorixInterProcessConnection.h"

#include <memory>

class IpcMessageConnection : public MasterCommunicationIfc, private IpcSocketConnectionIfc::Client
{
public:
    /** Longest device name or OS version text kept from a peer, in bytes. */
    static constexpr size_t kMaxTextBytes = 255;

    /** Takes the socket connection (a ZandorixInterProcessConnection by default). */
    explicit IpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> socketConnection = nullptr);
    ~IpcMessageConnection() override;

    /** The socket connection, for the server to hand it an accepted socket. */
    IpcSocketConnectionIfc& getSocketConnection() { return *socket; }

    void setOwner (Owner* newOwner) override { owner = newOwner; }
    void disconnect() override;
    bool sendDeviceAttached (uint64_t uid) override;
    bool sendDeviceDetached (uint64_t uid) override;
    bool sendDeviceDescriptionUpdated (uint64_t uid) override;
    bool sendBufferSize (uint32_t bufferSize) override;
    bool sendDeviceList (const std::vector<DeviceDescription>& devices) override;
    bool sendDeviceConnectionResponse (const DeviceConnectionData& data) override;

    // Message-thread handlers of the socket's three events (the posted calls end here).
    void handleConnectionMade();
    void handleMessage (const ZandorixIpcMessages::Bytes& message);
    void handleConnectionLost();

    bool isHandshakeDone() const { return handshakeDone; }

    /** A peer's text made safe: every byte that is not part of a well-formed UTF-8 sequence
        becomes '?', then the text is cut to at most kMaxTextBytes bytes without splitting a
        sequence. */
    static std::string limitText (std::string text);

private:
    struct Token
    {
        IpcMessageConnection* connection = nullptr;
    };

    void connectionMade() override;
    void connectionLost() override;
    void messageReceived (const ZandorixIpcMessages::IpcMemoryBlock& message) override;
    void post (int event, ZandorixIpcMessages::Bytes message);

    bool sendMessageInternal (const ZandorixIpcMessages::Bytes& message);

    Owner* owner = nullptr;
    bool handshakeDone = false;
    bool lost = false;
    std::shared_ptr<Token> token;
    std::unique_ptr<IpcSocketConnectionIfc> socket;
};
