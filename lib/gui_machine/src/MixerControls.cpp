/*
 * Draws the mixer's flat volume and pan sliders and its mute button. The sliders keep their value
 * in juce::Slider and work out handle positions from it at each paint, while the button leaves its
 * drawing to paintMixerToggle, which other toggles can share by passing their own colour.
 */
#include "gui_machine/MixerControls.h"

VolumeSlider::VolumeSlider() : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
    setOpaque (true);
    setRange (0.0, 127.0, 1.0);
    setDoubleClickReturnValue (true, 100.0, juce::ModifierKeys::altModifier);
}

void VolumeSlider::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
    // The 12 px handle is taken off the travel so that it stays inside the slider: at height 112,
    // value 127 gives y = 0 and value 0 gives y = 100.
    const int y = juce::roundToInt ((1.0 - getValue() / 127.0) * (getHeight() - 12));
    g.setColour (juce::Colour (0xff646464));
    g.fillRect (0, y, getWidth(), juce::jmax (0, getHeight() - y));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillRect (0, y, getWidth(), 12);
}

PanSlider::PanSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox)
{
    setOpaque (true);
    setRange (-64.0, 63.0, 1.0);
    setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
}

void PanSlider::paint (juce::Graphics& g)
{
    const float half = getWidth() / 2.0f;
    const int trackHeight = juce::jmax (0, getHeight() - 8);
    const double v = getValue();
    g.fillAll (background);
    g.setColour (juce::Colour (0xff2b2b2b));
    g.fillRect (0, 8, getWidth(), trackHeight);
    int handle = 0;
    g.setColour (juce::Colour (0xff626262));
    // Each side is scaled by its own limit, 63 or -64, so both ends of the uneven range reach the
    // edge.
    if (v > 0)
    {
        g.fillRect (juce::roundToInt (half), 8, juce::roundToInt (half * v / 63.0), trackHeight);
        handle = juce::roundToInt ((half - 4) * v / 63.0 + half);
    }
    else if (v < 0)
    {
        // At width 108, half is 54: v = -32 gives e = 0.5 * 50 = 25, and v = -64 puts the handle
        // at 0.
        const double e = (1.0 - v / -64.0) * (half - 4);
        g.fillRect (juce::roundToInt (e), 8, juce::roundToInt (half - e), trackHeight);
        handle = juce::roundToInt (e);
    }
    else
    {
        handle = juce::roundToInt (half - 2);
    }
    g.setColour (juce::Colour (0xfff0f0f0));
    g.fillRect (handle, 8, 4, trackHeight);
    g.setColour (juce::Colour (0xff603134));
    g.fillRect (0, 0, getWidth(), 2);
    g.setColour (juce::Colour (0xffdf575e));
    g.fillRect (handle, 0, 4, 2);
}

MuteButton::MuteButton() : juce::Button ("M")
{
    setButtonText ("M");
    setOpaque (true);
    setClickingTogglesState (true);
}

void MuteButton::paintButton (juce::Graphics& g, bool, bool) { paintMixerToggle (g, *this, onColour); }

void paintMixerToggle (juce::Graphics& g, juce::Button& b, juce::Colour on)
{
    g.fillAll (b.getToggleState() ? on : juce::Colour (0xff404040));
    g.setColour (juce::Colour (0xfff0f0f0));
    g.drawText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centred, true);
}
