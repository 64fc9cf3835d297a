/*
 * Keeps the settings panels in one array indexed by Section, and getSection hands out references
 * into it that stay valid as long as the component.
 */
#pragma once
// The "Settings" tab: the instrument's global settings pages in four columns.

#include "gui_machine/StaticPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Ardelon
{
class ArdelonAudioProcessor;

class SettingsComponent : public juce::Component
{
public:
    enum Section
    {
        info,
        options,
        midiSync,
        midiPortConfig,
        midiChannels,
        controlInA,
        controlInB,
        // Must stay last: its value sizes the array and is not itself a valid index.
        numSections
    };

    explicit SettingsComponent (ArdelonAudioProcessor& processor);
    ~SettingsComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Zandorix::StaticPanel& getSection (Section s) { return sections[(size_t) s]; }

private:
    std::array<Zandorix::StaticPanel, numSections> sections;
};
} // namespace Ardelon
