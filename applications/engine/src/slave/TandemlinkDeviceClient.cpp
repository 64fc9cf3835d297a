/*
 * Serves one instrument: it moves audio between the driver and an editor, relays asynchronous
 * packets between the instrument and its editor connections, and reports state to the master. The
 * constructor connects and opens the device, start begins streaming, servers and threads, and
 * close undoes this and may run more than once. Driver callbacks hand their work to a reader
 * thread, a writer thread or a single job worker, which runs connection changes one after another.
 * The audio callback sets flags that the reader thread turns into jobs. connectionsLock guards the
 * editor connections and their channel maps.
 */
#include "slave/TandemlinkDeviceClient.h"

#include "slave/SampleConversion.h"

#include "usbdriver/ProductInfo.h"
#include "zandorix/ByteOrder.h"
#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
enum TimerId
{
    kMasterHeartbeatTimer = 1,
    kDeviceHeartbeatTimer = 2,
    kErrorCounterTimer = 3,
    kPipeCheckTimer = 4,
    kTestPacketTimer = 5,
    kTestPaceTimer = 6,
    kTestEndTimer = 7,
    kServerRetryTimer = 8,
};

// Phase advance per frame in radians; one period of the test tone takes about 218 frames.
constexpr double kToneStep = 0.02879793265790644;
// Compared with the median in samples: 16384 itself still counts as normal, 16385 is reported as
// above the limit.
constexpr int32_t kLatencyLimit = 16384;

// The first link generation and the maker's models that are no link devices.
bool isFirstGeneration (int32_t productId)
{
    // A product id that is not in the table counts as second generation.
    const auto* product = findProduct (productId);
    return product != nullptr && product->generation != LinkGeneration::second;
}

} // namespace

//==============================================================================
class TandemlinkDeviceClient::ReadDataHandlerThread : public juce::Thread
{
public:
    explicit ReadDataHandlerThread (TandemlinkDeviceClient& c) : juce::Thread ("ReadDataHandlerThread"), client (c), slots (kSlots) {}
    ~ReadDataHandlerThread() override { stopThread (2000); }

    // AbstractFifo keeps one slot free to tell full from empty, so at most 16383 messages wait
    // here.
    static constexpr int kSlots = 16384;

    /** The completion thread (one producer). False when the ring is full (the bytes are dropped). */
    bool push (const uint8_t* bytes, size_t length)
    {
        bool stored = false;
        int s1, n1, s2, n2;
        fifo.prepareToWrite (1, s1, n1, s2, n2);
        if (n1 > 0)
        {
            // assign reuses the memory a slot already has. finishedWrite comes after it, so the
            // reader sees a slot only once its bytes are complete.
            slots[(size_t) s1].assign (bytes, bytes + length);
            fifo.finishedWrite (1);
            stored = true;
        }
        notify();
        return stored;
    }

    void run() override
    {
        std::vector<uint8_t> message;
        while (!threadShouldExit())
        {
            // The audio thread's requests are checked on each wake and before each message, so a
            // steady flow of data does not hold them back. A notify that arrives just before the
            // wait below is remembered by the thread's event and ends that wait at once.
            client.serviceAudioRequests();
            int s1, n1, s2, n2;
            fifo.prepareToRead (1, s1, n1, s2, n2);
            if (n1 == 0)
            {
                wait (-1);
                continue;
            }
            // The swap takes the bytes out and leaves the previous message's memory in the slot
            // for reuse. The slot can then be released before the message is handled, so a slow
            // editor does not keep it occupied.
            message.swap (slots[(size_t) s1]);
            fifo.finishedRead (1);
            client.handleAsyncMessage (message);
        }
    }

private:
    TandemlinkDeviceClient& client;
    juce::AbstractFifo fifo { kSlots };
    std::vector<std::vector<uint8_t>> slots;
};

//==============================================================================
class TandemlinkDeviceClient::WriterThread : public juce::Thread
{
public:
    explicit WriterThread (TandemlinkDeviceClient& c) : juce::Thread ("WriterThread"), client (c), random (std::random_device {}()) {}
    ~WriterThread() override { stopThread (2000); }

    bool queue (const uint8_t* data, size_t length)
    {
        {
            // The queue has no length limit of its own. Packets pile up here while the driver
            // takes none, and they leave in the order in which they came.
            std::lock_guard<std::recursive_mutex> lock (mutex);
            packets.emplace_back (data, data + length);
        }
        notify();
        return true;
    }

    bool queueTestPacket (bool randomLength)
    {
        {
            std::lock_guard<std::recursive_mutex> lock (mutex);
            size_t length = kTestPacketSize;
            // A draw of 0.5 gives 2045.5 + 4, cut to 2049 bytes. The clamp keeps at least the four
            // header bytes and holds random lengths one below the full test size; a packet of
            // fixed length gets exactly that size.
            if (randomLength)
                length = (size_t) (4091.0f * std::uniform_real_distribution<float> (0.0f, 1.0f) (random) + 4.0f);
            length = std::clamp<size_t> (length, 4, kTestPacketSize - 1 + (randomLength ? 0 : 1));
            std::vector<uint8_t> packet (length);
            const uint16_t seq = testSequence++;
            for (size_t k = 0; k < length; ++k)
                packet[k] = (uint8_t) (k & 0xff);
            // The first four bytes replace the counting pattern: sequence 0x0102 gives FF AA 01
            // 02, followed by 04, 05 and so on. The sequence number is drawn under the queue's
            // lock, so numbers and queue order agree.
            packet[0] = 0xFF;
            packet[1] = 0xAA;
            packet[2] = (uint8_t) (seq >> 8);
            packet[3] = (uint8_t) (seq & 0xff);
            packets.push_back (std::move (packet));
        }
        notify();
        return true;
    }

    size_t size()
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        return packets.size();
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            if (size() == 0)
            {
                wait (-1);
                continue;
            }
            // A completed write lowers the count without necessarily waking this thread, so the
            // wait is limited and the count is looked at again.
            if (client.pendingWrites >= kMaxPendingWrites)
            {
                wait (client.timing.writerBusyWaitMs);
                continue;
            }
            std::vector<uint8_t> packet;
            {
                std::lock_guard<std::recursive_mutex> lock (mutex);
                if (packets.empty())
                    continue;
                packet = std::move (packets.front());
                packets.pop_front();
            }
            // previousTxSequence starts at 0xFFFF, so the first expected number wraps to 0. A
            // mismatch is logged and the packet is sent all the same.
            if (packet.size() >= 4 && packet[0] == 0xFF && packet[1] == 0xAA)
            {
                const uint16_t seq = Zandorix::readBe16 (packet.data() + 2);
                const uint16_t expected = (uint16_t) (previousTxSequence + 1);
                if (seq != expected)
                    TL_LOG_DEBUG ("A Unexpected TX HB seqNr={}, expected={}", seq, expected);
                previousTxSequence = seq;
            }
            // False comes back only when the thread has been told to exit, so the loop ends and
            // the packet is dropped.
            if (!sendUntilTaken (packet.data(), (int32_t) packet.size()))
                continue;
            // USB ends a transfer with a packet shorter than the unit. 1000 bytes end with 488 in
            // units of 512 and need nothing more; 1024 bytes fill two units exactly, so an empty
            // write has to mark the end.
            const size_t unit = client.secondGenerationDevice ? 512 : 64;
            if (!packet.empty() && packet.size() % unit == 0)
                sendUntilTaken (packet.data(), 0);
        }
    }

private:
    bool sendUntilTaken (const uint8_t* data, int32_t length)
    {
        // Each kind of refusal is retried, a closed port included. A packet queued while async is
        // stopped therefore stays at the head, holds back those behind it and goes out after the
        // next startAsync.
        while (!threadShouldExit())
        {
            if (client.sendAsyncData (data, length))
                return true;
            wait (client.timing.writerRetryWaitMs);
        }
        return false;
    }

    TandemlinkDeviceClient& client;
    std::recursive_mutex mutex;
    std::deque<std::vector<uint8_t>> packets;
    std::mt19937 random;
    uint16_t testSequence = 0;
    uint16_t previousTxSequence = 0xFFFF;
};

