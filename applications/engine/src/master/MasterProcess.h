#pragma once
// The master role: the table of attached instruments, one slave process per instrument with its
// base port, the message connections of editors and slaves, and the answers to what arrives on
// them.
#include "app/DeviceModels.h"
#include "driver/DeviceDriverIfc.h"
#include "master/KeyValueSender.h"
#include "master/MasterCommunicationIfc.h"
#include "master/MasterSlaveConnectionServer.h"
#include "master/SlaveProcessConnector.h"

#include "zandorix/GlobalPreferencesIfc.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

class MasterProcess : public DeviceDriverIfc::Client,
                      public MasterCommunicationIfc::Owner,
                      public MasterSlaveConnectionServer::Listener,
                      public SafeChangeListener,
                      private juce::AsyncUpdater,
                      public GlobalPreferencesIfc::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onConnectedDevicesChanged (const std::vector<ConnectedDeviceInfo>& rows) = 0;
    };

    class InitDriverException : public std::exception
    {
    public:
        const char* what() const noexcept override { return "Failed to initialize driver"; }
    };

    /** Starts per attachment of an instrument. */
    static constexpr int kMaxStartsPerAttachment = 17;
    /** How long the master, as it ends, waits for its slaves to end. */
    static constexpr int slaveEndWaitMs = 3000;

    /** requestQuit ends the application (the framework's quit when empty). Throws
        InitDriverException when the driver cannot be initialised. */
    MasterProcess (bool testMode, const std::optional<int64_t>& testDuration, int serverPort, std::unique_ptr<DeviceDriverIfc> driver,
                   Listener& listener, std::unique_ptr<SlaveProcessConnectorFactoryIfc> connectorFactory,
                   std::unique_ptr<GlobalPreferencesIfc> preferences, std::unique_ptr<KeyValueSender> usageEventSender,
                   std::function<void()> requestQuit = {});
    ~MasterProcess() override;

    /** After sleep: the driver again, every connection dropped. Throws InitDriverException. */
    void restartStreamingLibrary();

    // DeviceDriverIfc::Client
    void onIoBufferSwitch (uint32_t, uint32_t, void* const*, uint32_t, void* const*, uint64_t, DeviceDriverIfc::DataBlock*,
                           DeviceDriverIfc::DataBlock*) override
    {
    }
    void onDeviceAttached (DeviceDriverIfc::DeviceHandle device) override;
    void onDeviceDetached (DeviceDriverIfc::DeviceHandle device) override;
    void onUsbMessage (DeviceDriverIfc::DeviceHandle, uint32_t) override {}
    void onAsyncReadCompletion (void*, DeviceDriverResult, uint32_t) override {}
    void onAsyncWriteCompletion (uint64_t, DeviceDriverResult, uint32_t) override {}

    // MasterCommunicationIfc::Owner
    void connected (MasterCommunicationIfc& connection) override;
    void disconnected (MasterCommunicationIfc& connection) override;
    void slaveProcessReady (uint64_t uid, MasterCommunicationIfc& connection) override;
    void getDeviceList (MasterCommunicationIfc& connection) override;
    void deviceConnectionRequest (uint64_t uid, MasterCommunicationIfc& connection) override;
    void numberOfClients (uint64_t uid, uint16_t asyncClients, uint16_t audioClients, MasterCommunicationIfc& connection) override;
    void tandemlinkProtocolVersion (uint64_t uid, uint16_t version, MasterCommunicationIfc& connection) override;
    void deviceOsVersion (uint64_t uid, const std::string& text, MasterCommunicationIfc& connection) override;
    void deviceName (uint64_t uid, const std::string& name, MasterCommunicationIfc& connection) override;
    void heartbeat (uint64_t uid, MasterCommunicationIfc& connection) override;
    void slaveProcessStatus (uint64_t uid, uint32_t status, MasterCommunicationIfc& connection) override;
    void reportToken (uint64_t uid, uint64_t token, MasterCommunicationIfc& connection) override;

    // MasterSlaveConnectionServer::Listener (server thread)
    void onNewConnectionCreated (std::unique_ptr<MasterCommunicationIfc> connection) override;

    // SafeChangeListener
    void sourceUpdated (SafeChangeBroadcaster& source) override;

    // GlobalPreferencesIfc::Listener
    void onPreferencesChanged() override;

    std::optional<int> getBasePort (uint64_t uid);
    bool isAttached (uint64_t uid);
    void forEachConnection (const std::function<void (MasterCommunicationIfc*)>& f);
    size_t getNumConnections();

    /** Runs the queued removal of dead connectors now (tests; normally asynchronous). */
    void processDeadConnectors() { handleUpdateNowIfNeeded(); }

private:
    struct DeviceRecord
    {
        uint16_t productId = 0;
        bool ready = false;
        juce::String osVersion;
        uint16_t tandemlinkProtocolVersion = 0;
        uint16_t numberOfAsyncClients = 0;
        uint16_t numberOfAudioClients = 0;
        std::unique_ptr<SlaveProcessConnectorIfc> connector;
        SlaveProcessStatus status = SlaveProcessStatus::Normal;
        /** Identity of this record's connector, never reused. */
        uint64_t connectorSerial = 0;
        /** The connection that presented the connector's token: the only one whose reports count
            for this record (0: none yet). */
        uint64_t reporter = 0;
    };

    struct Connection
    {
        std::unique_ptr<MasterCommunicationIfc> connection;
        uint64_t serial = 0;
    };

    struct DeadConnector
    {
        uint64_t uid = 0;
        uint64_t connectorSerial = 0;
    };

    void handleAsyncUpdate() override;
    void queryDevices();
    void updateConnectedDevices();
    int chooseBasePort() const;
    uint64_t serialOf (MasterCommunicationIfc& connection);
    /** The record a slave report may change, or null (with a log line) when the uid is unknown or
        the report comes from another connection than the one that presented the slave's token. */
    DeviceRecord* acceptReport (uint64_t uid, MasterCommunicationIfc& connection, bool logUnknown = true);
    void quit();
    /** Drops the record's connector from the end reports' table, before the record goes. */
    void forgetConnector (const DeviceRecord& record);

    int bufferSize = 0;
    std::set<int> usedBasePorts;
    std::vector<Connection> connections;
    std::recursive_mutex mutex;
    std::unordered_map<DeviceDriverIfc::DeviceHandle, uint64_t> uidByHandle;
    std::unordered_map<uint64_t, DeviceRecord> devices;
    std::unordered_map<uint64_t, juce::String> deviceNames;
    std::unordered_map<DeviceDriverIfc::DeviceHandle, uint16_t> startCounts;
    // The end reports: taken alone or inside `mutex`, never the other way round, as a connector
    // reports its end with its listener lock held. Which record each live connector is, and the ends
    // reported and not yet handled.
    std::mutex endsLock;
    std::unordered_map<const SafeChangeBroadcaster*, DeadConnector> connectorIds;
    std::vector<DeadConnector> deadConnectors;
    std::unique_ptr<GlobalPreferencesIfc> preferences;
    const bool testMode;
    const std::optional<int64_t> testDuration;
    const int serverPort;
    std::unique_ptr<DeviceDriverIfc> driver;
    Listener& listener;
    std::unique_ptr<SlaveProcessConnectorFactoryIfc> connectorFactory;
    std::unique_ptr<KeyValueSender> usageEventSender;
    bool usageEventsEnabled = false;
    std::function<void()> requestQuit;
    uint64_t nextSerial = 1;
};
