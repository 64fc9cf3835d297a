/*
 * Runs the message protocol with the engine over one socket and retries on a timer while the
 * socket is down. Incoming messages enter at messageReceived(): first the protocol version, then
 * notices for the listeners and replies for the one request waiting in doMessageTransaction().
 * state_ holds the version the engine reported, and requests go out only while it equals ours.
 * lateReplies_ counts replies still owed to requests that timed out, so that they are not taken
 * for newer answers. Requests block, so they must not be made from a notice callback, which runs
 * on the thread that delivers replies.
 */
#include "ipc/RemoteIpcMessageConnection.h"

#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <chrono>

using namespace ZandorixIpcMessages;

RemoteIpcMessageConnection::RemoteIpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> connection)
    : RemoteIpcMessageConnection (std::move (connection), Timing {})
{
}

RemoteIpcMessageConnection::RemoteIpcMessageConnection (std::unique_ptr<IpcSocketConnectionIfc> connection, Timing timing)
    : timing_ (timing), connection_ (std::move (connection))
{
    if (connection_ != nullptr)
        connection_->setClient (this);
}

RemoteIpcMessageConnection::~RemoteIpcMessageConnection()
{
    stopTimer();
    if (connection_ != nullptr)
    {
        connection_->setClient (nullptr);
        // Its destructor ends the reader, whose callback in progress may still send or disconnect
        // through connection_: the pointer is cleared only once the reader is gone, and the timer
        // the reader may have restarted while reporting the loss is stopped again.
        connection_.get_deleter() (connection_.get());
        connection_.release();
        stopTimer();
    }
}

void RemoteIpcMessageConnection::addListener (Listener* l)
{
    std::lock_guard<std::mutex> lock (listenersLock_);
    // Null and repeated listeners are ignored, so one listener is called once for an event and a
    // single removal is enough.
    if (l != nullptr && std::find (listeners_.begin(), listeners_.end(), l) == listeners_.end())
        listeners_.push_back (l);
}

void RemoteIpcMessageConnection::removeListener (Listener* l)
{
    std::lock_guard<std::mutex> lock (listenersLock_);
    listeners_.erase (std::remove (listeners_.begin(), listeners_.end(), l), listeners_.end());
}

template <typename F>
void RemoteIpcMessageConnection::forEachListener (F&& f)
{
    // The callbacks run on a copy, without the lock, so a listener may add or remove listeners
    // from inside its callback without a deadlock. The reversed copy makes the one added last the
    // first to be called.
    std::vector<Listener*> copy;
    {
        std::lock_guard<std::mutex> lock (listenersLock_);
        copy.assign (listeners_.rbegin(), listeners_.rend());
    }
    for (auto* l : copy)
        f (*l);
}

// A new address is used from the next attempt on; a connection that is already up is kept.
void RemoteIpcMessageConnection::setServerIpAddress (const std::string& address)
{
    std::lock_guard<std::mutex> lock (addressLock_);
    serverAddress_ = address;
}

void RemoteIpcMessageConnection::connect()
{
    // The timer is started before the first try, so a try that fails is simply repeated by
    // timerCallback() until one succeeds.
    startTimer (timing_.reconnectIntervalMs);
    if (attemptConnection())
        stopTimer();
}

void RemoteIpcMessageConnection::timerCallback()
{
    if (attemptConnection())
        stopTimer();
}

bool RemoteIpcMessageConnection::attemptConnection()
{
    if (connection_ == nullptr)
        return false;
    // Being connected already counts as success, which stops the timer and avoids a second connect
    // on the same socket.
    if (connection_->isConnected())
        return true;
    std::string address;
    {
        // Copied under the lock, so that setServerIpAddress() is not held up for the length of a
        // connect timeout.
        std::lock_guard<std::mutex> lock (addressLock_);
        address = serverAddress_;
    }
    return connection_->connectToSocket (address, timing_.port, timing_.connectTimeoutMs);
}

void RemoteIpcMessageConnection::disconnect()
{
    if (connection_ != nullptr)
        connection_->disconnect();
}

