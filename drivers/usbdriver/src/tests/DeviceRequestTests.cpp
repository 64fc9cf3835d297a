// Control requests, descriptor reads, the identity reads and the codec register cache of a started
// kernel device on the rig, against scripted devices and the simulated instruments.
#include "DescriptorBuilder.h"
#include "QVDevice.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceGroups.h"

#include "kernel/Simulation.h"
#include "sim_usb/Instrument.h"
#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{

using KD = QVKernelDevice;

// A device with a given identity and configurations that records every class and vendor request.
class ScriptedDevice : public usb::UsbDeviceModel
{
public:
    ScriptedDevice (uint16_t vendor, uint16_t product, uint16_t release, std::vector<std::vector<uint8_t>> configs)
        : configs (std::move (configs))
    {
        descriptor = { 18,
                       1,
                       0x00,
                       0x02,
                       0,
                       0,
                       0,
                       64,
                       uint8_t (vendor),
                       uint8_t (vendor >> 8),
                       uint8_t (product),
                       uint8_t (product >> 8),
                       uint8_t (release),
                       uint8_t (release >> 8),
                       1,
                       2,
                       0,
                       uint8_t (this->configs.size()) };
    }
    bool highSpeed() const override { return false; }
    std::vector<uint8_t> deviceDescriptor() const override { return descriptor; }
    std::vector<uint8_t> configurationDescriptor (uint8_t index) const override
    {
        ++configReads;
        return index < configs.size() ? configs[index] : std::vector<uint8_t> {};
    }
    std::vector<uint8_t> stringDescriptor (uint8_t index, uint16_t) const override
    {
        if (index == 1)
            return { 10, 3, 'A', 0, 'c', 0, 'm', 0, 'e', 0 };
        return {};
    }
    std::optional<size_t> controlRequest (const usb::SetupPacket& s, uint8_t* data) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        requests.push_back (s);
        if (s.bRequest == 86 && (s.bmRequestType & 0x80))
        {
            const uint8_t reply[15] = { 7, 1, 51 };
            size_t n = std::min<size_t> (15, s.wLength);
            std::memcpy (data, reply, n);
            return n;
        }
        if (s.bRequest == 65 && refuseCodec)
            return std::nullopt;
        if (s.bRequest == 65 && (s.bmRequestType & 0x80) && !statusBytes.empty())
        {
            const size_t n = std::min<size_t> (statusBytes.size(), s.wLength);
            std::memcpy (data, statusBytes.data(), n);
            return n;
        }
        if (s.bRequest == 65 || s.bRequest == 0x20)
            return 0;
        if (s.bRequest == 0x21 && (s.bmRequestType & 0x80))
        {
            std::memset (data, 0xAB, s.wLength);
            return s.wLength;
        }
        return std::nullopt;
    }
    std::optional<size_t> in (uint8_t, uint64_t, uint8_t*, size_t) override { return std::nullopt; }
    bool out (uint8_t, uint64_t, const uint8_t*, size_t) override { return false; }

    std::vector<usb::SetupPacket> takeRequests()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (requests, {});
    }

    std::vector<uint8_t> descriptor;
    std::vector<std::vector<uint8_t>> configs;
    mutable std::atomic<int> configReads { 0 };
    std::atomic<bool> refuseCodec { false };
    std::vector<uint8_t> statusBytes; // the answer to an IN request 65, when set

private:
    std::mutex mutex;
    std::vector<usb::SetupPacket> requests;
};

std::vector<uint8_t> smallConfiguration() { return DescriptorBuilder (1).interface (0, 0, 0, 255, 0).finish(); }

// A configuration of `total` bytes: a vendor interface followed by unknown descriptors.
std::vector<uint8_t> paddedConfiguration (size_t total)
{
    DescriptorBuilder b (1);
    b.interface (0, 0, 0, 255, 0);
    while (b.bytes.size() + 100 <= total)
    {
        b.bytes.push_back (100);
        b.bytes.push_back (0x0F);
        b.bytes.insert (b.bytes.end(), 98, 0);
    }
    size_t rest = total - b.bytes.size();
    if (rest)
    {
        b.bytes.push_back (uint8_t (rest));
        b.bytes.push_back (0x0F);
        b.bytes.insert (b.bytes.end(), rest - 2, 0);
    }
    return b.finish();
}

class DeviceRequestTest : public ::testing::Test
{
protected:
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    std::shared_ptr<ScriptedDevice> device;

    void SetUp() override { ASSERT_TRUE (NT_SUCCESS (rig.load())); }

    void plug (std::shared_ptr<ScriptedDevice> model)
    {
        device = model;
        port = rig.bus().attach (model, "0000000000000001");
        kd = rig.waitForNewKernelDevice (port, nullptr);
        if (!kd)
            for (const std::string& line : kernel::sim::debugLines())
                if (line.find ("wait for") == std::string::npos)
                    std::printf ("%s", line.c_str());
        ASSERT_NE (kd, nullptr);
    }
    void plugInstrument (const std::string& text)
    {
        port = rig.attach (text);
        ASSERT_GT (port, 0);
        kd = rig.waitForNewKernelDevice (port, nullptr);
        ASSERT_NE (kd, nullptr);
    }
    uint64_t controlRequests() { return rig.bus().stats (port).controlRequests; }
};

