/*
 * Keeps one session with a device behind the engine, made of an async data connection, an audio
 * connection and a shared-memory exchange. The message connection supplies the device list and the
 * ports and name a session needs; its notices become jobs that refresh the list and open or close
 * the session. Device data and audio blocks go straight to the listener on the thread that
 * delivers them. start() has to run first, since opening, closing and sending are refused until
 * initialized_ is set. openDevice() and closeDevice() share openLock_, so that neither works on a
 * session the other is halfway through.
 */
#include "ipc/RemoteDeviceClient.h"

#include "zandorix/Job.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <regex>

// Polls in 10 ms steps until the queue has emptied by itself or timeoutMs is over, then removes
// whatever is left. With the 3000 ms the destructor passes, the caller can be held for about nine
// seconds in the worst case.
void waitForJobs (juce::ThreadPool& pool, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    // The subtraction is done unsigned before the cast, so the elapsed time stays right when the
    // millisecond counter wraps: from 0xFFFFFFF0 to 0x00000010 it gives 32 ms.
    while (pool.getNumJobs() > 0 && (int) (juce::Time::getMillisecondCounter() - start) < timeoutMs)
        juce::Thread::sleep (10);
    // A running job may be inside a 5 s engine request: give it time to return rather than let the
    // pool's threads be killed while the job still uses its owner.
    pool.removeAllJobs (true, 6000);
}

namespace
{
// Limits the wait for the async reader thread, both when a new open waits for the reader of the
// last session and in the destructor.
constexpr int kReaderEndTimeoutMs = 3000;

/** The engine names the block "TL0x" + hex uid; anything else is not opened as a shared-memory name. */
bool isValidAudioStreamId (const std::string& id)
{
    // Built once, on the first call, because compiling a regex is slow. regex_match wants the
    // entire string to fit: "TL0x1F" passes, while "TL0x", "TL0x1F/a" and a name with seventeen
    // hex digits do not.
    static const std::regex pattern ("TL0x[0-9a-fA-F]{1,16}");
    return std::regex_match (id, pattern);
}
} // namespace

RemoteDeviceClient::RemoteDeviceClient (std::set<int32_t> servedProductIds, std::shared_ptr<GlobalPreferencesIfc> preferences,
                                        std::unique_ptr<IpcConnectionAudioData> audioConnection,
                                        std::unique_ptr<IpcConnectionAsyncData> asyncConnection,
                                        std::unique_ptr<SharedMemoryAudioConnection> sharedMemoryConnection,
                                        std::shared_ptr<RemoteIpcMessageConnectionIfc> messageConnection)
    : RemoteDeviceClient (std::move (servedProductIds), std::move (preferences), std::move (audioConnection), std::move (asyncConnection),
                          std::move (sharedMemoryConnection), std::move (messageConnection), Options {})
{
}

// Takes ownership of the three connections, which must not be null because they are used unchecked
// from here on. The message connection is shared and may be null, as may the preferences. Nothing
// is connected yet; that waits for start() and openDevice().
RemoteDeviceClient::RemoteDeviceClient (std::set<int32_t> servedProductIds, std::shared_ptr<GlobalPreferencesIfc> preferences,
                                        std::unique_ptr<IpcConnectionAudioData> audioConnection,
                                        std::unique_ptr<IpcConnectionAsyncData> asyncConnection,
                                        std::unique_ptr<SharedMemoryAudioConnection> sharedMemoryConnection,
                                        std::shared_ptr<RemoteIpcMessageConnectionIfc> messageConnection, Options options)
    : options_ (options),
      preferences_ (std::move (preferences)),
      audioConnection_ (std::move (audioConnection)),
      asyncConnection_ (std::move (asyncConnection)),
      sharedMemoryConnection_ (std::move (sharedMemoryConnection)),
      deviceList_ (std::make_shared<TandemlinkDeviceList> (std::move (servedProductIds))),
      messageConnection_ (std::move (messageConnection))
{
    // Without preferences bufferSize_ keeps its initial value. A negative size is stored as 0,
    // because the cast to unsigned would turn -1 into 4294967295.
    if (preferences_ != nullptr)
        bufferSize_ = (uint32_t) std::max (0, preferences_->getTandemlinkBufferSize());
    asyncConnection_->setClient (this);
    sharedMemoryConnection_->setClient (this);
    audioConnection_->addConnectionListener (this);
    asyncConnection_->addConnectionListener (this);
    sharedMemoryConnection_->addConnectionListener (this);
}

