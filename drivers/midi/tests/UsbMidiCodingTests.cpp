/*
 * Checks MIDI conversion in both directions by feeding byte tables through it and comparing the
 * results. The encoder tests push a MIDI byte stream through onMidiMsg and collect the four-byte
 * USB packets that reach the send callback. The capture tests serve packets to readCapturePackets,
 * or single bytes to parseMidiByte, and collect the events. Each helper is the very object the
 * tested code works on, so a half-built message, running status or an open SysEx stays in it
 * between calls, and the tests that resume after a failure depend on this.
 */
#include "midi/UsbMidiCoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// An encoder whose send request records packets and fails from the packet numbered `failAt` on.
struct Encoder : ZqMidiMsgData
{
    // Passes itself as the message data, which is what lets the static callback cast its argument
    // back to Encoder.
    explicit Encoder (uint32_t port = 0) { setupMidiMsgData (this, port, nullptr, nullptr, &Encoder::record, nullptr); }
    static bool record (ZqMidiMsgData* m)
    {
        auto* self = static_cast<Encoder*> (m);
        // The counter advances on refused calls too: with failAt = 2, calls 0 and 1 pass and the
        // later ones are refused until a test changes failAt or attempts.
        if (self->attempts++ >= self->failAt)
            return false;
        self->packets.insert (self->packets.end(), m->header.packet, m->header.packet + 4);
        // A packet whose length is not 4 is recorded but reported as failed, so it shows up as a
        // short count from encode.
        return m->header.length == 4;
    }
    uint32_t encode (const Bytes& b) { return onMidiMsg (this, b.data(), uint32_t (b.size())); }
    Bytes packets;
    int attempts = 0;
    int failAt = 1 << 30;
};

struct Golden
{
    const char* name;
    // Zero-based, and placed in the high half of each packet's first byte: port 1 with code index
    // 0xC gives 0x1C.
    uint32_t port;
    Bytes in;
    Bytes out;
};

} // namespace

// A real-time byte goes out ahead of the message it interrupts, and the half-built note-on
// survives it. A SysEx closes with code 5, 6 or 7 for one, two or three remaining bytes, F7
// included. A status byte inside a SysEx makes the encoder supply the missing F7: after F0 1 2 has
// gone, the waiting 3 leaves as 06 03 F7 00, and then the note-on follows.
TEST (UsbMidiEncoder, GoldenPackets)
{
    const Golden cases[] = {
        { "sysex in two packets", 0, { 0xF0, 1, 2, 3, 4, 0xF7 }, { 0x04, 0xF0, 1, 2, 0x07, 3, 4, 0xF7 } },
        { "running status", 0, { 0x90, 0x3C, 0x40, 0x3C, 0x00 }, { 0x09, 0x90, 0x3C, 0x40, 0x09, 0x90, 0x3C, 0x00 } },
        { "program change on port 2", 1, { 0xC5, 0x07 }, { 0x1C, 0xC5, 0x07, 0x00 } },
        { "real time inside a note-on", 0, { 0x90, 0x3C, 0xF8, 0x40 }, { 0x0F, 0xF8, 0, 0, 0x09, 0x90, 0x3C, 0x40 } },
        { "empty sysex", 0, { 0xF0, 0xF7 }, { 0x06, 0xF0, 0xF7, 0x00 } },
        { "one-byte sysex", 0, { 0xF0, 0x01, 0xF7 }, { 0x07, 0xF0, 0x01, 0xF7 } },
        { "sysex ending with two", 0, { 0xF0, 1, 2, 3, 0xF7 }, { 0x04, 0xF0, 1, 2, 0x06, 3, 0xF7, 0 } },
        { "song position", 0, { 0xF2, 0x01, 0x02 }, { 0x03, 0xF2, 0x01, 0x02 } },
        { "song select", 0, { 0xF3, 0x05 }, { 0x02, 0xF3, 0x05, 0x00 } },
        { "tune request", 0, { 0xF6 }, { 0x05, 0xF6, 0, 0 } },
        { "status ends sysex", 0, { 0xF0, 1, 2, 3, 0x90, 0x3C, 0x40 }, { 0x04, 0xF0, 1, 2, 0x06, 3, 0xF7, 0, 0x09, 0x90, 0x3C, 0x40 } },
        { "sysex ending with three", 0, { 0xF0, 1, 2, 3, 4, 5, 0xF7 }, { 0x04, 0xF0, 1, 2, 0x04, 3, 4, 5, 0x05, 0xF7, 0, 0 } },
        { "data without status", 0, { 0x3C, 0x40 }, {} },
        { "pitch bend", 0, { 0xE1, 0x00, 0x40 }, { 0x0E, 0xE1, 0x00, 0x40 } },
    };
    for (const Golden& c : cases)
    {
        Encoder e (c.port);
        // The result counts bytes consumed, not sent: stray data bytes without a status make no
        // packet and still count.
        EXPECT_EQ (e.encode (c.in), c.in.size()) << c.name;
        EXPECT_EQ (e.packets, c.out) << c.name;
    }
}