TEST_F (DeviceRequestTest, RequestFunctionsAndRecipients)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0001, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    device->takeRequests();
    struct Row
    {
        uint8_t type, recipient;
        uint8_t expectedRequestType;
    } rows[] = {
        { KD::kRequestClass, KD::kToDevice, 0x20 },    { KD::kRequestClass, KD::kToInterface, 0x21 },
        { KD::kRequestClass, KD::kToEndpoint, 0x22 },  { KD::kRequestClass, KD::kToOther, 0x23 },
        { KD::kRequestVendor, KD::kToDevice, 0x40 },   { KD::kRequestVendor, KD::kToInterface, 0x41 },
        { KD::kRequestVendor, KD::kToEndpoint, 0x42 }, { KD::kRequestVendor, KD::kToOther, 0x43 },
    };
    for (const Row& row : rows)
    {
        ULONG length = 0;
        EXPECT_EQ (kd->deviceRequest (KD::kRequestOut, row.type, row.recipient, 0x20, 0x1234, 0x5678, nullptr, &length, false, 1),
                   STATUS_SUCCESS);
        auto seen = device->takeRequests();
        ASSERT_EQ (seen.size(), 1u);
        EXPECT_EQ (seen[0].bmRequestType, row.expectedRequestType);
        EXPECT_EQ (seen[0].wValue, 0x1234);
        EXPECT_EQ (seen[0].wIndex, 0x5678);
    }

    // No URB for recipient 4 or a standard request.
    uint64_t urbs = rig.bus().stats (port).urbs;
    ULONG length = 0;
    EXPECT_EQ (kd->deviceRequest (KD::kRequestOut, KD::kRequestClass, 4, 1, 0, 0, nullptr, &length, false, 1), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (kd->deviceRequest (KD::kRequestOut, 0, KD::kToDevice, 11, 0, 0, nullptr, &length, false, 1), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (rig.bus().stats (port).urbs, urbs);
}

TEST_F (DeviceRequestTest, RetriesAreClampedAndHaltClearsOnce)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0001, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    struct Row
    {
        int32_t retries;
        uint64_t tries;
    } rows[] = { { 0, 2 }, { 1, 2 }, { 3, 4 }, { 5, 6 }, { 9, 6 } };
    for (const Row& row : rows)
    {
        uint64_t before = controlRequests();
        uint8_t buffer[4];
        ULONG length = sizeof buffer;
        // Request 0x55 stalls.
        EXPECT_FALSE (NT_SUCCESS (
            kd->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, 0x55, 0, 0, buffer, &length, false, row.retries)));
        EXPECT_EQ (length, 0u);
        EXPECT_EQ (controlRequests() - before, row.tries) << "retries " << row.retries;
    }

    rig.bus().injectFault (port, usb::Fault::haltControlRequests);
    uint64_t before = controlRequests();
    uint64_t clears = rig.bus().stats (port).clearFeatures;
    ULONG length = 0;
    NTSTATUS s = kd->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, 0x20, 0, 0, nullptr, &length, false, 5);
    EXPECT_EQ (s, NTSTATUS (USBD_STATUS_HALTED));
    EXPECT_EQ (controlRequests() - before, 1u);
    EXPECT_EQ (rig.bus().stats (port).clearFeatures - clears, 1u);
    // The halt is cleared: the next request goes through.
    EXPECT_EQ (kd->deviceRequest (KD::kRequestOut, KD::kRequestVendor, KD::kToDevice, 0x20, 0, 0, nullptr, &length, false, 5),
               STATUS_SUCCESS);
}

TEST_F (DeviceRequestTest, LongerAnswerIsCutAndLogged)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0001, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    rig.bus().injectFault (port, usb::Fault::overlongControlIn);
    kernel::sim::clearDebugLines();
    uint8_t buffer[6] = {};
    ULONG length = 4;
    EXPECT_EQ (kd->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, 0x21, 0, 0, buffer, &length, false, 1),
               STATUS_SUCCESS);
    EXPECT_EQ (length, 4u);
    EXPECT_EQ (buffer[3], 0xAB);
    EXPECT_EQ (buffer[4], 0);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("ALERT: pUrb->UrbControlVendorClassRequest.TransferBufferLength(5) > uLength(4)"));
}

TEST_F (DeviceRequestTest, HeldRequestIsCancelledAfterTwoWaitsAndFails)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0001, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    rig.bus().injectFault (port, usb::Fault::holdControlRequests);
    std::atomic<bool> finished { false };
    NTSTATUS result = STATUS_PENDING;
    uint8_t buffer[4];
    ULONG length = sizeof buffer;
    // The rig's own threads wait too: the caller is the one beyond them.
    const int others = kernel::sim::blockedThreadCount();
    std::thread caller (
        [&]
        {
            // One retry: both tries are held and cancelled.
            result = kd->deviceRequest (KD::kRequestIn, KD::kRequestVendor, KD::kToDevice, 0x21, 0, 0, buffer, &length, false, 1);
            finished = true;
        });
    int64_t moved = 0;
    while (!finished.load() && moved < 10000)
    {
        // One step per look of the caller at the clock; it may have finished instead of waiting again.
        if (!kernel::sim::waitForBlockedThreadsFor (others + 1, 50))
            continue;
        rig.clock().advanceMs (100);
        moved += 100;
    }
    caller.join();
    EXPECT_EQ (result, STATUS_CANCELLED);
    EXPECT_EQ (length, 0u);
    EXPECT_GE (moved, 4000);
    EXPECT_LE (moved, 4800);
    rig.bus().clearFaults (port);
}