// The order matters: callbacks are detached first, then the exchange thread, the jobs and the
// reader are ended, and only after that are the members they use released.
RemoteDeviceClient::~RemoteDeviceClient()
{
    audioConnection_->removeConnectionListener (this);
    asyncConnection_->removeConnectionListener (this);
    sharedMemoryConnection_->removeConnectionListener (this);
    asyncConnection_->setClient (nullptr);
    sharedMemoryConnection_->setClient (nullptr);
    // A block in progress still calls into this client and reaches the connections below: the
    // exchange thread ends before any of them goes.
    sharedMemoryConnection_->stop();
    if (messageConnection_ != nullptr)
        messageConnection_->removeListener (this);
    // Jobs are refused before the wait begins; a notice arriving during it could otherwise queue
    // new work that uses this object.
    acceptingJobs_ = false;
    waitForJobs (jobThread_, 3000);
    // The reader may be reporting a lost connection to this client right now: it ends while all it
    // reaches is still here. Closing its socket wakes it from a read.
    asyncConnection_->signalThreadShouldExit();
    if (asyncConnection_->isConnected())
        asyncConnection_->closeConnection();
    asyncConnection_->waitForThreadToExit (kReaderEndTimeoutMs);
    asyncConnection_.reset();
    audioConnection_.reset();
    messageConnection_.reset();
    deviceList_.reset();
    sharedMemoryConnection_.reset();
}

void RemoteDeviceClient::start()
{
    // A second call does nothing, so the listener is registered and the connection attempt started
    // only once.
    if (initialized_)
        return;
    // The list gets its connection before connect() runs, because connected() may arrive before
    // that call returns and queue a refresh.
    deviceList_->setMessageConnection (messageConnection_);
    // Read once here; openDeviceSteps() uses the same address for the async and audio connections.
    if (preferences_ != nullptr)
        serverAddress_ = preferences_->getServerIpAddress().toStdString();
    if (messageConnection_ != nullptr)
    {
        messageConnection_->setServerIpAddress (serverAddress_);
        messageConnection_->addListener (this);
        messageConnection_->connect();
    }
    initialized_ = true;
}

bool RemoteDeviceClient::isDeviceOpen()
{
    const bool asyncUp = asyncConnection_->isConnected();
    const bool shmUp = sharedMemoryConnection_->isConnected();
    const bool audioUp = audioConnection_->isConnected();
    // Async data is required, while either audio path is enough: with async data and shared memory
    // up and the audio connection down, the device still counts as open. The three states were
    // read once above so that the log line shows the values this result was made from.
    const bool open = initialized_ && asyncUp && (shmUp || audioUp);
    if (!open)
        TL_LOG_DEBUG ("ipc async data {}, shared memory {}, ipc audio {}", asyncUp, shmUp, audioUp);
    return open;
}

bool RemoteDeviceClient::isDeviceAttached()
{
    if (!initialized_)
    {
        TL_LOG_ERROR ("Device is not initialized.");
        return false;
    }
    return deviceList_->contains (wantedDeviceUID_);
}

uint16_t RemoteDeviceClient::getDeviceProtocolVersion()
{
    if (!initialized_)
        return 0;
    auto d = deviceList_->getDescription (wantedDeviceUID_);
    // Gives 0 both before start() and for a device that is not in the list, so a caller cannot
    // tell the two apart from the number alone.
    return d ? d->tandemlinkProtocolVersion : 0;
}

