// The master's device table, slave supervision and request handling, with a fake driver,
// recording connectors and recording connections.
#include "EngineTestSupport.h"

#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// Builds a master around fakes and keeps raw pointers to those it hands over, so tests can steer
// and inspect them. The master owns them: driver, factory and prefs are valid only while it lives.
struct MasterRig
{
    explicit MasterRig (bool testMode = false, std::function<void (FakeDeviceDriver&)> before = {}, std::optional<int64_t> duration = {})
    {
        auto d = std::make_unique<FakeDeviceDriver>();
        auto f = std::make_unique<RecordingConnectorFactory>();
        auto p = std::make_unique<FakePreferences>();
        driver = d.get();
        factory = f.get();
        prefs = p.get();
        // This runs before the master exists, so instruments added here are found when the master
        // lists the driver's devices at its start, not through an attach callback.
        if (before)
            before (*driver);
        // The 46000 is the number the base ports are counted from: the first device gets 46010,
        // the next 46020.
        master = std::make_unique<MasterProcess> (testMode, duration, 46000, std::move (d), listener, std::move (f), std::move (p),
                                                  std::make_unique<RecordingKeyValueSender> (events), [this] { ++quits; });
    }

    // Hands a connection to the master and then completes its handshake, in the order the master
    // expects. The returned reference points to an object the master owns, so it must not be used
    // after the connection has been lost and destroyed.
    FakeConnection& connect()
    {
        auto c = std::make_unique<FakeConnection>();
        auto* raw = c.get();
        master->onNewConnectionCreated (std::move (c));
        master->connected (*raw);
        return *raw;
    }

    /** The connection presents the token of the uid's latest connector, as that slave does. */
    void present (FakeConnection& c, uint64_t uid)
    {
        // Without a live connector nothing is presented. The token belongs to one connector, so
        // after kill() a slave has to present again, over the successor's token, before its
        // reports count.
        if (auto* connector = factory->latest (uid))
            master->reportToken (uid, connector->token, c);
    }
    FakeConnection& connectSlave (uint64_t uid)
    {
        auto& c = connect();
        present (c, uid);
        return c;
    }

    /** A slave's connector reports its end; the master removes it (and starts the next). */
    void kill (uint64_t uid)
    {
        auto* c = factory->latest (uid);
        ASSERT_NE (c, nullptr);
        const auto gone = c->gone; // a successor may take the same address
        c->die();
        // The connector's end is only queued by die(); the master removes it when the message loop
        // runs. Waiting here means callers see the restart already done.
        ASSERT_TRUE (pumpUntil ([&] { return *gone; }));
    }

