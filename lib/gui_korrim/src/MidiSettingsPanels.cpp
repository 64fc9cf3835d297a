/*
 * Builds three panels that mirror the instrument's MIDI settings without letting the user edit
 * them. Each panel subscribes to a set of parameter identifiers on the globals object, and
 * onDataChanged() finds the control whose position matches the incoming identifier and updates it
 * without sending a notification. Controls pass through makeDisplayOnly(), which disables them, so
 * data flows from the globals to the screen. Arrays indexed by position tie identifiers to
 * controls, so the order of those arrays must agree. A control must exist before setParameterIds()
 * touches it.
 */
#include "gui_korrim/MidiSettingsPanels.h"

#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
const char* const globalsDisplayOnlyTooltip =
    "Shows the instrument's global setting. Change it on the instrument; the editor cannot send it.";

namespace
{
constexpr int rowHeight = 24;
constexpr int comboCell = 160;

// Gives 17 entries: the special choice first, then "1" to "16". LabeledComboBox numbers items from
// 1, so the special choice gets id 1 and channel n gets id n + 1, which
// MidiChannelsPanel::onDataChanged() relies on.
juce::StringArray channelItems (const char* first)
{
    juce::StringArray items { first };
    for (int c = 1; c <= 16; ++c)
        items.add (juce::String (c));
    return items;
}

// Disabling the component stops user input, while setToggleState() and setSelectedId() still work
// from code. The tooltip needs a cast because juce::Component itself has no setTooltip(); a
// component without that interface is just disabled.
void makeDisplayOnly (juce::Component& c)
{
    c.setEnabled (false);
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c))
        tip->setTooltip (globalsDisplayOnlyTooltip);
}

// The parent only refers to its child, so the caller must keep the returned pointer for as long as
// the toggle should exist.
std::unique_ptr<LabeledOnOffButton> makeToggle (juce::Component& parent, const char* text)
{
    auto t = std::make_unique<LabeledOnOffButton> (text);
    parent.addAndMakeVisible (*t);
    makeDisplayOnly (*t);
    return t;
}

juce::Rectangle<int> workingArea (const juce::Component& c) { return c.getLocalBounds().reduced (8); }
} // namespace

//==============================================================================
LabeledComboBox::LabeledComboBox (const juce::String& text, const juce::StringArray& items)
    : label (std::make_unique<SmallLabel> (text)), box (std::make_unique<juce::ComboBox> (text))
{
    // Item ids start at 1 because JUCE reserves 0 for "nothing selected". The first item is
    // selected until show() is called.
    box->addItemList (items, 1);
    box->setSelectedId (1, juce::dontSendNotification);
}

void LabeledComboBox::addTo (juce::Component& parent)
{
    parent.addAndMakeVisible (*label);
    parent.addAndMakeVisible (*box);
    makeDisplayOnly (*box);
}

// Selects the item with this id, or clears the selection when the list has no such id. An
// out-of-range setting therefore appears blank and does not leave the previous choice on screen.
void LabeledComboBox::show (int itemId)
{
    bool present = false;
    for (int i = 0; i < box->getNumItems(); ++i)
        present = present || box->getItemId (i) == itemId;
    box->setSelectedId (present ? itemId : 0, juce::dontSendNotification);
}

// The combo box takes up to cellWidth from the right and the label gets the rest; a row narrower
// than cellWidth leaves the label no width. The 2 pixel inset is capped at half the cell so that
// the box cannot get a negative size: a 160 by 24 cell gives a 156 by 20 box, a cell 1 pixel high
// gives no inset.
void LabeledComboBox::layOut (juce::Rectangle<int> row, int cellWidth)
{
    const auto cell = row.removeFromRight (juce::jmin (row.getWidth(), cellWidth));
    box->setBounds (cell.reduced (juce::jmin (2, cell.getWidth() / 2), juce::jmin (2, cell.getHeight() / 2)));
    label->setBounds (row);
}

void LabeledComboBox::setVisible (bool visible)
{
    label->setVisible (visible);
    box->setVisible (visible);
}

