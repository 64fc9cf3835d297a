/*
 * Checks the conversion tables, the range rule and the message capture through their public
 * functions. The conversion tests use a small made-up record and compare its bytes in buffers
 * prefilled with a marker, so that a skipped byte or a write too far is noticed. The range test
 * reads its warnings back through a capture, and the listing tests expect values as a
 * little-endian host sees them.
 */
#include "storage_common/ByteOrderLayout.h"
#include "storage_common/ListingRecords.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using byteOrder::fieldOp_t;
using byteOrder::layout_t;
using O = byteOrder::op_t;

// A 4-byte inner record (one word, two bytes) nested twice in a 14-byte record.
const fieldOp_t innerOps[] = { { 0, O::swap16, 1 }, { 2, O::copy, 2 } };
const layout_t innerLayout { "inner", 4, innerOps, byteOrder::countOf (innerOps) };
// The fields tile the record: 4 + 1 + 2 + 1 + 4 + 2 = 14 bytes. The word at offset 5 is unaligned,
// which the byte-by-byte swap handles.
const fieldOp_t outerOps[] = {
    { 0, O::swap32, 1 }, { 4, O::copy, 1 }, { 5, O::swap16, 1 }, { 7, O::copy, 1 }, { 8, O::nested, 1, &innerLayout }, { 12, O::swap16, 1 }
};
const layout_t outerLayout { "outer", 14, outerOps, byteOrder::countOf (outerOps) };

const std::vector<std::uint8_t> deviceBytes = { 0x01, 0x02, 0x03, 0x04, 0xAA, 0x05, 0x06, 0xBB, 0x07, 0x08, 0xCC, 0xDD, 0x09, 0x0A };
const std::vector<std::uint8_t> hostBytes = { 0x04, 0x03, 0x02, 0x01, 0xAA, 0x06, 0x05, 0xBB, 0x08, 0x07, 0xCC, 0xDD, 0x0A, 0x09 };

TEST (StorageByteOrder, ConvertsEachFieldByItsOperationAndIsItsOwnInverse)
{
    // 0xEE occurs in neither expected vector, so a byte that convert fails to write shows up as a
    // mismatch.
    std::vector<std::uint8_t> host (14, 0xEE), back (14, 0xEE);
    byteOrder::convert (outerLayout, deviceBytes.data(), host.data());
    EXPECT_EQ (host, hostBytes);
    byteOrder::convert (outerLayout, host.data(), back.data());
    EXPECT_EQ (back, deviceBytes);
}

TEST (StorageByteOrder, PaddedConversionReadsZerosPastTheGivenBytes)
{
    struct Case
    {
        const char* what;
        std::size_t given;
        bool nullSource;
        std::vector<std::uint8_t> expected;
    };
    // Six given bytes end inside the word at offset 5: its 05 is followed by a padding 00, and the
    // swap yields 00 05. All later fields come out as zero.
    const Case cases[] = {
        { "whole record", 14, false, hostBytes },
        { "longer input: only the record is read", 20, false, hostBytes },
        { "half a word missing", 6, false, { 0x04, 0x03, 0x02, 0x01, 0xAA, 0x00, 0x05, 0x00, 0, 0, 0, 0, 0, 0 } },
        { "nothing given", 0, false, std::vector<std::uint8_t> (14, 0) },
        { "no source", 14, true, std::vector<std::uint8_t> (14, 0) },
    };
    for (const auto& c : cases)
    {
        std::vector<std::uint8_t> source (deviceBytes);
        // Extends the source to 20 bytes so that the longer case stays within the buffer; a 0x77
        // in the output would mean that bytes past the record were used.
        source.resize (20, 0x77);
        // Two bytes more than the record, the first of which serves as the guard checked below.
        std::vector<std::uint8_t> out (16, 0xEE);
        byteOrder::convertPadded (outerLayout, c.nullSource ? nullptr : source.data(), c.given, out.data());
        EXPECT_EQ (std::vector<std::uint8_t> (out.begin(), out.begin() + 14), c.expected) << c.what;
        EXPECT_EQ (out[14], 0xEE) << c.what << ": wrote past the record";
    }
    byteOrder::convertPadded (outerLayout, deviceBytes.data(), 14, nullptr); // no destination: nothing happens
}

