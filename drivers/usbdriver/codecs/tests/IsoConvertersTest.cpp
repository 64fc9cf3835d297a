/*
 * Tests the converters between packed device samples of 16, 24 or 32 bits and left-aligned 32-bit
 * host samples. The count in a call means different things by direction: decoders take device
 * bytes and return host samples written, while encoders take device samples and return device
 * bytes. decodeAll and encodeAll wrap one call each, cut the output to the returned length and
 * check that nothing behind it was touched. The tests then cover byte order, channel routing,
 * partial frames, round trips and missing pointers.
 */
#include "CodecTestSupport.h"
#include "codecs/IsoConverters.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace codectest;

namespace
{

// The output has room for 64 samples, more than any case here yields. The returned count alone
// decides how many of them are read back.
std::vector<uint32_t> decodeAll (IsoConverter decoder, const std::vector<uint8_t>& device, int64_t* returned)
{
    GuardedBuffer out (4 * 64, 1);
    IsoConvertCall call;
    call.source = device.data();
    call.destination = out.data();
    call.count = device.size();
    *returned = decoder (&call);
    std::vector<uint32_t> samples (static_cast<size_t> (*returned));
    std::memcpy (samples.data(), out.data(), 4 * samples.size());
    // nothing past the returned count is touched
    for (size_t i = 4 * samples.size(); i < out.size(); ++i)
        EXPECT_EQ (out.data()[i], kCanary) << "byte " << i;
    EXPECT_TRUE (out.guardsIntact());
    return samples;
}

// The host vector can be longer than deviceSamples, because the routing encoders skip channels:
// two device samples of the 6 to 2 converter use up six host samples.
std::vector<uint8_t> encodeAll (IsoConverter encoder, const std::vector<uint32_t>& host, uint64_t deviceSamples, int64_t* returned)
{
    GuardedBuffer out (4 * 64, 2);
    IsoConvertCall call;
    call.source = host.data();
    call.destination = out.data();
    // Counted in samples sent to the device, not in host samples read.
    call.count = deviceSamples;
    *returned = encoder (&call);
    for (size_t i = size_t (*returned); i < out.size(); ++i)
        EXPECT_EQ (out.data()[i], kCanary) << "byte " << i;
    EXPECT_TRUE (out.guardsIntact());
    return std::vector<uint8_t> (out.data(), out.data() + *returned);
}

} // namespace