    // Finds a row by its exact current name, or null. A device that has not reported a name
    // appears as "Korrim"; after a deviceName report it must be looked up under the new one.
    const ConnectedDeviceInfo* row (const juce::String& name) const
    {
        for (const auto& r : listener.rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }

    RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    FakeDeviceDriver* driver = nullptr;
    RecordingConnectorFactory* factory = nullptr;
    FakePreferences* prefs = nullptr;
    int quits = 0;
    // Declared last so that it is destroyed first: the master holds references to the listener and
    // events above and a callback that writes to quits.
    std::unique_ptr<MasterProcess> master;
};

TEST (MasterProcess, BasePortsAreTheLowestFreeAndComeBackAfterARestart)
{
    MasterRig rig (false,
                   [] (FakeDeviceDriver& d)
                   {
                       d.addDevice (0xa, 8);
                       d.addDevice (0xb, 12);
                       d.addDevice (0xc, 20);
                   });
    ASSERT_EQ (rig.factory->starts.size(), 3u);
    EXPECT_EQ (rig.factory->starts[0].basePort, 46010);
    EXPECT_EQ (rig.factory->starts[1].basePort, 46020);
    EXPECT_EQ (rig.factory->starts[2].basePort, 46030);
    EXPECT_EQ (rig.factory->starts[1].productId, 12);
    EXPECT_EQ (rig.factory->starts[1].bufferSize, 128);

    // The killed device's port 46020 is free again while 46010 and 46030 are still taken, so the
    // restart gets the same port back.
    rig.kill (0xb);
    ASSERT_EQ (rig.factory->starts.size(), 4u);
    EXPECT_EQ (rig.factory->starts[3].uid, 0xbu);
    EXPECT_EQ (rig.factory->starts[3].basePort, 46020);

    // The detach frees 46010, which is now the lowest free port, so a different device takes it
    // over although 0xb and 0xc still hold higher ones.
    rig.driver->detach (0xa);
    rig.driver->attach (0xd, 4);
    EXPECT_EQ (rig.factory->starts.back().basePort, 46010);
    EXPECT_EQ (rig.master->getBasePort (0xd).value_or (0), 46010);
}

TEST (MasterProcess, SeventeenStartsPerAttachmentThenCommunicationFault)
{
    Zandorix::LogCapture log;
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (0x1a2b, 8); });
    // One start at attachment plus sixteen restarts make seventeen; the limit is reached but not
    // yet passed, so nothing is logged so far.
    for (int i = 0; i < 16; ++i)
        rig.kill (0x1a2b);
    EXPECT_EQ (rig.factory->startsFor (0x1a2b), 17);
    EXPECT_EQ (log.count ("restarted too many times"), 0u);

    auto* last = rig.factory->latest (0x1a2b);
    last->die();
    // The seventeenth connector gets no successor, so the wait is for the factory to have no live
    // connector for this uid.
    ASSERT_TRUE (pumpUntil ([&] { return rig.factory->latest (0x1a2b) == nullptr; }));
    EXPECT_EQ (rig.factory->startsFor (0x1a2b), 17);
    EXPECT_EQ (log.count ("The slave process for 1a2b has been restarted too many times and will not be started again until the device has "
                          "been re-attached."),
               1u);
    ASSERT_NE (rig.row ("Korrim"), nullptr);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::CommunicationFault);

    auto& editor = rig.connect();
    rig.master->deviceConnectionRequest (0x1a2b, editor);
    ASSERT_EQ (editor.responses.size(), 1u);
    EXPECT_EQ (editor.responses[0], DeviceConnectionData::refused());
    // The uid is printed in decimal here, 0x1a2b = 6699, while the restart message above prints it
    // in hex. A device that has been given up holds no base port, so the request is refused.
    EXPECT_TRUE (log.contains ("Could not allocate BasePort for device 6699."));

    rig.driver->detach (0x1a2b);
    EXPECT_EQ (rig.factory->startsFor (0x1a2b), 17);
    rig.driver->attach (0x1a2b, 8);
    for (int i = 0; i < 16; ++i)
        rig.kill (0x1a2b);
    // Attaching again gives a full new allowance: 17 + 17 = 34 starts in all. The detach alone
    // starts nothing.
    EXPECT_EQ (rig.factory->startsFor (0x1a2b), 34);
}

