/*
 * Tests the simulated USB instruments at two levels. Some tests call an instrument directly
 * through its descriptors, controlRequest, in and out. Those built on the Plugged fixture attach
 * it to a simulated bus, select a configuration and submit URBs, which finish only as the test
 * steps the bus. Audio in both directions is compared with testSample, a pattern computed from
 * channel, frame counter and bit width, so a swapped channel or a lost frame shows as a wrong
 * value. Control tests also cover requests that must stall and option strings that
 * createInstrument must refuse.
 */
#include "sim_usb/Instrument.h"
#include "sim_usb/KvbBulkInstrument.h"

#include "kernel/Simulation.h"
#include "usb/SubmitUrb.h"
#include "usb/UsbBus.h"
#include "usbdriver/ProductInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace kernel;
using namespace TlSim::Usb;

namespace
{

// The calls have a fixed order: plug creates the instrument and sets pdo, which descriptor and
// configure then submit to, and configure returns the pipe handles that transfers need. Nothing
// moves on the bus by itself; a test steps it after submitting a transfer.
struct Plugged : ::testing::Test
{
    sim::ManualClock clock { 1'000'000 };
    std::unique_ptr<usb::UsbBus> bus;
    std::shared_ptr<Instrument> instrument;
    PDEVICE_OBJECT pdo = nullptr;
    // Holds the raw descriptor bytes because the interface list built in configure points into
    // them; they must not be resized or replaced before the select request has been built and
    // submitted.
    std::vector<uint8_t> config;
    // Owned by the fixture: createConfigurationRequest allocates it and TearDown frees it. It
    // stays null in a test that never configures, and it has room for one request, so configure is
    // meant to run once per test.
    PURB select = nullptr;

    void SetUp() override
    {
        sim::setClock (&clock);
        bus = std::make_unique<usb::UsbBus>();
    }
    void plug (const std::string& name)
    {
        std::string error;
        instrument = createInstrument (name, &error);
        ASSERT_TRUE (instrument) << error;
        pdo = bus->physicalDevice (bus->attach (instrument));
    }
    std::vector<uint8_t> descriptor (UCHAR type, UCHAR index, size_t length)
    {
        std::vector<uint8_t> out (length);
        URB urb {};
        auto& d = urb.UrbControlDescriptorRequest;
        d.Hdr.Length = sizeof (d);
        d.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        d.DescriptorType = type;
        d.Index = index;
        d.LanguageId = 0x0409;
        d.TransferBuffer = out.data();
        d.TransferBufferLength = ULONG (length);
        EXPECT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_SUCCESS);
        // The bus writes the number of bytes really transferred back into TransferBufferLength.
        // Callers can therefore ask for more than the descriptor holds, such as 255 bytes for a
        // string, and still get a vector of the true size.
        out.resize (d.TransferBufferLength);
        return out;
    }
    // Selects configuration `index` with the given alternates of the audio interfaces.
    std::vector<USBD_PIPE_HANDLE> configure (UCHAR index, std::vector<std::pair<int, int>> interfaces)
    {
        config = descriptor (USB_CONFIGURATION_DESCRIPTOR_TYPE, index, 1033);
        auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config.data());
        std::vector<USBD_INTERFACE_LIST_ENTRY> list;
        for (auto [n, alt] : interfaces)
            list.push_back ({ const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, config.size(), c, n, alt, -1)), nullptr });
        // The entry with a null descriptor ends the list. It stays in the vector, which is why the
        // loop over the pipes tests e.Interface first.
        list.push_back ({ nullptr, nullptr });
        select = usb::createConfigurationRequest (c, list.data(), nullptr);
        EXPECT_EQ (USB::submitUrbAndWait (select, pdo), STATUS_SUCCESS);
        std::vector<USBD_PIPE_HANDLE> pipes;
        // By now each entry's Interface points at the interface information inside the request,
        // where the pipe handles were filled in. Handles come out in the order the interfaces were
        // asked for, then in endpoint order, and the tests index the result by that order.
        for (auto& e : list)
            if (e.Interface)
                for (ULONG i = 0; i < e.Interface->NumberOfPipes; ++i)
                    pipes.push_back (e.Interface->Pipes[i].PipeHandle);
        return pipes;
    }
    void TearDown() override
    {
        if (select)
            ExFreePool (select);
        bus.reset();
        // The clock is a member of the fixture and dies with it, so the global pointer to it has
        // to be cleared here, after the bus that ran under it is gone.
        sim::setClock (nullptr);
    }
};

TEST (InstrumentTable, GenerationsProductIdsAndReleases)
{
    for (const InstrumentKind& k : instrumentKinds())
    {
        // Other vendors' instruments are left out because the lookup below goes by product id
        // alone and must find an entry for each kind that gets this far.
        if (k.vendorId != kVendorZandorix)
            continue;
        Instrument i (k, 1);
        std::vector<uint8_t> d = i.deviceDescriptor();
        ASSERT_EQ (d.size(), 18u);
        // Descriptor words are little-endian: vendor id in bytes 8 and 9, product id in 10 and 11,
        // device release in 12 and 13. Byte 17 is the number of configurations.
        EXPECT_EQ (d[8] | d[9] << 8, 0x1935);
        EXPECT_EQ (d[10] | d[11] << 8, k.productId);
        const ProductInfo* product = findProduct (k.productId);
        ASSERT_NE (product, nullptr) << k.name;
        // The driver's product table is the reference here: the simulator's generation, release
        // number, bus speed and configuration count all have to agree with it, so a product added
        // to one table must match in the other.
        const bool gen1 = product->generation == LinkGeneration::first;
        EXPECT_EQ (k.generation == Generation::first, gen1) << k.name;
        EXPECT_EQ (d[12] | d[13] << 8, gen1 ? 0x0003 : 0x0001) << k.name;
        EXPECT_EQ (i.highSpeed(), !gen1);
        EXPECT_EQ (d[17], gen1 ? 2 : 1);
    }
    std::string error;
    EXPECT_EQ (createInstrument ("korrim,uid=0x1a2b3c4d5e6f7081", &error)->uid(), 0x1a2b3c4d5e6f7081ull);
    // One string per kind of mistake: an unknown instrument, an empty value, digits that are not
    // hexadecimal, and an unknown option. Each must give a null instrument and a message.
    for (const char* bad : { "korim", "korrim,uid=", "korrim,uid=0xZZ", "korrim,colour=red" })
    {
        EXPECT_EQ (createInstrument (bad, &error), nullptr) << bad;
        EXPECT_FALSE (error.empty());
    }
}

