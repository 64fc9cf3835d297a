/*
 * Turns what the driver, the slave processes, the connections and the preferences report into
 * changes of one device table, and passes the result on. queryDevices adds a record, and within
 * the start limit a slave, for a uid that the driver lists and the table lacks. The slave presents
 * its token through reportToken, and from then on acceptReport lets that connection's reports
 * change the record. A slave's end is queued by sourceUpdated and handled in handleAsyncUpdate,
 * which drops the record and, outside test mode, scans again so that a new slave starts. `mutex`
 * guards the tables; the listener gets its rows after it is released.
 */
#include "master/MasterProcess.h"

#include "master/IpcMessageConnection.h"

#include "zandorix/ZandorixLogger.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>

// The order of the steps matters: settings are read first, then the driver starts, then the
// devices already present are scanned. A null usage sender is replaced by the one that drops
// events, so later code calls it without a null check.
MasterProcess::MasterProcess (bool testMode_, const std::optional<int64_t>& testDuration_, int serverPort_,
                              std::unique_ptr<DeviceDriverIfc> driver_, Listener& listener_,
                              std::unique_ptr<SlaveProcessConnectorFactoryIfc> connectorFactory_,
                              std::unique_ptr<GlobalPreferencesIfc> preferences_, std::unique_ptr<KeyValueSender> usageEventSender_,
                              std::function<void()> requestQuit_)
    : preferences (std::move (preferences_)),
      testMode (testMode_),
      testDuration (testDuration_),
      serverPort (serverPort_),
      driver (std::move (driver_)),
      listener (listener_),
      connectorFactory (std::move (connectorFactory_)),
      usageEventSender (usageEventSender_ != nullptr ? std::move (usageEventSender_) : std::make_unique<NullKeyValueSender>()),
      requestQuit (std::move (requestQuit_))
{
    // Read before the listener is added, so that onPreferencesChanged compares against the stored
    // setting and not against the member's default of false.
    usageEventsEnabled = preferences->getCheckForUpdates();
    // The driver and the preferences call in with a lock of their own held (an arrival, also from
    // init; a change): they are called without this object's lock, so that no two are ever taken
    // in the other order.
    driver->setClient (this);
    preferences->addListener (this);
    preferences->reload();
    {
        // Must be set before the driver's init: an arrival reported from there already creates
        // connectors, which are given this size.
        std::lock_guard<std::recursive_mutex> lock (mutex);
        bufferSize = preferences->getTandemlinkBufferSize();
    }
    if (!driver->init())
    {
        // The destructor does not run for an object whose constructor throws, so both
        // registrations are undone by hand before the exception leaves.
        preferences->removeListener (this);
        driver->setClient (nullptr);
        throw InitDriverException();
    }
    queryDevices();
    updateConnectedDevices();
    usageEventSender->startThread();
    bool none = false;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        none = devices.empty();
    }
    // Test mode ignores arrivals, and its other way to quit needs a slave to end. With no device
    // at the start neither would come, so it quits here.
    if (testMode && none)
        quit();
}

MasterProcess::~MasterProcess()
{
    // First of all, so that an update already queued cannot run on tables that are being taken
    // down.
    cancelPendingUpdate();
    preferences->removeListener (this);
    for (auto& c : connections)
        c.connection->disconnect();
    // Each slave ends once its master connection is gone; none may outlive the master, which waits
    // a while for them (a slave that hangs is left to end on its own).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (slaveEndWaitMs);
    // One point in time serves for all slaves, so the waits do not add up: with three hanging
    // slaves the limit is about 3 s in all, not 9 s.
    for (auto& [uid, record] : devices)
        if (record.connector != nullptr && !record.connector->waitForEnd (deadline))
            TL_LOG_WARN ("The slave process for {:x} has not ended with its master", uid);
    driver->deinit();
    usageEventSender->stop();
    usageEventSender.reset();
    connectorFactory.reset();
    driver.reset();
    preferences.reset();
    startCounts.clear();
    deviceNames.clear();
    {
        std::lock_guard<std::mutex> lock (endsLock);
        // Emptied before the records go: an end reported while the connectors are destroyed then
        // finds no entry in sourceUpdated and queues nothing.
        connectorIds.clear();
    }
    devices.clear();
    uidByHandle.clear();
    connections.clear();
    usedBasePorts.clear();
}