TEST (IsoConverters, InputConvertersPlaceDeviceBytesInTheTopOfTheHostSample)
{
    // Several device rows end in bytes that do not fill a sample or frame, such as 0x77 after two
    // 16-bit samples, and these must be dropped. HML puts the first byte on top; HLM sends top,
    // lowest, middle, so 1, 2, 3 becomes 0x01030200. The 2 to 4 converter turns each 6 bytes into
    // two samples and two zeros, so of 15 bytes the last 3 are left over.
    const struct
    {
        const char* name;
        IsoConverter decoder;
        std::vector<uint8_t> device;
        std::vector<uint32_t> host;
    } cases[] = {
        { "16", usbDecode16, { 0x34, 0x12, 0xFF, 0xFF, 0x77 }, { 0x12340000, 0xFFFF0000 } },
        { "24", usbDecode24, { 0x01, 0x02, 0x03, 0xAA }, { 0x03020100 } },
        { "24 HML", usbDecode24_HML, { 0x01, 0x02, 0x03 }, { 0x01020300 } },
        { "24 HLM", usbDecode24_HLM, { 0x01, 0x02, 0x03 }, { 0x01030200 } },
        { "24 2to4",
          usbDecode24_2to4,
          { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
          { 0x03020100, 0x06050400, 0, 0, 0x09080700, 0x0C0B0A00, 0, 0 } },
        { "24 2to6", usbDecode24_2to6, { 1, 2, 3, 4, 5, 6 }, { 0x03020100, 0x06050400, 0, 0, 0, 0 } },
        { "24 4to6",
          usbDecode24_4to6,
          { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 },
          { 0x03020100, 0x06050400, 0x09080700, 0x0C0B0A00, 0, 0 } },
        { "32 MSB", usbDecode32Msb, { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06 }, { 0x01020304 } },
        { "32", usbDecode32, { 0x01, 0x02, 0x03, 0x04, 0xF0, 0xE0, 0xD0, 0xC0 }, { 0x04030201, 0xC0D0E0F0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int64_t n = 0;
        // Comparing whole vectors also checks their length, and so the returned count.
        EXPECT_EQ (decodeAll (c.decoder, c.device, &n), c.host);
        EXPECT_EQ (n, int64_t (c.host.size()));
    }
}

TEST (IsoConverters, OutputConvertersTakeTheTopBitsInTheirOrderAndRouting)
{
    const std::vector<uint32_t> one = { 0x12345678 };
    // Each byte among the upper 24 bits differs between samples, so a wrong channel and a wrong
    // byte order are both visible in the result.
    const std::vector<uint32_t> quad = { 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00, 0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10 };
    const std::vector<uint32_t> six = { 0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555, 0x66666666 };
    using B = std::vector<uint8_t>;
    // The route rows send two of four host channels to each device pair: route00 gives channels 0,
    // 1, 0, 1, route10 gives 2, 3, 0, 1 and route11 gives 2, 3, 2, 3. The 4 to 2 row takes
    // channels 0 and 1 of each host frame, so four device samples need all eight host samples.
    // Even/odd regroups eight samples as 0, 2, 4, 6, 1, 3, 5, 7.
    const struct
    {
        const char* name;
        IsoConverter encoder;
        std::vector<uint32_t> host;
        uint64_t deviceSamples;
        B device;
    } cases[] = {
        { "16", usbEncode16, one, 1, { 0x34, 0x12 } },
        { "24", usbEncode24, one, 1, { 0x56, 0x34, 0x12 } },
        { "24 HLM", usbEncode24_HLM, one, 1, { 0x12, 0x56, 0x34 } },
        { "24 HML", usbEncode24_HML, one, 1, { 0x12, 0x34, 0x56 } },
        { "32 MSB", usbEncode32Msb, one, 1, { 0x12, 0x34, 0x56, 0x78 } },
        { "32", usbEncode32, one, 1, { 0x78, 0x56, 0x34, 0x12 } },
        { "24 swap", usbEncode24STD_Swap, quad, 4, { 0x77, 0x66, 0x55, 0x33, 0x22, 0x11, 0xFF, 0xEE, 0xDD, 0xBB, 0xAA, 0x99 } },
        { "24 4to2", usbEncode24_4to2, quad, 4, { 0x33, 0x22, 0x11, 0x77, 0x66, 0x55, 0x03, 0x02, 0x01, 0x07, 0x06, 0x05 } },
        { "24 route00", usbEncode24Route00, quad, 4, { 0x33, 0x22, 0x11, 0x77, 0x66, 0x55, 0x33, 0x22, 0x11, 0x77, 0x66, 0x55 } },
        { "24 route10", usbEncode24Route10, quad, 4, { 0xBB, 0xAA, 0x99, 0xFF, 0xEE, 0xDD, 0x33, 0x22, 0x11, 0x77, 0x66, 0x55 } },
        { "24 route11", usbEncode24Route11, quad, 4, { 0xBB, 0xAA, 0x99, 0xFF, 0xEE, 0xDD, 0xBB, 0xAA, 0x99, 0xFF, 0xEE, 0xDD } },
        { "24 6to2", usbEncode24_6to2, six, 2, { 0x11, 0x11, 0x11, 0x22, 0x22, 0x22 } },
        { "24 6to4", usbEncode24_6to4, six, 4, { 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x33, 0x33, 0x33, 0x44, 0x44, 0x44 } },
        { "16 even/odd",
          usbEncode16EvenOdd,
          quad,
          8,
          { 0x22, 0x11, 0xAA, 0x99, 0x02, 0x01, 0x0A, 0x09, 0x66, 0x55, 0xEE, 0xDD, 0x06, 0x05, 0x0E, 0x0D } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        int64_t n = 0;
        // The returned byte count is covered by the vector length, since encodeAll cuts its result
        // there.
        EXPECT_EQ (encodeAll (c.encoder, c.host, c.deviceSamples, &n), c.device);
    }
}

TEST (IsoConverters, IncompleteFramesAreNotConvertedAndReportedBytesAreAlwaysDefined)
{
    // input: a trailing partial sample or frame is skipped, the count says how many were written
    int64_t n = 0;
    // Ten bytes hold three samples of 3 bytes with one byte left over.
    decodeAll (usbDecode24, std::vector<uint8_t> (10, 1), &n);
    EXPECT_EQ (n, 3);
    // Nine bytes hold one 6-byte frame, which expands to four host samples.
    decodeAll (usbDecode24_2to4, std::vector<uint8_t> (9, 1), &n);
    EXPECT_EQ (n, 4);
    // One byte short of two 12-byte frames, so one frame is converted and gives six samples.
    decodeAll (usbDecode24_4to6, std::vector<uint8_t> (23, 1), &n);
    EXPECT_EQ (n, 6);

    // output: 12 samples through even/odd groups of 8 report 24 bytes; the partial group is silence
    std::vector<uint32_t> host (16, 0x7FFF0000);
    // The encoder reports all 12 x 2 = 24 bytes, though just the first group of eight samples, 16
    // bytes, is complete. The other 8 bytes must be zeroed, as a caller relying on the count would
    // otherwise pass on stale memory.
    const auto evenOdd = encodeAll (usbEncode16EvenOdd, host, 12, &n);
    EXPECT_EQ (n, 24);
    for (size_t i = 0; i < 16; i += 2)
        EXPECT_EQ (evenOdd[i + 1], 0x7F);
    for (size_t i = 16; i < 24; ++i)
        EXPECT_EQ (evenOdd[i], 0) << "byte " << i;
    // Three device samples are one full pair and half of another. The pair fills bytes 0 to 5,
    // with byte 5 the top byte of the second sample, and bytes 6 to 8 are silence.
    const auto odd = encodeAll (usbEncode24_4to2, host, 3, &n);
    EXPECT_EQ (n, 9);
    EXPECT_EQ (odd[5], 0x7F);
    EXPECT_EQ (odd[6], 0);
    EXPECT_EQ (odd[8], 0);
}

TEST (IsoConverters, MatchingPairsReproduceTheSentBits)
{
    const struct
    {
        const char* name;
        IsoConverter encoder;
        IsoConverter decoder;
        // The bits that survive the trip. Narrow formats lose the low end of the sample, which
        // comes back as zero.
        uint32_t keptBits;
        int deviceBytes;
    } pairs[] = {
        { "16", usbEncode16, usbDecode16, 0xFFFF0000, 2 },           { "24", usbEncode24, usbDecode24, 0xFFFFFF00, 3 },
        { "HLM", usbEncode24_HLM, usbDecode24_HLM, 0xFFFFFF00, 3 },  { "HML", usbEncode24_HML, usbDecode24_HML, 0xFFFFFF00, 3 },
        { "32 MSB", usbEncode32Msb, usbDecode32Msb, 0xFFFFFFFF, 4 }, { "32", usbEncode32, usbDecode32, 0xFFFFFFFF, 4 },
    };
    // A fixed seed gives the same samples on each run, so a failure can be repeated.
    std::mt19937 rng (5);
    std::vector<uint32_t> host (48);
    for (auto& v : host)
        v = rng();
    for (const auto& p : pairs)
    {
        SCOPED_TRACE (p.name);
        // Sized for the widest format at 4 bytes per sample; narrower ones fill only the front.
        std::vector<uint8_t> device (host.size() * 4);
        IsoConvertCall enc;
        enc.source = host.data();
        enc.destination = device.data();
        enc.count = host.size();
        ASSERT_EQ (p.encoder (&enc), int64_t (host.size()) * p.deviceBytes);
        // Prefilled so that a sample the decoder skipped does not pass for a converted zero.
        std::vector<uint32_t> back (host.size(), 0xDEADBEEF);
        IsoConvertCall dec;
        dec.source = device.data();
        dec.destination = back.data();
        // The decoder wants bytes, so the sample count is scaled: 48 samples of 3 bytes are 144.
        dec.count = host.size() * size_t (p.deviceBytes);
        ASSERT_EQ (p.decoder (&dec), int64_t (host.size()));
        for (size_t i = 0; i < host.size(); ++i)
            ASSERT_EQ (back[i], host[i] & p.keptBits) << i;
    }
}

TEST (IsoConverters, MissingPointersWriteNothingAndReportNothing)
{
    const IsoConverter decoders[] = { usbDecode16,      usbDecode24,      usbDecode24_HML, usbDecode24_HLM, usbDecode24_2to4,
                                      usbDecode24_2to6, usbDecode24_4to6, usbDecode32Msb,  usbDecode32 };
    // Twelve bytes make whole samples at 2, 3 and 4 bytes and one full frame of the 4 to 6
    // converter, so a zero result comes from the missing pointer and not from short input.
    std::vector<uint8_t> bytes (12, 1);
    for (size_t i = 0; i < std::size (decoders); ++i)
    {
        // A null call returns 0 here, unlike the lane codecs, which answer it with their block
        // count.
        EXPECT_EQ (decoders[i](nullptr), 0);
        GuardedBuffer out (64, 0);
        IsoConvertCall call;
        call.destination = out.data();
        call.count = bytes.size();
        // A missing source is not turned into silence: the result is 0 and the first byte of the
        // destination keeps its canary, as checked below.
        EXPECT_EQ (decoders[i](&call), 0) << i;
        call.destination = nullptr;
        call.source = bytes.data();
        EXPECT_EQ (decoders[i](&call), 0) << i;
        EXPECT_EQ (out.data()[0], kCanary);
    }
    const IsoConverter encoders[] = { usbEncode16,      usbEncode16EvenOdd, usbEncode24,        usbEncode24STD_Swap, usbEncode24_HLM,
                                      usbEncode24_HML,  usbEncode24_4to2,   usbEncode24Route00, usbEncode24Route10,  usbEncode24Route11,
                                      usbEncode24_6to2, usbEncode24_6to4,   usbEncode32Msb,     usbEncode32 };
    std::vector<uint32_t> host (24, 0x11223344);
    for (size_t i = 0; i < std::size (encoders); ++i)
    {
        EXPECT_EQ (encoders[i](nullptr), 0);
        GuardedBuffer out (64, 0);
        IsoConvertCall call;
        // The encoders get the same two half-filled calls, first without a source and then without
        // a destination. Both must report 0 bytes although the count asks for 4 samples.
        call.destination = out.data();
        call.count = 4;
        EXPECT_EQ (encoders[i](&call), 0) << i;
        EXPECT_EQ (out.data()[0], kCanary);
        call.destination = nullptr;
        call.source = host.data();
        EXPECT_EQ (encoders[i](&call), 0) << i;
    }
}
