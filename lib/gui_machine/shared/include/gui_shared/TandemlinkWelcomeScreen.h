#pragma once

#include "gui_machine/Labels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class CommonAudioProcessor;

/** The translucent first-start overlay of the plug-in: how the product is meant to be used in a DAW,
    until the user ticks "I've read this". */
class TandemlinkWelcomeScreen : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int blockWidth = 900;
    static constexpr int blockHeight = 418;

    class ContinueButton : public juce::Button
    {
    public:
        ContinueButton() : juce::Button ("Continue") {}
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    explicit TandemlinkWelcomeScreen (CommonAudioProcessor& processor);
    ~TandemlinkWelcomeScreen() override;

    /** Whether an editor shows the screen: only a plug-in, only while ShowWelcomeScreen is on. An editor
        that shows none writes false to IsShowingWelcomeScreen. */
    static bool shouldShow (CommonAudioProcessor& processor);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    SmallLabel title, welcomeLine, deviceLine, bullets, body;
    ContinueButton continueButton;
    juce::ToggleButton readToggle { "I've read this" };

private:
    CommonAudioProcessor& processor;
};
