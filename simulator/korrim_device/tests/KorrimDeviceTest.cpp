#include "sim_korrim_device/KorrimDevice.h"

#include <gtest/gtest.h>

#include <mutex>

using SimKorrim::Bytes;
using SimKorrim::KorrimDevice;

namespace
{
/** One editor packet: a 28-byte big-endian header and its payload (single-packet transaction). */
Bytes packet(uint8_t channel, uint32_t seq, uint8_t command, uint8_t dataType, uint16_t argument, const Bytes& payload)
{
    Bytes p;
    p.push_back(static_cast<uint8_t>(0xE0 + channel));
    p.push_back(2);
    TlSim::putBe32(p, seq);
    TlSim::putBe32(p, 0xFFFFFFFFu);
    TlSim::putBe32(p, 0);
    p.push_back(command);
    p.push_back(dataType);
    TlSim::putBe16(p, argument);
    TlSim::putBe32(p, static_cast<uint32_t>(payload.size()));
    TlSim::putBe16(p, static_cast<uint16_t>(payload.size()));
    uint32_t sum = 0;
    for (auto b : payload)
        sum += b;
    TlSim::putBe16(p, static_cast<uint16_t>(sum));
    TlSim::putBe16(p, 0);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

Bytes pair(uint32_t a, uint32_t b)
{
    Bytes p;
    TlSim::putBe32(p, a);
    TlSim::putBe32(p, b);
    return p;
}

/** Collects what the instrument sends: answers by data type and notifications. */
struct Collector
{
    std::mutex lock;
    std::vector<Bytes> blocks;
    void operator()(const Bytes& b)
    {
        std::lock_guard<std::mutex> l(lock);
        blocks.push_back(b);
    }
    /** Payloads of the first packets of sent transactions with a command and data type. */
    std::vector<Bytes> payloads(uint8_t command, uint8_t dataType)
    {
        std::lock_guard<std::mutex> l(lock);
        std::vector<Bytes> out;
        for (const auto& b : blocks)
            if (b.size() >= 28 && b[14] == command && b[15] == dataType && TlSim::getBe32(b.data() + 10) == 0)
                out.emplace_back(b.begin() + 28, b.end());
        return out;
    }
};
}  // namespace

TEST(KorrimDevice, AnswersReadsKeyedByTheirPayload)
{
    Collector sent;
    KorrimDevice device([&](const Bytes& b) { sent(b); });
    const auto read = packet(1, 100, 0x20, 33, 0, pair(9, 0));
    // Split across two frames, as a socket may deliver it.
    device.receive(read.data(), 10);
    device.receive(read.data() + 10, read.size() - 10);
    device.receive(packet(1, 101, 0x20, 32, 0, pair(11, 0)).data(), 36);
    device.receive(packet(1, 102, 0x20, 30, 0, pair(0x12345678, 48000)).data(), 36);

    const auto listings = sent.payloads(0x21, 33);
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(TlSim::getBe32(listings[0].data()), 9u);
    EXPECT_EQ(TlSim::getBe32(listings[0].data() + 4), 2u);
    EXPECT_EQ(listings[0][8 + 16], 2);  // the parent link
    const auto names = sent.payloads(0x21, 32);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 273u);
    EXPECT_EQ(names[0][16], 8);
    EXPECT_EQ(std::string(names[0].begin() + 17, names[0].begin() + 25), "SNARE 02");
    const auto samples = sent.payloads(0x21, 30);
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(std::string(samples[0].begin() + 17, samples[0].begin() + 24), "KICK 01");
}

TEST(KorrimDevice, StorageCommandsChangeTheStoreAndNotify)
{
    Collector sent;
    KorrimDevice device([&](const Bytes& b) { sent(b); });
    uint32_t seq = 100;
    auto send = [&](uint8_t command, uint8_t dataType, uint16_t argument, const Bytes& payload) {
        const auto p = packet(1, seq++, command, dataType, argument, payload);
        device.receive(p.data(), p.size());
    };

    send(0x44, 37, 0, pair(2, 300));  // track 2 to library position 300
    auto bank = device.record(38, 1);
    EXPECT_EQ(bank[44 * 24], 44);  // the entry of position 300 is used now
    EXPECT_EQ(TlSim::getBe16(bank.data() + 44 * 24 + 2), 300);
    send(0x45, 37, 0, pair(300, 77));  // library to pool slot 77
    EXPECT_EQ(device.record(36)[77 * 24], 77);
    send(0x42, 35, 77, {});
    EXPECT_EQ(device.record(36)[77 * 24], 0xFF);
    send(0x43, 34, 5, pair(0xAABBCCDD, 1234));  // a sample into slot 5
    const auto settings = device.record(24);
    EXPECT_EQ(TlSim::getBe32(settings.data() + 31 + 5 * 16 + 4), 0xAABBCCDDu);
    send(0x43, 35, 0, pair(50, 3));  // an empty pool slot loads nothing

    // One notification per change: library, pool, pool, settings.
    size_t notifications = 0;
    for (auto dt : {38, 36, 24, 4})
        notifications += sent.payloads(0x30, static_cast<uint8_t>(dt)).size();
    EXPECT_EQ(notifications, 4u);
    EXPECT_EQ(sent.payloads(0x30, 38)[0], (Bytes{0, 0, 0, 0, 0x01, 0x2C}));
    EXPECT_EQ(device.storageCommands().size(), 5u);
    EXPECT_TRUE(device.port().protocolErrors().empty());
}

TEST(KorrimDevice, JunkIsLeftToThePortToReport)
{
    KorrimDevice device;
    const Bytes junk(40, 0x55);
    device.receive(junk.data(), junk.size());
    EXPECT_FALSE(device.port().protocolErrors().empty());
    // It still answers afterwards.
    Collector sent;
    device.setSender([&](const Bytes& b) { sent(b); });
    const auto read = packet(1, 200, 0x20, 41, 0, pair(0, 0));
    device.receive(read.data(), read.size());
    EXPECT_EQ(sent.payloads(0x21, 41).size(), 1u);
}
