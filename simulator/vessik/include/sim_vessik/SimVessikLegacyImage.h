#pragma once

// Legacy whole-project images of the synthesizer plug-ins, every section filled, in either byte
// order; and the table of where each section of each image version starts.

#include "sim_vessik/SimVessikRecords.h"

namespace SimVessik
{

struct LegacyImageRow
{
    std::uint32_t version;
    std::size_t size;
    std::size_t headerSize;
    std::uint32_t patternVersion;
    std::size_t patternsAt;
    std::uint32_t kitVersion;
    bool split;
    std::size_t kitsAt;
    std::uint32_t songVersion;
    std::size_t songsAt;
    std::size_t soundPoolWordAt;
    std::size_t soundsAt;
    std::uint32_t soundVersion;
    std::uint32_t settingsVersion;
    std::size_t settingsAt;
    std::uint32_t globalsVersion;
    std::size_t globalsAt;
    std::size_t closingWordAt;
};

/** The 22 image versions. */
const std::vector<LegacyImageRow>& legacyImageTable();

/** An image of one version (0 to 21): the version word at byte 4, every other field filled. */
Bytes makeLegacyImage (std::uint32_t version, Order order);

} // namespace SimVessik
