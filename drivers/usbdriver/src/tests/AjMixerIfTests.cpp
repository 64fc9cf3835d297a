// The controller messages of the DSP mixer interfaces and the foot switch, against a recording device
// and a recording MIDI driver entry.
#include "AjMixerIf.h"

#include "kernel/Simulation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{

// Each call from the mixer interface is kept in arrival order, so a test can check the count, the
// values and also that nothing arrived.
struct RecordingDevice : AjMixerIf::Device
{
    std::vector<uint16_t> statusWords;
    std::vector<std::pair<uint8_t, bool>> switches;
    uint8_t levels[2][64] = {};
    uint32_t index = 0;

    void setMixerIfStatusWord (uint16_t word) override { statusWords.push_back (word); }
    bool onSwitchesChanged (uint8_t s, bool fromDevice) override
    {
        switches.push_back ({ s, fromDevice });
        return false;
    }
    // The mask keeps the index inside the two blocks: 0 and 2 give the first, 1 and 3 the second.
    uint8_t* extendedLevelBlock (uint32_t i) override { return levels[i & 1]; }
    uint32_t& extendedLevelIndex() override { return index; }
};

using Packet = std::array<uint8_t, 5>;

struct RecordingMidi : AjMixerIf::MidiSink
{
    std::vector<Packet> packets;
    // The five bytes are copied into an array value, which lets a test compare whole packets, or
    // whole lists of them, with one EXPECT_EQ.
    void midiInM4C1 (const uint8_t (&p)[5]) override { packets.push_back ({ p[0], p[1], p[2], p[3], p[4] }); }
};

struct Controllers : ::testing::Test
{
    RecordingDevice device;
    RecordingMidi midi;
    AjMixerIf aj { device };

    void SetUp() override
    {
        aj.setMidiSink (&midi);
        kernel::sim::clearDebugLines();
    }
    // Builds a four-byte USB-MIDI event: 0x0B is cable 0 with the code for a control change, 0xB0
    // the control change status on the first channel. Tests that need another cable, channel or
    // message build their packet by hand.
    void cc (uint8_t controller, uint8_t value)
    {
        const uint8_t p[4] = { 0x0B, 0xB0, controller, value };
        aj.mixerIfAParseMidi (p);
    }
};

TEST_F (Controllers, StatusWordNeedsItsLowHalfFirst)
{
    cc (103, 0x12); // without 102 only the accumulator changes
    EXPECT_TRUE (device.statusWords.empty());
    EXPECT_EQ (aj.statusAccu(), 0x1200);
    cc (102, 0x34);
    // With 102 received, the same 103 now completes a word: 0x12 goes to the high byte and 0x34 to
    // the low byte, which gives 0x1234.
    cc (103, 0x12);
    ASSERT_EQ (device.statusWords.size(), 1u);
    EXPECT_EQ (device.statusWords[0], 0x1234);
    EXPECT_EQ (aj.lastController(), 103);
}

