/*
 * Shows and edits one CV output, whose settings live in two objects: tuning, source, value and
 * clock in the kit's Cv, and the output type, voltages and trigger settings in Globals. The
 * Globals type picks a row of a type table, and resized() reads that row to decide which graph and
 * controls are visible. Knob turns and source clicks are written to the Cv object, while Globals
 * values are just displayed here. The output index selects the identifiers once, in the
 * constructor, and an index outside 0..3 yields null identifiers that are not watched. A timer
 * fades knob highlights, and a right click opens the modulation menu of the control under the
 * mouse.
 */
#include "gui_vessik/CVPanel.h"

#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Cv.h"
#include "vessik_model/Globals.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int highlightIntervalMs = 33;
// Taken off every 33 ms, so a full highlight of 1.0 fades in about one second.
constexpr float highlightStep = 1.0f / 30.0f;
constexpr int cvMenuKind = 6;
constexpr int cvMenuSources = 0x3E00;
const char* const sourceTooltip = "Selects the track to use as a source for sending CV note signals. The CV track, FX track, and synth "
                                  "tracks 1 - 4 can be used.";
const char* const sourceNames[CVSourceSelector::numButtons] = { "Track 1", "Track 2", "Track 3", "Track 4", "FX", "CV" };
// The clock parameter stores an index into this table, not the division itself. Reordering or
// inserting entries would change the meaning of stored values.
constexpr int clockDivisions[] = { 1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64 };

using Type = CvOutputType::Info;
// Indexed by the output type value from Globals, so the row order is fixed by that parameter. The
// two pitch types ask for the tuning row and the source row together. resized() accepts seven
// types by number, so a new row needs a change there as well.
constexpr Type typeTable[] = {
    { "Grounded", CvOutputType::groundedGraph, false, false, false, false },
    { "Pitch V/Oct", CvOutputType::pitchGraph, true, true, false, false },
    { "Pitch Hz/V", CvOutputType::pitchGraph, true, true, false, false },
    { "Value Linear", CvOutputType::valueGraph, false, false, true, false },
    { "Note Trig", CvOutputType::trigGraph, false, true, false, false },
    { "Gate", CvOutputType::gateGraph, false, true, false, false },
    { "Clock", CvOutputType::clockGraph, false, false, false, true },
};
constexpr Type errorType { "Error", CvOutputType::noGraph, false, false, false, false };

/** One identifier per output A..D; the empty identifier for any other output. */
const juce::Identifier& ofOutput (const std::array<juce::Identifier, 4>& row, int output)
{
    // Static because the function returns a reference, which has to outlive the call.
    static const juce::Identifier none;
    return output >= 0 && output < 4 ? row[(std::size_t) output] : none;
}

// Globals hold voltages in thousandths, and the graphs take volts: 2500 becomes 2.5.
double millivolts (int v) { return (double) v / 1000.0; }
} // namespace

// Any number outside the table gets the "Error" row, so callers can pass an unchecked device
// value.
const CvOutputType::Info& CvOutputType::info (int type)
{
    return type >= 0 && type < (int) std::size (typeTable) ? typeTable[type] : errorType;
}

CvOutputIds cvOutputIds (int output)
{
    static const std::array<juce::Identifier, 4> coarse { CV_CvCoarse1, CV_CvCoarse2, CV_CvCoarse3, CV_CvCoarse4 };
    static const std::array<juce::Identifier, 4> fine { CV_CvFine1, CV_CvFine2, CV_CvFine3, CV_CvFine4 };
    static const std::array<juce::Identifier, 4> bend { CV_BendDepth1, CV_BendDepth2, CV_BendDepth3, CV_BendDepth4 };
    static const std::array<juce::Identifier, 4> slide { CV_NoteSlidetime1, CV_NoteSlidetime2, CV_NoteSlidetime3, CV_NoteSlidetime4 };
    static const std::array<juce::Identifier, 4> source { CV_CvSource1, CV_CvSource2, CV_CvSource3, CV_CvSource4 };
    static const std::array<juce::Identifier, 4> value { CV_CvValue1, CV_CvValue2, CV_CvValue3, CV_CvValue4 };
    static const std::array<juce::Identifier, 4> clock { CV_CvClock1, CV_CvClock2, CV_CvClock3, CV_CvClock4 };
    return { ofOutput (coarse, output), ofOutput (fine, output),  ofOutput (bend, output), ofOutput (slide, output),
             ofOutput (source, output), ofOutput (value, output), ofOutput (clock, output) };
}

