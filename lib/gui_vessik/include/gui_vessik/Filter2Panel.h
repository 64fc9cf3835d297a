/*
 * Joins one set of parameter identifiers to a type row, four knobs and a response graph. Stored
 * values come in through onDataChanged, knob edits through knobValueChanged, and changes announced
 * by a broadcaster through sourceUpdated.
 */
#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_shared/ValueSelectors.h"
#include "gui_shared/graphs/MultimodeFilterComponent.h"
#include "gui_synth/SynthKnobs.h"
#include "gui_vessik/SoundPage.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{
// A forward declaration is enough here, because Sound appears only as a reference.
class Sound;

/** A track's second filter, the two-pole multimode: type, frequency (raw), resonance, envelope depth
    and keytrack, with a response graph whose handle sets frequency and resonance. */
class Filter2Panel : public SoundPage, public BaseKnob::Listener, public SafeChangeListener, public juce::Timer
{
public:
    static constexpr int menuMask = 0x3e00;

    Filter2Panel (VessikAudioProcessor& processor, Sound& sound);
    ~Filter2Panel() override;

    /** Resonance, frequency, envelope depth, keytrack, type. */
    void setParameterIds (const juce::Identifier& resonance, const juce::Identifier& frequency, const juce::Identifier& envDepth,
                          const juce::Identifier& keytrack, const juce::Identifier& type);

    void onDataChanged (MachineDataObject*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    // Shared by every broadcaster the panel listens to, so the argument is what tells the sources
    // apart.
    void sourceUpdated (SafeChangeBroadcaster&) override;
    // Runs on the message thread, as juce::Timer callbacks do, and only while the timer is
    // started.
    void timerCallback() override { fadeHighlights(); }
    void resized() override;

    std::vector<RightClickTarget> rightClickTargets() const override;
    juce::Rectangle<int> backdropArea() const override;

    zandorix::SelectFilterType typeRow { { 0, 1, 2, 3, 4, 5, 6 } };
    zandorix::MultimodeFilterComponent graph;
    UniHighResKnob frequencyKnob { "Frequency" };
    UnidirectionalKnob resonanceKnob { "Resonance" };
    DuodirectionalKnob envDepthKnob { "Env. Depth" };
    DuodirectionalKnob keytrackKnob { "Keytrack" };
    SmallLabel frequencyCaption { "Frequency" }, resonanceCaption { "Resonance" }, envDepthCaption { "Env. Depth" },
        keytrackCaption { "Keytrack" };

    // Null until assigned. All share one type, so swapping two arguments of setParameterIds still
    // compiles but binds the wrong parameters.
    juce::Identifier resonanceId, frequencyId, envDepthId, keytrackId, typeId;
};
} // namespace Vessik
