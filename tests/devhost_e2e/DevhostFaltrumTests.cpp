// The device host's data-port commands for both Faltrum products, and a realtime write from a client
// through TandemlinkUsbDriver's data port that `writes` then lists.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "support/TestUtil.h"
#include "usbdrv_client/DataPortClient.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
const win32::GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

/** A registry folder of the test's own for the driver's settings, gone with it. */
struct Registry
{
    tltest::ScopedTempFolder folder { "tl-devhost-faltrum-" };
    Registry() { setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1); }
    ~Registry() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};
} // namespace

TEST (DevhostFaltrum, BothProductsCarryTheirDataPortDevice)
{
    Registry registry;
    DevhostProcess host ({}, "faltrum");
    ASSERT_TRUE (host.ready());
    for (const char* kind : { "faltrum", "faltrumkeys" })
    {
        SCOPED_TRACE (kind);
        const std::string attached = host.control (std::string ("attach ") + kind);
        ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
        const std::string port = attached.substr (5);
        // A sound value turned on the instrument: data type 5, track 0, object id 78.
        EXPECT_EQ (host.control ("turn " + port + " 5 0 78 25600"), "ok");
        EXPECT_EQ (host.control ("turn " + port + " 42 3 0 256"), "ok");
        EXPECT_EQ (host.control ("writes " + port), ""); // nothing written by the computer yet
        EXPECT_EQ (host.control ("detach " + port), "ok");
    }
}

// Track 1's amp volume as the editor sends it: command 16 on the realtime channel, data type 5,
// argument 0, words {0, 78, 25600}. The instrument's list of writes names it.
TEST (DevhostFaltrum, WritesListsTheRealtimeWriteAClientMade)
{
    Registry registry;
    DevhostProcess host ({ "--instrument", "faltrum" }, "faltrum-writes");
    ASSERT_TRUE (host.ready());
    std::string path;
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            std::vector<win32::DeviceInterfaceDetail> list;
            if (win32::EnumerateDeviceInterfaces (kInterface, list) && list.size() == 1)
                path = list[0].DevicePath;
            return !path.empty();
        }));
    EXPECT_EQ (host.control ("turn 1 5 0 78 25600"), "ok");
    EXPECT_EQ (host.control ("writes 1"), "");

    usbdrv_client::DataPortClient client;
    ASSERT_TRUE (client.open (path)) << std::hex << client.lastStatus();
    ASSERT_EQ (client.openStatus(), 0);
    const std::vector<uint8_t> words { 0x00, 0x00, 0x00, 0x4E, 0x64, 0x00 };
    TlAsyncDataHeader h = makeAsyncHeader (0, TlAsync::cmdWrite, 5, 0, 7, uint32_t (words.size()), uint16_t (words.size()), words.data());
    h.checksum = asyncChecksum (words.data(), uint32_t (words.size()));
    std::vector<uint8_t> packet (TlAsync::kHeaderSize);
    h.toWire (packet.data());
    packet.insert (packet.end(), words.begin(), words.end());
    ASSERT_TRUE (client.send ({ packet }));

    std::string writes;
    EXPECT_TRUE (tltest::waitUntil (
        [&]
        {
            writes = host.control ("writes 1");
            return !writes.empty();
        }));
    EXPECT_EQ (writes, "5 0 0000004e6400\n");
    EXPECT_EQ (client.closePort(), 0);
}

TEST (DevhostFaltrum, AnAnswerBeyond16KiBArrivesWhole)
{
    DevhostProcess host ({ "--stepped" }, "faltrum-long");
    ASSERT_TRUE (host.ready());
    const std::string attached = host.control ("attach faltrum");
    ASSERT_EQ (attached.rfind ("port ", 0), 0u) << attached;
    // The settings record (data type 25) holds 11776 bytes: 23552 hex digits.
    const std::string settings = host.control ("record " + attached.substr (5) + " 25");
    EXPECT_EQ (settings.size(), 23552u);
    EXPECT_EQ (settings.find_first_not_of ("0123456789abcdef"), std::string::npos);
}
