#include "zqcore/corestream.h"
#include "zqcore/qvstring.h"
#include "zqcore/xcodeclzw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
std::vector<uint8_t> bytesOf (const Writer& w) { return { w.data(), w.data() + w.writePosition() }; }

std::vector<uint8_t> lzwEncode (const std::vector<uint8_t>& in)
{
    XCodecLZW codec;
    Reader r (in.data(), uint32_t (in.size()));
    Writer w;
    EXPECT_TRUE (codec.encode (r, w));
    return bytesOf (w);
}

std::vector<uint8_t> lzwDecode (const std::vector<uint8_t>& in)
{
    XCodecLZW codec;
    Reader r (in.data(), uint32_t (in.size()));
    Writer w;
    codec.decode (r, w);
    return bytesOf (w);
}
} // namespace

TEST (Streams, ReaderValuesAndCounters)
{
    const uint8_t data[] = { 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 1, 2, 0xAA };
    Reader r (data, sizeof data);
    uint16_t s = 0;
    uint32_t i = 0;
    bool one = false, two = true;
    r.readShort (&s).readInt (&i).readBool (&one).readBool (&two);
    EXPECT_EQ (s, 0x1234);
    EXPECT_EQ (i, 0x12345678u);
    EXPECT_TRUE (one);
    EXPECT_FALSE (two);           // only 1 is true
    EXPECT_EQ (r.consumed(), 0u); // reads do not move the consumed count
    EXPECT_EQ (r.peek (0), 0xAA);
    EXPECT_EQ (r.peek (1), 0);
    // A value read beyond the end keeps what the destination held for the missing bytes.
    i = 0xDDCCBBFF;
    r.readInt (&i);
    EXPECT_EQ (i, 0xDDCCBBAAu);
    EXPECT_TRUE (r.atEnd());

    r.rewind().skip (4);
    EXPECT_EQ (r.position(), 4u);
    EXPECT_EQ (r.consumed(), 4u);
    r.back (10);
    EXPECT_EQ (r.position(), 0u);
    EXPECT_EQ (r.consumed(), 0u);
    r.skip (100);
    EXPECT_EQ (r.position(), 9u);
    EXPECT_EQ (r.consumed(), 9u);

    Reader none (nullptr, 5);
    uint8_t b = 7;
    none.readByte (&b);
    EXPECT_EQ (b, 7);
    EXPECT_EQ (none.size(), 0u);
}

TEST (Streams, ReaderLengthPrefixedValues)
{
    const uint8_t text[] = { 3, 0, 0, 0, 'a', 'b', 0 };
    Reader r (text, sizeof text);
    QVString s ("old");
    r.readString (&s);
    EXPECT_STREQ (s.getBuffer(), "ab");

    // A length beyond the data gives an empty result.
    const uint8_t longer[] = { 9, 0, 0, 0, 'x', 'y' };
    Reader r2 (longer, sizeof longer);
    s.assign ("old");
    r2.readString (&s);
    EXPECT_TRUE (s.isEmpty());
    Reader r3 (longer, sizeof longer);
    Writer w (8);
    w.writeByte (uint8_t (1));
    r3.readBuffer (&w);
    EXPECT_EQ (w.writePosition(), 0u);

    const uint8_t buffer[] = { 2, 0, 0, 0, 0xBE, 0xEF, 0x99 };
    Reader r4 (buffer, sizeof buffer);
    r4.readBuffer (&w);
    EXPECT_EQ (bytesOf (w), (std::vector<uint8_t> { 0xBE, 0xEF }));
    EXPECT_EQ (r4.remaining(), 1u);
}

TEST (Streams, WriterGoldenBytesAndGrowth)
{
    Writer w;
    w.writeShort (0x1234).writeInt (0xA1B2C3D4).writeBool (true).writeByte (uint32_t (0x1FF));
    w.writeString ("hi");
    Writer inner;
    inner.writeByte (uint8_t (0x55));
    w.writeBuffer (inner);
    const std::vector<uint8_t> expected = { 0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 1, 0xFF, 3, 0, 0, 0, 'h', 'i', 0, 1, 0, 0, 0, 0x55 };
    EXPECT_EQ (bytesOf (w), expected);
    EXPECT_GE (w.capacity(), w.writePosition());

    w.resize (3);
    EXPECT_EQ (w.writePosition(), 3u);
    EXPECT_EQ (bytesOf (w), (std::vector<uint8_t> { 0x34, 0x12, 0xD4 }));

    uint8_t* owned = w.detach();
    EXPECT_EQ (w.data(), nullptr);
    EXPECT_EQ (owned[0], 0x34);
    Core::memFree (owned);
}

TEST (Streams, BorrowedWriterKeepsWhatFitsAndNeverFrees)
{
    uint8_t memory[6] = { 9, 9, 9, 9, 9, 9 };
    {
        Writer w (16);
        w.attach (memory, 4);
        const uint8_t six[] = { 1, 2, 3, 4, 5, 6 };
        w.write (six, 6);
        EXPECT_EQ (w.writePosition(), 4u);
        EXPECT_FALSE (w.reset (10));
        EXPECT_FALSE (w.resize (10));
        EXPECT_EQ (w.data(), memory);
    } // the destructor must not free the caller's memory (the sanitizer build catches it)
    EXPECT_EQ (std::vector<uint8_t> (memory, memory + 6), (std::vector<uint8_t> { 1, 2, 3, 4, 9, 9 }));
}

