#pragma once
// A slave device client on the fake driver with a recording master, real socket servers on free
// loopback ports and the real shared memory; editors are plain framed sockets.
#include "FakeDeviceDriver.h"

#include "slave/TandemlinkDeviceClient.h"

#include "ipc/IpcSocket.h"
#include "zandorix/LogCapture.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest
{
class RecordingMaster : public SlaveMasterCommunicationIfc
{
public:
    struct Sent
    {
        std::string what;
        uint64_t a = 0, b = 0, c = 0; // a: the uid
        std::string text {};
    };
    void setClient (Client* c) override { client = c; }
    bool connect (const std::string&, int, int) override
    {
        ++*connectAttempts;
        return reachable;
    }
    bool sendDeviceAttached (uint64_t uid) override { return record ({ "attached", uid }); }
    bool sendTandemlinkProtocolVersion (uint64_t uid, uint16_t v) override { return record ({ "protocol", uid, v }); }
    bool sendNumberOfClients (uint64_t uid, uint16_t a, uint16_t b) override { return record ({ "clients", uid, a, b }); }
    bool sendDeviceOsVersion (uint64_t uid, int32_t n, const std::string& t) override { return record ({ "os", uid, (uint64_t) n, 0, t }); }
    bool sendDeviceName (uint64_t uid, const std::string& name) override { return record ({ "name", uid, 0, 0, name }); }
    bool sendSlaveProcessStatus (uint64_t uid, uint32_t s) override { return record ({ "status", uid, s }); }
    bool sendProtocolVersion() override { return record ({ "hello" }); }
    bool sendHeartbeat (uint64_t uid) override { return record ({ "heartbeat", uid }); }
    bool sendReportToken (uint64_t uid, uint64_t token) override { return record ({ "token", uid, token }); }

    std::vector<Sent> all() const
    {
        std::lock_guard<std::mutex> l (lock);
        return sent;
    }
    int count (const std::string& what) const
    {
        int n = 0;
        for (const auto& s : all())
            n += s.what == what ? 1 : 0;
        return n;
    }
    std::vector<uint64_t> statuses() const
    {
        std::vector<uint64_t> out;
        for (const auto& s : all())
            if (s.what == "status")
                out.push_back (s.b);
        return out;
    }
    /** The last client counts sent, or {-1, -1}. */
    std::pair<int, int> lastCounts() const
    {
        std::pair<int, int> c { -1, -1 };
        for (const auto& s : all())
            if (s.what == "clients")
                c = { (int) s.b, (int) s.c };
        return c;
    }

    Client* client = nullptr;
    std::atomic<bool> reachable { true };
    /** When set, every send is still recorded but reported as failed. */
    std::atomic<bool> refuses { false };
    /** Shared, so that it outlives a client whose construction failed. */
    std::shared_ptr<std::atomic<int>> connectAttempts = std::make_shared<std::atomic<int>> (0);

private:
    bool record (Sent s)
    {
        std::lock_guard<std::mutex> l (lock);
        sent.push_back (std::move (s));
        return !refuses;
    }
    mutable std::mutex lock;
    std::vector<Sent> sent;
};

/** An editor's framed socket with a reader thread that keeps every message. */
class EditorSocket
{
public:
    explicit EditorSocket (int port);
    ~EditorSocket();
    bool isConnected() const { return socket.isConnected(); }
    bool send (const std::vector<uint8_t>& bytes) { return socket.sendMessage (bytes); }
    /** Waits until n messages arrived; returns what arrived. */
    std::vector<std::vector<uint8_t>> waitFor (size_t n, int timeoutMs = 3000);
    /** True when the slave closed the connection within the time. */
    bool waitClosed (int timeoutMs = 3000);
    void close();

private:
    IpcSocket socket;
    std::thread reader;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<std::vector<uint8_t>> received;
    std::atomic<bool> closedByPeer { false };
};

/** Polls the predicate every 5 ms until it holds or the time is up. */
bool eventuallyTrue (const std::function<bool()>& predicate, int timeoutMs = 3000);

/** Three free loopback ports b, b+1, b+2 (not 46000). */
int findFreeBasePort();
/** A uid of its own per rig, so shared-memory names never collide between tests or runs. */
uint64_t uniqueUid();

struct SlaveRigOptions
{
    int32_t productId = 12;
    int32_t bufferSize = 128;
    bool testMode = false;
    std::optional<int64_t> testDuration {};
    std::function<void (FakeDeviceDriver&)> prepare {};
    bool masterReachable = true;
    SlaveTiming timing = fastTiming();
    static SlaveTiming fastTiming()
    {
        SlaveTiming t;
        t.masterRetryMs = 200;
        t.masterRetryStepMs = 20;
        t.editorWaitMs = 10;
        return t;
    }
};

class SlaveRig
{
public:
    explicit SlaveRig (SlaveRigOptions options = {});
    ~SlaveRig();

    /** Builds the client (throws what the constructor throws). */
    void build();
    void start() { client->start(); }
    /** Steps the buffer switch until the first measurement is over (false after maxBlocks). */
    bool stepUntilMeasured (int maxBlocks = 5000);
    /** Waits until the master was told these client counts. */
    bool waitCounts (int async, int audio, int timeoutMs = 3000);
    void waitJobs() { client->waitForJobs (3000); }

    SlaveRigOptions options;
    uint64_t uid = uniqueUid();
    int basePort = 0;
    Zandorix::LogCapture capture;
    std::atomic<double> clockMs { 0 };
    std::atomic<int64_t> wallMs { 1000000 };
    std::atomic<int> quits { 0 };
    std::atomic<int> returnValue { 99 };
    FakeDeviceDriver* driver = nullptr;
    RecordingMaster* master = nullptr;
    std::unique_ptr<TandemlinkDeviceClient> client;

private:
    std::unique_ptr<FakeDeviceDriver> ownedDriver;
    std::unique_ptr<RecordingMaster> ownedMaster;
};
} // namespace enginetest
