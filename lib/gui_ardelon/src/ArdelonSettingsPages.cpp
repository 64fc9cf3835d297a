/*
 * Builds the settings pages, whose rows each edit one parameter of a shared settings object.
 * SettingRows looks up a parameter's table entry, fills controls from it and cuts layout strips
 * off a shrinking area. SettingsPage owns the choice and switch rows and carries values both ways:
 * a data change reaches the control through showOnRows, and a user's change reaches setValue
 * through writeFromRows. Tempo and voltage fields are not rows, so their pages convert device
 * units to and from BPM or volts themselves.
 */
#include "gui_ardelon/ArdelonSettingsPages.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include <cmath>
#include <cstring>

namespace Ardelon
{
namespace SettingRows
{
// Returns null when the settings object has no such parameter; callers then still add the control
// to the page, but without the text, range or items the table would give.
const Parameter* rowOf (const MachineDataObject& settings, const juce::Identifier& id)
{
    int logical = 0;
    return settings.getParameterNumber (id, logical) ? &getParameter (logical) : nullptr;
}

// Item ids are the value plus choiceIdOffset, because JUCE keeps id 0 for "nothing selected".
// showOnRows and writeFromRows must apply the same offset.
void fillChoices (juce::ComboBox& box, const Parameter& row)
{
    box.clear (juce::dontSendNotification);
    const auto range = row.getRange();
    for (int v = range.min; v <= range.max; ++v)
    {
        const auto bytes = row.formatValue (v, 20);
        // The length comes from strlen, so the text ends at the first zero byte and anything after
        // it in the string is dropped.
        const juce::String text (bytes.c_str(), std::strlen (bytes.c_str()));
        // A value without text gets no item, so an item's position can differ from its value; only
        // the id maps back to it.
        if (text.isNotEmpty())
            box.addItem (text, v + choiceIdOffset);
    }
    box.setSelectedId (range.defaultValue + choiceIdOffset, juce::dontSendNotification);
}

// The name given here is the component's name; the visible caption is set separately with
// setButtonText.
void setUpSwitch (LabeledOnOffButton& button, const juce::String& name, bool initiallyOn)
{
    button.setName (name);
    button.setClickingTogglesState (true);
    button.setHue (9);
    button.setOpaque (true);
    button.setColour (LabeledOnOffButton::backgroundColourId, juce::Colour (0xff1e1e1e));
    button.setToggleState (initiallyOn, juce::dontSendNotification);
}

void cutGap (juce::Rectangle<int>& area, int gap) { area.removeFromTop (std::min (area.getHeight(), gap)); }

// Takes one row off the top of area and leaves the rest for the next call. Without a preferred
// size the control gets the right 140 pixels less a 2 pixel border: in a 300 wide row it is 136
// wide and the label gets 160. With one, the control keeps exactly that size, centred in its
// slice, even where the row is smaller.
void layOutRow (juce::Rectangle<int>& area, juce::Component& label, juce::Component& control, juce::Point<int> preferred)
{
    auto row = area.removeFromTop (std::min (area.getHeight(), std::max (minimumRowHeight, preferred.y)));
    if (preferred.x <= 0 && preferred.y <= 0)
    {
        auto right = row.removeFromRight (std::min (row.getWidth(), 140));
        // The border shrinks with the slice so it cannot turn the bounds inside out: a slice 3
        // wide loses 1 on each side and keeps 1.
        control.setBounds (right.reduced (std::min (2, right.getWidth() / 2), std::min (2, right.getHeight() / 2)));
    }
    else
    {
        auto right = row.removeFromRight (std::min (row.getWidth(), preferred.x));
        control.setBounds (juce::Rectangle<int> (preferred.x, preferred.y).withCentre (right.getCentre()));
    }
    label.setBounds (row);
    cutGap (area, rowGap);
}

void layOutStrip (juce::Rectangle<int>& area, juce::Component& c, int height)
{
    c.setBounds (area.removeFromTop (std::min (area.getHeight(), height)));
}
} // namespace SettingRows

// Listens with no ids at first; each page adds the ids it shows through addIds while it builds its
// controls.
SettingsPage::SettingsPage (ArdelonAudioProcessor& p, MachineDataObject& settingsObject)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &settingsObject, {}), processor (p), settings (settingsObject)
{
}