//==============================================================================
TandemlinkDeviceClient::TandemlinkDeviceClient (const Settings& s, Parts parts, SlaveTiming t, Hooks h)
    : timing (std::move (t)),
      hooks (std::move (h)),
      masterConnection (std::move (parts.masterConnection)),
      jobPool (1),
      uid (s.uid),
      productId (s.productId),
      secondGenerationDevice (!isFirstGeneration (s.productId)),
      baseServerPort (s.baseServerPort),
      testMode (s.testMode),
      testDuration (s.testDuration),
      readDataHandlerThread (std::make_unique<ReadDataHandlerThread> (*this)),
      writerThread (std::make_unique<WriterThread> (*this)),
      latencyMeasurer (5, hooks.clockMs, &audioLog),
      audioServer (std::move (parts.audioServer)),
      pluginAsyncServer (std::move (parts.pluginAsyncServer)),
      rpcAsyncServer (std::move (parts.rpcAsyncServer)),
      sharedMemory (std::move (parts.sharedMemory)),
      deviceDriver (std::move (parts.deviceDriver)),
      heartbeatTransmitInterval (s.heartbeatTransmitInterval),
      reportToken (s.reportToken)
{
    // Silence is counted from now, so the first heartbeat check does not see an unset time.
    lastDeviceHeartbeatTime = wallNowMs();
    // Byte 0 is the channel and byte 1 the header version, at the positions where
    // handleAsyncMessage reads them in incoming packets.
    heartbeatHeader[0] = 0xE0;
    heartbeatHeader[1] = 0x02;
    for (int i = 2; i < 10; ++i)
        heartbeatHeader[(size_t) i] = 0xFF;
    // The chunk length is a 16-bit field, so header plus 65536 bytes holds the largest packet.
    // Both buffers get this room because handleAsyncMessage swaps them.
    packetBuffer.reserve (kHeaderSize + 65536);
    outgoingPacket.reserve (kHeaderSize + 65536);

    if (deviceDriver == nullptr || masterConnection == nullptr)
        throw std::runtime_error ("slave device client without driver adapter or master connection");
    deviceDriver->setClient (this);
    masterConnection->setClient (this);
    setBufferSizeToUse (s.bufferSize);

    if (sharedMemory == nullptr)
    {
        TL_LOG_ERROR ("Shared Memory Audio Data is null");
        throw std::runtime_error ("Shared Memory Audio Data is null");
    }
    sharedMemory->create (makeAudioStreamId (uid));
    if (sharedMemory->getData() == nullptr)
        throw std::runtime_error ("shared memory not mapped");
    // A private block of the same layout stands in while no editor is attached to the shared
    // memory, so the audio callback can take the same path in both cases.
    socketAudioBlock = std::make_unique<SharedMemoryAudioData>();
    std::memset (socketAudioBlock.get(), 0, sizeof (SharedMemoryAudioData));

    bool connected = masterConnection->connect (timing.masterHost, timing.masterPort, timing.masterConnectTimeoutMs);
    if (!connected)
    {
        TL_LOG_ERROR ("Could not connect to master!");
        // A slave nobody supervises must not run on: outside test mode try for a while, then give up.
        if (!testMode)
        {
            // With the default timing this makes about 20 more attempts if each fails at once, and
            // about 10 if each uses up its 100 ms timeout. In test mode the slave runs on without
            // a master.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timing.masterRetryMs);
            while (!connected && std::chrono::steady_clock::now() < end)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (timing.masterRetryStepMs));
                connected = masterConnection->connect (timing.masterHost, timing.masterPort, timing.masterConnectTimeoutMs);
            }
            if (!connected)
            {
                TL_LOG_ERROR ("No master process at {}:{} after {} ms. Quitting!", timing.masterHost, timing.masterPort,
                              timing.masterRetryMs);
                throw std::runtime_error ("Could not connect to master");
            }
        }
    }
    if (connected)
    {
        TL_LOG_INFO ("Connected to master process, sending protocol version");
        // The protocol version has to be the first message on the connection, followed directly by
        // the report token.
        masterConnection->sendProtocolVersion();
        masterConnection->sendReportToken (uid, reportToken);
    }

    if (!deviceDriver->init())
    {
        TL_LOG_ERROR ("Could not initialise driver");
        throw std::runtime_error ("zq_init() returned false.");
    }
    if (!open())
    {
        TL_LOG_ERROR ("Could not open Driver");
        // The destructor does not run when a constructor throws, so the driver's init has to be
        // undone here.
        deviceDriver->deinit();
        throw std::runtime_error ("open() returned false.");
    }
    for (auto* server : { audioServer.get(), pluginAsyncServer.get(), rpcAsyncServer.get() })
        if (server != nullptr)
            server->setOwner (this);
}

TandemlinkDeviceClient::~TandemlinkDeviceClient()
{
    // Threads, servers and streams stop first, so that no new connections or packets turn up while
    // the existing connections are closed below.
    close();
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        if (auto c = audioConnection)
            c->closeConnection();
        if (auto c = pluginAsyncConnection)
            c->closeConnection();
    }
    // The copy holds a reference to each connection. Closing one may queue a job that erases it
    // from rpcConnections, which would upset a loop running over the list itself.
    std::vector<std::shared_ptr<IpcConnectionAsyncData>> rpcCopy;
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        rpcCopy.assign (rpcConnections.begin(), rpcConnections.end());
    }
    for (auto& c : rpcCopy)
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        c->closeConnection();
    }
    // Set after the connections are closed, so that the jobs their disconnects queue are still
    // accepted. From here on callAsyncInternal refuses work and the pool can drain.
    acceptingJobs = false;
    if (!waitForJobs (timing.jobDrainMs) || !jobPool.removeAllJobs (true, 0))
        TL_LOG_ERROR ("Jobs were still running.");
    // Comes after the wait for the jobs, because several of them start or stop the driver.
    deviceDriver->deinit();
    for (auto* server : { rpcAsyncServer.get(), pluginAsyncServer.get(), audioServer.get() })
        if (server != nullptr)
            server->setOwner (nullptr);
    // The heartbeat to the master runs until this point, so the master keeps hearing from the
    // slave while it drains its jobs.
    stopTimer (kMasterHeartbeatTimer);
    stopTimer (kDeviceHeartbeatTimer);
    stopTimer (kErrorCounterTimer);
    stopTimer (kTestEndTimer);
    audioLog.flush();
    // Connections still held by jobs that never ran go with the pool; the rest with the members.
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        // The connections may outlive this object through other references, so they must not keep
        // it as a listener.
        for (auto& c : rpcCopy)
            c->removeConnectionListener (this);
        rpcCopy.clear();
    }
}

bool TandemlinkDeviceClient::waitForJobs (int timeoutMs)
{
    // Polls in steps of 10 ms: a limit of 3000 ms means at most 300 sleeps. An empty pool returns
    // true without sleeping, even with a limit of 0.
    for (int waited = 0; jobPool.getNumJobs() > 0; waited += 10)
    {
        if (waited >= timeoutMs)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return true;
}

double TandemlinkDeviceClient::nowMs() const { return hooks.clockMs ? hooks.clockMs() : juce::Time::getMillisecondCounterHiRes(); }

// Wall clock time is used for the age of the device's last heartbeat, while nowMs serves the audio
// callback's intervals.
int64_t TandemlinkDeviceClient::wallNowMs() const { return hooks.wallMs ? hooks.wallMs() : juce::Time::currentTimeMillis(); }

void TandemlinkDeviceClient::quit()
{
    if (hooks.requestQuit)
    {
        hooks.requestQuit();
        return;
    }
    // Returns before anything has quit. The request is posted to the message thread, so other
    // threads can call this; without a JUCE application the dispatch loop is stopped instead.
    juce::MessageManager::callAsync (
        []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            else
                juce::MessageManager::getInstance()->stopDispatchLoop();
        });
}

bool TandemlinkDeviceClient::open()
{
    const uint32_t n = deviceDriver->getDeviceCount();
    for (uint32_t index = 0; index < n; ++index)
    {
        auto* device = deviceDriver->getDevice (index);
        DeviceDriverIfc::DeviceInfo info;
        if (!deviceDriver->getDeviceInfo (index, info))
            continue;
        TL_LOG_INFO ("Found device with UID: {:x}", info.uid);
        if (info.uid != uid)
            continue;
        // Stored before openDevice, so that driver events arriving during the opening already pass
        // the comparison with deviceId.
        deviceId = device;
        if (deviceDriver->openDevice (device))
        {
            TL_LOG_INFO ("Opened device driver for device {} with UID {:x}", fmt::ptr (device), uid);
            return true;
        }
        TL_LOG_ERROR ("Could not open device. deviceId {}", fmt::ptr (device));
        return false;
    }
    TL_LOG_ERROR ("Could not find device. deviceId {}", fmt::ptr (deviceId.load()));
    return false;
}