// Without a requestQuit function and without a running JUCE application this does nothing.
void MasterProcess::quit()
{
    if (requestQuit)
        requestQuit();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->quit();
}

// Gives the lowest free port in steps of 10 above the server's port. With serverPort 5000 and 5010
// and 5020 in use the result is 5030; once 5010 is released, the next call gives 5010 again. A
// device is given three consecutive ports from its base, so the step keeps the ranges apart. The
// caller holds `mutex` and enters the result in usedBasePorts.
int MasterProcess::chooseBasePort() const
{
    int port = serverPort + 10;
    while (usedBasePorts.count (port) != 0)
        port += 10;
    return port;
}

// Only adds, never removes, so it can be repeated after any change: a uid already in the table is
// skipped and its start count stays as it is. Restarting a slave therefore means erasing its
// record and calling this again.
void MasterProcess::queryDevices()
{
    const uint32_t count = driver->getDeviceCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        DeviceDriverIfc::DeviceInfo info;
        if (!driver->getDeviceInfo (index, info))
            continue;
        auto* handle = driver->getDevice (index);

        // Taken afresh for each device and only after the driver has answered, so that no driver
        // call is made from here with the lock held.
        std::lock_guard<std::recursive_mutex> lock (mutex);
        if (devices.count (info.uid) != 0)
            continue;
        auto& record = devices[info.uid];
        record.productId = info.productId;
        TL_LOG_INFO ("Found device {:x} {} (0x{:X})", info.uid, getDeviceTypeName (info.productId), info.productId);
        // Names outlive their records. A name the slave reported earlier is kept through a restart
        // or a detach, and the type name serves only until one is known.
        if (deviceNames.count (info.uid) == 0)
            deviceNames[info.uid] = getDeviceTypeName (info.productId);
        uidByHandle[handle] = info.uid;

        // Counted by handle and not in the record, because the record is erased at each restart
        // and would lose the count. onDeviceAttached sets it back to 0.
        auto& starts = startCounts[handle];
        const auto previous = starts;
        // Stops at 65535: wrapping round to 0 would allow starts again.
        if (starts < std::numeric_limits<uint16_t>::max())
            ++starts;

        // The count before this start decides: 0 to 16 pass, which makes 17 starts. At 17 the
        // record stays without a connector; it is shown as a communication fault, and its presence
        // in the table keeps later scans from trying again.
        if (previous < kMaxStartsPerAttachment)
        {
            const int basePort = chooseBasePort();
            usedBasePorts.insert (basePort);
            record.connector =
                connectorFactory->createSlaveProcessConnector (info.uid, info.productId, bufferSize, basePort, testMode, testDuration);
            // Connectors and connections draw from the same counter, which begins at 1, so 0 is
            // free to mean "none".
            record.connectorSerial = nextSerial++;
            {
                // Entered before the listener is added below; an end reported at once would
                // otherwise find no entry and be lost.
                std::lock_guard<std::mutex> ends (endsLock);
                connectorIds[record.connector.get()] = { info.uid, record.connectorSerial };
            }
            record.connector->addChangeListener (this);
        }
        else
        {
            TL_LOG_ERROR ("The slave process for {:x} has been restarted too many times and will not be started again until the device "
                          "has been re-attached.",
                          info.uid);
        }
    }
}

