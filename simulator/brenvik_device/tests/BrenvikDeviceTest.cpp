// The simulated sampling drum machine on its own: realtime items and knobs change the records it
// answers reads from.
#include "sim_brenvik_device/BrenvikDevice.h"

#include "TestPackets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SimBrenvik;

namespace
{
std::vector<std::uint8_t> items (std::uint8_t dataType, std::uint16_t argument, std::uint16_t index, std::uint16_t objectId,
                                 std::uint16_t value)
{
    std::vector<std::uint8_t> words;
    TlSim::appendBe16 (words, index);
    TlSim::appendBe16 (words, objectId);
    TlSim::appendBe16 (words, value);
    return TlSim::packet (0xE0, 2, 1, 0xFFFFFFFFu, 0, 0x10, dataType, argument, std::uint32_t (words.size()), words, 0);
}

std::uint16_t wordAt (const Bytes& record, std::size_t at) { return get16 (record, at, Order::device); }

struct Where
{
    std::uint8_t dataType;
    std::uint16_t argument;
    std::size_t at;
};

struct ValueCase
{
    const char* what;
    std::uint8_t dataType;
    std::uint16_t index, objectId, value;
    std::vector<Where> lands; // every record word that must then hold the value
};

const std::vector<ValueCase>& valueCases()
{
    static const std::vector<ValueCase> cases {
        // Amp volume (slot 32) of track 2, in its sound and in the kit's copy of it.
        { "sound volume", soundParameter, 2, 78, 0x6E01, { { soundRecord, 2, 28 + 64 }, { kitRecord, 0, kitSoundAt (2) + 28 + 64 } } },
        // Filter frequency is slot 18, filter type 17: the object ids do not run in slot order.
        { "sound filter frequency",
          soundParameter,
          0,
          60,
          0x1234,
          { { soundRecord, 0, 28 + 36 }, { kitRecord, 0, kitSoundAt (0) + 28 + 36 } } },
        { "sound filter type", soundParameter, 7, 62, 0x0200, { { soundRecord, 7, 28 + 34 }, { kitRecord, 0, kitSoundAt (7) + 28 + 34 } } },
        { "sound sample level",
          soundParameter,
          4,
          117,
          0x6400,
          { { soundRecord, 4, 28 + 32 }, { kitRecord, 0, kitSoundAt (4) + 28 + 32 } } },
        { "sound lfo depth", soundParameter, 1, 87, 0x4001, { { soundRecord, 1, 28 + 16 } } },
        // FX: delay time is slot 9, word 1 of the setup; the compressor's pattern volume slot 33, word 25.
        { "fx delay time", fxParameter, fxIndex, 90, 0x1701, { { fxSetup, fxIndex, 4 + 2 }, { kitRecord, 0, kitFxAt + 4 + 2 } } },
        { "fx pattern volume", fxParameter, fxIndex, 156, 0x7F00, { { fxSetup, fxIndex, 4 + 50 }, { kitRecord, 0, kitFxAt + 4 + 50 } } },
        { "kit track level", kitParameter, 5, 10, 0x5A00, { { kitRecord, 0, 20 + 10 } } },
    };
    return cases;
}

TEST (BrenvikDevice, RealtimeItemsAndKnobsChangeTheRecordsReadsAnswer)
{
    for (const bool knob : { false, true })
        for (const auto& c : valueCases())
        {
            SCOPED_TRACE (std::string (c.what) + (knob ? " (knob)" : " (item)"));
            BrenvikDevice device;
            if (knob)
                device.turnKnob (c.dataType, c.index, c.objectId, c.value);
            else
            {
                const auto p = items (c.dataType, c.dataType == fxParameter ? fxIndex : c.index, c.index, c.objectId, c.value);
                device.receive (p.data(), p.size());
                ASSERT_EQ (device.realtimeItems().size(), 1u);
            }
            for (const auto& w : c.lands)
                EXPECT_EQ (wordAt (device.record (w.dataType, w.argument), w.at), c.value) << int (w.dataType) << " @" << w.at;
        }
}

TEST (BrenvikDevice, SettingsItemsSetActiveTrackAndMutes)
{
    BrenvikDevice device;
    auto send = [&] (std::uint16_t index, std::uint16_t objectId, std::uint16_t value)
    {
        const auto p = items (settingsParameter, 0, index, objectId, value);
        device.receive (p.data(), p.size());
    };
    auto settings = device.record (settingsRecord);
    put16 (settings, 12, 0, Order::device);
    device.setRecord (settingsRecord, 0, settings);

    send (0, 15, 6);
    send (3, 9, 256);
    send (7, 9, 256);
    send (3, 9, 0);
    settings = device.record (settingsRecord);
    EXPECT_EQ (settings[7], 6);
    EXPECT_EQ (wordAt (settings, 12), 0x0080);
    EXPECT_EQ (device.realtimeItems().size(), 4u);
}

// Values no record holds are logged and change nothing: an object id of another family, a track
// past the eighth, the kit's level id on a ninth track.
TEST (BrenvikDevice, ItemsOutsideTheRecordsChangeNothing)
{
    BrenvikDevice device;
    const std::vector<std::uint8_t> kinds { soundRecord, kitRecord, fxSetup, settingsRecord };
    std::vector<Bytes> before;
    for (const auto k : kinds)
        before.push_back (device.record (k, k == fxSetup ? fxIndex : 0));
    const std::vector<std::vector<std::uint8_t>> packets {
        items (soundParameter, 0, 0, 90, 0x1111), // an FX id on a sound
        items (soundParameter, 8, 8, 78, 0x1111), // track 9
        items (soundParameter, 0, 0, 40, 0x1111), // a trig value, kept by no record
        items (fxParameter, fxIndex, fxIndex, 78, 0x1111), items (kitParameter, 0, 8, 10, 0x1111),
        items (settingsParameter, 0, 9, 9, 256),           items (settingsParameter, 0, 1, 8, 256), // solo
    };
    for (const auto& p : packets)
        device.receive (p.data(), p.size());
    EXPECT_EQ (device.realtimeItems().size(), packets.size());
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ (device.record (kinds[i], kinds[i] == fxSetup ? fxIndex : 0), before[i]) << int (kinds[i]);
}
} // namespace
