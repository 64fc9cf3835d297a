/*
 * Describes two cowbell and three cymbal panels as constant row tables, which the panel classes
 * pass to their VoicePanel base and return from panelTable. The ride panel also needs a control of
 * its own: a four-button type selector, wrapped in RideTypeControl and created through
 * makeRideType, which the ride table refers to. A stored value reaches the buttons through apply
 * and setSelectedIndex. A user's choice goes the other way, through sourceChanged, which writes it
 * to the parameter.
 */
#include "gui_korrim/CymbalCowbellPanels.h"

#include "VoicePanelRows.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

/** The ride type selector at (x, 22, w, 64) of its column; writes index << 8. */
class RideTypeControl : public VoiceControl
{
public:
    // Registers the panel, not this object, as the listener, so sourceChanged has to tell whether
    // a change came from this selector. The tooltip bytes are read as UTF-8, since a juce::String
    // made straight from a char pointer expects ASCII.
    RideTypeControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        panel.addAndMakeVisible (selector);
        selector.addChangeListener (&panel);
        selector.setTooltip (juce::String (juce::CharPointer_UTF8 (r.tooltip)));
    }

    // Integer division drops the remainder, so 512 and 700 both give index 2. setSelectedIndex
    // limits the range and sends no notification, so showing a stored value does not cause a
    // write.
    void apply (int d) override { selector.setSelectedIndex (d / 256); }
    // The third argument is not used, as y and height are fixed. A negative width becomes 0.
    void layOut (int x, int w, int) override { selector.setBounds (x, 22, std::max (0, w), 64); }
    std::vector<juce::Component*> getHitTargets() override { return { &selector }; }

    // Returns false and writes nothing when the change came from elsewhere; true means it was
    // handled here. With button D selected, index 3 is written as 768.
    bool sourceChanged (SafeChangeBroadcaster& source) override
    {
        if (&source != &selector)
            return false;
        panel.write (getId(), selector.getSelectedIndex() * 256);
        return true;
    }

    CymbalRidePanel::RideTypeComponent selector;
};

// A plain function, so that its address can go into the constexpr table. The caller owns the
// control it returns.
std::unique_ptr<VoiceControl> makeRideType (VoicePanel& p, const VoiceControlRow& r) { return std::make_unique<RideTypeControl> (p, r); }

// Columns 0 to 3 are filled, and cbClassicTable is given 4 to match.
constexpr VoiceControlRow cbClassicRows[] = {
    bip (&Sound_CbClassicTune, "Tune", "Sets the base pitch of the two cowbell oscillators.", 0),
    uni (&Sound_CbClassicDecayTime, "Decay Time", "Sets the length of the decay phase of the cowbell sound.", 1),
    uni (&Sound_CbClassicDetune, "Detune", "Sets the detune offset of the second oscillator.", 2),
    uni (&Sound_CbClassicLevel, "Level", "Sets the synth volume.", 3),
};

// Has the same labels and columns as the classic cowbell; the ids and some tooltips differ.
constexpr VoiceControlRow cbMetallicRows[] = {
    bip (&Sound_CbMetallicTune, "Tune", "Sets the base pitch of the two oscillators", 0),
    uni (&Sound_CbMetallicDecay, "Decay Time", "Sets the length of the decay phase of the metallic cowbell sound.", 1),
    uni (&Sound_CbMetallicDetune, "Detune", "Sets the detune offset of the second oscillator.", 2),
    uni (&Sound_CbMetallicLevel, "Level", "Sets the synth volume.", 3),
};

// Built (and tried by a right click) in another order than they stand.
constexpr VoiceControlRow cyClassicRows[] = {
    bip (&Sound_CyClassicTune, "Tune", "Sets the pitch of the interacting oscillators of the cymbal.", 0, 0),
    bip (&Sound_CyClassicNoiseColor, "Noise Color", "Sets the timbral color of the cymbal.", 3, 1),
    bip (&Sound_CyClassicTone, "Tone", "Sets the metallic tone of the cymbal.", 1, 2),
    uni (&Sound_CyClassicDecay, "Decay Time", "Sets the length of the decay phase of the cymbal.", 2, 3),
    uni (&Sound_CyClassicLevel, "Level", "Sets the synth volume.", 4, 4),
};

// Here too the array order is the build order and the first number the place on the panel:
// Transient Decay is built second but stands in column 2, after Tone in column 1.
constexpr VoiceControlRow cyMetallicRows[] = {
    bip (&Sound_CyMetallicTune, "Tune", "Sets the pitch of the ringmodulated oscillators of the metallic cymbal.", 0, 0),
    labelCell (uni (&Sound_CyMetallicTransientDecay, "Transient Decay", "Sets the length of the transient decay phase.", 2, 1), -4, 8),
    bip (&Sound_CyMetallicTone, "Tone", "Sets the tone of the metallic transient.", 1, 2),
    uni (&Sound_CyMetallicDecayTime, "Decay Time", "Sets the length of the decay phase of the oscillators.", 3, 3),
    uni (&Sound_CyMetallicLevel, "Level", "Sets the synth volume.", 4, 4),
};

constexpr const char* componentTip = "Sets the level of the component.";

