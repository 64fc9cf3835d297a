#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Faltrum
{

// One process-wide key per parameter of the FM model, named like its text ("Sound_FmAlgorithm" is
// Sound_FmAlgorithm). Keys are created during static initialisation and never change afterwards;
// an empty identifier means "no parameter".
#define FALTRUM_PARAMETER_ID(name) extern const juce::Identifier name;
#include "faltrum_storage/FaltrumParameterIdList.inc"
#undef FALTRUM_PARAMETER_ID

/** The kit's "no parameter" key (not one of the kit's parameters; models that share the FM kit
    keys name it). */
extern const juce::Identifier Kit_None;

constexpr std::size_t numFxIds = 32;
constexpr std::size_t numKitIds = 32;
constexpr std::size_t numSettingsIds = 22;
constexpr std::size_t numSoundIds = 161;
constexpr std::size_t numParameterIds = numFxIds + numKitIds + numSettingsIds + numSoundIds;

/** Every key of the four families, in declaration order (effects, kit, settings, sound). */
const std::array<const juce::Identifier*, numParameterIds>& allParameterIds();

/** Sound keys grouped by editor page. */
extern const std::vector<juce::Identifier> fmPageIds;
extern const std::vector<juce::Identifier> filterPageIds;
extern const std::vector<juce::Identifier> ampPageIds;
extern const std::vector<juce::Identifier> lfoPageIds;
extern const std::vector<juce::Identifier> nonePageIds;

/** The page list of a page flag: 1 FM, 2 amp, 4 filter, 8 LFO, 0x8000 none; any other flag an
    empty list. */
const std::vector<juce::Identifier>& getPageIds (std::uint32_t pageFlag);

/** The 32 sound tag names of the FM model; bit i of a tag mask stands for entry i. */
extern const juce::StringArray soundTagNames;

// Index-to-key lookups: slot 0 to 3 (A to D), step 0 to 15, track 0 to 3. An index beyond the
// family gives the empty identifier.
const juce::Identifier& getVelocityDestinationId (std::uint64_t slot);
const juce::Identifier& getVelocityDepthId (std::uint64_t slot);
const juce::Identifier& getPitchBendDestinationId (std::uint64_t slot);
const juce::Identifier& getPitchBendDepthId (std::uint64_t slot);
const juce::Identifier& getModWheelDestinationId (std::uint64_t slot);
const juce::Identifier& getModWheelDepthId (std::uint64_t slot);
const juce::Identifier& getBreathDestinationId (std::uint64_t slot);
const juce::Identifier& getBreathDepthId (std::uint64_t slot);
const juce::Identifier& getAftertouchDestinationId (std::uint64_t slot);
const juce::Identifier& getAftertouchDepthId (std::uint64_t slot);
const juce::Identifier& getArpPatternNoteId (std::uint64_t step);
const juce::Identifier& getLockedVoicesId (std::uint64_t track);
const juce::Identifier& getUnisonId (std::uint64_t track);
const juce::Identifier& getUnisonSpreadId (std::uint64_t track);
const juce::Identifier& getLayerId (std::uint64_t track);
const juce::Identifier& getPatternTrackMuteId (std::uint64_t track);
const juce::Identifier& getVoiceReuseId (std::uint64_t track);

} // namespace Faltrum