TEST (StorageRange, ValueOrDefaultWithAWarningMaximumFirst)
{
    struct Case
    {
        std::int32_t value, min, max, result;
        std::string output;
    };
    // Both limits are inclusive, so 0 and 10 pass unchanged with no output.
    const Case cases[] = {
        { 5, 0, 10, 5, "" },
        { 0, 0, 10, 0, "" },
        { 10, 0, 10, 10, "" },
        { 11, 0, 10, -1, "WARNING: 'x' > max value 10\n" },
        { -1, 0, 10, -1, "WARNING: 'x' < min value 0\n" },
        { INT32_MAX, noLimit, noLimit, INT32_MAX, "" },
        { INT32_MIN + 1, noLimit, 3, INT32_MIN + 1, "" },
        { 4, noLimit, 3, -1, "WARNING: 'x' > max value 3\n" },
        { -7, -6, noLimit, -1, "WARNING: 'x' < min value -6\n" },
        { 5, 9, 2, -1, "WARNING: 'x' > max value 2\n" }, // an empty range reports the maximum
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps an earlier warning out of the comparison.
        StorageOutputCapture out;
        EXPECT_EQ (checkRange (c.value, c.min, c.max, -1, "x"), c.result) << c.value;
        // For the value -1 the result equals the input, so only the warning shows that the default
        // was taken.
        EXPECT_EQ (out.text(), c.output) << c.value;
    }
}

TEST (StorageOutput, AnotherThreadsMessagesStayOutOfTheCapture)
{
    StorageOutputCapture out;
    std::string seenThere;
    std::thread other (
        [&]
        {
            StorageOutputCapture there;
            printStorage ("there");
            seenThere = there.text();
        });
    // Joining first makes it valid to read seenThere, which the other thread writes.
    other.join();
    printStorage ("here %s", "too");
    EXPECT_EQ (seenThere, "there");
    EXPECT_EQ (out.text(), "here too");
}

TEST (StorageListings, EntryOfTwentyFourBytesInDeviceOrder)
{
    const std::uint8_t wire[24] = {
        0x07, 0x01, 0x01, 0x02, 0xDE, 0xAD, 0xBE, 0xEF, 'K', 'I', 'C', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
    };
    TlAsyncListingEntry host {};
    byteSwapListingEntry (reinterpret_cast<const TlAsyncListingEntry*> (wire), &host);
    EXPECT_EQ (host.slot, 7);
    EXPECT_EQ (host.flag, 1);
    // The wire bytes 01 02 are stored reversed as 02 01, which a little-endian host reads as
    // 0x0102.
    EXPECT_EQ (host.position, 0x0102);
    EXPECT_EQ (host.value, 0xDEADBEEFu);
    // Comparing as a C string works because zeros follow the four letters; a name filling all 16
    // bytes would have no terminator.
    EXPECT_STREQ (host.name, "KICK");

    TlAsyncListingEntry back {};
    byteSwapListingEntry (&host, &back);
    EXPECT_EQ (std::memcmp (&back, wire, sizeof wire), 0);
    EXPECT_EQ (byteSwapListingEntry (nullptr, &back), &back);
}

TEST (StorageListings, EveryEntryOfAListingIsConvertedAndKitNamesAreCopied)
{
    auto wire = std::make_unique<TlAsyncSoundBankListing>();
    auto host = std::make_unique<TlAsyncSoundBankListing>();
    std::memset (wire.get(), 0, sizeof *wire);
    // The last entry, at byte 255 * 24 = 6120, is reached only if both the count and the stride of
    // the nested table are right.
    wire->entries[255].position = 0x0010; // big-endian 0x1000 as stored in host memory
    wire->entries[255].value = 0x01000000;
    byteSwapSoundBankListing (wire.get(), host.get());
    EXPECT_EQ (host->entries[255].position, 0x1000);
    EXPECT_EQ (host->entries[255].value, 1u);

    auto pool = std::make_unique<TlAsyncSoundPoolListing>();
    auto poolHost = std::make_unique<TlAsyncSoundPoolListing>();
    std::memset (pool.get(), 0, sizeof *pool);
    // Stored as 00 00 00 02 on a little-endian host; reversed to 02 00 00 00, it reads as 2.
    pool->entries[127].value = 0x02000000;
    byteSwapSoundPoolListing (pool.get(), poolHost.get());
    EXPECT_EQ (poolHost->entries[127].value, 2u);

    auto names = std::make_unique<TlAsyncKitNameListing>();
    auto namesHost = std::make_unique<TlAsyncKitNameListing>();
    // The pattern steps by 7 modulo 256, so neighbouring bytes differ and any swap within the
    // names would be noticed.
    for (std::size_t i = 0; i < sizeof *names; ++i)
        reinterpret_cast<std::uint8_t*> (names.get())[i] = static_cast<std::uint8_t> (i * 7);
    byteSwapKitNameListing (names.get(), namesHost.get());
    EXPECT_EQ (std::memcmp (names.get(), namesHost.get(), sizeof *names), 0);
}
} // namespace