TEST (InstrumentTable, ClassCompliantInterfaceAndItsRateControl)
{
    std::string error;
    auto i = createInstrument ("uac1", &error);
    ASSERT_TRUE (i);
    std::vector<uint8_t> d = i->deviceDescriptor();
    EXPECT_EQ (d[8] | d[9] << 8, 0x3C99);
    EXPECT_FALSE (i->highSpeed());
    EXPECT_EQ (d[17], 1); // one configuration
    std::vector<uint8_t> c = i->configurationDescriptor (0);
    ASSERT_GE (c.size(), 9u);
    // Bytes 2 and 3 hold the total length of the configuration with all the descriptors behind it,
    // so they must equal the number of bytes returned. Byte 4 counts the interfaces.
    EXPECT_EQ (size_t (c[2] | c[3] << 8), c.size());
    EXPECT_EQ (c[4], 3);
    EXPECT_TRUE (i->configurationDescriptor (1).empty());

    // SET_CUR and GET_CUR of the sampling frequency on each streaming endpoint.
    uint8_t rate[3] = { 0x80, 0xBB, 0x00 }; // 48000
    // The braces are the setup packet: request type, request, value, index, length. 0x22 is a
    // class request to an endpoint, 0x0100 selects the sampling frequency, and the rate travels as
    // three bytes, low byte first: 80 BB 00 is 0x00BB80, 48000. An accepted OUT request returns 0
    // because no bytes come back; a stall is an empty optional.
    EXPECT_EQ (i->controlRequest ({ 0x22, 0x01, 0x0100, kAudioInEndpoint, 3 }, rate), std::optional<size_t> (0));
    EXPECT_EQ (i->endpointRate (kAudioInEndpoint), 48000u);
    // Setting the IN endpoint must leave the OUT endpoint at its initial rate: each endpoint keeps
    // its own.
    EXPECT_EQ (i->endpointRate (kAudioOutEndpoint), 44100u);
    uint8_t back[3] = {};
    EXPECT_EQ (i->controlRequest ({ 0xA2, 0x81, 0x0100, kAudioInEndpoint, 3 }, back), std::optional<size_t> (3));
    EXPECT_EQ (back[0] | back[1] << 8 | back[2] << 16, 48000);
    uint8_t odd[3] = { 0x39, 0x30, 0x00 }; // 12345: not offered
    EXPECT_FALSE (i->controlRequest ({ 0x22, 0x01, 0x0100, kAudioOutEndpoint, 3 }, odd));
    EXPECT_FALSE (i->controlRequest ({ 0x40, 0x00, 0, 0, 8 }, back)); // no vendor requests
}

TEST (InstrumentTable, ClassCompliantFirmwareReplyAndReplugRequests)
{
    std::string error;
    auto i = createInstrument ("uac1,id=2B72:0299,firmware=1.5.0", &error);
    ASSERT_TRUE (i) << error;
    uint8_t reply[16];
    // The 0xEE fill makes stray writes visible: the buffer is one byte longer than the longest
    // request, and that last byte must survive.
    std::memset (reply, 0xEE, sizeof reply);
    ASSERT_EQ (i->controlRequest ({ 0xC0, 86, 0, 0, 15 }, reply), std::optional<size_t> (15));
    EXPECT_EQ (reply[0], 0);
    EXPECT_EQ (reply[1], 1);
    // Minor version and last digit share one byte: 5 and 0 arrive as 5 * 10 + 0 = 50. By that rule
    // 1.26.0 would need 260, more than a byte holds, and it is among the refused versions below,
    // as is a last part of two digits.
    EXPECT_EQ (reply[2], 50);
    EXPECT_EQ (reply[14], 0);
    EXPECT_EQ (reply[15], 0xEE) << "nothing past the asked length";
    ASSERT_EQ (i->controlRequest ({ 0xC0, 86, 0, 0, 2 }, reply), std::optional<size_t> (2));

    // 'r' and 'R' without data are re-plug requests; with data, or as IN requests, they stall.
    EXPECT_EQ (i->controlRequest ({ 0x40, 'r', 0, 0, 0 }, reply), std::optional<size_t> (0));
    EXPECT_EQ (i->controlRequest ({ 0x40, 'R', 0, 0, 0 }, reply), std::optional<size_t> (0));
    EXPECT_FALSE (i->controlRequest ({ 0x40, 'r', 0, 0, 1 }, reply));
    EXPECT_FALSE (i->controlRequest ({ 0xC0, 'r', 0, 0, 1 }, reply));
    // Only the two accepted requests are recorded, in the order they came. The two that stalled
    // leave no entry.
    EXPECT_EQ (i->replugRequests(), (std::vector<uint8_t> { 'r', 'R' }));

    // Without the option the firmware request stalls.
    auto plain = createInstrument ("uac1", &error);
    ASSERT_TRUE (plain);
    EXPECT_FALSE (plain->controlRequest ({ 0xC0, 86, 0, 0, 15 }, reply));
    for (const char* bad : { "uac1,firmware=", "uac1,firmware=1.5", "uac1,firmware=1.26.0", "uac1,firmware=1.5.10", "uac1,firmware=256.0.0",
                             "uac1,firmware=-1.5.0", "uac1,firmware=1.5.0x", "korrim,firmware=1.5.0" })
    {
        error.clear();
        EXPECT_EQ (createInstrument (bad, &error), nullptr) << bad;
        EXPECT_FALSE (error.empty()) << bad;
    }
}

