#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

namespace Faltrum
{

/** The vertical level fader of the mixer strips: whole units 0..127, or the raw 8.8 level 0..32512 with two
    decimals. It has no text box of its own and ignores the mouse wheel. */
class FLVolumeSlider : public juce::Slider, public HasHue
{
public:
    static constexpr int columnWidth = 12;

    explicit FLVolumeSlider (bool highResolution);
    ~FLVolumeSlider() override;

    bool isHighResolution() const noexcept { return highResolution; }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    void paint (juce::Graphics&) override;

private:
    const bool highResolution;
};

} // namespace Faltrum