// The row lives behind a unique_ptr, so the returned reference stays valid when later rows make
// the vector grow. The listener is kept as a raw pointer and must be removed before it dies.
SettingsPage::ChoiceRow& SettingsPage::addChoiceRow (const juce::Identifier& id, juce::ComboBox::Listener* listener)
{
    auto row = std::make_unique<ChoiceRow>();
    row->id = id;
    if (const auto* parameter = SettingRows::rowOf (settings, id))
    {
        row->label.setText (parameter->getLongName(), juce::dontSendNotification);
        SettingRows::fillChoices (row->box, *parameter);
    }
    addAndMakeVisible (row->label);
    addAndMakeVisible (row->box);
    row->box.addListener (listener);
    addIds ({ id });
    choices.push_back (std::move (row));
    return *choices.back();
}

SettingsPage::SwitchRow& SettingsPage::addSwitchRow (const juce::Identifier& id, const juce::String& buttonName,
                                                     juce::Button::Listener* listener)
{
    auto row = std::make_unique<SwitchRow>();
    row->id = id;
    if (const auto* parameter = SettingRows::rowOf (settings, id))
    {
        row->button.setButtonText (parameter->getLongName());
        SettingRows::setUpSwitch (row->button, buttonName, parameter->getRange().defaultValue != 0);
    }
    addAndMakeVisible (row->button);
    row->button.addListener (listener);
    addIds ({ id });
    switches.push_back (std::move (row));
    return *switches.back();
}

// Sets the control without notification, so a value coming from the settings is not written back
// by the listener. Returns false when no row has this id.
bool SettingsPage::showOnRows (const juce::Identifier& id, int value)
{
    for (auto& c : choices)
        if (c->id == id)
        {
            // A value without an item selects none.
            c->box.setSelectedId (value + SettingRows::choiceIdOffset, juce::dontSendNotification);
            return true;
        }
    for (auto& s : switches)
        if (s->id == id)
        {
            s->button.setToggleState (value != 0, juce::dontSendNotification);
            return true;
        }
    return false;
}

// The return value says whether the control belongs to a row, not whether something was written.
bool SettingsPage::writeFromRows (juce::Component* control)
{
    for (auto& c : choices)
        if (&c->box == control)
        {
            const int selected = c->box.getSelectedId();
            // Id 0 means nothing is selected, as after showOnRows got a value without an item;
            // writing it would store minus choiceIdOffset.
            if (selected != 0)
                setValue (c->id, selected - SettingRows::choiceIdOffset);
            return true;
        }
    for (auto& s : switches)
        if (&s->button == control)
        {
            setValue (s->id, s->button.getToggleState() ? 1 : 0);
            return true;
        }
    return false;
}

//==============================================================================
ArdelonInfoPanel::ArdelonInfoPanel (ArdelonAudioProcessor& p, MachineDataObject& s) : SettingsPage (p, s)
{
    text.setText (infoText, juce::dontSendNotification);
    text.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (text);
}

void ArdelonInfoPanel::resized() { text.setBounds (getLocalBounds().reduced (8)); }

//==============================================================================
ArdelonOptionsPanel::ArdelonOptionsPanel (ArdelonAudioProcessor& p, MachineDataObject& s)
    : SettingsPage (p, s), standalone (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    if (const auto* row = SettingRows::rowOf (settings, Settings_Tempo))
    {
        const auto range = row->getRange();
        // Device units per BPM, held to at least 1 because the tempo is divided by it.
        tempoStep = std::max (1, range.step);
        tempoLabel.setText (row->getLongName(), juce::dontSendNotification);
        tempo.setRange (range.min / tempoStep, range.max / tempoStep, 0.01);
        tempo.setValue ((double) range.defaultValue / tempoStep, juce::dontSendNotification);
    }
    tempo.setTextValueSuffix (" BPM");
    addAndMakeVisible (tempoLabel);
    addAndMakeVisible (tempo);
    tempo.addListener (this);
    hostTempo.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (hostTempo);
    addIds ({ Settings_Tempo });
    // These pointers refer to rows owned by the base class; resized and the destructor use them,
    // so the rows must exist before either runs.
    activeAtStart = &addSwitchRow (Settings_ActiveAtStart, "FX Active At Start", this);
    analogIo = &addChoiceRow (Settings_AnalogIoMode, this);
    knobMode = &addChoiceRow (Settings_KnobMode, this);
}

// The base class destroys its rows after this part of the object is gone, so the page takes itself
// off their listener lists here. The other pages with rows do the same.
ArdelonOptionsPanel::~ArdelonOptionsPanel()
{
    tempo.removeListener (this);
    activeAtStart->button.removeListener (this);
    analogIo->box.removeListener (this);
    knobMode->box.removeListener (this);
}

void ArdelonOptionsPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // Tempo has a field of its own, not a row: with a tempoStep of 120, the stored 14400 shows as
    // 120 BPM.
    if (id == Settings_Tempo)
        tempo.setValue ((double) value / tempoStep, juce::dontSendNotification);
    else
        showOnRows (id, value);
}

void ArdelonOptionsPanel::buttonClicked (juce::Button* b) { writeFromRows (b); }
void ArdelonOptionsPanel::comboBoxChanged (juce::ComboBox* b) { writeFromRows (b); }

void ArdelonOptionsPanel::valueChanged (IncDecSlideLabel& label)
{
    // The nearest device unit: 123.46 BPM is 14815.2, written 14815.
    if (&label == &tempo)
        setValue (Settings_Tempo, (int) std::lround (tempo.getValue() * tempoStep));
}

void ArdelonOptionsPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    // Standalone shows the editable tempo; inside a host the read-out takes its place. The one not
    // used gets empty bounds, which hides it without touching its visibility flag.
    if (standalone)
    {
        SettingRows::layOutRow (area, tempoLabel, tempo, { 80, 32 });
        hostTempo.setBounds ({});
    }
    else
    {
        const int w = area.getWidth(), h = area.getHeight();
        const int lw = std::min (w, 80), lh = std::min (h, 32);
        // The origin 8, 8 matches the margin cut from area above. In an area 184 wide the label
        // takes 80 and the read-out the other 104.
        tempoLabel.setBounds (8, 8, lw, lh);
        hostTempo.setBounds (8 + lw, 8, w - lw, lh);
        tempo.setBounds ({});
        area.removeFromTop (lh);
    }
    SettingRows::layOutStrip (area, activeAtStart->button, 24);
    SettingRows::cutGap (area, 16);
    SettingRows::layOutRow (area, analogIo->label, analogIo->box);
    SettingRows::layOutRow (area, knobMode->label, knobMode->box);
}

//==============================================================================
ArdelonMidiSyncPanel::ArdelonMidiSyncPanel (ArdelonAudioProcessor& p, MachineDataObject& s) : SettingsPage (p, s)
{
    // The order matters: resized puts a gap after the second switch, which separates the clock
    // pair from the program change pair.
    addSwitchRow (Settings_MidiSyncIn, "Clock Receive", this);
    addSwitchRow (Settings_MidiSyncOut, "Clock Send", this);
    addSwitchRow (Settings_MidiProgramChangeIn, "Program Change Receive", this);
    addSwitchRow (Settings_MidiProgramChangeOut, "Program Change Send", this);
}

ArdelonMidiSyncPanel::~ArdelonMidiSyncPanel()
{
    for (auto& s : switches)
        s->button.removeListener (this);
}

void ArdelonMidiSyncPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) { showOnRows (id, value); }
void ArdelonMidiSyncPanel::buttonClicked (juce::Button* b) { writeFromRows (b); }

void ArdelonMidiSyncPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    for (size_t i = 0; i < switches.size(); ++i)
    {
        SettingRows::layOutStrip (area, switches[i]->button, 24);
        if (i == 1)
            SettingRows::cutGap (area, 16);
    }
}

//==============================================================================
ArdelonMidiPortConfigPanel::ArdelonMidiPortConfigPanel (ArdelonAudioProcessor& p, MachineDataObject& s) : SettingsPage (p, s)
{
    // resized groups these rows by index, with gaps after the second and the fourth, so a new id
    // in the middle shifts the groups.
    for (const auto* id : { &Settings_MidiOutPortCfg, &Settings_MidiThruPortCfg, &Settings_MidiInputFilter, &Settings_MidiOutputFilter,
                            &Settings_MidiEncoderOutputType, &Settings_MidiEncoderOutputConf })
        addChoiceRow (*id, this);
    // The destructor and resized reach this switch as switches[0], so it has to stay the first one
    // added.
    addSwitchRow (Settings_MidiParamInputEnabled, "LabeledOnOffButton", this);
}

ArdelonMidiPortConfigPanel::~ArdelonMidiPortConfigPanel()
{
    for (auto& c : choices)
        c->box.removeListener (this);
    switches[0]->button.removeListener (this);
}

void ArdelonMidiPortConfigPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) { showOnRows (id, value); }
void ArdelonMidiPortConfigPanel::buttonClicked (juce::Button* b) { writeFromRows (b); }
void ArdelonMidiPortConfigPanel::comboBoxChanged (juce::ComboBox* b) { writeFromRows (b); }

void ArdelonMidiPortConfigPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    for (size_t i = 0; i < choices.size(); ++i)
    {
        SettingRows::layOutRow (area, choices[i]->label, choices[i]->box);
        if (i == 1 || i == 3)
            SettingRows::cutGap (area, 16);
    }
    SettingRows::layOutStrip (area, switches[0]->button, 24);
}

//==============================================================================
ArdelonMidiChannelPanel::ArdelonMidiChannelPanel (ArdelonAudioProcessor& p, MachineDataObject& s) : SettingsPage (p, s)
{
    // Later reached as choices[0], so it has to be the first choice row.
    addChoiceRow (Settings_MidiChannel, this);
}

ArdelonMidiChannelPanel::~ArdelonMidiChannelPanel() { choices[0]->box.removeListener (this); }

void ArdelonMidiChannelPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value) { showOnRows (id, value); }
void ArdelonMidiChannelPanel::comboBoxChanged (juce::ComboBox* b) { writeFromRows (b); }

void ArdelonMidiChannelPanel::resized()
{
    auto area = getLocalBounds().reduced (8);
    SettingRows::layOutRow (area, choices[0]->label, choices[0]->box);
}

//==============================================================================
ArdelonControlInputConfigPanel::ArdelonControlInputConfigPanel (ArdelonAudioProcessor& p, MachineDataObject& s, int portIndex)
    : SettingsPage (p, s), port (portIndex == 1 ? 1 : 0)
{
    const bool a = port == 0;
    modeRow = &addChoiceRow (a ? Settings_CtrlModeA : Settings_CtrlModeB, this);
    // Kept as members because onDataChanged and valueChanged use them to tell the two fields
    // apart.
    zeroId = a ? Settings_CvZeroA : Settings_CvZeroB;
    maxId = a ? Settings_CvMaxA : Settings_CvMaxB;
    const std::pair<IncDecSlideLabel*, SmallLabel*> fields[] = { { &cvZero, &cvZeroLabel }, { &cvMax, &cvMaxLabel } };
    const juce::Identifier* ids[] = { &zeroId, &maxId };
    for (int i = 0; i < 2; ++i)
    {
        auto& [field, label] = fields[i];
        if (const auto* row = SettingRows::rowOf (settings, *ids[i]))
        {
            const auto range = row->getRange();
            // Device units per volt: with a step of 1 the scale is 1000 and a stored 2500 shows as
            // 2.5 V. Both fields share this one member and the later row overwrites it, so the two
            // parameters need the same step.
            levelScale = 1000.0 * std::max (1, range.step);
            label->setText (row->getLongName(), juce::dontSendNotification);
            field->setRange (range.min / levelScale, range.max / levelScale, 0.01);
            field->setValue (range.defaultValue / levelScale, juce::dontSendNotification);
        }
        field->setTextValueSuffix (" V");
        addAndMakeVisible (*label);
        addAndMakeVisible (*field);
        field->addListener (this);
    }
    addIds ({ zeroId, maxId });
    destinationRow = &addChoiceRow (a ? Settings_FswDestA : Settings_FswDestB, this);

    zeroMaxGraph.setHue (7);
    zeroMaxGraph.maximumVoltage = levelLimit;
    zeroMaxGraph.setRightCaption ("Max");
    zeroMaxGraph.setLeftCaption ({});
    zeroMaxGraph.setPosition (0.0);
    zeroMaxGraph.setLowValue (cvZero.getValue());
    zeroMaxGraph.setHighValue (cvMax.getValue());
    addAndMakeVisible (zeroMaxGraph);
    pedalGraph.setHue (7);
    // This graph shows a fixed line from -2 to 2 that no setting moves; only its position follows
    // the input.
    pedalGraph.maximumVoltage = 4.0;
    pedalGraph.setLowValue (-2.0);
    pedalGraph.setHighValue (2.0);
    pedalGraph.setRightCaption ("Down");
    pedalGraph.setLeftCaption ("Up");
    pedalGraph.setPosition (0.0);
    pedalGraph.showLabels = false;
    addAndMakeVisible (pedalGraph);
    addAndMakeVisible (pressedLabel);
    lamp.setState (0);
    addAndMakeVisible (lamp);
    // Polls about 30 times a second. Started last, when the controls the callback touches are set
    // up.
    startTimer (33);
}