TEST (MasterProcess, DevicesAreListedOnlyOnceReadyUnderTheirLastName)
{
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (0x1a2b, 8); });
    auto& slave = rig.connectSlave (0x1a2b);
    auto& editor = rig.connect();

    rig.master->getDeviceList (editor);
    ASSERT_EQ (editor.lists.size(), 1u);
    // The slave is connected but has not reported ready, so editors are told of no device, while
    // the status row already shows it as initializing.
    EXPECT_TRUE (editor.lists[0].empty());
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Initializing);

    // A device that is not ready already gets its ports.
    rig.master->deviceConnectionRequest (0x1a2b, editor);
    // The three ports all derive from the device's base port 46010, as base, base + 2 and base +
    // 1, and the name is built from the uid in hex.
    EXPECT_EQ (editor.responses.back(), (DeviceConnectionData { 46010, 46012, 46011, "TL0x1a2b" }));

    rig.master->slaveProcessReady (0x1a2b, slave);
    // Readiness is announced to every connection, the reporting slave's own included.
    EXPECT_EQ (editor.count ("attached"), 1);
    EXPECT_EQ (slave.count ("attached"), 1);
    rig.master->deviceName (0x1a2b, "Studio1", slave);
    rig.master->tandemlinkProtocolVersion (0x1a2b, 2, slave);
    rig.master->numberOfClients (0x1a2b, 1, 0, slave);
    rig.master->getDeviceList (editor);
    ASSERT_EQ (editor.lists.back().size(), 1u);
    // The 8 comes from the driver's product id; the name, the protocol version 2 and the counts 1
    // and 0 are those the slave has just reported.
    EXPECT_EQ (editor.lists.back()[0], (DeviceDescription { 0x1a2b, 8, "Studio1", 2, 1, 0 }));
    EXPECT_EQ (rig.row ("Studio1")->status, EngineDeviceStatus::Idle);

    // A late editor hears of every ready device right after its handshake.
    auto& late = rig.connect();
    EXPECT_EQ (late.sent, (std::vector<std::pair<std::string, uint64_t>> { { "attached", 0x1a2b } }));

    // The name survives a slave restart and a re-attachment; readiness does not.
    rig.kill (0x1a2b);
    // The restart and the re-attachment each bring a new slave that has not reported ready, so the
    // list is empty again even though the row keeps its name.
    rig.driver->detach (0x1a2b);
    rig.driver->attach (0x1a2b, 8);
    rig.master->getDeviceList (editor);
    EXPECT_TRUE (editor.lists.back().empty());
    ASSERT_NE (rig.row ("Studio1"), nullptr);
    EXPECT_EQ (rig.row ("Studio1")->status, EngineDeviceStatus::Initializing);
}

TEST (MasterProcess, StatusRowsFollowTheSlavesReports)
{
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); });
    auto& slave = rig.connectSlave (1);
    rig.master->slaveProcessReady (1, slave);
    rig.master->deviceOsVersion (1, "1.40", slave);
    struct Case
    {
        uint32_t status;
        uint16_t audioClients;
        EngineDeviceStatus row;
    };
    // Status 0 leaves the choice to the audio client count: none is idle, some is streaming. The
    // unknown code 77 behaves like 0.
    const Case cases[] = { { 0, 0, EngineDeviceStatus::Idle },
                           { 0, 2, EngineDeviceStatus::Streaming },
                           { 1, 0, EngineDeviceStatus::MeasuringLatency },
                           { 2, 0, EngineDeviceStatus::LatencyMeasurementTimeout },
                           { 3, 0, EngineDeviceStatus::LatencyMeasurementInconsistentResults },
                           { 4, 0, EngineDeviceStatus::LatencyMeasurementResultAboveLimit },
                           { 5, 0, EngineDeviceStatus::IncompatibleFirmwareVersion },
                           { 77, 2, EngineDeviceStatus::Streaming } };
    // All cases run on one rig, so each also has to replace the row state left by the one before:
    // 77 follows the firmware fault and must clear it.
    for (const auto& c : cases)
    {
        rig.master->numberOfClients (1, 0, c.audioClients, slave);
        rig.master->slaveProcessStatus (1, c.status, slave);
        ASSERT_EQ (rig.listener.rows.size(), 1u);
        EXPECT_EQ (rig.listener.rows[0].status, c.row) << c.status;
        EXPECT_EQ (rig.listener.rows[0].osVersion, "1.40");
    }
}

TEST (MasterProcess, RowsAreInNaturalCaseFreeOrder)
{
    MasterRig rig (false,
                   [] (FakeDeviceDriver& d)
                   {
                       for (uint64_t uid = 1; uid <= 4; ++uid)
                           d.addDevice (uid, 8);
                   });
    // One connection may present the tokens of several devices and then report for each of them.
    auto& slave = rig.connect();
    for (uint64_t uid = 1; uid <= 4; ++uid)
        rig.present (slave, uid);
    rig.master->deviceName (1, "studio10", slave);
    rig.master->deviceName (2, "Studio2", slave);
    rig.master->deviceName (3, "alpha", slave);
    rig.master->deviceName (4, "STUDIO1", slave);
    std::vector<juce::String> names;
    for (const auto& r : rig.listener.rows)
        names.push_back (r.name);
    // Plain text order would put "studio10" before "Studio2", and case-sensitive order would put
    // the capitals before "alpha"; this order shows neither applies.
    EXPECT_EQ (names, (std::vector<juce::String> { "alpha", "STUDIO1", "Studio2", "studio10" }));
}