TEST_F (Controllers, SwitchesAndLevelBlocks)
{
    cc (104, 0x1A);
    ASSERT_EQ (device.switches.size(), 1u);
    EXPECT_EQ (device.switches[0], (std::pair<uint8_t, bool> (0x1A, true)));

    std::memset (device.levels, 0xEE, sizeof device.levels);
    cc (107, 5); // the block being written flips to 1 and is cleared
    cc (112, 9);
    EXPECT_EQ (device.index, 1u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (device.levels[1][i], i == 0 ? 9 : i == 32 ? 5 : 0) << i;
    EXPECT_EQ (device.levels[0][0], 0xEE); // the half clients read is untouched
    // Together with 107 and 112 above, two runs of controllers map to two runs of bytes: 107 to
    // 111 fill bytes 32 to 36 (controller minus 75), 112 to 117 fill bytes 0 to 5 (controller
    // minus 112).
    struct Case
    {
        uint8_t controller;
        int byte;
    } cases[] = { { 108, 33 }, { 109, 34 }, { 110, 35 }, { 111, 36 }, { 113, 1 }, { 114, 2 }, { 115, 3 }, { 116, 4 }, { 117, 5 } };
    for (const Case& c : cases)
    {
        // The controller number doubles as the value, so a write that lands on the wrong byte
        // shows up as a wrong number.
        cc (c.controller, uint8_t (c.controller));
        EXPECT_EQ (device.levels[1][c.byte], c.controller);
    }
    // Another 107 flips the block being written back from 1 to 0. The index changes on 107, not on
    // the controllers that follow it.
    cc (107, 0);
    EXPECT_EQ (device.index, 0u);
    EXPECT_TRUE (midi.packets.empty());
}

TEST_F (Controllers, OtherPacketsAreLoggedAndDropped)
{
    cc (102, 1);
    const uint8_t note[4] = { 0x09, 0x90, 60, 100 };
    aj.mixerIfAParseMidi (note);
    // 0x1B carries the same control change code but on cable 1, and the packet is dropped for its
    // first byte. Controller 104 is used here and in the next packet because accepting it would
    // leave an entry in device.switches.
    const uint8_t otherCable[4] = { 0x1B, 0xB0, 104, 1 };
    aj.mixerIfAParseMidi (otherCable);
    const uint8_t otherChannel[4] = { 0x0B, 0xB3, 104, 1 };
    aj.mixerIfAParseMidi (otherChannel);
    cc (99, 7);
    EXPECT_TRUE (kernel::sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 09 "));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[0] is 1B "));
    EXPECT_TRUE (kernel::sim::hasDebugLine ("AJ::mixerIfAParseMidi puChar[1] is B3 "));
    // The log prints controller and value in hexadecimal, so 99 and 7 appear as 63 and 07.
    EXPECT_TRUE (kernel::sim::hasDebugLine ("mixerIfA - unimplemented controller 63 07"));
    EXPECT_TRUE (device.switches.empty());
    EXPECT_TRUE (midi.packets.empty());
    // An unknown controller still counts as the last one; dropped packets do not.
    EXPECT_EQ (aj.lastController(), 99);
}

Packet noteOn (uint8_t n, uint8_t line = 0) { return { 0x90, n, 127, 0xFD, line }; }
// A release is a note-on status with velocity 0, which MIDI treats as note off; the status byte
// therefore stays 0x90.
Packet noteOff (uint8_t n, uint8_t line = 0) { return { 0x90, n, 0, 0xFD, line }; }
Packet cc15() { return { 0xB0, 15, 14, 0xFD, 0 }; }
Packet cc47 (uint8_t v) { return { 0xB0, 47, v, 0xFD, 0 }; }

