// The data-port device every instrument with a device model shares, on its own: its library sized
// by bank count, the pool, held listings and the writes it received.
#include "sim_dataport/DataPortDevice.h"

#include "TestPackets.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace TlSim;

namespace
{
struct Sent
{
    std::mutex lock;
    std::vector<std::vector<uint8_t>> blocks;
    DataPortDevice::Sender sender()
    {
        return [this] (const std::vector<uint8_t>& b)
        {
            const std::lock_guard<std::mutex> l (lock);
            blocks.push_back (b);
        };
    }
    /** Transactions sent with a command and data type (first packets). */
    size_t count (uint8_t cmd, uint8_t dt)
    {
        const std::lock_guard<std::mutex> l (lock);
        size_t n = 0;
        for (const auto& b : blocks)
            n += b.size() >= 28 && b[14] == cmd && b[15] == dt && readBe32 (b.data() + 10) == 0 ? 1 : 0;
        return n;
    }
};

std::vector<uint8_t> pair (uint32_t a, uint32_t b)
{
    std::vector<uint8_t> p;
    appendBe32 (p, a);
    appendBe32 (p, b);
    return p;
}

void send (DataPortDevice& d, const std::vector<uint8_t>& p) { d.receive (p.data(), p.size()); }
} // namespace

TEST (DataPortDevice, LibraryOfEightBanksPoolAndTrackSounds)
{
    Sent sent;
    DataPortDevice device (2, 8, sent.sender());
    EXPECT_EQ (device.getNumBanks(), 8);
    EXPECT_TRUE (device.record (dpSoundBankListing, 7).size() == 256 * 24);
    EXPECT_TRUE (device.record (dpSoundBankListing, 8).empty());
    device.setRecord (dpTrackSound, 1, std::vector<uint8_t> (64, 0x11));

    uint32_t seq = 10;
    // Saves into the last library position and past it, from a track and from a track that is not there.
    send (device, command (seq++, 0x44, dpSoundLibrary, 0, pair (1, 2047)));
    send (device, command (seq++, 0x44, dpSoundLibrary, 0, pair (1, 2048)));
    send (device, command (seq++, 0x44, dpSoundLibrary, 0, pair (2, 5)));
    const auto bank = device.record (dpSoundBankListing, 7);
    EXPECT_NE (bank[255 * 24], 0xFF) << "position 2047 is used";
    EXPECT_EQ (readBe16 (bank.data() + 255 * 24 + 2), 2047);
    EXPECT_EQ (device.record (dpSoundBankListing, 0)[5 * 24], 0xFF) << "no track 2";
    EXPECT_EQ (sent.count (0x30, dpSoundBankListing), 1u);

    // Library to pool, the pool's sound onto track 0, then cleared.
    send (device, command (seq++, 0x45, dpSoundLibrary, 0, pair (2047, 3)));
    EXPECT_EQ (device.record (dpSoundPoolListing)[3 * 24], 3);
    send (device, command (seq++, 0x43, dpSoundPool, 0, pair (3, 0)));
    EXPECT_EQ (device.record (dpTrackSound, 0), std::vector<uint8_t> (64, 0x11));
    send (device, command (seq++, 0x42, dpSoundPool, 3, {}));
    EXPECT_EQ (device.record (dpSoundPoolListing)[3 * 24], 0xFF);
    EXPECT_EQ (device.storageCommands().size(), 6u);
}

TEST (DataPortDevice, HeldListingsWaitAndWritesAreLogged)
{
    Sent sent;
    DataPortDevice device (2, 8, sent.sender());
    device.holdListings (true);
    send (device, readRequest (20, dpSoundPoolListing, 0));
    send (device, readRequest (21, dpSoundBankListing, 7));
    EXPECT_EQ (device.numHeldListingRequests(), 2u);
    EXPECT_EQ (sent.count (0x21, dpSoundPoolListing) + sent.count (0x21, dpSoundBankListing), 0u);
    device.releaseListings();
    EXPECT_EQ (device.numHeldListingRequests(), 0u);
    EXPECT_EQ (sent.count (0x21, dpSoundPoolListing), 1u);
    EXPECT_EQ (sent.count (0x21, dpSoundBankListing), 1u);

    send (device, command (22, 0x10, 5, 1, { 0, 1, 0, 40, 0, 99 }));
    const auto writes = device.receivedWrites();
    ASSERT_EQ (writes.size(), 1u);
    EXPECT_EQ (writes[0].dataType, 5);
    EXPECT_EQ (writes[0].argument, 1);

    // Unlinked, the device hears and says nothing.
    device.setLinked (false);
    const size_t before = sent.blocks.size();
    send (device, readRequest (23, dpSoundPoolListing, 0));
    device.turnKnob (5, 0, 40, 1);
    EXPECT_EQ (sent.blocks.size(), before);
    device.setLinked (true);
    device.turnKnob (5, 0, 40, 1);
    EXPECT_EQ (sent.count (0x30, 5), 1u);
}
