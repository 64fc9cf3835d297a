#pragma once
// The voice allocation page's "Layer" control: which of the other tracks play along with the active one, a
// 4-bit track mask chosen from a menu of 2 x 2 track grids.

#include <array>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "faltrum_model/Kit.h"
#include "machine_data/MachineDataListener.h"

namespace Faltrum
{
class FaltrumAudioProcessor;

/** A 2 x 2 grid of the four tracks (bit 0 track 1 top left ... bit 3 track 4 bottom right), filled for set bits. */
class LayerOption : public juce::PopupMenu::CustomComponent
{
public:
    static constexpr juce::uint32 cellColour = 0xffc8c8c8;

    explicit LayerOption (int mask);

    void setMask (int newMask) { mask = (juce::uint8) newMask; }
    int getMask() const noexcept { return mask; }

    /** The cell of a track bit 0..3 for a component of that size. */
    static juce::Rectangle<int> cellBounds (int bit, int width, int height);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

private:
    juce::uint8 mask = 0;
};

class LayerCombo : public juce::Button, public MachineDataObject::Listener<int, Kit>
{
public:
    explicit LayerCombo (FaltrumAudioProcessor& processor);
    ~LayerCombo() override;

    /** The masks offered for track 0..3: the subsets of the other three tracks, fewest first. */
    static std::vector<int> optionsFor (int track);

    /** Watches this identifier only: the one before is forgotten with its cached value. */
    void setParameterId (const juce::Identifier& id);
    juce::Identifier getParameterId() const;

    void setLayerMask (int mask);
    void onDataChanged (Kit*, const juce::Identifier&, int) override;

    void clicked() override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    void resized() override;

    LayerOption face { 0 };
    std::array<std::vector<int>, 4> options;
    juce::PopupMenu menu;
    int track = 0;
    bool menuOpen = false;

private:
    void rebuildMenu();

    juce::String parameterId;
    mutable juce::CriticalSection idLock;
};

} // namespace Faltrum
