#pragma once
// The preset's envelope follower section: the band-pass in front of the follower (base and width, as
// a draggable graph), attack, release, input gain and mode (one preset value), trigger level with the
// follower's input meter, a trigger lamp, and the first destination with its depth.

#include "gui_ardelon/ArdelonKnobs.h"
#include "gui_ardelon/DestinationTrack.h"
#include "gui_ardelon/HighResSliders.h"
#include "gui_ardelon/ModulationPopupMenu.h"

#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/Sliders.h"
#include "gui_shared/graphs/FilterGraph.h"

#include "machine_data/MachineDataListener.h"
#include "plugin_base/Ardelon/ArdelonAudioProcessor.h"
#include "plugin_base/SamplePublisher.h"

#include <atomic>
#include <functional>
#include <memory>

namespace Ardelon
{
class EnvelopeFollowerPanel : public zandorix::Panel,
                              public MachineDataObject::Listener<int, MachineDataObject>,
                              public BaseKnob::Listener,
                              public juce::Slider::Listener,
                              public SafeChangeListener,
                              public juce::Timer,
                              public juce::ComboBox::Listener
{
public:
    static constexpr int numModes = 3;
    static constexpr int gainsPerMode = 42;
    static constexpr int ledLitState = 4;
    static constexpr juce::int64 ledHoldMs = 100;

    /** Marks that a trigger block arrived (the publisher's thread); the timer takes the mark. */
    class EnvTriggerSubscriber : public SampleSubscriberIfc
    {
    public:
        void receiveSamples (const float* samples, int count) override;
        /** Takes and clears the mark. */
        bool takeTriggered() noexcept { return triggered.exchange (0) != 0; }

        std::atomic<std::uint8_t> triggered { 0 };
        juce::int64 lastTriggerNs = 0;
    };

    /** Mode and input gain as the one preset value packs them: shown value = mode x 42 + gain. */
    struct FollowerState
    {
        int mode = 0;
        int gain = 0;
        int packed() const noexcept { return mode * gainsPerMode + gain; }
    };

    /** Steady-clock nanoseconds; tests inject their own. */
    using Clock = std::function<juce::int64()>;

    EnvelopeFollowerPanel (ArdelonAudioProcessor& processor, MachineDataObject& presetObject);
    ~EnvelopeFollowerPanel() override;

    void setParameterIds (const juce::Identifier& base, const juce::Identifier& width, const juce::Identifier& attack,
                          const juce::Identifier& release, const juce::Identifier& threshold, const juce::Identifier& depth,
                          const juce::Identifier& destination, const juce::Identifier& mode);
    const FollowerState& getFollowerState() const noexcept { return state; }
    std::shared_ptr<EnvTriggerSubscriber> getTriggerSubscriber() const { return trigger; }

    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw) override;
    void knobValueChanged (BaseKnob& knob, double value) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sourceUpdated (SafeChangeBroadcaster& source) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    SmallLabel heading { "Base/Width Filter" }, baseLabel { "Base" }, widthLabel { "Width" }, attackLabel { "Attack" },
        releaseLabel { "Release" }, gainLabel { "Input Gain" }, destinationLabel { "Destination" }, depthLabel { "Depth" },
        modeLabel { "Follower Mode" };
    TextBoxSlider base { std::function<juce::String (double)> {} }, width { std::function<juce::String (double)> {} };
    ModulationSlider baseModulation, widthModulation;
    UnidirectionalKnob attack { "Attack" }, release { "Release" };
    VerticalHighResMeterSlider triggerLevel { "Trigger Level" };
    ListKnob gain { "Gain", gainsPerMode - 1, std::function<juce::String (double)> {} };
    ::Led led;
    ArdelonBidirectionalHighResKnob depth { "Depth" };
    juce::ComboBox modeBox;
    std::unique_ptr<BPFilter> graph;
    std::unique_ptr<DestinationTrack> destination;
    Clock clock;

private:
    void showFollowerMode();
    void writeMode();

    ArdelonAudioProcessor& processor;
    MachineDataObject& preset;
    ModulationPopupMenu menu;
    juce::Identifier baseId, widthId, attackId, releaseId, thresholdId, modeId, depthId;
    FollowerState state;
    std::shared_ptr<EnvTriggerSubscriber> trigger = std::make_shared<EnvTriggerSubscriber>();
    std::shared_ptr<PlainVerticalLevelMeter> meter;
    const int baseSlot, widthSlot, attackSlot, releaseSlot, thresholdSlot, depthSlot;
};
} // namespace Ardelon
