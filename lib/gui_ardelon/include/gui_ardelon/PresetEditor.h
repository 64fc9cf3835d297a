#pragma once
// The "Preset Editor" tab: the preset strip on top and the six sections that edit the current preset.

#include "gui_ardelon/PresetNamePanel.h"
#include "gui_machine/StaticPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Ardelon
{
class ArdelonAudioProcessor;
class CharacterPanel;
class EnvelopeFollowerPanel;
class EqualizerPanel;
class FilterPanel;
class LFOPanel;
class ModulationPanel;
class WaveformPanel;

class PresetEditor : public juce::Component
{
public:
    explicit PresetEditor (ArdelonAudioProcessor& processor);
    ~PresetEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    PresetNamePanel& getPresetNamePanel() const { return *namePanel; }
    CharacterPanel& getCharacterPanel() const { return *character; }
    FilterPanel& getFilterPanel() const { return *filter; }
    EqualizerPanel& getEqualizerPanel() const { return *equalizer; }
    WaveformPanel& getWaveformPanel() const { return *waveform; }
    EnvelopeFollowerPanel& getEnvelopeFollowerPanel() const { return *follower; }
    LFOPanel& getLfoPanel() const { return *lfo; }
    ModulationPanel& getModulationPanel() const { return *more; }

private:
    // Declared before the sections, so that the sections go first.
    std::unique_ptr<PresetNamePanel> namePanel;

public:
    Zandorix::StaticPanel characterSection, waveformSection, filterSection, equalizerSection, followerSection;
    Zandorix::StaticTabSet modulators;

private:
    // Owned by their sections.
    CharacterPanel* character = nullptr;
    FilterPanel* filter = nullptr;
    EqualizerPanel* equalizer = nullptr;
    WaveformPanel* waveform = nullptr;
    EnvelopeFollowerPanel* follower = nullptr;
    LFOPanel* lfo = nullptr;
    ModulationPanel* more = nullptr;
};
} // namespace Ardelon
