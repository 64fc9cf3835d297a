#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Korrim
{

// One process-wide key per parameter, named like its text ("Sound_BdHardTune" is Sound_BdHardTune).
// Keys are created during static initialisation and never change afterwards; an empty identifier
// means "no parameter".
#define KORRIM_PARAMETER_ID(name) extern const juce::Identifier name;
#include "korrim_storage/KorrimParameterIdList.inc"
#undef KORRIM_PARAMETER_ID

constexpr std::size_t numParameterIds = 402;

/** Every key, in declaration order (for walking the vocabulary). */
const std::array<const juce::Identifier*, numParameterIds>& allParameterIds();

/** Velocity and aftertouch modulation slots A to D (index 0 to 3); the empty identifier otherwise. */
const juce::Identifier& getVelocityDestinationId (std::uint64_t index);
const juce::Identifier& getVelocityDepthId (std::uint64_t index);
const juce::Identifier& getAftertouchDestinationId (std::uint64_t index);
const juce::Identifier& getAftertouchDepthId (std::uint64_t index);

/** Mute and solo switch of drum track 0 to 11; the empty identifier for any other track. */
const juce::Identifier& getTrackMuteId (std::uint64_t track);
const juce::Identifier& getTrackSoloId (std::uint64_t track);

} // namespace Korrim
