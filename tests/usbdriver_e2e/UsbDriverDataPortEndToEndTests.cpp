// The asynchronous data port from a client process: the device host with TandemlinkUsbDriver and a
// korrim whose data interface carries the simulated instrument, data-port packets in out blocks and
// the instrument's answers in in blocks.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "StreamingHost.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "sim_korrim_device/KorrimDevice.h"
#include "usbdrv_client/DataPortClient.h"
#include "usbdrv_client/StreamingClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

const win32::GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };
constexpr int32_t kAlreadyAttached = int32_t (0xC0000038);
constexpr int32_t kInvalidParameter = int32_t (0xC000000D);

struct Host
{
    tltest::ScopedTempFolder registry;
    std::unique_ptr<DevhostProcess> process;
    std::string path;
    explicit Host (const std::string& tag) : registry ("tl-usbdrv-dataport-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
        process = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", "korrim" }, "usbdrv-dataport-" + tag);
        if (!process->ready())
            return;
        for (int i = 0; i < 500 && path.empty(); ++i)
        {
            std::vector<win32::DeviceInterfaceDetail> list;
            if (win32::EnumerateDeviceInterfaces (kInterface, list) && list.size() == 1)
                path = list[0].DevicePath;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~Host()
    {
        process.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }
};

std::vector<uint8_t> wire (const TlAsyncDataHeader& h)
{
    std::vector<uint8_t> bytes (TlAsync::kHeaderSize);
    h.toWire (bytes.data());
    return bytes;
}

// Collects in blocks until `count` have finished or the time is up; every finished block set the event.
std::vector<usbdrv_client::DataPortClient::Result> collectIn (usbdrv_client::DataPortClient& client, size_t count)
{
    std::vector<usbdrv_client::DataPortClient::Result> all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (all.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        client.waitForEvent (100);
        for (auto& r : client.collectIn())
            all.push_back (std::move (r));
    }
    return all;
}

// Waits until the driver has moved the block to `state`.
bool waitForState (const AsyncBlock& block, int32_t state)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (__atomic_load_n (&block.state, __ATOMIC_ACQUIRE) != state && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return __atomic_load_n (&block.state, __ATOMIC_ACQUIRE) == state;
}

} // namespace

TEST (UsbDriverDataPortEndToEnd, HeartbeatAndRecordReadThroughTheBlockRings)
{
    Host host ("packets");
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::DataPortClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();
    ASSERT_EQ (client.openStatus(), 0);

    // A second client is refused while this one owns the port.
    {
        usbdrv_client::DataPortClient other;
        ASSERT_TRUE (other.open (host.path));
        EXPECT_EQ (other.openStatus(), kAlreadyAttached);
        EXPECT_EQ (other.closePort(), kInvalidParameter);
    }

    const TlAsyncDataHeader heartbeat = makeAsyncHeader (0, TlAsync::cmdNone, TlAsync::dtNone, 0, TlAsync::kNoSeqNr, 0, 0, nullptr);
    const TlAsyncDataHeader read = makeAsyncHeader (1, TlAsync::cmdRead, TlAsync::dtTotalRecallSessionId, 0, 41, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (client.arm (8192, 100 + i));
    // Three blocks on one trigger: all go out.
    const int triggersBefore = client.triggers();
    ASSERT_TRUE (client.send ({ wire (heartbeat), wire (heartbeat), wire (read) }, 1));
    EXPECT_EQ (client.triggers(), triggersBefore + 1);

    auto answers = collectIn (client, 3);
    ASSERT_EQ (answers.size(), 3u);
    for (auto& a : answers)
        EXPECT_EQ (a.state, kAsyncBlockDone);
    EXPECT_EQ (answers[0].data, (std::vector<uint8_t> { 0x00, 0x55 }));
    EXPECT_EQ (answers[0].cookie, 100u);
    EXPECT_EQ (answers[1].data, (std::vector<uint8_t> { 0x00, 0x55 }));

    // The record as the instrument keeps it, from an instrument of the same make built here.
    SimKorrim::KorrimDevice reference (SimKorrim::KorrimDevice::Sender {});
    const std::vector<uint8_t> record = reference.port().object (TlAsync::dtTotalRecallSessionId, 0);
    ASSERT_FALSE (record.empty());
    const std::vector<uint8_t>& got = answers[2].data;
    ASSERT_EQ (got.size(), TlAsync::kHeaderSize + record.size());
    const TlAsyncDataHeader h = TlAsyncDataHeader::fromWire (got.data());
    TlAsyncDataHeader expected = makeAsyncHeader (1, TlAsync::cmdResponse, TlAsync::dtTotalRecallSessionId, 0, h.seqNr,
                                                  uint32_t (record.size()), uint16_t (record.size()), record.data());
    expected.answeredSeqNr = 41;
    expected.checksum = asyncChecksum (record.data(), uint32_t (record.size()));
    std::vector<uint8_t> golden = wire (expected);
    golden.insert (golden.end(), record.begin(), record.end());
    EXPECT_EQ (got, golden);

    auto sent = client.collectOut();
    ASSERT_EQ (sent.size(), 3u);
    for (size_t i = 0; i < sent.size(); ++i)
    {
        EXPECT_EQ (sent[i].state, kAsyncBlockDone);
        EXPECT_EQ (sent[i].cookie, 1u + i);
    }

    // Edges through the device calls: a block longer than 8192 bytes fails without a transfer; an in
    // block with a negative room fails as well.
    AsyncPort_SM* area = client.area();
    ASSERT_TRUE (client.send ({ wire (heartbeat) }, 9));
    ASSERT_TRUE (client.arm (-1, 200));
    ASSERT_TRUE (client.arm (64, 201));
    answers = collectIn (client, 2);
    ASSERT_EQ (answers.size(), 2u);
    EXPECT_EQ (answers[0].state, kAsyncBlockFailed);
    EXPECT_EQ (answers[1].state, kAsyncBlockDone);
    EXPECT_EQ (answers[1].data, (std::vector<uint8_t> { 0x00, 0x55 }));

    // Closing the port: state 1 and the event; an armed read the driver has taken ends cancelled. The
    // service step runs apart from the trigger: a block it has not taken yet stays armed.
    const uint32_t armed = area->inTail.nextFill;
    ASSERT_TRUE (client.arm (64, 300));
    ASSERT_TRUE (waitForState (area->in[armed], kAsyncBlockTransmitting));
    client.collectOut();
    EXPECT_EQ (client.closePort(), 0);
    EXPECT_EQ (__atomic_load_n (&area->mNotify, __ATOMIC_ACQUIRE), 1);
    EXPECT_TRUE (client.waitForEvent (2000));
    answers = client.collectIn();
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].state, kAsyncBlockCancelled);
}

