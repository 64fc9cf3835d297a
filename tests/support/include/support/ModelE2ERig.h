#pragma once
// An instrument's device interface on the editor's real data side (remote device client, data
// worker, IO processor), opened on a fake engine over loopback sockets whose slave hands the
// data-port frames to a simulated instrument and its packets back, one frame per packet. Each kind
// names its device, its interface and how the engine lists it in a kind table:
//
//     struct Kind
//     {
//         using Device = ...;     // a TlSim::DataPortDevice
//         using Interface = ...;  // made from (TlAsyncDataWorker*, JobExecutor*)
//         static tltest::ModelRigInstrument instrument();
//         static void startThreads (Interface&);  // as the processor does when the instrument opens
//         static void stopThreads (Interface&);   // before the worker stops
//     };

#include "ipc/JobExecutor.h"
#include "ipc/RemoteDeviceClient.h"
#include "machine_data/AsyncDataWorker.h"
#include "machine_data/MachineDataObject.h"
#include "sim_dataport/DataPortDevice.h"

#include "support/AsyncDataForwarder.h"
#include "support/FakeEngineMaster.h"
#include "support/FakeSlave.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace tltest
{
/** The instrument as the fake engine lists it, and what the rig's jobs get. */
struct ModelRigInstrument
{
    int32_t productId = 8;
    std::string name = "Korrim";
    /** The products the editor's device client takes. */
    std::set<int32_t> editorProducts { 8, 16 };
    int jobThreads = 4;
    /** How long the rig waits for running jobs as it ends. */
    int jobShutdownMs = 1000;
};

/** The part of the rig every kind shares: the fakes, the client, the worker and the jobs. */
class ModelRigBase
{
public:
    ModelRigBase (const ModelRigBase&) = delete;
    ModelRigBase& operator= (const ModelRigBase&) = delete;

    /** Waits until no job runs and no read is pending. */
    bool settle (int timeoutMs = 20000);
    /** The reads the instrument received of dataType (and argument, where not negative). */
    size_t readsOf (uint8_t dataType, int argument = -1);

    /** An object's value, -99999 where it has none. */
    static int value (const MachineDataObject& object, const juce::Identifier& id);
    static std::string text (const MachineDataObject& object, const juce::Identifier& id);

    juce::ScopedJuceInitialiser_GUI juceInit; // first in, last out: the message manager
    std::unique_ptr<FakeSlave> slave;
    std::unique_ptr<FakeEngineMaster> master;
    std::unique_ptr<RemoteDeviceClient> client;
    AsyncDataForwarder listener;
    std::unique_ptr<TlAsyncDataWorker> worker;
    std::unique_ptr<JobExecutor> executor;
    uint64_t uid = 0;

protected:
    explicit ModelRigBase (const ModelRigInstrument& instrument);
    virtual ~ModelRigBase();

    /** Sends the device's packets to the editor and starts handing it the editor's frames. */
    void startBridge (TlSim::DataPortDevice& device);
    /** Starts the fakes, opens the instrument and starts the worker's threads. */
    bool openDevice();
    /** Ends the jobs and the bridge, as the processor does before the worker goes. */
    void stopJobsAndBridge();
    void stopWorker();
    /** Waits until the IO processor runs. */
    bool waitForIo();

private:
    void bridge();

    int jobShutdownMs;
    TlSim::DataPortDevice* bridged = nullptr;
    std::atomic<bool> stopBridge { false };
    std::thread bridgeThread;
};

template <typename Kind>
class ModelE2ERig : public ModelRigBase
{
public:
    using Device = typename Kind::Device;
    using Interface = typename Kind::Interface;

    ModelE2ERig() : ModelRigBase (Kind::instrument())
    {
        model = std::make_unique<Interface> (worker.get(), executor.get());
        startBridge (device);
    }

    ~ModelE2ERig() override
    {
        // As the processor does: no more jobs, then the worker, then the interface.
        stopJobsAndBridge();
        Kind::stopThreads (*model);
        stopWorker();
        model.reset();
    }

    /** Connects to the fake engine, opens the instrument, starts the data threads. */
    bool open()
    {
        if (!openDevice())
            return false;
        Kind::startThreads (*model);
        return waitForIo();
    }

    Device device;
    std::unique_ptr<Interface> model;
};
} // namespace tltest