TEST (InstrumentTable, OsVersionByVendorRequestTwo)
{
    auto i = createInstrument ("vessik2", nullptr);
    ASSERT_NE (i, nullptr);
    struct Case
    {
        std::string digits, text;
        uint16_t length;
        std::string expected; // what comes back, zero bytes included
    };
    // The reply is four bytes of digits followed by twelve of text, each padded with zeros or cut
    // to its field, and the whole is then cut to the asked length. So "123456" becomes "1234", the
    // thirteen characters of the third text lose their last one, and a request for 6 bytes ends
    // after "Re". The explicit length 16 keeps the zero bytes in the expected strings.
    const Case cases[] = {
        { "0125", "OS 1.25", 16, std::string ("0125OS 1.25\0\0\0\0\0", 16) },
        { "3", "Beta", 16, std::string ("3\0\0\0Beta\0\0\0\0\0\0\0\0", 16) },
        { "123456", "Thirteen char", 16, "1234Thirteen cha" },
        { "0200", "Release", 6, "0200Re" },
    };
    for (const Case& c : cases)
    {
        i->setOsVersion (c.digits, c.text);
        uint8_t data[32];
        std::memset (data, 0xEE, sizeof data);
        auto n = i->controlRequest ({ 0xC0, 0x02, 0, 0, c.length }, data);
        ASSERT_TRUE (n.has_value());
        EXPECT_EQ (std::string (reinterpret_cast<const char*> (data), *n), c.expected);
        EXPECT_EQ (data[*n], 0xEE);
    }
    uint8_t data[16];
    EXPECT_FALSE (i->controlRequest ({ 0x40, 0x02, 0, 0, 16 }, data)); // host to device: not a request of the instrument
}

TEST (InstrumentTable, EndpointSizesFollowTheFormats)
{
    for (int alt = 1; alt <= 7; ++alt)
    {
        AlternateFormat f = gen1Alternate (alt);
        // An IN packet is a 6-byte header and 48 frames; an OUT packet has a 104-byte header.
        // Alternate 7, with 6 channels of 3 bytes, needs 6 + 864 = 870 bytes in and 104 + 864 =
        // 968 out. Both must stay within 1023, the largest isochronous packet at full speed.
        EXPECT_GE (Instrument::gen1InMaxPacket (alt), 6 + 48 * f.channels * f.bytesPerSample);
        EXPECT_LE (Instrument::gen1InMaxPacket (alt), 1023);
        EXPECT_GE (Instrument::gen1OutMaxPacket (alt), 104 + 48 * f.channels * f.bytesPerSample);
        EXPECT_LE (Instrument::gen1OutMaxPacket (alt), 1023);
    }
    EXPECT_EQ (gen1Alternate (7).channels, 6);
    EXPECT_EQ (gen1Alternate (7).bytesPerSample, 3);
    // A second-generation unit is a 32-byte header plus room for seven frames of 4-byte samples,
    // 28 bytes per channel: 368 bytes for twelve channels.
    EXPECT_EQ (Instrument::gen2MaxPacket (12), 32 + 28 * 12);
}