void RemoteIpcMessageConnection::connectionLost()
{
    // Back to 0, so requests are refused until the engine has sent its version on a new
    // connection.
    state_ = 0;
    {
        std::lock_guard<std::mutex> lock (responseLock_);
        lateReplies_.clear(); // nothing of the old connection can arrive any more
    }
    forEachListener ([] (Listener& l) { l.disconnected(); });
    startTimer (timing_.reconnectIntervalMs);
}

bool RemoteIpcMessageConnection::sendMessageInternal (const Bytes& payload)
{
    if (connection_ != nullptr && connection_->sendMessage (payload))
        return true;
    TL_LOG_ERROR ("Failed to send message");
    disconnect();
    return false;
}

void RemoteIpcMessageConnection::messageReceived (const IpcMemoryBlock& message)
{
    const Bytes& bytes = message.getData();
    const auto type = (IpcMessageType) peekType (bytes);
    // Until the versions match, anything but a version message is ignored. If ours were 4 and the
    // engine sent 3, state_ would be 3, the listeners would hear connected(false), and later
    // messages would still end up in this branch.
    if (state_ != (int) kIpcMessageProtocolVersion)
    {
        if (type != IpcMessageType::IpcProtocolVersionMessage)
            return;
        state_ = (int) decodeProtocolVersion (bytes);
        // Our version goes out before the listeners are told, so it is ahead of the requests they
        // start in response.
        sendMessageInternal (encodeProtocolVersion (kIpcMessageProtocolVersion));
        const bool compatible = state_ == (int) kIpcMessageProtocolVersion;
        forEachListener ([compatible] (Listener& l) { l.connected (compatible); });
        return;
    }
    switch (type)
    {
        case IpcMessageType::DeviceAttachedMessage:
        {
            const uint64_t uid = decodeUidNotice (bytes);
            forEachListener ([uid] (Listener& l) { l.deviceAttached (uid); });
            break;
        }
        case IpcMessageType::DeviceDetachedMessage:
        {
            const uint64_t uid = decodeUidNotice (bytes);
            forEachListener ([uid] (Listener& l) { l.deviceDetached (uid); });
            break;
        }
        case IpcMessageType::DeviceDescriptionUpdatedMessage:
        {
            const uint64_t uid = decodeUidNotice (bytes);
            forEachListener ([uid] (Listener& l) { l.deviceDescriptionUpdated (uid); });
            break;
        }
        case IpcMessageType::BufferSizeMessage:
        {
            const uint32_t frames = decodeBufferSize (bytes);
            forEachListener ([frames] (Listener& l) { l.bufferSizeChanged (frames); });
            break;
        }
        case IpcMessageType::DeviceListMessage:
        case IpcMessageType::DeviceConnectionResponseMessage: responseCallback (bytes); break;
        // Types without a case above are ignored and do not end the connection.
        default: break;
    }
}

// Settles one owed reply of this type and tells whether there was one; responseLock_ must be held.
// The entry is erased at zero, so its presence means that something is still owed: after two
// timeouts the count is 2, the first late reply leaves 1, the second removes the entry.
bool RemoteIpcMessageConnection::takeLateReply (IpcMessageType type)
{
    auto it = lateReplies_.find (type);
    if (it == lateReplies_.end() || it->second <= 0)
        return false;
    if (--it->second == 0)
        lateReplies_.erase (it);
    return true;
}