void TandemlinkDeviceClient::setBufferSizeToUse (int32_t size)
{
    TL_LOG_INFO ("New buffer size: {}", size);
    const auto* product = findProduct (productId);
    // The checks run in this order: 32 becomes 64 on a first generation device and stays 32 on
    // others, 1024 becomes 512, and 0 becomes 64 on the first generation but 128 elsewhere. The
    // new size takes effect at the next startAudioStreaming.
    if (product != nullptr && product->generation == LinkGeneration::first && size < 64)
    {
        TL_LOG_WARN ("Buffer size limited to 64 for TL generation 1.");
        size = 64;
    }
    // The audio block carries at most 512 frames per channel.
    if (size > kSharedAudioMaxFrames)
    {
        TL_LOG_WARN ("Buffer size {} limited to {}, the frames an audio block holds", size, kSharedAudioMaxFrames);
        size = kSharedAudioMaxFrames;
    }
    if (size < 1)
    {
        TL_LOG_WARN ("Buffer size {} is not usable; using 128", size);
        size = 128;
    }
    bufferSizeToUse = size;
}

void TandemlinkDeviceClient::callAsyncInternal (std::function<void()> job)
{
    if (!acceptingJobs)
    {
        TL_LOG_ERROR ("No more jobs are accepted at this point");
        return;
    }
    // The pool has one worker, so jobs run one at a time in the order they were queued. The set-up
    // and removal of editor connections depend on this order.
    jobPool.addJob (std::move (job));
}

//==============================================================================
void TandemlinkDeviceClient::start()
{
    if (heartbeatTransmitInterval <= 0)
    {
        // The key without a value: beat at the master's own period rather than flood it.
        TL_LOG_WARN ("No heartbeat interval given; using 5000 ms");
        heartbeatTransmitInterval = 5000;
    }
    // Beats start before the instrument is queried, so they also go on when start returns early
    // because of incompatible firmware.
    startTimer (kMasterHeartbeatTimer, (int) std::min<int64_t> (heartbeatTransmitInterval, INT32_MAX));

    int osNumber = 0;
    std::string osText;
    if (deviceDriver->getDeviceOsVersion (osNumber, osText))
    {
        TL_LOG_INFO ("Device OS Version: {}", osText);
        if (!masterConnection->sendDeviceOsVersion (uid, osNumber, osText) && !testMode)
            TL_LOG_ERROR ("Failed to send DeviceOsVersionMessage");
    }
    else
    {
        TL_LOG_ERROR ("Error while reading os version.");
        TL_LOG_ERROR ("Failed to read device OS version");
    }
    sendDeviceNameMessage();

    // A missing OS version or device name is only logged, but without the protocol versions the
    // client cannot tell whether it understands the packets, so this failure ends the start.
    const auto versions = deviceDriver->getDeviceProtocolVersions();
    if (!versions)
        throw std::runtime_error ("Failed to read Tandemlink protocol version and Async message header version.");
    TL_LOG_INFO ("Tandemlink Protocol Version: {}", versions->protocolVersion);
    TL_LOG_INFO ("Async Message Header Version: {}", versions->asyncMessageHeaderVersion);
    if (!masterConnection->sendTandemlinkProtocolVersion (uid, versions->protocolVersion) && !testMode)
        TL_LOG_ERROR ("Failed to send TandemlinkProtocolVersionMessage");

    // handleAsyncMessage accepts header version 2 alone. On a mismatch no stream, server or thread
    // is started, and the process stays up so that the master can show the status.
    if (versions->asyncMessageHeaderVersion != 2)
    {
        TL_LOG_ERROR ("Firmware is incompatible due to a mismatch in Async message header version! Engine version: {}, Device version: {}",
                      2, versions->asyncMessageHeaderVersion);
        sendSlaveProcessStatusMessage (SlaveProcessStatus::IncompatibleFirmwareVersion);
        return;
    }

    // Streaming starts before any editor is there, because the latency measurement advances with
    // the driver's buffer switches. endOfMeasurementJob stops it again if no audio editor has
    // connected by then.
    if (!startAudioStreaming())
    {
        TL_LOG_ERROR ("Could not start audio streaming.");
        throw std::runtime_error ("Failed to start audio streaming.");
    }
    TL_LOG_INFO ("Started audio streaming");
    sendSlaveProcessStatusMessage (SlaveProcessStatus::MeasuringLatency);

    startServers();

    readDataHandlerThread->startThread (juce::Thread::Priority::high);
    writerThread->startThread (juce::Thread::Priority::high);

    if (testMode)
    {
        TL_LOG_INFO ("In test mode! Will keep audio streaming running, and will start async now!");
        startAsync();
        // Fills every write slot with a packet of full length, so that both pipes carry traffic
        // before the first pipe check compares the counters.
        for (int i = 0; i < kMaxPendingWrites; ++i)
            writerThread->queueTestPacket (false);
        startTimer (kPipeCheckTimer, timing.testCheckPeriodMs);
        startTimer (kTestPacketTimer, timing.testPacketPeriodMs);
        startTimer (kTestPaceTimer, timing.testPaceTogglePeriodMs);
        // The duration is in seconds: 30 gives 30000 ms. The lower bound turns a duration of 0
        // into a timer of 1 ms.
        if (testDuration)
            startTimer (kTestEndTimer, (int) std::clamp<int64_t> (*testDuration * 1000, 1, INT32_MAX));
    }
    else
        startTimer (kDeviceHeartbeatTimer, timing.deviceHeartbeatPeriodMs);
    startTimer (kErrorCounterTimer, timing.errorCounterPeriodMs);
}

// One attempt for every server that does not listen yet, in the order audio (b+1), plugin async (b),
// RPC async (b+2). A port that another program holds (any outgoing connection may take one of the
// local port range) is logged on the first attempt and tried again by the retry timer until it is free.
void TandemlinkDeviceClient::startServers()
{
    std::lock_guard<std::mutex> lock (serversLock);
    // A retry that was waiting for the lock while close ran must not open the ports again.
    if (serversStopped)
        return;
    const bool firstAttempt = !serversTried;
    serversTried = true;
    const std::string host = "127.0.0.1";
    bool retry = false;
    auto attempt = [&] (IpcConnectionServerIfc* server, int port, bool& listening)
    {
        // A server that already listens is left alone, so each retry touches only those still
        // without a port.
        if (listening)
            return true;
        if (server == nullptr || !server->start (port, host))
            return false;
        listening = true;
        if (!firstAttempt)
            TL_LOG_INFO ("Port {} is free now: IPC server started", port);
        return true;
    };
    auto held = [&] (IpcConnectionServerIfc* server, int port)
    {
        // An absent server never gets a port, so it does not keep the retry timer running.
        if (server == nullptr)
            return;
        retry = true;
        if (firstAttempt)
            TL_LOG_WARN ("Port {} could not be taken; trying again every {} ms", port, timing.serverRetryPeriodMs);
    };
    if (!attempt (audioServer.get(), baseServerPort + 1, audioServerListening))
    {
        if (firstAttempt)
            TL_LOG_ERROR ("Failed to start audio IPC server @ port {}", baseServerPort + 1);
        held (audioServer.get(), baseServerPort + 1);
    }
    if (!attempt (pluginAsyncServer.get(), baseServerPort, pluginAsyncServerListening))
    {
        if (firstAttempt)
            TL_LOG_ERROR ("Failed to start plugin async IPC server @ port {}", baseServerPort);
        held (pluginAsyncServer.get(), baseServerPort);
    }
    if (!attempt (rpcAsyncServer.get(), baseServerPort + 2, rpcAsyncServerListening))
    {
        if (firstAttempt)
            TL_LOG_ERROR ("Failed to start RPC async IPC server @ port {}", baseServerPort + 2);
        held (rpcAsyncServer.get(), baseServerPort + 2);
    }
    if (!retry)
        stopTimer (kServerRetryTimer);
    else if (firstAttempt)
        startTimer (kServerRetryTimer, timing.serverRetryPeriodMs);
}

