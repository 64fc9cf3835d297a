#pragma once

#include "VessikSoundPages.h"

#include <memory>

namespace tltest
{
class VessikEditorRig;
}

/** The oscillator pages and the mixer page of track 1's sound, as the sound track tab builds them. */
namespace VessikOscillatorMixerPages
{
const std::vector<VessikSoundPages::Page>& pages();

/** The page of that name bound on the rig, or nullptr for a name that is not one of them. */
std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig);
} // namespace VessikOscillatorMixerPages