TEST (MasterProcess, BufferSizeChangeReachesEveryConnectionOnce)
{
    MasterRig rig;
    auto& a = rig.connect();
    auto& b = rig.connect();
    rig.prefs->bufferSize = 256;
    rig.master->onPreferencesChanged();
    rig.master->onPreferencesChanged(); // nothing new
    // The whole list is compared, so this also proves that the second, unchanged notification sent
    // nothing.
    EXPECT_EQ (a.sent, (std::vector<std::pair<std::string, uint64_t>> { { "bufferSize", 256 } }));
    EXPECT_EQ (b.count ("bufferSize"), 1);
    EXPECT_TRUE (rig.events.empty());
}

TEST (MasterProcess, UsageEventsOnFirstAudioClientAndOnTheUpdateCheckSetting)
{
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); });
    auto& slave = rig.connectSlave (1);
    rig.master->numberOfClients (1, 1, 1, slave);
    // The last count is the audio clients. Going from none to one sends an event; going from one
    // to two does not, so a single event is expected.
    rig.master->numberOfClients (1, 1, 2, slave);
    ASSERT_EQ (rig.events.size(), 1u);
    EXPECT_EQ (rig.events[0],
               (KeyValueSender::Keys { { "a", "tl" }, { "h", hashedHostIdentifier ("machine-guid") }, { "v", "2.0.47.1" } }));
    // Sixteen hex digits are the first 8 bytes of the SHA-256 digest; an empty identifier is not
    // hashed but gives "na".
    EXPECT_EQ (rig.events[0].at ("h").size(), 16u);

    rig.prefs->checkForUpdates = false;
    // Switching the update check off is itself reported once, with t as "0", even though the
    // setting is already off by then.
    rig.master->onPreferencesChanged();
    ASSERT_EQ (rig.events.size(), 2u);
    EXPECT_EQ (rig.events[1].at ("t"), "0");
    // Dropping to zero first makes the next report a first audio client again, the same transition
    // that sent the event above.
    rig.master->numberOfClients (1, 0, 0, slave);
    rig.master->numberOfClients (1, 0, 1, slave);
    EXPECT_EQ (rig.events.size(), 2u) << "no plug-in event while update checks are off";
    EXPECT_EQ (hashedHostIdentifier (""), "na");
    // SHA-256 of "abc" begins ba7816bf8f01cfea.
    EXPECT_EQ (hashedHostIdentifier ("abc"), "ba7816bf8f01cfea");
}

TEST (MasterProcess, DetachRemovesTheRowAndTellsEveryConnection)
{
    Zandorix::LogCapture log;
    MasterRig rig (false,
                   [] (FakeDeviceDriver& d)
                   {
                       d.addDevice (1, 8);
                       d.addDevice (2, 4);
                   });
    auto& editor = rig.connect();
    rig.driver->detach (1);
    // The detach is announced although this device never became ready and so was never announced
    // as attached.
    EXPECT_EQ (editor.count ("detached"), 1);
    EXPECT_EQ (rig.listener.rows.size(), 1u);
    EXPECT_FALSE (rig.master->isAttached (1));
    // Only the connector of device 2 is left: the detach destroyed the other.
    EXPECT_EQ (*rig.factory->alive, 1);

    // Reports and requests for a uid that is gone are logged, and a request is still answered,
    // with a refusal.
    rig.master->slaveProcessReady (1, editor);
    EXPECT_TRUE (log.contains ("Device is not attached: 1"));
    rig.master->deviceConnectionRequest (1, editor);
    EXPECT_TRUE (log.contains ("The requested device 1 is not attached"));
    EXPECT_EQ (editor.responses.back(), DeviceConnectionData::refused());

    // The fake hands out handles counting up from 1, so 999 belongs to no device.
    rig.master->onDeviceDetached (reinterpret_cast<void*> (999)); // unknown handle: nothing
    EXPECT_EQ (rig.listener.rows.size(), 1u);
}

