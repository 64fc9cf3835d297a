#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/Sliders.h"

namespace Faltrum
{

/** A number drawn as centred text on the hue's darkest shade, changed by dragging. */
class FLIncDecSlider : public TextBoxSlider
{
public:
    FLIncDecSlider();
    ~FLIncDecSlider() override;

    void paint (juce::Graphics&) override;
};

/** A thin vertical level bar, 0..127, double-click 100. */
class FLVolumeLinearBar : public juce::Slider, public HasHue
{
public:
    FLVolumeLinearBar();
    ~FLVolumeLinearBar() override;

    /** The 8-pixel strip the bar is drawn in. */
    juce::Rectangle<int> strip();
    void paint (juce::Graphics&) override;
};

/** A thin horizontal bar for a value with a centre, -64..63, double-click 0; right presses are left to the owner. */
class MixHorizontalSlider : public juce::Slider, public HasHue
{
public:
    MixHorizontalSlider();
    ~MixHorizontalSlider() override;

    juce::Rectangle<int> strip();
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
};

} // namespace Faltrum