// Every channel status: its CIN, its data length (one byte for 0xC0..0xDF) and running status.
TEST (UsbMidiEncoder, ChannelMessagesByStatus)
{
    struct Row
    {
        uint8_t status;
        uint8_t cin;
        int length;
    };
    const Row rows[] = {
        { 0x80, 0x8, 2 }, { 0x8F, 0x8, 2 }, { 0x90, 0x9, 2 }, { 0x9F, 0x9, 2 }, { 0xA0, 0xA, 2 },
        { 0xAF, 0xA, 2 }, { 0xB0, 0xB, 2 }, { 0xBF, 0xB, 2 }, { 0xC0, 0xC, 1 }, { 0xCF, 0xC, 1 },
        { 0xD0, 0xD, 1 }, { 0xD7, 0xD, 1 }, { 0xDF, 0xD, 1 }, { 0xE0, 0xE, 2 }, { 0xEF, 0xE, 2 },
    };
    for (uint32_t port : { 0u, 1u })
        for (const Row& r : rows)
        {
            Encoder e (port);
            const uint8_t c = uint8_t (port << 4);
            // Status, one message, then a second one under running status.
            const Bytes in = { r.status, 0x11, 0x22, 0x33, 0x44 };
            EXPECT_EQ (e.encode (in), in.size());
            // The four data bytes make four packets when a message takes one of them and two when
            // it takes two. Each packet repeats the status, though the input carries it once, and
            // unused places are zero.
            const Bytes expected = r.length == 1
                                       ? Bytes { uint8_t (c | r.cin), r.status, 0x11, 0, uint8_t (c | r.cin), r.status, 0x22, 0,
                                                 uint8_t (c | r.cin), r.status, 0x33, 0, uint8_t (c | r.cin), r.status, 0x44, 0 }
                                       : Bytes { uint8_t (c | r.cin), r.status, 0x11, 0x22, uint8_t (c | r.cin), r.status, 0x33, 0x44 };
            EXPECT_EQ (e.packets, expected) << std::hex << int (r.status) << " port " << port;
        }
}

TEST (UsbMidiEncoder, NoSendRequestSendsNothingAndFreeSpaceDefaults)
{
    ZqMidiMsgData m;
    setupMidiMsgData (&m, 0, nullptr, nullptr, nullptr, nullptr);
    const uint8_t b[] = { 0x90, 0x3C, 0x40 };
    EXPECT_EQ (onMidiMsg (&m, b, 3), 3u);
    EXPECT_EQ (midiFreeSpace (&m), 1024u);
}