TEST (Streams, WriterRefusesGrowthBeyond32Bits)
{
    Writer w (4);
    uint8_t b = 1;
    w.write (&b, 1);
    // Growth to (n + capacity) * 2 would pass 32 bits: the buffer stays, only what fits is copied.
    std::vector<uint8_t> many (8, 7);
    w.write (many.data(), 0x80000000u); // reads only as far as the space allows
    EXPECT_EQ (w.capacity(), 4u);
    EXPECT_EQ (w.writePosition(), 4u);
}

TEST (Lzw, GoldenCodeStream)
{
    const std::vector<uint8_t> aba = { 'A', 'B', 'A' };
    // 65, 66, 65 in 9 bits each, then 5 zero bits.
    const std::vector<uint8_t> golden = { 0x20, 0x90, 0x88, 0x20 };
    EXPECT_EQ (lzwEncode (aba), golden);
    EXPECT_EQ (lzwDecode (golden), aba);

    // "ABABABA": A, B, 256 ("AB"), 258 ("ABA", the code not yet known to the decoder).
    // 001000001 001000010 100000000 100000010 + 4 zero bits
    const std::vector<uint8_t> kwk = { 0x20, 0x90, 0xA0, 0x10, 0x20 };
    const std::vector<uint8_t> abababa = { 'A', 'B', 'A', 'B', 'A', 'B', 'A' };
    EXPECT_EQ (lzwEncode (abababa), kwk);
    EXPECT_EQ (lzwDecode (kwk), abababa);

    EXPECT_TRUE (lzwEncode ({}).empty());
    EXPECT_TRUE (lzwDecode ({}).empty());
}

TEST (Lzw, InvalidCodesStopDecoding)
{
    // 65, then 300 while the next code is 256: only "A" comes out.
    // 001000001 100101100
    EXPECT_EQ (lzwDecode ({ 0x20, 0xE5, 0x80 }), (std::vector<uint8_t> { 'A' }));
    // A first code above the literals names no entry: nothing is written.
    // 100000000 (256) 001000001
    EXPECT_TRUE (lzwDecode ({ 0x80, 0x20, 0x80 }).empty());
    // Fewer bits than one code.
    EXPECT_TRUE (lzwDecode ({ 0x41 }).empty());
}

TEST (Lzw, RoundTripsAcrossRestarts)
{
    XCodecLZW codec; // one codec reused: its tables carry over between calls
    auto roundTrip = [&] (const std::vector<uint8_t>& in)
    {
        Reader r (in.data(), uint32_t (in.size()));
        Writer packed, unpacked;
        EXPECT_TRUE (codec.encode (r, packed));
        Reader r2 (packed.data(), packed.writePosition());
        codec.decode (r2, unpacked);
        return bytesOf (unpacked) == in;
    };
    EXPECT_TRUE (roundTrip (std::vector<uint8_t> (100000, 0x5A)));

    std::mt19937 random (12345);
    std::vector<uint8_t> mixed (1 << 20);
    for (size_t i = 0; i < mixed.size(); ++i) // runs of text-like and random bytes
        mixed[i] = (i / 4096) % 3 == 0 ? uint8_t ('a' + random() % 8) : uint8_t (random());
    EXPECT_TRUE (roundTrip (mixed));
    EXPECT_TRUE (roundTrip ({ 0 }));
    std::vector<uint8_t> all (256);
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t (i);
    EXPECT_TRUE (roundTrip (all));
}

TEST (Text64, GroupsOfThreeBytes)
{
    auto encode = [] (const std::vector<uint8_t>& in)
    {
        Reader r (in.data(), uint32_t (in.size()));
        Writer w;
        QVText64::encode (r, w);
        return std::string (w.data(), w.data() + w.writePosition());
    };
    auto decode = [] (const std::string& in)
    {
        Reader r (in.data(), uint32_t (in.size()));
        Writer w;
        QVText64::decode (r, w);
        return bytesOf (w);
    };
    // 0x000000 and 0xFFFFFF are the first and last characters of the alphabet.
    EXPECT_EQ (encode ({ 0, 0, 0 }), "0000");
    EXPECT_EQ (encode ({ 0xFF, 0xFF, 0xFF }), "____");
    // 0x123456 = 000100 100011 010001 010110 = 4, 35, 17, 22.
    EXPECT_EQ (encode ({ 0x12, 0x34, 0x56 }), "4ZHM");
    // One byte: 0x41 = 010000 01|0000 ... = 16, 16, 0, 0.
    EXPECT_EQ (encode ({ 0x41 }), "GG00");
    EXPECT_EQ (decode ("GG00"), (std::vector<uint8_t> { 0x41, 0, 0 }));
    EXPECT_EQ (decode ("GG"), (std::vector<uint8_t> { 0x41 }));
    EXPECT_EQ (decode ("4ZHM4ZH"), (std::vector<uint8_t> { 0x12, 0x34, 0x56, 0x12, 0x34 }));
    EXPECT_TRUE (decode ("").empty());

    std::vector<uint8_t> all (256);
    for (int i = 0; i < 256; ++i)
        all[i] = uint8_t (255 - i);
    std::string text = encode (all);
    EXPECT_EQ (text.size(), 344u);
    all.push_back (0); // the last group of one byte is completed with two zeros
    all.push_back (0);
    EXPECT_EQ (decode (text), all);
}