// Copies the table into rows under the lock and calls the listener after releasing it, so the
// listener does not run inside `mutex`. Callers must not hold the lock either, or that is undone.
void MasterProcess::updateConnectedDevices()
{
    std::vector<ConnectedDeviceInfo> rows;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        for (const auto& [uid, record] : devices)
        {
            ConnectedDeviceInfo row;
            row.name = deviceNames[uid];
            row.productId = record.productId;
            row.osVersion = record.osVersion;
            // No connector means that the start limit was reached.
            if (record.connector == nullptr)
                row.status = EngineDeviceStatus::CommunicationFault;
            else
            {
                // A problem or a measurement the slave reports goes before the state derived from
                // the counts. Otherwise a record that is not ready is initializing, a ready one
                // with 2 audio clients is streaming, and a ready one with 0 is idle, even if it
                // has async clients.
                switch (record.status)
                {
                    case SlaveProcessStatus::MeasuringLatency: row.status = EngineDeviceStatus::MeasuringLatency; break;
                    case SlaveProcessStatus::LatencyMeasurementTimeout: row.status = EngineDeviceStatus::LatencyMeasurementTimeout; break;
                    case SlaveProcessStatus::LatencyMeasurementInconsistentResults:
                        row.status = EngineDeviceStatus::LatencyMeasurementInconsistentResults;
                        break;
                    case SlaveProcessStatus::LatencyMeasurementResultAboveLimit:
                        row.status = EngineDeviceStatus::LatencyMeasurementResultAboveLimit;
                        break;
                    case SlaveProcessStatus::IncompatibleFirmwareVersion:
                        row.status = EngineDeviceStatus::IncompatibleFirmwareVersion;
                        break;
                    default:
                        row.status = !record.ready                      ? EngineDeviceStatus::Initializing
                                     : record.numberOfAudioClients != 0 ? EngineDeviceStatus::Streaming
                                                                        : EngineDeviceStatus::Idle;
                        break;
                }
            }
            rows.push_back (row);
        }
    }
    // Natural order without regard to case puts "Unit 2" before "Unit 10". Rows with equal names
    // keep the order of the hash map, which is unspecified.
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const ConnectedDeviceInfo& a, const ConnectedDeviceInfo& b)
                      { return a.name.compareNatural (b.name, false) < 0; });
    listener.onConnectedDevicesChanged (rows);
}

// Empty both for an unknown uid and for a record whose slave is no longer started.
std::optional<int> MasterProcess::getBasePort (uint64_t uid)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    auto it = devices.find (uid);
    if (it == devices.end() || it->second.connector == nullptr)
        return std::nullopt;
    return it->second.connector->getBasePort();
}

// True also for a record without a connector, so being attached does not mean that there is a port
// to connect to.
bool MasterProcess::isAttached (uint64_t uid)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return devices.count (uid) != 0;
}

// Runs f with `mutex` held; the mutex is recursive, so callers that already hold it may call this
// too.
void MasterProcess::forEachConnection (const std::function<void (MasterCommunicationIfc*)>& f)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    // A failing send only shuts its socket; the loss arrives later, so the list stays as it is.
    for (auto& c : connections)
        f (c.connection.get());
}

size_t MasterProcess::getNumConnections()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return connections.size();
}

void MasterProcess::onDeviceAttached (DeviceDriverIfc::DeviceHandle device)
{
    TL_LOG_INFO ("Device attached callback {}", fmt::ptr (device));
    if (testMode)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        // Must come before the scan, which reads the count: a device plugged in again gets its
        // full 17 starts.
        startCounts[device] = 0;
    }
    queryDevices();
    updateConnectedDevices();
}

void MasterProcess::onDeviceDetached (DeviceDriverIfc::DeviceHandle device)
{
    TL_LOG_INFO ("Device detached callback {}", fmt::ptr (device));
    if (testMode)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        auto it = uidByHandle.find (device);
        if (it == uidByHandle.end())
            return;
        const uint64_t uid = it->second;
        TL_LOG_INFO ("The UID for {} is {:x}", fmt::ptr (device), uid);
        // Released while the record still exists, since the port is read from its connector.
        if (const auto port = getBasePort (uid))
            usedBasePorts.erase (*port);
        if (const auto found = devices.find (uid); found != devices.end())
        {
            // The table is keyed by the connector's address. The entry has to go before the
            // connector is destroyed, as a later connector may be created at the same address.
            forgetConnector (found->second);
            devices.erase (found); // a dead-connector entry queued for it no longer matches any record
        }
        forEachConnection ([uid] (MasterCommunicationIfc* c) { c->sendDeviceDetached (uid); });
        uidByHandle.erase (device);
    }
    queryDevices();
    updateConnectedDevices();
}

void MasterProcess::onNewConnectionCreated (std::unique_ptr<MasterCommunicationIfc> connection)
{
    TL_LOG_INFO ("Plugin or slave process created connection {}", fmt::ptr (connection.get()));
    connection->setOwner (this);
    std::lock_guard<std::recursive_mutex> lock (mutex);
    // The serial identifies the connection from here on; an address could be used again by a later
    // connection and would then pass for the old one.
    connections.push_back ({ std::move (connection), nextSerial++ });
}

