// The instrument's signs of life on the data path: a complete packet of command 0 counts, a packet
// of any other command does not; more than 60 s without one while editors are connected quits.
#include "SlaveRig.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
using Bytes = std::vector<uint8_t>;

/** A data-port packet on channel 0xE0 with this command and a payload of four bytes. */
Bytes packetWithCommand (uint8_t command)
{
    Bytes p (28 + 4, 0x5A);
    std::fill (p.begin(), p.begin() + 28, 0);
    p[0] = 0xE0;
    p[1] = 2;
    p[14] = command;
    p[23] = 4;
    return p;
}

/** A started slave with the plug-in's data connection, whose instrument never hears the
    slave's heartbeats (so that only the test's packets are signs of life). */
struct LivenessRig
{
    LivenessRig()
    {
        rig.build();
        rig.start();
        plugin = std::make_unique<EditorSocket> (rig.basePort);
        connected = rig.waitCounts (1, 0);
        rig.driver->failNextWrites (DeviceDriverResult::Busy, 100000); // 100 s of refusals
    }
    /** Delivers the packet at the wall-clock time given and waits until the editor has it. */
    bool deliverAt (int64_t wallMs, const Bytes& packet)
    {
        rig.wallMs = wallMs;
        if (!rig.driver->deliver (packet))
            return false;
        ++routed;
        return plugin->waitFor (routed).size() == routed;
    }
    SlaveRig rig;
    std::unique_ptr<EditorSocket> plugin;
    bool connected = false;
    size_t routed = 0;
};
} // namespace

TEST (SlaveLiveness, ACommandZeroPacketJustBeforeTheLimitKeepsTheSlave)
{
    LivenessRig s;
    ASSERT_TRUE (s.connected);
    const int64_t opened = s.rig.wallMs.load();
    ASSERT_TRUE (s.deliverAt (opened + 59000, packetWithCommand (0)));
    // 60.0 s after the packet (119 s after the port opened) is not beyond the limit.
    s.rig.wallMs = opened + 59000 + 60000;
    s.rig.client->runTimer (2);
    EXPECT_EQ (0, s.rig.quits.load());
    EXPECT_FALSE (s.rig.capture.contains ("Device heartbeat timeout"));
}

TEST (SlaveLiveness, APacketOfAnotherCommandIsNoSignOfLife)
{
    for (uint8_t command : { 0x01, 0x20, 0xFF })
    {
        SCOPED_TRACE (int (command));
        LivenessRig s;
        ASSERT_TRUE (s.connected);
        const int64_t opened = s.rig.wallMs.load();
        ASSERT_TRUE (s.deliverAt (opened + 30000, packetWithCommand (command)));
        s.rig.wallMs = opened + 60001;
        s.rig.client->runTimer (2);
        EXPECT_EQ (1, s.rig.quits.load());
        EXPECT_TRUE (s.rig.capture.contains (spdlog::level::err, "Device heartbeat timeout. Restarting slave process."));
    }
}