TEST (UsbDriverDataPortEndToEnd, ClosingTheOwningHandleReleasesThePort)
{
    Host host ("handle");
    ASSERT_FALSE (host.path.empty());
    {
        usbdrv_client::DataPortClient first;
        ASSERT_TRUE (first.open (host.path));
        ASSERT_EQ (first.openStatus(), 0);
        ASSERT_TRUE (first.arm (64));
    }
    // The handle went with its area: the next client owns the port.
    usbdrv_client::DataPortClient second;
    ASSERT_TRUE (second.open (host.path));
    EXPECT_EQ (second.openStatus(), 0);
    const TlAsyncDataHeader heartbeat = makeAsyncHeader (0, TlAsync::cmdNone, TlAsync::dtNone, 0, TlAsync::kNoSeqNr, 0, 0, nullptr);
    ASSERT_TRUE (second.arm (64));
    ASSERT_TRUE (second.send ({ wire (heartbeat) }));
    auto answers = collectIn (second, 1);
    ASSERT_EQ (answers.size(), 1u);
    EXPECT_EQ (answers[0].data, (std::vector<uint8_t> { 0x00, 0x55 }));
}

// A format change while the stream runs closes the port with flag 2 (1 is a close by its owner) and
// sets the client's event; the port is taken no more until opened again.
TEST (UsbDriverDataPortEndToEnd, AFormatChangeWhileStreamingClosesThePortWithTwo)
{
    Host host ("reconfigure");
    ASSERT_FALSE (host.path.empty());
    // The stream runs in its format first: a format change while nothing streams closes with 1.
    usbdrv_client::StreamingClient stream;
    ASSERT_TRUE (stream.open (host.path));
    ASSERT_TRUE (usbdrv_e2e::setStreamFormat (stream, 48000, 2, 2, 16));
    ASSERT_TRUE (stream.attach (256));
    std::vector<int32_t> in (4096 * 2);
    uint64_t captured = 0;
    for (int i = 0; i < 1000 && captured < 4800; ++i)
    {
        stream.waitForAudio (20);
        captured += stream.readCapture (in.data(), 4096);
    }
    ASSERT_GE (captured, 4800u) << "the stream runs";

    usbdrv_client::DataPortClient port;
    ASSERT_TRUE (port.open (host.path));
    ASSERT_EQ (port.openStatus(), 0);
    AsyncPort_SM* area = port.area();
    ASSERT_EQ (__atomic_load_n (&area->mNotify, __ATOMIC_ACQUIRE), 0);
    for (int i = 0; i < 100 && port.waitForEvent (0); ++i)
        continue; // events of the open

    ASSERT_TRUE (usbdrv_e2e::setStreamFormat (stream, 48000, 8, 8, 16));
    EXPECT_TRUE (port.waitForEvent (5000));
    EXPECT_EQ (__atomic_load_n (&area->mNotify, __ATOMIC_ACQUIRE), 2);
    EXPECT_EQ (host.process->control ("dbgcount *** BUGCHECK"), "0");
}