// Does nothing for a record without a connector. Callers hold `mutex`, and endsLock is taken
// inside it, which is the permitted order.
void MasterProcess::forgetConnector (const DeviceRecord& record)
{
    if (record.connector == nullptr)
        return;
    std::lock_guard<std::mutex> lock (endsLock);
    connectorIds.erase (record.connector.get());
}

void MasterProcess::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The connector calls with its listener lock held, which queryDevices takes under `mutex`: only
    // the end reports' own lock is taken here.
    {
        std::lock_guard<std::mutex> lock (endsLock);
        const auto it = connectorIds.find (&source);
        if (it == connectorIds.end())
            return;
        // Queues the uid and serial instead of a pointer, as the connector may be destroyed before
        // the queue is handled. Several ends can share one asynchronous update, hence a list.
        deadConnectors.push_back (it->second);
    }
    triggerAsyncUpdate();
}

// Drops the records of ended slaves on the message thread. Outside test mode the scan that follows
// starts new ones; in test mode the application quits when the last record is gone.
void MasterProcess::handleAsyncUpdate()
{
    TL_LOG_INFO ("");
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        std::vector<DeadConnector> ended;
        {
            std::lock_guard<std::mutex> ends (endsLock);
            // Takes the whole batch at once, so endsLock is not held during the work below. An end
            // reported meanwhile goes to the emptied list and triggers its own update.
            ended.swap (deadConnectors);
        }
        for (const auto& dead : ended)
        {
            auto it = devices.find (dead.uid);
            // For example, serial 5 ends, but the device is detached and attached again as serial
            // 9 before this runs: the queued 5 does not match 9, and the new slave is left alone.
            if (it == devices.end() || it->second.connector == nullptr || it->second.connectorSerial != dead.connectorSerial)
                continue; // detached meanwhile, or a newer record of the same instrument
            TL_LOG_INFO ("Removing slave process connector for {:x}", dead.uid);
            const uint64_t uid = dead.uid;
            forEachConnection ([uid] (MasterCommunicationIfc* c) { c->sendDeviceDescriptionUpdated (uid); });
            // Freed before the scan, so that the restarted slave can be given the same port.
            usedBasePorts.erase (it->second.connector->getBasePort());
            forgetConnector (it->second);
            // Readiness, client counts and reporter go with the record; the next slave has to
            // present its own token and report everything again.
            devices.erase (it);
        }
    }
    if (!testMode)
    {
        queryDevices();
        updateConnectedDevices();
        return;
    }
    bool empty = false;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        empty = devices.empty();
    }
    if (empty)
        quit();
}

// The driver is restarted without the lock. If init fails, the exception leaves before any
// connection is closed. The connections stay in the list here; disconnected takes each out when
// its loss is reported.
void MasterProcess::restartStreamingLibrary()
{
    TL_LOG_INFO ("Restarting streaming library");
    driver->deinit();
    if (!driver->init())
        throw InitDriverException();
    std::lock_guard<std::recursive_mutex> lock (mutex);
    for (auto& c : connections)
        c.connection->disconnect();
}

// Gives 0 for a connection that is not, or no longer, in the list.
uint64_t MasterProcess::serialOf (MasterCommunicationIfc& connection)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    for (const auto& c : connections)
        if (c.connection.get() == &connection)
            return c.serial;
    return 0;
}

// The pointer leads into the table and is valid only while the caller holds `mutex` itself; the
// lock taken here ends with the return.
MasterProcess::DeviceRecord* MasterProcess::acceptReport (uint64_t uid, MasterCommunicationIfc& connection, bool logUnknown)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    auto it = devices.find (uid);
    if (it == devices.end())
    {
        if (logUnknown)
            TL_LOG_ERROR ("Device is not attached: {:x}", uid);
        return nullptr;
    }
    auto& record = it->second;
    const uint64_t serial = serialOf (connection);
    // The test for 0 is needed: before a token is presented reporter is 0 as well, and an unlisted
    // connection would otherwise count as equal.
    if (record.connector == nullptr || serial == 0 || record.reporter != serial)
    {
        TL_LOG_ERROR ("Dropped a report for {:x} from connection {}: not the connection of its slave process", uid, fmt::ptr (&connection));
        return nullptr;
    }
    return &record;
}