TEST_F (Plugged, FirstGenerationSendsFortyEightFramesPerMillisecond)
{
    plug ("korrim,uid=0x1122334455667788");
    // Identity by vendor request and strings.
    URB v {};
    uint8_t uid[8];
    auto& r = v.UrbControlVendorClassRequest;
    r.Hdr.Length = sizeof (r);
    r.Hdr.Function = URB_FUNCTION_VENDOR_DEVICE;
    r.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    r.TransferBuffer = uid;
    r.TransferBufferLength = 8;
    ASSERT_EQ (USB::submitUrbAndWait (&v, pdo), STATUS_SUCCESS);
    // The 64-bit id is sent low byte first, so the last two hex digits of the option, 88, arrive
    // in byte 0 and 11 in byte 7.
    EXPECT_EQ (uid[0], 0x88);
    EXPECT_EQ (uid[7], 0x11);
    std::vector<uint8_t> product = descriptor (USB_STRING_DESCRIPTOR_TYPE, 2, 255);
    ASSERT_GE (product.size(), 4u);
    // A string descriptor begins with its length and type, then holds UTF-16 characters, low byte
    // first; byte 2 is therefore the first letter.
    EXPECT_EQ (product[2], 'Z');

    // First-generation instruments have two configurations, and this test selects the one at index
    // 1. Both audio interfaces are set to alternate 6, and pipes[0] belongs to interface 0.
    std::vector<USBD_PIPE_HANDLE> pipes = configure (1, { { 0, 6 }, { 1, 6 } });
    ASSERT_EQ (pipes.size(), 2u);
    bus->stepFrames (2);
    // Each packet gets a slot of its own, larger than the 1023-byte packet limit, so packet i
    // starts at i * 1024 whatever length the others have.
    const ULONG packets = 5, slot = 1024;
    // An isochronous URB ends in an array with one entry per packet, so its size depends on the
    // packet count and it cannot simply be a local URB.
    std::vector<uint8_t> storage (isoUrbSize (packets)), data (packets * slot);
    auto* x = reinterpret_cast<URB_ISOCH_TRANSFER*> (storage.data());
    x->Hdr.Length = USHORT (storage.size());
    x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    x->PipeHandle = pipes[0];
    x->TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_START_ISO_TRANSFER_ASAP;
    x->TransferBuffer = data.data();
    x->TransferBufferLength = ULONG (data.size());
    x->NumberOfPackets = packets;
    for (ULONG i = 0; i < packets; ++i)
        x->IsoPacket[i].Offset = i * slot;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    // The URB travels in the next stack location, the one the bus sees as its own. IRPs built by
    // IoBuildDeviceIoControlRequest are released by the I/O manager on completion, so the test
    // neither frees nor reuses them.
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = x;
    ASSERT_EQ (IoCallDriver (pdo, irp), STATUS_PENDING);
    bus->stepFrames (4);
    // One packet moves per 1 ms frame and the URB completes as a whole, so after four of five
    // frames it must still be pending.
    EXPECT_EQ (KeReadStateEvent (&done), 0);
    bus->stepFrames (1);
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (iosb.Status, STATUS_SUCCESS);
    // Alternate 6: 8 channels of 16-bit samples; frame counters run on across packets.
    for (ULONG i = 0; i < packets; ++i)
    {
        const uint8_t* p = data.data() + i * slot;
        ASSERT_EQ (x->IsoPacket[i].Length, 6u + 48 * 16);
        EXPECT_EQ (p[0], 48);
        // The corners of the packet are enough to catch a shifted header or a wrong stride. The
        // counter continues across packets: frame 47 of packet 4 carries the pattern for frame 4 *
        // 48 + 47 = 239.
        for (int frame : { 0, 47 })
            for (int ch : { 0, 7 })
            {
                const uint8_t* s = p + 6 + frame * 16 + ch * 2;
                int16_t v = int16_t (s[0] | s[1] << 8);
                EXPECT_EQ (v, int16_t (testSample (ch, i * 48 + frame, 16)));
            }
    }
}

TEST_F (Plugged, SecondGenerationSendsOneBigEndianUnitPerMicroframe)
{
    plug ("korrim2");
    std::vector<USBD_PIPE_HANDLE> pipes = configure (0, { { 1, 1 }, { 2, 1 } });
    ASSERT_EQ (pipes.size(), 2u);
    const size_t unit = 32 + 28 * 12;
    std::vector<uint8_t> data (unit * 8);
    URB urb {};
    auto& t = urb.UrbBulkOrInterruptTransfer;
    t.Hdr.Length = sizeof (t);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = pipes[0];
    t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
    t.TransferBuffer = data.data();
    t.TransferBufferLength = ULONG (data.size());
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = &urb;
    ASSERT_EQ (IoCallDriver (pdo, irp), STATUS_PENDING);
    bus->step (7);
    EXPECT_EQ (KeReadStateEvent (&done), 0);
    bus->step (1); // eight microframes: one millisecond, 48 frames
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    // Units arrive at their full 368 bytes although they carry six frames and have room for seven.
    // The transfer therefore fills the buffer exactly, and unit u starts at u * 368.
    EXPECT_EQ (t.TransferBufferLength, data.size());
    EXPECT_EQ (instrument->framesSent(), 48u);
    for (int u = 0; u < 8; ++u)
    {
        const uint8_t* p = data.data() + u * unit;
        EXPECT_EQ (p[0], 6);
        // Channel 11 of frame 5 is the last sample in use: 32 + 71 * 4 = byte 316 of the unit. In
        // unit 7 it must hold the pattern for frame 7 * 6 + 5 = 47.
        const uint8_t* s = p + 32 + (5 * 12 + 11) * 4; // frame 5, channel 11
        uint32_t v = uint32_t (s[0]) << 24 | uint32_t (s[1]) << 16 | uint32_t (s[2]) << 8 | s[3];
        EXPECT_EQ (int32_t (v), testSample (11, u * 6 + 5, 32));
    }
    // Channel counts by vendor request to the interface.
    URB q {};
    uint8_t count = 0;
    auto& r = q.UrbControlVendorClassRequest;
    r.Hdr.Length = sizeof (r);
    r.Hdr.Function = URB_FUNCTION_VENDOR_INTERFACE;
    r.TransferFlags = USBD_TRANSFER_DIRECTION_IN;
    r.Request = 0x11;
    r.Index = 1;
    r.TransferBuffer = &count;
    r.TransferBufferLength = 1;
    ASSERT_EQ (USB::submitUrbAndWait (&q, pdo), STATUS_SUCCESS);
    EXPECT_EQ (count, 12);
}

