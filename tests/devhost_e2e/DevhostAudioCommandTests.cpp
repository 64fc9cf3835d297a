// The device host's audio commands: "audio PORT" reports what an instrument received on its audio
// output, "set PORT latency|loopback|tone" sets its input signal, "attach korrim,bcd=2" its release.
// The host runs in this process without a function driver, stepped; the test submits the transfers.
#include "devhost/DeviceHost.h"

#include "sim_usb/Instrument.h"
#include "support/TempPath.h"
#include "usb/SubmitUrb.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{

using TlSim::Usb::Instrument;

// Fixture for all three tests. Each test gets a fresh host with no instrument attached, so its
// first attach answers "port 1". Bus time moves when a test sends "step", which keeps packet
// counts exact.
struct AudioHost : ::testing::Test
{
    devhost::DeviceHost host { {} };
    std::vector<uint8_t> config;
    // Allocated by outputPipe() and freed in TearDown(), which runs before host is destroyed. A
    // second outputPipe() call in one test would overwrite the pointer before the first request is
    // freed.
    PURB select = nullptr;

    void SetUp() override
    {
        devhost::Options options;
        // The process id in the name keeps test processes that run side by side off each other's
        // socket.
        options.socketPath = tltest::socketPath ("tl-devhost-audio-" + std::to_string (getpid()) + ".sock");
        options.stepped = true;
        std::string error;
        ASSERT_TRUE (host.start (options, &error)) << error;
    }
    void TearDown() override
    {
        if (select)
            ExFreePool (select);
    }
    // A cast to a reference throws std::bad_cast when the model is of another type, so a test
    // never goes on with a null instrument. The port must have a model, since its pointer is
    // dereferenced first.
    Instrument& instrument (int port) { return dynamic_cast<Instrument&> (*host.bus().model (port)); }
    std::vector<uint8_t> deviceDescriptor (int port)
    {
        // A USB device descriptor is 18 bytes long; the release number is in bytes 12 and 13, low
        // byte first.
        std::vector<uint8_t> d (18);
        URB urb {};
        auto& r = urb.UrbControlDescriptorRequest;
        r.Hdr.Length = sizeof (r);
        r.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        r.DescriptorType = USB_DEVICE_DESCRIPTOR_TYPE;
        r.TransferBuffer = d.data();
        r.TransferBufferLength = ULONG (d.size());
        EXPECT_EQ (USB::submitUrbAndWait (&urb, host.bus().physicalDevice (port)), STATUS_SUCCESS);
        return d;
    }
    // Configuration 2 with alternate 2 (2 x 16 bit) on the audio output; its pipe.
    USBD_PIPE_HANDLE outputPipe (int port)
    {
        PDEVICE_OBJECT pdo = host.bus().physicalDevice (port);
        config.assign (1033, 0);
        URB urb {};
        auto& r = urb.UrbControlDescriptorRequest;
        r.Hdr.Length = sizeof (r);
        r.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
        r.DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
        // The descriptor index counts from zero, so 1 asks for the second configuration.
        r.Index = 1;
        r.TransferBuffer = config.data();
        r.TransferBufferLength = ULONG (config.size());
        EXPECT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_SUCCESS);
        auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config.data());
        // The list ends at the entry with a null descriptor. Its first entry points into config,
        // so config must not be resized while the list is in use.
        USBD_INTERFACE_LIST_ENTRY list[2] = { { const_cast<USB_INTERFACE_DESCRIPTOR*> (
                                                    usb::findInterface (c, config.size(), c, TlSim::Usb::kAudioOutInterfaceGen1, 2, -1)),
                                                nullptr },
                                              { nullptr, nullptr } };
        // Leaves before a request is allocated, so select stays null and TearDown() has nothing to
        // free.
        if (list[0].InterfaceDescriptor == nullptr)
            return nullptr;
        select = usb::createConfigurationRequest (c, list, nullptr);
        EXPECT_EQ (USB::submitUrbAndWait (select, pdo), STATUS_SUCCESS);
        // The handle is read after the submit because selecting the configuration is what opens
        // the pipes and fills in their handles.
        return list[0].Interface ? list[0].Interface->Pipes[0].PipeHandle : nullptr;
    }
};