juce::String clockDivisionText (double index)
{
    // Written as a negated test so that NaN, which fails both comparisons, also returns an empty
    // text instead of reaching the array. Fractions are cut off: 4.0 and 4.7 both give entry 4,
    // "6".
    if (!(index >= 0.0 && index < (double) std::size (clockDivisions)))
        return {};
    return juce::String (clockDivisions[(std::size_t) index]);
}

//==============================================================================
CVSourceSelector::CVSourceSelector (VessikAudioProcessor& processor, Cv* cv) : DataListener<Cv> (&processor, cv, {})
{
    for (int b = 0; b < numButtons; ++b)
    {
        auto button = std::make_unique<ActionButton> (sourceNames[b], sourceTooltip);
        button->setClickingTogglesState (true);
        button->setRadioGroupId (radioGroup);
        button->setConnectedEdges (b == 0                ? juce::Button::ConnectedOnBottom
                                   : b == numButtons - 1 ? juce::Button::ConnectedOnTop
                                                         : juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        button->addListener (this);
        addAndMakeVisible (*button);
        buttons[(std::size_t) b] = std::move (button);
    }
    // Has to follow the loop: setting the size calls resized(), which uses all six buttons.
    setSize (100, 100);
}

CVSourceSelector::~CVSourceSelector()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

void CVSourceSelector::setParameterId (const juce::Identifier& id)
{
    sourceId.set (id);
    addIds ({ id });
}

void CVSourceSelector::resized()
{
    // A column is a sixth of the width, rounded, less one pixel. At width 300 that is 49, with a
    // button of 47 and a gap of 2, and the six columns take 294.
    const int d = juce::roundToInt ((float) getWidth() * 0.16666667f) - 1;
    int x = 0, remaining = getWidth();
    for (auto& b : buttons)
    {
        const int column = juce::jmax (0, juce::jmin (remaining, d));
        b->setBounds (x, 0, juce::jmax (0, column - 2), getHeight());
        x += column;
        remaining -= column;
    }
}

void CVSourceSelector::buttonClicked (juce::Button* clicked)
{
    for (int b = 0; b < numButtons; ++b)
        if (clicked == buttons[(std::size_t) b].get())
            setValue (sourceId.get(), b * 256);
}

void CVSourceSelector::onDataChanged (Cv*, const juce::Identifier& id, int value)
{
    if (id.isNull() || id != sourceId.get())
        return;
    // The lower byte is dropped, so 1024 and 1100 both select button 4. An index beyond the
    // buttons, such as 1536 / 256 = 6, leaves all of them off. The states are set without
    // notification, so showing a value does not write it back.
    const int index = value / 256;
    for (int b = 0; b < numButtons; ++b)
        buttons[(std::size_t) b]->setToggleState (index == b, juce::dontSendNotification);
}

// The default source is the first button, "Track 1", with device value 0.
void CVSourceSelector::resetToDefault()
{
    for (int b = 0; b < numButtons; ++b)
        buttons[(std::size_t) b]->setToggleState (b == 0, juce::dontSendNotification);
    setValue (sourceId.get(), 0);
}

//==============================================================================
CVPanel::CVPanel (VessikAudioProcessor& processor, int index)
    : CvListener (&processor, &processor.getVessikInterface().getKit().getCv(), {}),
      GlobalsListener (&processor, &processor.getVessikInterface().getGlobals(), {}),
      outputIndex (index),
      clockKnob ("Clock Division", (int) std::size (clockDivisions) - 1, clockDivisionText),
      sourceSelector (processor, &processor.getVessikInterface().getKit().getCv()),
      menu (cvMenuKind, &processor.getVessikInterface().getKit(), cvMenuSources),
      cv (&processor.getVessikInterface().getKit().getCv())
{
    // The twelve divisions are picked by whole steps 0..11, and clockDivisionText turns the step
    // into the number shown.
    clockKnob.setRange (0.0, (double) std::size (clockDivisions) - 1.0, 1.0);
    const std::pair<BaseKnob*, const char*> tooltips[] = {
        { &coarseKnob, "Sets the CV coarse tuning in semitones." },
        { &fineKnob, "Sets the CV fine tuning in fractions of semitones." },
        { &bendKnob, "Sets the bend depth limit. Negative values bend pitch down, positive values bend pitch up." },
        { &slideKnob, "Sets the note slide time limit for CV control." },
        { &valueKnob, "Sets voltage level of the CV. Applicable when the CV type is VALUE LIN." },
        { &clockKnob, "Sets the clock division of the sequencer BPM." },
    };
    for (const auto& [knob, tooltip] : tooltips)
    {
        knob->setTooltip (tooltip);
        knob->referToValue (processor.getPreferences().getSliderMouseWheelValue());
        knob->setSizeMode (1);
        knob->addListener (this);
        // Added without being made visible, because resized() decides by output type which
        // controls appear.
        addChildComponent (*knob);
    }
    for (auto* label : { &coarseLabel, &fineLabel, &bendLabel, &slideLabel, &valueLabel, &clockLabel })
    {
        label->setJustificationType (juce::Justification::centredTop);
        addChildComponent (*label);
    }
    sourceLabel.setJustificationType (juce::Justification::topLeft);
    addChildComponent (sourceLabel);
    addChildComponent (sourceSelector);
    addAndMakeVisible (typeLabel);

    setParameterIds();
    for (CVGraphBase* graph :
         std::initializer_list<CVGraphBase*> { &groundedGraph, &valueGraph, &pitchGraph, &trigGraph, &gateGraph, &clockGraph })
        addChildComponent (*graph);
    addAndMakeVisible (jack);
    if (outputIndex == 0 || outputIndex == 2)
        jack.setActive (true);

    // Listening to nested children as well lets mouseDown see right clicks that land on a knob or
    // a source button rather than on the panel itself.
    addMouseListener (this, true);
    startTimer (highlightIntervalMs);
}

CVPanel::~CVPanel()
{
    stopTimer();
    removeMouseListener (this);
    for (auto* knob : knobs())
        knob->removeListener (this);
}

void CVPanel::setParameterIds()
{
    ids = cvOutputIds (outputIndex);
    // Kept at 0 or above before the cast to unsigned, where a negative index would turn into a
    // huge number. For an unknown output the getters are not called at all.
    const auto o = (std::uint64_t) juce::jmax (0, outputIndex);
    const bool known = outputIndex >= 0 && outputIndex < 4;
    auto globalsId = [&] (const juce::Identifier& (*getter) (std::uint64_t)) { return known ? getter (o) : juce::Identifier(); };
    typeId = globalsId (getCvOutputTypeId);
    trigPolarityId = globalsId (getCvOutputTrigPolarityId);
    trigLengthId = globalsId (getCvOutputTrigLengthId);
    trigLevelId = globalsId (getCvOutputTrigLevelId);
    // Despite the getter's name, this parameter supplies the low voltage of the value graph. The
    // next one supplies the high voltage.
    valueLowId = globalsId (getCvOutputValueVoltageMixId);
    valueHighId = globalsId (getCvOutputValueVoltageMaxId);
    note1Id = globalsId (getCvOutputNoteVoltage1Id);
    note2Id = globalsId (getCvOutputNoteVoltage2Id);

    sourceSelector.setParameterId (ids.source);
    if (!known)
        return; // nothing to watch: the grounded layout stays and edits are dropped
    // ids.source is watched here too, but onDataChanged has no branch for it: the selector shows
    // it through its own listener.
    CvListener::addIds ({ ids.coarse, ids.fine, ids.bend, ids.slide, ids.source, ids.value, ids.clock });
    GlobalsListener::addIds ({ typeId, trigPolarityId, trigLengthId, trigLevelId, valueLowId, valueHighId, note1Id, note2Id });
}

void CVPanel::onDataChanged (Cv*, const juce::Identifier& id, int value)
{
    // For an output outside 0..3 all members of ids are null, and a null id would compare equal to
    // the first of them.
    if (id.isNull())
        return;
    if (id == ids.coarse)
        coarseKnob.setKnobValue ((value >> 8) - 64, juce::dontSendNotification);
    else if (id == ids.fine)
        fineKnob.setKnobValue ((value >> 8) - 64, juce::dontSendNotification);
    else if (id == ids.bend)
        bendKnob.setKnobValue ((value >> 8) - 64, juce::dontSendNotification);
    else if (id == ids.slide)
        slideKnob.setKnobValue (value >> 8, juce::dontSendNotification);
    else if (id == ids.value)
        valueKnob.setKnobValue (value >> 8, juce::dontSendNotification);
    else if (id == ids.clock)
        clockKnob.setKnobValue (value >> 8, juce::dontSendNotification);
}

void CVPanel::onDataChanged (Globals*, const juce::Identifier& id, int value)
{
    if (id.isNull())
        return;
    auto setVoltage = [] (CVGraphBase& graph, double& member, int mv)
    {
        // An exact comparison works here, since the stored voltage came from the same division. An
        // unchanged value costs no repaint.
        if (member != millivolts (mv))
        {
            member = millivolts (mv);
            graph.repaint();
        }
    };
    if (id == typeId)
    {
        typeState = value == std::numeric_limits<int>::max() ? 0 : value + 1; // no overflow: any bad type shows "Error"
        typeLabel.setText (CvOutputType::info (value).name, juce::dontSendNotification);
        // Called directly because a new type changes the layout while the size stays the same.
        resized();
    }
    else if (id == valueLowId)
        setVoltage (valueGraph, valueGraph.lowVoltage, value);
    else if (id == valueHighId)
        setVoltage (valueGraph, valueGraph.highVoltage, value);
    else if (id == note1Id)
        setVoltage (pitchGraph, pitchGraph.voltage1, value);
    else if (id == note2Id)
        setVoltage (pitchGraph, pitchGraph.voltage2, value);
    else if (id == trigPolarityId)
    {
        // Trigger, gate and clock graphs share polarity and level. Length goes to the trigger and
        // clock graphs but not to the gate. All are updated whether visible or not, so that a
        // later change of type shows current values.
        trigGraph.polarity = gateGraph.polarity = clockGraph.polarity = value > 0;
        trigGraph.repaint();
        gateGraph.repaint();
        clockGraph.repaint();
    }
    else if (id == trigLengthId)
    {
        trigGraph.length = clockGraph.length = value;
        trigGraph.repaint();
        clockGraph.repaint();
    }
    else if (id == trigLevelId)
    {
        trigGraph.level = gateGraph.level = clockGraph.level = millivolts (value);
        trigGraph.repaint();
        gateGraph.repaint();
        clockGraph.repaint();
    }
}

// Finds the parameter by the knob's address and reports whether its value carries the offset of
// 64. The two answers have to agree with the conversions in onDataChanged.
juce::Identifier CVPanel::idOf (const BaseKnob& knob, bool& bipolar) const
{
    bipolar = &knob == &coarseKnob || &knob == &fineKnob || &knob == &bendKnob;
    if (&knob == &coarseKnob)
        return ids.coarse;
    if (&knob == &fineKnob)
        return ids.fine;
    if (&knob == &bendKnob)
        return ids.bend;
    if (&knob == &slideKnob)
        return ids.slide;
    if (&knob == &valueKnob)
        return ids.value;
    if (&knob == &clockKnob)
        return ids.clock;
    return {};
}

void CVPanel::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    bool bipolar = false;
    const auto id = idOf (knob, bipolar);
    // The reverse of onDataChanged: -12 on a bipolar knob becomes 52 and is written as 52 * 256 =
    // 13312.
    const int x = (int) value + (bipolar ? 64 : 0);
    CvListener::setValue (id, x * 256);
}

