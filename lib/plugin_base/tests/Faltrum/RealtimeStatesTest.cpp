/*
 * Checks the realtime path in three stages: the layout and dispatch of a record, the modulation
 * one track collects, and the decay of the activity values. Records come from the simulator as
 * bytes and are copied into the device struct, so both sides must agree on each offset tested. For
 * modulation, the additions gather in a current value, a fold moves that into a low and high
 * range, and reading the range by parameter id asks the next fold to start it afresh.
 */
#include "plugin_base/Faltrum/FaltrumRealtimeStates.h"

#include "faltrum_storage/FaltrumParameterTable.h"
#include "sim_faltrum/SimFaltrumPrivateData.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Faltrum;

namespace
{
device2host_record_t recordOf (const SimFaltrum::RealtimeRecord& r)
{
    // Copied with memcpy because a byte buffer promises no alignment for the struct. The simulator
    // has to deliver at least sizeof (record) bytes.
    const auto bytes = r.bytes();
    device2host_record_t record;
    std::memcpy (&record, bytes.data(), sizeof (record));
    return record;
}

constexpr int ratioB = 99;     // a sound row with number 20
constexpr int trackLevel = 9;  // a kit row (number -1)
constexpr int filterFreq = 26; // the sound row with number 55
} // namespace

TEST (FaltrumPrivateDataRecord, FieldsSitAtTheirOffsets)
{
    auto lfo = SimFaltrum::RealtimeRecord::lfoRecord();
    lfo.lfo[3][1] = { -5, 44, 100 };
    // The lowest value of a signed byte, which would come back as 128 if the field were read as
    // unsigned.
    lfo.filterLevel[6] = -128;
    lfo.voiceMask = { 0x01, 0x80, 0x06, 0xFF };
    const auto l = recordOf (lfo);
    EXPECT_EQ (l.marker, 0xE0);
    EXPECT_EQ (l.selector, 0);
    EXPECT_EQ (l.filterEnv.level[6], -128);
    EXPECT_EQ (l.activeVoices[1], 0x80);
    EXPECT_EQ (l.activeVoices[3], 0xFF);

    auto input = SimFaltrum::RealtimeRecord::inputRecord();
    input.controllers[2] = { 10, 20, 30, 40 };
    input.velocity[7] = 99;
    input.counter = 0x01020304;
    const auto bytes = input.bytes();
    EXPECT_EQ (bytes[1], 1);
    // The counter is little-endian from offset 4: of 0x01020304 the lowest byte, 4, comes first.
    EXPECT_EQ (bytes[4], 4);

    // The payloads as the dispatch hands them on.
    device2host_lfo_modulation_t gotLfo {};
    // Only the handler under test is given. The filter envelope follows here too, so the dispatch
    // has to cope with handlers left empty.
    dispatchDevice2HostRecord (l, [&] (const device2host_lfo_modulation_t& p) { gotLfo = p; }, {}, {});
    EXPECT_EQ (gotLfo.voice[3].lfo[1].output, -5);
    EXPECT_EQ (gotLfo.voice[3].lfo[1].destination, 44);
    EXPECT_EQ (gotLfo.voice[3].lfo[1].amount, 100);
    device2host_input_modulation_t gotInput {};
    dispatchDevice2HostRecord (recordOf (input), {}, [&] (const device2host_input_modulation_t& p) { gotInput = p; }, {});
    EXPECT_EQ (gotInput.track[2].pitchBend, 10);
    EXPECT_EQ (gotInput.track[2].modWheel, 20);
    EXPECT_EQ (gotInput.track[2].breath, 30);
    EXPECT_EQ (gotInput.track[2].aftertouch, 40);
    EXPECT_EQ (gotInput.velocity[7], 99);
}

TEST (FaltrumPrivateDataRecord, TheSelectorPicksThePayloadAndTheFilterEnvelopeAlwaysFollows)
{
    struct Case
    {
        std::uint8_t selector;
        const char* expected;
    };
    // The string records which handlers ran and in what order. Selectors 2 and 0xFF name no
    // payload, so only the filter handler runs.
    for (const auto& c : { Case { 0, "LF" }, Case { 1, "IF" }, Case { 2, "F" }, Case { 0xFF, "F" } })
    {
        auto r = SimFaltrum::RealtimeRecord::lfoRecord();
        r.selector = c.selector;
        r.filterLevel[0] = 12;
        std::string calls;
        int level = 0;
        dispatchDevice2HostRecord (
            recordOf (r), [&] (const auto&) { calls += 'L'; }, [&] (const auto&) { calls += 'I'; },
            [&] (const device2host_filter_env_modulation_t& p)
            {
                calls += 'F';
                level = p.level[0];
            });
        EXPECT_EQ (calls, c.expected) << "selector " << (int) c.selector;
        EXPECT_EQ (level, 12);
    }
}