TEST_F (DeviceRequestTest, DescriptorReads)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0001, 0x0100,
                                            std::vector<std::vector<uint8_t>> { paddedConfiguration (1200), smallConfiguration() }));
    // Started: each configuration was read, the long one twice (1033 bytes, then all 1200); the
    // bus looks the selected one up once more.
    EXPECT_EQ (device->configReads.load(), 3 + 1);
    ASSERT_EQ (kd->device()->configurationCount(), 2);
    EXPECT_EQ (kd->device()->configurationAt (0)->length(), 1200);
    EXPECT_TRUE (kd->descriptorsRead());
    EXPECT_STREQ (kd->device()->deviceString (0), "Acme");
    EXPECT_STREQ (kd->device()->deviceString (1), "USB Device"); // index 2 is not answered

    char text[256];
    std::memset (text, 'x', sizeof text);
    EXPECT_EQ (kd->readStringDescriptor (9, text), STATUS_SUCCESS);
    EXPECT_EQ (text[0], 0);
    EXPECT_EQ (text[255], 0);
    EXPECT_EQ (kd->readStringDescriptor (1, nullptr), STATUS_INVALID_PARAMETER);
}

TEST_F (DeviceRequestTest, CodecRegisterCache)
{
    rig.setDword ("WM8776_1", "21", 3);
    const auto& phono = UsbDeviceGroups::kPhonoIf;
    plug (
        std::make_shared<ScriptedDevice> (phono.vendor, phono.product, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    QVDevice& d = *kd->device();
    EXPECT_EQ (d.firmwareVersion(), 0u); // not of the chip family: not asked
    device->takeRequests();

    d.loadCodecRegisters();
    auto seen = device->takeRequests();
    // The stored register and the five defaults (the set-up at start stored them too, so they come in
    // register order).
    ASSERT_EQ (seen.size(), 6u);
    auto storedWrite = std::find_if (seen.begin(), seen.end(), [] (const auto& q) { return q.wValue == (21 << 9 | 3); });
    ASSERT_NE (storedWrite, seen.end());
    EXPECT_EQ (storedWrite->wIndex, 258);
    QVDevice::WM8776Request r { 0, 21, 0 };
    EXPECT_EQ (d.WM8776Get (r), STATUS_SUCCESS);
    EXPECT_EQ (r.value, 3);
    r = { 1, 21, 0 };
    EXPECT_EQ (d.WM8776Get (r), STATUS_SUCCESS);
    EXPECT_EQ (r.value, 4);

    EXPECT_EQ (d.WM8776Write (1, 23, 511, false), STATUS_SUCCESS);
    seen = device->takeRequests();
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_EQ (seen[0].bmRequestType, 0x40);
    EXPECT_EQ (seen[0].bRequest, 65);
    EXPECT_EQ (seen[0].wValue, 0x2FFF);
    EXPECT_EQ (seen[0].wIndex, 262);
    uint32_t stored = 0;
    ASSERT_TRUE (rig.getDword ("WM8776_2", "23", &stored));
    EXPECT_EQ (stored, 511u);

    // Refused without a request: value, register, codec; Set of a register never loaded.
    EXPECT_EQ (d.WM8776Write (1, 23, 512, false), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (d.WM8776Write (0, 24, 1, false), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (d.WM8776Write (2, 0, 1, false), STATUS_INVALID_PARAMETER);
    r = { 0, 5, 9 };
    EXPECT_EQ (d.WM8776Set (r), STATUS_INVALID_PARAMETER);
    r = { 0, 5, 0 };
    EXPECT_EQ (d.WM8776Get (r), STATUS_INVALID_PARAMETER);
    EXPECT_TRUE (device->takeRequests().empty());

    // A write the device refuses is reported; cache and registry keep the value.
    device->refuseCodec = true;
    r = { 0, 7, 100 };
    EXPECT_FALSE (NT_SUCCESS (d.WM8776Set (r)));
    EXPECT_EQ (r.value, 100);
    r = { 0, 7, 0 };
    EXPECT_EQ (d.WM8776Get (r), STATUS_SUCCESS);
    EXPECT_EQ (r.value, 100);
    ASSERT_TRUE (rig.getDword ("WM8776_1", "7", &stored));
    EXPECT_EQ (stored, 100u);
}

TEST_F (DeviceRequestTest, InstrumentIdentityOpensItsSettings)
{
    plugInstrument ("korrim,uid=1A2B3C4D5E6F7081");
    QVDevice& d = *kd->device();
    EXPECT_EQ (d.uid(), 0x1A2B3C4D5E6F7081ull);
    EXPECT_STREQ (d.deviceName(), "Zandorix Korrim");
    EXPECT_TRUE (d.settings().mIsSystemAudioDevice);
    const StreamFormat& f = d.streamFormat();
    EXPECT_EQ (f.rate, 48000u);
    EXPECT_EQ (f.inChannels, 2u);
    EXPECT_EQ (f.outChannels, 0u);
    EXPECT_EQ (f.inRes, 16u);
    uint32_t check = 1;
    EXPECT_TRUE (rig.getDword ("Parameters_1935_0008", "Check", &check));
    EXPECT_EQ (check, 0u);

    int second = rig.attach ("korrim,uid=0102030405060708");
    QVKernelDevice* kd2 = rig.waitForNewKernelDevice (second, nullptr);
    ASSERT_NE (kd2, nullptr);
    EXPECT_FALSE (kd2->device()->settings().mIsSystemAudioDevice);

    // Removal stores the stream settings in the instance key.
    rig.detach (port);
    rig.detach (second);
    rig.unload();
    uint32_t value = 0;
    ASSERT_TRUE (rig.getDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "Frequency", &value));
    EXPECT_EQ (value, 48000u);
    ASSERT_TRUE (rig.getDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "OutChannels", &value));
    EXPECT_EQ (value, 0u);
}

TEST_F (DeviceRequestTest, ChipFamilyFirmwareVersion)
{
    plug (std::make_shared<ScriptedDevice> (VENDOR_DURNAVEL, 0x0302, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    EXPECT_EQ (kd->device()->firmwareVersion(), 0x01050107u);
}

TEST_F (DeviceRequestTest, SecondGenerationStartsFromLastFormatAndFirmwareWord)
{
    // The stored default is 2/2; the search starts from the table's last (largest) entry.
    plugInstrument ("vessik2");
    const StreamFormat& f = kd->device()->streamFormat();
    EXPECT_EQ (f.rate, 48000u);
    EXPECT_EQ (f.inChannels, 8u);
    EXPECT_EQ (f.outChannels, 6u);
    EXPECT_EQ (f.inRes, 32u);
    EXPECT_EQ (f.outRes, 32u);
    const uint8_t reply[3] = { 7, 1, 51 };
    EXPECT_EQ (QVDevice::firmwareVersionWord (reply), 0x01050107u);
}

} // namespace

namespace
{

// The configuration and alternates each instrument runs after its start.
TEST_F (DeviceRequestTest, InstrumentsRunTheirConfigurationAndAlternates)
{
    plugInstrument ("korrim");
    auto korrim = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
    ASSERT_TRUE (korrim);
    // Generation 1 asked for configuration 0 runs index 1 (value 2): 2 x 16 bit in, no output.
    EXPECT_EQ (korrim->selectedConfiguration(), 2);
    EXPECT_EQ (korrim->selectedAlternate (TlSim::Usb::kAudioInInterfaceGen1), 2);
    EXPECT_EQ (korrim->selectedAlternate (TlSim::Usb::kAudioOutInterfaceGen1), 1);
    QVDevice& d = *kd->device();
    EXPECT_EQ (d.streamFormat().uConfiguration, 1u);
    ASSERT_NE (d.m_pcInInterface, nullptr);
    EXPECT_EQ (d.m_pcInInterface->alternateSetting(), 2);
    EXPECT_NE (d.m_pcInPipeIsoc, nullptr);
    EXPECT_NE (d.m_pcInPipeIsoc->mPipeHandle, nullptr);
    uint32_t result = 1;
    ASSERT_TRUE (rig.getDword ("", "LAST_CONFIG_RESULT", &result));
    EXPECT_EQ (result, 0u);
    ASSERT_TRUE (rig.getDword ("", "LAST_CONFIG_RESULT_USBD", &result));
    EXPECT_EQ (result, 0u);

    // Generation 1 formats at 48000 Hz within 1023 bytes per direction and 1068 in all.
    EXPECT_FALSE (d.hasFormat (48000, 8, 24, 0, 16));             // 1152 + 6 > 1023
    EXPECT_FALSE (d.hasFormat (48000, 8, 16, 8, 16));             // 774 + 872 > 1068
    EXPECT_TRUE (d.hasFormat (48000, 2, 24, 2, 24));              // 294 + 392
    EXPECT_TRUE (d.hasFormat (48000, 0, 24, 2, 16));              // a direction without channels ignores its width
    EXPECT_FALSE (d.addFormat (48000, 0, 24, 2, 16, 1023, 1068)); // a repeat

    int second = rig.attach ("korrim2");
    QVKernelDevice* kd2 = rig.waitForNewKernelDevice (second, nullptr);
    ASSERT_NE (kd2, nullptr);
    auto korrim2 = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (second));
    EXPECT_EQ (korrim2->selectedConfiguration(), 1);
    EXPECT_EQ (korrim2->selectedAlternate (TlSim::Usb::kAudioInInterfaceGen2), 1);
    EXPECT_EQ (korrim2->selectedAlternate (TlSim::Usb::kAudioOutInterfaceGen2), 1);
    EXPECT_NE (kd2->device()->mInterruptAudioInPipe, nullptr);
    EXPECT_NE (kd2->device()->mInterruptAudioOutPipe, nullptr);

    // The class-compliant interface runs its stored default: 44100 Hz, 2 x 16 bit both ways.
    int third = rig.attach ("uac1");
    QVKernelDevice* kd3 = rig.waitForNewKernelDevice (third, nullptr);
    if (!kd3)
        for (const std::string& line : kernel::sim::debugLines())
            if (line.find ("wait for") == std::string::npos)
                std::printf ("%s", line.c_str());
    ASSERT_NE (kd3, nullptr);
    auto uac1 = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (third));
    EXPECT_EQ (uac1->selectedConfiguration(), 1);
    EXPECT_EQ (uac1->selectedAlternate (TlSim::Usb::kUac1InInterface), 1);
    EXPECT_EQ (uac1->selectedAlternate (TlSim::Usb::kUac1OutInterface), 1);
    const StreamFormat& f = kd3->device()->streamFormat();
    EXPECT_EQ (f.rate, 44100u);
    EXPECT_EQ (f.inChannels, 2u);
    EXPECT_EQ (f.outChannels, 2u);
    EXPECT_EQ (f.inRes, 16u);
    EXPECT_NE (kd3->device()->m_pcInPipeIsoc, nullptr);
    EXPECT_NE (kd3->device()->m_pcOutPipe, nullptr);
}

// A one-configuration device asked for configuration 2 runs configuration 0 and says so.
TEST_F (DeviceRequestTest, MissingConfigurationFallsBackToTheFirst)
{
    UsbDeviceId id (0x1234, 0x0002, 0x0100);
    char key[80];
    std::snprintf (key, sizeof key, "Parameters_1234_0002_%016X", 0);
    rig.setDword (key, "Configuration", 2);
    kernel::sim::clearDebugLines();
    plug (std::make_shared<ScriptedDevice> (id.idVendor, id.idProduct, id.bcdDevice,
                                            std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    EXPECT_EQ (kd->device()->streamFormat().uConfiguration, 0u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("changed channels.uConfiguration to:0"));
}

TEST_F (DeviceRequestTest, PipeTransferSizePerRate)
{
    // An audio interface with a 2 x 24 bit alternate and a 200-byte iso IN endpoint.
    DescriptorBuilder b (2);
    b.interface (0, 0, 0, 1, 1);
    b.interface (1, 0, 0, 1, 2);
    b.interface (1, 1, 1, 1, 2)
        .uac1General (1, 1)
        .uac1Format (2, 3, 24, { 44100, 48000 })
        .endpoint (0x81, 0x05, 200, 1, true)
        .classEndpoint (0, 0, 0);
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0003, 0x0100, std::vector<std::vector<uint8_t>> { b.finish() }));
    QVDevice& d = *kd->device();
    QVInterfaceDescriptor* alt = d.configurationAt (0)->findInterface (1)->findAlternate (1);
    ASSERT_NE (alt, nullptr);
    UsbPipe* pipe = alt->findIsocInPipe();
    ASSERT_NE (pipe, nullptr);
    EXPECT_TRUE (d.preparePipeForRate (pipe, 44100));
    EXPECT_EQ (pipe->mMaxPacketSizeCopy, 200); // 46 x 3 x 2 = 276, capped
    EXPECT_TRUE (d.preparePipeForRate (pipe, 32000));
    EXPECT_EQ (pipe->mMaxPacketSizeCopy, 200);
    EXPECT_TRUE (d.preparePipeForRate (pipe, 12345));
    EXPECT_EQ (pipe->mMaxPacketSizeCopy, 0);
    EXPECT_TRUE (d.preparePipeForRate (nullptr, 44100));

    const uint32_t rates[] = { 32000, 44100, 48000, 64000, 88200, 96000, 128000, 176400, 192000, 22050 };
    const uint32_t samples[] = { 34, 46, 50, 66, 90, 98, 132, 180, 196, 0 };
    for (size_t i = 0; i < std::size (rates); ++i)
        EXPECT_EQ (QVDevice::samplesPerTransfer (rates[i]), samples[i]) << rates[i];
}

} // namespace

namespace
{

TEST_F (DeviceRequestTest, RateRequestsOnTheClassCompliantInterface)
{
    plugInstrument ("uac1");
    auto uac1 = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
    QVDevice& d = *kd->device();
    ASSERT_NE (d.m_pcInPipeIsoc, nullptr);
    EXPECT_TRUE (kd->setSampleFrequency (d.m_pcInPipeIsoc, nullptr, nullptr, 48000));
    EXPECT_EQ (uac1->endpointRate (TlSim::Usb::kAudioInEndpoint), 48000u);
    EXPECT_EQ (kd->readClockFrequency (d.m_pcInPipeIsoc, nullptr, nullptr), 48000u);
    EXPECT_TRUE (kd->setSampleFrequency (nullptr, nullptr, d.m_pcOutPipe, 96000)); // the first present pipe
    EXPECT_EQ (uac1->endpointRate (TlSim::Usb::kAudioOutEndpoint), 96000u);

    uint64_t before = rig.bus().stats (port).controlRequests;
    EXPECT_FALSE (kd->setSampleFrequency (d.m_pcInPipeIsoc, nullptr, nullptr, 12345)); // refused: 6 tries
    EXPECT_EQ (rig.bus().stats (port).controlRequests - before, 6u);
    EXPECT_EQ (uac1->endpointRate (TlSim::Usb::kAudioInEndpoint), 48000u);
    EXPECT_FALSE (kd->setSampleFrequency (nullptr, nullptr, nullptr, 48000));
    EXPECT_EQ (kd->readClockFrequency (nullptr, nullptr, nullptr), 0u);
}

TEST_F (DeviceRequestTest, LinkInstrumentsTakeNoRateRequest)
{
    plugInstrument ("korrim");
    QVDevice& d = *kd->device();
    uint64_t before = rig.bus().stats (port).controlRequests;
    EXPECT_TRUE (kd->setSampleFrequency (d.m_pcInPipeIsoc, nullptr, nullptr, 48000));
    EXPECT_FALSE (kd->setSampleFrequency (d.m_pcInPipeIsoc, nullptr, nullptr, 44100));
    EXPECT_EQ (kd->readClockFrequency (d.m_pcInPipeIsoc, nullptr, nullptr), 48000u);
    EXPECT_EQ (rig.bus().stats (port).controlRequests, before);
}

TEST_F (DeviceRequestTest, PortOperationsAndReconfiguration)
{
    plugInstrument ("korrim");
    ULONG flags = 0;
    EXPECT_EQ (kd->getPortStatus (&flags), STATUS_SUCCESS);
    EXPECT_EQ (flags, USBD_PORT_ENABLED | USBD_PORT_CONNECTED);
    EXPECT_EQ (kd->getPortStatus (nullptr), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (kd->abortPipes(), STATUS_SUCCESS);

    EXPECT_EQ (kd->resetAndConfigure(), STATUS_SUCCESS);
    EXPECT_EQ (rig.bus().stats (port).portResets, 1u);
    auto korrim = std::dynamic_pointer_cast<TlSim::Usb::Instrument> (rig.bus().model (port));
    EXPECT_EQ (korrim->selectedConfiguration(), 2);
    EXPECT_EQ (korrim->selectedAlternate (TlSim::Usb::kAudioInInterfaceGen1), 2);
    EXPECT_NE (kd->device()->m_pcInPipeIsoc, nullptr);
}

// A select the stack refuses is recorded and leaves the device with the default settings.
TEST_F (DeviceRequestTest, FailedSelectRestoresTheDefaults)
{
    rig.setDword ("Parameters_1234_0004_0000000000000000", "Frequency", 96000);
    DescriptorBuilder b (1);
    b.interface (0, 0, 0, 255, 0);
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0004, 0x0100, std::vector<std::vector<uint8_t>> { b.finish() }));
    EXPECT_EQ (kd->device()->streamFormat().rate, 96000u);
    // The device now reports another configuration value: the stack finds no such configuration.
    device->configs[0][5] = 9;
    kernel::sim::clearDebugLines();
    NTSTATUS s = kd->resetAndConfigure();
    EXPECT_FALSE (NT_SUCCESS (s));
    uint32_t result = 0;
    ASSERT_TRUE (rig.getDword ("", "LAST_CONFIG_RESULT", &result));
    EXPECT_EQ (NTSTATUS (result), s);
    ASSERT_TRUE (rig.getDword ("", "LAST_CONFIG_RESULT_USBD", &result));
    EXPECT_NE (result, 0u);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("Select configuration failed - ntStatus:"));
    EXPECT_EQ (kd->device()->streamFormat().rate, 44100u);
    EXPECT_EQ (kd->device()->mpSelectedConfiguration, nullptr);
}

} // namespace