TEST (MasterProcess, ReportsCountOnlyFromTheSlavesOwnConnection)
{
    Zandorix::LogCapture log;
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); });
    auto& slave = rig.connectSlave (1);
    auto& intruder = rig.connect();

    rig.master->heartbeat (1, slave);
    EXPECT_EQ (rig.factory->latest (1)->heartbeats, 1);
    // Seven reports follow from a connection that never presented the token, each refused with one
    // log line. The row keeps the name "Korrim", so the false name was dropped too.
    rig.master->slaveProcessReady (1, intruder);
    rig.master->heartbeat (1, intruder);
    rig.master->deviceName (1, "Fake", intruder);
    rig.master->numberOfClients (1, 5, 5, intruder);
    rig.master->slaveProcessStatus (1, 5, intruder);
    rig.master->deviceOsVersion (1, "6.66", intruder);
    rig.master->tandemlinkProtocolVersion (1, 9, intruder);
    EXPECT_EQ (rig.factory->latest (1)->heartbeats, 1) << "a peer cannot keep a hung slave alive";
    EXPECT_EQ (log.count ("not the connection of its slave process"), 7u);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Initializing) << "nor fake its readiness";
    EXPECT_EQ (intruder.count ("attached"), 0);

    // A restarted slave comes over a new connection: its reports count again.
    rig.kill (1);
    // Ownership does not pass to the successor by itself: the new connection has to present the
    // new connector's token.
    auto& restarted = rig.connectSlave (1);
    rig.master->slaveProcessReady (1, restarted);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Idle);
}

// After a restart a local peer that reports first, or presents a wrong or an old token, owns
// nothing: the real slave presents its token after it and keeps its row and its life.
TEST (MasterProcess, ReportOwnershipGoesByTheTokenNotByWhoReportsFirst)
{
    Zandorix::LogCapture log;
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); });
    rig.connectSlave (1);
    const uint64_t oldToken = rig.factory->latest (1)->token;
    rig.kill (1);
    auto* connector = rig.factory->latest (1);
    ASSERT_NE (connector->token, oldToken);

    auto& peer = rig.connect();
    rig.master->heartbeat (1, peer);
    rig.master->slaveProcessReady (1, peer);
    rig.master->slaveProcessStatus (1, 2, peer);
    // Zero, the token of the killed connector and the current token with one bit flipped are each
    // refused, with one log line per attempt.
    for (uint64_t token : { uint64_t (0), oldToken, connector->token ^ 1 })
        rig.master->reportToken (1, token, peer);
    EXPECT_EQ (log.count ("not the token of its slave process"), 3u);
    rig.master->heartbeat (1, peer);
    // The three reports before the tokens and this heartbeat make four: a refused token gains the
    // peer nothing.
    EXPECT_EQ (log.count ("not the connection of its slave process"), 4u);
    EXPECT_EQ (connector->heartbeats, 0);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Initializing);

    auto& slave = rig.connect();
    rig.master->reportToken (1, connector->token, slave);
    EXPECT_TRUE (log.contains ("is the slave process of 1"));
    rig.master->heartbeat (1, slave);
    rig.master->slaveProcessReady (1, slave);
    EXPECT_EQ (connector->heartbeats, 1);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Idle);
    EXPECT_FALSE (*connector->gone);
    // Now the token is taken: presenting it again elsewhere changes nothing.
    rig.master->reportToken (1, connector->token, peer);
    // Had this report counted, the row would show a latency measurement time-out instead of idle.
    rig.master->slaveProcessStatus (1, 2, peer);
    EXPECT_EQ (rig.row ("Korrim")->status, EngineDeviceStatus::Idle);
    // The first holder keeps its ownership after the repeated presentation, so its heartbeat still
    // reaches the connector.
    rig.master->heartbeat (1, slave);
    EXPECT_EQ (connector->heartbeats, 2);
}

