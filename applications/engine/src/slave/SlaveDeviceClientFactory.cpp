/*
 * Assembles a slave's device client from parsed command line arguments: it creates the
 * connections, servers and shared memory owner, copies the settings and hands everything over. A
 * caller may supply its own driver, timing and hooks; the default factory passes the arguments
 * alone. Constructing the client already connects to the master and opens the instrument, so
 * creation can throw.
 */
#include "driver/DurnavelDeviceDriver.h"
#include "slave/TandemlinkDeviceClient.h"

std::unique_ptr<TandemlinkDeviceClient> createSlaveDeviceClient (const CommandLineArguments& a,
                                                                 std::function<std::unique_ptr<DeviceDriverIfc>()> makeDriver,
                                                                 SlaveTiming timing, TandemlinkDeviceClient::Hooks hooks)
{
    TandemlinkDeviceClient::Parts parts;
    parts.masterConnection = std::make_unique<IpcSlaveMasterConnection>();
    parts.deviceDriver = makeDriver ? makeDriver() : std::make_unique<DurnavelDeviceDriver>();
    parts.sharedMemory = std::make_unique<SharedMemoryOwner<SharedMemoryAudioData>> ("_IA", "_OA");
    parts.audioServer = std::make_unique<IpcConnectionServer>();
    parts.pluginAsyncServer = std::make_unique<IpcConnectionServer>();
    parts.rpcAsyncServer = std::make_unique<IpcConnectionServer>();

    TandemlinkDeviceClient::Settings s;
    s.uid = a.uid;
    s.productId = a.productId;
    s.baseServerPort = a.baseServerPort;
    s.testMode = a.testMode;
    s.testDuration = a.testDuration;
    s.bufferSize = a.bufferSize;
    // A missing interval is passed on as 0, which TandemlinkDeviceClient::start replaces with 5000
    // ms.
    s.heartbeatTransmitInterval = a.heartbeatTransmitInterval.value_or (0);
    s.reportToken = a.reportToken;
    return std::make_unique<TandemlinkDeviceClient> (s, std::move (parts), std::move (timing), std::move (hooks));
}

SlaveDeviceClientFactory getDefaultSlaveDeviceClientFactory()
{
    return [] (const CommandLineArguments& a) -> std::unique_ptr<SlaveDeviceClientIfc> { return createSlaveDeviceClient (a); };
}