namespace
{

TEST_F (DeviceRequestTest, IsochronousConvertersByResolution)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0005, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    QVDevice& d = *kd->device();
    struct Row
    {
        uint32_t bits;
        IsoConverter encoder, decoder;
    } rows[] = {
        { 16, usbEncode16, usbDecode16 }, { 20, usbEncode24, usbDecode24 }, { 24, usbEncode24, usbDecode24 },
        { 32, usbEncode32, usbDecode32 }, { 12, nullptr, nullptr },
    };
    for (const Row& row : rows)
    {
        d.settings().streamFormat().outRes = d.settings().streamFormat().inRes = row.bits;
        d.chooseIsoOutEncoder();
        d.chooseIsoInDecoder();
        EXPECT_EQ (d.mIsoOutEncoder, row.encoder) << row.bits;
        EXPECT_EQ (d.mIsoInDecoder, row.decoder) << row.bits;
    }

    QVDevice::ChannelLayout layout {};
    layout.set (2, 2, 24);
    EXPECT_EQ (layout.sampleBytes, 3u);
    EXPECT_EQ (layout.frameBytes, 6u);
    EXPECT_EQ (layout.framesPerChunk, 32768u);
    layout.set (0, 0, 12);
    EXPECT_EQ (layout.sampleBytes, 0u);
    EXPECT_EQ (layout.framesPerChunk, 32768u);
    layout.set (8, 8, 32);
    EXPECT_EQ (layout.frameBytes, 32u);
    EXPECT_EQ (layout.framesPerChunk, 8192u);
}