bool RemoteDeviceClient::isTandemlinkProtocolVersionOk()
{
    if (!initialized_)
    {
        TL_LOG_ERROR ("Device is not initialized.");
        return false;
    }
    return getDeviceProtocolVersion() == options_.supportedProtocolVersion;
}

// True means that this very call opened the device; finding it already open gives false. The mutex
// is recursive because a failed open calls closeDevice(), which takes it again on the same thread.
bool RemoteDeviceClient::openDevice()
{
    // Two opens at once (the owner's and the job thread's on an attach notice) would connect the
    // same sockets twice; the second one waits and then finds the device open.
    std::unique_lock<std::recursive_mutex> lock (openLock_);
    if (!initialized_)
    {
        TL_LOG_ERROR ("Device is not initialized.");
        return false;
    }
    if (isDeviceOpen())
    {
        TL_LOG_ERROR ("Device is already open.");
        return false;
    }
    // The reader of the last session may still be closing it (it noticed the engine go away): let it
    // finish first, or it would close what this open connects.
    if (asyncConnection_->isThreadRunning() && juce::Thread::getCurrentThreadId() != asyncConnection_->getThreadId())
    {
        // The lock is let go during the wait, because the ending reader may be in
        // ipcDisconnected() and need it for closeDevice(); holding it would stall both until the
        // timeout. Another thread can open the device in that gap, hence the second isDeviceOpen()
        // check below.
        lock.unlock();
        const bool ended = asyncConnection_->waitForThreadToExit (kReaderEndTimeoutMs);
        lock.lock();
        if (!ended)
        {
            TL_LOG_ERROR ("The data connection of the last session is still being closed.");
            return false;
        }
        if (isDeviceOpen())
        {
            TL_LOG_ERROR ("Device is already open.");
            return false;
        }
    }
    if (openDeviceSteps())
        return true;
    // A failed open is undone whole: nothing stays connected that could report the device open.
    if (asyncConnection_->isConnected() || audioConnection_->isConnected() || sharedMemoryConnection_->isConnected())
        closeDevice();
    return false;
}

// Runs with openLock_ held. The checks against the device list come before the request to the
// engine, so an open that cannot succeed costs no round trip. The first failure returns false and
// leaves whatever is already connected for openDevice() to close.
bool RemoteDeviceClient::openDeviceSteps()
{
    // Copied because wantedDeviceUID_ can change on another thread during the open; the engine
    // request and the final log line then name the same device.
    const uint64_t uid = wantedDeviceUID_;
    if (uid == 0)
    {
        TL_LOG_ERROR ("No selected device uid.");
        return false;
    }
    if (!deviceList_->contains (uid))
    {
        TL_LOG_ERROR ("Device with uid {} is not in our list.", uid);
        return false;
    }
    if (!isTandemlinkProtocolVersionOk())
    {
        TL_LOG_ERROR ("Device is not running compatible OS Version for this version of Tandemlink.");
        return false;
    }
    if (deviceList_->getNumberOfAudioClients (uid) != 0)
    {
        TL_LOG_ERROR ("Device is already streaming audio to another client!");
        return false;
    }
    const auto description = deviceList_->getDescription (uid);
    // The product is 0 if the description has gone since the check above. The sync sample width
    // has to be set before the exchange starts, because processAudioBlock() reads it.
    productId_ = description ? description->productId : 0;
    syncSampleWidth_ = syncSampleWidthForProduct (productId_);

    if (messageConnection_ == nullptr)
    {
        TL_LOG_ERROR ("No ipc message connection!");
        return false;
    }
    DeviceConnectionData data;
    if (!messageConnection_->requestDeviceConnection (uid, data))
    {
        TL_LOG_ERROR ("Device connection request failed! DeviceConnectionData: {}", toString (data));
        return false;
    }
    TL_LOG_INFO ("Device connection request successful. DeviceConnectionData: {}", toString (data));
    // A request can succeed and still bring no usable port: a negative audioPort is treated as the
    // device not being connected.
    if (data.audioPort < 0)
    {
        TL_LOG_ERROR ("Device is not connected");
        return false;
    }
    if (!asyncConnection_->connect (serverAddress_, data.pluginAsyncPort))
    {
        TL_LOG_ERROR ("Could not connect to IPC server!");
        return false;
    }
    asyncConnection_->startReader (juce::Thread::Priority::high);
    if (!audioConnection_->connect (serverAddress_, data.audioPort))
    {
        TL_LOG_ERROR ("Could not connect to IPC server!");
        return false;
    }
    if (!isValidAudioStreamId (data.audioStreamId))
    {
        TL_LOG_ERROR ("Refusing shared memory name '{}' from the engine", data.audioStreamId);
        TL_LOG_ERROR ("Could not connect to shared memory!");
        return false;
    }
    if (!sharedMemoryConnection_->connect (data.audioStreamId))
    {
        TL_LOG_ERROR ("Could not connect to shared memory!");
        return false;
    }
    // Started last, when all three connections are up and the sync sample width is known, so the
    // first block already meets a complete session.
    sharedMemoryConnection_->start();
    TL_LOG_INFO ("Opened device with UID={:x}", uid);
    return true;
}