// A send failing at packet k stops at the byte whose packet failed with the state untouched;
// handing in the rest gives exactly the packets of an unbroken run.
TEST (UsbMidiEncoder, FailedSendResumesWithoutLossOrDuplication)
{
    // The streams put failures in awkward places. In the second, 0xF6 arrives inside an open SysEx
    // and needs two packets, the closing one and its own, so a failure can fall between them; 0xFE
    // arrives while a pitch bend is half built.
    const Bytes streams[] = {
        { 0xF0, 1, 2, 3, 4, 5, 6, 0xF7, 0x90, 0x3C, 0x40, 0x3C, 0x00, 0xF8, 0xC3, 0x10, 0xF2, 1, 2, 0xF0, 9, 0xF7 },
        { 0xF0, 1, 2, 3, 0xF7, 0xF0, 0xF7, 0xF3, 5, 0xE0, 1, 0xFE, 2, 0xF0, 0x16, 0xF6, 0xF0, 1, 2, 3, 0xF5 },
    };
    for (const Bytes& in : streams)
    {
        Encoder whole;
        ASSERT_EQ (whole.encode (in), in.size());
        const size_t packets = whole.packets.size() / 4;
        for (size_t k = 0; k < packets; ++k)
        {
            Encoder e;
            e.failAt = int (k);
            const uint32_t consumed = e.encode (in);
            ASSERT_LT (consumed, in.size()) << "k=" << k;
            EXPECT_EQ (e.packets.size(), k * 4) << "k=" << k;
            // Once more failing: the same index, nothing sent, nothing changed.
            e.attempts = int (k);
            EXPECT_EQ (onMidiMsg (&e, in.data() + consumed, uint32_t (in.size() - consumed)), 0u) << "k=" << k;
            e.failAt = 1 << 30;
            const Bytes rest (in.begin() + consumed, in.end());
            EXPECT_EQ (e.encode (rest), rest.size()) << "k=" << k;
            // The packet list has grown across all the calls on e, so a packet lost at the break
            // or sent twice makes the lists differ.
            EXPECT_EQ (e.packets, whole.packets) << "k=" << k;
        }
    }
}

TEST (UsbMidiEncoder, FailedClosingPacketKeepsTheF7)
{
    Encoder e;
    const Bytes in = { 0xF0, 1, 2, 3, 0xF7 };
    e.failAt = 1; // the first packet goes, the closing one fails
    // F0 1 2 fills the first packet and 3 waits in the buffer, so four bytes are consumed. The
    // returned 4 is also the index of the F7, which the caller has to hand in again.
    EXPECT_EQ (e.encode (in), 4u);
    EXPECT_EQ (e.sysExState, kSysExContinuing);
    EXPECT_EQ (e.systemDataCount, 1u);
    e.failAt = 1 << 30;
    EXPECT_EQ (e.encode ({ 0xF7 }), 1u);
    EXPECT_EQ (e.packets, (Bytes { 0x04, 0xF0, 1, 2, 0x06, 3, 0xF7, 0 }));
    EXPECT_EQ (e.sysExState, kSysExNone);
}

// Capture ------------------------------------------------------------------------------------------

namespace
{

struct Event
{
    Bytes bytes;
    uint16_t group;
    bool operator== (const Event& o) const { return bytes == o.bytes && group == o.group; }
};

// Lets a failed comparison print its events. The cast to int is needed because a uint8_t would be
// written as a character.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    os << "{";
    for (uint8_t b : e.bytes)
        os << std::hex << int (b) << " ";
    return os << "g" << std::dec << e.group << "}";
}

struct Capture : MidiCaptureTarget
{
    Capture() { resetMidiParser (&state); }
    MidiParserState& parserState() override { return state; }
    uint32_t readInput (uint8_t* d, uint32_t wanted) override
    {
        // Gives what is left when less than `wanted` remains, and 0 at the end, so pos cannot pass
        // the input size and the subtraction cannot wrap.
        uint32_t n = uint32_t (std::min<size_t> (wanted, input.size() - pos));
        std::memcpy (d, input.data() + pos, n);
        pos += n;
        return n;
    }
    bool sendEvent (uint32_t count, uint16_t group, uint8_t b0, uint8_t b1, uint8_t b2) override
    {
        if (failEvents > 0)
        {
            --failEvents;
            return false;
        }
        const uint8_t b[3] = { b0, b1, b2 };
        events.push_back ({ Bytes (b, b + count), group });
        return true;
    }
    // Rewinds the input but keeps the parser state and the events, so a second run returns the
    // events of both.
    std::vector<Event> run (const Bytes& packets)
    {
        input = packets;
        pos = 0;
        readCapturePackets (this);
        return events;
    }
    MidiParserState state;
    Bytes input;
    size_t pos = 0;
    std::vector<Event> events;
    int failEvents = 0;
};

} // namespace

