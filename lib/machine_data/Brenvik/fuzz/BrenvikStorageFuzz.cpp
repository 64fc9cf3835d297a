// Arbitrary bytes through every converter of the sampler: each layout through the padding rule at
// the input's size, and each typed converter on a buffer of exactly its record's size.

#include "brenvik_storage/BrenvikByteOrder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
template <typename Record, typename Result>
void exact (Result* (*swap) (const Record*, Record*), const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> in (sizeof (Record), 0), out (sizeof (Record), 0);
    std::memcpy (in.data(), data, std::min (size, in.size()));
    swap (reinterpret_cast<const Record*> (in.data()), reinterpret_cast<Record*> (out.data()));
    // Odd addresses: the records have no alignment.
    std::vector<std::uint8_t> odd (sizeof (Record) + 1, 0), oddOut (sizeof (Record) + 1, 0);
    std::memcpy (odd.data() + 1, in.data(), in.size());
    swap (reinterpret_cast<const Record*> (odd.data() + 1), reinterpret_cast<Record*> (oddOut.data() + 1));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::size_t count = 0;
    const auto* layouts = Brenvik::byteOrder::allLayouts (count);
    for (std::size_t i = 0; i < count; ++i)
    {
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
    return 0;
}