void CVPanel::timerCallback()
{
    for (auto* knob : knobs())
        if (knob->highlight >= 0.0f)
        {
            knob->highlight -= highlightStep;
            knob->repaint();
        }
}

void CVPanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    // The event may come from a nested child with its own coordinates, so the position is
    // converted before it is compared with the controls' bounds.
    const auto p = e.getEventRelativeTo (this).getPosition();
    juce::Component* hit = nullptr;
    juce::Identifier id;
    const std::pair<juce::Component*, juce::Identifier> order[] = {
        { &coarseKnob, ids.coarse },     { &fineKnob, ids.fine },   { &bendKnob, ids.bend },   { &slideKnob, ids.slide },
        { &sourceSelector, ids.source }, { &valueKnob, ids.value }, { &clockKnob, ids.clock },
    };
    for (const auto& [control, controlId] : order)
        if (control->isVisible() && control->getBounds().contains (p))
        {
            hit = control;
            id = controlId;
            break;
        }
    if (hit == nullptr || id.isNull())
        return;
    menu.setParameterId (id.toString());
    int number = 0;
    // A parameter with no modulation destination number opens no menu.
    if (cv == nullptr || !cv->getModulationDestination (id, number))
        return;
    menu.destinationValue = number * 256;
    // The panel may be deleted while the menu is open. The safe pointer turns null in that case,
    // and neither the members nor hit may be touched afterwards.
    juce::Component::SafePointer<CVPanel> alive (this);
    const int result = menu.showMenu();
    if (alive == nullptr || result != ModulationPopupMenu::resetItem)
        return;
    if (hit == &sourceSelector)
        sourceSelector.resetToDefault();
    else
        static_cast<BaseKnob*> (hit)->setKnobValue (0.0, juce::sendNotificationSync);
}

