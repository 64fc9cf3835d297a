// Arbitrary bytes through every converter of the sampler: each layout through the padding rule at
// the input's size, and each typed converter on a buffer of exactly its record's size; then the
// bytes as host images through the upgrade chains and every reader (records cleared first, as
// callers do), whose results must stay usable.

#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikSerializer.h"
#include "storage_common/StorageOutput.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The record type is deduced from the converter, so each buffer gets exactly that record's size on
// the heap, and a memory checker can report a single byte read or written past the end. Shorter
// input is filled up with zeros and longer input is cut.
template <typename Record, typename Result>
void exact (Result* (*swap) (const Record*, Record*), const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> in (sizeof (Record), 0), out (sizeof (Record), 0);
    std::memcpy (in.data(), data, std::min (size, in.size()));
    swap (reinterpret_cast<const Record*> (in.data()), reinterpret_cast<Record*> (out.data()));
    // Odd addresses: the records have no alignment.
    std::vector<std::uint8_t> odd (sizeof (Record) + 1, 0), oddOut (sizeof (Record) + 1, 0);
    // The record starts one byte in and still ends at the last byte of its buffer, so overruns
    // remain visible at odd addresses too.
    std::memcpy (odd.data() + 1, in.data(), in.size());
    swap (reinterpret_cast<const Record*> (odd.data() + 1), reinterpret_cast<Record*> (oddOut.data() + 1));
}

// Builds a host image from the start of the input. With 10 bytes of input, byte 10 and everything
// after it are zero; input beyond the record is ignored.
template <typename T>
std::unique_ptr<T> filled (const std::uint8_t* data, std::size_t size)
{
    auto t = std::make_unique<T>();
    std::memset (t.get(), 0, sizeof (T));
    std::memcpy (t.get(), data, std::min (size, sizeof (T)));
    return t;
}

template <typename T>
std::unique_ptr<T> cleared()
{
    auto t = std::make_unique<T>();
    std::memset (t.get(), 0, sizeof (T));
    return t;
}

void readersAndChains (const std::uint8_t* data, std::size_t size)
{
    using namespace Brenvik;
    // Holds back what the storage code prints, for as long as this function runs.
    StorageOutputCapture quiet;

    auto kit = filled<kitStorageContainer_t> (data, size);
    // The upgrade works in place, so the kit is given as its container and not as the record of
    // one version. The reader then sees whatever the upgrade made of the arbitrary bytes.
    Serializer::upgradeKit (kit.get());
    auto kitRecord = cleared<KitRecord>();
    // The limits apply only when the reader accepts the image; a refused one promises nothing
    // about the record. The trap ends the process, which makes the fuzzer keep the input that led
    // there.
    if (Serializer::readKit (kitRecord.get(), kit.get()))
        for (int t = 0; t < numTracks; ++t)
            if (kitRecord->trackLevel[t] < 0 || kitRecord->trackLevel[t] > 32512 || kitRecord->sounds[t].machineType < -1 ||
                kitRecord->sounds[t].machineType > 1)
                __builtin_trap();

    auto fx = filled<fxSetupStorageContainer_t> (data, size);
    Serializer::upgradeFxSetup (fx.get());
    auto fxRecord = cleared<FxRecord>();
    // No result is checked here: this call is there for crashes and memory errors alone.
    Serializer::readFxParams (fxRecord.get(), fx.get());

    auto sound = filled<soundStorage_v0_t> (data, size);
    auto soundRecord = cleared<SoundRecord>();
    if (Serializer::readSound (soundRecord.get(), sound.get()))
        for (const auto& m : soundRecord->modulation)
            if (m.destination > 32)
                __builtin_trap();

    auto settings = filled<projectSettingsStorage_v3_t> (data, size);
    auto settingsRecord = cleared<SettingsRecord>();
    // An accepted record must have a tempo from 3600 to 36000, a mute mask that isn't negative and
    // an output mode of at most 2, whatever the bytes said.
    if (Serializer::readSettings (settingsRecord.get(), settings.get()))
        if (settingsRecord->globalTempo < 3600 || settingsRecord->globalTempo > 36000 || settingsRecord->track_mute_from_main_mask < 0 ||
            settingsRecord->internalOutputMode > 2)
            __builtin_trap();

    // Input of at least nameLength bytes can fill the array without a terminating zero, so
    // checkName also meets names that end only with their field.
    char name[nameLength] = {};
    std::memcpy (name, data, std::min<std::size_t> (size, sizeof name));
    checkName (name);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The maps are built once per process, on the first input and before any reader runs; later
    // inputs reuse them.
    static const int maps = Brenvik::buildParameterMaps();
    (void) maps;
    std::size_t count = 0;
    const auto* layouts = Brenvik::byteOrder::allLayouts (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        // The output has exactly the layout's size while the input keeps its own, so the padding
        // rule is met with input that is too short, fitting and too long.
        std::vector<std::uint8_t> out (layouts[i]->size);
        Brenvik::byteOrder::convertPadded (*layouts[i], data, size, out.data());
    }

    exact (Brenvik::byteSwapSoundStorage, data, size);
    exact (Brenvik::byteSwapFxSetupStorage_v0, data, size);
    exact (Brenvik::byteSwapFxSetupStorage_v1, data, size);
    exact (Brenvik::byteSwapFxSetupStorage_v2, data, size);
    exact (Brenvik::byteSwapMidiTrackStorage, data, size);
    exact (Brenvik::byteSwapKitStorage_v0, data, size);
    exact (Brenvik::byteSwapKitStorage_v1, data, size);
    exact (Brenvik::byteSwapKitStorage_v2, data, size);
    exact (Brenvik::byteSwapKitStorage_v3, data, size);
    exact (Brenvik::byteSwapKitStorage_v4, data, size);
    exact (Brenvik::byteSwapKitStorage_v5, data, size);
    exact (Brenvik::byteSwapProjectSettingsStorage_v3, data, size);
    exact (Brenvik::byteSwapSoundSetupData, data, size);
    exact (Brenvik::byteSwapKitSetupData, data, size);
    exact (Brenvik::byteSwapFxResendRecord, data, size);
    exact (Brenvik::byteSwapControllerRecord, data, size);
    exact (Brenvik::byteSwapPrivateDataRecord, data, size);

    // The same bytes go in unconverted, because the upgrades and readers expect images that are
    // already in host order.
    readersAndChains (data, size);
    return 0;
}