TEST (MasterProcess, ADeadConnectorQueuedBeforeADetachTouchesNothing)
{
    MasterRig rig (false, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); });
    auto* first = rig.factory->latest (1);
    rig.master->sourceUpdated (*first); // the end is queued, its removal not yet run
    rig.driver->detach (1);             // destroys the connector
    rig.driver->attach (1, 8);          // a new record with a new connector for the same uid
    auto* second = rig.factory->latest (1);
    ASSERT_NE (second, nullptr); // may well live at the address of the first one
    // Called directly to work off the queued end now; the pump after it runs whatever message is
    // still waiting. Going by the connector's address alone could remove the new one.
    rig.master->processDeadConnectors();
    pump (50);
    EXPECT_EQ (rig.factory->latest (1), second) << "the newer record keeps its connector";
    // Two starts, one for each attachment: the stale end caused no restart.
    EXPECT_EQ (rig.factory->startsFor (1), 2);
    EXPECT_EQ (rig.master->getBasePort (1).value_or (0), 46010);
}

TEST (MasterProcess, ALostConnectionIsDestroyedAfterItsCallbackReturns)
{
    MasterRig rig;
    // The flag is shared so that it can still be read once the connection itself is gone.
    auto destroyed = std::make_shared<bool> (false);
    auto c = std::make_unique<FakeConnection> (destroyed);
    auto* raw = c.get();
    rig.master->onNewConnectionCreated (std::move (c));
    EXPECT_EQ (raw->owner, rig.master.get());
    rig.master->disconnected (*raw);
    // The callback is given the connection itself, so destroying it inside would free an object
    // still in use by its caller. It leaves the master's count at once and is destroyed later from
    // the message loop.
    EXPECT_FALSE (*destroyed);
    EXPECT_EQ (rig.master->getNumConnections(), 0u);
    pumpUntil ([&] { return *destroyed; });
    EXPECT_TRUE (*destroyed);
}

TEST (MasterProcess, TestModeQuitsWithoutDevicesAndAfterTheLastSlave)
{
    {
        MasterRig rig (true);
        // The quit callback already runs while the master is being constructed, which works
        // because quits is initialised before the rig's constructor body.
        EXPECT_EQ (rig.quits, 1);
    }
    MasterRig rig (
        true, [] (FakeDeviceDriver& d) { d.addDevice (1, 8); }, 60);
    EXPECT_EQ (rig.quits, 0);
    EXPECT_TRUE (rig.factory->starts[0].testMode);
    EXPECT_EQ (rig.factory->starts[0].testDuration.value_or (0), 60);
    rig.driver->attach (2, 8); // ignored in test mode
    EXPECT_EQ (rig.factory->starts.size(), 1u);
    rig.factory->latest (1)->die();
    // The quit comes through the message loop after the connector's end is handled, so the test
    // has to pump for it.
    pumpUntil ([&] { return rig.quits == 1; });
    EXPECT_EQ (rig.quits, 1);
    EXPECT_EQ (rig.factory->starts.size(), 1u) << "no restart in test mode";
}

TEST (MasterProcess, DriverInitialisationFailureAndRestart)
{
    auto d = std::make_unique<FakeDeviceDriver>();
    d->initResult = false;
    RecordingMasterListener listener;
    std::vector<KeyValueSender::Keys> events;
    // The constructor itself throws when the driver's init() returns false, so no master exists
    // that would have to be shut down.
    EXPECT_THROW (MasterProcess (false, {}, 46000, std::move (d), listener, std::make_unique<RecordingConnectorFactory>(),
                                 std::make_unique<FakePreferences>(), std::make_unique<RecordingKeyValueSender> (events), [] {}),
                  MasterProcess::InitDriverException);
    EXPECT_STREQ (MasterProcess::InitDriverException().what(), "Failed to initialize driver");

    MasterRig rig;
    auto& a = rig.connect();
    auto& b = rig.connect();
    rig.master->restartStreamingLibrary();
    EXPECT_EQ (rig.driver->deinits, 1);
    // One init at construction and one for the restart, with one deinit between them; every open
    // connection is disconnected once along the way.
    EXPECT_EQ (rig.driver->inits, 2);
    EXPECT_EQ (a.disconnects, 1);
    EXPECT_EQ (b.disconnects, 1);
    rig.driver->initResult = false;
    // A failed init throws here too, so a caller of the restart has to be ready for the same
    // exception as at construction.
    EXPECT_THROW (rig.master->restartStreamingLibrary(), MasterProcess::InitDriverException);
}
} // namespace
