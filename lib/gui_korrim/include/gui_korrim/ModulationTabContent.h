/*
 * Edits four modulation slots of one track's sound, each a destination box beside a depth knob.
 * Stored depths arrive through onDataChanged and knob turns leave through knobValueChanged, so the
 * two must apply opposite conversions: depth -128 is stored as 0, 0 as 32768 and 127 as 65280.
 */
#pragma once

#include "gui_korrim/DestinationBox.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "machine_data/MachineDataListener.h"

#include <array>
#include <memory>

namespace Korrim
{
class KorrimAudioProcessor;
class Sound;

/** "VELOCITY" or "AFTERTOUCH" of a track: four slots, each a destination and a depth -128..127 stored as
    (v + 128) << 8. */
class ModulationTabContent : public zandorix::Panel,
                             public MachineDataObject::Listener<int, MachineDataObject>,
                             public BaseKnob::Listener,
                             public juce::Timer
{
public:
    // Sizes all the arrays below, which run in parallel: one index means the same slot in each.
    static constexpr int numSlots = 4;

    ModulationTabContent (KorrimAudioProcessor& processor, const juce::String& title, Sound* sound);
    ~ModulationTabContent() override;

    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    // JUCE runs timer callbacks on the message thread, so components may be touched here.
    void timerCallback() override;

    std::array<std::unique_ptr<SmallLabel>, numSlots> destinationLabels, depthLabels;
    std::array<std::unique_ptr<DuodirectionalKnob>, numSlots> depthKnobs;
    std::array<std::unique_ptr<DestinationBox>, numSlots> destinations;
    std::array<juce::Identifier, numSlots> depthIds;
};
} // namespace Korrim