void RemoteIpcMessageConnection::responseCallback (const Bytes& message)
{
    std::unique_lock<std::mutex> lock (responseLock_);
    const auto type = (IpcMessageType) peekType (message);
    if (handler_ == nullptr)
    {
        TL_LOG_ERROR ("No response handler function is set! Response arriving after timeout?");
        takeLateReply (type);
        return;
    }
    if (handler_->responseType != type)
    {
        TL_LOG_ERROR ("Invalid response was received!");
        return;
    }
    if (type == IpcMessageType::DeviceConnectionResponseMessage)
    {
        DeviceConnectionData data = decodeDeviceConnectionResponse (message);
        // A served answer names the instrument it is for; one for another uid is a late reply.
        const bool named = !data.audioStreamId.empty();
        // Compared without regard to case, since the hex digits of one uid may be written in
        // either.
        const bool forThisUid = juce::String (data.audioStreamId).equalsIgnoreCase (juce::String (makeAudioStreamId (handler_->uid)));
        // An answer without a name cannot be matched to a uid, so it goes by count. With one reply
        // owed, the first unnamed answer is dropped and settles the debt, and the next one is
        // accepted for the waiting request.
        if ((named && !forThisUid) || (!named && lateReplies_.count (type) > 0))
        {
            takeLateReply (type);
            TL_LOG_ERROR ("Late device connection response ({}) dropped while waiting for uid {:x}", toString (data), handler_->uid);
            return;
        }
        *handler_->connectionOut = std::move (data);
        handler_->decodedOk = true;
    }
    else
    {
        // A device list does not say which request it answers, so as many lists as are owed are
        // dropped before one is accepted.
        if (takeLateReply (type))
        {
            TL_LOG_ERROR ("Late device list dropped");
            return;
        }
        auto list = decodeDeviceList (message);
        // A list that cannot be decoded leaves the caller's vector as it was, but still wakes the
        // request, which then returns false at once and not after the timeout.
        handler_->decodedOk = list.has_value();
        if (list)
            handler_->listOut->swap (*list);
    }
    responseReceived_ = true;
    lock.unlock();
    responseCondition_.notify_all();
}

// transactionLock_ is held for the whole exchange, so handler_ serves one request at a time.
// responseLock_ is held from setting handler_ until the wait begins, so even a reply that arrives
// right after the send is not handled too early.
bool RemoteIpcMessageConnection::doMessageTransaction (const Bytes& request, PendingRequest& pending)
{
    std::lock_guard<std::mutex> transaction (transactionLock_);
    std::unique_lock<std::mutex> lock (responseLock_);
    handler_ = &pending;
    responseReceived_ = false;
    // Taken before the send, so the time spent sending counts against the timeout; the wait for an
    // earlier transaction does not.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timing_.responseTimeoutMs);
    if (state_ != (int) kIpcMessageProtocolVersion)
    {
        handler_ = nullptr;
        TL_LOG_ERROR ("Message connection is not ready (state {}), request not sent", state_.load());
        return false;
    }
    if (connection_ == nullptr || !connection_->sendMessage (request))
    {
        handler_ = nullptr;
        TL_LOG_ERROR ("Failed to send message");
        // Released first, because disconnect() may lead to connectionLost(), which takes this same
        // non-recursive mutex.
        lock.unlock();
        disconnect();
        return false;
    }
    const bool answered = responseCondition_.wait_until (lock, deadline, [this] { return responseReceived_; });
    // Cleared while the lock is held: pending lives on the stack of the calling method, and
    // responseCallback() must not reach it after the return.
    handler_ = nullptr;
    if (!answered)
    {
        // The reply may still come. Counting it here lets responseCallback() drop it instead of
        // giving it to the next request of this type.
        ++lateReplies_[pending.responseType];
        TL_LOG_ERROR ("Timed out waiting for message response!");
        return false;
    }
    return pending.decodedOk;
}

bool RemoteIpcMessageConnection::requestDeviceList (std::vector<DeviceDescription>& out)
{
    PendingRequest pending { IpcMessageType::DeviceListMessage };
    pending.listOut = &out;
    return doMessageTransaction (encodeDeviceListRequest(), pending);
}

// The uid is kept in pending as well as sent, because responseCallback() compares the name in the
// reply with it. True means that an answer came, not that the device can be used;
// openDeviceSteps() checks the port itself.
bool RemoteIpcMessageConnection::requestDeviceConnection (uint64_t uid, DeviceConnectionData& out)
{
    PendingRequest pending { IpcMessageType::DeviceConnectionResponseMessage };
    pending.uid = uid;
    pending.connectionOut = &out;
    return doMessageTransaction (encodeUidNotice (IpcMessageType::DeviceConnectionRequestMessage, uid), pending);
}