// The data interface carries the data-port instrument: bytes out reach its parser, its blocks come
// back on the IN pipe, each ending with a short packet.
TEST_F (Plugged, DataInterfaceCarriesTheDataPort)
{
    plug ("vessik2");
    std::vector<USBD_PIPE_HANDLE> pipes = configure (0, { { 4, 0 } });
    ASSERT_EQ (pipes.size(), 2u);
    // 1030 bytes are two full 512-byte packets and 6 more. The short last packet is what completes
    // the read below, although it offers 4096 bytes of room.
    std::vector<uint8_t> block (1030);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t (i * 7);
    instrument->dataPort().sendRaw (block);
    std::vector<uint8_t> got (4096);
    URB urb {};
    auto& t = urb.UrbBulkOrInterruptTransfer;
    t.Hdr.Length = sizeof (t);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = pipes[1];
    t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
    t.TransferBuffer = got.data();
    t.TransferBufferLength = ULONG (got.size());
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = &urb;
    ASSERT_EQ (IoCallDriver (pdo, irp), STATUS_PENDING);
    bus->step (1);
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    ASSERT_EQ (t.TransferBufferLength, block.size());
    EXPECT_TRUE (std::equal (block.begin(), block.end(), got.begin()));

    // Garbage written to the data port is seen (and refused) by the instrument's parser.
    std::vector<uint8_t> garbage (28, 0xEE);
    // Pipe 0 of the data interface is the OUT pipe and pipe 1 the IN pipe. The same URB is used
    // again, so pipe, flags, buffer and length all have to be set anew; the length still holds the
    // result of the read.
    t.PipeHandle = pipes[0];
    t.TransferFlags = 0;
    t.TransferBuffer = garbage.data();
    t.TransferBufferLength = ULONG (garbage.size());
    EXPECT_EQ (instrument->dataPort().protocolErrors().size(), 0u);
    // A notification event stays signalled until it is cleared. Without this the check after the
    // write would pass on the completion of the read.
    KeClearEvent (&done);
    irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = &urb;
    ASSERT_EQ (IoCallDriver (pdo, irp), STATUS_PENDING);
    bus->step (1);
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_FALSE (instrument->dataPort().protocolErrors().empty());
}

} // namespace

TEST (InstrumentIdentity, VendorRequestsAnswerTheSetIdentity)
{
    auto i = createInstrument ("korrim", nullptr);
    ASSERT_TRUE (i);
    // Sends a vendor IN request to the device and returns just the bytes answered, or nullopt when
    // the instrument stalls it. An empty answer and a stall thus stay distinct.
    auto ask = [&] (uint8_t request, uint16_t length) -> std::optional<std::vector<uint8_t>>
    {
        std::vector<uint8_t> data (length, 0xEE);
        auto n = i->controlRequest ({ 0xC0, request, 0, 0, length }, data.data());
        if (!n)
            return std::nullopt;
        data.resize (*n);
        return data;
    };
    using Bytes = std::vector<uint8_t>;
    Bytes os (16, 0);
    // The default identity: four digits "0140", then the text "1.40", then zeros up to 16 bytes.
    std::memcpy (os.data(), "01401.40", 8);
    EXPECT_EQ (ask (2, 16), os);
    // Request 4 answers two 16-bit numbers, high byte first: the protocol, here 112, and the
    // header version, 2. Asked for two bytes, it gives the protocol alone.
    EXPECT_EQ (ask (4, 4), (Bytes { 0, 112, 0, 2 }));
    EXPECT_EQ (ask (4, 2), (Bytes { 0, 112 }));
    EXPECT_EQ (ask (5, 4), (Bytes { 0, 0, 0, 0 }));
    // The sampler's and the effects processor's protocol.
    for (const char* kind : { "brenvik", "ardelon", "ardelon2" })
    {
        std::vector<uint8_t> data (4, 0xEE);
        auto other = createInstrument (kind, nullptr);
        ASSERT_TRUE (other) << kind;
        EXPECT_EQ (other->controlRequest ({ 0xC0, 4, 0, 0, 4 }, data.data()), std::optional<size_t> (4)) << kind;
        EXPECT_EQ (data, (Bytes { 0, 110, 0, 2 })) << kind;
    }

    struct Case
    {
        const char* key;
        const char* value;
        const char* problem; // empty: accepted
    };
    // The rows act on one instrument in turn, so the accepted values add up and are read back
    // after the loop. The refused rows come later and use the same keys; the replies below would
    // show it if one of them had changed a value.
    const Case cases[] = {
        { "osversion", "0152", "" },
        { "protocol", "0x1234", "" },
        { "headerversion", "none", "" },
        { "errorcounter", "70000", "" },
        { "osversion", "12345", "osversion takes" },
        { "protocol", "65536", "protocol takes" },
        { "errorcounter", "-1", "errorcounter takes" },
        { "latency", "x", "" /* not an identity key */ },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.key) + " " + c.value);
        const auto problem = i->setIdentity (c.key, c.value);
        // This row has to be picked out by its key before the empty problem is looked at, since an
        // empty problem otherwise means accepted. The key is valid for set, but setIdentity must
        // refuse it.
        if (std::string (c.key) == "latency")
            EXPECT_EQ (problem, "unknown setting \"latency\"");
        else if (*c.problem == 0)
            EXPECT_EQ (problem, "");
        else
            EXPECT_EQ (problem.rfind (c.problem, 0), 0u) << problem;
    }
    // With digits alone the text is derived from them: "0152" gives "1.52". A text after a comma,
    // as in "0200,2.0 beta" further down, is used instead.
    std::memcpy (os.data(), "01521.52", 8);
    EXPECT_EQ (ask (2, 16), os);
    EXPECT_EQ (ask (4, 4), std::nullopt) << "no header version: only the short form answers";
    EXPECT_EQ (ask (4, 2), (Bytes { 0x12, 0x34 }));
    // The error counter is a 32-bit number, high byte first: 70000 is 0x00011170.
    EXPECT_EQ (ask (5, 4), (Bytes { 0, 1, 0x11, 0x70 }));

    ASSERT_EQ (i->setIdentity ("osversion", "0200,2.0 beta"), "");
    std::fill (os.begin(), os.end(), 0);
    std::memcpy (os.data(), "02002.0 beta", 12);
    EXPECT_EQ (ask (2, 16), os);
    ASSERT_EQ (i->setIdentity ("protocol", "none"), "");
    ASSERT_EQ (i->setIdentity ("errorcounter", "none"), "");
    // Without a protocol even the two-byte form stalls, while a missing header version only
    // stopped the four-byte form.
    EXPECT_EQ (ask (4, 2), std::nullopt);
    EXPECT_EQ (ask (5, 4), std::nullopt);
}

