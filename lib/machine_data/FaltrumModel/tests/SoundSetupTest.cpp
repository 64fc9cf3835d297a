/*
 * Checks the setup record of a track's sound in both directions. setAll loads a sound with the
 * values of SetupValues and goldenDeviceBytes lays the same values out by hand as 119 big-endian
 * bytes, so a change to one needs the same change in the other. The first test compares a sent
 * payload with those bytes and converts them back into another track's sound. The next ones cover
 * names and destinations that do not fit, incoming records and whole sounds, which must not cause
 * anything to be sent. The last drives the timing of repeated sends with a clock it moves itself.
 */
#include "FaltrumModelRig.h"

#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "faltrum_storage/FaltrumSerializer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace Faltrum;
using faltrumtest::Rig;
using faltrumtest::Sent;

/** A sound whose send operations the test calls itself. */
class TestSound : public Sound
{
public:
    using Sound::resendToMachine;
    using Sound::Sound;
};

// Time for the sending test, in ticks of 100 ns: advanceMs (200) adds 2,000,000.
struct FakeClock
{
    // Atomic because the test advances it while the sound's own thread is running.
    std::atomic<int64_t> ticks { 1000000000 };
    void advanceMs (int64_t ms) { ticks += ms * 10000; }
};

// Values of every field of the setup record, in the order of the record.
struct SetupValues
{
    // Four different bytes, so a wrong byte order shows: they must go out as 1, 2, 3, 4.
    uint32_t tags = 0x01020304;
    // Twelve characters, which leaves the last four of the 16 name bytes zero.
    const char* name = "GOLDEN SOUND";
    int keyScalingA = 10, keyScalingB1 = 11, keyScalingB2 = 12, velocityVolMode = 3, filterKeyTracking = 14, pitchBendDepth = 15,
        transpose = -2, arpMode = 4, arpSpeed = 9, arpRange = 2, arpNoteLength = 20, arpLength = 16, arpMask = 0xA55A;
    int playMode = 2, monoPriority = 1, portaAmount = 77, portaType = 2, portaStyle = 1, portaSlope = 1, portaGating = 1;
};

// A different depth for each entry, from -256 (source 0, slot 0) to -5120 (source 4, slot 3).
// Being negative, they also check the sign: -256 goes out as FF 00.
int depthOf (int source, int slot) { return -256 * (source * 4 + slot + 1); }
// Destinations with a known slot each: number → slot (2→3, 75→72, 76→71, 50→73, 54→50, 9→2, ...).
const int destinationNumbers[5][4] = { { 2, 75, 76, 50 }, { 54, 9, 20, 0 }, { 53, 4, 12, 64 }, { 74, 1, 16, 49 }, { 63, 70, 30, 44 } };
// Entry by entry the slots for destinationNumbers: setAll writes the numbers, the golden bytes
// hold the slots. A pair must be changed in both tables.
const int destinationSlots[5][4] = { { 3, 72, 71, 73 }, { 50, 2, 20, 0 }, { 76, 7, 8, 60 }, { 70, 1, 16, 49 }, { 59, 66, 30, 44 } };

