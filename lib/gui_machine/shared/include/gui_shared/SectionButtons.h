#pragma once
// The section bar of the synthesizer and sampler editors: "Kit Editor" and "Sound Browser".

#include <memory>

class CustomSectionTabButton;
class SeparatedTabButtonBar;

namespace juce
{
class String;
}

/** A section button: toggles on click, radio group 3, ID "SectionBtn", connected on its bottom edge only. */
std::unique_ptr<CustomSectionTabButton> createSectionTabButton (const juce::String& title);

/** Replaces the bar's buttons by "Kit Editor" and "Sound Browser", selects the index it had (without
    notification), shows the bar and lays it out. */
void createSectionButtons (SeparatedTabButtonBar& bar);
