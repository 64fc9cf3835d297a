#pragma once

#include "gui_machine/FontButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class SynthAudioProcessor;

/** Which hardware channel carries each sidechain input channel (AudioInputRouting1..8). */
class PluginRoutingComponent : public zandorix::Panel,
                               public juce::Button::Listener,
                               public SafeChangeListener,
                               public juce::ComboBox::Listener
{
public:
    static constexpr int disabledId = 99;
    static constexpr int firstChannelId = 100;
    static constexpr int closeResult = 1234;
    static constexpr int numInputs = 8;

    PluginRoutingComponent (SynthAudioProcessor& processor, std::unique_ptr<juce::Button> closeButton);
    ~PluginRoutingComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Button& getCloseButton() noexcept { return *closeButton; }

private:
    void updateSelector (int input);

    SynthAudioProcessor& processor;

public:
    PanelHeadingLabel heading { "Input Routing" };
    std::array<SmallLabel, 4> pairLabels;
    std::array<juce::ComboBox, numInputs> selectors;

private:
    std::unique_ptr<juce::Button> closeButton;
};

/** The header button that opens the sidechain routing over itself. */
class SidechainBtn : public FontButton
{
public:
    explicit SidechainBtn (SynthAudioProcessor& processor);

    void clicked() override;

    /** The overlay's screen bounds for a button at screen position (x, y) under a parent scale s. */
    static juce::Rectangle<int> overlayBounds (juce::Point<int> buttonTopLeft, float scale);

private:
    SynthAudioProcessor& processor;
};