void CVPanel::paint (juce::Graphics& g)
{
    const int w = juce::jmax (0, getWidth() - 16), h = juce::jmax (0, getHeight() - 16);
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (8, 8, w, juce::jmin (h, 24));
}

// Hides all type-dependent controls, then shows those of the current type from top to bottom. y is
// the next free line and R the height still left. At a panel height of 300, the header leaves y =
// 32 and R = 260, and the graph takes 115, giving y = 147 and R = 145.
void CVPanel::resized()
{
    const int W = juce::jmax (0, getWidth() - 16), H = juce::jmax (0, getHeight() - 16);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &coarseLabel,   &fineLabel,  &bendLabel,  &slideLabel, &sourceLabel, &valueLabel, &clockLabel,
             &coarseKnob,    &fineKnob,   &bendKnob,   &slideKnob,  &valueKnob,   &clockKnob,  &sourceSelector,
             &groundedGraph, &valueGraph, &pitchGraph, &trigGraph,  &gateGraph,   &clockGraph })
        c->setVisible (false);

    const int h0 = juce::jmin (H, 24);
    typeLabel.setBounds (12, 8, juce::jmax (0, juce::jmin (W, 130) - 4), h0);
    const int e = juce::jmin (W - juce::jmin (W, 130), 70);
    // The jack is 58 x 16, centred in the last 70 pixels of the header. With W = 300 it sits at x
    // = 8 + 300 - 70 + 6 = 244 and y = 12.
    jack.setBounds (8 + W - e + (e - 58) / 2, 8 + (h0 - 16) / 2, 58, 16);

    int y = 8 + h0, R = H - h0;
    // typeState is the type plus one, so 1..7 are the table's rows. Any other state stops here
    // with the header alone, which also keeps the null entry of graphs from being used.
    if (typeState < 1 || typeState > 7)
        return;
    const auto& type = CvOutputType::info (typeState - 1);
    auto show = [] (juce::Component& c, int x, int top, int w, int h)
    {
        c.setBounds (x, top, w, h);
        c.setVisible (true);
    };

    // Indexed by type.graph, so the order has to match the graph constants in CvOutputType.
    CVGraphBase* graphs[] = { nullptr, &groundedGraph, &pitchGraph, &valueGraph, &trigGraph, &gateGraph, &clockGraph };
    const int g = juce::jmin (R, 115);
    show (*graphs[type.graph], 8, y, W, g);
    y += g;
    R -= g;

    // The source selector at the bottom of a slot, its label right above it.
    auto sourceRow = [&] (int slotBottom, int slotHeight)
    {
        const int selectorHeight = juce::jmin (slotHeight, 24), top = slotBottom - selectorHeight;
        const int labelHeight = juce::jmin (slotHeight - selectorHeight, 16);
        show (sourceSelector, 8, top, W, juce::jmax (0, selectorHeight - 2));
        show (sourceLabel, 8, top - labelHeight, W, labelHeight);
    };

    if (type.valueKnob)
    {
        const int s = juce::jmin (R, 8);
        show (valueLabel, 8, y + s, W, 16);
        show (valueKnob, 8, y + s + 16, W, 52);
    }
    else if (type.tuningRow)
    {
        const int s = juce::jmin (R, 8);
        R -= s;
        y += s;
        const int r = juce::jmin (R, 60);
        R -= r;
        const int q = W / 4;
        int x = 8, left = W;
        const std::pair<SmallLabel*, BaseKnob*> columns[] = {
            { &coarseLabel, &coarseKnob }, { &fineLabel, &fineKnob }, { &bendLabel, &bendKnob }, { &slideLabel, &slideKnob }
        };
        for (const auto& [label, knob] : columns)
        {
            const int w = juce::jmin (left, q);
            show (*label, x, y, w, 16);
            show (*knob, x, y + 16, w, 52);
            x += w;
            left -= w;
        }
        const int f = juce::jmin (R, 60);
        // With the panel 300 high, y is 155 by now and r and f are 60. The slot ends at 275, the
        // selector starts at 251 and its label at 235, below the knobs that end at 223.
        sourceRow (y + r + f, f);
    }
    else if (type.sourceRow)
    {
        const int s = juce::jmin (R, 8);
        // Without a tuning row the selector moves to the bottom of the panel: at height 300 the
        // slot ends at 147 + 145 = 292, so the selector starts at 268.
        sourceRow (y + R, R - s);
    }
    else if (type.clockKnob)
    {
        const int s = juce::jmin (R, 6), k = juce::jmin (R - s, 80), labelHeight = juce::jmin (k, 16);
        show (clockLabel, 8, y + s, W, labelHeight);
        show (clockKnob, 8, y + s + labelHeight, W, juce::jmin (k - labelHeight, 52));
    }
}
} // namespace Vessik
