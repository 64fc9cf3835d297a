#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "plugin_base/SamplePublisher.h"

/** The peak level of one published audio channel as a thin bar with a falling hold line, and optionally the
    highest level so far in dB. The publisher's thread only records the block peak; a timer on the message
    thread moves the bar. */
class PlainLevelMeter : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::Timer,
                        public SampleSubscriberIfc,
                        public HasHue
{
public:
    /** The bar; a child of its own so that only it repaints at the timer rate. */
    class MeterBase : public juce::Component
    {
    public:
        explicit MeterBase (PlainLevelMeter& owner);
        void paint (juce::Graphics&) override;

        PlainLevelMeter& owner;
        bool showPeakHold = true;
        bool fromTop = false;
        float level = 0.0f;    ///< pixels along the bar
        float peakHold = 0.0f; ///< pixels along the bar

    protected:
        /** The bar colour for the current hold line. */
        juce::Colour barColourNow() const;
    };

    /** Steady-clock nanoseconds; tests inject their own. */
    using Clock = std::function<juce::int64()>;

    ~PlainLevelMeter() override;

    void startMeterTimer();
    void parentHierarchyChanged() override;

    void receiveSamples (const float* samples, int count) override;

    void timerCallback() override;
    void setPeakText (float db);
    void colourChanged() override;

    static juce::int64 steadyNanoseconds();

    int refreshRate = 30;
    bool dbScale = false;
    bool showPeakLabel = false;
    int barThickness = 4;
    juce::Colour backgroundColour, barColour, clipColour, warningColour;
    int length = 1;
    std::atomic<float> pendingPeak { 0.0f };
    float maxDb = 0.0f, minDb = -70.0f, warningDb = -3.0f;
    float peakDb = -std::numeric_limits<float>::infinity();
    SmallLabel peakLabel;
    std::unique_ptr<MeterBase> meter;
    juce::int64 lastPeakTime = 0;
    Clock clock = steadyNanoseconds;

protected:
    /** The meter takes a bar made for it by `makeBar`. */
    explicit PlainLevelMeter (const std::function<std::unique_ptr<MeterBase> (PlainLevelMeter&)>& makeBar);
};

/** A meter whose bar rises from the bottom. */
class PlainVerticalLevelMeter : public PlainLevelMeter
{
public:
    class Meter : public MeterBase
    {
    public:
        using MeterBase::MeterBase;
        void paint (juce::Graphics&) override;
    };

    PlainVerticalLevelMeter();
    void resized() override;
};

/** A meter whose bar grows from left to right. */
class PlainHorizontalLevelMeter : public PlainLevelMeter
{
public:
    class Meter : public MeterBase
    {
    public:
        using MeterBase::MeterBase;
        void paint (juce::Graphics&) override;
    };

    PlainHorizontalLevelMeter();
    void resized() override;
};
