// One instrument on a stepped bus, with isochronous and interrupt transfers submitted the way a
// driver submits them.
#pragma once

#include "sim_usb/Instrument.h"

#include "kernel/Simulation.h"
#include "usb/SubmitUrb.h"
#include "usb/UsbBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TlSim::Usb::testing
{

// A transfer in flight: its URB, buffer and completion.
struct Transfer
{
    // The URB points into data, and the IRP holds the addresses of done and iosb, so a transfer
    // must stay alive at one address, with neither vector resized, until finished() returns true.
    // Handing it around by unique_ptr keeps those addresses fixed.
    std::vector<uint8_t> storage, data;
    KEVENT done;
    IO_STATUS_BLOCK iosb {};
    // The raw bytes are viewed as a URB because an isochronous one ends in a packet array whose
    // length is known only at run time.
    URB_ISOCH_TRANSFER* iso() { return reinterpret_cast<URB_ISOCH_TRANSFER*> (storage.data()); }
    URB* urb() { return reinterpret_cast<URB*> (storage.data()); }
    bool finished() { return KeReadStateEvent (&done) != 0; }
    // Bytes of packet i as received (IN) or sent (OUT).
    std::vector<uint8_t> packet (ULONG i)
    {
        // For IN, Length is zero when submitted and only gets its value on completion, so read the
        // packet after finished().
        auto& p = iso()->IsoPacket[i];
        return { data.begin() + p.Offset, data.begin() + p.Offset + p.Length };
    }
};

// Call plug() first, since every request goes to pdo, then configure(), which fills pipes for the
// submit helpers. The ASSERT macros in these void methods leave only the method itself, so the
// calling test runs on after a failure.
struct StreamRig
{
    kernel::sim::ManualClock clock { 1'000'000 };
    std::unique_ptr<usb::UsbBus> bus;
    std::shared_ptr<Instrument> instrument;
    PDEVICE_OBJECT pdo = nullptr;
    std::vector<uint8_t> config;
    PURB select = nullptr;
    std::vector<USBD_PIPE_HANDLE> pipes;

    StreamRig()
    {
        // The clock is installed before the bus is created and removed only after the bus is gone,
        // so the bus never exists without it.
        kernel::sim::setClock (&clock);
        bus = std::make_unique<usb::UsbBus>();
    }
    ~StreamRig()
    {
        // configure() keeps its request in pool memory. It is null if no configuration was ever
        // selected.
        if (select)
            ExFreePool (select);
        bus.reset();
        kernel::sim::setClock (nullptr);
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
        // The request leaves the number of bytes actually returned in the length field, so a
        // descriptor shorter than the room offered is cut to its true size.
        out.resize (d.TransferBufferLength);
        return out;
    }
    // Selects configuration `index` with (interface, alternate) pairs; the pipes in that order.
    void configure (UCHAR index, std::vector<std::pair<int, int>> interfaces)
    {
        config = descriptor (USB_CONFIGURATION_DESCRIPTOR_TYPE, index, 1033);
        auto* c = reinterpret_cast<USB_CONFIGURATION_DESCRIPTOR*> (config.data());
        std::vector<USBD_INTERFACE_LIST_ENTRY> list;
        for (auto [n, alt] : interfaces)
            list.push_back ({ const_cast<USB_INTERFACE_DESCRIPTOR*> (usb::findInterface (c, config.size(), c, n, alt, -1)), nullptr });
        // An entry without a descriptor ends the list. An interface that was not found would look
        // the same and silently drop those after it, so the loop below checks each entry before
        // the request is built.
        list.push_back ({ nullptr, nullptr });
        for (size_t i = 0; i + 1 < list.size(); ++i)
        {
            ASSERT_NE (list[i].InterfaceDescriptor, nullptr) << "interface " << interfaces[i].first;
        }
        select = usb::createConfigurationRequest (c, list.data(), nullptr);
        ASSERT_EQ (USB::submitUrbAndWait (select, pdo), STATUS_SUCCESS);
        // Handles are read only after the selection succeeded, because that is what assigns them.
        // If the first pair has one endpoint and the second two, pipes[0] belongs to the first and
        // pipes[1] and pipes[2] to the second; a setting without endpoints adds nothing.
        for (auto& e : list)
            if (e.Interface)
                for (ULONG i = 0; i < e.Interface->NumberOfPipes; ++i)
                    pipes.push_back (e.Interface->Pipes[i].PipeHandle);
    }
    // Class request SET_CUR of the sampling frequency on an endpoint.
    void setRate (uint8_t endpoint, uint32_t rate)
    {
        // The rate travels as three bytes, lowest first: 44100 is 0xAC44 and goes out as 44 AC 00.
        uint8_t bytes[3] = { uint8_t (rate), uint8_t (rate >> 8), uint8_t (rate >> 16) };
        URB urb {};
        auto& r = urb.UrbControlVendorClassRequest;
        r.Hdr.Length = sizeof (r);
        r.Hdr.Function = URB_FUNCTION_CLASS_ENDPOINT;
        r.Request = 0x01;
        r.Value = 0x0100;
        r.Index = endpoint;
        r.TransferBuffer = bytes;
        r.TransferBufferLength = 3;
        ASSERT_EQ (USB::submitUrbAndWait (&urb, pdo), STATUS_SUCCESS);
        // Success of the request alone does not show that the rate was understood, so the
        // instrument's own value is compared too.
        ASSERT_EQ (instrument->endpointRate (endpoint), rate);
    }
    std::unique_ptr<Transfer> submit (std::unique_ptr<Transfer> t)
    {
        // A notification event stays signalled once set, so finished() keeps returning true
        // however often it is asked.
        KeInitializeEvent (&t->done, NotificationEvent, FALSE);
        PIRP irp = IoBuildDeviceIoControlRequest (IOCTL_INTERNAL_USB_SUBMIT_URB, pdo, nullptr, 0, nullptr, 0, TRUE, &t->done, &t->iosb);
        // An internal USB request carries its URB in the first argument of the next stack
        // location, not in the input or output buffers, which are therefore null.
        IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = t->urb();
        // Nothing waits here: the transfer must be pending on return, and the caller polls
        // finished().
        EXPECT_EQ (IoCallDriver (pdo, irp), STATUS_PENDING);
        return t;
    }
    // An isochronous IN transfer of `packets` packets of `slot` bytes each, as soon as possible.
    std::unique_ptr<Transfer> isoIn (USBD_PIPE_HANDLE pipe, ULONG packets, ULONG slot)
    {
        auto t = std::make_unique<Transfer>();
        t->storage.assign (isoUrbSize (packets), 0);
        t->data.assign (size_t (packets) * slot, 0);
        auto* x = t->iso();
        x->Hdr.Length = USHORT (t->storage.size());
        x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
        x->PipeHandle = pipe;
        x->TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_START_ISO_TRANSFER_ASAP;
        x->TransferBuffer = t->data.data();
        x->TransferBufferLength = ULONG (t->data.size());
        x->NumberOfPackets = packets;
        // Packets sit at fixed slots, so a short one leaves a gap: with slots of 100 bytes, packet
        // 2 starts at 200 whatever packets 0 and 1 received.
        for (ULONG i = 0; i < packets; ++i)
            x->IsoPacket[i].Offset = i * slot;
        return submit (std::move (t));
    }
    // An isochronous OUT transfer of these packets, as soon as possible.
    std::unique_ptr<Transfer> isoOut (USBD_PIPE_HANDLE pipe, const std::vector<std::vector<uint8_t>>& packets)
    {
        auto t = std::make_unique<Transfer>();
        const auto count = ULONG (packets.size());
        t->storage.assign (isoUrbSize (count), 0);
        // All packets are joined before the buffer address is taken below, as a growing vector may
        // move.
        for (const auto& p : packets)
            t->data.insert (t->data.end(), p.begin(), p.end());
        auto* x = t->iso();
        x->Hdr.Length = USHORT (t->storage.size());
        x->Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
        x->PipeHandle = pipe;
        x->TransferFlags = USBD_START_ISO_TRANSFER_ASAP;
        x->TransferBuffer = t->data.data();
        x->TransferBufferLength = ULONG (t->data.size());
        x->NumberOfPackets = count;
        // Unlike IN slots, OUT packets lie back to back: sizes 10, 0 and 20 give offsets 0, 10 and
        // 10.
        ULONG offset = 0;
        for (ULONG i = 0; i < count; ++i)
        {
            x->IsoPacket[i].Offset = offset;
            x->IsoPacket[i].Length = ULONG (packets[i].size());
            offset += ULONG (packets[i].size());
        }
        return submit (std::move (t));
    }
    // An interrupt OUT transfer of these bytes.
    std::unique_ptr<Transfer> interruptOut (USBD_PIPE_HANDLE pipe, const std::vector<uint8_t>& bytes)
    {
        auto t = std::make_unique<Transfer>();
        t->storage.assign (sizeof (URB), 0);
        t->data = bytes;
        auto& b = t->urb()->UrbBulkOrInterruptTransfer;
        b.Hdr.Length = sizeof (b);
        b.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        b.PipeHandle = pipe;
        b.TransferFlags = 0;
        b.TransferBuffer = t->data.data();
        b.TransferBufferLength = ULONG (t->data.size());
        return submit (std::move (t));
    }
    // An interrupt IN transfer of `length` bytes.
    std::unique_ptr<Transfer> interruptIn (USBD_PIPE_HANDLE pipe, size_t length)
    {
        auto t = std::make_unique<Transfer>();
        t->storage.assign (sizeof (URB), 0);
        t->data.assign (length, 0);
        auto& b = t->urb()->UrbBulkOrInterruptTransfer;
        b.Hdr.Length = sizeof (b);
        b.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
        b.PipeHandle = pipe;
        // Fewer bytes than asked for still count as success. The data vector keeps its full
        // length, so the received count has to be read from the URB's TransferBufferLength.
        b.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
        b.TransferBuffer = t->data.data();
        b.TransferBufferLength = ULONG (length);
        return submit (std::move (t));
    }
};

// Little-endian or big-endian samples `bytes` wide, sign-extended.
inline int32_t sampleAt (const uint8_t* p, int bytes, bool bigEndian = false)
{
    uint32_t v = 0;
    for (int b = 0; b < bytes; ++b)
        v |= uint32_t (p[b]) << (bigEndian ? 8 * (bytes - 1 - b) : 8 * b);
    // Moving the sample's top bit to bit 31 and shifting back arithmetically copies the sign:
    // three bytes FF FF FE, big-endian, give 0x00FFFFFE, then 0xFFFFFE00, then -2. The width must
    // be 1 to 4 bytes.
    const int shift = 32 - 8 * bytes;
    return int32_t (v << shift) >> shift;
}

// The inverse of sampleAt for values that fit the width; higher bits are dropped. With three
// bytes, -2 is written FE FF FF, or FF FF FE when big-endian.
inline void putSample (uint8_t* p, int32_t v, int bytes, bool bigEndian = false)
{
    for (int b = 0; b < bytes; ++b)
        p[b] = uint8_t (uint32_t (v) >> (bigEndian ? 8 * (bytes - 1 - b) : 8 * b));
}

// A first-generation OUT packet: `frames` frames of the pattern from `first` (or silence), the running
// count after the packet, side data at 6 and byte 1 as the driver sets them.
inline std::vector<uint8_t> gen1Packet (int channels, int bytes, uint32_t first, int frames, uint32_t countAfter, bool silence = false,
                                        const std::vector<uint8_t>& side = {})
{
    // Samples start at byte 104, after the header and side data: 8 frames of 2 channels at 3 bytes
    // make 104 + 48 = 152 bytes. The zero fill already serves as silence.
    std::vector<uint8_t> p (104 + size_t (frames * channels * bytes), 0);
    p[0] = uint8_t (frames);
    p[1] = 255;
    // The count is stored highest byte first, unlike the samples: 0x0102 becomes 00 00 01 02.
    for (int i = 0; i < 4; ++i)
        p[2 + i] = uint8_t (countAfter >> (24 - 8 * i));
    // Side data beyond 98 bytes is cut off, as it would run into the samples.
    for (size_t i = 0; i < side.size() && i < 98; ++i)
        p[6 + i] = side[i];
    // Byte 1 holds the index of the first non-zero side byte among the first two per frame, or
    // stays 255 if there is none. With 8 frames, a first non-zero byte at index 5 gives 5, while
    // one at index 16 lies outside the range and leaves 255.
    for (size_t i = 0; i < size_t (2 * frames) && i < 98; ++i)
        if (p[6 + i] != 0)
        {
            p[1] = uint8_t (i);
            break;
        }
    // Frames are interleaved, with all channels of one frame before the next. Each sample depends
    // on its channel and absolute frame number, so packets whose first values follow on from each
    // other form one continuous pattern.
    if (!silence)
        for (int f = 0; f < frames; ++f)
            for (int ch = 0; ch < channels; ++ch)
                putSample (p.data() + 104 + size_t ((f * channels + ch) * bytes), testSample (ch, first + uint32_t (f), 8 * bytes), bytes);
    return p;
}

} // namespace TlSim::Usb::testing
