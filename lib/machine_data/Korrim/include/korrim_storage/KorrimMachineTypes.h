#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace Korrim
{

constexpr int numMachineTypes = 48;           // 0 to 47
constexpr int numSelectableMachineTypes = 29; // the editor offers 0 to 28
constexpr int disabledMachineType = 27;       // "Disable": no parameters

/** Short and long display name of a machine type. */
struct MachineTypeName
{
    MachineTypeName (const char* shortText, const char* longText) : shortName (shortText), longName (longText) {}

    juce::String shortName;
    juce::String longName;
};

/** Names of machine types 0 to 47. */
extern const std::array<MachineTypeName, numMachineTypes> machineTypeNames;

/** The machine type's text in the machine page's selector, from its device name: a name with a blank
    (but "NOISE GEN") keeps its first four characters and lowers the rest ("BD Fm", "DUAL vco"); any other
    name keeps its first character ("Noise gen", "Impulse"). "Error" for a type outside 0..47. */
juce::String machineDisplayName (int machineType);

/** The parameter keys of a machine type in display order; the empty list for types without parameters. */
const std::vector<juce::Identifier>& getMachineParameterIds (int machineType);

extern const std::vector<juce::Identifier> bdHardParameterIds;
extern const std::vector<juce::Identifier> bdClassicParameterIds;
extern const std::vector<juce::Identifier> sdHardParameterIds;
extern const std::vector<juce::Identifier> sdClassicParameterIds;
extern const std::vector<juce::Identifier> rsHardParameterIds;
extern const std::vector<juce::Identifier> rsClassicParameterIds;
extern const std::vector<juce::Identifier> clapClassicParameterIds;
extern const std::vector<juce::Identifier> btClassicParameterIds;
extern const std::vector<juce::Identifier> xtClassicParameterIds;
extern const std::vector<juce::Identifier> chClassicParameterIds;
extern const std::vector<juce::Identifier> ohClassicParameterIds;
extern const std::vector<juce::Identifier> cyClassicParameterIds;
extern const std::vector<juce::Identifier> cbClassicParameterIds;
extern const std::vector<juce::Identifier> bdFmParameterIds;
extern const std::vector<juce::Identifier> sdFmParameterIds;
extern const std::vector<juce::Identifier> noiseGenParameterIds;
extern const std::vector<juce::Identifier> impulseParameterIds;
extern const std::vector<juce::Identifier> chMetallicParameterIds;
extern const std::vector<juce::Identifier> ohMetallicParameterIds;
extern const std::vector<juce::Identifier> cyMetallicParameterIds;
extern const std::vector<juce::Identifier> cbMetallicParameterIds;
extern const std::vector<juce::Identifier> bdPlasticParameterIds;
extern const std::vector<juce::Identifier> bdSilkyParameterIds;
extern const std::vector<juce::Identifier> sdNaturalParameterIds;
extern const std::vector<juce::Identifier> hhBasicParameterIds;
extern const std::vector<juce::Identifier> cyRideParameterIds;
extern const std::vector<juce::Identifier> bdSharpParameterIds;
extern const std::vector<juce::Identifier> dvcoParameterIds;

extern const std::vector<juce::Identifier> filterParameterIds;
extern const std::vector<juce::Identifier> ampParameterIds;
extern const std::vector<juce::Identifier> lfoParameterIds;
extern const std::vector<juce::Identifier> sampleParameterIds;
extern const std::vector<juce::Identifier> soundNoneIds;

extern const std::vector<juce::Identifier> fxDelayParameterIds;
extern const std::vector<juce::Identifier> fxReverbParameterIds;
extern const std::vector<juce::Identifier> fxDistParameterIds;
extern const std::vector<juce::Identifier> fxCompressorParameterIds;
extern const std::vector<juce::Identifier> fxLfoParameterIds;
extern const std::vector<juce::Identifier> fxNoneIds;

} // namespace Korrim