// Closes whichever of the three connections is up, so it can be called on a half-open session and
// called again without effect. The message connection is left alone, which lets a later attach
// notice open the device again.
void RemoteDeviceClient::closeDevice()
{
    TL_LOG_INFO ("");
    if (!initialized_)
    {
        TL_LOG_ERROR ("closeDevice called without being initialized.");
        return;
    }
    // Never amid an open: a close that raced it would leave half a session connected.
    std::lock_guard<std::recursive_mutex> lock (openLock_);
    // An exchange that is already stopping is left to finish by itself.
    if (sharedMemoryConnection_->isConnected() && !sharedMemoryConnection_->isStopping())
        sharedMemoryConnection_->closeConnection();
    if (audioConnection_->isConnected())
        audioConnection_->closeConnection();
    if (asyncConnection_->isConnected())
        asyncConnection_->closeConnection();
}

// Ends the message connection as well, which closeDevice() does not. The reader is told to exit
// before its socket closes, so that the closing wakes it to a request to end. readerTimeoutMs
// limits only the wait for the reader. initialized_ stays set, so start() does not bring the link
// back afterwards.
void RemoteDeviceClient::shutdownLink (int readerTimeoutMs)
{
    asyncConnection_->signalThreadShouldExit();
    if (asyncConnection_->isConnected())
        asyncConnection_->closeConnection();
    asyncConnection_->waitForThreadToExit (readerTimeoutMs);
    if (audioConnection_->isConnected())
        audioConnection_->closeConnection();
    if (messageConnection_ != nullptr)
    {
        messageConnection_->removeListener (this);
        messageConnection_->disconnect();
    }
    // Mainly for the shared memory, which nothing above has touched; closeDevice() tests each
    // connection and skips those already closed.
    if (initialized_)
        closeDevice();
}

// Registered with all three connections, so losing one of them ends the whole session. The
// listener is told first, while the others may still be up.
void RemoteDeviceClient::ipcDisconnected (IpcConnection&)
{
    TL_LOG_INFO ("Device disconnected");
    if (auto* l = deviceListener_.load())
        l->deviceClosed();
    closeDevice();
}

void RemoteDeviceClient::ipcConnected (IpcConnection& connection, bool)
{
    // The audio connections report here too. Only the async one announces the device, otherwise
    // the listener would hear deviceOpened() again for the others.
    if (&connection != static_cast<IpcConnection*> (asyncConnection_.get()))
        return;
    if (auto* l = deviceListener_.load())
        l->deviceOpened();
}