TEST_F (DeviceRequestTest, SecondGenerationCodecsAndDmaDecoderModes)
{
    plugInstrument ("korrim2");
    QVDevice& d = *kd->device();
    d.chooseIsoOutEncoder();
    d.chooseIsoInDecoder();
    EXPECT_EQ (d.mIsoOutEncoder, usbEncode32Msb);
    EXPECT_EQ (d.mIsoInDecoder, usbDecode32Msb);

    struct Row
    {
        uint32_t mode, channels;
        int32_t slot;
    } rows[] = { { 16, 2, 0 },   { 16, 8, 3 },   { 16, 16, 7 }, { 32, 18, 8 }, { 32, 32, 15 },
                 { 32, 16, -1 }, { 16, 18, -1 }, { 16, 3, -1 }, { 8, 8, -1 } };
    for (const Row& row : rows)
    {
        d.settings().streamFormat().inChannels = row.channels;
        bool ok = true;
        DmaDecoder decoder = d.chooseDMADecoder (row.mode, ok);
        EXPECT_EQ (d.dmaDecoderSlot(), row.slot) << row.mode << "/" << row.channels;
        EXPECT_EQ (ok, row.slot >= 0) << row.mode << "/" << row.channels;
        EXPECT_EQ (decoder == nullptr, row.slot < 0);
    }
}

