/*
 * Adapts the storage library's converters, which work on image structs, to the raw byte pointers
 * that the plug-in state passes.
 */
#include "plugin_legacy/KorrimLegacyImageConverters.h"

#include "korrim_storage/KorrimLegacyProjectImage.h"

namespace Korrim
{
static_assert (SynthPluginState::legacyImageSize == legacyProjectImageSize, "legacy image size");
// The loop below indexes the state's table by storage version, so the two counts must agree.
static_assert (SynthPluginState::numLegacyVersions == static_cast<int> (numLegacyProjectImageVersions), "legacy versions");

SynthPluginState::LegacyImageConverters makeLegacyImageConverters()
{
    SynthPluginState::LegacyImageConverters converters;

    for (std::uint32_t version = 0; version < numLegacyProjectImageVersions; ++version)
    {
        const auto convert = legacyProjectImageConverter (version);
        // Captured by value, as the lambda outlives this pass of the loop.
        converters[version] = [convert] (const std::uint8_t* src, std::uint8_t* dst)
        { convert (reinterpret_cast<const legacyProjectImage_t*> (src), reinterpret_cast<legacyProjectImage_t*> (dst)); };
    }

    return converters;
}
} // namespace Korrim
