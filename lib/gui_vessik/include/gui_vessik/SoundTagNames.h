#pragma once

#include <juce_core/juce_core.h>

namespace Vessik
{
/** The synthesizers' 32 sound tag names; bit i of `Sound_Tags` stands for entry i. */
const juce::StringArray& soundTagNames();
} // namespace Vessik
