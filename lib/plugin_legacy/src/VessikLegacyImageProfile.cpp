/*
 * Describes the images to the plug-in state by pairing each version's size with a converter that
 * fills the full-size buffer.
 */
#include "plugin_legacy/VessikLegacyImageProfile.h"

#include "vessik_storage/VessikLegacyProjectImage.h"

namespace Vessik
{
SynthPluginState::LegacyImageProfile makeLegacyImageProfile()
{
    SynthPluginState::LegacyImageProfile profile;
    profile.bufferSize = legacyProjectImageBufferSize;
    profile.acceptsLongerImages = true;

    for (std::uint32_t version = 0; version < numLegacyProjectImageVersions; ++version)
    {
        const auto size = legacyProjectImageSize (version);
        // Both lists grow in the same pass, so the index is the version in each.
        profile.imageSizes.push_back (size);
        // The converter receives bare pointers, so it has to carry its version's size with it.
        profile.converters.push_back ([size] (const std::uint8_t* src, std::uint8_t* dst)
                                      { byteSwapLegacyProjectImage (src, size, dst, legacyProjectImageBufferSize); });
    }

    return profile;
}
} // namespace Vessik
