#pragma once
// The effects processor's interface on a data worker whose bytes go straight to the simulated
// instrument, in this process; the instrument's packets come back the same way.

#include "ardelon_model/ArdelonInterface.h"

#include "ipc/IpcAsyncOutputStream.h"
#include "ipc/JobExecutor.h"
#include "sim_ardelon_device/ArdelonDevice.h"
#include "support/TestUtil.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace ardelontest
{
using tltest::waitUntil;

class Rig
{
public:
    Rig()
    {
        worker = std::make_unique<TlAsyncDataWorker> (&toDevice);
        device.setSender ([this] (const std::vector<uint8_t>& block)
                          { worker->getIoProcessor().handlePartialAsyncData (block.data(), static_cast<int> (block.size())); });
        executor = std::make_unique<JobExecutor> (4);
        ardelon = std::make_unique<Ardelon::ArdelonInterface> (worker.get(), executor.get());
        worker->getIoProcessor().startThread (juce::Thread::Priority::high);
        waitUntil ([this] { return worker->getIoProcessor().isThreadRunning(); });
        worker->startThread();
        ardelon->startDataObjectThreads();
    }

    virtual ~Rig()
    {
        executor->shutdownJobs (1000); // a job still waiting on a read that never came is asked to stop
        worker->stopThread (5000);
        worker->getIoProcessor().stopThread (5000);
        ardelon.reset();
        executor.reset();
        worker.reset();
    }

    size_t readsOf (uint8_t dataType)
    {
        size_t n = 0;
        for (const auto& t : device.port().receivedWithCommand (0x20))
            n += t.dataType == dataType ? 1 : 0;
        return n;
    }

    bool settle (int timeoutMs = 10000)
    {
        return waitUntil ([this] { return executor->getNumJobs() == 0 && worker->getNumPendingReadRequests() == 0; }, timeoutMs);
    }

    int value (MachineDataObject& object, const juce::Identifier& id)
    {
        int v = -99999;
        object.getValue (id, v);
        return v;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    SimArdelon::ArdelonDevice device;

    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    std::unique_ptr<Ardelon::ArdelonInterface> ardelon;

private:
    /** The IO thread's sink: a member, not the rig itself, so that no destructor of the rig or of a
        rig made from it rewrites the object that thread calls while it still runs. */
    struct ToDevice : IpcAsyncOutputStream::AsyncInterface
    {
        explicit ToDevice (SimArdelon::ArdelonDevice& d) : device (d) {}
        bool sendAsyncData (const uint8_t* bytes, int count) override
        {
            device.receive (bytes, static_cast<size_t> (count));
            return true;
        }
        SimArdelon::ArdelonDevice& device;
    };
    ToDevice toDevice { device };
};
} // namespace ardelontest
