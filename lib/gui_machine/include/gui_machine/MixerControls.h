#pragma once
// The level, pan and mute controls of a mixer strip.

#include <juce_gui_basics/juce_gui_basics.h>

/** Level fader 0..127; a double click or an Alt-click sets 100. */
class VolumeSlider : public juce::Slider
{
public:
    VolumeSlider();
    void paint (juce::Graphics&) override;
};

/** Pan -64..63; a double click or an Alt-click sets 0. */
class PanSlider : public juce::Slider
{
public:
    PanSlider();
    void paint (juce::Graphics&) override;
    juce::Colour background { 0xff252525 };
};

class MuteButton : public juce::Button
{
public:
    MuteButton();
    void paintButton (juce::Graphics&, bool, bool) override;
    juce::Colour onColour { 0xffdf575e };
};

/** Fills a mixer toggle in its on colour (or the off fill) and writes its text centred. */
void paintMixerToggle (juce::Graphics& g, juce::Button& button, juce::Colour on);
