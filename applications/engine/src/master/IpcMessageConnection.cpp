/*
 * Carries socket events from the reader thread to the owner on the message thread, and the owner's
 * messages back out. Each event goes through post, which queues a call holding the shared token,
 * and ends in one of the three handle methods. Both sides send their protocol version first, and
 * nothing else reaches the owner until the peer's version matches. After a loss, messages still
 * queued are ignored. All sends share sendMessageInternal, which disconnects on failure.
 */
#include "master/IpcMessageConnection.h"

#include "app/SlaveReportToken.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

#include <fmt/format.h>

using namespace ZandorixIpcMessages;

namespace
{
// Unscoped so that the values convert to the plain int that post takes.
enum Event
{
    made,
    message,
    lostEvent
};
} // namespace

std::string toLogString (const DeviceDescription& d)
{
    // Starts with a comma because it is meant to be appended to a longer log line. The uid is
    // printed in hex, so 255 shows as ff.
    return fmt::format (", productId: {}, uid: {:x}, name: {}, numberOfAsyncClients: {}, numberOfAudioClients: {}, "
                        "tandemlinkProtocolVersion: {}",
                        d.productId, d.uid, d.name, d.numberOfAsyncClients, d.numberOfAudioClients, d.tandemlinkProtocolVersion);
}

IpcMessageConnection::IpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> socketConnection)
    : token (std::make_shared<Token>()), socket (std::move (socketConnection))
{
    token->connection = this;
    if (socket == nullptr)
        socket = std::make_unique<ZandorixInterProcessConnection>();
    // Comes last because callbacks may start once the client is set, and post needs the token to
    // be ready.
    socket->setClient (this);
}

IpcMessageConnection::~IpcMessageConnection()
{
    // Detaching first stops new callbacks from being directed at an object that is being
    // destroyed.
    socket->setClient (nullptr);
    socket.reset(); // joins the reader thread: nothing is posted from here on
    // Calls already queued still share the token and find null here. The pointer has no lock, so
    // this object must be destroyed on the message thread, where those calls run.
    token->connection = nullptr;
}

namespace
{
/** Length of the well-formed UTF-8 sequence at text[i], or 0. */
size_t utf8SequenceLength (const std::string& text, size_t i)
{
    const auto b = [&] (size_t k) { return static_cast<unsigned char> (text[k]); };
    // The bounds check comes first, so a sequence cut off by the end of the text counts as
    // malformed.
    const auto cont = [&] (size_t k) { return k < text.size() && (b (k) & 0xC0) == 0x80; };
    const unsigned c = b (i);
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF)
        return cont (i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF)
    {
        if (!cont (i + 1) || !cont (i + 2))
            return 0;
        // The second byte settles the special cases: E0 80 80 is overlong, and ED A0 80 would be
        // the surrogate U+D800.
        const unsigned c1 = b (i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F))
            return 0; // overlong or a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4)
    {
        if (!cont (i + 1) || !cont (i + 2) || !cont (i + 3))
            return 0;
        const unsigned c1 = b (i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
            return 0; // overlong or beyond U+10FFFF
        return 4;
    }
    // Reached by stray continuation bytes and by lead bytes that UTF-8 does not allow.
    return 0;
}
} // namespace

std::string IpcMessageConnection::limitText (std::string text)
{
    for (size_t i = 0; i < text.size();)
    {
        const size_t n = utf8SequenceLength (text, i);
        if (n == 0)
        {
            text[i] = '?';
            ++i;
        }
        else
            i += n;
    }
    if (text.size() <= kMaxTextBytes)
        return text;
    // For 256 bytes ending in a three-byte character, end starts at 255, steps back over two
    // continuation bytes to the lead byte at 253, and the text is cut to 253 bytes. This relies on
    // the loop above having left only well-formed sequences.
    size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char> (text[end]) & 0xC0) == 0x80)
        --end; // text[end] is the first byte cut off; do not leave a sequence half
    text.resize (end);
    return text;
}

void IpcMessageConnection::connectionMade() { post (made, {}); }
void IpcMessageConnection::connectionLost() { post (lostEvent, {}); }
void IpcMessageConnection::messageReceived (const IpcMemoryBlock& m) { post (message, m.getData()); }

void IpcMessageConnection::post (int event, Bytes bytes)
{
    // The lambda captures the token and not this, since the connection may be gone by the time the
    // call runs.
    juce::MessageManager::callAsync (
        [t = token, event, bytes = std::move (bytes)]
        {
            auto* c = t->connection;
            if (c == nullptr)
                return;
            if (event == made)
                c->handleConnectionMade();
            else if (event == message)
                c->handleMessage (bytes);
            else
                c->handleConnectionLost();
        });
}

void IpcMessageConnection::handleConnectionMade() { sendMessageInternal (encodeProtocolVersion (kIpcMessageProtocolVersion)); }