// Works on the caller's thread and reports no failure; if the open does not succeed, an attach
// notice for this uid tries again. Selecting the current uid does nothing, even while the device
// is closed. A uid of 0 means no device: the session is closed and none is opened.
void RemoteDeviceClient::setSelectedDeviceUID (uint64_t uid)
{
    TL_LOG_INFO ("deviceUID: {:x}, wantedDeviceUID_ {:x}", uid, wantedDeviceUID_.load());
    if (uid == wantedDeviceUID_)
        return;
    // The old session has to go first, because openDevice() refuses to run while a device is open.
    if (isDeviceOpen())
        closeDevice();
    wantedDeviceUID_ = uid;
    if (uid != 0)
        openDevice();
}

// Moves work off the thread that delivers the notices. Opening a device waits for a reply which
// that same thread has to read, so doing it inside the notice would block until the request times
// out.
void RemoteDeviceClient::callAsyncInternal (std::function<void()> job)
{
    if (!acceptingJobs_)
    {
        TL_LOG_ERROR ("No more jobs are accepted");
        return;
    }
    // The second argument hands the job to the pool, which deletes it once it has finished.
    jobThread_.addJob (new Job ("RemoteDeviceClient job", [f = std::move (job)] (juce::ThreadPoolJob*) { f(); }), true);
}

void RemoteDeviceClient::deviceAttached (uint64_t uid)
{
    TL_LOG_INFO ("deviceUId {:x} was attached. Wanted device is {:x}", uid, wantedDeviceUID_.load());
    callAsyncInternal (
        [this, uid]
        {
            // The list is refreshed before the open, because openDeviceSteps() refuses a uid that
            // the list does not hold.
            deviceList_->refreshAndNotify();
            // Compared when the job runs and not when the notice came, so a selection changed in
            // between is respected.
            if (uid == wantedDeviceUID_)
            {
                TL_LOG_INFO ("The device we wanted was attached ({:x})", uid);
                openDevice();
            }
        });
}

void RemoteDeviceClient::deviceDetached (uint64_t uid)
{
    TL_LOG_INFO ("deviceUId {} was detached", uid);
    callAsyncInternal (
        [this, uid]
        {
            deviceList_->refreshAndNotify();
            if (uid == wantedDeviceUID_)
            {
                TL_LOG_INFO ("The device we want was detached ({:x})", uid);
                closeDevice();
            }
        });
}

void RemoteDeviceClient::deviceDescriptionUpdated (uint64_t uid)
{
    TL_LOG_INFO ("Device description updated for {:x}", uid);
    callAsyncInternal ([this] { deviceList_->refreshAndNotify(); });
}

void RemoteDeviceClient::connected (bool compatible)
{
    TL_LOG_INFO ("Connection connected, protocol version is {}", compatible ? "ok" : "NOT OK!");
    // With an incompatible engine no refresh is queued; doMessageTransaction() would refuse the
    // request anyway, as the versions differ.
    if (compatible)
        callAsyncInternal ([this] { deviceList_->refreshAndNotify(); });
}

bool RemoteDeviceClient::sendAsyncData (const uint8_t* bytes, int count)
{
    if (!initialized_)
    {
        TL_LOG_ERROR ("Device is not initialized.");
        return false;
    }
    // The data needs only its own connection: the listener is told the device opened (and re-reads
    // everything) as soon as it is up, before the audio connections are.
    if (!asyncConnection_->isConnected())
    {
        TL_LOG_ERROR ("Device is not open.");
        return false;
    }
    // A count of 0 is let through, while a negative one would become a huge size in the cast to
    // size_t.
    if (asyncConnection_->getSocket() == nullptr || count < 0)
        return false;
    if (!asyncConnection_->getSocket()->sendMessage (bytes, (size_t) count))
        return false;
    ++asyncFramesSent_;
    return true;
}

