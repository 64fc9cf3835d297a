/*
 * Paints three slider variants in shades looked up by hue from the shared look and feel: a box
 * that shows its value as text, a vertical volume bar and a horizontal bar filled outwards from
 * its centre. The paint methods return without drawing when that look and feel isn't found. The
 * two bars get their geometry from strip(), which starts from the layout rectangle JUCE's slider
 * also uses, so the fill stays lined up with the mouse.
 */
#include "gui_faltrum/SliderVariants.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Faltrum
{

FLIncDecSlider::FLIncDecSlider() : TextBoxSlider (std::function<juce::String (double)> {})
{
    setDoubleClickReturnValue (false, 0.0);
    setOpaque (true);
}

FLIncDecSlider::~FLIncDecSlider() = default;

void FLIncDecSlider::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    g.fillAll (shades.darkest);
    const bool enabled = isEnabled();
    g.setColour (enabled ? shades.bright : shades.dark);
    if (!enabled && disabledText.isNotEmpty())
    {
        g.drawText (disabledText, getLocalBounds(), juce::Justification::centred, true);
        return;
    }
    auto text = getTextFromValue (getValue());
    // The plus sign is added just for ranges that reach below zero: 5 in a range of -10 to 10
    // reads +5, and 0 reads +0.
    if (getMinimum() < 0.0 && getValue() >= 0.0)
        text = "+" + text;
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
FLVolumeLinearBar::FLVolumeLinearBar() : juce::Slider (LinearBarVertical, NoTextBox)
{
    setRange (0.0, 127.0, 1.0);
    setDoubleClickReturnValue (true, 100.0);
    setScrollWheelEnabled (false);
    setOpaque (true);
}

FLVolumeLinearBar::~FLVolumeLinearBar() = default;

juce::Rectangle<int> FLVolumeLinearBar::strip()
{
    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    // Centres a strip 8 pixels wide: in an area 30 wide it starts 11 pixels in.
    return { area.getX() + (area.getWidth() - 8) / 2, area.getY(), 8, area.getHeight() };
}

void FLVolumeLinearBar::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const auto s = strip();
    g.fillAll (shades.darkest);
    g.setColour (shades.dark);
    g.fillRect (s);

    const double range = getMaximum() - getMinimum();
    // An empty range counts as fraction 0, which avoids a division by zero.
    const double fraction = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // Measured from the strip's top, so that the full value fills exactly the strip.
    const int t = s.getY() + juce::roundToInt ((1.0 - fraction) * s.getHeight());
    g.setColour (shades.bright);
    if (getMinimum() < 0.0)
    {
        // The fill lies between the middle and the value, on either side, so the smaller y is its
        // top and the height can't go negative.
        const int middle = s.getY() + s.getHeight() / 2;
        g.fillRect (s.getX(), juce::jmin (middle, t), 8, std::abs (middle - t));
    }
    else
        g.fillRect (s.getX(), t, 8, s.getBottom() - t);
}

//==============================================================================
MixHorizontalSlider::MixHorizontalSlider() : juce::Slider (LinearBar, NoTextBox)
{
    setRange (-64.0, 63.0, 1.0);
    setDoubleClickReturnValue (true, 0.0);
    setScrollWheelEnabled (false);
    setRepaintsOnMouseActivity (false);
    setOpaque (true);
}

MixHorizontalSlider::~MixHorizontalSlider() = default;

juce::Rectangle<int> MixHorizontalSlider::strip()
{
    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds;
    return { area.getX(), area.getY() + (area.getHeight() - 8) / 2, area.getWidth(), 8 };
}

void MixHorizontalSlider::mouseDown (const juce::MouseEvent& e)
{
    // A popup-menu click stops here, before the base class can start a drag or change the value.
    if (e.mods.isPopupMenu())
        return;
    juce::Slider::mouseDown (e);
}

void MixHorizontalSlider::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const auto s = strip();
    g.fillAll (shades.darkest);
    g.setColour (shades.dark);
    g.fillRect (s);

    const double range = getMaximum() - getMinimum();
    const double fraction = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // On a strip 127 wide at x 0, value 0 gives 64 / 127 of the width, so p is 64 while m is 63
    // and a one pixel mark remains.
    const int p = s.getX() + juce::roundToInt (fraction * s.getWidth());
    const int m = s.getX() + s.getWidth() / 2;
    g.setColour (shades.bright);
    g.fillRect (juce::jmin (p, m), s.getY(), std::abs (m - p), 8);
}

} // namespace Faltrum
