/*
 * Drives RemoteIpcMessageConnection through its hello, notices, requests, time-outs and
 * reconnects. A FakeEngineMaster plays the engine in the fixture tests, while the framing test
 * uses a bare listening socket to send headers the master would not. Recorders write each callback
 * into a shared EventLog, so the order across listeners can be compared as well as the content.
 * States are checked by number: 0 is not connected, 2 is usable, and 3 follows a hello of another
 * version. Callbacks arrive while the test thread goes on, so results are awaited with waitUntil.
 */
#include "ipc/RemoteIpcMessageConnection.h"
#include "support/FakeEngineMaster.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace tltest;
using namespace ZandorixIpcMessages;

namespace
{
// One callback as seen by one listener. Comparing all three fields lets a whole sequence be
// checked at once, including who was told first.
struct Event
{
    std::string what;
    uint64_t value;
    int listener;
    bool operator== (const Event& o) const { return what == o.what && value == o.value && listener == o.listener; }
};

// Shared by several recorders, so the position of an entry gives the order of calls across
// listeners, not just within one.
struct EventLog
{
    std::mutex lock;
    std::vector<Event> events;
    void add (Event e)
    {
        std::lock_guard<std::mutex> l (lock);
        events.push_back (std::move (e));
    }
    // Returns a copy, so a test can compare or index it while further events are being added.
    std::vector<Event> get()
    {
        std::lock_guard<std::mutex> l (lock);
        return events;
    }
    size_t size() { return get().size(); }
};

struct Recorder : RemoteIpcMessageConnectionIfc::Listener
{
    Recorder (EventLog& l, int i) : log (l), id (i) {}
    void deviceAttached (uint64_t uid) override { log.add ({ "attached", uid, id }); }
    void deviceDetached (uint64_t uid) override { log.add ({ "detached", uid, id }); }
    void deviceDescriptionUpdated (uint64_t uid) override { log.add ({ "described", uid, id }); }
    void bufferSizeChanged (uint32_t f) override { log.add ({ "buffer", f, id }); }
    // The outcome of the hello is kept as the value: 1 for a usable engine, 0 for one of another
    // version.
    void connected (bool ok) override { log.add ({ "connected", ok ? 1u : 0u, id }); }
    void disconnected() override { log.add ({ "disconnected", 0, id }); }
    EventLog& log;
    int id;
};

class MessageConnectionTest : public ::testing::Test
{
protected:
    // Reserves a port without starting the master, so each test can set the hello version or the
    // replies before anyone connects.
    MessageConnectionTest() : master (findFreePortBlock (1)) {}

    // The connection returned holds a reference to failedAttempts, so it must not outlive the
    // fixture. The tests keep it in a local variable, which is gone before the fixture's members
    // are.
    std::unique_ptr<RemoteIpcMessageConnection> makeConnection (int responseTimeoutMs = 400)
    {
        RemoteIpcMessageConnection::Timing t;
        t.port = master.getPort();
        t.responseTimeoutMs = responseTimeoutMs;
        return std::make_unique<RemoteIpcMessageConnection> (std::make_unique<AttemptCountingConnection> (failedAttempts), t);
    }

    /** The message connection's socket, counting the connection attempts that failed. It holds the
        socket rather than deriving from it, so that the socket's reader ends before anything of the
        type it calls through goes. */
    struct AttemptCountingConnection : IpcSocketConnectionIfc
    {
        explicit AttemptCountingConnection (std::atomic<int>& f) : failed (f) {}
        void setClient (Client* client) override { socket.setClient (client); }
        bool sendMessage (const Bytes& payload) override { return socket.sendMessage (payload); }
        bool connectToSocket (const std::string& host, int port, int timeoutMs) override
        {
            const bool ok = socket.connectToSocket (host, port, timeoutMs);
            // Successful attempts are not counted, so an unchanged number between two moments
            // means that no retry failed in between.
            if (!ok)
                ++failed;
            return ok;
        }
        void disconnect() override { socket.disconnect(); }
        bool isConnected() const override { return socket.isConnected(); }
        std::atomic<int>& failed;
        ZandorixInterProcessConnection socket;
    };