// Uses ASSERT in a helper, which on failure leaves only this function, so the caller has to check
// HasFatalFailure before going on.
void setAll (Sound& s, const SetupValues& v)
{
    s.setPlainValueFromMachine (Sound_Tags, (int32_t) v.tags);
    s.setStringValueFromMachine (Sound_Name, v.name);
    const std::pair<const juce::Identifier&, int> values[] = {
        { Sound_KeyScalingA, v.keyScalingA },
        { Sound_KeyScalingB1, v.keyScalingB1 },
        { Sound_KeyScalingB2, v.keyScalingB2 },
        { Sound_VelocityVolMode, v.velocityVolMode },
        { Sound_FilterKeyTracking, v.filterKeyTracking },
        { Sound_PitchBendDepth, v.pitchBendDepth },
        { Sound_Transpose, v.transpose },
        { Sound_ArpDefaultMode, v.arpMode },
        { Sound_ArpDefaultSpeed, v.arpSpeed },
        { Sound_ArpDefaultRange, v.arpRange },
        { Sound_DefaultArpNoteLength, v.arpNoteLength },
        { Sound_ArpPatternLength, v.arpLength },
        { Sound_ArpPatternMask, v.arpMask },
        { Sound_PlayMode, v.playMode },
        { Sound_MonoNotePriority, v.monoPriority },
        { Sound_TrigPortamentoAmount, v.portaAmount },
        { Sound_TrigPortamentoType, v.portaType },
        { Sound_TrigPortamentoStyle, v.portaStyle },
        { Sound_TrigPortamentoSlope, v.portaSlope },
        { Sound_TrigPortamentoGating, v.portaGating },
    };
    for (const auto& [id, value] : values)
        ASSERT_TRUE (s.setValueFromMachine (id, value, false)) << id.toString();
    // Steps 0 to 15 get notes 1 to 16, so a shifted or swapped step is noticed.
    for (uint64_t step = 0; step < 16; ++step)
        ASSERT_TRUE (s.setValueFromMachine (getArpPatternNoteId (step), (int) step + 1, false));
    using IdOf = const juce::Identifier& (*) (uint64_t);
    // The order of the sources is the row index of the destination tables and the order of the
    // blocks from byte 59 on; both arrays must keep it.
    const IdOf depths[] = { getVelocityDepthId, getPitchBendDepthId, getModWheelDepthId, getBreathDepthId, getAftertouchDepthId };
    const IdOf destinations[] = { getVelocityDestinationId, getPitchBendDestinationId, getModWheelDestinationId, getBreathDestinationId,
                                  getAftertouchDestinationId };
    for (int b = 0; b < 5; ++b)
        for (int e = 0; e < 4; ++e)
        {
            ASSERT_TRUE (s.setValueFromMachine (depths[b]((uint64_t) e), depthOf (b, e), false));
            // A sound holds a destination as the parameter number times 256: 75 is set as 19200
            // and leaves in the record as slot 72.
            ASSERT_TRUE (s.setValueFromMachine (destinations[b]((uint64_t) e), destinationNumbers[b][e] * 256, false));
        }
}

/** The record as the instrument receives it, written from the record's table. */
std::vector<uint8_t> goldenDeviceBytes (int track, const SetupValues& v)
{
    // Track 2 bytes, tags 4, name 16, twelve single bytes, mask 2, steps 16, seven single bytes,
    // then 5 sources of 4 entries of 3 bytes: 59 + 60 = 119.
    std::vector<uint8_t> b (119, 0);
    auto be16 = [&] (size_t at, int x)
    {
        b[at] = (uint8_t) ((x >> 8) & 0xFF);
        b[at + 1] = (uint8_t) (x & 0xFF);
    };
    be16 (0, track);
    for (int i = 0; i < 4; ++i)
        b[(size_t) (2 + i)] = (uint8_t) (v.tags >> (24 - 8 * i));
    // Copied without a terminator; a name of more than 16 characters would run into byte 22.
    std::memcpy (b.data() + 6, v.name, std::strlen (v.name));
    // Bytes 22 to 33 in record order. Arp mode, at index 7, lands on byte 29, which the tests read
    // directly; transpose -2 becomes FE at byte 28.
    const int bytes[] = { v.keyScalingA, v.keyScalingB1, v.keyScalingB2, v.velocityVolMode, v.filterKeyTracking, v.pitchBendDepth,
                          v.transpose,   v.arpMode,      v.arpSpeed,     v.arpRange,        v.arpNoteLength,     v.arpLength };
    for (size_t i = 0; i < std::size (bytes); ++i)
        b[22 + i] = (uint8_t) bytes[i];
    be16 (34, v.arpMask);
    for (int step = 0; step < 16; ++step)
        b[(size_t) (36 + step)] = (uint8_t) (step + 1);
    const int tail[] = { v.playMode, v.monoPriority, v.portaAmount, v.portaType, v.portaStyle, v.portaSlope, v.portaGating };
    for (size_t i = 0; i < std::size (tail); ++i)
        b[52 + i] = (uint8_t) tail[i];
    for (int s = 0; s < 5; ++s)
        for (int e = 0; e < 4; ++e)
        {
            // Twelve bytes per source and three per entry, depth first and then the slot: source
            // 2, entry 1 starts at 59 + 24 + 3 = 86.
            const size_t at = 59 + 12 * (size_t) s + 3 * (size_t) e;
            be16 (at, depthOf (s, e));
            b[at + 2] = (uint8_t) destinationSlots[s][e];
        }
    return b;
}

