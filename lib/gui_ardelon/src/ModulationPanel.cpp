/*
 * Shows six modulation assignments, one DestinationTrack per row: the second envelope and LFO
 * destinations and the CV and expression destinations of ports A and B. The constructor builds the
 * rows from a table and ties each to its depth and destination parameters. It also looks up a
 * storage slot per row, which the timer then uses to show live modulation on the depth knobs.
 */
#include "gui_ardelon/ModulationPanel.h"

#include "gui_ardelon/PresetPanelSupport.h"

namespace Ardelon
{
ModulationPanel::ModulationPanel (ArdelonAudioProcessor& p, MachineDataObject& preset, const juce::Identifier& envDestination2,
                                  const juce::Identifier& envDepth2, const juce::Identifier& lfoDestination2,
                                  const juce::Identifier& lfoDepth2, const juce::Identifier& cvDestinationA,
                                  const juce::Identifier& cvAmountA, const juce::Identifier& cvDestinationB,
                                  const juce::Identifier& cvAmountB, const juce::Identifier& expressionDestinationA,
                                  const juce::Identifier& expressionAmountA, const juce::Identifier& expressionDestinationB,
                                  const juce::Identifier& expressionAmountB)
    : processor (p)
{
    // One entry per row, in order from top to bottom. The source types are the numbers
    // ModulationPopupMenu passes to isDestinationOf(): 0 for the LFO, 1 for the envelope, 2 for
    // the control inputs. depthRow is a lookup key for storageIndexOfRow(), so its spelling
    // matters.
    const struct
    {
        int sourceType;
        const juce::Identifier &destination, &depth;
        const char* tooltip;
        const char* depthRow;
    } table[numRows] = {
        { 1, envDestination2, envDepth2, "The envelope follower's second assignable destination.", "Env Depth2" },
        { 0, lfoDestination2, lfoDepth2, "The LFO's second assignable destination.", "LFO Depth2" },
        { 2, cvDestinationA, cvAmountA, "Control in port A's assignable CV destination.", "CV A Depth" },
        { 2, cvDestinationB, cvAmountB, "Control in port B's assignable CV destination.", "CV B Depth" },
        { 2, expressionDestinationA, expressionAmountA, "Control in port A's assignable expression destination.", "Expr A Depth" },
        { 2, expressionDestinationB, expressionAmountB, "Control in port B's assignable expression destination.", "Expr B Depth" },
    };
    for (int i = 0; i < numRows; ++i)
    {
        const auto& row = table[i];
        rows[(size_t) i] = std::make_unique<DestinationTrack> (&processor, preset.getDisplayName (row.destination), preset, row.sourceType,
                                                               row.tooltip, true, 0.25f);
        addAndMakeVisible (*rows[(size_t) i]);
        rows[(size_t) i]->setParameterIds (row.depth, row.destination);
        slots[(size_t) i] = storageIndexOfRow (row.depthRow);
    }
    addMouseListener (this, true);
    startTimer (33);
}

// Stops the callbacks before the rows they use are destroyed.
ModulationPanel::~ModulationPanel()
{
    stopTimer();
    removeMouseListener (this);
}

// Updates the live modulation on each depth knob, then lowers its highlight by one step.
void ModulationPanel::timerCallback()
{
    auto& table = processor.getPrivateDataValues();
    for (int i = 0; i < numRows; ++i)
        showModulation (rows[(size_t) i]->getDepthKnob(), table, slots[(size_t) i]);
    for (auto& row : rows)
        row->getDepthKnob().decayHighlight (highlightFadeStep);
}

void ModulationPanel::resized()
{
    const int w = std::max (0, getWidth() - 16), h = std::max (0, getHeight() - 16);
    // Six rows with five gaps of 4 fill 6 * pitch - 4 pixels, hence the added 4. A panel 240 high
    // gives h = 224 and a pitch of 38, so the first five rows are 34 high and the last, computed
    // from what remains, is 30.
    const int pitch = (h + 4) / 6;
    for (int i = 0; i < numRows - 1; ++i)
        rows[(size_t) i]->setBounds (8, 8 + i * pitch, w, std::max (0, pitch - 4));
    rows[numRows - 1]->setBounds (8, 8 + 5 * pitch, w, std::max (0, h - 5 * pitch - 4));
}
} // namespace Ardelon
