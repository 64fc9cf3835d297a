#pragma once
// Hostile values for the synthesizers' editor: every value of the kit, its four sounds, effects, CV
// outputs, settings and globals set from a seed as if the instrument had sent it, far outside the
// ranges included, and every text replaced by random bytes of any length.

#include "vessik_model/VessikInterface.h"

#include <cstdint>

namespace tltest
{
void applyRandomVessikValues (Vessik::VessikInterface& model, std::uint32_t seed);
} // namespace tltest