TEST_F (DeviceRequestTest, DigitalOutSelectorChoosesTheEncoder)
{
    const auto& mirror = UsbDeviceGroups::kMirrorOutIf;
    plug (std::make_shared<ScriptedDevice> (mirror.vendor, mirror.product, 0x0100,
                                            std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    QVDevice& d = *kd->device();
    d.settings().streamFormat().outChannels = 8;
    struct Row
    {
        uint32_t selector;
        int32_t slot;
        uint32_t stored;
    } rows[] = { { 0, 12, 0 }, { 2, 14, 2 }, { 3, 15, 3 }, { 5, 12, 0 } };
    for (const Row& row : rows)
    {
        d.deviceOptions().digitalOutSelector = row.selector;
        bool ok = false;
        d.chooseDMAEncoder (ok);
        EXPECT_TRUE (ok);
        EXPECT_EQ (d.dmaEncoderSlot(), row.slot) << row.selector;
        EXPECT_EQ (d.deviceOptions().digitalOutSelector, row.stored);
    }
    d.settings().streamFormat().outChannels = 7;
    bool ok = true;
    d.chooseDMAEncoder (ok);
    EXPECT_FALSE (ok);
    EXPECT_EQ (d.mDmaEncoder, nullptr);
}

} // namespace

namespace
{

TEST_F (DeviceRequestTest, DeviceDataAndAlternatePruning)
{
    plugInstrument ("uac1");
    QVDevice& d = *kd->device();
    DeviceDataRecord* record = d.deviceData (true);
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->idVendor, 0x3C99);
    EXPECT_EQ (record->idProduct, 0x0A30);
    EXPECT_EQ (record->configurationCount, 1);
    EXPECT_EQ (record->configurations[0].bConfigurationValue, 1);
    EXPECT_EQ (record->configurations[0].interfaceCount, 3);

    QVInterfaceDescriptor* in = d.configurationAt (0)->findInterface (TlSim::Usb::kUac1InInterface);
    ASSERT_NE (in, nullptr);
    EXPECT_NE (in->findAlternateWithCapabilities (44100, 2, 16, false), nullptr);
    d.clearFrequencyEverywhere (44100);
    EXPECT_EQ (in->findAlternateWithCapabilities (44100, 2, 16, false), nullptr);
    EXPECT_NE (in->findAlternateWithCapabilities (48000, 2, 16, false), nullptr);
    d.clearAlternatesWithResolution (16);
    EXPECT_EQ (in->findAlternateWithCapabilities (48000, 2, 16, false), nullptr);
    EXPECT_NE (in->findAlternateWithCapabilities (48000, 2, 24, false), nullptr);
    d.clearAlternatesWithChannels (2);
    EXPECT_EQ (in->findAlternateWithCapabilities (48000, 2, 24, false), nullptr);
}

} // namespace

