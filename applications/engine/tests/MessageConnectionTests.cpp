// The engine's two message-connection ends against hand-written frames of the protocol.
#include "EngineTestSupport.h"

#include "master/IpcMessageConnection.h"
#include "slave/IpcSlaveMasterConnection.h"

#include "support/VirtualSlot.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

using namespace enginetest;
using Bytes = ZandorixIpcMessages::Bytes;

namespace
{
/** Records every owner call as text. */
class RecordingOwner : public MasterCommunicationIfc::Owner
{
public:
    // Each override turns its call into one line of text in arrival order, so a single vector
    // comparison checks which calls came, with what arguments and in what order. The connection
    // argument is left out of the text.
    void connected (MasterCommunicationIfc&) override { calls.push_back ("connected"); }
    void disconnected (MasterCommunicationIfc&) override { calls.push_back ("disconnected"); }
    void slaveProcessReady (uint64_t uid, MasterCommunicationIfc&) override { add ("ready", uid); }
    void getDeviceList (MasterCommunicationIfc&) override { calls.push_back ("list"); }
    void deviceConnectionRequest (uint64_t uid, MasterCommunicationIfc&) override { add ("connect", uid); }
    // Both counts go into one field joined by a comma, so 3 and 1 for uid 0x1a2b read "clients
    // 1a2b 3,1".
    void numberOfClients (uint64_t uid, uint16_t a, uint16_t b, MasterCommunicationIfc&) override
    {
        add ("clients", uid, std::to_string (a) + "," + std::to_string (b));
    }
    void tandemlinkProtocolVersion (uint64_t uid, uint16_t v, MasterCommunicationIfc&) override
    {
        add ("protocol", uid, std::to_string (v));
    }
    void deviceOsVersion (uint64_t uid, const std::string& t, MasterCommunicationIfc&) override { add ("os", uid, t); }
    void deviceName (uint64_t uid, const std::string& n, MasterCommunicationIfc&) override { add ("name", uid, n); }
    void heartbeat (uint64_t uid, MasterCommunicationIfc&) override { add ("heartbeat", uid); }
    void slaveProcessStatus (uint64_t uid, uint32_t s, MasterCommunicationIfc&) override { add ("status", uid, std::to_string (s)); }
    // The token is printed in hex without leading zeros, so 0x0102030405060708 appears as
    // 102030405060708. The cast makes the argument fit %llx whatever type uint64_t is on the
    // platform.
    void reportToken (uint64_t uid, uint64_t token, MasterCommunicationIfc&) override
    {
        char hex[32];
        std::snprintf (hex, sizeof (hex), "%llx", (unsigned long long) token);
        add ("token", uid, hex);
    }