// Ten packets of the pattern, 48 frames each, the running count after each, a marker on frame 30.
std::vector<uint8_t> patternPackets (std::vector<ULONG>& lengths)
{
    std::vector<uint8_t> all;
    for (uint32_t k = 0; k < 10; ++k)
    {
        // A 104-byte head, then 48 frames of two 16-bit channels: 104 + 192 = 296 bytes a packet,
        // 2960 for all ten.
        std::vector<uint8_t> p (104 + 48 * 4, 0);
        p[0] = 48;
        p[1] = 255;
        // The count includes this packet and is stored high byte first: packet 0 carries 48 as 00
        // 00 00 30, packet 9 carries 480 as 00 00 01 E0.
        const uint32_t count = 48 * (k + 1);
        for (int i = 0; i < 4; ++i)
            p[2 + size_t (i)] = uint8_t (count >> (24 - 8 * i));
        if (k == 0)
        {
            // The marker area starts at byte 6 with two bytes a frame, so frame 30 is at offset
            // 60, and p[1] names that offset. The other packets keep 255 there and add no marker
            // to the report.
            p[6 + 60] = 0xEC;
            p[6 + 61] = 0x40;
            p[1] = 60;
        }
        for (uint32_t f = 0; f < 48; ++f)
            for (int ch = 0; ch < 2; ++ch)
            {
                // The frame number runs on across packets: frame 0 of packet 1 is sample 48.
                // Restarting it in each packet would break the pattern. Samples go low byte first,
                // unlike the count above; frame 1 of channel 1 lands in bytes 110 and 111.
                const auto v = uint32_t (TlSim::Usb::testSample (ch, 48 * k + f, 16));
                p[104 + (f * 2 + uint32_t (ch)) * 2] = uint8_t (v);
                p[105 + (f * 2 + uint32_t (ch)) * 2] = uint8_t (v >> 8);
            }
        lengths.push_back (ULONG (p.size()));
        all.insert (all.end(), p.begin(), p.end());
    }
    return all;
}

TEST_F (AudioHost, AudioReportsWhatTheInstrumentReceived)
{
    ASSERT_EQ (host.control ("attach korrim,bcd=2"), "port 1");
    const auto d = deviceDescriptor (1);
    EXPECT_EQ (d[12] | d[13] << 8, 0x0002);
    // A refused attach must not take a port: "audio 2" further down still expects none.
    EXPECT_EQ (host.control ("attach korrim,bcd=zz").rfind ("error bad bcd", 0), 0u);

    const std::string none = "packets 0 frames 0 verified 0 silent 0 breaks 0 bad 0 countbreaks 0 headers 0 markers 0 pulses 0";
    EXPECT_EQ (host.control ("audio 1"), none);
    USBD_PIPE_HANDLE pipe = outputPipe (1);
    ASSERT_NE (pipe, nullptr);

    std::vector<ULONG> lengths;
    std::vector<uint8_t> data = patternPackets (lengths);
    // The request ends in an array with one entry per packet, so its size depends on the packet
    // count. This storage and data must both stay alive until the transfer completes.
    std::vector<uint8_t> storage (isoUrbSize (10));
    auto* x = reinterpret_cast<URB_ISOCH_TRANSFER*> (storage.data());
    x->Hdr.Length = USHORT (storage.size());
    x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    x->PipeHandle = pipe;
    x->TransferFlags = USBD_START_ISO_TRANSFER_ASAP;
    x->TransferBuffer = data.data();
    x->TransferBufferLength = ULONG (data.size());
    x->NumberOfPackets = 10;
    ULONG offset = 0;
    for (ULONG i = 0; i < 10; ++i)
    {
        // Packets lie back to back in the buffer, at offsets 0, 296, 592 and so on.
        x->IsoPacket[i].Offset = offset;
        x->IsoPacket[i].Length = lengths[i];
        offset += lengths[i];
    }
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, host.bus().physicalDevice (1), nullptr, 0, nullptr, 0, TRUE,
                                              &done, &iosb);
    // The TRUE above builds an internal device control, whose URB travels in Argument1 of the next
    // stack location, not in the input buffer.
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = x;
    // No frame has passed yet, so the transfer has to stay pending until the step below.
    ASSERT_EQ (IoCallDriver (host.bus().physicalDevice (1), irp), STATUS_PENDING);
    EXPECT_EQ (host.control ("step 96").rfind ("frame ", 0), 0u); // twelve 1 ms frames
    // The state is read without waiting: the clock stands still between steps, so a wait here
    // could hang. Eight microframes make a frame, so 96 give twelve, two more than the ten packets
    // need.
    ASSERT_EQ (KeReadStateEvent (&done), 1);
    EXPECT_EQ (host.control ("audio 1"),
               "packets 10 frames 480 verified 480 silent 0 breaks 0 bad 0 countbreaks 0 headers 0 markers 1 pulses 0");

    // Reset starts the output check again; markers and pulses count on.
    EXPECT_EQ (host.control ("audio 1 reset"), "ok");
    EXPECT_EQ (host.control ("audio 1"),
               "packets 0 frames 0 verified 0 silent 0 breaks 0 bad 0 countbreaks 0 headers 0 markers 1 pulses 0");
    EXPECT_EQ (host.control ("audio 2"), "error no such port");
    EXPECT_EQ (host.control ("audio"), "error no such port");
    EXPECT_EQ (host.control ("audio 1 again"), "error audio takes a port and optionally reset");
    // The frame-stamped check: the pattern's channel 0 stays below half scale, so no edge either way.
    EXPECT_EQ (host.control ("audio 1 edges"), "out in");
}

