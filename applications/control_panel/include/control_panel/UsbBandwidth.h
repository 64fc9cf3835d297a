#pragma once
// The USB bandwidth panel: a 20-slot bar with input and output markers, a status light and sentence,
// and the Apply/Discard area that slides in while the working settings differ from the driver's.
#include "control_panel/SpringMassAnimator.h"
#include "control_panel/TandemlinkDevice.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Sliders.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class BandwidthMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x200b1001,
        markerBoxColourId = 0x200b1002,
        markerTextColourId = 0x200b1003,
        overLimitColourId = 0x200b1004,
        slotUsedColourId = 0x200b1005,
        slotFreeColourId = 0x200b1006
    };

    BandwidthMeter();

    /** Recomputes the units and moves the markers; called after the inputs change and on resize. */
    void resized() override;
    void paint (juce::Graphics&) override;

    /** 3 over a limit, 1 at 19 or 20 units, 0 at 18 or less. */
    int getLevel() const;

    /** The colour of slot i as paint draws it (one of the ColourIds). */
    int slotColourId (int slot) const;
    int inputEnd() const;
    int outputEnd() const;

    const int slotCount = 20, totalLimit = 20, inputLimit = 18, outputLimit = 18;
    int inputBytes = 2, outputBytes = 2;
    int inputChannels = 0, outputChannels = 0;
    int inputUsed = 0, outputUsed = 0;
    int inputUnits = 0, outputUnits = 0;
    int slotWidth = 8;
    float inputMarker = 0.0f, outputMarker = 0.0f;
    SpringMassAnimator inputAnimator, outputAnimator;

private:
    juce::Colour colourFor (int id) const;
    void computeUnits();
};

class UsbBandwidth : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int slideDistance = 388;

    explicit UsbBandwidth (std::weak_ptr<TandemlinkDevice> device);
    ~UsbBandwidth() override;

    void update();
    void buttonClicked (juce::Button*) override;
    void resized() override;

    std::weak_ptr<TandemlinkDevice> device;
    SmallLabel titleLabel { "USB BANDWIDTH" };
    Led statusLed;
    SmallLabel statusLabel { "This configuration should work on most systems." };
    BandwidthMeter meter;
    ActionButton applyButton { "Apply" };
    ActionButton discardButton { "Discard" };
    SpringMassAnimator slider;
    juce::Rectangle<int> statusBounds, meterBounds;

private:
    void placeArea (float v);
    bool areaShown = true; // where the last slide goes
};