TEST (FaltrumTrackModulation, AdditionsClampAndNumbersOutsideTheBlockAreIgnored)
{
    TrackModulationState s;
    s.addModulation (55, 1.0f);
    s.addModulation (55, 1.0f);
    EXPECT_EQ (s.getValue (55), 1.0f);
    s.addModulation (55, -0.25f); // from the clamped 1.0, not from 2.0
    EXPECT_FLOAT_EQ (s.getValue (55), 0.75f);
    s.addModulation (3, -3.0f);
    EXPECT_EQ (s.getValue (3), -1.0f);

    // These must neither write outside the block nor wrap onto a valid number. After the fold only
    // 55 (0.75) and 3 (-1.0) may have left a range, hence the count of 2.
    for (int number : { -1, 80, 127, -128, 1000 })
        s.addModulation (number, 0.5f);
    s.fold();
    int modulated = 0;
    for (int n = 0; n < numModulationNumbers; ++n)
        modulated += s.getRange (n).low != 0.0f || s.getRange (n).high != 0.0f;
    EXPECT_EQ (modulated, 2);
}

TEST (FaltrumTrackModulation, RangesFoldUntilTheEditorReadsThemAndThenStartAgain)
{
    TrackModulationState s;
    s.addModulation (20, 0.4f);
    s.fold();
    EXPECT_EQ (s.getValue (20), 0.0f); // cleared by the fold
    s.addModulation (20, -0.2f);
    s.fold();
    EXPECT_FLOAT_EQ (s.getRange (20).low, -0.2f);
    EXPECT_FLOAT_EQ (s.getRange (20).high, 0.4f);

    // A record without modulation on 20 keeps the range while nobody asked for it.
    s.fold();
    EXPECT_FLOAT_EQ (s.getRange (20).high, 0.4f);

    // Parameter id 99 leads to number 20. The read returns the range and only requests the reset,
    // so the range stays until the next fold clears it and the request with it.
    const auto m = s.getParameterModulation (ratioB);
    EXPECT_FLOAT_EQ (m.first, -0.2f);
    EXPECT_FLOAT_EQ (m.second, 0.4f);
    EXPECT_TRUE (s.isResetRequested (20));
    s.fold();
    EXPECT_EQ (s.getRange (20).low, 0.0f);
    EXPECT_EQ (s.getRange (20).high, 0.0f);
    EXPECT_FALSE (s.isResetRequested (20));

    // A reset served while a value is collected starts the range from that value and 0.
    s.addModulation (20, 0.3f);
    s.fold();
    s.addModulation (20, 0.5f);
    s.fold();
    s.getParameterModulation (ratioB);
    s.addModulation (20, 0.1f);
    s.fold();
    EXPECT_EQ (s.getRange (20).low, 0.0f);
    EXPECT_FLOAT_EQ (s.getRange (20).high, 0.1f);

    // An empty range asks for nothing.
    EXPECT_EQ (s.getParameterModulation (filterFreq), std::make_pair (0.0f, 0.0f));
    EXPECT_FALSE (s.isResetRequested (55));
}

TEST (FaltrumTrackModulation, IdsWithoutASoundNumberReadNothingAndRequestNothing)
{
    TrackModulationState s;
    // Each number gets a range first, so an id that wrongly reached one would read 0.5 instead of
    // passing by chance on an empty range.
    for (int n = 0; n < numModulationNumbers; ++n)
        s.addModulation (n, 0.5f);
    s.fold();
    // Row 0 (number -1) for every id outside the table; a kit row has number -1 as well.
    for (int id : { numParameters, 200, 100000, -1, -100000, trackLevel, 0 })
    {
        EXPECT_EQ (s.getParameterModulation (id), std::make_pair (0.0f, 0.0f)) << id;
    }
    for (int n = 0; n < numModulationNumbers; ++n)
        EXPECT_FALSE (s.isResetRequested (n)) << n;

    s.clear();
    EXPECT_EQ (s.getRange (30).high, 0.0f);
}

TEST (FaltrumRealtimeStates, ActivityHalvesEachTickAndIsZeroAfterEight)
{
    TlRealtimeStates states;
    states.trackActivity[0] = 1.0f;
    states.trackActivity[3] = 0.011f;
    // The values are powers of two, so the exact comparison holds. The eighth tick would give
    // 0.00390625 by halving, but such a small value is set to 0, which lets the activity end.
    const float expected[] = { 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0078125f, 0.0f };
    for (int tick = 0; tick < 8; ++tick)
    {
        states.timerCallback();
        EXPECT_EQ (states.trackActivity[0].load(), expected[tick]) << "tick " << tick + 1;
    }
    EXPECT_EQ (states.trackActivity[3].load(), 0.0f);
    for (size_t slot = 4; slot < TlRealtimeStates::numActivitySlots; ++slot)
        EXPECT_EQ (states.trackActivity[slot].load(), 0.0f);
}
