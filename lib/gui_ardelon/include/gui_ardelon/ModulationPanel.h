/*
 * Owns six DestinationTrack rows, built from twelve ids that come in pairs of destination and
 * amount. A timer callback serves the periodic work, with one slot number kept beside each row.
 */
#pragma once
// The preset's MORE page: six destination rows for the follower's and the LFO's second destinations
// and the control inputs' CV and expression destinations.

#include "gui_ardelon/DestinationTrack.h"

#include "gui_machine/Panel.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"

#include <array>
#include <memory>

namespace Ardelon
{
class ModulationPanel : public zandorix::Panel, public juce::Timer
{
public:
    static constexpr int numRows = 6;

    ModulationPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject, const juce::Identifier& envDestination2,
                     const juce::Identifier& envDepth2, const juce::Identifier& lfoDestination2, const juce::Identifier& lfoDepth2,
                     const juce::Identifier& cvDestinationA, const juce::Identifier& cvAmountA, const juce::Identifier& cvDestinationB,
                     const juce::Identifier& cvAmountB, const juce::Identifier& expressionDestinationA,
                     const juce::Identifier& expressionAmountA, const juce::Identifier& expressionDestinationB,
                     const juce::Identifier& expressionAmountB);
    ~ModulationPanel() override;

    // Does no range check: index must be 0 to 5, and the row must already exist. The panel keeps
    // ownership, so the reference is good only while the row lives.
    DestinationTrack& getRow (int index) { return *rows[(size_t) index]; }

    void timerCallback() override;
    void resized() override;

private:
    ArdelonAudioProcessor& processor;
    std::array<std::unique_ptr<DestinationTrack>, numRows> rows;
    // Starts as zeros, but takeModulation treats 0 as a real slot; -1 is a value it ignores.
    std::array<int, numRows> slots {};
};
} // namespace Ardelon
