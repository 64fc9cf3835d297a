/*
 * Builds the settings page: the constructor wraps seven panels in titled sections, and resized()
 * arranges those sections in four columns. The two halves meet in the sections array, whose
 * indices are the Section values used by the layout table.
 */
#include "gui_ardelon/SettingsComponent.h"

#include "gui_ardelon/ArdelonSettingsPages.h"

#include "ardelon_model/ArdelonInterface.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include <memory>
#include <utility>

namespace Ardelon
{
SettingsComponent::SettingsComponent (ArdelonAudioProcessor& processor)
{
    auto& settings = processor.getArdelonInterface().getSettings();
    auto options = std::make_unique<ArdelonOptionsPanel> (processor, settings);
    // Set while the pointer still has its concrete type; the pages array below holds it as a plain
    // zandorix::Panel.
    options->standalone = processor.isStandaloneWrapper();

    std::pair<const char*, std::unique_ptr<zandorix::Panel>> pages[] = {
        { "INFO", std::make_unique<ArdelonInfoPanel> (processor, settings) },
        { "OPTIONS", std::move (options) },
        { "MIDI SYNC", std::make_unique<ArdelonMidiSyncPanel> (processor, settings) },
        { "MIDI PORT CONFIG", std::make_unique<ArdelonMidiPortConfigPanel> (processor, settings) },
        { "MIDI CHANNELS", std::make_unique<ArdelonMidiChannelPanel> (processor, settings) },
        { "CONTROL IN - PORT A", std::make_unique<ArdelonControlInputConfigPanel> (processor, settings, 0) },
        { "CONTROL IN - PORT B", std::make_unique<ArdelonControlInputConfigPanel> (processor, settings, 1) },
    };
    // The order of pages must match the Section values, because resized() finds a section by that
    // index.
    for (size_t i = 0; i < sections.size(); ++i)
    {
        auto& section = sections[i];
        section.setTitle (pages[i].first);
        pages[i].second->setHue (4);
        // release() gives the panel up before pages goes out of scope and would delete it.
        section.setContentComponent (pages[i].second.release());
        addAndMakeVisible (section);
    }
}

SettingsComponent::~SettingsComponent() = default;

void SettingsComponent::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void SettingsComponent::resized()
{
    struct Cut
    {
        Section section;
        int height;
    };
    // Each column's heights add up to 688, for example 120 + 240 + 328.
    static const std::vector<std::vector<Cut>> columns = {
        { { info, 120 }, { options, 240 }, { midiSync, 328 } },
        { { midiChannels, 120 }, { midiPortConfig, 568 } },
        { { controlInA, 688 } },
        { { controlInB, 688 } },
    };
    // At width 800 the area is 798 wide, so three columns take 200 and the last gets 198.
    juce::Rectangle<int> area (1, 0, juce::jmax (0, getWidth() - 2), getHeight());
    const int columnWidth = juce::roundToInt (getWidth() / 4.0);
    for (const auto& column : columns)
    {
        auto strip = area.removeFromLeft (columnWidth);
        for (const auto& cut : column)
            sections[(size_t) cut.section].setBounds (strip.removeFromTop (cut.height).reduced (4));
    }
}
} // namespace Ardelon
