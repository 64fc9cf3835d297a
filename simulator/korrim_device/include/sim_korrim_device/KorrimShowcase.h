#pragma once
// Projects for editor pictures and robustness runs on the simulated drum machine.

#include "sim_korrim_device/KorrimDevice.h"

#include <cstdint>

namespace SimKorrim
{
/** A project whose kit, kit setup and settings records all differ from the defaults: kit "TECHNO #2",
    track levels and pans, mutes and solos, the kit's own voice routing and active scene, a tagged pool,
    library bank A with write-protected sounds and filled sample slots. */
void applyShowcase (KorrimDevice& device);

/** The same records filled from a seeded generator: name bytes outside 1..127, levels past 127, mask
    bits above 11, edit track 200, global slot 9, scene 37. The same seed gives the same records. */
void applyRandomFixture (KorrimDevice& device, std::uint32_t seed);

/** Byte offsets in the records the two fixtures change. */
namespace Offsets
{
constexpr std::size_t kitName = 4, kitLevels = 20, kitScene = 2591, kitMainMask = 2593, kitFxMask = 2595; // kit record (version 5)
constexpr std::size_t setupName = 0, setupScene = 16, setupMainMask = 17, setupFxMask = 19;               // kit setup
constexpr std::size_t soundPan = 88, kitFirstSound = 46, soundSize = 168;                                 // sound record, kit record
constexpr std::size_t settingsEditTrack = 6, settingsMuteMask = 12, settingsSoloMask = 14, settingsGlobalSlot = 24;
} // namespace Offsets
} // namespace SimKorrim
