/*
 * Exchanges audio through shared memory on a dedicated thread that waits for input, hands the
 * block to the client and signals the output. connect() has to succeed first, since it sets the
 * block pointer that the thread picks up when start() launches it. stop() asks the thread to end
 * and joins it; the thread disconnects and clears that pointer on its way out, so another
 * connect() is needed before the next start(). lock_ serialises start() and stop(), while the loop
 * itself works without taking it.
 */
#include "ipc/SharedMemoryConnection.h"

#include "zandorix/MMCSS/ScopedThreadCharacteristics.h"
#include "zandorix/ZandorixLogger.h"

#include <condition_variable>
#include <exception>
#include <optional>

SharedMemoryAudioConnection::SharedMemoryAudioConnection (std::unique_ptr<User> user, int inputTimeoutMs)
    : user_ (std::move (user)), inputTimeoutMs_ (inputTimeoutMs)
{
}

SharedMemoryAudioConnection::~SharedMemoryAudioConnection()
{
    // The thread uses user_ until it ends, so it is joined before user_ is destroyed.
    stop();
    user_.reset();
}

bool SharedMemoryAudioConnection::connect (const std::string& name)
{
    // An existing connection is left as it is, and the call reports failure.
    if (block_.load() != nullptr)
        return false;
    try
    {
        if (user_ == nullptr)
            throw std::runtime_error ("no shared memory user");
        user_->connect (name);
        block_ = user_->getData();
    }
    catch (const std::exception& e)
    {
        TL_LOG_ERROR ("Execption while trying to connect: {}", e.what());
        block_ = nullptr;
        return false;
    }
    if (block_.load() == nullptr)
        return false;
    notifyConnected (true);
    return true;
}

bool SharedMemoryAudioConnection::isRunning() const { return running_.load(); }

void SharedMemoryAudioConnection::start()
{
    std::lock_guard<std::recursive_mutex> lock (lock_);
    if (thread_.joinable())
        return;
    stopRequested_ = false;
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    thread_ = std::thread (
        [&, this]
        {
            run (
                [&]
                {
                    // Notified under the lock: start() returns, and both go, only once it is released.
                    std::lock_guard<std::mutex> l (m);
                    started = true;
                    cv.notify_all();
                });
        });
    running_ = true;
    std::unique_lock<std::mutex> l (m);
    // The predicate covers a thread that reports before this wait begins.
    cv.wait (l, [&] { return started; });
}

void SharedMemoryAudioConnection::stop()
{
    stopRequested_ = true;
    std::lock_guard<std::recursive_mutex> lock (lock_);
    if (!thread_.joinable())
        return;
    if (std::this_thread::get_id() == thread_.get_id())
        return; // the thread ends itself at its next pass
    // The loop looks at the flag once per pass, so this can take a whole input time-out plus a
    // client callback.
    thread_.join();
    thread_ = std::thread();
    running_ = false;
}

void SharedMemoryAudioConnection::closeConnection()
{
    stop();
    block_ = nullptr;
    notifyDisconnected();
}

void SharedMemoryAudioConnection::run (const std::function<void()>& running)
{
    // An optional lets it be built inside the try and still last until the thread ends. If
    // building it throws, audio runs without the raised scheduling.
    std::optional<ScopedThreadCharacteristics> characteristics;
    try
    {
        characteristics.emplace (ScopedThreadCharacteristics::ProAudio, ScopedThreadCharacteristics::Critical);
    }
    catch (const std::exception&)
    {
    }

    // The local copy keeps the loop on one block even after closeConnection() clears block_ from
    // within a callback.
    SharedMemoryAudioData* block = block_.load();
    if (block != nullptr)
        block->attached = 1;
    running(); // from here on start() may return
    if (block == nullptr)
        return;

    // Real-time loop: no allocation and no logging except on a time-out.
    for (;;)
    {
        if (stopRequested_.load())
        {
            user_->disconnect();
            block->attached = 0;
            block_ = nullptr;
            // With both at 0, the first block of the next run, say 256 frames, counts as changed
            // and is announced again.
            lastFrames_ = 0;
            lastLatency_ = 0;
            return;
        }
        if (user_->waitForInput (inputTimeoutMs_))
        {
            const int frames = block->frames;
            const int latency = block->latency;
            const bool changed = frames != lastFrames_ || latency != lastLatency_;
            lastFrames_ = frames;
            lastLatency_ = latency;
            if (auto* c = client_.load())
            {
                // The client learns of a new format before it gets the first block that uses it.
                if (changed)
                    c->audioFormatChanged (*this, frames, latency);
                c->processAudioBlock (*this, *block);
            }
            user_->signalOutput();
        }
        else
        {
            TL_LOG_TRACE ("Timed out waiting for input from the server");
            user_->waitForOutput (0);
        }
    }
}
