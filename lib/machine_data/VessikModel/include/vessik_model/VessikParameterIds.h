#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vessik
{

// One process-wide key per parameter, named like its text ("Sound_Osc1Tune" is Sound_Osc1Tune).
// Keys are created during static initialisation and never change afterwards; the empty identifier
// means "no parameter".
#define VESSIK_ID(prefix, name) extern const juce::Identifier name;
#define VESSIK_GROUP_WORD(prefix, name) extern const juce::Identifier name;
#include "vessik_model/VessikParameterIdList.inc"
#undef VESSIK_GROUP_WORD
#undef VESSIK_ID

constexpr std::size_t numSoundIds = 166;
constexpr std::size_t numFxIds = 113;
constexpr std::size_t numCvIds = 125;
constexpr std::size_t numGlobalsIds = 85;
constexpr std::size_t numKitIds = 193;
constexpr std::size_t numSettingsIds = 48;

/** Every key of a prefix, in the order of the key list (the group word first where there is one). */
const std::vector<const juce::Identifier*>& allSoundIds();
const std::vector<const juce::Identifier*>& allFxIds();
const std::vector<const juce::Identifier*>& allCvIds();
const std::vector<const juce::Identifier*>& allGlobalsIds();
const std::vector<const juce::Identifier*>& allKitIds();
const std::vector<const juce::Identifier*>& allSettingsIds();

/** The one empty identifier that every lookup answers out of range. */
const juce::Identifier& emptyParameterId();

// Modulation slots A to E (index 0 to 4) of the five performance sources. A negative index arrives
// as a large unsigned value: every index above 4 gives the empty identifier.
const juce::Identifier& getSoundVelocityDestinationId (std::uint64_t slot);
const juce::Identifier& getSoundVelocityDepthId (std::uint64_t slot);
const juce::Identifier& getSoundPitchBendDestinationId (std::uint64_t slot);
const juce::Identifier& getSoundPitchBendDepthId (std::uint64_t slot);
const juce::Identifier& getSoundModWheelDestinationId (std::uint64_t slot);
const juce::Identifier& getSoundModWheelDepthId (std::uint64_t slot);
const juce::Identifier& getSoundBreathDestinationId (std::uint64_t slot);
const juce::Identifier& getSoundBreathDepthId (std::uint64_t slot);
const juce::Identifier& getSoundAftertouchDestinationId (std::uint64_t slot);
const juce::Identifier& getSoundAftertouchDepthId (std::uint64_t slot);

const juce::Identifier& getFxVelocityDestinationId (std::uint64_t slot);
const juce::Identifier& getFxVelocityDepthId (std::uint64_t slot);
const juce::Identifier& getFxPitchBendDestinationId (std::uint64_t slot);
const juce::Identifier& getFxPitchBendDepthId (std::uint64_t slot);
const juce::Identifier& getFxModWheelDestinationId (std::uint64_t slot);
const juce::Identifier& getFxModWheelDepthId (std::uint64_t slot);
const juce::Identifier& getFxBreathDestinationId (std::uint64_t slot);
const juce::Identifier& getFxBreathDepthId (std::uint64_t slot);
const juce::Identifier& getFxAftertouchDestinationId (std::uint64_t slot);
const juce::Identifier& getFxAftertouchDepthId (std::uint64_t slot);

const juce::Identifier& getCvVelocityDepthId (std::uint64_t slot);
const juce::Identifier& getCvVelocityDestinationId (std::uint64_t slot);
const juce::Identifier& getCvPitchBendDepthId (std::uint64_t slot);
const juce::Identifier& getCvPitchBendDestinationId (std::uint64_t slot);
const juce::Identifier& getCvModWheelDepthId (std::uint64_t slot);
const juce::Identifier& getCvModWheelDestinationId (std::uint64_t slot);
const juce::Identifier& getCvBreathDepthId (std::uint64_t slot);
const juce::Identifier& getCvBreathDestinationId (std::uint64_t slot);
const juce::Identifier& getCvAftertouchDepthId (std::uint64_t slot);
const juce::Identifier& getCvAftertouchDestinationId (std::uint64_t slot);

// Performance macro 0..9 (A..J) of the kit, and its slots 0..4 (A..E); the empty identifier out of range.
const juce::Identifier& getPerformanceNameId (std::uint64_t macro);
const juce::Identifier& getPerformanceValueId (std::uint64_t macro);
const juce::Identifier& getPerformanceBipolarId (std::uint64_t macro);
const juce::Identifier& getPerformanceDestinationId (std::uint64_t macro, std::uint64_t slot);
const juce::Identifier& getPerformanceDepthId (std::uint64_t macro, std::uint64_t slot);
const juce::Identifier& getPerformanceTrackId (std::uint64_t macro, std::uint64_t slot);

/** The mute of track 0..3, 4 (effects) or 5 (CV) in the project settings; the empty identifier above 5. */
const juce::Identifier& getTrackMuteId (std::uint64_t track);
/** "Track 1" .. "Track 4" for 0..3, "FX" for 4; an empty string for any other track. */
const juce::String& getTrackName (int track);

// Setup of CV output 0..3 (A..D) in the global settings; the empty identifier above 3.
const juce::Identifier& getCvOutputTypeId (std::uint64_t output);
const juce::Identifier& getCvOutputNote1Id (std::uint64_t output);
const juce::Identifier& getCvOutputNote2Id (std::uint64_t output);
const juce::Identifier& getCvOutputNoteVoltage1Id (std::uint64_t output);
const juce::Identifier& getCvOutputNoteVoltage2Id (std::uint64_t output);
const juce::Identifier& getCvOutputTrigPolarityId (std::uint64_t output);
const juce::Identifier& getCvOutputTrigLevelId (std::uint64_t output);
const juce::Identifier& getCvOutputTrigLengthId (std::uint64_t output);
const juce::Identifier& getCvOutputValueVoltageMixId (std::uint64_t output);
const juce::Identifier& getCvOutputValueVoltageMaxId (std::uint64_t output);

/** Sound destination groups of the modulation menus, by group bit: 1 oscillator 1, 2 oscillator 2,
    4 both oscillators, 8 noise, 16 amplifier, 32 filter envelope, 64 envelope 2, 128 filters,
    256 LFO 1, 512 LFO 2, 0x8000 none. Any other value gives an empty list. */
const std::vector<juce::Identifier>& getSoundDestinationIds (std::uint32_t groupBit);

// Effect destination groups, in menu order.
extern const std::vector<juce::Identifier> fxExternalInputIds;
extern const std::vector<juce::Identifier> fxChorusIds;
extern const std::vector<juce::Identifier> fxDelayIds;
extern const std::vector<juce::Identifier> fxReverbIds;
extern const std::vector<juce::Identifier> fxLfo1Ids;
extern const std::vector<juce::Identifier> fxLfo2Ids;
extern const std::vector<juce::Identifier> fxNoneIds;

// CV destination groups, in menu order.
extern const std::vector<juce::Identifier> cvOutputDestinationIds;
extern const std::vector<juce::Identifier> cvOutputADestinationIds;
extern const std::vector<juce::Identifier> cvOutputBDestinationIds;
extern const std::vector<juce::Identifier> cvOutputCDestinationIds;
extern const std::vector<juce::Identifier> cvOutputDDestinationIds;
extern const std::vector<juce::Identifier> cvEnv1ParameterIds;
extern const std::vector<juce::Identifier> cvEnv2ParameterIds;
extern const std::vector<juce::Identifier> cvLfo1ParameterIds;
extern const std::vector<juce::Identifier> cvLfo2ParameterIds;
extern const std::vector<juce::Identifier> cvNoneIds;

} // namespace Vessik
