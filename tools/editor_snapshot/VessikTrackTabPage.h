#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The synthesizers' sound track tab of one track on the simulated Vessik. */
namespace VessikTrackTabPage
{
constexpr const char* name = "VessikTrackTab";
constexpr int width = 1000, height = 500;
constexpr const char* description = "synth sound track tab: every sound page of a track (--track 0..3)";

/** Renders the tab of track 0..3; an invalid image when the instrument could not be read. */
juce::Image render (int track, int width, int height, float scale, int ticks);
} // namespace VessikTrackTabPage