    // There is no lock here: the tests read the vector only on the thread that also pumps the
    // posted calls. A callback on another thread would race with them.
    std::vector<std::string> calls;

private:
    // Writes the call name, the uid in hex and then the extra text. The second space is added only
    // when there is extra text, so an empty device name gives "name 1" with nothing trailing.
    void add (const char* what, uint64_t uid, const std::string& extra = {})
    {
        // A 64-bit value needs at most 16 hex digits and the terminator, so 32 bytes cannot be cut
        // short.
        char hex[32];
        std::snprintf (hex, sizeof (hex), "%llx", (unsigned long long) uid);
        calls.push_back (std::string (what) + " " + hex + (extra.empty() ? "" : " " + extra));
    }
};

// The master's end on a recording socket, with no network behind it. Tests either feed frames
// straight into the connection or go through the socket's client pointer, and then compare the
// owner's calls and the socket's sent frames.
struct MasterEnd
{
    MasterEnd()
    {
        auto s = std::make_unique<RecordingSocketConnection>();
        // The raw pointer has to be taken before the move, because the unique_ptr is null
        // afterwards.
        socket = s.get();
        connection = std::make_unique<IpcMessageConnection> (std::move (s));
        connection->setOwner (&owner);
    }
    // Completes the handshake by feeding in a type 1 message with version 2. The owner records
    // "connected" for it, so tests that use this expect that entry first or clear it.
    void accept() { connection->handleMessage ({ 1, 0, 0, 0, 2, 0, 0, 0 }); }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, while the owner it points to still exists.
    RecordingOwner owner;
    // Not owned here; ownership of the socket was handed to the connection's constructor.
    RecordingSocketConnection* socket = nullptr;
    std::unique_ptr<IpcMessageConnection> connection;
};

// Slave reports as they cross the wire, little-endian, pad bytes zero.
const Bytes kClients = { 9, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0 };
// The fixed records hold the type in bytes 0 to 3, four pad bytes, the uid in bytes 8 to 15 and
// the values from byte 16. Here that is uid 0x1a2b and the 16-bit version 2, padded to 24 bytes.
const Bytes kProtocol = { 11, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0 };
// Text messages are packed: the uid follows the type at byte 4 without padding, then come the
// number 140, the text length 4 and the characters with no terminator. The owner call passes on
// the text but not the number.
const Bytes kOs = { 12, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 140, 0, 0, 0, 4, 0, 0, 0, '1', '.', '4', '0' };
// Packed like the previous frame but without a number, so the length sits at byte 12 and the
// characters start at byte 16.
const Bytes kName = { 13, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 'K', 'i', 't' };
// Nothing follows the uid, so the whole record is 16 bytes.
const Bytes kHeartbeat = { 14, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0 };
// The status is a 32-bit value at byte 16, followed by four bytes of padding.
const Bytes kStatus = { 15, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
// Type 2 is used in both directions with the same layout. From the slave it reaches the owner as
// slaveProcessReady; from the master it is what sendDeviceAttached writes.
const Bytes kReady = { 2, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0 };
// All eight token bytes differ, so a swapped or dropped byte changes the decoded value. Read
// little-endian they give 0x0102030405060708.
const Bytes kToken = { 16, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01 };

// The master sends its own version as soon as the connection is made, but the owner hears
// "connected" only once the peer's version 2 has arrived. A refused version leaves the connection
// open to a later correct one.
TEST (IpcMessageConnection, HandshakeRefusesOtherVersionsUntilVersionTwo)
{
    Zandorix::LogCapture log;
    MasterEnd m;
    m.connection->handleConnectionMade();
    // An assertion that stops the test, because the next line indexes the first sent frame.
    ASSERT_EQ (m.socket->sent.size(), 1u);
    EXPECT_EQ (m.socket->sent[0], (Bytes { 1, 0, 0, 0, 2, 0, 0, 0 }));

    m.connection->handleMessage (kReady); // before the handshake: dropped silently
    // Version 3 is well formed but not supported: it adds one log line, and neither the owner nor
    // the handshake state changes.
    m.connection->handleMessage ({ 1, 0, 0, 0, 3, 0, 0, 0 });
    EXPECT_EQ (log.count ("Unsupported IPC message protocol version"), 1u);
    EXPECT_TRUE (m.owner.calls.empty());
    EXPECT_FALSE (m.connection->isHandshakeDone());

    m.connection->handleMessage ({ 1, 0, 0, 0, 2, 0, 0, 0 });
    EXPECT_TRUE (m.connection->isHandshakeDone());
    EXPECT_EQ (m.owner.calls, (std::vector<std::string> { "connected" }));
    EXPECT_EQ (m.socket->sent.size(), 1u) << "a version message is answered only at connection";
}

// Feeds one valid frame of each kind the owner can receive and expects one call for each, in frame
// order. The token has a stricter rule than the other records: its length must be exactly 24
// bytes.
TEST (IpcMessageConnection, DecodesEverySlaveReportAndRequest)
{
    MasterEnd m;
    m.accept();
    // The token frame comes before the ready frame, which shows that a token is accepted before
    // the slave has reported itself ready.
    for (const auto& frame : { kToken, kReady, kClients, kProtocol, kOs, kName, kHeartbeat, kStatus })
        m.connection->handleMessage (frame);
    // The device list request is the type number alone, four bytes with no uid.
    m.connection->handleMessage ({ 4, 0, 0, 0 });
    // A connection request carries its uid at byte 8 like the other fixed records; cd ab reads as
    // 0xabcd.
    m.connection->handleMessage ({ 7, 0, 0, 0, 0, 0, 0, 0, 0xcd, 0xab, 0, 0, 0, 0, 0, 0 });
    // A token message of another length is refused whole.
    Zandorix::LogCapture log;
    // The three rounds give lengths of 16, 23 and 25 bytes around the valid 24: no token at all,
    // one byte missing, and one zero byte too many.
    for (size_t cut : { 0, 1, 2 })
    {
        Bytes odd = kToken;
        odd.resize (cut == 0 ? 16 : cut == 1 ? 23 : 25);
        m.connection->handleMessage (odd);
    }
    EXPECT_EQ (log.count ("Dropped a malformed report token message"), 3u);
    // The list holds a single token entry, so none of the three odd lengths led to a call with a
    // partly filled token.
    EXPECT_EQ (m.owner.calls,
               (std::vector<std::string> { "connected", "token 1a2b 102030405060708", "ready 1a2b", "clients 1a2b 3,1", "protocol 1a2b 2",
                                           "os 1a2b 1.40", "name 1a2b Kit", "heartbeat 1a2b", "status 1a2b 1", "list", "connect abcd" }));
}

// Fixed records may be shorter than their full size: missing bytes count as zero. In the first
// frame the pad bytes are 0xff and must not leak into the uid, which is read as 0x11223344 from
// the four bytes present.
TEST (IpcMessageConnection, ShortRecordsReadAsZeroFilledAndForeignTypesAreIgnored)
{
    MasterEnd m;
    m.accept();
    // Removes the "connected" entry, so a repeated version message among the ignored frames would
    // show up if it reported the connection a second time.
    m.owner.calls.clear();
    // Type 9 in 12 bytes: uid from bytes 8..11 only, both counts zero.
    m.connection->handleMessage ({ 9, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0x44, 0x33, 0x22, 0x11 });
    // Types the engine only sends, an unknown one and an empty payload.
    for (const auto& frame : std::vector<Bytes> { { 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 },
                                                  { 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                                  { 6, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 },
                                                  { 8, 0, 0, 0 },
                                                  { 10, 0, 0, 0, 128, 0, 0, 0 },
                                                  { 1, 0, 0, 0, 2, 0, 0, 0 },
                                                  { 99, 0, 0, 0 },
                                                  {} })
        m.connection->handleMessage (frame);
    // A name whose count runs past the end reads what is there; a negative count reads empty.
    m.connection->handleMessage ({ 13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 'A', 'B' });
    // The count 0xffffffff is -1 when read as signed. It must give an empty name and not a huge
    // length, even though one character follows.
    m.connection->handleMessage ({ 13, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 'A' });
    // Three calls for eleven frames: the eight in the loop left no trace. The last entry has no
    // trailing space because an empty name adds no extra text.
    EXPECT_EQ (m.owner.calls, (std::vector<std::string> { "clients 11223344 0,0", "name 1 AB", "name 1" }));
}

// Text from a peer is repaired and limited before the owner sees it. Every byte outside a valid
// sequence becomes one question mark: the surrogate ed a0 80 gives three, the code point above the
// Unicode range four and the overlong c0 af two, which makes the run of nine. The valid three-byte
// and four-byte characters stay as they are.
TEST (IpcMessageConnection, NamesAndOsTextsAreMadeValidUtf8AndCutAt255Bytes)
{
    EXPECT_EQ (IpcMessageConnection::limitText (std::string (300, 'a')).size(), 255u);
    // The two bytes of the accented letter are numbers 255 and 256. A plain cut at 255 would leave
    // its first byte alone, so the whole character is dropped and 254 bytes remain.
    std::string accented = std::string (254, 'a') + "\xc3\xa9" + "tail"; // é straddles the limit
    EXPECT_EQ (IpcMessageConnection::limitText (accented), std::string (254, 'a'));
    EXPECT_EQ (IpcMessageConnection::limitText ("Kit"), "Kit");
    // Malformed UTF-8 from a peer never reaches a string class that trusts it.
    EXPECT_EQ (IpcMessageConnection::limitText ("A\xff"
                                                "\xc3(\xe2\x82\xac\xf0\x9f\x8e\xb9\xed\xa0\x80\xf4\x90\x80\x80\xc0\xafZ"),
               "A?"
               "?(\xe2\x82\xac\xf0\x9f\x8e\xb9?????????Z");

    MasterEnd m;
    m.accept();
    // Takes the limit through the whole receive path: a name of 1000 characters goes in as a frame
    // and 255 reach the owner.
    m.connection->handleMessage (ZandorixIpcMessages::encodeDeviceName (7, std::string (1000, 'n')));
    // Two calls, because accept() already recorded "connected" at index 0.
    ASSERT_EQ (m.owner.calls.size(), 2u);
    EXPECT_EQ (m.owner.calls[1], "name 7 " + std::string (255, 'n'));
}

// No handshake is done here, so the test also shows that the sends do not wait for one.
TEST (IpcMessageConnection, EncodesTheMastersMessages)
{
    MasterEnd m;
    m.connection->sendDeviceAttached (0x1a2b);
    m.connection->sendDeviceDetached (0x1a2b);
    m.connection->sendDeviceDescriptionUpdated (0x1a2b);
    // 256 is 0x100, hence the bytes 0, 1, 0, 0 after the type.
    m.connection->sendBufferSize (256);
    // The ports are neighbouring numbers in a deliberately uneven order, so mixing up two fields
    // changes the expected bytes.
    m.connection->sendDeviceConnectionResponse ({ 46010, 46012, 46011, "TL0x1a2b" });
    // On the wire the count 1 fills eight bytes, then come the uid, the value 8, the name length
    // and the name. The three 16-bit values follow the name directly, here at odd offset 31, with
    // no alignment.
    m.connection->sendDeviceList ({ { 0x1a2b, 8, "Kit", 2, 1, 0 } });
    const std::vector<Bytes> expected = {
        { 2, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0 },
        { 3, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0 },
        { 6, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0 },
        { 10, 0, 0, 0, 0, 1, 0, 0 },
        // wire order: pluginAsyncPort 46010, rpcAsyncPort 46012, audioPort 46011, stream id
        { 8, 0, 0, 0, 0xba, 0xb3, 0, 0, 0xbc, 0xb3, 0, 0, 0xbb, 0xb3, 0, 0, 8, 0, 0, 0, 'T', 'L', '0', 'x', '1', 'a', '2', 'b' },
        { 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0, 'K', 'i', 't', 2, 0, 1, 0, 0, 0 },
    };
    // Comparing the whole list also checks that each call sent exactly one frame and that the
    // order was kept.
    EXPECT_EQ (m.socket->sent, expected);
}

// A failed send shows in three places: the return value, one log line and one disconnect of the
// socket.
TEST (IpcMessageConnection, FailedSendLogsOnceAndDisconnects)
{
    Zandorix::LogCapture log;
    MasterEnd m;
    m.socket->failSends = true;
    EXPECT_FALSE (m.connection->sendDeviceAttached (1));
    EXPECT_EQ (log.count ("Failed to send message"), 1u);
    EXPECT_EQ (m.socket->disconnects, 1);
}

// Loss is final for this connection. The second report adds no call, and the heartbeat, which
// would be valid after the handshake, is no longer decoded.
TEST (IpcMessageConnection, LossIsReportedOnceAndNothingIsDecodedAfterIt)
{
    MasterEnd m;
    m.accept();
    m.connection->handleConnectionLost();
    m.connection->handleConnectionLost();
    m.connection->handleMessage (kHeartbeat);
    EXPECT_EQ (m.owner.calls, (std::vector<std::string> { "connected", "disconnected" }));
}

// The socket calls its client on a reader thread, while the owner is called only on the message
// thread. The test plays the reader and holds back the pumping until it has seen that nothing ran
// early.
TEST (IpcMessageConnection, SocketCallbacksArriveOnTheMessageThreadInOrder)
{
    MasterEnd m;
    auto* client = m.socket->client;
    // Stops the test here, since the reader thread would otherwise call through a null pointer.
    ASSERT_NE (client, nullptr);
    std::thread reader (
        [&]
        {
            client->connectionMade();
            client->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (Bytes { 1, 0, 0, 0, 2, 0, 0, 0 }));
            client->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (kHeartbeat));
            client->connectionLost();
        });
    // After the join all four callbacks have been made, and nobody has pumped messages yet. An
    // owner call at this point could only have come from the reader thread.
    reader.join();
    EXPECT_TRUE (m.owner.calls.empty()) << "nothing runs on the reader thread";
    pumpUntil ([&] { return m.owner.calls.size() == 3; });
    EXPECT_EQ (m.owner.calls, (std::vector<std::string> { "connected", "heartbeat 1a2b", "disconnected" }));
    // The one frame is the version sent for connectionMade; the peer's version message got no
    // answer.
    EXPECT_EQ (m.socket->sent.size(), 1u);
}

// A posted call can outlive the connection it was meant for. It must then do nothing, neither
// touch the destroyed connection nor reach the owner.
TEST (IpcMessageConnection, CallsPostedBeforeDestructionAreDropped)
{
    // Declared outside the inner block so that it outlives the connection; a late call would then
    // be recorded and fail the test.
    RecordingOwner owner;
    {
        auto s = std::make_unique<RecordingSocketConnection>();
        auto* socket = s.get();
        IpcMessageConnection connection (std::move (s));
        connection.setOwner (&owner);
        // The call is made on the message thread itself and is still deferred: handled at once, it
        // would have recorded "connected".
        socket->client->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (Bytes { 1, 0, 0, 0, 2, 0, 0, 0 }));
    }
    // Gives the message loop a chance to run the posted call after its connection is gone.
    pump (50);
    EXPECT_TRUE (owner.calls.empty());
}

