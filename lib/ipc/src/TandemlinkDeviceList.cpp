/*
 * Keeps a local copy of the remote side's device list, limited to the product ids given at
 * construction. refresh() fetches the list over the message connection and replaces the copy, and
 * the getters answer from that copy without any traffic. lock_ guards both the connection pointer
 * and the devices, and the getters return values rather than references, so nothing they hand out
 * depends on the lock. A connection must be set before refresh() can succeed.
 */
#include "ipc/TandemlinkDeviceList.h"

#include <fmt/format.h>

TandemlinkDeviceList::TandemlinkDeviceList (std::set<int32_t> servedProductIds) : served_ (std::move (servedProductIds)) {}

void TandemlinkDeviceList::setMessageConnection (std::shared_ptr<RemoteIpcMessageConnectionIfc> connection)
{
    std::lock_guard<std::mutex> lock (lock_);
    // The first connection set stays for good; later ones are ignored.
    if (connection_ == nullptr)
        connection_ = std::move (connection);
}

bool TandemlinkDeviceList::refresh()
{
    std::shared_ptr<RemoteIpcMessageConnectionIfc> connection;
    {
        // Only the pointer is taken under the lock. The request runs outside it, so getters are
        // not held up while the answer is awaited.
        std::lock_guard<std::mutex> lock (lock_);
        connection = connection_;
    }
    if (connection == nullptr)
        return false;
    std::vector<DeviceDescription> received;
    if (!connection->requestDeviceList (received))
        return false;
    std::lock_guard<std::mutex> lock (lock_);
    // Reached only after a successful request, so a failed one keeps the previous devices. If a
    // uid comes twice, the later entry wins.
    devices_.clear();
    for (auto& d : received)
        if (served_.count (d.productId) != 0)
            devices_[d.uid] = std::move (d);
    return true;
}

void TandemlinkDeviceList::refreshAndNotify()
{
    refresh();
    // Sent even when the refresh failed. The lock is free by now, so a listener may call the
    // getters.
    sendChangeMessage (juce::Identifier());
}

std::vector<uint64_t> TandemlinkDeviceList::getDeviceUids() const
{
    std::lock_guard<std::mutex> lock (lock_);
    std::vector<uint64_t> uids;
    for (const auto& [uid, d] : devices_)
        uids.push_back (uid);
    return uids;
}

std::optional<std::string> TandemlinkDeviceList::getDeviceName (uint64_t uid) const
{
    std::lock_guard<std::mutex> lock (lock_);
    auto it = devices_.find (uid);
    if (it == devices_.end())
        return std::nullopt;
    return it->second.name;
}

uint16_t TandemlinkDeviceList::getNumberOfAudioClients (uint64_t uid) const
{
    std::lock_guard<std::mutex> lock (lock_);
    auto it = devices_.find (uid);
    // An unknown uid gives 0, just like a device without audio clients; contains() tells the two
    // apart.
    return it == devices_.end() ? 0 : it->second.numberOfAudioClients;
}

bool TandemlinkDeviceList::contains (uint64_t uid) const
{
    std::lock_guard<std::mutex> lock (lock_);
    return devices_.count (uid) != 0;
}

std::optional<DeviceDescription> TandemlinkDeviceList::getDescription (uint64_t uid) const
{
    std::lock_guard<std::mutex> lock (lock_);
    auto it = devices_.find (uid);
    if (it == devices_.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> TandemlinkDeviceList::describeDevices() const
{
    std::lock_guard<std::mutex> lock (lock_);
    std::vector<std::string> out;
    // Each text starts with a comma and has the uid in bare hex, as in ", productId: 8, uid:
    // ab12cd, name: Korrim".
    for (const auto& [uid, d] : devices_)
        out.push_back (fmt::format (", productId: {}, uid: {:x}, name: {}, numberOfAsyncClients: {}, numberOfAudioClients: {}, "
                                    "tandemlinkProtocolVersion: {}",
                                    d.productId, d.uid, d.name, d.numberOfAsyncClients, d.numberOfAudioClients,
                                    d.tandemlinkProtocolVersion));
    return out;
}
