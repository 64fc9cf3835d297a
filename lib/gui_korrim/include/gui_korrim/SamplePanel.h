#pragma once

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_korrim/SampleComboBox.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "korrim_model/SampleCaches.h"
#include "machine_data/MachineDataListener.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korrim
{
class KorrimAudioProcessor;
class Settings;
class Sound;

/** The waveform overview of a sample with its playback start and end (0 to 120) marked and the parts
    outside them shaded. The S (start) and E (end) handles on the markers can be dragged. */
class KorrimSampleGraph : public juce::Component, public HasHue, public juce::SettableTooltipClient
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void sampleStartChanged (KorrimSampleGraph&, float value) = 0;
        virtual void sampleEndChanged (KorrimSampleGraph&, float value) = 0;
    };

    static constexpr int handleSize = 10;

    KorrimSampleGraph();

    void addListener (Listener* l) { listeners.addIfNotAlreadyThere (l); }
    void removeListener (Listener* l) { listeners.removeAllInstancesOf (l); }

    /** The x of a marker for a value: 10 + (w - 20) * value / 120. */
    float markerPosition (float value) const noexcept;
    /** The value of an x on the graph, clamped to 0..120 and rounded to a step. */
    float valueAt (float x) const noexcept;
    /** Where the S handle (top, right of the start marker) and the E handle (bottom, left of the end marker) are. */
    juce::Rectangle<int> startHandle() const;
    juce::Rectangle<int> endHandle() const;

    void setHue (int newHue) override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    float start = 0.0f;
    float end = 120.0f;
    std::vector<SampleWaveformCache::Point> overview;

private:
    enum class Drag
    {
        none,
        start,
        end
    };
    /** x of a drawn marker, or -1 when the marker lies at or beyond the right edge. */
    int markerColumn (float value) const;
    Drag dragging = Drag::none;
    juce::Array<Listener*> listeners;
};

/** The small loop toggle: lit in the hue with a dark loop icon when on, grey with a black icon when off. */
class LoopButton : public juce::Button, public HasHue
{
public:
    explicit LoopButton (const juce::String& name);
    void setHue (int newHue) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** "SAMPLE" of a track: which sample slot the sound plays, tune, fine tune, bit reduction, start, end,
    loop and level, beside the slot selector and the sample's waveform. */
class SamplePanel : public zandorix::Panel,
                    public MachineDataObject::Listener<int, MachineDataObject>,
                    public BaseKnob::Listener,
                    public juce::Button::Listener,
                    public SafeChangeListener,
                    public KorrimSampleGraph::Listener,
                    public juce::Timer,
                    public juce::ComboBox::Listener
{
public:
    /** The identifier is not used: the page's identifiers come through setParameterIds. */
    SamplePanel (KorrimAudioProcessor& processor, Sound& sound, const juce::Identifier& unused, int trackIndex);
    ~SamplePanel() override;

    void setParameterIds (const juce::Identifier& tune, const juce::Identifier& fineTune, const juce::Identifier& bitReduction,
                          const juce::Identifier& start, const juce::Identifier& end, const juce::Identifier& loop,
                          const juce::Identifier& level, const juce::Identifier& sampleSlot);
    /** The same eight identifiers as a list (missing ones stay empty). */
    void setParameterIds (const std::vector<juce::Identifier>& list);
    std::vector<juce::Identifier> getParameterIds() const;

    /** The parameter a right click at a point of the page opens the menu for; empty for none. */
    juce::Identifier findRightClickTarget (juce::Point<int> positionInPage);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void buttonClicked (juce::Button*) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void sampleStartChanged (KorrimSampleGraph&, float value) override;
    void sampleEndChanged (KorrimSampleGraph&, float value) override;
    void timerCallback() override;
    void comboBoxChanged (juce::ComboBox*) override;

    SmallLabel tuneLabel { "Tune" }, fineTuneLabel { "Fine Tune" }, bitReductionLabel { "Bit Reduction" }, startLabel { "Start" },
        endLabel { "End" }, sampleSlotLabel { "Sample Slot" }, loopLabel { "Loop" }, levelLabel { "Level" };
    DuodirectionalKnob tuneKnob { "Tune" }, fineTuneKnob { "Fine Tune" };
    UnidirectionalKnob bitReductionKnob { "Bit Reduction" }, startKnob { "Start" }, endKnob { "End" };
    LoopButton loopButton { "Loop" };
    UnidirectionalKnob levelKnob { "Volume" }, sampleSlotKnob { "Sample Slot" };
    SampleComboBox<Settings> selector;
    juce::Identifier tuneId, fineTuneId, sampleSlotId, bitReductionId, startId, endId, loopId, levelId;
    KorrimSampleGraph graph;

private:
    void setUpKnob (BaseKnob& knob, const juce::String& tooltip, juce::Value& wheel);
    void refreshWaveform();

    Settings* const settings;
    MachineDataObject* const trackObject;

public:
    ModulationPopupMenu menu;
};
} // namespace Korrim
