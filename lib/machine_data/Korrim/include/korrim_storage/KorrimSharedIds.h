#pragma once

// Keys of the drum machine's vocabulary that its own records do not carry and that the sampler
// shares: the object keys, the trig keys, the sample lists and the sample entry keys. They are not
// in allParameterIds().

#include <juce_core/juce_core.h>

namespace Korrim
{

namespace objectKeys
{
extern const juce::Identifier Sound;
extern const juce::Identifier Kit;
extern const juce::Identifier Globals;
extern const juce::Identifier Settings;
extern const juce::Identifier SampleEntry;
} // namespace objectKeys

extern const juce::Identifier Sound_TrigNote;
extern const juce::Identifier Sound_TrigLength;
extern const juce::Identifier Sound_TrigVelocity;
extern const juce::Identifier Sound_TrigMicroTiming;
extern const juce::Identifier Sound_TrigSynthTrig;
extern const juce::Identifier Sound_TrigSampleTrig;
extern const juce::Identifier Sound_TrigEnvTrig;
extern const juce::Identifier Sound_TrigLfoTrig;
extern const juce::Identifier Settings_SampleIdList;
extern const juce::Identifier Settings_SampleNameList;
extern const juce::Identifier SampleName;
extern const juce::Identifier SampleIndex;
extern const juce::Identifier SampleFileHash;
extern const juce::Identifier SampleFileSize;

} // namespace Korrim