// ---- the slave's end

class RecordingSlaveClient : public SlaveMasterCommunicationIfc::Client
{
public:
    // Records in the same way as the owner above, with buffer sizes in decimal, so that the order
    // of callbacks can be compared in one go.
    void onConnected() override { calls.push_back ("connected"); }
    void onConnectionLost() override { calls.push_back ("lost"); }
    void onBufferSizeChanged (uint32_t size) override { calls.push_back ("buffer " + std::to_string (size)); }
    std::vector<std::string> calls;
};

// Expects the very constants that the master's decoding test reads, so both ends are held to the
// same bytes. A change of format has to be made on both sides to keep the two tests passing.
TEST (IpcSlaveMasterConnection, EncodesEveryReportAsTheMasterReadsIt)
{
    auto s = std::make_unique<RecordingSocketConnection>();
    auto* socket = s.get();
    IpcSlaveMasterConnection c (std::move (s));
    c.sendProtocolVersion();
    c.sendDeviceAttached (0x1a2b);
    c.sendNumberOfClients (0x1a2b, 3, 1);
    c.sendTandemlinkProtocolVersion (0x1a2b, 2);
    c.sendDeviceOsVersion (0x1a2b, 140, "1.40");
    c.sendDeviceName (0x1a2b, "Kit");
    c.sendHeartbeat (0x1a2b);
    c.sendSlaveProcessStatus (0x1a2b, 1);
    // An empty text still makes a complete message: both the number and the length are zero, 20
    // bytes in all.
    c.sendDeviceOsVersion (0x1a2b, 0, "");
    c.sendReportToken (0x1a2b, 0x0102030405060708ull);
    const std::vector<Bytes> expected = { { 1, 0, 0, 0, 2, 0, 0, 0 },
                                          kReady,
                                          kClients,
                                          kProtocol,
                                          kOs,
                                          kName,
                                          kHeartbeat,
                                          kStatus,
                                          { 12, 0, 0, 0, 0x2b, 0x1a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                                          kToken };
    EXPECT_EQ (socket->sent, expected);
}

// Without a client, connect returns false and logs the reason. The refusal leaves the object
// usable: once a client is set, the same call succeeds.
TEST (IpcSlaveMasterConnection, ConnectNeedsAClient)
{
    Zandorix::LogCapture log;
    auto s = std::make_unique<RecordingSocketConnection>();
    IpcSlaveMasterConnection c (std::move (s));
    EXPECT_FALSE (c.connect ("127.0.0.1", 46000, 100));
    EXPECT_EQ (log.count ("client needs to be set before calling connect"), 1u);
    RecordingSlaveClient client;
    c.setClient (&client);
    EXPECT_TRUE (c.connect ("127.0.0.1", 46000, 100));
}

TEST (IpcSlaveMasterConnection, OnlyBufferSizeAndLossReachTheClient)
{
    auto s = std::make_unique<RecordingSocketConnection>();
    auto* socket = s.get();
    IpcSlaveMasterConnection c (std::move (s));
    RecordingSlaveClient client;
    c.setClient (&client);
    // The socket's client is the connection under test, so calls through this pointer stand for
    // events from the network.
    auto* wire = socket->client;
    wire->connectionMade();
    wire->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (Bytes { 1, 0, 0, 0, 2, 0, 0, 0 }));
    // A type that only the master handles; the slave's end drops it without a callback.
    wire->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (kReady));
    // The bytes 0, 2, 0, 0 are 0x200, which is 512.
    wire->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (Bytes { 10, 0, 0, 0, 0, 2, 0, 0 }));
    // Short records are filled with zeros on this end too: 34 12 with two missing upper bytes
    // reads as 0x1234, which is 4660.
    wire->messageReceived (ZandorixIpcMessages::IpcMemoryBlock (Bytes { 10, 0, 0, 0, 0x34, 0x12 })); // 6 bytes
    wire->connectionLost();
    pumpUntil ([&] { return client.calls.size() == 3; });
    // Callbacks keep their order, so by the time "lost" arrives the earlier frames have been dealt
    // with. Neither connectionMade nor the version message led to onConnected.
    EXPECT_EQ (client.calls, (std::vector<std::string> { "buffer 512", "buffer 4660", "lost" }));
}
} // namespace

