#pragma once
// The kit tab's "COMPRESSOR (MASTER)": the master compressor's knobs, its transfer curve (whose threshold
// can be dragged), the sidechain source and filter, and the gain reduction the instrument reports.

#include "gui_brenvik/ModulationPopupMenu.h"
#include "gui_brenvik/ParameterRightClick.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/DistKneeGraphs.h"
#include "gui_shared/graphs/FilterGraph.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <cstdint>

namespace Brenvik
{
class BrenvikAudioProcessor;

namespace CompressorTexts
{
/** Ratio of step 0..7 (1.5 .. 20); the nearest step for others. */
double ratio (int step);
/** "1.5", "2", ... "20". */
juce::String ratioText (double step);
/** Make-up gain of step 0..127 in dB, i × 24 / 127 rounded half up to a tenth; the nearest step for others. */
double makeupGain (int step);
/** "0 dB", "0.2 dB", ... "24 dB". */
juce::String makeupGainText (double step);
/** The band the sidechain filter passes, {lower edge, width}, for the bipolar filter value -64..63. */
std::pair<int, int> sidechainBand (int bipolar);
} // namespace CompressorTexts

/** The gain reduction as a bar that grows downwards from the top. */
class ReductionIndicatorComponent : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    ReductionIndicatorComponent() { hue = 9; }

    /** The share of the meter a reduction fills: value / 29000, at most 1. */
    static float levelFor (std::int16_t reduction) noexcept;
    /** The bar's height for the level at this height (never negative). */
    int barHeight() const noexcept;

    void paint (juce::Graphics&) override;

    float level = 0.0f;
};

class CompressorPanel : public zandorix::Panel,
                        public MachineDataObject::Listener<int, MachineDataObject>,
                        public BaseKnob::Listener,
                        public SafeChangeListener,
                        public juce::Timer,
                        public juce::ComboBox::Listener
{
public:
    static constexpr int numSources = 9;

    CompressorPanel (BrenvikAudioProcessor& processor, MachineDataObject* dataObject, int menuTrack);
    ~CompressorPanel() override;

    void setParameterIds (const juce::Identifier& threshold, const juce::Identifier& makeupGain, const juce::Identifier& dryWet,
                          const juce::Identifier& ratio, const juce::Identifier& sidechainSource, const juce::Identifier& sidechainFilter,
                          const juce::Identifier& attack, const juce::Identifier& release, const juce::Identifier& level);

    std::vector<RightClickTarget> rightClickOrder();

    /** The meter's part of a tick: repaints the meter only when the level changed. */
    void showGainReduction (std::int16_t reduction);

    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback() override;

    /** Where the "SIDECHAIN FILTER" heading is drawn. */
    juce::Rectangle<int> headingBox() const;

    BrenvikAudioProcessor& processor;
    MachineDataObject* const fxObject;
    ModulationPopupMenu modulationMenu;
    SmallLabel attackLabel { "Attack" }, releaseLabel { "Release" }, makeupLabel { "Make-up Gain" }, dryWetLabel { "Dry/Wet" },
        ratioLabel { "Ratio" }, sourceLabel { "Source" }, frequencyLabel { "Frequency" }, levelLabel { "Pattern Vol" },
        thresholdLabel { "Threshold" };
    UnidirectionalKnob threshold { "Threshold" }, attack { "Attack" }, release { "Release" };
    ListKnob ratio, makeupGain;
    UnidirectionalKnob dryWet { "Dry/Wet" }, level { "Pattern Vol" };
    DuodirectionalKnob frequency { "Frequency" };
    juce::ComboBox source;
    juce::Identifier thresholdId, makeupGainId, dryWetId, ratioId, sourceId, filterId, attackId, releaseId, levelId;
    KneeGraph kneeGraph;
    BPFilter bandGraph;
    ReductionIndicatorComponent meter;
    /** The page's right click: the control under the mouse opens its parameter's menu. */
    ParameterRightClick rightClick;

private:
    void showSidechainBand (int bipolar);
};
} // namespace Brenvik
