#pragma once
// The sampler's interface on a data worker whose bytes go straight to the simulated Brenvik, in this
// process; the instrument's packets come back the same way. The worker runs on a clock the test
// moves, so that a read's retries come without waiting.

#include "brenvik_model/BrenvikInterface.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/JobExecutor.h"
#include "sim_brenvik_device/BrenvikDevice.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace brenviktest
{
using tltest::waitUntil;

class SteppedClock : public TlAsyncDataWorker::Clock
{
public:
    std::int64_t nowMs() override { return now.load(); }
    std::atomic<std::int64_t> now { 1'000'000 };
};

class Rig : public IpcAsyncOutputStream::AsyncInterface
{
public:
    /** threads: the job pool's size; one keeps the reads in the order the jobs were posted. */
    explicit Rig (int threads = 4)
    {
        Brenvik::buildParameterMaps();
        worker = std::make_unique<TlAsyncDataWorker> (this, &clock);
        device.setSender ([this] (const std::vector<std::uint8_t>& block)
                          { worker->getIoProcessor().handlePartialAsyncData (block.data(), static_cast<int> (block.size())); });
        executor = std::make_unique<JobExecutor> (threads);
        brenvik = std::make_unique<Brenvik::BrenvikInterface> (worker.get(), executor.get());
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); });
        worker->startThread();
        brenvik->startDataObjectThreads();
    }

    ~Rig() override
    {
        executor->shutdownJobs (1000); // a job still waiting on a read that never came is asked to stop
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        brenvik.reset();
        executor.reset();
        worker.reset();
    }

    bool sendAsyncData (const std::uint8_t* bytes, int count) override
    {
        device.receive (bytes, static_cast<std::size_t> (count));
        return true;
    }

    /** Requests and commands the instrument received on the request channel, in order. */
    std::vector<TlSim::PortTransaction> requests (std::uint8_t command)
    {
        std::vector<TlSim::PortTransaction> out;
        for (auto& t : device.port().receivedWithCommand (command))
            if ((t.channelByte & 0x0F) != 0)
                out.push_back (t);
        return out;
    }

    std::size_t readsOf (std::uint8_t dataType)
    {
        std::size_t n = 0;
        for (const auto& t : requests (0x20))
            n += t.dataType == dataType ? 1 : 0;
        return n;
    }

    bool settle (int timeoutMs = 10000)
    {
        return waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
    }

    /** Moves the worker's clock past a read's time-out. */
    void passTimeout()
    {
        clock.now += 31'000;
        worker->notify();
    }

    static int value (const MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    static std::string text (const MachineDataObject& object, const juce::Identifier& id)
    {
        juce::String s;
        object.getStringValue (id, s);
        return s.toStdString();
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    SteppedClock clock;
    SimBrenvik::BrenvikDevice device;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<Brenvik::BrenvikInterface> brenvik;
};

inline std::vector<std::uint8_t> be32s (std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> out;
    for (auto w : words)
        TlSim::appendBe32 (out, w);
    return out;
}
} // namespace brenviktest