void TandemlinkDeviceClient::close()
{
    // close is reached from the timers, the loss of the master and the destructor; the exchange
    // lets the test result be reported once.
    if (testMode && !testReportWritten.exchange (true))
    {
        if (failedCallbacks > 0)
        {
            TL_LOG_ERROR ("Max wait between calls to audio callback {}", maxCallbackWaitMs);
            TL_LOG_ERROR ("Failed callbacks {} of {} @ buffer size {}", failedCallbacks.load(), callbackCount.load(),
                          bufferSizeToUse.load());
            TL_LOG_ERROR ("Tests failed! Stopping everything and waiting for quit.");
            if (hooks.setReturnValue)
                hooks.setReturnValue (-1);
            else if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->setApplicationReturnValue (-1);
        }
        else
        {
            TL_LOG_DEBUG ("Max wait between calls to audio callback {}", maxCallbackWaitMs);
            TL_LOG_INFO ("Tests succeeded @ buffer size {}", bufferSizeToUse.load());
            if (hooks.setReturnValue)
                hooks.setReturnValue (0);
            else if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->setApplicationReturnValue (0);
        }
    }
    // Both threads are told to exit before either is waited for, so they wind down side by side.
    // They have to end before the device closes, since the writer calls the driver.
    readDataHandlerThread->signalThreadShouldExit();
    readDataHandlerThread->notify();
    writerThread->signalThreadShouldExit();
    writerThread->notify();
    readDataHandlerThread->stopThread (timing.threadStopMs);
    writerThread->stopThread (timing.threadStopMs);
    {
        // Taking the lock waits for an attempt in progress; serversStopped then keeps later ones
        // out, so the stops below are final.
        std::lock_guard<std::mutex> lock (serversLock);
        serversStopped = true;
        stopTimer (kServerRetryTimer);
        for (auto* server : { audioServer.get(), pluginAsyncServer.get(), rpcAsyncServer.get() })
            if (server != nullptr)
                server->stop();
    }
    stopAudioStreaming();
    stopAsync();
    if (deviceDriver->isDeviceOpen())
        deviceDriver->closeDevice();
    stopTimer (kPipeCheckTimer);
    stopTimer (kTestPacketTimer);
    stopTimer (kTestPaceTimer);
}

//==============================================================================
void TandemlinkDeviceClient::sendDeviceNameMessage()
{
    const auto name = deviceDriver->getDeviceName();
    if (!name)
    {
        TL_LOG_ERROR ("Failed to read device name");
        return;
    }
    if (!masterConnection->sendDeviceName (uid, *name) && !testMode)
        TL_LOG_ERROR ("Failed to send DeviceNameMessage");
}

void TandemlinkDeviceClient::sendSlaveProcessStatusMessage (SlaveProcessStatus status)
{
    // Repeats of the same status are swallowed. The status counts as reported before it is sent,
    // so a failed send is not tried again by a second call with the same value.
    if (lastReportedStatus.exchange (status) == status)
        return;
    TL_LOG_INFO ("Sending slave process status {}", toString (status));
    if (!masterConnection->sendSlaveProcessStatus (uid, (uint32_t) status) && !testMode)
        TL_LOG_ERROR ("Failed to send SlaveProcessStatusMessage");
}

void TandemlinkDeviceClient::onUsbMessage (DeviceDriverIfc::DeviceHandle device, uint32_t code)
{
    // Moved to the job worker because some codes stop and restart the driver's streams, which
    // should not happen inside the driver's own callback.
    callAsyncInternal ([this, device, code] { handleUsbMessageJob (device, code); });
}

void TandemlinkDeviceClient::handleUsbMessageJob (DeviceDriverIfc::DeviceHandle device, uint32_t code)
{
    if (device != deviceId.load())
        return;
    switch (code)
    {
        case USBMSG_OtherClientAttached: TL_LOG_DEBUG ("USBMSG_OtherClientAttached"); break;
        case USBMSG_OtherClientDetached: TL_LOG_DEBUG ("USBMSG_OtherClientDetached"); break;
        case USBMSG_WakeupFromSleepMode: TL_LOG_DEBUG ("USBMSG_WakeupFromSleepMode"); break;
        case USBMSG_LatencyChanged:
            TL_LOG_DEBUG ("USBMSG_LatencyChanged");
            sendSlaveProcessStatusMessage (SlaveProcessStatus::MeasuringLatency);
            latencyMeasurer.reset ((uint32_t) timing.firstMeasurementDelayMs);
            break;
        case USBMSG_BufferSizeChange: TL_LOG_DEBUG ("USBMSG_BufferSizeChange"); break;
        case USBMSG_SampleRateChanged: TL_LOG_DEBUG ("USBMSG_SampleRateChanged"); break;
        case USBMSG_ZandorixChannelMapChanged:
        {
            TL_LOG_DEBUG ("USBMSG_ZandorixChannelMapChanged");
            // Streams are reopened to pick up the new channel map. Audio restarts if an editor
            // uses it or if the first measurement has not been reported yet; async restarts if it
            // has clients.
            stopAudioStreaming();
            bool haveAudio;
            {
                std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                haveAudio = audioConnection != nullptr;
            }
            if (haveAudio || !deviceAttachedSent)
                startAudioStreaming();
            stopAsync();
            if (hasAsyncClients())
                startAsync();
            break;
        }
        case USBMSG_ZandorixDeviceNameChanged:
            TL_LOG_DEBUG ("USBMSG_ZandorixDeviceNameChanged");
            sendDeviceNameMessage();
            break;
        default: TL_LOG_WARN ("Unhandled usb message"); break;
    }
}

void TandemlinkDeviceClient::onDeviceDetached (DeviceDriverIfc::DeviceHandle device)
{
    if (device != deviceId.load())
        return;
    TL_LOG_INFO ("Our device was detached! Closing");
    quit();
}

void TandemlinkDeviceClient::onConnectionLost()
{
    TL_LOG_ERROR ("The connection to the master process was lost! Closing");
    close();
    quit();
}

void TandemlinkDeviceClient::onBufferSizeChanged (uint32_t size)
{
    // The limit is applied before the cast, so a value above INT32_MAX does not turn negative:
    // 0xFFFFFFFF ends up as 512, not as the 128 given to unusable sizes.
    setBufferSizeToUse ((int32_t) std::min<uint32_t> (size, INT32_MAX));
    // The stream is stopped before the measurer is reset, since the buffer switch works on the
    // same counters. It restarts even without an editor, because the new size needs a new
    // measurement.
    stopAudioStreaming();
    sendSlaveProcessStatusMessage (SlaveProcessStatus::MeasuringLatency);
    latencyMeasurer.reset ((uint32_t) timing.firstMeasurementDelayMs);
    startAudioStreaming();
}

void TandemlinkDeviceClient::timerCallback (int timerId) { runTimer (timerId); }

void TandemlinkDeviceClient::runTimer (int timerId)
{
    switch (timerId)
    {
        case kMasterHeartbeatTimer:
            if (!masterConnection->sendHeartbeat (uid) && !testMode)
                TL_LOG_ERROR ("Failed to send IPC HeartbeatMessage to master process");
            break;
        case kDeviceHeartbeatTimer:
        {
            // Without clients the async port is closed and the instrument cannot answer, so its
            // silence means nothing.
            if (!hasAsyncClients())
                break;
            writerThread->queue (heartbeatHeader.data(), heartbeatHeader.size());
            // startAsync sets the time afresh, so the period without clients is not counted. With
            // a check every 3 s, the quit comes up to about 3 s after the 60 s have passed.
            const double silentS = (double) (wallNowMs() - lastDeviceHeartbeatTime.load()) / 1000.0;
            if (silentS > timing.deviceHeartbeatTimeoutS)
            {
                TL_LOG_ERROR ("Device heartbeat timeout. Restarting slave process.");
                quit();
            }
            break;
        }
        case kErrorCounterTimer:
        {
            // Flushed before the client check, so that lines from the audio thread are written
            // even while no editor is connected.
            audioLog.flush();
            if (!hasAsyncClients() && !testMode)
                break;
            if (const auto value = deviceDriver->getStreamingErrorCounter(); value && *value != previousErrorCounter)
            {
                TL_LOG_WARN ("Streaming error counter: {}", *value);
                previousErrorCounter = *value;
            }
            break;
        }
        case kPipeCheckTimer:
        {
            const uint32_t tx = asyncTxCount, rx = asyncRxCount;
            // Both counters must have moved since the last check: TX going from 40 to 55 with RX
            // staying at 32 counts as a dead pipe.
            if (tx == previousTxCount || rx == previousRxCount)
            {
                TL_LOG_ERROR ("At least one pipe has stopped working. Quitting!");
                close();
                quit();
            }
            TL_LOG_INFO ("Async TX/RX count: {}/{}", tx, rx);
            previousTxCount = tx;
            previousRxCount = rx;
            break;
        }
        case kTestPacketTimer: writerThread->queueTestPacket (true); break;
        case kTestPaceTimer:
        {
            // In high pace each completed write queues a new packet in addition to those of the
            // packet timer; otherwise only the timer feeds the queue.
            const bool high = !highPaceTestMode.load();
            highPaceTestMode = high;
            TL_LOG_INFO ("{}", high ? "Switching to high-pace test transmission mode" : "Switching to sporadic test transmission mode");
            break;
        }
        case kServerRetryTimer: startServers(); break;
        case kTestEndTimer:
            TL_LOG_INFO ("Stopping test mode after {} seconds", testDuration.value_or (0));
            // close sets the process's return value from the test result, so it has to come before
            // quit.
            close();
            quit();
            break;
        default: break;
    }
}