TEST (FaltrumSoundSetup, RecordOfEveryFieldGoesOutAsTheGoldenBytes)
{
    Rig rig;
    auto& sound = rig.kit->getSound (1);
    const SetupValues values;
    setAll (sound, values);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    // The mode is already 4 from setAll, so it goes to 3 first to make a real change, then back to
    // 4 for the final state.
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_ArpDefaultMode, values.arpMode - 1));
    ASSERT_TRUE (sound.setValueFromGui2 (Sound_ArpDefaultMode, values.arpMode)); // the send may take either
    Sent s;
    ASSERT_TRUE (rig.waitFor (6, s));
    EXPECT_EQ (s.command, 16);
    EXPECT_EQ (s.argument, 1);
    auto golden = goldenDeviceBytes (1, values);
    // The size check keeps a short payload from being read past its end; the comparison below then
    // reports it.
    golden[29] = s.payload.size() > 29 ? s.payload[29] : 0; // arp mode: whichever edit went first
    EXPECT_EQ (s.payload, golden);

    // And back: the golden record, converted, sets every value of another track's sound.
    golden[29] = (uint8_t) values.arpMode;
    // Low byte of the track number: a sound refuses a record that names a track other than its
    // own.
    golden[1] = 3;
    TlAsyncSoundSetupData host;
    // The same conversion serves both directions, source first; below it turns the rebuilt record
    // back into device bytes.
    byteSwapSoundSetupRecord (golden.data(), &host);
    auto& other = rig.kit->getSound (3);
    ASSERT_TRUE (other.setFromSoundSetup (host));
    TlAsyncSoundSetupData rebuilt;
    ASSERT_TRUE (other.buildSoundSetup (rebuilt));
    std::vector<uint8_t> again (119);
    byteSwapSoundSetupRecord (&rebuilt, again.data());
    EXPECT_EQ (again, golden);
}