namespace
{

TEST_F (DeviceRequestTest, StreamStateTakesTheLockedDigitalRate)
{
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0006, 0x0100, std::vector<std::vector<uint8_t>> { smallConfiguration() }));
    QVDevice& d = *kd->device();
    StreamSettings state {};
    d.readStreamState (state);
    EXPECT_EQ (state.channels.rate, 44100u);
    EXPECT_EQ (state.mDefaultBufferSize.size(), 256u);
    EXPECT_EQ (state.floatSamples, 0);
    d.deviceOptions().digitalRate = 96000;
    d.readStreamState (state);
    EXPECT_EQ (state.channels.rate, 96000u);
    EXPECT_EQ (d.streamFormat().rate, 96000u);
    EXPECT_EQ (d.setUsb2HubConnected(), 2u);
}

} // namespace

namespace
{

// An alternate of more than 32 channels is never chosen: the level arrays and the ring hold 32.
TEST_F (DeviceRequestTest, AlternatesAbove32ChannelsAreNotChosen)
{
    DescriptorBuilder b (2);
    b.interface (0, 0, 0, 1, 1);
    b.interface (1, 0, 0, 1, 2);
    b.interface (1, 1, 1, 1, 2)
        .uac1General (1, 1)
        .uac1Format (34, 2, 16, { 44100 })
        .endpoint (0x81, 0x05, 1023, 1, true)
        .classEndpoint (0, 0, 0);
    b.interface (1, 2, 1, 1, 2)
        .uac1General (1, 1)
        .uac1Format (2, 2, 16, { 44100 })
        .endpoint (0x81, 0x05, 200, 1, true)
        .classEndpoint (0, 0, 0);
    plug (std::make_shared<ScriptedDevice> (0x1234, 0x0007, 0x0100, std::vector<std::vector<uint8_t>> { b.finish() }));
    QVDevice& d = *kd->device();
    QVInterfaceDescriptor* in = d.configurationAt (0)->findInterface (1);
    ASSERT_NE (in, nullptr);
    QVDevice::SearchFormat f { 44100, 34, 0, 16, 16 };
    QVInterfaceDescriptor* foundIn = nullptr;
    QVInterfaceDescriptor* foundOut = nullptr;
    if (d.tryFindInterfaces (in, nullptr, f, false, &foundIn, &foundOut))
    {
        ASSERT_NE (foundIn, nullptr);
        EXPECT_LE (foundIn->channelCount(), 32);
        EXPECT_LE (f.inChannels, 32u);
    }
    // The device runs the 2-channel alternate.
    ASSERT_NE (d.m_pcInInterface, nullptr);
    EXPECT_EQ (d.m_pcInInterface->alternateSetting(), 2);
}

} // namespace