//==============================================================================
// Data path
bool TandemlinkDeviceClient::startAsync()
{
    TL_LOG_DEBUG ("TandemlinkDeviceClient::startAsync()");
    const auto res = deviceDriver->asyncOpen();
    if (res != DeviceDriverResult::Success)
    {
        TL_LOG_ERROR ("asyncOpen() Failed! res={}", toString (res));
        return false;
    }
    // Must be cleared before the reads below, because readAsyncData refuses to queue anything
    // while it is set.
    asyncStopped = false;
    // Writes left at a closed port never complete: their slots start free again.
    pendingWrites = 0;
    deviceDriver->getAsyncState();
    // Every buffer gets its own outstanding read, and each completion queues the next one for the
    // same buffer.
    for (int index = 0; index < kNumReadBuffers; ++index)
    {
        {
            std::lock_guard<std::recursive_mutex> lock (readBuffersLock);
            readBuffers[(size_t) index].length = 0;
            readBuffers[(size_t) index].inUse = false;
        }
        readAsyncData (index);
    }
    lastDeviceHeartbeatTime = wallNowMs();
    return true;
}

void TandemlinkDeviceClient::stopAsync()
{
    TL_LOG_DEBUG ("TandemlinkDeviceClient::stopAsync()");
    // Set before the port closes, so that reads completing because of the close are not queued
    // again.
    asyncStopped = true;
    deviceDriver->getAsyncState();
    TL_LOG_DEBUG ("asyncClose()");
    deviceDriver->asyncClose();
    TL_LOG_DEBUG ("asyncClose() done");
}

bool TandemlinkDeviceClient::readAsyncData (int index)
{
    if (index < 0 || index >= kNumReadBuffers || asyncStopped || !deviceDriver->isDeviceOpen())
        return false;
    auto& buffer = readBuffers[(size_t) index];
    {
        // Marked as in use before the read is queued, because its completion may arrive before
        // asyncRead returns and would be discarded for an unused buffer.
        std::lock_guard<std::recursive_mutex> lock (readBuffersLock);
        buffer.length = 0;
        buffer.inUse = true;
    }
    // Queued without the buffers' lock: the driver reports completions with its own lock held and
    // they take the buffers' lock, so holding it here would take the two in the other order.
    const auto res = deviceDriver->asyncRead (buffer.data.data(), kReadSize, &buffer);
    if (res == DeviceDriverResult::Success || res == DeviceDriverResult::Pending)
        return true;
    TL_LOG_ERROR ("Async Read error! res={}, x={}", toString (res), index);
    // The buffer is released and stays idle; the next startAsync queues it again.
    std::lock_guard<std::recursive_mutex> lock (readBuffersLock);
    buffer.length = 0;
    buffer.inUse = false;
    return false;
}

void TandemlinkDeviceClient::onAsyncReadCompletion (void* context, DeviceDriverResult result, uint32_t length)
{
    if (result != DeviceDriverResult::Success && result != DeviceDriverResult::TransactionTimeout)
        TL_LOG_ERROR ("Error reading vendor data! ioResult = {}", toString (result));
    // The context is one of our buffers: anything else is refused before use.
    const auto offset = (intptr_t) context - (intptr_t) readBuffers.data();
    const intptr_t index =
        offset >= 0 && offset % (intptr_t) sizeof (AsyncReadBuffer) == 0 ? offset / (intptr_t) sizeof (AsyncReadBuffer) : -1;
    if (index < 0 || index >= kNumReadBuffers)
    {
        TL_LOG_ERROR ("bufferIndex {} out of range!!!", (int64_t) index);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock (readBuffersLock);
        auto& b = readBuffers[(size_t) index];
        if (!b.inUse)
        {
            b.length = 0;
            TL_LOG_WARN ("Async read callback for a buffer that is unused. Discarding this callback!");
            return;
        }
        if (result == DeviceDriverResult::Success)
        {
            b.length = (int32_t) std::min<uint32_t> (length, kReadSize);
            // The bytes are copied into the ring before the buffer is released and read into
            // again. If the ring is full they are dropped here.
            if (b.length > 0)
                readDataHandlerThread->push (b.data.data(), (size_t) b.length);
        }
        else if (result != DeviceDriverResult::TransactionTimeout)
            TL_LOG_WARN ("Strange result: ioResult={}, length={}", toString (result), length);
        b.length = 0;
        b.inUse = false;
    }
    if (length > 0)
        ++asyncRxCount;
    // A timeout or an error queues the buffer again as well. The chain ends when async is stopped,
    // the device is closed or the read is refused.
    readAsyncData ((int) index);
}

void TandemlinkDeviceClient::handleAsyncMessage (const std::vector<uint8_t>& bytes)
{
    std::unique_lock<std::recursive_mutex> lock (connectionsLock);
    // 00 55 is recognised only between packets, so the same two bytes inside a chunk remain data.
    // Outside test mode the message must be exactly these two bytes.
    if (packetBuffer.empty() && bytes.size() >= 2 && bytes[0] == 0x00 && bytes[1] == 0x55 && (bytes.size() == 2 || testMode))
    {
        if (bytes.size() >= 4)
        {
            // The sequence number arrives inverted: FF FE reads as 0xFFFE and becomes 1. Only
            // jumps ahead are logged, not repeats or a wrap to 0.
            const uint32_t seq = (uint16_t) ~Zandorix::readBe16 (bytes.data() + 2);
            if (seq > previousRxHeartbeat + 1)
                TL_LOG_DEBUG ("Unexpected RX HB seqNr={}, expected={}", seq, previousRxHeartbeat + 1);
            previousRxHeartbeat = seq;
        }
        lastDeviceHeartbeatTime = wallNowMs();
        return;
    }
    for (const uint8_t b : bytes)
    {
        // A packet starts with a byte whose top three bits are set, 0xE0 to 0xFF. Other bytes are
        // skipped one by one until such a byte appears, which finds the stream again after an
        // error.
        if (packetBuffer.empty() && (b & 0xE0) != 0xE0)
        {
            TL_LOG_ERROR ("Invalid header start received: 0x{:X}", b);
            continue;
        }
        // The parser's state lives in members, so a packet may be spread over several messages,
        // and one message may hold several packets.
        if (!havePacketHeader)
        {
            packetBuffer.push_back (b);
            if (packetBuffer.size() == (size_t) kHeaderSize)
            {
                // Only the channel, version, command and chunk length are read; big-endian on the wire.
                const uint8_t version = packetBuffer[1];
                if (version != 2)
                {
                    TL_LOG_ERROR ("Invalid header version: {}", version);
                    packetBuffer.clear();
                    continue;
                }
                havePacketHeader = true;
                packetCommand = packetBuffer[14];
                // Header bytes 01 00 at this position mean a chunk of 256 bytes, so the packet is
                // complete at kHeaderSize + 256 bytes.
                packetChunkLength = Zandorix::readBe16 (packetBuffer.data() + 22);
            }
            else
                continue;
        }
        else if (packetBuffer.size() < (size_t) kHeaderSize + packetChunkLength)
            packetBuffer.push_back (b);

        // Reached in the same pass that completes the header, so a packet with a chunk length of 0
        // is delivered without waiting for another byte.
        if (!havePacketHeader || packetBuffer.size() != (size_t) kHeaderSize + packetChunkLength)
            continue;

        if (packetCommand == 0)
            lastDeviceHeartbeatTime = wallNowMs();
        std::shared_ptr<IpcConnectionAsyncData> target;
        const uint8_t channel = packetBuffer[0];
        // Channels given to RPC connections go to their owner; all others go to the plugin's
        // connection. If the owner has just gone, lock returns null and the packet is dropped
        // rather than passed to the plugin.
        if (auto it = channelConnections.find (channel); it != channelConnections.end())
            target = it->second.lock();
        else
            target = pluginAsyncConnection;
        outgoingPacket.swap (packetBuffer);
        packetBuffer.clear();
        havePacketHeader = false;
        if (target != nullptr)
        {
            // The audio callback takes this lock too, so it is not held while writing to an editor
            // that may be slow. The reference in target keeps the connection alive meanwhile, and
            // it is given up before the lock is taken again.
            lock.unlock();
            if (auto* socket = target->getSocket())
                socket->sendMessage (outgoingPacket);
            target.reset();
            lock.lock();
        }
    }
}