void RemoteDeviceClient::asyncIpcPacketReceived (IpcConnectionAsyncData&, const std::vector<uint8_t>& payload)
{
    if (auto* l = deviceListener_.load())
        l->handleAsyncData (payload.data(), (int) payload.size());
}

void RemoteDeviceClient::audioFormatChanged (IpcConnectionAudioDataCommon&, int frames, int latency)
{
    if (frames != 0 && (uint32_t) frames != bufferSize_ && !sharedMemoryConnection_->isStopping())
    {
        auto& lock = sharedMemoryConnection_->getLock();
        if (lock.try_lock())
            lock.unlock();
        else
            TL_LOG_WARN ("Failed to lock mutex before setting thread priority, maybe we are being stopped. Thread priority not set.");
    }
    if (frames > kSharedAudioMaxFrames)
        TL_LOG_WARN ("Blocks of {} frames exceed the {} frames a channel holds: audio is not exchanged", frames, kSharedAudioMaxFrames);
    // Size and latency are stored before startStreaming(), so both are in place when the listener
    // is told. A negative frame count becomes 0.
    bufferSize_ = (uint32_t) std::max (0, frames);
    latency_ = latency;
    if (auto* l = deviceListener_.load())
        l->startStreaming();
}

// Handles one block in a fixed order: sync data is prepared, then audio is processed, then private
// data is handed over. A block without frames, or one arriving while no listener is set, is
// skipped whole; one whose audio is not valid still goes through the other two steps.
void RemoteDeviceClient::processAudioBlock (IpcConnectionAudioDataCommon& connection, SharedMemoryAudioData& block)
{
    // Exchange thread: every count is read once and checked against the block before use.
    const double blockTime = connection.isAudioOpen() ? (double) block.time : juce::Time::getMillisecondCounterHiRes();
    SharedAudioBlockView view = checkSharedAudioBlock (block);
    auto* listener = deviceListener_.load();
    if (view.frames == 0 || listener == nullptr)
        return;

    const int width = syncSampleWidth_;
    // The sync data takes frames times width bytes, for example 1024 for 256 frames of width 4. A
    // block that needs more than the area holds gets no sync data but is still processed.
    if ((long) view.frames * width <= (long) kSharedAudioSyncAreaSize)
        listener->prepareSyncBlock (block.syncArea, view.syncCapacity, view.frames, width);

    if (view.audioValid)
    {
        int numIn = view.numInputs, numOut = view.numOutputs;
        if (options_.swapFirstStereoPairs && !options_.standalone)
        {
            // The counts go into the shared block as well as into the locals, so the block states
            // the same two channels that the listener is given.
            block.numInputChannels = 2;
            block.numOutputChannels = 2;
            numIn = numOut = 2;
        }
        // Exchanges the first two stereo pairs: 0, 1, 2, 3 become 2, 3, 0, 1. With the two
        // channels set above, only channels 2 and 3 of the block are used.
        auto channelFor = [this] (int i) { return options_.swapFirstStereoPairs ? (i + 2) % 4 : i; };
        // Copied so that the whole block gets one gain even if the setting changes meanwhile. It
        // is applied in place, in the shared block itself, and a gain of exactly 1 skips the loop.
        const float gain = inputGain_;
        for (int i = 0; i < numIn; ++i)
        {
            float* in = block.inputs[channelFor (i)];
            if (gain != 1.0f)
                for (int s = 0; s < view.frames; ++s)
                    in[s] *= gain;
            inputPointers_[(size_t) i] = in;
        }
        for (int j = 0; j < numOut; ++j)
            outputPointers_[(size_t) j] = block.outputs[channelFor (j)];
        listener->processDeviceAudio (inputPointers_.data(), numIn, outputPointers_.data(), numOut, view.frames, blockTime);
    }
    // Called also when there is no valid private data; the length is then 0 and the bytes must not
    // be read.
    listener->privateDataReceived (block.privateData, view.privateDataValid ? (int) view.privateDataLength : 0);
}
