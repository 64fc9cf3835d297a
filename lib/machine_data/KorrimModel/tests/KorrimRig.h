#pragma once
// The drum machine's interface on a data worker whose bytes go straight to the simulated
// instrument, in this process; the instrument's packets come back the same way.

#include "korrim_model/KorrimInterface.h"

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/JobExecutor.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace korrimtest
{
using tltest::waitUntil;

class Rig : public IpcAsyncOutputStream::AsyncInterface
{
public:
    /** Builds the interface itself, or one of a class derived from it. */
    using MakeInterface = std::function<std::unique_ptr<Korrim::KorrimInterface> (TlAsyncDataWorker*, JobExecutor*)>;

    explicit Rig (const MakeInterface& make = {})
    {
        worker = std::make_unique<TlAsyncDataWorker> (this);
        device.setSender ([this] (const std::vector<uint8_t>& block)
                          { worker->getIoProcessor().handlePartialAsyncData (block.data(), static_cast<int> (block.size())); });
        executor = std::make_unique<JobExecutor> (8);
        korrim = make ? make (worker.get(), executor.get()) : std::make_unique<Korrim::KorrimInterface> (worker.get(), executor.get());
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); });
        worker->startThread();
        korrim->getKit().startThread();
        korrim->getSettings().startThread();
        korrim->getGlobals().startThread();
    }

    ~Rig() override
    {
        executor->shutdownJobs (5000);
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        korrim.reset();
        executor.reset();
        worker.reset();
    }

    bool sendAsyncData (const uint8_t* bytes, int count) override
    {
        device.receive (bytes, static_cast<size_t> (count));
        return true;
    }

    /** Reads the instrument received with a data type (and argument, unless negative). */
    size_t readsOf (uint8_t dataType, int argument = -1)
    {
        size_t n = 0;
        for (const auto& t : device.port().receivedWithCommand (0x20))
            if (t.dataType == dataType && (argument < 0 || t.argument == argument))
                ++n;
        return n;
    }

    /** Waits until the job pool and the worker are idle. */
    bool settle (int timeoutMs = 10000)
    {
        return waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    SimKorrim::KorrimDevice device;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<Korrim::KorrimInterface> korrim;
};
} // namespace korrimtest