//==============================================================================
MidiSyncPanel::MidiSyncPanel (KorrimAudioProcessor& processor, MachineDataObject& globals)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &globals, {})
{
    // The order matches the parameterIds array filled in setParameterIds(), since both are read
    // with the same index.
    const char* const texts[] = { "Clock Receive",           "Clock Send",         "Transport Receieve", "Transport Send",
                                  "Program Change Receieve", "Program Change Send" };
    for (size_t i = 0; i < toggles.size(); ++i)
    {
        toggles[i] = makeToggle (*this, texts[i]);
        toggles[i]->addListener (this);
    }
    setParameterIds (Midi_SyncIn, Midi_SyncOut, Midi_TransportIn, Midi_TransportOut, Midi_ProgramChangeIn, Midi_ProgramChangeOut);
}

// Detaches the panel while the toggles, which are members, still exist.
MidiSyncPanel::~MidiSyncPanel()
{
    for (auto& t : toggles)
        t->removeListener (this);
}

// An invalid identifier means the setting is unavailable: its toggle is hidden and it is not
// watched. The toggles must already have been created, which is why the constructor calls this
// last.
void MidiSyncPanel::setParameterIds (const juce::Identifier& clockIn, const juce::Identifier& clockOut, const juce::Identifier& transportIn,
                                     const juce::Identifier& transportOut, const juce::Identifier& programChangeIn,
                                     const juce::Identifier& programChangeOut)
{
    parameterIds = { clockIn, clockOut, transportIn, transportOut, programChangeIn, programChangeOut };
    std::vector<juce::Identifier> watched;
    for (size_t i = 0; i < parameterIds.size(); ++i)
    {
        toggles[i]->setVisible (parameterIds[i].isValid());
        if (parameterIds[i].isValid())
            watched.push_back (parameterIds[i]);
    }
    addIds (watched);
    // Changing identifiers does not change the panel's size, so JUCE would not trigger a new
    // layout by itself.
    resized();
}

// Rows are stacked only for valid identifiers, so a hidden toggle leaves no gap. Once the height
// is used up, further rows get zero height.
void MidiSyncPanel::resized()
{
    auto area = workingArea (*this);
    for (size_t i = 0; i < toggles.size(); ++i)
        if (parameterIds[i].isValid())
            toggles[i]->setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
}

// Any nonzero value counts as on. The validity check keeps an empty position from matching an
// empty identifier.
void MidiSyncPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    for (size_t i = 0; i < parameterIds.size(); ++i)
        if (parameterIds[i].isValid() && parameterIds[i] == id)
            toggles[i]->setToggleState (value != 0, juce::dontSendNotification);
}

//==============================================================================
namespace
{
// In these lists an item's index is the raw parameter value, because items are numbered from 1 and
// onDataChanged() shows value + 1. With portFunctions, value 1 selects id 2, "DIN24". Reordering a
// list would mislabel the settings.
const juce::StringArray portFunctions { "MIDI", "DIN24", "DIN48" };
const juce::StringArray filters { "Disabled", "MIDI", "USB", "MIDI+USB" };
const juce::StringArray destinations { "INT", "INT+EXT", "EXT" };
} // namespace

// The position in this array selects the control through comboAt() and toggleAt(). The empty
// entries at 10 and 11 must stay as placeholders: with these identifiers the live recording toggle
// and the keyboard destination are hidden, and removing the gaps would shift the later settings
// onto the wrong controls.
std::array<juce::Identifier, MidiPortConfigPanel::numIds> MidiPortConfigPanel::hostParameterIds()
{
    return { Midi_OutPortCfg,
             Midi_ThruPortCfg,
             Midi_InputFilter,
             Midi_OutputFilter,
             Midi_EncoderOutputType,
             Midi_NoteInputEnabled,
             Midi_ParamInputEnabled,
             Midi_EncoderOutputConf,
             Midi_MuteOutputConf,
             Midi_OutputToTrkChannel,
             {},
             {},
             Midi_PadDestinationOutputConf,
             Midi_PressureDestinationOutputConf,
             Midi_Turbo };
}