TEST (InstrumentKorrim, TheDrumMachineAnswersBehindTheDataInterfaceOnTheAskedChannel)
{
    EXPECT_EQ (createInstrument ("vessik2", nullptr)->korrim(), nullptr);
    for (const char* kind : { "korrim", "korrim2" })
    {
        SCOPED_TRACE (kind);
        auto i = createInstrument (kind, nullptr);
        ASSERT_NE (i->korrim(), nullptr);
        i->korrim()->setRecord (SimKorrim::activeKit, 0, { 7 });
        // A read of the active kit on a remote-call client's channel.
        std::vector<uint8_t> read { 0xE3, 2, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x20, SimKorrim::activeKit, 0, 0, 0, 0, 0,
                                    8,    0, 8, 0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0 };
        // Byte 14 of the message is its type, 0x20 for a read, and byte 15 names the record. The
        // answer repeats the record with type 0x21 and carries the one stored byte, 7, behind 28
        // bytes of header, which makes 29.
        ASSERT_TRUE (i->out (kDataOutEndpoint, 0, read.data(), read.size()));
        std::vector<uint8_t> got (512);
        auto n = i->in (kDataInEndpoint, 0, got.data(), got.size());
        ASSERT_TRUE (n);
        ASSERT_EQ (*n, 29u);
        EXPECT_EQ (got[0], 0xE3);
        EXPECT_EQ (got[14], 0x21);
        EXPECT_EQ (got[15], SimKorrim::activeKit);
        EXPECT_EQ (got[28], 7);

        // A knob turned on the instrument: a notification leaves the data interface.
        i->korrim()->turnKnob (5, 2, 40, 99);
        // No request goes out before this read; the knob alone must have queued the message. Its
        // type is 0x30, and byte 15 is the first argument of turnKnob.
        n = i->in (kDataInEndpoint, 0, got.data(), got.size());
        ASSERT_TRUE (n);
        EXPECT_EQ (got[14], 0x30);
        EXPECT_EQ (got[15], 5);
    }
}

namespace
{
// A first-generation OUT packet: n, 103 header bytes, n frames of little-endian samples.
std::vector<uint8_t> gen1Out (int channels, int bytes, uint32_t firstFrame, int frames, int wrongChannelAt = -1)
{
    std::vector<uint8_t> p (104 + size_t (frames * channels * bytes), 0);
    p[0] = uint8_t (frames);
    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
        {
            // In the frame named by wrongChannelAt, channel 1 carries the sample meant for channel
            // 3, so exactly one sample of the packet is wrong. The default of -1 matches no frame.
            const int channel = f == wrongChannelAt && ch == 1 ? 3 : ch;
            const uint32_t v = uint32_t (testSample (channel, firstFrame + uint32_t (f), 8 * bytes));
            for (int b = 0; b < bytes; ++b)
                p[104 + size_t ((f * channels + ch) * bytes + b)] = uint8_t (v >> (8 * b));
        }
    return p;
}
} // namespace

TEST (InstrumentOutput, FirstGenerationOutputIsHeldAgainstThePattern)
{
    auto korrim = createInstrument ("korrim", nullptr);
    ASSERT_TRUE (korrim);
    korrim->interfaceSelected (kAudioOutInterfaceGen1, 6); // 8 channels of 16 bits
    // Only the size of this packet is used: quiet takes it over, with zeros for samples and the
    // frame count set by hand.
    const auto silence = gen1Out (8, 2, 0, 48);
    std::vector<uint8_t> quiet (silence.size(), 0);
    quiet[0] = 48;
    ASSERT_TRUE (korrim->out (kAudioOutEndpoint, 0, quiet.data(), quiet.size()));
    // The pattern may start at any counter value. Going from silence to frame 1000 must not count
    // as a break, and 1048 follows on directly, which gives 2 * 48 verified frames.
    for (uint32_t start : { 1000u, 1048u })
    {
        auto p = gen1Out (8, 2, start, 48);
        ASSERT_TRUE (korrim->out (kAudioOutEndpoint, 0, p.data(), p.size()));
    }
    auto c = korrim->outputCheck();
    EXPECT_EQ (c.verified, 96u);
    EXPECT_EQ (c.mismatches, 0u);
    EXPECT_EQ (c.silent, 48u);
    // A sample of another channel, then a gap in the counter: one bad sample, one break, and the
    // frames after the gap hold the pattern again.
    auto wrong = gen1Out (8, 2, 1096, 48, 10);
    korrim->out (kAudioOutEndpoint, 0, wrong.data(), wrong.size());
    // The previous packet ended at 1096 + 48 = 1144, so starting at 1200 skips 56 frames. The
    // check must report that once and pick up the new position at once, so that all 48 frames here
    // are verified.
    auto gap = gen1Out (8, 2, 1200, 48);
    korrim->out (kAudioOutEndpoint, 0, gap.data(), gap.size());
    c = korrim->outputCheck();
    EXPECT_EQ (c.mismatches, 1u);
    EXPECT_EQ (c.verified, 96u + 47u + 48u);
    EXPECT_EQ (korrim->audioCheck().breaks, 1u);
    // A packet that claims more frames than it holds is read only as far as it goes.
    auto shortPacket = gen1Out (8, 2, 1248, 10);
    // The packet holds ten frames but announces 200. It starts at 1248, right after the last one,
    // so just ten more frames are verified and the rest of the claim is ignored.
    shortPacket[0] = 200;
    korrim->out (kAudioOutEndpoint, 0, shortPacket.data(), shortPacket.size());
    EXPECT_EQ (korrim->outputCheck().verified, 96u + 47u + 48u + 10u);
    korrim->resetOutputCheck();
    EXPECT_EQ (korrim->outputCheck().verified, 0u);
}