    std::atomic<int> failedAttempts { 0 };

    FakeEngineMaster master;
    EventLog events;
    // Both hold a reference to events, which is therefore declared before them.
    Recorder a { events, 1 }, b { events, 2 };
};
} // namespace

TEST_F (MessageConnectionTest, NoticesReachEveryListenerOnceLastRegisteredFirst)
{
    ASSERT_TRUE (master.start());
    auto c = makeConnection();
    c->addListener (&a);
    c->addListener (&b);
    c->addListener (&a); // once only
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return events.size() >= 2; }, 2000));
    // Reached without a wait, because the state has to be set by the time the listeners have been
    // told.
    EXPECT_EQ (c->getState(), 2);
    ASSERT_TRUE (waitUntil ([&] { return master.getNumAcceptedConnections() == 1; }, 2000)); // our hello {1, 2} arrived

    master.pushAttached (0x1234);
    master.pushDetached (0x55);
    master.pushDescriptionUpdated (0x66);
    master.pushBufferSize (256);
    // Two connected events plus four notices for two listeners each make 10. A listener kept twice
    // would add entries and break the comparison below.
    ASSERT_TRUE (waitUntil ([&] { return events.size() >= 10; }, 2000));
    const std::vector<Event> expected = {
        { "connected", 1, 2 },   { "connected", 1, 1 },    { "attached", 0x1234, 2 }, { "attached", 0x1234, 1 }, { "detached", 0x55, 2 },
        { "detached", 0x55, 1 }, { "described", 0x66, 2 }, { "described", 0x66, 1 },  { "buffer", 256, 2 },      { "buffer", 256, 1 },
    };
    EXPECT_EQ (events.get(), expected);
}

TEST_F (MessageConnectionTest, AnEngineOfAnotherVersionIsAnsweredButIgnored)
{
    // The editor's own version is 2, as its reply below shows, so 3 is a mismatch.
    master.setHelloVersion (3);
    ASSERT_TRUE (master.start());
    auto c = makeConnection();
    c->addListener (&a);
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return events.size() >= 1; }, 2000));
    EXPECT_EQ (events.get()[0], (Event { "connected", 0, 1 }));
    EXPECT_EQ (c->getState(), 3);
    // The editor still replied with its own version.
    ASSERT_TRUE (waitUntil ([&] { return master.countReceived (IpcMessageType::IpcProtocolVersionMessage) == 1; }, 2000));
    EXPECT_EQ (master.getReceived()[0], encodeProtocolVersion (2));

    // A second hello is still read: once it is answered, the notice sent before it has been passed over.
    master.pushAttached (0x1234);
    master.pushRaw (encodeProtocolVersion (3));
    // Messages are read in order. Had the attached notice been passed on, it would stand between
    // the two connected events, so the exact sequence shows that it was dropped.
    ASSERT_TRUE (waitUntil ([&] { return events.size() >= 2; }, 2000));
    EXPECT_EQ (events.get(), (std::vector<Event> { { "connected", 0, 1 }, { "connected", 0, 1 } }));
    EXPECT_EQ (c->getState(), 3);
    std::vector<DeviceDescription> list;
    EXPECT_FALSE (c->requestDeviceList (list)); // not usable: refused at once
    // The refusal comes from the connection itself: no request reached the master.
    EXPECT_EQ (master.countReceived (IpcMessageType::DeviceListRequestMessage), 0);
}

