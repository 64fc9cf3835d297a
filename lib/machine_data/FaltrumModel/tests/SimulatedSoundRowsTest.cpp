// Every sound row of the parameter table through the simulated FM synthesizer: a realtime value
// written to the row's object id comes back, in the track's sound read with the project's readers,
// under that row's identifier and changes nothing else.

#include "TestPackets.h"

#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumByteOrder.h"
#include "faltrum_storage/FaltrumParameterTable.h"
#include "faltrum_storage/FaltrumSerializer.h"
#include "sim_faltrum_device/FaltrumDevice.h"
#include "storage_common/StorageOutput.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Faltrum;

using Values = std::map<juce::String, int>;

/** The track's sound as the instrument serves it, read and applied as the editor does. */
Values soundValues (const SimFaltrum::FaltrumDevice& device, int track)
{
    const auto bytes = device.servedRecord (SimFaltrum::trackSound, std::uint16_t (track));
    auto container = makeSoundStorageContainer (bytes.data(), bytes.size());
    EXPECT_TRUE (Serializer::upgradeSound (container.get()));
    auto record = std::make_unique<sound_t>();
    std::memset (record.get(), 0, sizeof (sound_t));
    EXPECT_TRUE (Serializer::readSound (record.get(), &container->v4));
    Sound sound (nullptr);
    sound.setFromSoundStorage (*record);
    Values out;
    for (const auto& id : sound.getIds())
    {
        int v = 0;
        if (sound.getValue (id, v))
            out[id.toString()] = v;
    }
    return out;
}

/** The sound's identifier of an object id, empty when none. */
juce::String identifierOfObjectId (int objectId)
{
    Sound sound (nullptr);
    for (const auto& id : sound.getIds())
    {
        int n = -1;
        if (sound.getTransmitNumber (id, n) && n == objectId)
            return id.toString();
    }
    return {};
}

/** A value in the row's range that differs from `current`, in whole steps for a 7-bit row. An LFO
    destination is held as a slot of the sound's slot table and read back as a parameter number: its
    values are slots of the FM engine, where the two are the same. */
int otherValue (const ParameterDefinition& row, int current)
{
    if (juce::String (row.longName) == "Destination")
        return current == (30 << 8) ? (31 << 8) : (30 << 8);
    const int step = row.highRes != 0 ? 1 : 256;
    for (const int v : { (row.min + row.max) / 2 / step * step, row.min, row.max, row.min + step })
        if (v != current && v >= row.min && v <= row.max)
            return v;
    return current;
}

std::vector<uint8_t> realtimeWrite (uint32_t seq, int track, int objectId, int value)
{
    std::vector<uint8_t> payload;
    for (const int w : { track, objectId, value })
        TlSim::appendBe16 (payload, uint16_t (w));
    return TlSim::packet (0xE0, 2, seq, 0xFFFFFFFFu, 0, 0x10, SimFaltrum::soundParameter, uint16_t (track), uint32_t (payload.size()),
                          payload, 0);
}
} // namespace

TEST (FaltrumSimulatedSound, EverySoundRowWrittenComesBackUnderItsIdentifierOnly)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    StorageOutputCapture quiet;
    buildParameterMaps();
    constexpr int track = 2;
    // The rows of the groups a sound block holds (its sections, the two LFOs and the shared row); of
    // these only three are not the sound's own: row 15 ("None", number 0) stands for no parameter in
    // every block, and rows 55 and 64 are the MIDI track's narrow LFO multipliers, whose numbers the
    // sound gives to its wide ones (48, 57).
    const std::vector<int> notTheSounds { 15, 55, 64 };
    std::vector<int> skipped;
    int rowsSeen = 0;
    for (int id = 0; id < numParameters; ++id)
    {
        const auto& row = parameterTable[(size_t) id];
        const bool soundGroup = (row.group >= 0 && row.group <= 3) || row.group == 12 || row.group == 13 || row.group == 16;
        // The sound's own rows: numbers of the sound domain that map back to this row.
        if (row.number <= 0 || row.number >= numBlockNumbers || soundParamMap[row.number] != id)
        {
            if (soundGroup)
                skipped.push_back (id);
            continue;
        }
        EXPECT_TRUE (soundGroup) << "row " << id << " of group " << row.group;
        ++rowsSeen;
        SCOPED_TRACE ("row " + std::to_string (id) + " " + row.longName + ", object id " + std::to_string (row.objectId));
        const auto identifier = identifierOfObjectId (row.objectId);
        ASSERT_TRUE (identifier.isNotEmpty());

        SimFaltrum::FaltrumDevice device;
        const auto before = soundValues (device, track);
        ASSERT_EQ (before.count (identifier), 1u);
        const int value = otherValue (row, before.at (identifier));
        ASSERT_NE (value, before.at (identifier));
        const auto packet = realtimeWrite (1, track, row.objectId, value);
        device.receive (packet.data(), packet.size());

        const auto after = soundValues (device, track);
        EXPECT_EQ (after.at (identifier), value);
        for (const auto& [other, v] : before)
        {
            if (other != identifier)
            {
                EXPECT_EQ (after.at (other), v) << other << " changed as well";
            }
        }
    }
    EXPECT_EQ (skipped, notTheSounds);
    EXPECT_EQ (rowsSeen, 74);
}