void TandemlinkDeviceClient::asyncIpcPacketReceived (IpcConnectionAsyncData& connection, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kMaxEditorPacket)
    {
        TL_LOG_ERROR ("Editor packet of {} bytes refused: at most {} bytes go to the instrument", bytes.size(), kMaxEditorPacket);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        if (&connection != pluginAsyncConnection.get())
        {
            const auto it = connectionChannels.find (&connection);
            if (it == connectionChannels.end())
            {
                TL_LOG_WARN ("The connection has no allocated channel!");
                return;
            }
            if (bytes.empty())
            {
                TL_LOG_ERROR ("Empty packet from an RPC connection refused");
                return;
            }
            std::vector<uint8_t> copy (bytes);
            // The channel the client wrote is replaced by the one it was allocated, so the
            // instrument's answer on that channel finds its way back through channelConnections.
            // Packets from the plugin go out unchanged.
            copy[0] = it->second;
            writerThread->queue (copy.data(), copy.size());
            return;
        }
    }
    writerThread->queue (bytes.data(), bytes.size());
}

bool TandemlinkDeviceClient::sendAsyncData (const void* data, int32_t length)
{
    if (asyncStopped || !deviceDriver->isDeviceOpen() || length < 0)
        return false;
    // Empty writes take no slot, which matches onAsyncWriteCompletion, where a length of 0 is
    // ignored.
    if (length > 0)
    {
        if (pendingWrites >= kMaxPendingWrites)
            return false;
        // Counted before the write, because its completion may come before asyncWrite returns; a
        // refused write gives the slot back below.
        ++pendingWrites;
    }
    const auto res = deviceDriver->asyncWrite (data, (uint32_t) length, 0);
    if (res == DeviceDriverResult::Success || res == DeviceDriverResult::Pending)
        return true;
    if (length > 0)
        --pendingWrites;
    if (res != DeviceDriverResult::Busy)
        TL_LOG_ERROR ("ERROR: Async Write error! res={}, bufLen={}", toString (res), length);
    // Busy is a normal refusal and is not logged. An invalid device state reopens the port here on
    // the calling thread, and the false result makes the writer offer the same packet again.
    if (res == DeviceDriverResult::InvalidDeviceState)
    {
        TL_LOG_INFO ("Restarting async communication since the device has entered an invalid state");
        stopAsync();
        startAsync();
    }
    return false;
}

void TandemlinkDeviceClient::onAsyncWriteCompletion (uint64_t, DeviceDriverResult result, uint32_t length)
{
    if (length == 0)
        return;
    if (result != DeviceDriverResult::Success)
        TL_LOG_ERROR ("Error sending vendor data! ioResult = {}", toString (result));
    else
        ++asyncTxCount;
    // startAsync sets the count to 0, so a late completion from before the restart must not take
    // it below zero.
    if (pendingWrites > 0)
        --pendingWrites;
    if (testMode && highPaceTestMode)
        writerThread->queueTestPacket (true);
}

size_t TandemlinkDeviceClient::getQueuedWrites() { return writerThread->size(); }

//==============================================================================
// Audio path
bool TandemlinkDeviceClient::startAudioStreaming()
{
    TL_LOG_DEBUG ("TandemlinkDeviceClient::startAudioStreaming()");
    // Callers may ask for a running stream again; a changed buffer size therefore needs
    // stopAudioStreaming first.
    if (audioStreaming)
        return true;
    if (!deviceDriver->isOpenForStreaming() && !deviceDriver->openForStreaming())
    {
        TL_LOG_ERROR ("isOpenForStreaming() failed!");
        return false;
    }
    // Clamping is logged once for each start of the stream, not in every buffer.
    clampReported = false;
    if (!deviceDriver->startStreaming ((uint32_t) bufferSizeToUse.load()))
    {
        TL_LOG_ERROR ("starting device driver with bufsize {} failed!", bufferSizeToUse.load());
        return false;
    }
    TL_LOG_INFO ("Streaming started! Bufsize = {}", bufferSizeToUse.load());
    TL_LOG_INFO ("Out write ahead: {}", 0);
    audioStreaming = true;
    return true;
}

void TandemlinkDeviceClient::stopAudioStreaming()
{
    TL_LOG_DEBUG ("TandemlinkDeviceClient::stopAudioStreaming()");
    deviceDriver->stopStreaming();
    audioStreaming = false;
}