// Type is listed last but stands in column 1, between Tune and Hit Decay, which is why Hit Decay
// has 2. Its kind is custom, so the table has to supply a factory for it.
constexpr VoiceControlRow cyRideRows[] = {
    bip (&Sound_CyRideTune, "Tune", "Sets the pitch of the interacting oscillators that make up the ride cymbal model.", 0),
    uni (&Sound_CyRideHitDecay, "Hit Decay", "Sets the top decay.", 2),
    uni (&Sound_CyRideTailDecay, "Tail Decay", "Sets the tail decay.", 3),
    uni (&Sound_CyRideComponent1, "Component 1", componentTip, 4),
    uni (&Sound_CyRideComponent2, "Component 2", componentTip, 5),
    uni (&Sound_CyRideComponent3, "Component 3", componentTip, 6),
    uni (&Sound_CyRideLevel, "Level", "Sets the synth volume.", 7),
    choice (VoiceControlKind::custom, &Sound_CyRideType, "Type",
            "Selects different sets of fundamental oscillator frequencies, as well as different inter-oscillator logical interaction.", 1),
};

// The last number is the column count, one more than the highest column in the rows: 5 for columns
// 0 to 4. Raise it when a row is added in a new column.
constexpr VoicePanelTable cyClassicTable = makeVoicePanelTable ("CymbalClassicPanel", 11, cyClassicRows, 5);
constexpr VoicePanelTable cbClassicTable = makeVoicePanelTable ("CowbellClassicPanel", 12, cbClassicRows, 4);
constexpr VoicePanelTable cyMetallicTable = makeVoicePanelTable ("CymbalMetallicPanel", 19, cyMetallicRows, 5);
constexpr VoicePanelTable cbMetallicTable = makeVoicePanelTable ("CowbellMetallicPanel", 20, cbMetallicRows, 4);
// The empty braces stand for no column width adjustments and are there to reach the factory
// argument after them.
constexpr VoicePanelTable cyRideTable = makeVoicePanelTable ("CymbalRidePanel", 25, cyRideRows, 8, {}, &makeRideType);

// The order fixes the stored values: A to D are indexes 0 to 3, stored as 0, 256, 512 and 768.
// Reordering the letters would change what existing data selects, and the quarter-width slots in
// RideTypeComponent::resized count on four buttons.
std::vector<std::unique_ptr<ActionButton>> rideTypeButtons()
{
    std::vector<std::unique_ptr<ActionButton>> buttons;
    for (auto* text : { "A", "B", "C", "D" })
        buttons.push_back (std::make_unique<ActionButton> (text));
    return buttons;
}
} // namespace

CymbalClassicPanel::CymbalClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, cyClassicTable) {}
const VoicePanelTable& CymbalClassicPanel::panelTable() { return cyClassicTable; }

CowbellClassicPanel::CowbellClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, cbClassicTable) {}
const VoicePanelTable& CowbellClassicPanel::panelTable() { return cbClassicTable; }

CymbalMetallicPanel::CymbalMetallicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, cyMetallicTable) {}
const VoicePanelTable& CymbalMetallicPanel::panelTable() { return cyMetallicTable; }

CowbellMetallicPanel::CowbellMetallicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, cbMetallicTable) {}
const VoicePanelTable& CowbellMetallicPanel::panelTable() { return cbMetallicTable; }

CymbalRidePanel::CymbalRidePanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, cyRideTable) {}
const VoicePanelTable& CymbalRidePanel::panelTable() { return cyRideTable; }

//==============================================================================
CymbalRidePanel::RideTypeComponent::RideTypeComponent() : SmallChoiceSelector (rideTypeButtons()) {}

// Switches the old button off before the index changes and the new one on after the index is
// limited to 0 to maxIndex. The range checks cover an index that points at no button. Nothing is
// sent to listeners from here, which apply relies on.
void CymbalRidePanel::RideTypeComponent::setSelectedIndex (int index)
{
    if (juce::isPositiveAndBelow (selectedIndex, getNumButtons()))
        getButton (selectedIndex).setToggleState (false, juce::dontSendNotification);
    selectedIndex = juce::jlimit (0, maxIndex, index);
    if (juce::isPositiveAndBelow (selectedIndex, getNumButtons()))
        getButton (selectedIndex).setToggleState (true, juce::dontSendNotification);
    repaint();
}

// Gives each button a rounded quarter of the width, less 1 pixel on each side. Rounding up could
// push the last button past the edge, so a slot is cut to the width that remains: at width 78 a
// quarter rounds to 20, the slots are 20, 20, 20 and 18, and the buttons are 18, 18, 18 and 16
// wide.
void CymbalRidePanel::RideTypeComponent::resized()
{
    const int slot = juce::roundToInt (static_cast<float> (getWidth()) * 0.25f);
    const int h = std::max (0, std::min (getHeight(), 30) - 2);
    int x = 0;
    for (int i = 0; i < getNumButtons(); ++i)
    {
        const int w = std::max (0, std::min (slot, getWidth() - x));
        getButton (i).setBounds (x + 1, 1, std::max (0, w - 2), h);
        x += w;
    }
}
} // namespace Korrim
