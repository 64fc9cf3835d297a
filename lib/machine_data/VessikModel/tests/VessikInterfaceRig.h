#pragma once
// The synthesizers' interface on a data worker whose bytes go straight to the simulated
// instrument, in this process; the instrument's packets come back the same way. The job executor
// is shut down before the interface goes, as the processor does. The worker's clock is the wall
// clock, which a test may move past a read's time-out.

#include "vessik_model/VessikInterface.h"

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/JobExecutor.h"
#include "sim_vessik_device/VessikDevice.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vessiktest
{
using tltest::waitUntil;

class OffsetClock : public TlAsyncDataWorker::Clock
{
public:
    std::int64_t nowMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count() + offset.load();
    }
    std::atomic<std::int64_t> offset { 0 };
};

class InterfaceRig : public IpcAsyncOutputStream::AsyncInterface
{
public:
    /** Builds the interface itself, or one of a class derived from it. */
    using MakeInterface = std::function<std::unique_ptr<Vessik::VessikInterface> (TlAsyncDataWorker*, JobExecutor*)>;

    explicit InterfaceRig (int jobThreads = 8, const MakeInterface& make = {})
    {
        worker = std::make_unique<TlAsyncDataWorker> (this, &clock);
        device.setSender ([this] (const std::vector<uint8_t>& block)
                          { worker->getIoProcessor().handlePartialAsyncData (block.data(), static_cast<int> (block.size())); });
        executor = std::make_unique<JobExecutor> (jobThreads);
        vessik = make ? make (worker.get(), executor.get()) : std::make_unique<Vessik::VessikInterface> (worker.get(), executor.get());
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); });
        worker->startThread();
        vessik->startDataObjectThreads();
    }

    ~InterfaceRig() override
    {
        executor->shutdownJobs (5000);
        vessik.reset();
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        executor.reset();
        worker.reset();
    }

    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        device.receive (bytes, static_cast<size_t> (count));
        return true;
    }

    /** The reads the instrument received, in order. */
    std::vector<TlSim::PortTransaction> reads() { return device.port().receivedWithCommand (0x20); }

    /** Reads the instrument received with a data type (and argument, unless negative). */
    size_t readsOf (uint8_t dataType, int argument = -1)
    {
        size_t n = 0;
        for (const auto& t : reads())
            if (t.dataType == dataType && (argument < 0 || t.argument == argument))
                ++n;
        return n;
    }

    /** Moves the worker's clock past a read's time-out. */
    void passTimeout()
    {
        clock.offset += 31'000;
        worker->notify();
    }

    /** Waits until the job pool and the worker are idle. */
    bool settle (int timeoutMs = 10000)
    {
        return waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    OffsetClock clock;
    SimVessik::VessikDevice device;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<Vessik::VessikInterface> vessik;
};
} // namespace vessiktest
