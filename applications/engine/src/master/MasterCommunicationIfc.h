#pragma once
// The master's view of one message connection (an editor or a slave), and the receiver of what
// arrives on it.
#include "ipc/IpcMessages.h"

#include <cstdint>
#include <string>
#include <vector>

class MasterCommunicationIfc
{
public:
    /** Receives decoded messages on the message thread. Every call except disconnected comes only
        after the connection's handshake. Slave reports carry the connection they came from, so that
        the owner can tell the slave's own connection from any other local peer. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void connected (MasterCommunicationIfc& connection) = 0;
        /** The connection is lost; the owner removes it (it is destroyed after this call returns). */
        virtual void disconnected (MasterCommunicationIfc& connection) = 0;
        virtual void slaveProcessReady (uint64_t uid, MasterCommunicationIfc& connection) = 0;
        virtual void getDeviceList (MasterCommunicationIfc& connection) = 0;
        virtual void deviceConnectionRequest (uint64_t uid, MasterCommunicationIfc& connection) = 0;
        virtual void numberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients, MasterCommunicationIfc& connection) = 0;
        virtual void tandemlinkProtocolVersion (uint64_t uid, uint16_t version, MasterCommunicationIfc& connection) = 0;
        virtual void deviceOsVersion (uint64_t uid, const std::string& text, MasterCommunicationIfc& connection) = 0;
        virtual void deviceName (uint64_t uid, const std::string& name, MasterCommunicationIfc& connection) = 0;
        virtual void heartbeat (uint64_t uid, MasterCommunicationIfc& connection) = 0;
        virtual void slaveProcessStatus (uint64_t uid, uint32_t status, MasterCommunicationIfc& connection) = 0;
        /** A slave presents the token its master handed it: the connection that presents the right
            one is the only one whose reports for the uid count. */
        virtual void reportToken (uint64_t uid, uint64_t token, MasterCommunicationIfc& connection) = 0;
    };

    virtual ~MasterCommunicationIfc() = default;

    virtual void setOwner (Owner* owner) = 0;
    /** Closes the socket; the loss is reported to the owner later, on the message thread. */
    virtual void disconnect() = 0;
    virtual bool sendDeviceAttached (uint64_t uid) = 0;
    virtual bool sendDeviceDetached (uint64_t uid) = 0;
    virtual bool sendDeviceDescriptionUpdated (uint64_t uid) = 0;
    virtual bool sendBufferSize (uint32_t bufferSize) = 0;
    virtual bool sendDeviceList (const std::vector<DeviceDescription>& devices) = 0;
    virtual bool sendDeviceConnectionResponse (const DeviceConnectionData& data) = 0;
};

/** ", productId: 8, uid: 1a2b, name: ..., numberOfAsyncClients: 0, numberOfAudioClients: 0,
    tandemlinkProtocolVersion: 2" */
std::string toLogString (const DeviceDescription& d);