TEST_F (AudioHost, SignalSettingsByPort)
{
    ASSERT_EQ (host.control ("attach korrim2"), "port 1");
    struct Case
    {
        const char* command;
        const char* answer;
    };
    // The order matters: the settings add up, and the checks after the loop also prove that the
    // refused commands changed nothing.
    const Case cases[] = {
        { "set 1 loopback 200", "ok" },
        { "set 1 latency 50", "ok" },
        { "set 1 tone 1000", "ok" },
        { "set 1 latency 48001", "error latency takes a delay in frames, 0 to 48000" },
        { "set 1 loopback sometimes", "error loopback takes a delay in frames, 0 to 48000, or off" },
        { "set 1 tone -5", "error tone takes a frequency in Hz, 1 to 24000, or off" },
        { "set 1 tone", "error set takes a port, a key and a value" },
        { "set 2 tone 440", "error no such port" },
        { "set 1 protocol 113", "ok" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (host.control (c.command), c.answer) << c.command;
    // A copy, so the later commands do not alter it. Loopback and latency share one delay and the
    // last accepted value wins: 200, then 50, with 48001 refused.
    const auto s = instrument (1).signal();
    EXPECT_EQ (s.delay, 50);
    EXPECT_TRUE (s.loopBack);
    EXPECT_EQ (s.tone, std::optional<double> (1000.0));
    EXPECT_EQ (host.control ("set 1 tone off"), "ok");
    EXPECT_EQ (host.control ("set 1 loopback off"), "ok");
    EXPECT_FALSE (instrument (1).signal().tone);
    EXPECT_FALSE (instrument (1).signal().loopBack);
    // Turning loopback off keeps the delay.
    EXPECT_EQ (instrument (1).signal().delay, 50);
}

} // namespace

// "fault PORT KIND EP" takes the endpoint address in hexadecimal; anything else is refused and leaves
// the port as it was ("fault 1 stall zz" once stalled the default pipe).
TEST_F (AudioHost, FaultNeedsAHexadecimalEndpoint)
{
    ASSERT_EQ (host.control ("attach korrim"), "port 1");
    struct Case
    {
        const char* command;
        const char* answer;
    };
    const char* kUsage = "error fault takes a port, a kind and an endpoint address in hexadecimal";
    // The endpoint must be one word of one or two hexadecimal digits: 181 is too long, 8g starts
    // well but ends badly, and 00 81 has a word too many. The last two rows have a valid endpoint,
    // so they reach the checks of kind and port.
    const Case cases[] = {
        { "fault 1 stall zz", kUsage },
        { "fault 1 stall", kUsage },
        { "fault 1 stall 0x81", kUsage },
        { "fault 1 stall 181", kUsage },
        { "fault 1 stall 8g", kUsage },
        { "fault 1 stall 00 81", kUsage },
        { "fault 1 melt 81", "error unknown fault" },
        { "fault 2 stall 81", "error no such port" },
    };
    for (const Case& c : cases)
        EXPECT_EQ (host.control (c.command), c.answer) << c.command;
    // Either letter case and a single digit are accepted.
    for (const char* command : { "fault 1 corrupt 81", "fault 1 drop aB", "fault 1 stall 2", "clear 1" })
        EXPECT_EQ (host.control (command), "ok") << command;
}