TEST_F (MessageConnectionTest, ListRequestsSucceedFailOnTheWrongTypeAndTimeOut)
{
    master.setDevices ({ { 7, 8, "K", 112, 0, 0 } });
    ASSERT_TRUE (master.start());
    auto c = makeConnection (300);
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return c->getState() == 2; }, 2000));

    std::vector<DeviceDescription> list;
    ASSERT_TRUE (c->requestDeviceList (list));
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].uid, 7u);

    master.setDevices ({});
    // An empty list is a valid answer, and it must replace the one entry left from the request
    // before.
    EXPECT_TRUE (c->requestDeviceList (list));
    EXPECT_TRUE (list.empty());

    LogCapture log;
    master.setListReply (FakeEngineMaster::Reply::wrongType);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE (c->requestDeviceList (list));
    // A reply of the wrong type is logged but does not end the wait: the request runs on to its
    // 300 ms time-out. The bound of 280 leaves 20 ms for timer tolerance.
    EXPECT_GE (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (280));
    EXPECT_TRUE (log.contains ("Invalid response was received!"));
    EXPECT_TRUE (log.contains ("Timed out waiting for message response!"));

    master.setListReply (FakeEngineMaster::Reply::none);
    EXPECT_FALSE (c->requestDeviceList (list));

    // A refusal is delivered as it is; the caller decides.
    master.setConnectionData (9, DeviceConnectionData::refused());
    // Filled with other values first, so the comparison shows that the refusal was really written
    // into it.
    DeviceConnectionData d { 1, 2, 3, "x" };
    EXPECT_TRUE (c->requestDeviceConnection (9, d));
    EXPECT_EQ (d, DeviceConnectionData::refused());
}

TEST_F (MessageConnectionTest, ALateReplyNeverAnswersTheNextRequest)
{
    master.setConnectionData (0xA, { 100, 102, 101, "TL0xa" });
    master.setConnectionData (0xB, { 200, 202, 201, "TL0xb" });
    master.setDevices ({ { 0xA, 8, "A", 112, 0, 0 } });
    ASSERT_TRUE (master.start());
    auto c = makeConnection (300);
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return c->getState() == 2; }, 2000));

    // The answer for A comes after A's time-out, while B waits; B must get B's ports.
    master.setReplyDelayMs (450);
    DeviceConnectionData d;
    EXPECT_FALSE (c->requestDeviceConnection (0xA, d));
    master.setReplyDelayMs (1);
    ASSERT_TRUE (c->requestDeviceConnection (0xB, d));
    // Getting 100, 102, 101 here would mean that A's late answer had been taken for B's.
    EXPECT_EQ (d, (DeviceConnectionData { 200, 202, 201, "TL0xb" }));

    // The same holds for refusals and lists, which do not name their instrument.
    master.setConnectionData (0xA, DeviceConnectionData::refused());
    master.setReplyDelayMs (450);
    EXPECT_FALSE (c->requestDeviceConnection (0xA, d));
    master.setReplyDelayMs (1);
    ASSERT_TRUE (c->requestDeviceConnection (0xB, d));
    // The audio port is the third field of the data set for B. A's late refusal would not carry
    // 201.
    EXPECT_EQ (d.audioPort, 201);

    std::vector<DeviceDescription> list;
    master.setReplyDelayMs (450);
    EXPECT_FALSE (c->requestDeviceList (list));
    // The list is changed between the two requests, so the uid tells which list was returned: 0xB
    // belongs to the second one.
    master.setDevices ({ { 0xB, 8, "B", 112, 0, 0 } });
    master.setReplyDelayMs (1);
    ASSERT_TRUE (c->requestDeviceList (list));
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].uid, 0xBu);
}

TEST_F (MessageConnectionTest, EngineInternalMessagesAreDroppedSilently)
{
    ASSERT_TRUE (master.start());
    auto c = makeConnection();
    c->addListener (&a);
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return events.size() == 1; }, 2000));
    master.pushRaw (encodeDeviceListRequest());
    master.pushRaw (encodeUidNotice (IpcMessageType::DeviceConnectionRequestMessage, 1));
    master.pushRaw (encodeNumberOfClients (1, 1, 1));
    master.pushRaw (encodeTandemlinkProtocolVersion (1, 112));
    master.pushRaw (encodeDeviceOsVersion (1, 1, "x"));
    master.pushRaw (encodeDeviceName (1, "x"));
    master.pushRaw (encodeUidNotice (IpcMessageType::HeartbeatMessage, 1));
    master.pushRaw (encodeSlaveProcessStatus (1, 0));
    master.pushRaw (encodeProtocolVersion (3)); // a hello on a usable connection changes nothing
    // Also serves as the end marker. Messages are handled in order, so once this one is reported
    // the nine before it have been read, and an event from any of them would have taken its place
    // at index 1.
    master.pushRaw ({ 0x02 });                  // a notice without its uid: uid 0
    ASSERT_TRUE (waitUntil ([&] { return events.size() == 2; }, 2000));
    EXPECT_EQ (events.get()[1], (Event { "attached", 0, 1 }));
    EXPECT_EQ (c->getState(), 2);
}