void TandemlinkDeviceClient::onIoBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void* const* inputs, uint32_t numOutputs,
                                               void* const* outputs, uint64_t, DeviceDriverIfc::DataBlock* inBlock,
                                               DeviceDriverIfc::DataBlock* outBlock)
{
    ++callbackCount;
    // The driver hands at most 16 channel buffers; the block holds 512 frames of each.
    if (inputs == nullptr)
        numInputs = 0;
    if (outputs == nullptr)
        numOutputs = 0;
    // Counts from the driver are cut to what a block can hold, and a missing side data block
    // counts as length 0, so the loops below need no further bounds checks.
    const uint32_t nIn = std::min<uint32_t> (numInputs, kSharedAudioMaxChannels);
    const uint32_t nOut = std::min<uint32_t> (numOutputs, kSharedAudioMaxChannels);
    const uint32_t frames = std::min<uint32_t> (bufferSize, kSharedAudioMaxFrames);
    const uint32_t inLength = inBlock != nullptr && inBlock->data != nullptr ? inBlock->length : 0;
    const uint32_t outLength = outBlock != nullptr && outBlock->data != nullptr ? outBlock->length : 0;
    if ((nIn != numInputs || nOut != numOutputs || frames != bufferSize) && !clampReported.exchange (true))
        audioLog.add (AudioThreadLog::Event::FrameClamped, bufferSize, numInputs, numOutputs);
    if ((inLength > kSharedAudioPrivateDataSize || outLength > kSharedAudioSyncAreaSize) && !clampReported.exchange (true))
        audioLog.add (AudioThreadLog::Event::SideDataClamped, inLength, outLength);

    // Clears the full bufferSize rather than the limited frame count. With 1024 frames, the 512
    // the block cannot carry go out as silence.
    for (uint32_t ch = 0; ch < nOut; ++ch)
        if (outputs[ch] != nullptr)
            std::memset (outputs[ch], 0, (size_t) bufferSize * sizeof (int32_t));

    if (testMode)
    {
        const double now = nowMs();
        if (previousCallbackMs < 0)
        {
            previousCallbackMs = now;
            // The limit is one buffer's duration at 48 kHz: 256 frames give 5.33 ms. The first
            // callback has no predecessor and counts as a wait of 0.
            callbackLimitMs = (double) bufferSizeToUse.load() / 48000.0 * 1000.0;
        }
        const double waited = now - previousCallbackMs;
        if (waited > callbackLimitMs)
            ++failedCallbacks;
        maxCallbackWaitMs = std::max (maxCallbackWaitMs, waited);
        previousCallbackMs = now;
        for (uint32_t k = 0; k < bufferSize; ++k)
        {
            const auto value = (int32_t) std::lround (std::sin (tonePhase) * 2147483647.0 * 0.05);
            tonePhase += kToneStep;
            for (uint32_t ch = 0; ch < nOut; ++ch)
                if (outputs[ch] != nullptr)
                    static_cast<int32_t*> (outputs[ch])[k] = value;
        }
        // Test mode ends here, without an editor exchange or a latency measurement.
        return;
    }

    if (bufferSize == 0 || numInputs == 0 || numOutputs == 0)
    {
        if (outLength > 0)
            std::memset (outBlock->data, 0, outLength);
        audioLog.count (AudioThreadLog::Count::StrangeCallback);
        return;
    }

    auto* shared = sharedMemory->getData();
    // Read once, so the whole callback works on the same block even if the flag changes in
    // between.
    const bool attached = __atomic_load_n (&shared->attached, __ATOMIC_ACQUIRE) != 0;
    SharedMemoryAudioData* block = attached ? shared : socketAudioBlock.get();

    block->time = nowMs();
    block->bufferSwitchCounter = callbackCount;
    block->latency = (uint16_t) measuredLatency.load();
    block->frames = (uint16_t) frames;
    block->numInputChannels = (uint16_t) nIn;
    block->numOutputChannels = (uint16_t) nOut;
    const uint32_t syncLength = std::min<uint32_t> (outLength, kSharedAudioSyncAreaSize);
    block->syncCapacity = syncLength;

    for (uint32_t ch = 0; ch < nIn; ++ch)
    {
        float* area = block->inputs[ch];
        if (const auto* in = static_cast<const int32_t*> (inputs[ch]))
            slave_samples::convertInputs (in, area, frames);
        else
            std::memset (area, 0, frames * sizeof (float));
    }
    if (secondGenerationDevice)
    {
        // Side data goes to the editor for second generation devices only; for the others the
        // length is set to 0 so that an earlier length does not linger.
        const uint32_t n = std::min<uint32_t> (inLength, kSharedAudioPrivateDataSize);
        block->privateDataLength = n;
        if (n > 0)
            std::memcpy (block->privateData, inBlock->data, n);
    }
    else
        block->privateDataLength = 0;

    // An editor that writes nothing or misses its time then yields silence instead of the previous
    // buffer's audio.
    for (uint32_t ch = 0; ch < nOut; ++ch)
        std::memset (block->outputs[ch], 0, frames * sizeof (float));
    std::memset (block->syncArea, 0, sizeof (block->syncArea));

    // Kept for the whole callback: the buffer in which the measurement ends is still treated as
    // part of it, with silent inputs for the editor and cleared outputs.
    const bool measured = latencyMeasurer.isFinished();
    if (!measured)
    {
        const float* areas[kSharedAudioMaxChannels];
        for (int ch = 0; ch < kSharedAudioMaxChannels; ++ch)
            areas[ch] = block->inputs[ch];
        if (!latencyMeasurer.analyzeBuffer (areas, nIn, frames))
            audioLog.add (AudioThreadLog::Event::MeasurementDisturbed);
        if (latencyMeasurer.isFinished())
        {
            measuredLatency = latencyMeasurer.getMedian();
            // The audio thread only sets a flag and wakes the reader thread, which queues the job
            // through serviceAudioRequests.
            measurementEndedRequest = true;
            readDataHandlerThread->notify();
        }
        // Keeps the measurement pulse from the editor. This has to follow analyzeBuffer, which
        // reads the same memory.
        for (uint32_t ch = 0; ch < nIn; ++ch)
            std::memset (block->inputs[ch], 0, frames * sizeof (float));
    }

    if (attached)
    {
        // An answer that came after the last timeout is still counted in the semaphore. Left
        // there, it would end the wait below at once, and the editor's outputs would lag one
        // buffer behind.
        if (sharedMemory->waitOutputSemaphore (0))
            audioLog.count (AudioThreadLog::Count::StaleOutputReset);
        sharedMemory->postInputSemaphore();
        if (!sharedMemory->waitOutputSemaphore (timing.editorWaitMs))
        {
            audioLog.count (AudioThreadLog::Count::EditorTimeout);
            // Takes back the unanswered request if the editor has not picked it up, so that it
            // does not find two waiting next time.
            if (sharedMemory->waitInputSemaphore (0))
                audioLog.count (AudioThreadLog::Count::StaleInputReset);
            bool pluginGone;
            {
                std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                pluginGone = pluginAsyncConnection == nullptr;
            }
            // A slow editor is put up with as long as its async connection stands. Once that is
            // gone the flag is cleared, so later buffers do not spend 10 ms waiting for nobody.
            if (pluginGone && __atomic_load_n (&shared->attached, __ATOMIC_ACQUIRE) != 0)
            {
                audioLog.add (AudioThreadLog::Event::EditorGivenUp);
                __atomic_store_n (&shared->attached, (uint8_t) 0, __ATOMIC_RELEASE);
            }
        }
        sharedMemoryUsed = true;
    }
    else if (sharedMemoryUsed)
    {
        bool haveAudio;
        {
            std::lock_guard<std::recursive_mutex> lock (connectionsLock);
            haveAudio = audioConnection != nullptr;
        }
        if (haveAudio)
        {
            // Reset so that the request to close the audio connection is made once after the
            // shared memory was last used.
            sharedMemoryUsed = false;
            closeAudioRequest = true;
            readDataHandlerThread->notify();
        }
    }

    if (measured)
    {
        for (uint32_t ch = 0; ch < nOut; ++ch)
            if (auto* out = static_cast<int32_t*> (outputs[ch]))
                slave_samples::convertOutputs (block->outputs[ch], out, frames);
        if (syncLength > 0)
            std::memcpy (outBlock->data, block->syncArea, syncLength);
    }
    else
    {
        if (outLength > 0)
            std::memset (outBlock->data, 0, outLength);
        // The block is cleared first, as the marker fills only two bytes. The marker goes out
        // after analyzeBuffer, so counting begins with the next buffer.
        latencyMeasurer.sendMarkerIfDue (outLength > 0 ? outBlock->data : nullptr, outLength, bufferSize);
    }
}

void TandemlinkDeviceClient::serviceAudioRequests()
{
    // The exchange takes the request and clears it in one step; requests made before this thread
    // wakes merge into one job.
    if (measurementEndedRequest.exchange (false))
        callAsyncInternal ([this] { endOfMeasurementJob(); });
    if (closeAudioRequest.exchange (false))
        callAsyncInternal (
            [this]
            {
                // The copied reference keeps the connection alive while it is closed outside the
                // lock.
                std::shared_ptr<IpcConnectionAudioData> c;
                {
                    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                    c = audioConnection;
                }
                if (c != nullptr)
                    c->closeConnection();
            });
}

void TandemlinkDeviceClient::endOfMeasurementJob()
{
    audioLog.flush();
    bool haveAudio;
    {
        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
        haveAudio = audioConnection != nullptr;
    }
    // Without an editor the stream was running for the measurement alone.
    if (!haveAudio && !testMode)
        stopAudioStreaming();
    auto status = SlaveProcessStatus::Normal;
    // The first matching reason wins: ten spread restarts with a median of 20000 are reported as
    // inconsistent, not as above the limit. Both counts are compared with 10, the measurer's
    // kMaxRetries.
    if (latencyMeasurer.timeoutRetries >= 10)
        status = SlaveProcessStatus::LatencyMeasurementTimeout;
    else if (latencyMeasurer.spreadRestarts >= 10)
        status = SlaveProcessStatus::LatencyMeasurementInconsistentResults;
    else if (latencyMeasurer.isFinished() && latencyMeasurer.getMedian() > kLatencyLimit)
        status = SlaveProcessStatus::LatencyMeasurementResultAboveLimit;
    sendSlaveProcessStatusMessage (status);
    // The master hears of the device once, after the first measurement has ended, whether or not
    // it succeeded.
    if (!deviceAttachedSent.exchange (true))
        if (!masterConnection->sendDeviceAttached (uid) && !testMode)
            TL_LOG_ERROR ("Failed to send DeviceAttachedMessage");
    ++measurementsReported;
}

//==============================================================================
// Editor connections
bool TandemlinkDeviceClient::hasAsyncClients()
{
    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
    return pluginAsyncConnection != nullptr || !rpcConnections.empty();
}

uint8_t TandemlinkDeviceClient::getChannelOf (IpcConnection& connection)
{
    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
    const auto it = connectionChannels.find (&connection);
    // 0 stands for no allocated channel, which includes the plugin's connection.
    return it != connectionChannels.end() ? it->second : 0;
}