TEST (InstrumentOutput, SecondGenerationUnitsAreBigEndian32Bit)
{
    auto korrim2 = createInstrument ("korrim2", nullptr);
    ASSERT_TRUE (korrim2);
    const int channels = korrim2->kind().outputs;
    std::vector<uint8_t> unit (Instrument::gen2MaxPacket (channels), 0);
    uint32_t frame = 77;
    int accepted = 0;
    // All attempts are offered in the same bus unit, so the instrument's flow control may refuse
    // some. The test relies only on at least one being accepted.
    for (int attempt = 0; attempt < 12; ++attempt)
    {
        unit[0] = 7;
        // Byte 1 gives the place of a marker in the side data; 255 means that the unit has none.
        unit[1] = 255;
        for (int f = 0; f < 7; ++f)
            for (int ch = 0; ch < channels; ++ch)
            {
                const uint32_t v = uint32_t (testSample (ch, frame + uint32_t (f), 32));
                uint8_t* s = unit.data() + 32 + (f * channels + ch) * 4;
                s[0] = uint8_t (v >> 24);
                s[1] = uint8_t (v >> 16);
                s[2] = uint8_t (v >> 8);
                s[3] = uint8_t (v);
            }
        if (korrim2->out (kAudioOutEndpoint, 0, unit.data(), unit.size()))
        {
            // The counter moves only when a unit was taken. A refused one is built again with the
            // same samples, so the instrument sees an unbroken pattern and each accepted unit adds
            // seven verified frames.
            frame += 7; // a refused unit is sent again
            ++accepted;
        }
    }
    ASSERT_GT (accepted, 0);
    const auto c = korrim2->outputCheck();
    EXPECT_EQ (c.verified, uint64_t (7 * accepted));
    EXPECT_EQ (c.mismatches, 0u);
}

TEST (KvbBulk, InputSelectDigitalLockAndRate)
{
    std::string error;
    auto i = std::dynamic_pointer_cast<KvbBulkInstrument> (createInstrument ("kvbbulk", &error));
    ASSERT_NE (i, nullptr) << error;
    EXPECT_TRUE (i->highSpeed());
    const auto d = i->deviceDescriptor();
    EXPECT_EQ (d[8] | d[9] << 8, 0x2B72);
    // Interface 0: bulk OUT audio and keep-alive endpoint 4; interface 1: bulk IN.
    const auto c = i->configurationDescriptor (0);
    ASSERT_EQ (size_t (c[2] | c[3] << 8), c.size());
    std::vector<std::pair<int, uint8_t>> endpoints; // (interface, address) of the first alternate's bulk endpoints
    int interface = -1, alternate = -1;
    // Walks the descriptors by their own length bytes. A length below 2 could not cover the length
    // and type fields, and a zero would keep the loop on the same spot, so the walk stops there.
    for (size_t at = 0; at + 1 < c.size() && c[at] >= 2; at += c[at])
    {
        if (c[at + 1] == 4)
        {
            interface = c[at + 2];
            alternate = c[at + 3];
        }
        // Type 5 is an endpoint, and the low two bits of its attributes give the transfer type, 2
        // for bulk. An endpoint belongs to the interface descriptor last seen, which is why
        // interface and alternate are remembered from type 4.
        if (c[at + 1] == 5 && (c[at + 3] & 3) == 2 && alternate == 1)
            endpoints.push_back ({ interface, c[at + 2] });
    }
    EXPECT_EQ (endpoints, (std::vector<std::pair<int, uint8_t>> { { 0, 0x02 }, { 0, 0x04 }, { 1, 0x81 } }));

    // The size of data becomes the length of the request. An accepted OUT request yields an empty
    // vector and a stall yields nullopt, so EXPECT_TRUE on the result asks only whether it was
    // accepted.
    auto request = [&] (uint8_t type, uint8_t r, uint16_t value, uint16_t index, std::vector<uint8_t> data)
    {
        usb::SetupPacket s { type, r, value, index, uint16_t (data.size()) };
        auto n = i->controlRequest (s, data.data());
        return n ? std::optional<std::vector<uint8_t>> (std::vector<uint8_t> (data.begin(), data.begin() + long (*n))) : std::nullopt;
    };
    const uint8_t vendorIn = 0xC0, vendorOut = 0x40, classIn = 0xA2, classOut = 0x22;
    EXPECT_EQ (request (vendorIn, 73, 0, 0, { 0 }), (std::vector<uint8_t> { 0x02 }));
    EXPECT_EQ (request (classIn, 0x81, 0x0100, 0x81, { 0, 0, 0 }), (std::vector<uint8_t> { 0x80, 0xBB, 0x00 }));
    // Bit 2 cannot be written; a connected digital input sets it and sets the rate.
    EXPECT_TRUE (request (vendorOut, 73, 0x07, 0, {}));
    // 0x07 was written but bit 2 is dropped, leaving 0x03. Connecting the digital input then adds
    // the bit, and the same request reads 0x07.
    EXPECT_EQ (i->inputSelect(), 0x03);
    i->setDigitalInput (96000);
    EXPECT_EQ (request (vendorIn, 73, 0, 0, { 0 }), (std::vector<uint8_t> { 0x07 }));
    // 96000 is 0x017700, sent low byte first.
    EXPECT_EQ (request (classIn, 0x81, 0x0100, 0x81, { 0, 0, 0 }), (std::vector<uint8_t> { 0x00, 0x77, 0x01 }));
    // While the digital input is locked, a new rate is accepted but does not take effect. 44100 is
    // remembered and becomes the rate as soon as the input is removed.
    EXPECT_TRUE (request (classOut, 0x01, 0x0100, 0x02, { 0x44, 0xAC, 0x00 }));
    EXPECT_EQ (i->rate(), 96000u) << "locked";
    i->setDigitalInput (0);
    EXPECT_EQ (i->rate(), 44100u);
    EXPECT_FALSE (request (classOut, 0x01, 0x0100, 0x02, { 0x10, 0x27, 0x00 })) << "10000 Hz";

    EXPECT_EQ (std::dynamic_pointer_cast<KvbBulkInstrument> (createInstrument ("kvbbulk,digital=96000", &error))->rate(), 96000u);
    for (const char* bad : { "korrim,digital=96000", "kvbbulk,digital=", "kvbbulk,digital=fast", "kvbbulk,digital=0" })
    {
        error.clear();
        EXPECT_EQ (createInstrument (bad, &error), nullptr) << bad;
        EXPECT_FALSE (error.empty()) << bad;
    }
}