TEST_F (MessageConnectionTest, AnEngineThatQuitsIsFoundAgainWhenItReturns)
{
    ASSERT_TRUE (master.start());
    auto c = makeConnection();
    c->addListener (&a);
    c->connect();
    ASSERT_TRUE (waitUntil ([&] { return c->getState() == 2; }, 2000));
    master.stop();
    // State and event are awaited together, since one may be visible slightly before the other.
    ASSERT_TRUE (waitUntil ([&] { return c->getState() == 0 && events.size() == 2; }, 2000));
    EXPECT_EQ (events.get()[1].what, "disconnected");

    // A retry without an engine passes quietly.
    const int failedBefore = failedAttempts.load();
    // Waiting for a failed attempt does two things: it proves that retries go on without an
    // engine, and it fixes the moment from which the next retry is counted.
    ASSERT_TRUE (waitUntil ([&] { return failedAttempts.load() > failedBefore; }, 3000));
    EXPECT_EQ (events.size(), 2u);
    EXPECT_EQ (c->getState(), 0);
    ASSERT_TRUE (master.start());
    // Taken just after a failed retry, so the next one is about a second away and should already
    // find the master.
    const int failedAtReturn = failedAttempts.load();
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE (waitUntil ([&] { return c->getState() == 2; }, 3000));
    // Found at the next retry, a second after the failed one; the retry after it would come at two.
    EXPECT_EQ (failedAttempts.load(), failedAtReturn);
    // The limit of 1800 ms lies between the first retry at about one second and the second at two,
    // so missing the first one fails the test.
    EXPECT_LT (std::chrono::steady_clock::now() - t0, std::chrono::milliseconds (1800));
}

TEST (MessageConnectionFraming, AnOversizedOrForeignFrameEndsTheConnectionWithoutBeingHeld)
{
    struct Case
    {
        const char* name;
        // Four magic bytes, then the payload length in little-endian order: ff ff ff 7f is
        // 0x7fffffff, one byte short of 2 GiB. The second case claims 8 bytes, so its magic alone
        // is at fault.
        std::vector<uint8_t> header;
        const char* text;
    };
    const Case cases[] = {
        { "2 GiB frame", { 0xb1, 0x68, 0xde, 0x3a, 0xff, 0xff, 0xff, 0x7f }, "exceeds the limit" },
        { "wrong magic", { 0x01, 0x02, 0x03, 0x04, 0x08, 0x00, 0x00, 0x00 }, "Invalid magic" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int port = findFreePortBlock (1);
        juce::StreamingSocket listener;
        ASSERT_TRUE (listener.createListener (port, "127.0.0.1"));
        LogCapture log;
        EventLog events;
        // Declared before the connection, so it is still there for callbacks until the connection
        // is destroyed.
        Recorder r (events, 1);
        RemoteIpcMessageConnection::Timing t;
        t.port = port;
        RemoteIpcMessageConnection connection (std::make_unique<ZandorixInterProcessConnection>(), t);
        connection.addListener (&r);
        connection.connect();
        std::unique_ptr<juce::StreamingSocket> peer (listener.waitForNextConnection());
        ASSERT_NE (peer, nullptr);
        // Sends the header alone. The connection has to decide from these 8 bytes, without waiting
        // for a payload that never comes.
        ASSERT_EQ (peer->write (c.header.data(), (int) c.header.size()), (int) c.header.size());
        // The peer is still open at this point, so the end comes from the connection itself. No
        // hello was sent either, which is why disconnected is the first event and not the second.
        ASSERT_TRUE (waitUntil ([&] { return events.size() == 1; }, 2000));
        EXPECT_EQ (events.get()[0].what, "disconnected");
        EXPECT_TRUE (log.contains (c.text));
        EXPECT_EQ (connection.getState(), 0);
    }
}