// In mode 0 the foot switch is reported as notes, in mode 1 as controller 15 followed by
// controller 47. The value of 47 on release is the press value minus 64, for example 65 and 1, or
// 68 and 4.
TEST_F (Controllers, FootSwitchTable)
{
    struct Case
    {
        int mode, function;
        std::vector<std::pair<uint8_t, uint8_t>> events;
        std::vector<Packet> sent;
    };
    // One press of switch 1, six hold events and the release. The countdown starts at 6 and drops
    // by one per hold event, so the sixth one makes the long press.
    const std::vector<std::pair<uint8_t, uint8_t>> hold6 = { { 106, 1 },  { 106, 65 }, { 106, 65 }, { 106, 65 },
                                                             { 106, 65 }, { 106, 65 }, { 106, 65 }, { 105, 1 } };
    const Case cases[] = {
        { 0, 0, { { 106, 2 }, { 105, 2 } }, { noteOn (91), noteOff (91) } },
        { 0, 1, { { 106, 2 }, { 105, 2 } }, { noteOn (94), noteOff (94) } },
        { 0, 0, { { 106, 3 }, { 105, 3 } }, { noteOn (92), noteOff (92) } },
        { 0, 1, { { 106, 3 }, { 105, 3 } }, { noteOn (93), noteOff (93) } },
        { 1, 0, { { 106, 2 }, { 105, 2 } }, { cc15(), cc47 (65), cc15(), cc47 (1) } },
        { 1, 1, { { 106, 2 } }, { cc15(), cc47 (68) } },
        { 1, 1, { { 105, 2 } }, { cc15(), cc47 (4) } },
        { 1, 0, { { 106, 3 }, { 105, 3 } }, { cc15(), cc47 (66), cc15(), cc47 (2) } },
        { 1, 1, { { 106, 3 }, { 105, 3 } }, { cc15(), cc47 (67), cc15(), cc47 (3) } },
        // Switch 1: six hold events make a long press, sent once; the release adds nothing.
        { 0, 0, hold6, { noteOn (93), noteOff (93) } },
        { 1, 0, hold6, { cc15(), cc47 (67), cc47 (3) } },
        // A release before the sixth hold event is a short press.
        { 0,
          0,
          { { 106, 1 }, { 106, 65 }, { 106, 65 }, { 106, 65 }, { 106, 65 }, { 106, 65 }, { 105, 1 } },
          { noteOn (94), noteOff (94) } },
        { 1, 0, { { 106, 1 }, { 105, 1 } }, { cc15(), cc47 (68), cc47 (4) } },
        { 0, 1, { { 106, 1 }, { 106, 65 }, { 105, 1 } }, { noteOn (95), noteOff (95) } },
        { 1, 1, { { 106, 1 }, { 106, 65 }, { 105, 1 } }, { cc15(), cc47 (69), cc15(), cc47 (5) } },
        // Hold events without a press, other values, other modes and functions send nothing.
        { 0, 0, { { 106, 65 }, { 106, 65 } }, {} },
        { 0, 0, { { 106, 4 }, { 105, 9 } }, {} },
        { 2, 0, { { 106, 2 }, { 105, 2 }, { 106, 1 }, { 105, 1 } }, {} },
        { 0, 3, { { 106, 2 }, { 106, 1 }, { 105, 1 } }, {} },
    };
    for (const Case& c : cases)
    {
        // Fresh objects for each row keep a countdown or a recorded packet from leaking into the
        // next case.
        RecordingDevice d;
        RecordingMidi m;
        AjMixerIf a (d);
        a.setMidiSink (&m);
        a.setFootSwitchMode (c.mode);
        a.setFootSwitchFunction (c.function);
        for (const auto& [k, v] : c.events)
        {
            const uint8_t p[4] = { 0x0B, 0xB0, k, v };
            a.mixerIfAParseMidi (p);
        }
        EXPECT_EQ (m.packets, c.sent) << "mode " << c.mode << " function " << c.function << " events " << c.events.size();
        // Whatever the row did, the countdown must end idle at -1; a leftover count would let
        // later hold events fire a long press without a press.
        EXPECT_EQ (a.holdCountdown(), -1);
        EXPECT_TRUE (d.switches.empty());
    }
}

TEST_F (Controllers, HoldCountdownAndLineState)
{
    cc (106, 65); // idle: nothing, still -1
    EXPECT_EQ (aj.holdCountdown(), -1);
    EXPECT_TRUE (midi.packets.empty());
    cc (106, 1);
    EXPECT_EQ (aj.holdCountdown(), 6);
    cc (106, 65);
    EXPECT_EQ (aj.holdCountdown(), 5);

    // The line state travels as the last byte of the note packets, so 0x42 must show up in both
    // the on and the off packet.
    aj.setLineState (0x42);
    aj.setFootSwitchFunction (0);
    // The release comes with the countdown at 5, before it ran out, so it counts as a short press
    // and sends the on and off packets together.
    cc (105, 1);
    ASSERT_EQ (midi.packets.size(), 2u);
    EXPECT_EQ (midi.packets[0], noteOn (94, 0x42));
    EXPECT_EQ (midi.packets[1], noteOff (94, 0x42));

    // Without a bound MIDI driver nothing is sent.
    aj.setMidiSink (nullptr);
    // The table shows that a press of switch 2 sends a packet at once when a sink is bound, so an
    // unchanged count of 2 proves that the null sink is respected.
    cc (106, 2);
    EXPECT_EQ (midi.packets.size(), 2u);
}

} // namespace
