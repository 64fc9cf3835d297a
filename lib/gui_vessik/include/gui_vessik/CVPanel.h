#pragma once

#include "gui_machine/ActionButton.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_shared/graphs/CVGraphs.h"
#include "gui_synth/SynthButtons.h"
#include "gui_vessik/DataListener.h"
#include "gui_vessik/ModulationPopupMenu.h"
#include "vessik_model/Cv.h"
#include "vessik_model/Globals.h"

#include <array>
#include <memory>

namespace Vessik
{
class VessikAudioProcessor;

/** The CV output types as the globals' type value gives them. */
namespace CvOutputType
{
enum Value
{
    grounded = 0,
    pitchVOct,
    pitchHzV,
    valueLinear,
    noteTrig,
    gate,
    clock
};

/** Which part of the page a type shows. */
enum Graph
{
    noGraph,
    groundedGraph,
    pitchGraph,
    valueGraph,
    trigGraph,
    gateGraph,
    clockGraph
};

struct Info
{
    const char* name;
    Graph graph;
    bool tuningRow, sourceRow, valueKnob, clockKnob;
};

/** The row of a type value; any value outside 0..6 gives "Error" with no graph and no control. */
const Info& info (int type);
} // namespace CvOutputType

/** The CV identifiers of output 0..3 (A..D); the empty identifier above 3. */
struct CvOutputIds
{
    juce::Identifier coarse, fine, bend, slide, source, value, clock;
};
CvOutputIds cvOutputIds (int output);

/** The clock division of a knob index 0..11: 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 (empty beyond). */
juce::String clockDivisionText (double index);

/** The row of six source buttons ("Track 1" .. "Track 4", "FX", "CV"); the source is stored as the
    button index x 256. */
class CVSourceSelector : public juce::Component, public DataListener<Cv>, public juce::Button::Listener
{
public:
    static constexpr int numButtons = 6;
    static constexpr int radioGroup = 984984;

    CVSourceSelector (VessikAudioProcessor& processor, Cv* cv);
    ~CVSourceSelector() override;

    void setParameterId (const juce::Identifier& id);
    juce::Identifier getParameterId() const { return sourceId.get(); }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void onDataChanged (Cv*, const juce::Identifier&, int value) override;

    /** "Reset to default": "Track 1" on without notification, and 0 written. */
    void resetToDefault();

    std::array<std::unique_ptr<ActionButton>, numButtons>& getButtons() { return buttons; }

private:
    std::array<std::unique_ptr<ActionButton>, numButtons> buttons;
    SharedIdentifier sourceId;
};

/** The page of one CV output: header with the type name and the jack, the type's preview graph and the
    type's controls. Type and calibration are read from the globals, never written. */
class CVPanel : public zandorix::Panel, public DataListener<Cv>, public DataListener<Globals>, public BaseKnob::Listener, public juce::Timer
{
public:
    CVPanel (VessikAudioProcessor& processor, int outputIndex);
    ~CVPanel() override;

    using CvListener = DataListener<Cv>;
    using GlobalsListener = DataListener<Globals>;

    void onDataChanged (Cv*, const juce::Identifier&, int value) override;
    void onDataChanged (Globals*, const juce::Identifier&, int value) override;
    void knobValueChanged (BaseKnob&, double value) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The globals' type plus 1 (1 after construction: grounded). */
    int getTypeState() const { return typeState; }
    const int outputIndex;

    SmallLabel coarseLabel { "Coarse Tune" }, fineLabel { "Fine Tune" }, bendLabel { "Bend Depth" }, slideLabel { "Note Slide" },
        sourceLabel { "Source" }, valueLabel { "Value" }, clockLabel { "Clock Division" }, typeLabel { "Type" };
    DuodirectionalKnob coarseKnob { "Coarse Tune" }, fineKnob { "Fine Tune" }, bendKnob { "Bend Depth" };
    UnidirectionalKnob slideKnob { "Note Slide Time" }, valueKnob { "Value" };
    ListKnob clockKnob;
    CVSourceSelector sourceSelector;
    CVGraphGrounded groundedGraph;
    CVGraphValueLinear valueGraph;
    CVGraphVOct pitchGraph;
    CVGraphTrig trigGraph;
    CVGraphGate gateGraph;
    CVGraphClock clockGraph;
    TipRingComponent jack;
    ModulationPopupMenu menu;

private:
    /** The knobs in the order the right-click tests them (coarse, fine, bend, slide, value, clock). */
    std::array<BaseKnob*, 6> knobs() { return { &coarseKnob, &fineKnob, &bendKnob, &slideKnob, &valueKnob, &clockKnob }; }
    void setParameterIds();
    /** The identifier a knob edits, and whether it is bipolar. */
    juce::Identifier idOf (const BaseKnob&, bool& bipolar) const;

    Cv* cv;
    CvOutputIds ids;
    juce::Identifier typeId, trigPolarityId, trigLengthId, trigLevelId, valueLowId, valueHighId, note1Id, note2Id;
    int typeState = 1;
};
} // namespace Vessik