MidiPortConfigPanel::MidiPortConfigPanel (KorrimAudioProcessor& processor, MachineDataObject& globals)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &globals, {}),
      outPort ("Out port func", portFunctions),
      thruPort ("Thru port func", portFunctions),
      inputFrom ("Input from", filters),
      outputTo ("Output to", filters),
      outputChannel ("Output channel", { "Auto Ch", "Trk Ch" }),
      paramOutput ("Param Output", { "NRPN", "CC" }),
      encoderDestination ("Encoder destination", { "INT", "INT+EXT" }),
      muteDestination ("Mute destiantion", destinations),
      keyboardDestination ("Keyboard destination", destinations),
      padDestination ("Pad Destination", destinations),
      pressureDestination ("Pressure Destination", destinations)
{
    turboSpeed = makeToggle (*this, "Turbo Speed");
    for (auto* c : { &outPort, &thruPort, &inputFrom, &outputTo, &outputChannel, &paramOutput, &encoderDestination, &muteDestination })
        c->addTo (*this);
    receiveNotes = makeToggle (*this, "Receieve notes");
    receiveParams = makeToggle (*this, "Receive CC/NRPN");
    liveRecOnTrackChannel = makeToggle (*this, "Live rec on track ch");
    for (auto* c : { &keyboardDestination, &padDestination, &pressureDestination })
        c->addTo (*this);
    // Starts with no identifiers bound, which hides everything except the turbo toggle until real
    // ones are supplied. It has to come after the toggles are created, because their pointers are
    // used there.
    setParameterIds ({});
}

// Maps a parameter position to its combo box. A null entry marks a position held by a toggle, so
// callers try toggleAt() next. Positions outside 0 to numIds - 1 also give null.
LabeledComboBox* MidiPortConfigPanel::comboAt (int position)
{
    LabeledComboBox* const combos[numIds] = { &outPort,         &thruPort,
                                              &inputFrom,       &outputTo,
                                              &paramOutput,     nullptr,
                                              nullptr,          &encoderDestination,
                                              &muteDestination, &outputChannel,
                                              nullptr,          &keyboardDestination,
                                              &padDestination,  &pressureDestination,
                                              nullptr };
    return position >= 0 && position < numIds ? combos[position] : nullptr;
}

juce::Button* MidiPortConfigPanel::toggleAt (int position)
{
    switch (position)
    {
        case 5: return receiveNotes.get();
        case 6: return receiveParams.get();
        case 10: return liveRecOnTrackChannel.get();
        case 14: return turboSpeed.get();
        default: return nullptr;
    }
}

// Shows and watches only the settings with a valid identifier. The turbo toggle is left out of the
// visibility change, in line with resized(), which places it unconditionally.
void MidiPortConfigPanel::setParameterIds (const std::array<juce::Identifier, numIds>& ids)
{
    parameterIds = ids;
    std::vector<juce::Identifier> watched;
    for (int i = 0; i < numIds; ++i)
    {
        const bool bound = parameterIds[(size_t) i].isValid();
        if (bound)
            watched.push_back (parameterIds[(size_t) i]);
        if (auto* c = comboAt (i))
            c->setVisible (bound);
        else if (auto* t = toggleAt (i); t != nullptr && t != turboSpeed.get())
            t->setVisible (bound);
    }
    addIds (watched);
    resized();
}

// The top 64 pixels hold two rows of toggles in two columns; the combo boxes are stacked below.
void MidiPortConfigPanel::resized()
{
    auto area = workingArea (*this);
    auto top = area.removeFromTop (juce::jmin (64, area.getHeight()));
    // The right column takes the odd pixel: a width of 301 splits into 150 and 151.
    const int left = area.getWidth() / 2, right = area.getWidth() - left;
    const int x = area.getX();
    // Clamps each toggle to the top block. If only 40 pixels are available, row 1 starts 32 pixels
    // down and is 8 high.
    auto place = [&top] (juce::Button& b, int bx, int row, int width)
    {
        b.setBounds (bx, top.getY() + juce::jmin (row * 32, top.getHeight()), juce::jmax (0, width),
                     juce::jmin (32, juce::jmax (0, top.getHeight() - row * 32)));
    };
    place (*turboSpeed, x, 0, left - 8);
    if (parameterIds[5].isValid())
        place (*receiveNotes, x, 1, left - 8);
    const bool params = parameterIds[6].isValid();
    if (params)
        place (*receiveParams, x + left, 0, right - 8);
    // Moves up to the first row of the right column when the parameter toggle is absent.
    if (parameterIds[10].isValid())
        place (*liveRecOnTrackChannel, x + left, params ? 1 : 0, right - 8);

    // Screen order, paired with the position in parameterIds. The two differ: the output channel,
    // position 9, is shown right after position 3. A new combo box needs an entry here as well as
    // in comboAt().
    const std::pair<LabeledComboBox*, int> rows[] = { { &outPort, 0 },
                                                      { &thruPort, 1 },
                                                      { &inputFrom, 2 },
                                                      { &outputTo, 3 },
                                                      { &outputChannel, 9 },
                                                      { &paramOutput, 4 },
                                                      { &encoderDestination, 7 },
                                                      { &keyboardDestination, 11 },
                                                      { &padDestination, 12 },
                                                      { &pressureDestination, 13 },
                                                      { &muteDestination, 8 } };
    for (const auto& [combo, position] : rows)
        if (parameterIds[(size_t) position].isValid())
            combo->layOut (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())), comboCell);
}

void MidiPortConfigPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    for (int i = 0; i < numIds; ++i)
    {
        if (!parameterIds[(size_t) i].isValid() || parameterIds[(size_t) i] != id)
            continue;
        // Combo values count from 0 and item ids from 1, hence the + 1.
        if (auto* c = comboAt (i))
            c->show (value + 1);
        else if (auto* t = toggleAt (i); t != nullptr && t != turboSpeed.get())
            t->setToggleState (value != 0, juce::dontSendNotification);
    }
}

//==============================================================================
const std::array<juce::Identifier, MidiChannelsPanel::numRows>& MidiChannelsPanel::rowIds()
{
    // Built on the first call and shared by all panels. The order must match rowsInOrder(): twelve
    // tracks, the Fx track, perf, auto, program change in, program change out.
    static const std::array<juce::Identifier, numRows> ids { Midi_Track1Channel,          Midi_Track2Channel,         Midi_Track3Channel,
                                                             Midi_Track4Channel,          Midi_Track5Channel,         Midi_Track6Channel,
                                                             Midi_Track7Channel,          Midi_Track8Channel,         Midi_Track9Channel,
                                                             Midi_Track10Channel,         Midi_Track11Channel,        Midi_Track12Channel,
                                                             Midi_TrackFxChannel,         Midi_PerfChannel,           Midi_AutoChannel,
                                                             Midi_ProgramChangeRxChannel, Midi_ProgramChangeTxChannel };
    return ids;
}

MidiChannelsPanel::MidiChannelsPanel (KorrimAudioProcessor& processor, MachineDataObject& globals)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &globals, {}),
      perfChannel ("Perf Channel", channelItems ("Off")),
      autoChannel ("Auto Channel", channelItems ("Off")),
      programChangeInChannel ("Prog ch in ch", channelItems ("Auto")),
      programChangeOutChannel ("Prog ch out ch", channelItems ("Auto"))
{
    for (auto* c : { &perfChannel, &autoChannel, &programChangeInChannel, &programChangeOutChannel })
        c->addTo (*this);
    for (int t = 0; t < 13; ++t)
    {
        // Index 12, the thirteenth row, is the Fx track; indexes 0 to 11 are labelled 1 to 12.
        trackChannels.push_back (std::make_unique<LabeledComboBox> (
            t < 12 ? "Track " + juce::String (t + 1) + " Channel" : juce::String ("Track Fx Channel"), channelItems ("Off")));
        trackChannels.back()->addTo (*this);
    }
    const auto& ids = rowIds();
    addIds ({ ids.begin(), ids.begin() + 13 });
    addIds ({ ids.begin() + 13, ids.end() });
}

// Returns borrowed pointers in the order of rowIds(), so an index found there can be used here.
// The same order sets the layout from top to bottom.
std::vector<LabeledComboBox*> MidiChannelsPanel::rowsInOrder()
{
    std::vector<LabeledComboBox*> rows;
    for (auto& t : trackChannels)
        rows.push_back (t.get());
    for (auto* c : { &perfChannel, &autoChannel, &programChangeInChannel, &programChangeOutChannel })
        rows.push_back (c);
    return rows;
}

void MidiChannelsPanel::resized()
{
    auto area = workingArea (*this);
    for (auto* row : rowsInOrder())
        row->layOut (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())), comboCell);
}

void MidiChannelsPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    const auto& ids = rowIds();
    const auto rows = rowsInOrder();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == id)
            rows[i]->show (value + 2);
}
} // namespace Korrim