// Both ends of a message connection are called through their tables of functions; each interface's
// virtual destructor comes first, at slot 0 in a count that gives it one slot.
TEST (MasterConnectionInterface, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Ifc = MasterCommunicationIfc;
    // Tells the helper where the destructor stands. Some ABIs give a virtual destructor two table
    // entries and others one, so the expected numbers below count it once to hold for both.
    constexpr std::ptrdiff_t destructor = 0;
    // The expected numbers are written out and not derived, so inserting or moving a virtual
    // function shifts the later ones and fails here.
    const tltest::SlotRow slots[] = {
        { "setOwner", slotCountingDestructorOnce (&Ifc::setOwner, destructor), 1 },
        { "disconnect", slotCountingDestructorOnce (&Ifc::disconnect, destructor), 2 },
        { "sendDeviceAttached", slotCountingDestructorOnce (&Ifc::sendDeviceAttached, destructor), 3 },
        { "sendDeviceDetached", slotCountingDestructorOnce (&Ifc::sendDeviceDetached, destructor), 4 },
        { "sendDeviceDescriptionUpdated", slotCountingDestructorOnce (&Ifc::sendDeviceDescriptionUpdated, destructor), 5 },
        { "sendBufferSize", slotCountingDestructorOnce (&Ifc::sendBufferSize, destructor), 6 },
        { "sendDeviceList", slotCountingDestructorOnce (&Ifc::sendDeviceList, destructor), 7 },
        { "sendDeviceConnectionResponse", slotCountingDestructorOnce (&Ifc::sendDeviceConnectionResponse, destructor), 8 },
    };
    // A misplaced slot does not stop the loop, so one run names all the functions that have moved.
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

// Checks the direction from the connection to its owner. The numbering again starts at 1 because
// slot 0 belongs to the destructor.
TEST (MasterConnectionInterface, EveryOwnerOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Owner = MasterCommunicationIfc::Owner;
    constexpr std::ptrdiff_t destructor = 0;
    const tltest::SlotRow slots[] = {
        { "connected", slotCountingDestructorOnce (&Owner::connected, destructor), 1 },
        { "disconnected", slotCountingDestructorOnce (&Owner::disconnected, destructor), 2 },
        { "slaveProcessReady", slotCountingDestructorOnce (&Owner::slaveProcessReady, destructor), 3 },
        { "getDeviceList", slotCountingDestructorOnce (&Owner::getDeviceList, destructor), 4 },
        { "deviceConnectionRequest", slotCountingDestructorOnce (&Owner::deviceConnectionRequest, destructor), 5 },
        { "numberOfClients", slotCountingDestructorOnce (&Owner::numberOfClients, destructor), 6 },
        { "tandemlinkProtocolVersion", slotCountingDestructorOnce (&Owner::tandemlinkProtocolVersion, destructor), 7 },
        { "deviceOsVersion", slotCountingDestructorOnce (&Owner::deviceOsVersion, destructor), 8 },
        { "deviceName", slotCountingDestructorOnce (&Owner::deviceName, destructor), 9 },
        { "heartbeat", slotCountingDestructorOnce (&Owner::heartbeat, destructor), 10 },
        { "slaveProcessStatus", slotCountingDestructorOnce (&Owner::slaveProcessStatus, destructor), 11 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

// The slave's interface has its own order, unrelated to the master's: sendDeviceAttached is at 3
// in both, but what follows differs.
TEST (SlaveConnectionInterface, EveryOperationSitsInItsSlot)
{
    using tltest::slotCountingDestructorOnce;
    using Ifc = SlaveMasterCommunicationIfc;
    constexpr std::ptrdiff_t destructor = 0;
    const tltest::SlotRow slots[] = {
        { "setClient", slotCountingDestructorOnce (&Ifc::setClient, destructor), 1 },
        { "connect", slotCountingDestructorOnce (&Ifc::connect, destructor), 2 },
        { "sendDeviceAttached", slotCountingDestructorOnce (&Ifc::sendDeviceAttached, destructor), 3 },
        { "sendTandemlinkProtocolVersion", slotCountingDestructorOnce (&Ifc::sendTandemlinkProtocolVersion, destructor), 4 },
        { "sendNumberOfClients", slotCountingDestructorOnce (&Ifc::sendNumberOfClients, destructor), 5 },
        { "sendDeviceOsVersion", slotCountingDestructorOnce (&Ifc::sendDeviceOsVersion, destructor), 6 },
        { "sendDeviceName", slotCountingDestructorOnce (&Ifc::sendDeviceName, destructor), 7 },
        { "sendSlaveProcessStatus", slotCountingDestructorOnce (&Ifc::sendSlaveProcessStatus, destructor), 8 },
        { "sendProtocolVersion", slotCountingDestructorOnce (&Ifc::sendProtocolVersion, destructor), 9 },
        { "sendHeartbeat", slotCountingDestructorOnce (&Ifc::sendHeartbeat, destructor), 10 },
    };
    for (const auto& s : slots)
        EXPECT_EQ (s.slot, s.expected) << s.name;
}

// The client's three callbacks follow each other in this order.
TEST (SlaveConnectionInterface, TheClientsCallbacksFollowInOrder)
{
    using Client = SlaveMasterCommunicationIfc::Client;
    // The other two are measured from the first callback, so the test fixes their order and
    // spacing without saying where the group starts in the table.
    const std::ptrdiff_t first = tltest::slotOf (&Client::onConnected);
    EXPECT_EQ (tltest::slotOf (&Client::onConnectionLost), first + 1);
    EXPECT_EQ (tltest::slotOf (&Client::onBufferSizeChanged), first + 2);
}