// The endpoint variants: each named endpoint turns isochronous (one audio direction at most) or
// interrupt.
TEST (KvbBulk, EndpointVariants)
{
    struct Case
    {
        // Transfer types as in the endpoint attributes: 1 isochronous, 2 bulk, 3 interrupt. The
        // pairs stand in descriptor order, since the vectors are compared element by element.
        const char* text;
        std::vector<std::pair<uint8_t, int>> types; // (address, transfer type) of the first alternates
    };
    const Case cases[] = {
        { "kvbbulk", { { 0x02, 2 }, { 0x04, 2 }, { 0x81, 2 } } },
        { "kvbbulk,keepalive=iso", { { 0x02, 2 }, { 0x04, 1 }, { 0x81, 2 } } },
        { "kvbbulk,keepalive=iso,in=iso", { { 0x02, 2 }, { 0x04, 1 }, { 0x81, 1 } } },
        { "kvbbulk,out=iso", { { 0x02, 1 }, { 0x04, 2 }, { 0x81, 2 } } },
        { "kvbbulk,in=int,out=int", { { 0x02, 3 }, { 0x04, 2 }, { 0x81, 3 } } },
        { "kvbbulk,in=iso,out=int", { { 0x02, 3 }, { 0x04, 2 }, { 0x81, 1 } } },
    };
    for (const Case& k : cases)
    {
        std::string error;
        auto i = createInstrument (k.text, &error);
        ASSERT_NE (i, nullptr) << k.text << ": " << error;
        const auto c = i->configurationDescriptor (0);
        std::vector<std::pair<uint8_t, int>> types;
        int alternate = -1;
        for (size_t at = 0; at + 1 < c.size() && c[at] >= 2; at += c[at])
        {
            if (c[at + 1] == 4)
                alternate = c[at + 3];
            if (c[at + 1] == 5 && alternate == 1)
                types.push_back ({ c[at + 2], c[at + 3] & 3 });
        }
        EXPECT_EQ (types, k.types) << k.text;
    }
    // The keep-alive option belongs to this instrument alone, the two audio directions cannot both
    // be isochronous, and bulk is the default rather than a value to ask for.
    for (const char* bad : { "korrim,keepalive=iso", "kvbbulk,in=iso,out=iso", "kvbbulk,keepalive=bulk" })
    {
        std::string error;
        EXPECT_EQ (createInstrument (bad, &error), nullptr) << bad;
        EXPECT_FALSE (error.empty()) << bad;
    }
}

// Output units are taken as the clock plays them, after a FIFO of 16; each unit's byte 480 is MIDI
// unless it is 0xFD.
TEST (KvbBulk, OutputIsPacedAndCarriesMidi)
{
    std::string error;
    auto i = std::dynamic_pointer_cast<KvbBulkInstrument> (createInstrument ("kvbbulk", &error));
    ASSERT_NE (i, nullptr) << error;
    std::vector<uint8_t> unit (512, 0);
    unit[480] = 0xFD;
    uint64_t taken = 0;
    // At 48 kHz and 10 frames per unit 0.6 units play per microframe: after 100 microframes 60 units
    // have played and 16 more wait.
    for (uint64_t frame = 1000; frame < 1100; ++frame)
        for (int k = 0; k < 16; ++k)
        {
            // Every third accepted unit carries a MIDI byte from 0x40 to 0x5F. The choice depends
            // on taken, so a unit refused in one microframe is offered again in the next with the
            // same byte, and none is lost or doubled.
            const uint8_t midi = uint8_t (taken % 3 == 0 ? 0x40 + taken % 32 : 0xFD);
            unit[480] = midi;
            if (!i->out (kAudioOutEndpoint, frame, unit.data(), unit.size()))
                break;
            ++taken;
        }
    // 48000 / 8000 is six frames per microframe, or 0.6 of a ten-frame unit: 60 units in 100
    // microframes. With the 16 still in the FIFO the instrument must have taken 76.
    EXPECT_EQ (taken, 100u * 48000 / 8000 / 10 + KvbBulkInstrument::kOutFifoUnits);
    EXPECT_EQ (i->bulkUnitsOut(), taken);
    const std::vector<uint8_t> midi = i->takeMidiReceived();
    // Units 0, 3, 6 and so on up to 75 carried MIDI, so the count is a third of taken, rounded up:
    // (76 + 2) / 3 = 26.
    ASSERT_EQ (midi.size(), (taken + 2) / 3);
    // Received byte n came from unit 3 * n. For n = 11 that is unit 33, and 33 % 32 = 1 gives
    // 0x41. The 0xFD filler must not appear among them.
    for (size_t n = 0; n < midi.size(); ++n)
        EXPECT_EQ (midi[n], uint8_t (0x40 + (3 * n) % 32));
}
