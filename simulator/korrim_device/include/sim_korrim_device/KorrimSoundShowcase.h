#pragma once
// Records for pictures and tests of the sound and effect pages, applied on top of another project.

#include "sim_korrim_device/KorrimDevice.h"

#include <cstdint>

namespace SimKorrim
{
namespace SoundShowcase
{
constexpr int track = 1;
constexpr int sampleSlot = 3;
constexpr std::uint32_t sampleHash = 0x5A3F1E01;
constexpr std::uint32_t sampleSize = 64000;
constexpr const char* sampleName = "TOM ROOM 03";
constexpr int overviewLength = 360;

/** The overview's entry i: the value drawn below the centre line and the one drawn above it. */
std::int8_t overviewBelow (int i);
std::int8_t overviewAbove (int i);
} // namespace SoundShowcase

/** Sample slot 3 with a named sample and its waveform overview; track 1's sound plays it (tune 5, fine
    tune -12, bit reduction 20, start 12, end 96, loop on, level 110) and has its LFO away from the
    defaults (speed 20, multiplier 14, fade -16, sine, start 32, TRIG, depth 16384 + 3000, destination
    20); the kit effect's LFO too (speed -10, multiplier 3, fade 12, square, start 64, HOLD, depth
    16384 - 4000, destination 7). In the kit record and in the sound and effect records alike. */
void applySoundShowcase (KorrimDevice& device);
} // namespace SimKorrim
