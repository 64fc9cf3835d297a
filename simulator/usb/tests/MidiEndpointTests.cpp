// The instrument's MIDI endpoints: packets queued for MIDI IN go out whole, in order, at most one
// transfer's worth at a time; what MIDI OUT received is taken once.
#include "sim_usb/Instrument.h"

#include <gtest/gtest.h>

using namespace TlSim::Usb;

TEST (InstrumentMidi, InPacketsLeaveWholeAndOutIsTakenOnce)
{
    for (const char* name : { "korrim", "vessik2" })
    {
        SCOPED_TRACE (name);
        std::string error;
        auto instrument = createInstrument (name, &error);
        ASSERT_TRUE (instrument) << error;
        uint8_t buffer[64];
        EXPECT_FALSE (instrument->in (kMidiInEndpoint, 0, buffer, sizeof buffer).has_value());

        std::vector<uint8_t> packets;
        for (int i = 0; i < 20; ++i)
            packets.insert (packets.end(), { 0x09, 0x90, uint8_t (i), 0x40 });
        instrument->sendMidi (packets);
        // 80 bytes: 64 in the first transfer, 16 in the next; a transfer of 6 bytes takes one packet.
        auto n = instrument->in (kMidiInEndpoint, 0, buffer, sizeof buffer);
        ASSERT_TRUE (n.has_value());
        EXPECT_EQ (*n, 64u);
        EXPECT_TRUE (std::equal (buffer, buffer + 64, packets.begin()));
        n = instrument->in (kMidiInEndpoint, 0, buffer, 6);
        ASSERT_TRUE (n.has_value());
        EXPECT_EQ (*n, 4u);
        EXPECT_TRUE (std::equal (buffer, buffer + 4, packets.begin() + 64));
        n = instrument->in (kMidiInEndpoint, 0, buffer, sizeof buffer);
        ASSERT_TRUE (n.has_value());
        EXPECT_EQ (*n, 12u);
        EXPECT_FALSE (instrument->in (kMidiInEndpoint, 0, buffer, sizeof buffer).has_value());

        const uint8_t out[] = { 0x0F, 0xF8, 0, 0, 0x09, 0x90, 0x3C, 0x40 };
        EXPECT_TRUE (instrument->out (kMidiOutEndpoint, 0, out, 4));
        EXPECT_TRUE (instrument->out (kMidiOutEndpoint, 0, out + 4, 4));
        EXPECT_EQ (instrument->takeMidiReceived(), std::vector<uint8_t> (out, out + 8));
        EXPECT_TRUE (instrument->takeMidiReceived().empty());
    }
}