ArdelonControlInputConfigPanel::~ArdelonControlInputConfigPanel()
{
    // Stopped first, so no callback runs while the page is being taken apart.
    stopTimer();
    cvZero.removeListener (this);
    cvMax.removeListener (this);
    modeRow->box.removeListener (this);
    destinationRow->box.removeListener (this);
}

// The low end mirrors the maximum around the zero level, so the middle of the line lies at zero:
// with 1 V and 5 V it runs from -3 to 5, whose middle is 1. Where the limit cuts the low end, the
// middle moves away from the zero level.
void ArdelonControlInputConfigPanel::updateZeroMaxGraph()
{
    const double z = cvZero.getValue(), m = cvMax.getValue();
    zeroMaxGraph.setHighValue (m);
    zeroMaxGraph.setLowValue (juce::jlimit (-levelLimit, levelLimit, 2.0 * z - m));
}

void ArdelonControlInputConfigPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // The voltage fields have no row, so they are handled before showOnRows. The silent setValue
    // keeps valueChanged from writing the value back.
    if (id == zeroId || id == maxId)
    {
        (id == zeroId ? cvZero : cvMax).setValue (value / levelScale, juce::dontSendNotification);
        updateZeroMaxGraph();
        return;
    }
    showOnRows (id, value);
    // The mode decides which controls have a place, so a change of it needs a new layout even
    // though the size is the same.
    if (id == modeRow->id)
        resized();
}

void ArdelonControlInputConfigPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Written before the layout below, which asks getMode what to show.
    writeFromRows (box);
    if (box == &modeRow->box)
        resized();
}

// Only writes the setting; the graph's line is updated in onDataChanged.
void ArdelonControlInputConfigPanel::valueChanged (IncDecSlideLabel& field)
{
    // To the nearest millivolt: 0.29 V is 290, not the 289 a truncation of 0.29 x 1000 gives.
    const auto& id = &field == &cvZero ? zeroId : maxId;
    setValue (id, (int) std::lround (field.getValue() * levelScale));
}

// Brings live input state to the page. Levels are divided by 32767.0, so a raw 32767 gives
// position 1. Both graphs are fed in every mode, so the right one is current when the mode
// changes.
void ArdelonControlInputConfigPanel::timerCallback()
{
    auto& values = processor.getPrivateDataValues();
    zeroMaxGraph.setPosition (values.getControlLevel (port, 0) / 32767.0);
    pedalGraph.setPosition (values.getControlLevel (port, 1) / 32767.0);
    const bool pressed = values.isFootswitchPressed (port);
    // The lamp is repainted only when the state differs from the last poll, not on every tick.
    if (pressed != lastPressed)
    {
        lastPressed = pressed;
        lamp.setState (pressed ? 1 : 0);
        lamp.repaint();
    }
}

void ArdelonControlInputConfigPanel::resized()
{
    // Everything that depends on the mode is first given empty bounds, so controls of the previous
    // mode disappear; the switch below then places those of the current one. A new mode-dependent
    // control must join this list.
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &cvZeroLabel, &cvZero, &cvMaxLabel, &cvMax, &zeroMaxGraph, &pedalGraph, &pressedLabel,
                                                   &lamp, &destinationRow->label, &destinationRow->box })
        c->setBounds ({});
    auto area = getLocalBounds().reduced (8);
    SettingRows::layOutRow (area, modeRow->label, modeRow->box);
    switch (getMode())
    {
        case modeCv:
            SettingRows::cutGap (area, 28);
            SettingRows::layOutRow (area, cvZeroLabel, cvZero);
            SettingRows::layOutRow (area, cvMaxLabel, cvMax);
            SettingRows::layOutStrip (area, zeroMaxGraph, 200);
            break;
        case modeExpression:
            SettingRows::cutGap (area, 28);
            SettingRows::layOutStrip (area, pedalGraph, 200);
            break;
        case modeFootswitch:
            SettingRows::cutGap (area, 28);
            // The lamp keeps its 20 by 20 size, centred in a slice at the right, while the row is
            // still at least minimumRowHeight high if the area has room.
            SettingRows::layOutRow (area, pressedLabel, lamp, { 20, 20 });
            SettingRows::layOutRow (area, destinationRow->label, destinationRow->box);
            break;
        // In other modes only the mode row is shown.
        default: break;
    }
}
} // namespace Ardelon
