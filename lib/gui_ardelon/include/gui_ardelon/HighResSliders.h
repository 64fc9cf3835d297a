#pragma once
// Titled vertical sliders over the fine 0 .. 32766 value (8 fractional bits), the second with a level
// meter as its track and a band that shows the modulation range.

#include "gui_machine/HasHue.h"
#include "gui_machine/PlainLevelMeter.h"
#include "gui_machine/Sliders.h"

#include <memory>

namespace Ardelon
{
/** A new vertical meter with its bar, the peak label centred at the top. */
std::shared_ptr<PlainVerticalLevelMeter> makePlainVerticalLevelMeter();

class VerticalHighResSlider : public VerticalSlider, public juce::Slider::Listener
{
public:
    static constexpr int maximumFine = 32766;

    explicit VerticalHighResSlider (juce::String title, std::unique_ptr<ExtendedSlider> inner = nullptr);
    ~VerticalHighResSlider() override;

    void setValue (int fineValue, juce::NotificationType notification) override;
    void showValueText (int fineValue, juce::NotificationType notification);

    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;
};

class VerticalHighResMeterSlider : public VerticalHighResSlider
{
public:
    class MeterSlider : public VerticalSlider::ExtendedSlider
    {
    public:
        MeterSlider();

        void paint (juce::Graphics&) override;
        void paintOverChildren (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void setHue (int newHue) override;

        /** The handle's centre line for the current value. */
        float handleY() const;
        /** The modulation band above the handle (empty while both ends are 0). */
        juce::Rectangle<float> modulationBand() const;

        float modulationLow = 0.0f, modulationHigh = 0.0f;
        std::shared_ptr<PlainVerticalLevelMeter> meter;
        float handleSize = 1.0f;
        float trackWidth = 6.0f;
        juce::Path handlePath;
        juce::Colour handleColour;
        juce::PathStrokeType handleStroke { 1.0f };
    };

    explicit VerticalHighResMeterSlider (juce::String title);

    /** The meter inside the meter slider; empty when the inner slider is not one. */
    std::weak_ptr<PlainVerticalLevelMeter> getMeter() const;
    MeterSlider* getMeterSlider() const { return dynamic_cast<MeterSlider*> (slider.get()); }
    /** Writes the band's ends and repaints the slider when either changed. */
    void setModulationRange (float low, float high);
};
} // namespace Ardelon