namespace
{

// The five digital-output channel status bytes of a MixerIf member, per rate and mode, written one
// vendor request each after a read of the current five.
TEST_F (DeviceRequestTest, DigitalOutChannelStatusPerRateAndMode)
{
    auto model = std::make_shared<ScriptedDevice> (UsbDeviceGroups::kMixerIfD.vendor, UsbDeviceGroups::kMixerIfD.product, 0x0100,
                                                   std::vector<std::vector<uint8_t>> { smallConfiguration() });
    model->statusBytes = { 0xAA, 0xBB, 0xCC, 0x95, 0xDD };
    plug (model);
    QVDevice& d = *kd->device();
    ASSERT_FALSE (d.mStreamingStarted);
    struct Row
    {
        uint32_t rate;
        uint8_t professional0, professional4, consumer3;
    };
    const Row rows[] = { { 32000, 0xC1, 0, 3 },     { 44100, 0x41, 0, 0 },      { 48000, 0x81, 0, 2 },     { 88200, 0x01, 0x50, 8 },
                         { 96000, 0x01, 0x10, 10 }, { 176400, 0x01, 0x58, 12 }, { 192000, 0x01, 0x18, 14 } };
    for (const Row& row : rows)
        for (uint32_t mode : { 0u, 1u, 2u })
        {
            SCOPED_TRACE (testing::Message() << row.rate << " Hz, mode " << mode);
            d.settings().mDeviceSettings.channels.rate = row.rate;
            d.deviceOptions().digitalOutMode = mode;
            device->takeRequests();
            EXPECT_EQ (d.writeDigitalOutChannelStatus(), STATUS_SUCCESS);
            const std::vector<usb::SetupPacket> r = device->takeRequests();
            ASSERT_EQ (r.size(), mode == 2 ? 1u : 6u);
            EXPECT_EQ (r[0].bmRequestType, 0xC0);
            EXPECT_EQ (r[0].bRequest, 65);
            EXPECT_EQ (r[0].wValue, 0x0D00);
            EXPECT_EQ (r[0].wIndex, 0x0101);
            EXPECT_EQ (r[0].wLength, 5);
            if (mode == 2)
                continue;
            const uint8_t bytes[5] = { mode == 1 ? row.professional0 : uint8_t (4), 0, mode == 1 ? uint8_t (0x2C) : uint8_t (0),
                                       mode == 1 ? uint8_t (0) : uint8_t (0x90 + row.consumer3),
                                       mode == 1 ? row.professional4 : uint8_t (0x0B) };
            for (int i = 0; i < 5; ++i)
            {
                const usb::SetupPacket& w = r[size_t (1 + i)];
                EXPECT_EQ (w.bmRequestType, 0x40) << i;
                EXPECT_EQ (w.bRequest, 65) << i;
                EXPECT_EQ (w.wValue, 0x0D00 + 0x100 * i + bytes[i]) << i;
                EXPECT_EQ (w.wIndex, 0x0101) << i;
                EXPECT_EQ (w.wLength, 0) << i;
            }
        }
}

} // namespace