TEST (FaltrumSoundSetup, NamesAndDestinationsOnTheirWayOut)
{
    TestSound sound (nullptr);
    sound.setInterface (nullptr, 2);
    sound.setStringValueFromMachine (Sound_Name, "ABCDEFGHIJKLMNOPQRST");
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityADestination, 2 * 256, false));
    // Neither 77 nor 127 (32512 / 256) yields a slot, so both go out as 0, while number 2 goes out
    // as slot 3.
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityBDestination, 77 * 256, false));
    ASSERT_TRUE (sound.setValueFromMachine (Sound_VelocityCDestination, 32512, false));
    TlAsyncSoundSetupData r;
    ASSERT_TRUE (sound.buildSoundSetup (r));
    // The length is given because a name that fills all 16 bytes has no terminator.
    EXPECT_EQ (std::string (r.name, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (r.velocity[0].destination, 3);
    EXPECT_EQ (r.velocity[1].destination, 0);
    EXPECT_EQ (r.velocity[2].destination, 0);
    EXPECT_EQ (r.track, 2);
    // Without an interface the record is built and handed to the throttle, and goes nowhere.
    EXPECT_TRUE (sound.resendToMachine (Sound_ArpDefaultMode));
}

TEST (FaltrumSoundSetup, RecordsFromTheInstrumentSetTheirTracksSound)
{
    Rig rig;
    auto& sound = rig.kit->getSound (0);
    TlAsyncSoundSetupData r;
    std::memset (&r, 0, sizeof r);
    r.track = 0;
    std::memcpy (r.name, "SIXTEEN BYTES AB", 16); // no terminator
    // Depth, then slot: slot 3 is parameter number 2, read back as 2 * 256 = 512.
    r.velocity[0] = { -512, 3 };
    // Slots 200 here and 77 below stand for no destination: they read back as 0 and the rest of
    // the record is still accepted.
    r.velocity[1] = { 5, 200 };
    r.aftertouch[3] = { 7, 77 };
    r.arpPatternMask = 0xFFFF;
    r.transpose = -60;
    ASSERT_TRUE (sound.setFromSoundSetup (r));
    int v = 0;
    juce::String name;
    ASSERT_TRUE (sound.getStringValue (Sound_Name, name));
    EXPECT_EQ (name, "SIXTEEN BYTES AB");
    ASSERT_TRUE (sound.getValue (Sound_VelocityADestination, v));
    EXPECT_EQ (v, 512);
    ASSERT_TRUE (sound.getValue (Sound_VelocityADepth, v));
    EXPECT_EQ (v, -512);
    ASSERT_TRUE (sound.getValue (Sound_VelocityBDestination, v));
    EXPECT_EQ (v, 0);
    ASSERT_TRUE (sound.getValue (Sound_AftertouchDDestination, v));
    EXPECT_EQ (v, 0);
    ASSERT_TRUE (sound.getValue (Sound_ArpPatternMask, v));
    EXPECT_EQ (v, 0xFFFF);

    // A record of track 4 or more, or of another track, changes nothing.
    for (uint16_t track : { (uint16_t) 4, (uint16_t) 5, (uint16_t) 1 })
    {
        r.track = track;
        // A value unlike the -60 set above, so a refused record that was partly applied would
        // show.
        r.transpose = 7;
        EXPECT_FALSE (sound.setFromSoundSetup (r));
        ASSERT_TRUE (sound.getValue (Sound_Transpose, v));
        EXPECT_EQ (v, -60);
    }
    EXPECT_TRUE (rig.sent().empty());
}

TEST (FaltrumSoundSetup, WholeSoundsFromTheInstrument)
{
    Rig rig;
    auto& sound = rig.kit->getSound (2);
    auto record = std::make_unique<sound_t>();
    initSound (record.get());
    record->params[70] = 12800;  // "Volume"
    record->params[26] = 999;    // no parameter: skipped
    record->params[20] = 500;    // "Ratio B": clamped to 720 at most? 500 stays
    record->params[4] = 3 * 256; // LFO 1 destination, as the reader left it
    record->tags = 0x80000001u;
    std::memcpy (record->name, "WHOLE SOUND", 12);
    // Unlike the setup record, a stored sound holds the parameter number here, not a slot: 75
    // reads back as 75 * 256, and the 2 below as 512.
    record->modWheel.entries[2] = { -300, 75 };
    record->aftertouch.entries[0] = { 100, 2 };
    record->portamentoAmount = 55;
    record->playMode = 3;
    record->transpose = -12;
    sound.setFromSoundStorage (*record);

    auto value = [&] (const juce::Identifier& id)
    {
        // A value that no expectation uses, so an identifier that cannot be read fails its check.
        int v = -99999;
        sound.getValue (id, v);
        return v;
    };
    EXPECT_EQ (value (Sound_AmpVolume), 12800);
    EXPECT_EQ (value (Sound_FmBRatio), 500);
    EXPECT_EQ (value (Sound_Lfo1Dest), 3 * 256);
    EXPECT_EQ (value (Sound_Tags), (int) 0x80000001u); // taken as it is
    EXPECT_EQ (value (Sound_ModWheelCDepth), -300);
    EXPECT_EQ (value (Sound_ModWheelCDestination), 75 * 256);
    EXPECT_EQ (value (Sound_AftertouchADestination), 512);
    EXPECT_EQ (value (Sound_TrigPortamentoAmount), 55);
    EXPECT_EQ (value (Sound_PlayMode), 3);
    EXPECT_EQ (value (Sound_Transpose), -12);
    // Not set by this test, so it shows the default arriving with the rest.
    EXPECT_EQ (value (Sound_ArpDefaultSpeed), 9);
    juce::String name;
    ASSERT_TRUE (sound.getStringValue (Sound_Name, name));
    EXPECT_EQ (name, "WHOLE SOUND");
    EXPECT_TRUE (rig.sent().empty());
}

TEST (FaltrumSoundSetup, ChangesWithinASecondSendTheLatestOnceMore)
{
    Rig rig;
    FakeClock clock;
    TestSound sound (&rig.faltrum);
    sound.setInterface (&rig.faltrum, 1);
    // Set before the first send, so that the one-second interval is measured on the fake clock
    // from the start.
    sound.setClock ([&clock] { return clock.ticks.load(); });

    auto mode = [&] (int m)
    {
        ASSERT_TRUE (sound.setValueFromMachine (Sound_ArpDefaultMode, m, false));
        ASSERT_TRUE (sound.resendToMachine (Sound_ArpDefaultMode));
    };
    mode (1); // sent at once
    Sent s;
    ASSERT_TRUE (rig.waitFor (6, s));
    EXPECT_EQ (s.payload[29], 1);
    clock.advanceMs (200);
    mode (2);
    clock.advanceMs (200);
    mode (3);
    ASSERT_TRUE (sound.setValueFromMachine (Sound_ArpDefaultMode, 5, false)); // after the request: not in its record

    // Started only now, with a request already waiting; the first send went out without the
    // thread.
    sound.startThread();
    clock.advanceMs (599); // 999 ms after the first send
    // Wakes the thread to look at the moved clock, which does not advance by itself.
    sound.notify();
    // Waits 200 ms of real time to see that nothing more is sent.
    EXPECT_FALSE (tltest::waitUntil ([&] { return rig.sent().size() > 1; }, 200));
    clock.advanceMs (1);
    sound.notify();
    ASSERT_TRUE (rig.waitFor (6, s, 2));
    EXPECT_EQ (s.payload[29], 3);
    // Three requests give two sends: mode 3 replaced the waiting mode 2.
    EXPECT_EQ (rig.sent().size(), 2u);
    // The thread has to end before the clock and the rig it works with are destroyed.
    sound.stopThread (5000);
}

} // namespace