void TandemlinkDeviceClient::ipcServerConnectionAttempt (IpcConnectionServerIfc* server, std::unique_ptr<IpcSocket>& socket)
{
    if (socket == nullptr)
        return;
    if (server == pluginAsyncServer.get() || server == rpcAsyncServer.get())
    {
        const bool plugin = server == pluginAsyncServer.get();
        std::shared_ptr<IpcConnectionAsyncData> connection;
        {
            std::lock_guard<std::recursive_mutex> lock (connectionsLock);
            if (plugin && pluginAsyncConnection != nullptr)
                return; // refused: the socket closes with its owner
            connection = std::make_shared<IpcConnectionAsyncData> (std::move (socket));
            connection->setClient (this);
            connection->addConnectionListener (this);
            if (!connection->connectAccepted())
            {
                connection->removeConnectionListener (this);
                return;
            }
        }
        if (plugin)
        {
            TL_LOG_INFO ("Plugin async IPC connected!");
            // The reader starts in the job and not here, so no packet is handled before the async
            // port is open and the connection is registered. The captured reference keeps the
            // connection alive until then.
            callAsyncInternal (
                [this, connection]
                {
                    auto drop = [&]
                    {
                        // The listener goes first, so that closing a connection that was never
                        // registered does not lead to a disconnect job.
                        connection->removeConnectionListener (this);
                        connection->setClient (nullptr);
                        connection->closeConnection();
                    };
                    // A second editor may have connected before this job: the first one stays.
                    {
                        std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                        if (pluginAsyncConnection != nullptr)
                        {
                            drop();
                            return;
                        }
                    }
                    // The first async client opens the port; later ones find it open and share it.
                    if (!hasAsyncClients() && !startAsync())
                    {
                        stopAsync();
                        drop();
                        return;
                    }
                    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                    if (pluginAsyncConnection != nullptr)
                    {
                        drop();
                        return;
                    }
                    // Stored before the reader starts, because asyncIpcPacketReceived recognises
                    // the plugin by this pointer and would drop its packets otherwise.
                    pluginAsyncConnection = connection;
                    connection->startReader (juce::Thread::Priority::high);
                    sendNumberOfClientsMessage();
                });
        }
        else
        {
            TL_LOG_INFO ("RPC async IPC connected!");
            callAsyncInternal (
                [this, connection]
                {
                    auto drop = [&]
                    {
                        connection->removeConnectionListener (this);
                        connection->setClient (nullptr);
                        connection->closeConnection();
                    };
                    if (!hasAsyncClients() && !startAsync())
                    {
                        stopAsync();
                        drop();
                        return;
                    }
                    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                    // The channel must exist before the reader starts, since each RPC packet is
                    // stamped with it.
                    if (!allocateChannel (connection))
                    {
                        TL_LOG_ERROR ("Failed to allocate a channel for the new connection!");
                        drop();
                        // If this connection was the one that opened the port and gets no channel,
                        // the port is closed again.
                        if (!hasAsyncClients())
                            stopAsync();
                        return;
                    }
                    rpcConnections.push_back (connection);
                    connection->startReader (juce::Thread::Priority::high);
                    sendNumberOfClientsMessage();
                });
        }
        return;
    }
    if (server == audioServer.get())
    {
        std::shared_ptr<IpcConnectionAudioData> connection;
        {
            std::lock_guard<std::recursive_mutex> lock (connectionsLock);
            if (audioConnection != nullptr)
                return;
            connection = std::make_shared<IpcConnectionAudioData> (std::move (socket));
            connection->addConnectionListener (this);
            if (!connection->connectAccepted())
            {
                connection->removeConnectionListener (this);
                return;
            }
        }
        TL_LOG_INFO ("Audio IPC connected!");
        callAsyncInternal (
            [this, connection]
            {
                auto drop = [&]
                {
                    connection->removeConnectionListener (this);
                    connection->closeConnection();
                };
                {
                    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                    if (audioConnection != nullptr)
                    {
                        drop();
                        return;
                    }
                }
                // Streaming may have stopped after the measurement and is started again for the
                // editor. If the measurement still runs, this returns true without touching the
                // stream.
                if (!startAudioStreaming())
                {
                    stopAudioStreaming();
                    drop();
                    return;
                }
                std::lock_guard<std::recursive_mutex> lock (connectionsLock);
                if (audioConnection != nullptr)
                {
                    drop();
                    return;
                }
                audioConnection = connection;
                sendNumberOfClientsMessage();
            });
    }
}

bool TandemlinkDeviceClient::allocateChannel (const std::shared_ptr<IpcConnectionAsyncData>& connection)
{
    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
    for (int channel = kFirstRpcChannel; channel <= kLastRpcChannel; ++channel)
    {
        // The lowest free channel is taken, so numbers of closed connections are used again. The
        // two maps mirror each other and have to change together; false means that all channels
        // are taken.
        const auto ch = (uint8_t) channel;
        if (channelConnections.count (ch) != 0)
            continue;
        channelConnections[ch] = connection;
        connectionChannels[connection.get()] = ch;
        return true;
    }
    return false;
}

void TandemlinkDeviceClient::ipcDisconnected (IpcConnection& connection)
{
    std::unique_lock<std::recursive_mutex> lock (connectionsLock);
    if (audioConnection != nullptr && &connection == static_cast<IpcConnection*> (audioConnection.get()))
    {
        lock.unlock();
        TL_LOG_INFO ("Audio IPC disconnected!");
        // The removal runs as a job, so the client's reference is given up on the worker and not
        // inside the connection's own callback.
        callAsyncInternal (
            [this]
            {
                // A measurement in progress keeps the stream; endOfMeasurementJob stops it once it
                // sees that no editor is left.
                if (latencyMeasurer.isFinished())
                    stopAudioStreaming();
                // Tells the audio callback to stop waiting for this editor and to use the private
                // block.
                if (auto* d = sharedMemory->getData())
                    __atomic_store_n (&d->attached, (uint8_t) 0, __ATOMIC_RELEASE);
                std::shared_ptr<IpcConnectionAudioData> gone;
                {
                    std::lock_guard<std::recursive_mutex> l (connectionsLock);
                    gone = std::move (audioConnection);
                    sendNumberOfClientsMessage();
                }
            });
        return;
    }
    if (pluginAsyncConnection != nullptr && &connection == static_cast<IpcConnection*> (pluginAsyncConnection.get()))
    {
        lock.unlock();
        TL_LOG_INFO ("Plugin async IPC disconnected!");
        callAsyncInternal (
            [this]
            {
                std::shared_ptr<IpcConnectionAsyncData> gone;
                {
                    std::lock_guard<std::recursive_mutex> l (connectionsLock);
                    gone = std::move (pluginAsyncConnection);
                }
                if (!hasAsyncClients())
                    stopAsync();
                sendNumberOfClientsMessage();
            });
        return;
    }
    lock.unlock();
    // The address serves only for comparison and is never dereferenced, since the connection may
    // no longer exist when the job runs.
    const IpcConnection* identity = &connection;
    callAsyncInternal (
        [this, identity]
        {
            std::shared_ptr<IpcConnectionAsyncData> gone;
            {
                std::lock_guard<std::recursive_mutex> l (connectionsLock);
                const auto it = std::find_if (rpcConnections.begin(), rpcConnections.end(),
                                              [&] (const auto& c) { return static_cast<const IpcConnection*> (c.get()) == identity; });
                // Not in the list means that the connection was never registered or is already
                // removed, so no channel is freed and no count is sent.
                if (it == rpcConnections.end())
                    return;
                TL_LOG_INFO ("RPC async IPC disconnected!");
                if (const auto ch = connectionChannels.find (identity); ch != connectionChannels.end())
                {
                    channelConnections.erase (ch->second);
                    connectionChannels.erase (ch);
                }
                // gone is declared outside the locked scope, so a last reference is released after
                // the lock.
                gone = *it;
                rpcConnections.erase (it);
                if (!hasAsyncClients())
                    stopAsync();
                sendNumberOfClientsMessage();
            }
        });
}

void TandemlinkDeviceClient::sendNumberOfClientsMessage()
{
    std::lock_guard<std::recursive_mutex> lock (connectionsLock);
    // A plugin and two RPC connections make three async clients; audio is 0 or 1. Counting and
    // sending under one lock keeps the reports in the order of the changes.
    const auto asyncClients = (uint16_t) ((pluginAsyncConnection != nullptr ? 1 : 0) + rpcConnections.size());
    const auto audioClients = (uint16_t) (audioConnection != nullptr ? 1 : 0);
    TL_LOG_INFO ("device UID {:x}, async clients: {}, audio clients: {}", uid, asyncClients, audioClients);
    if (!masterConnection->sendNumberOfClients (uid, asyncClients, audioClients) && !testMode)
        TL_LOG_ERROR ("Failed to send NumberOfClientsMessage");
}
