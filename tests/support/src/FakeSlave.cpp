/*
 * Plays the instrument's side towards an editor: three local listeners and a block of shared
 * memory for audio. Each accepted socket gets a reader thread; frames on the first port are
 * recorded, counted and passed to the handler, while the other two are read only to notice their
 * closing. A separate thread paces audio blocks through the shared memory and keeps the editor's
 * last answer. start() builds all this in a fresh Impl and stop() destroys it, so records and
 * counts begin anew with each start. The public methods reach it under implLock_ and give an empty
 * or zero result while stopped.
 */
#include "support/FakeSlave.h"

#include "ipc/IpcSocket.h"
#include "ipc/SharedMemoryCommon.h"
#include "support/NamedObjectCleanup.h"

#include <juce_core/juce_core.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tltest
{
namespace
{
/** One editor's socket. Its reader reads the descriptor itself and, at the end of the stream, only
    shuts the socket down and marks it closed: the descriptor is closed once the connection is off
    the list, where no sender finds it, and its reader has ended. */
struct EditorConnection
{
    std::unique_ptr<IpcSocket> socket;
    // A copy of the descriptor that the socket owns; it is valid until the socket is closed.
    int handle = -1;
    std::atomic<bool> open { true };
    std::thread reader;
};

/** Reads n bytes; false at the end of the stream or on an error. */
bool readAll (int handle, void* dest, size_t n)
{
    auto* p = static_cast<uint8_t*> (dest);
    while (n > 0)
    {
        // A stream may deliver fewer bytes than asked for, so the loop goes on until n is used up.
        // A signal is no error, but a result of 0 is the end of the stream.
        const ssize_t r = ::recv (handle, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= (size_t) r;
    }
    return true;
}

/** Reads one frame of the data connections' framing; false at the end of the stream. A frame that is
    not one of ours (wrong magic, no payload, longer than the limit) leaves the payload empty. */
bool readFrame (int handle, std::vector<uint8_t>& payload)
{
    payload.clear();
    uint8_t header[8];
    if (!readAll (handle, header, sizeof header))
        return false;
    uint32_t magic = 0, length = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Both fields are little-endian, lowest byte first: length bytes 10 02 00 00 in hex give
        // 0x10 + 0x200 = 528.
        magic |= (uint32_t) header[i] << (8 * i);
        length |= (uint32_t) header[4 + i] << (8 * i);
    }
    const auto signedLength = (int32_t) length;
    // Nothing is skipped here: the next call takes the following eight bytes as a header. A length
    // of 0xFFFFFFFF reads as -1 and ends up here too.
    if (magic != kIpcSocketMagic || signedLength <= 0)
        return true;
    if (signedLength > kMaxIpcSocketPayload)
    {
        uint8_t scratch[4096];
        // The payload is read and thrown away so that the next header starts in the right place;
        // 10000 bytes over the limit would go in reads of 4096, 4096 and 1808.
        for (size_t left = (size_t) signedLength; left > 0;)
        {
            const size_t n = std::min (left, sizeof scratch);
            if (!readAll (handle, scratch, n))
                return false;
            left -= n;
        }
        return true;
    }
    payload.resize ((size_t) signedLength);
    return readAll (handle, payload.data(), payload.size());
}
} // namespace

// Holds what lives from one start() to the next stop(): sockets, shared memory, threads and
// records. Its threads refer back to the owner for settings and hooks, so they must be joined
// before the owner goes.
class FakeSlave::Impl
{
public:
    explicit Impl (FakeSlave& owner) : owner_ (owner) {}

    ~Impl() { shutdown(); }

    bool listen()
    {
        // All three ports are bound before the first thread starts, so a port that is taken leaves
        // no acceptor running.
        for (int i = 0; i < 3; ++i)
            if (!listeners_[i].createListener (owner_.config_.basePort + i, "127.0.0.1"))
                return false;
        for (int i = 0; i < 3; ++i)
            acceptors_[i] = std::thread ([this, i] { acceptLoop (i); });
        return true;
    }

    void startAudio()
    {
        audio_ = std::thread ([this] { audioLoop(); });
    }

    void shutdown()
    {
        // The order matters: closing the listeners wakes the acceptors, and only after they are
        // joined can no new connection join the list that closeConnections() empties.
        stopping_ = true;
        for (auto& l : listeners_)
            l.close();
        for (auto& t : acceptors_)
            if (t.joinable())
                t.join();
        if (audio_.joinable())
            audio_.join();
        closeConnections();
    }

    // Must not be called from the from-editor handler: that runs on a reader thread, which would
    // then join itself.
    void closeConnections()
    {
        std::vector<std::unique_ptr<EditorConnection>> all;
        {
            // Only the move is done under the lock. A reader needs lock_ to record its frame and
            // may send from its handler, so joining it with the lock held could deadlock.
            std::lock_guard<std::mutex> l (lock_);
            for (auto& group : connections_)
                for (auto& c : group)
                    all.push_back (std::move (c));
            for (auto& group : connections_)
                group.clear();
        }
        for (auto& c : all)
            ::shutdown (c->handle, SHUT_RDWR); // wakes the reader
        for (auto& c : all)
            if (c->reader.joinable())
                c->reader.join();
        // Closed after the joins, so that the descriptor's number cannot be reused while a reader
        // still receives on it.
        for (auto& c : all)
            c->socket->close();
    }

    void acceptLoop (int which)
    {
        while (!stopping_)
        {
            std::unique_ptr<juce::StreamingSocket> s (listeners_[which].waitForNextConnection());
            if (s == nullptr || stopping_)
                return;
            ++owner_.connectionsEver_;
            auto c = std::make_unique<EditorConnection>();
            c->socket = std::make_unique<IpcSocket> (std::move (s));
            c->handle = c->socket->getRawHandle();
            EditorConnection* raw = c.get();
            // Listed before its reader starts: an answer to the editor's first frame must find the
            // connection to go back on. The audio socket carries nothing, but reading it notices
            // when the editor closes it.
            std::lock_guard<std::mutex> l (lock_);
            connections_[which].push_back (std::move (c));
            raw->reader = std::thread ([this, raw, which] { readLoop (*raw, which); });
        }
    }

    void readLoop (EditorConnection& connection, int which)
    {
        std::vector<uint8_t> frame;
        while (readFrame (connection.handle, frame))
        {
            if (!frame.empty() && which == 0)
            {
                {
                    std::lock_guard<std::mutex> l (lock_);
                    fromEditor_.push_back (frame);
                }
                // Counted after it is recorded, so whoever sees the new count also finds the frame
                // in the list.
                ++framesReceived_;
                std::function<void (const std::vector<uint8_t>&)> handler;
                {
                    // The handler is copied and then called with no lock held, so it may answer
                    // through deliverToEditor() or replace itself.
                    std::lock_guard<std::mutex> l (owner_.hookLock_);
                    handler = owner_.fromEditorHandler_;
                }
                if (handler)
                    handler (frame);
            }
        }
        ::shutdown (connection.handle, SHUT_RDWR);
        connection.open = false;
    }

    int count (int which) const
    {
        std::lock_guard<std::mutex> l (lock_);
        int n = 0;
        // Connections the editor has closed stay listed until closeConnections(), so only the open
        // ones count.
        for (const auto& c : connections_[which])
            n += c->open ? 1 : 0;
        return n;
    }

    bool send (const std::vector<uint8_t>& payload)
    {
        // Held during the send, which keeps closeConnections() from taking the connection and
        // closing its descriptor halfway.
        std::lock_guard<std::mutex> l (lock_);
        bool sent = false;
        for (auto& c : connections_[0])
        {
            if (!c->open)
                continue;
            // The send stands left of the ||, so a success on one connection does not skip the
            // others. The result is true if at least one took the frame.
            sent = c->socket->sendMessage (payload) || sent;
        }
        return sent;
    }

    void audioLoop()
    {
        const auto& cfg = owner_.config_;
        uint32_t counter = 0;
        auto next = std::chrono::steady_clock::now();
        while (!stopping_)
        {
            const int frames = std::clamp (owner_.frames_.load(), 0, 0xFFFF);
            // With no period configured, 128 frames last 128 * 1000000 / 48000 = 2666
            // microseconds. Counting at least one frame keeps the period above zero for an empty
            // block.
            const int periodUs = cfg.periodUs > 0 ? cfg.periodUs : std::max (1, frames) * 1000000 / 48000;
            // Advancing from the previous due time rather than from now keeps the time spent on a
            // block from adding up as drift.
            next += std::chrono::microseconds (periodUs);
            std::this_thread::sleep_until (next);
            if (std::chrono::steady_clock::now() > next + std::chrono::milliseconds (50))
                next = std::chrono::steady_clock::now(); // do not burst after a stall
            SharedMemoryAudioData* d = shm_.getData();
            // While no editor is attached nothing is posted and the counter stands still, so the
            // first block an editor gets follows on from the last one posted.
            if (d == nullptr || d->attached != 1)
                continue;
            // The block announces the configured number of frames even when it is above what the
            // memory holds; only the samples read and written are limited.
            const int usable = std::min (frames, kSharedAudioMaxFrames);
            d->time = juce::Time::getMillisecondCounterHiRes();
            d->bufferSwitchCounter = ++counter;
            d->latency = (uint16_t) owner_.latency_.load();
            d->frames = (uint16_t) frames;
            d->numInputChannels = (uint16_t) cfg.numInputs;
            d->numOutputChannels = (uint16_t) cfg.numOutputs;
            for (int ch = 0; ch < std::min (cfg.numInputs, kSharedAudioMaxChannels); ++ch)
                for (int i = 0; i < usable; ++i)
                    d->inputs[ch][i] = inputSample (ch, i);
            // Cleared first, so an editor that writes nothing is read back as silence and not as
            // the previous block.
            for (int ch = 0; ch < std::min (cfg.numOutputs, kSharedAudioMaxChannels); ++ch)
                std::fill (d->outputs[ch], d->outputs[ch] + usable, 0.0f);
            const int sync = owner_.syncCapacity_.load();
            // A negative setting derives the capacity, four per frame up to the size of the area:
            // 128 frames give 512 if it fits. A setting of zero or more is passed on as it is,
            // which is why the copy below limits it again.
            d->syncCapacity = (uint32_t) (sync >= 0 ? sync : std::min<int> (frames * 4, (int) kSharedAudioSyncAreaSize));
            std::memset (d->syncArea, 0, sizeof (d->syncArea));
            d->privateDataLength = 0;
            {
                // The hook comes last, after the fields are filled and before the editor is woken,
                // so it can override any of them. It runs under hookLock_ and must not set a hook
                // or handler itself.
                std::lock_guard<std::mutex> l (owner_.hookLock_);
                if (owner_.hook_)
                    owner_.hook_ (*d);
            }
            shm_.postInputSemaphore();
            ++owner_.posted_;
            // An answer that comes too late, or from an editor that has detached meanwhile, leaves
            // the last outputs as they were; the block then counts as posted but not answered.
            if (shm_.waitOutputSemaphore (10) && d->attached == 1)
            {
                std::lock_guard<std::mutex> l (lock_);
                lastOutputs_.assign ((size_t) std::min (cfg.numOutputs, kSharedAudioMaxChannels), {});
                for (size_t ch = 0; ch < lastOutputs_.size(); ++ch)
                    lastOutputs_[ch].assign (d->outputs[ch], d->outputs[ch] + usable);
                lastSync_.assign (d->syncArea, d->syncArea + std::min<uint32_t> (d->syncCapacity, kSharedAudioSyncAreaSize));
                ++owner_.answered_;
            }
        }
    }

    FakeSlave& owner_;
    SharedMemoryOwner<SharedMemoryAudioData> shm_;
    std::atomic<bool> stopping_ { false };
    juce::StreamingSocket listeners_[3];
    std::thread acceptors_[3];
    std::thread audio_;
    // Guards the connections, the recorded frames and the last answer. Where implLock_ is needed
    // too, that one is taken first.
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<EditorConnection>> connections_[3];
    std::vector<std::vector<uint8_t>> fromEditor_;
    std::atomic<std::size_t> framesReceived_ { 0 }; // after each is recorded; never cleared
    std::vector<std::vector<float>> lastOutputs_;
    std::vector<uint8_t> lastSync_;
};

FakeSlave::FakeSlave (Config config) : config_ (config)
{
    frames_ = config.frames;
    syncCapacity_ = config.syncCapacity;
}

FakeSlave::~FakeSlave() { stop(); }

std::string FakeSlave::getAudioStreamId() const { return makeAudioStreamId (config_.uid); }

DeviceConnectionData FakeSlave::connectionData() const
{
    // The struct takes the ports in another order than the listeners: with a base port of 5000
    // this gives 5000, 5002 for the listener counted as RPC and 5001 for the audio one.
    return { config_.basePort, config_.basePort + 2, config_.basePort + 1, getAudioStreamId() };
}

bool FakeSlave::start()
{
    stop();
    auto impl = std::make_unique<Impl> (*this);
    Impl& started = *impl;
    {
        // Published before listen() starts any thread, because a handler answering an early frame
        // reaches the connection through impl_.
        std::lock_guard<std::mutex> l (implLock_);
        impl_ = std::move (impl);
    }
    // The memory exists before the ports open, so an editor that connects at once can already
    // attach to it.
    if (config_.createSharedMemory)
    {
        rememberSharedMemoryName (getAudioStreamId());
        started.shm_.create (getAudioStreamId());
    }
    if (!started.listen())
    {
        stop();
        return false;
    }
    if (config_.runAudio && config_.createSharedMemory)
        started.startAudio();
    return true;
}

void FakeSlave::stop()
{
    std::unique_ptr<Impl> old;
    {
        // Destroyed outside the lock, as its destructor joins readers whose handler may be waiting
        // for implLock_ in deliverToEditor(); such a call then finds no impl_ and returns false.
        std::lock_guard<std::mutex> l (implLock_);
        old = std::move (impl_);
    }
    if (old == nullptr)
        return;
    old.reset();
    if (config_.createSharedMemory)
        forgetSharedMemoryName (getAudioStreamId());
}

bool FakeSlave::deliverToEditor (const std::vector<uint8_t>& payload)
{
    std::lock_guard<std::mutex> l (implLock_);
    return impl_ != nullptr && impl_->send (payload);
}

// Sends the bytes without adding a frame header, so the caller can supply a broken header or only
// part of a frame.
bool FakeSlave::deliverRawToEditor (const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> il (implLock_);
    if (impl_ == nullptr)
        return false;
    std::lock_guard<std::mutex> l (impl_->lock_);
    bool sent = false;
    for (auto& c : impl_->connections_[0])
        if (c->open)
        {
            sent = ipcWriteAll (c->handle, bytes.data(), bytes.size()) || sent;
        }
    return sent;
}

// A copy of the frames since start() or the last clear. bridgeEditorFrames() keeps an index into
// this list, so clearing it while a bridge runs would make the bridge pass over new frames until
// the list has outgrown that index.
std::vector<std::vector<uint8_t>> FakeSlave::framesFromEditor() const
{
    std::lock_guard<std::mutex> il (implLock_);
    if (impl_ == nullptr)
        return {};
    std::lock_guard<std::mutex> l (impl_->lock_);
    return impl_->fromEditor_;
}

std::size_t FakeSlave::numFramesReceivedFromEditor() const
{
    std::lock_guard<std::mutex> l (implLock_);
    return impl_ ? impl_->framesReceived_.load() : 0;
}

void FakeSlave::clearFramesFromEditor()
{
    std::lock_guard<std::mutex> il (implLock_);
    if (impl_ == nullptr)
        return;
    std::lock_guard<std::mutex> l (impl_->lock_);
    impl_->fromEditor_.clear();
}

bool FakeSlave::waitForFramesFromEditor (size_t count, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    // Counts the frames already there, not only new ones, so a count reached before the call
    // returns true at once, even with a timeout of 0.
    while (framesFromEditor().size() < count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

int FakeSlave::numAsyncConnections() const
{
    std::lock_guard<std::mutex> l (implLock_);
    return impl_ ? impl_->count (0) : 0;
}

int FakeSlave::numAudioConnections() const
{
    std::lock_guard<std::mutex> l (implLock_);
    return impl_ ? impl_->count (1) : 0;
}

int FakeSlave::numRpcConnections() const
{
    std::lock_guard<std::mutex> l (implLock_);
    return impl_ ? impl_->count (2) : 0;
}

void FakeSlave::closeEditorConnections()
{
    // The connections' readers may call back into deliverToEditor(), which takes the lock: they are
    // joined without it, which is safe as only this thread replaces impl_.
    if (impl_ != nullptr)
        impl_->closeConnections();
}

void FakeSlave::setBlockHook (std::function<void (SharedMemoryAudioData&)> hook)
{
    // audioLoop() calls the hook under this lock, so once this returns the old hook is no longer
    // running and what it captured may go.
    std::lock_guard<std::mutex> l (hookLock_);
    hook_ = std::move (hook);
}

void FakeSlave::setFromEditorHandler (std::function<void (const std::vector<uint8_t>&)> handler)
{
    // Unlike the block hook, the old handler may still be running on a reader when this returns,
    // since readLoop() calls a copy without the lock.
    std::lock_guard<std::mutex> l (hookLock_);
    fromEditorHandler_ = std::move (handler);
}

uint8_t FakeSlave::attachedByte() const
{
    std::lock_guard<std::mutex> l (implLock_);
    if (impl_ == nullptr || impl_->shm_.getData() == nullptr)
        return 0;
    return impl_->shm_.getData()->attached;
}

std::vector<std::vector<float>> FakeSlave::lastOutputs() const
{
    // Empty until an editor has answered a block; then one vector per channel, each as long as the
    // samples used in that block.
    std::lock_guard<std::mutex> il (implLock_);
    if (impl_ == nullptr)
        return {};
    std::lock_guard<std::mutex> l (impl_->lock_);
    return impl_->lastOutputs_;
}

std::vector<uint8_t> FakeSlave::lastSyncArea() const
{
    std::lock_guard<std::mutex> il (implLock_);
    if (impl_ == nullptr)
        return {};
    std::lock_guard<std::mutex> l (impl_->lock_);
    return impl_->lastSync_;
}
} // namespace tltest
