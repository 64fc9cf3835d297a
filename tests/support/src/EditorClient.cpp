/*
 * Builds a device client on real sockets and shared memory, with fake preferences, for tests that
 * need a client but no processor.
 */
#include "support/EditorClient.h"

#include "support/FakeGlobalPreferences.h"

#include "ipc/IpcConnectionAsyncData.h"
#include "ipc/IpcSocket.h"
#include "ipc/RemoteIpcMessageConnection.h"
#include "ipc/SharedMemoryConnection.h"
#include "ipc/ZandorixInterProcessConnection.h"

namespace tltest
{
std::unique_ptr<RemoteDeviceClient> makeEditorClient (int masterPort, std::set<int32_t> productIds)
{
    RemoteIpcMessageConnection::Timing timing;
    // Only the port differs from the default timing; it must be the one the engine master listens
    // on.
    timing.port = masterPort;
    // Shared, because the client takes the connection as a shared pointer, unlike the other three,
    // which it owns alone.
    auto messages = std::make_shared<RemoteIpcMessageConnection> (std::make_unique<ZandorixInterProcessConnection>(), timing);
    return std::make_unique<RemoteDeviceClient> (
        std::move (productIds), std::make_shared<FakeGlobalPreferences>(),
        std::make_unique<IpcConnectionAudioData> (std::make_unique<IpcSocket>()),
        std::make_unique<IpcConnectionAsyncData> (std::make_unique<IpcSocket>()),
        std::make_unique<SharedMemoryAudioConnection> (std::make_unique<SharedMemoryUser<SharedMemoryAudioData>>()), messages);
}
} // namespace tltest
