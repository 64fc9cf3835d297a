/*
 * Pins the byte layout of the 72-byte stream settings record in both directions. One test resets
 * an object and compares its raw bytes with a hand-built record; the other copies raw bytes into
 * an object and reads them back through its fields and accessors.
 */
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST (StreamSettings, ResetGivesTheDefaultRecordBytes)
{
    // The 0xAB filler makes a byte that reset() leaves unwritten, padding included, show up in the
    // comparison.
    StreamSettings s;
    std::memset (static_cast<void*> (&s), 0xAB, sizeof (s));
    s.reset();
    std::vector<uint8_t> bytes (sizeof (s));
    std::memcpy (bytes.data(), &s, sizeof (s));
    std::vector<uint8_t> expected (72, 0);
    auto put = [&] (size_t at, uint32_t v)
    {
        // Low byte first: 44100 is 0xAC44, so offsets 0 and 1 get 0x44 and 0xAC.
        for (int i = 0; i < 4; ++i)
            expected[at + size_t (i)] = uint8_t (v >> (8 * i));
    };
    put (0, 44100);    // rate
    put (4, 2);        // inputs
    put (8, 0);        // outputs
    put (12, 0);       // configuration
    put (16, 16);      // input resolution
    put (20, 16);      // output resolution
    put (52, 3);       // performance mode length
    put (56, 3);       // and count
    put (60, 256);     // default buffer size, not forced
    expected[44] = 12; // the device options' request pair, value and index 12
    expected[46] = 12;
    EXPECT_EQ (bytes, expected);
}

TEST (StreamSettings, FieldsReadFromADriverRecord)
{
    std::vector<uint8_t> record (72, 0);
    record[0] = 0x80;
    record[1] = 0xBB; // 48000
    record[4] = 12;
    record[8] = 12;
    record[28] = 0x80;
    record[29] = 0xBB; // locked at 48000
    record[52] = 1;
    record[56] = 4;
    record[60] = 0x00;
    // 0x0200 is 512; the force flag follows at offset 64.
    record[61] = 0x02; // 512
    record[64] = 1;
    record[68] = 1;
    StreamSettings s;
    std::memcpy (static_cast<void*> (&s), record.data(), sizeof (s));
    EXPECT_EQ (s.channels.rate, 48000u);
    EXPECT_EQ (s.channels.inChannels, 12u);
    EXPECT_EQ (s.channels.outChannels, 12u);
    EXPECT_EQ (s.options.digitalRate, 48000u);
    EXPECT_EQ (s.performanceMode().length(), 1u);
    EXPECT_EQ (s.performanceMode().count(), 4u);
    EXPECT_EQ (s.defaultBufferSize().size(), 512u);
    EXPECT_TRUE (s.defaultBufferSize().force());
    EXPECT_EQ (s.floatSamples, 1);
}
