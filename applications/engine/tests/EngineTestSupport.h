#pragma once
// Fakes and helpers for the engine's tests: the message thread, a recording socket connection, a
// driver with instruments to attach and detach, connectors that die when told, recording message
// connections and preferences that can be changed.
#include "FakeDeviceDriver.h"
#include "driver/DeviceDriverIfc.h"
#include "master/MasterCommunicationIfc.h"
#include "master/MasterProcess.h"
#include "master/SlaveProcessConnector.h"

#include "ipc/ZandorixInterProcessConnection.h"
#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace enginetest
{
/** Runs the message loop until the predicate holds or the time is up; returns the predicate. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);
/** Runs the message loop for a while. */
void pump (int ms);

/** A socket connection that records what is sent and can be made to fail. */
class RecordingSocketConnection : public IpcSocketConnectionIfc
{
public:
    void setClient (Client* c) override { client = c; }
    bool sendMessage (const ZandorixIpcMessages::Bytes& payload) override
    {
        if (failSends)
            return false;
        sent.push_back (payload);
        return true;
    }
    bool connectToSocket (const std::string&, int, int) override { return connectResult; }
    void disconnect() override { ++disconnects; }
    bool isConnected() const override { return true; }

    Client* client = nullptr;
    bool failSends = false;
    bool connectResult = true;
    int disconnects = 0;
    std::vector<ZandorixIpcMessages::Bytes> sent;
};

/** A connector that starts nothing; die() reports the end of its slave. */
class FakeConnector : public SlaveProcessConnectorIfc
{
public:
    FakeConnector (uint64_t uid, int basePort, std::shared_ptr<int> alive) : uid (uid), basePort (basePort), alive (std::move (alive))
    {
        ++*this->alive;
    }
    ~FakeConnector() override
    {
        --*alive;
        *gone = true;
    }
    void startProcess() override {}
    uint64_t getUid() const override { return uid; }
    int getBasePort() const override { return basePort; }
    void heartbeat() override { ++heartbeats; }
    uint64_t getReportToken() const override { return token; }
    void die() { sendChangeMessage(); }

    const uint64_t uid;
    const int basePort;
    /** Unlike any connector's before. */
    const uint64_t token = 0x70CE000000000000ull + (uint64_t) ++made();
    int heartbeats = 0;
    std::shared_ptr<int> alive;
    std::shared_ptr<bool> gone = std::make_shared<bool> (false);

private:
    static int& made()
    {
        static int n = 0;
        return n;
    }
};

/** Records every connector it makes, in order. */
class RecordingConnectorFactory : public SlaveProcessConnectorFactoryIfc
{
public:
    struct Start
    {
        uint64_t uid;
        int productId;
        int bufferSize;
        int basePort;
        bool testMode;
        std::optional<int64_t> testDuration;
        FakeConnector* connector;
        std::shared_ptr<bool> gone;
    };

    std::unique_ptr<SlaveProcessConnectorIfc> createSlaveProcessConnector (uint64_t uid, int productId, int bufferSize, int basePort,
                                                                           bool testMode,
                                                                           const std::optional<int64_t>& testDuration) override;

    /** The connector alive for a uid (the latest started), or null. */
    FakeConnector* latest (uint64_t uid) const;
    int startsFor (uint64_t uid) const;

    std::vector<Start> starts;
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};

/** A master-side message connection that records what the master sends. */
class FakeConnection : public MasterCommunicationIfc
{
public:
    explicit FakeConnection (std::shared_ptr<bool> destroyed = nullptr) : destroyed (std::move (destroyed)) {}
    ~FakeConnection() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void setOwner (Owner* o) override { owner = o; }
    void disconnect() override { ++disconnects; }
    bool sendDeviceAttached (uint64_t uid) override { return record ("attached", uid); }
    bool sendDeviceDetached (uint64_t uid) override { return record ("detached", uid); }
    bool sendDeviceDescriptionUpdated (uint64_t uid) override { return record ("updated", uid); }
    bool sendBufferSize (uint32_t size) override { return record ("bufferSize", size); }
    bool sendDeviceList (const std::vector<DeviceDescription>& d) override
    {
        lists.push_back (d);
        return record ("list", d.size());
    }
    bool sendDeviceConnectionResponse (const DeviceConnectionData& d) override
    {
        responses.push_back (d);
        return record ("response", 0);
    }
    int count (const std::string& what) const;

    Owner* owner = nullptr;
    int disconnects = 0;
    std::vector<std::pair<std::string, uint64_t>> sent;
    std::vector<std::vector<DeviceDescription>> lists;
    std::vector<DeviceConnectionData> responses;
    std::shared_ptr<bool> destroyed;

private:
    bool record (const std::string& what, uint64_t v)
    {
        sent.emplace_back (what, v);
        return true;
    }
};

/** Preferences whose values tests change; onPreferencesChanged is called by the test. */
class FakePreferences : public GlobalPreferencesIfc
{
public:
    void addListener (Listener* l) override { listener = l; }
    void removeListener (Listener* l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    void reload() override { ++reloads; }
    int getTandemlinkBufferSize() override { return bufferSize; }
    void setTandemlinkBufferSize (int f) override { bufferSize = f; }
    int getTandemlinkBufferSafetyMargin() override { return 100; }
    void setTandemlinkBufferSafetyMargin (int) override {}
    int getUiScaleFactor() override { return 100; }
    void setUiScaleFactor (int) override {}
    bool getTooltipsEnabled() override { return false; }
    void setTooltipsEnabled (bool) override {}
    bool getSidebarAttached() override { return false; }
    void setSidebarAttached (bool) override {}
    bool getSliderMouseWheel() override { return false; }
    void setSliderMouseWheel (bool) override {}
    juce::Value& getSliderMouseWheelValue() override { return value; }
    int getThemeIndex() override { return 0; }
    void setThemeIndex (int) override {}
    bool getShowWelcomeScreen() override { return false; }
    void setShowWelcomeScreen (bool) override {}
    void setIsShowingWelcomeScreen (bool) override {}
    bool getIsShowingWelcomeScreen() override { return false; }
    bool getBufferSizeNotificationDismissed() override { return false; }
    void setBufferSizeNotificationDismissed (bool) override {}
    bool getWindowsPowerPlanNotificationDismissed() override { return false; }
    void setWindowsPowerPlanNotificationDismissed (bool) override {}
    bool getFeatureToggleTotalRecall() override { return false; }
    void resetDismissedNotifications() override {}
    juce::String getServerIpAddress() override { return "127.0.0.1"; }
    juce::String getAudioCaptureFolder() override { return {}; }
    void setAudioCaptureFolder (const juce::String&) override {}
    bool getCheckForUpdates() override { return checkForUpdates; }
    void setCheckForUpdates (bool c) override { checkForUpdates = c; }
    bool getAutoStartEngine() override { return true; }
    void setAutoStartEngine (bool) override {}
    juce::String getLogLevel() override { return "off"; }
    void setLogLevel (const juce::String&) override {}
    int getLogNumFiles() override { return 10; }
    void setLogNumFiles (int) override {}
    int getLogFileSize() override { return 10485760; }
    void setLogFileSize (int) override {}
    juce::String getLogFlushLevel() override { return "warn"; }
    void setLogFlushLevel (const juce::String&) override {}
    bool getOSUpgradeNeedsConfirm() override { return true; }
    void setOSUpgradeNeedsConfirm (bool) override {}

    Listener* listener = nullptr;
    int bufferSize = 128;
    bool checkForUpdates = true;
    int reloads = 0;
    juce::Value value;
};

class RecordingKeyValueSender : public KeyValueSender
{
public:
    explicit RecordingKeyValueSender (std::vector<Keys>& sink) : sink (sink) {}
    void startThread() override {}
    void stop() override {}
    void send (const Keys& keys) override { sink.push_back (keys); }
    std::string getHostIdentifier() override { return "machine-guid"; }

private:
    std::vector<Keys>& sink;
};

class RecordingMasterListener : public MasterProcess::Listener
{
public:
    void onConnectedDevicesChanged (const std::vector<ConnectedDeviceInfo>& r) override
    {
        rows = r;
        ++calls;
    }
    std::vector<ConnectedDeviceInfo> rows;
    int calls = 0;
};
} // namespace enginetest
