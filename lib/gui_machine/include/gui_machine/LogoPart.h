#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The header logo of the device editors: the logo drawable in a 38-pixel strip, "Tandemlink " in
    an 80-pixel strip and "/ <model>" in the rest, both in the given colour. */
class LogoPart : public juce::Component
{
public:
    static constexpr int logoWidth = 38;
    static constexpr int nameWidth = 80;

    LogoPart (std::unique_ptr<juce::Drawable> logo, juce::Colour colour, const juce::String& modelName);
    ~LogoPart() override;

    void paint (juce::Graphics&) override;

    /** The three strips for a width: logo, "Tandemlink " and model name (each as wide as there is room). */
    struct Strips
    {
        juce::Rectangle<int> logo, name, model;
    };
    static Strips layout (int width, int height);

private:
    std::unique_ptr<juce::Drawable> logo;
    juce::Colour colour;
    juce::String modelName;
};
