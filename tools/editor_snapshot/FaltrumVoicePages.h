#pragma once

#include "FaltrumPages.h"

/** The FM editor's VOICE ALLOCATION page on the simulated FM synthesizer's kit. */
namespace FaltrumVoicePages
{
const std::vector<FaltrumPages::Page>& pages();
const FaltrumPages::Page* find (const juce::String& name);

/** Renders a page after `ticks` polls; an invalid image when the instrument could not be read. */
juce::Image render (const FaltrumPages::Page&, int width, int height, float scale, int ticks);
} // namespace FaltrumVoicePages
