/*
 * Fills a map with default records keyed by data type and argument, then hands out copies and
 * accepts replacements, with one mutex guarding the map in each call after construction.
 */
#include "sim_korrim/SimKorrimObjectStore.h"

namespace SimKorrim
{

ObjectStore::ObjectStore()
{
    records[{ kitRecord, 0 }] = makeKitRecord();
    records[{ kitSetup, 0 }] = makeKitSetup();
    // Keyed 12, one past the last track (0 to 11), so reading it with the default argument 0 gives
    // empty bytes unless a record has been written there.
    records[{ fxRecord, 12 }] = makeFxRecord();
    records[{ performanceRecord, 0 }] = makePerformanceRecord();
    records[{ sceneRecord, 0 }] = makeSceneRecord();
    records[{ settingsRecord, 0 }] = makeSettingsRecord();
    records[{ globalsRecord, 0 }] = makeGlobalsRecord();
    records[{ kitNameListing, 0 }] = makeKitNameListing();
    records[{ soundPoolListing, 0 }] = makeSoundPoolListing();
    records[{ sampleFsDirListing, 0 }] = makeSampleFsDirListing (0);
    for (int track = 0; track < numTracks; ++track)
    {
        records[{ soundRecord, static_cast<std::uint32_t> (track) }] = makeSoundRecord (track);
        records[{ soundSetup, static_cast<std::uint32_t> (track) }] = makeSoundSetup (track);
    }
    for (int bank = 0; bank < 16; ++bank)
        records[{ soundBankListing, static_cast<std::uint32_t> (bank) }] = makeSoundBankListing (bank);
}

Bytes ObjectStore::read (std::uint8_t dataType, std::uint32_t argument) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto it = records.find ({ dataType, argument });
    // The copy is made while the guard is held, so a later write can't alter it. A stored empty
    // record also reads as empty; contains() tells the two apart.
    return it != records.end() ? it->second : Bytes {};
}

void ObjectStore::write (std::uint8_t dataType, std::uint32_t argument, Bytes record)
{
    const std::lock_guard<std::mutex> guard (lock);
    // The length may change, as when a 172-byte version 2 sound replaces the 168-byte default.
    records[{ dataType, argument }] = std::move (record);
}

bool ObjectStore::contains (std::uint8_t dataType, std::uint32_t argument) const
{
    const std::lock_guard<std::mutex> guard (lock);
    return records.count ({ dataType, argument }) != 0;
}

} // namespace SimKorrim