TEST (UsbMidiCapture, GoldenEvents)
{
    struct Case
    {
        const char* name;
        Bytes in;
        std::vector<Event> out;
    };
    // Code index F treats its byte as part of a byte stream, so C3, 10 and 11 in three packets
    // yield two program changes. In the "short rest" row four of the six bytes form a packet; the
    // other two are read but make no event.
    const Case cases[] = {
        { "note on", { 0x09, 0x90, 0x3C, 0x40 }, { { { 0x90, 0x3C, 0x40 }, 0 } } },
        { "control change group 5", { 0x0B, 0xB5, 0x07, 0x7F }, { { { 0xB5, 0x07, 0x7F }, 5 } } },
        { "single bytes with running status",
          { 0x0F, 0xC3, 0, 0, 0x0F, 0x10, 0, 0, 0x0F, 0x11, 0, 0 },
          { { { 0xC3, 0x10 }, 3 }, { { 0xC3, 0x11 }, 3 } } },
        { "sysex then lone F7", { 0x04, 0xF0, 1, 2, 0x05, 0xF7, 0, 0 }, { { { 0xF0, 1, 2 }, 0 }, { { 0xF7 }, 0 } } },
        { "reserved ignored", { 0x00, 1, 2, 3, 0x01, 4, 5, 6 }, {} },
        { "two-byte common", { 0x02, 0xF3, 0x05, 0 }, { { { 0xF3, 0x05 }, 3 } } },
        { "sysex end with three", { 0x07, 1, 2, 0xF7 }, { { { 1, 2, 0xF7 }, 0 } } },
        { "program change", { 0x0C, 0xC2, 0x05, 0x99 }, { { { 0xC2, 0x05 }, 2 } } },
        { "short rest consumed", { 0x09, 0x90, 0x3C, 0x40, 0x09, 0x90 }, { { { 0x90, 0x3C, 0x40 }, 0 } } },
        { "realtime single byte", { 0x0F, 0xF8, 0, 0 }, { { { 0xF8 }, 0 } } },
    };
    for (const Case& c : cases)
    {
        Capture cap;
        EXPECT_EQ (cap.run (c.in), c.out) << c.name;
        EXPECT_EQ (cap.pos, c.in.size()) << c.name;
    }
}

// One packet of every code index number: its byte count and its channel group.
TEST (UsbMidiCapture, EveryCodeIndexNumber)
{
    struct Row
    {
        Bytes packet;
        std::vector<Event> out;
    };
    // The number after the bytes is the group. For codes 2, 3, 4, 6 and 8 to E it is the low half
    // of the first MIDI byte, so F2 gives 2. The rows for 5, 7 and F expect 0: 16 17 F7 gives 0,
    // not 6.
    const Row rows[] = {
        { { 0x00, 0x91, 0x3C, 0x40 }, {} },
        { { 0x01, 0x91, 0x3C, 0x40 }, {} },
        { { 0x02, 0xF1, 0x05, 0x00 }, { { { 0xF1, 0x05 }, 1 } } },
        { { 0x03, 0xF2, 0x01, 0x02 }, { { { 0xF2, 0x01, 0x02 }, 2 } } },
        { { 0x04, 0x13, 0x04, 0x05 }, { { { 0x13, 0x04, 0x05 }, 3 } } },
        { { 0x05, 0xF6, 0x00, 0x00 }, { { { 0xF6 }, 0 } } },
        { { 0x06, 0x15, 0xF7, 0x00 }, { { { 0x15, 0xF7 }, 5 } } },
        { { 0x07, 0x16, 0x17, 0xF7 }, { { { 0x16, 0x17, 0xF7 }, 0 } } },
        { { 0x08, 0x83, 0x3C, 0x00 }, { { { 0x83, 0x3C, 0x00 }, 3 } } },
        { { 0x09, 0x94, 0x3C, 0x40 }, { { { 0x94, 0x3C, 0x40 }, 4 } } },
        { { 0x0A, 0xA5, 0x3C, 0x10 }, { { { 0xA5, 0x3C, 0x10 }, 5 } } },
        { { 0x0B, 0xB6, 0x07, 0x7F }, { { { 0xB6, 0x07, 0x7F }, 6 } } },
        { { 0x0C, 0xC7, 0x05, 0x00 }, { { { 0xC7, 0x05 }, 7 } } },
        { { 0x0D, 0xD8, 0x40, 0x00 }, { { { 0xD8, 0x40 }, 8 } } },
        { { 0x0E, 0xE9, 0x00, 0x40 }, { { { 0xE9, 0x00, 0x40 }, 9 } } },
        { { 0x0F, 0xFA, 0x00, 0x00 }, { { { 0xFA }, 0 } } },
    };
    for (const Row& r : rows)
    {
        Capture cap;
        EXPECT_EQ (cap.run (r.packet), r.out) << "CIN " << int (r.packet[0]);
    }
    // CIN 4 turns the byte parser's SysEx flag on, CIN 6 and 7 turn it off.
    Capture cap;
    cap.run ({ 0x04, 0xF0, 0x01, 0x02 });
    EXPECT_NE (cap.state.sysExFlag, 0);
    cap.run ({ 0x06, 0x03, 0xF7, 0x00 });
    EXPECT_EQ (cap.state.sysExFlag, 0);
}

