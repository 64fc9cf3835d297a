#pragma once
// The editor's list of attached instruments it serves, refreshed from the engine.

#include "ipc/IpcMessages.h"
#include "ipc/RemoteIpcMessageConnection.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TandemlinkDeviceList : public SafeChangeBroadcaster
{
public:
    /** Devices with a productId outside servedProductIds are never listed. */
    explicit TandemlinkDeviceList (std::set<int32_t> servedProductIds);

    /** Set once; later calls are ignored. */
    void setMessageConnection (std::shared_ptr<RemoteIpcMessageConnectionIfc> connection);

    /** Asks the engine (up to the request time-out, outside the lock); keeps the old list on failure. */
    bool refresh();
    /** refresh, then a change message whatever its outcome. */
    void refreshAndNotify();

    std::vector<uint64_t> getDeviceUids() const;
    std::optional<std::string> getDeviceName (uint64_t uid) const;
    uint16_t getNumberOfAudioClients (uint64_t uid) const;
    bool contains (uint64_t uid) const;
    std::optional<DeviceDescription> getDescription (uint64_t uid) const;
    std::vector<std::string> describeDevices() const;

private:
    const std::set<int32_t> served_;
    mutable std::mutex lock_;
    std::map<uint64_t, DeviceDescription> devices_;
    std::shared_ptr<RemoteIpcMessageConnectionIfc> connection_;
};
