// Arbitrary bytes into every container builder, every record converter (through the padding rule)
// and the legacy project image converter.

#include "vessik_storage/VessikByteOrder.h"
#include "vessik_storage/VessikLegacyProjectImage.h"

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    Vessik::makeKitStorageContainer (data, size);
    Vessik::makeSoundStorageContainer (data, size);
    Vessik::makeFxSetupStorageContainer (data, size);
    Vessik::makeCvSetupStorageContainer (data, size);

    std::size_t count = 0;
    const auto* layouts = Vessik::byteOrder::allLayouts (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        std::vector<std::uint8_t> out (layouts[i]->size);
        Vessik::byteOrder::convertPadded (*layouts[i], data, size, out.data());
    }

    // The input as a legacy image: almost always too short for the version it names, which must be
    // refused without reading past its end.
    std::vector<std::uint8_t> image (data, data + size);
    std::vector<std::uint8_t> buffer (size < 4096 ? 4096 : size);
    Vessik::byteSwapLegacyProjectImage (image.data(), image.size(), buffer.data(), buffer.size());
    return 0;
}
