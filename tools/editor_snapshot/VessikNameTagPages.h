#pragma once

#include "VessikSoundPages.h"

#include <memory>

namespace tltest
{
class VessikEditorRig;
}

/** The sound header and the save panel of track 1's sound. */
namespace VessikNameTagPages
{
const std::vector<VessikSoundPages::Page>& pages();

/** The page of that name on the rig, or nullptr for a name that is not one of them. */
std::unique_ptr<juce::Component> make (const juce::String& name, tltest::VessikEditorRig& rig);
} // namespace VessikNameTagPages