void MasterProcess::reportToken (uint64_t uid, uint64_t token, MasterCommunicationIfc& connection)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    auto it = devices.find (uid);
    const uint64_t serial = serialOf (connection);
    // A record's owner is set once: a second presentation, right or wrong, changes nothing.
    if (it == devices.end() || it->second.connector == nullptr || serial == 0 || it->second.reporter != 0 || token == 0 ||
        token != it->second.connector->getReportToken())
    {
        TL_LOG_ERROR ("Dropped a report token for {:x} from connection {}: not the token of its slave process", uid,
                      fmt::ptr (&connection));
        return;
    }
    // Reports from this connection are accepted from now on; those it sent before presenting the
    // token were dropped.
    it->second.reporter = serial;
    TL_LOG_INFO ("Connection {} is the slave process of {:x}", fmt::ptr (&connection), uid);
}

// Brings a new connection up to date with the devices that are ready. Those that become ready
// later are announced by slaveProcessReady.
void MasterProcess::connected (MasterCommunicationIfc& connection)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    TL_LOG_INFO ("Connection {} connected", fmt::ptr (&connection));
    for (const auto& [uid, record] : devices)
        if (record.ready)
            connection.sendDeviceAttached (uid);
}

void MasterProcess::disconnected (MasterCommunicationIfc& connection)
{
    std::unique_ptr<MasterCommunicationIfc> doomed;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        TL_LOG_INFO ("Client (slave process or plugin) {} disconnected", fmt::ptr (&connection));
        auto it =
            std::find_if (connections.begin(), connections.end(), [&] (const Connection& c) { return c.connection.get() == &connection; });
        // A loss reported again for the same connection ends here.
        if (it == connections.end())
            return;
        doomed = std::move (it->connection);
        connections.erase (it);
    }
    // The caller is still inside this connection's code: destroy it once the call has returned.
    auto holder = std::make_shared<std::unique_ptr<MasterCommunicationIfc>> (std::move (doomed));
    // The shared holder makes the lambda copyable, which a std::function requires and a captured
    // unique_ptr would prevent.
    juce::MessageManager::callAsync ([holder] { holder->reset(); });
}

void MasterProcess::slaveProcessReady (uint64_t uid, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Slave process ready for device: {:x}", uid);
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* record = acceptReport (uid, connection);
        if (record == nullptr)
            return;
        // From here on the device appears in device lists and is announced to new connections.
        record->ready = true;
    }
    forEachConnection ([uid] (MasterCommunicationIfc* c) { c->sendDeviceAttached (uid); });
    updateConnectedDevices();
}

// The list is copied under the lock and sent after it. Devices whose slave is not ready are left
// out, and an empty list is sent too.
void MasterProcess::getDeviceList (MasterCommunicationIfc& connection)
{
    std::vector<DeviceDescription> list;
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        for (const auto& [uid, record] : devices)
        {
            if (!record.ready)
                continue;
            DeviceDescription d;
            d.uid = uid;
            d.productId = record.productId;
            d.name = deviceNames[uid].toStdString();
            d.tandemlinkProtocolVersion = record.tandemlinkProtocolVersion;
            d.numberOfAsyncClients = record.numberOfAsyncClients;
            d.numberOfAudioClients = record.numberOfAudioClients;
            list.push_back (std::move (d));
        }
    }
    TL_LOG_INFO ("Sending device list to client {}", fmt::ptr (&connection));
    for (const auto& d : list)
        TL_LOG_INFO ("{}", toLogString (d));
    connection.sendDeviceList (list);
}

// Any connection may ask, so there is no acceptReport here. The answer starts as a refusal and is
// sent in every case; a device detached between the two lookups also gives a refusal.
void MasterProcess::deviceConnectionRequest (uint64_t uid, MasterCommunicationIfc& connection)
{
    auto data = DeviceConnectionData::refused();
    if (!isAttached (uid))
        TL_LOG_ERROR ("The requested device {} is not attached", uid);
    else if (const auto base = getBasePort (uid); !base.has_value())
        TL_LOG_ERROR ("Could not allocate BasePort for device {}.", uid);
    else
    {
        // With base 5010 the three ports are 5010, 5011 and 5012.
        data.pluginAsyncPort = *base;
        data.audioPort = *base + 1;
        data.rpcAsyncPort = *base + 2;
        data.audioStreamId = makeAudioStreamId (uid);
    }
    TL_LOG_INFO ("Sending device connection response: {} to {}", toString (data), fmt::ptr (&connection));
    connection.sendDeviceConnectionResponse (data);
}