TEST (UsbMidiCapture, FailingEventStopsTheReaderAndKeepsLaterPackets)
{
    Capture cap;
    cap.failEvents = 1;
    cap.run ({ 0x09, 0x90, 0x3C, 0x40, 0x08, 0x80, 0x3C, 0x00 });
    EXPECT_TRUE (cap.events.empty());
    // The first packet was already read when its event was refused, so it is lost; position 4
    // shows that the second was left unread.
    EXPECT_EQ (cap.pos, 4u);
    // Called directly because run would set pos back to 0 and read the first packet again.
    readCapturePackets (&cap);
    ASSERT_EQ (cap.events.size(), 1u);
    EXPECT_EQ (cap.events[0].bytes, (Bytes { 0x80, 0x3C, 0x00 }));
}

TEST (UsbMidiParser, ByteStreams)
{
    struct Case
    {
        const char* name;
        Bytes in;
        std::vector<Event> out;
    };
    // Unlike the encoder, the parser swallows a status byte that breaks into a SysEx: F0 1 comes
    // out closed with F7, the 0x90 is dropped, and 3C and 40 then have no status and vanish.
    // System common messages leave no running status, so the fourth byte of the song position row
    // is dropped.
    const Case cases[] = {
        { "note with running status", { 0x92, 0x3C, 0x40, 0x3E, 0x41 }, { { { 0x92, 0x3C, 0x40 }, 2 }, { { 0x92, 0x3E, 0x41 }, 2 } } },
        { "realtime keeps the message", { 0x90, 0x3C, 0xF8, 0x40 }, { { { 0xF8 }, 0 }, { { 0x90, 0x3C, 0x40 }, 0 } } },
        { "F9 and FD ignored", { 0xF9, 0xFD }, {} },
        { "sysex in threes", { 0xF0, 1, 2, 3, 4, 0xF7 }, { { { 0xF0, 1, 2 }, 0 }, { { 3, 4, 0xF7 }, 0 } } },
        { "status ends sysex and is dropped", { 0xF0, 1, 0x90, 0x3C, 0x40 }, { { { 0xF0, 1, 0xF7 }, 0 } } },
        { "song position", { 0xF2, 1, 2, 3 }, { { { 0xF2, 1, 2 }, 0 } } },
        { "song select clears running status", { 0x90, 0xF3, 5, 0x3C, 0x40 }, { { { 0xF3, 5 }, 0 } } },
        { "tune request", { 0xF6 }, { { { 0xF6 }, 0 } } },
        { "undefined status dropped", { 0xF4, 0x3C, 0xF5, 0xF7 }, {} },
        { "data without status", { 0x10, 0x20 }, {} },
        { "channel pressure with running status", { 0xD5, 0x40, 0x41 }, { { { 0xD5, 0x40 }, 5 }, { { 0xD5, 0x41 }, 5 } } },
        { "pitch bend", { 0xE2, 0x00, 0x40 }, { { { 0xE2, 0x00, 0x40 }, 2 } } },
        { "quarter frame", { 0xF1, 0x12 }, { { { 0xF1, 0x12 }, 0 } } },
        { "real time bytes",
          { 0xFA, 0xFB, 0xFC, 0xFE, 0xFF },
          { { { 0xFA }, 0 }, { { 0xFB }, 0 }, { { 0xFC }, 0 }, { { 0xFE }, 0 }, { { 0xFF }, 0 } } },
    };
    for (const Case& c : cases)
    {
        Capture cap;
        for (uint8_t b : c.in)
            EXPECT_TRUE (parseMidiByte (&cap, b)) << c.name;
        EXPECT_EQ (cap.events, c.out) << c.name;
    }
}
