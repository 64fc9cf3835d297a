// Arbitrary device bytes through every lane and block decoder of the three sets and through every
// isochronous input converter; the same bytes as host samples through every encoder. The fast
// sets must agree with the scalar set byte for byte, and nothing may write past its output.
#include "codecs/DmaCodecs.h"
#include "codecs/IsoConverters.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

struct Tables
{
    DmaCodecTableType sets[3];
    Tables()
    {
        initDMACodecTable (sets[0], 1, cpuHasFeature);
        initDMACodecTable (sets[1], 2, cpuHasFeature);
        initDMACodecTable (sets[2], 0, cpuHasFeature);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

void check (bool ok)
{
    if (!ok)
        std::abort();
}

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 32;

/// Output with guard bytes after it: exactly `size` bytes belong to the routine.
struct Guarded
{
    explicit Guarded (size_t size) : bytes (size + kGuardBytes, kGuard), size (size) {}
    uint8_t* data() { return bytes.data(); }
    bool intact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    size_t size;
};

void fuzzLaneCodecs (const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block (kDmaBlockBytes, 0);
    std::memcpy (block.data(), data, size < kDmaBlockBytes ? size : kDmaBlockBytes);
    const size_t misalign = size > 0 ? data[0] & 15 : 0;
    alignas (16) unsigned char area[kDmaStateAreaBytes];
    // one decoder and one encoder slot per input, chosen by its second and third bytes
    const int encoderSlot = size > 2 ? data[2] % kDmaEncoderSlotCount : 0;
    {
        const int slot = size > 1 ? data[1] % kDmaDecoderSlotCount : 0;
        const size_t outBytes = 4 * size_t (kDmaDecoderSlots[slot].count);
        std::vector<uint8_t> reference;
        for (const DmaCodecTableType& table : tables().sets)
        {
            Guarded out (outBytes + misalign);
            DmaCodecCall call;
            call.source = block.data();
            call.destination = out.data() + misalign;
            table.dmaSaveHook (area);
            const int32_t n = table.decoders[slot](&call);
            table.dmaRestoreHook (area);
            check (n == kDmaDecoderSlots[slot].count && out.intact());
            std::vector<uint8_t> got (out.data() + misalign, out.data() + misalign + outBytes);
            if (reference.empty())
                reference = got;
            check (got == reference);
        }
    }
    // the same bytes as host samples, repeated to fill the largest call (20 frames of 16 channels)
    std::vector<uint8_t> host (20 * 16 * 4);
    for (size_t i = 0; i < host.size(); ++i)
        host[i] = size > 0 ? data[i % size] : 0;
    {
        const int slot = encoderSlot;
        std::vector<uint8_t> reference;
        int32_t referenceCarry = 0;
        for (const DmaCodecTableType& table : tables().sets)
        {
            Guarded out (kDmaInterruptEncodeBytes);
            int32_t carry = int32_t (size);
            DmaCodecCall call;
            call.source = host.data();
            call.destination = out.data();
            call.carry = &carry;
            table.dmaSaveHook (area);
            const uint32_t n = table.encoders[slot](&call);
            table.dmaRestoreHook (area);
            check (n == kDmaEncoderSlots[slot].count && out.intact());
            if (kDmaEncoderSlots[slot].layout == DmaLayout::bulk)
                for (size_t i = kDmaBulkEncodeBytes; i < kDmaInterruptEncodeBytes; ++i)
                    check (out.bytes[i] == kGuard);
            if (reference.empty())
            {
                reference = out.bytes;
                referenceCarry = carry;
            }
            check (out.bytes == reference && carry == referenceCarry);
        }
    }
    for (DmaDecoder decoder : { dmaDecodeBlock08, dmaDecodeBlock16, dmaDecodeBlock32 })
    {
        Guarded out (512);
        DmaCodecCall call;
        call.source = block.data();
        call.destination = out.data();
        check (decoder (&call) == 128 && out.intact());
    }
}

void fuzzIsoInputs (const uint8_t* data, size_t size)
{
    const struct
    {
        IsoConverter fn;
        size_t hostPerDeviceByte; // an upper bound of host bytes per device byte
    } converters[] = {
        { usbDecode16, 2 },      { usbDecode24, 2 },      { usbDecode24_HML, 2 }, { usbDecode24_HLM, 2 }, { usbDecode24_2to4, 3 },
        { usbDecode24_2to6, 4 }, { usbDecode24_4to6, 2 }, { usbDecode32Msb, 1 },  { usbDecode32, 1 },
    };
    for (const auto& c : converters)
    {
        // Without a buffer nothing is written and nothing is reported.
        IsoConvertCall empty;
        empty.count = size;
        check (c.fn (&empty) == 0);
        const size_t bound = size * c.hostPerDeviceByte;
        Guarded out (bound);
        IsoConvertCall call;
        call.source = data;
        call.destination = out.data();
        call.count = size;
        const int64_t samples = c.fn (&call);
        check (samples >= 0 && size_t (samples) * 4 <= bound && out.intact());
        for (size_t i = size_t (samples) * 4; i < bound; ++i)
            check (out.bytes[i] == kGuard); // nothing past the reported samples
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    fuzzLaneCodecs (data, size);
    fuzzIsoInputs (data, size);
    return 0;
}