void MasterProcess::numberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Updated number of clients for UID={:x}. Async={}, Audio={}", uid, asyncClients, audioClients);
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* record = acceptReport (uid, connection);
        if (record == nullptr)
            return;
        // Compares with the old count, so it must come before the assignments. Going from 0 to 2
        // audio clients sends an event, 2 to 3 does not, and a later 0 to 1 sends one again.
        if (record->numberOfAudioClients == 0 && audioClients != 0 && usageEventsEnabled)
        {
            usageEventSender->send (buildUsageEventKeys (usageEventSender->getHostIdentifier()));
            TL_LOG_INFO ("Sent plugin started event.");
        }
        record->numberOfAsyncClients = asyncClients;
        record->numberOfAudioClients = audioClients;
    }
    forEachConnection ([uid] (MasterCommunicationIfc* c) { c->sendDeviceDescriptionUpdated (uid); });
    updateConnectedDevices();
}

void MasterProcess::tandemlinkProtocolVersion (uint64_t uid, uint16_t version, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Received tandemlink protocol version {} for {:x}", version, uid);
    std::lock_guard<std::recursive_mutex> lock (mutex);
    // Not announced to the connections; the value goes out with the next device list.
    if (auto* record = acceptReport (uid, connection))
        record->tandemlinkProtocolVersion = version;
}

void MasterProcess::deviceOsVersion (uint64_t uid, const std::string& text, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Received OS version {} for {:x}", text, uid);
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* record = acceptReport (uid, connection);
        if (record == nullptr)
            return;
        // The length is taken from the limited text, not from the received one, so the conversion
        // reads only what limitText returned.
        const auto safe = IpcMessageConnection::limitText (text);
        record->osVersion = juce::String::fromUTF8 (safe.data(), (int) safe.size());
    }
    updateConnectedDevices();
}

void MasterProcess::deviceName (uint64_t uid, const std::string& name, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Received device name \"{}\" for {:x}", name, uid);
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        if (acceptReport (uid, connection) == nullptr)
            return;
        const auto safe = IpcMessageConnection::limitText (name);
        // Kept outside the record, so the name is still there after the slave restarts.
        deviceNames[uid] = juce::String::fromUTF8 (safe.data(), (int) safe.size());
    }
    updateConnectedDevices();
    forEachConnection ([uid] (MasterCommunicationIfc* c) { c->sendDeviceDescriptionUpdated (uid); });
}

void MasterProcess::heartbeat (uint64_t uid, MasterCommunicationIfc& connection)
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    // A heartbeat for a uid already removed is ignored without a log line. acceptReport has
    // checked that there is a connector, and the lock keeps it alive during the call.
    if (auto* record = acceptReport (uid, connection, false))
        record->connector->heartbeat();
}

void MasterProcess::slaveProcessStatus (uint64_t uid, uint32_t status, MasterCommunicationIfc& connection)
{
    TL_LOG_INFO ("Received slave process status \"{}\" for {:x}", toString ((SlaveProcessStatus) status), uid);
    {
        std::lock_guard<std::recursive_mutex> lock (mutex);
        auto* record = acceptReport (uid, connection);
        if (record == nullptr)
            return;
        // Stays until the slave reports another status or the record is replaced. A value without
        // its own case in updateConnectedDevices is shown by readiness and audio clients.
        record->status = (SlaveProcessStatus) status;
    }
    updateConnectedDevices();
}

void MasterProcess::onPreferencesChanged()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    const int newSize = preferences->getTandemlinkBufferSize();
    // Any preference may have changed, so each value is compared with the stored one and unrelated
    // changes send nothing. Slaves started later get the new size when their connector is created.
    if (newSize != bufferSize)
    {
        TL_LOG_INFO ("New buffer size notification: {}", newSize);
        bufferSize = newSize;
        forEachConnection ([newSize] (MasterCommunicationIfc* c) { c->sendBufferSize ((uint32_t) newSize); });
    }
    const bool check = preferences->getCheckForUpdates();
    if (check != usageEventsEnabled)
    {
        // Sent for both directions, so switching the setting off is itself reported, with t=0,
        // before usage events stop.
        usageEventSender->send (buildUpdateCheckKeys (usageEventSender->getHostIdentifier(), check));
        usageEventsEnabled = check;
    }
}
