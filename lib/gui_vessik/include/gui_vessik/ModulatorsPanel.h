#pragma once

#include "gui_machine/HouseButtons.h"
#include "gui_vessik/ModulationContents.h"

#include <array>

namespace Vessik
{
class VessikAudioProcessor;

/** The effects' five controller sources: a button per source and a viewport showing that source's rows. */
class ModulatorsPanel : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int hue = 10;
    static constexpr int contentWidth = 264, contentHeight = 188;

    explicit ModulatorsPanel (VessikAudioProcessor& processor);
    ~ModulatorsPanel() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;

    /** The contents in button order: velocity, aftertouch, mod wheel, pitch bend, breath. */
    std::array<FxModulationTabContent*, 5> contents();

    juce::Viewport contentViewport;
    FxModulationTabContent velocityContent, aftertouchContent, modWheelContent, pitchBendContent, breathContent;
    std::array<ColorfulActionButton, 5> sourceButtons {
        { { "Velocity" }, { "Aftertouch" }, { "Mod Wheel" }, { "Pitch Bend" }, { "Breath" } }
    };
};
} // namespace Vessik
