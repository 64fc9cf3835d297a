/*
 * Fixes the coefficient table's shape: 32 phase rows, each interleaving 33 taps of two
 * neighbouring phases.
 */
#pragma once

#include <cstdint>

namespace asio_common
{
constexpr int kArsPhases = 32;
constexpr int kArsTaps = 33;
constexpr int kArsRowValues = 2 * kArsTaps;
constexpr int kArsTableSize = kArsPhases * kArsRowValues; // 2,112
extern const int32_t kArsStoredTable[kArsTableSize];
} // namespace asio_common