void IpcMessageConnection::handleConnectionLost()
{
    // The owner hears of a loss at most once, even if the event is delivered again.
    if (lost)
        return;
    lost = true;
    if (owner != nullptr)
        owner->disconnected (*this); // may schedule this object's destruction; touch nothing after
}

void IpcMessageConnection::handleMessage (const Bytes& m)
{
    // Messages handled before setOwner are dropped, the version message included, so the owner
    // must be set before the handshake arrives.
    if (owner == nullptr || lost)
        return;
    const uint32_t type = peekType (m);

    if (!handshakeDone)
    {
        if (type != (uint32_t) IpcMessageType::IpcProtocolVersionMessage)
            return;
        // After a mismatch handshakeDone stays false, so whatever follows is ignored unless a
        // matching version message comes.
        if (decodeProtocolVersion (m) != kIpcMessageProtocolVersion)
        {
            TL_LOG_ERROR ("Unsupported IPC message protocol version");
            return;
        }
        // Set before the call so that isHandshakeDone already returns true inside connected.
        handshakeDone = true;
        owner->connected (*this);
        return;
    }

    if (type == kSlaveReportTokenMessage)
    {
        // A malformed token message is logged by size only and never reaches the owner; the
        // connection stays open.
        if (const auto t = decodeSlaveReportToken (m))
            owner->reportToken (t->uid, t->token, *this);
        else
            TL_LOG_ERROR ("Dropped a malformed report token message of {} bytes", m.size());
        return;
    }
    switch ((IpcMessageType) type)
    {
        // The same type has two meanings by direction: received, it says a slave process is ready;
        // sent by sendDeviceAttached, it announces a device.
        case IpcMessageType::DeviceAttachedMessage: owner->slaveProcessReady (decodeUidNotice (m), *this); break;
        case IpcMessageType::DeviceListRequestMessage: owner->getDeviceList (*this); break;
        case IpcMessageType::DeviceConnectionRequestMessage: owner->deviceConnectionRequest (decodeUidNotice (m), *this); break;
        case IpcMessageType::NumberOfClientsMessage:
        {
            const auto r = decodeNumberOfClients (m);
            owner->numberOfClients (r.uid, r.asyncClients, r.audioClients, *this);
            break;
        }
        case IpcMessageType::TandemlinkProtocolVersionMessage:
        {
            const auto r = decodeTandemlinkProtocolVersion (m);
            owner->tandemlinkProtocolVersion (r.uid, r.version, *this);
            break;
        }
        case IpcMessageType::DeviceOsVersionMessage:
        {
            const auto r = decodeDeviceOsVersion (m);
            // Peer text is cleaned and shortened before the owner sees it, here and for device
            // names.
            owner->deviceOsVersion (r.uid, limitText (r.text), *this);
            break;
        }
        case IpcMessageType::DeviceNameMessage:
        {
            const auto r = decodeDeviceName (m);
            owner->deviceName (r.uid, limitText (r.name), *this);
            break;
        }
        case IpcMessageType::HeartbeatMessage: owner->heartbeat (decodeUidNotice (m), *this); break;
        case IpcMessageType::SlaveProcessStatusMessage:
        {
            const auto r = decodeSlaveProcessStatus (m);
            owner->slaveProcessStatus (r.uid, r.status, *this);
            break;
        }
        default: break; // types 1, 3, 5, 6, 8, 10 and unknown values
    }
}

void IpcMessageConnection::disconnect() { socket->disconnect(); }

bool IpcMessageConnection::sendMessageInternal (const Bytes& m)
{
    if (socket->sendMessage (m))
        return true;
    TL_LOG_ERROR ("Failed to send message");
    // A failed send ends the connection, so callers that get false should not retry on it.
    socket->disconnect();
    return false;
}

bool IpcMessageConnection::sendDeviceAttached (uint64_t uid)
{
    return sendMessageInternal (encodeUidNotice (IpcMessageType::DeviceAttachedMessage, uid));
}
bool IpcMessageConnection::sendDeviceDetached (uint64_t uid)
{
    return sendMessageInternal (encodeUidNotice (IpcMessageType::DeviceDetachedMessage, uid));
}
bool IpcMessageConnection::sendDeviceDescriptionUpdated (uint64_t uid)
{
    return sendMessageInternal (encodeUidNotice (IpcMessageType::DeviceDescriptionUpdatedMessage, uid));
}
bool IpcMessageConnection::sendBufferSize (uint32_t bufferSize) { return sendMessageInternal (encodeBufferSize (bufferSize)); }
bool IpcMessageConnection::sendDeviceList (const std::vector<DeviceDescription>& devices)
{
    return sendMessageInternal (encodeDeviceList (devices));
}
bool IpcMessageConnection::sendDeviceConnectionResponse (const DeviceConnectionData& data)
{
    return sendMessageInternal (encodeDeviceConnectionResponse (data));
}
