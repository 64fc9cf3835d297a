/*
 * Describes five hi-hat voice panels as constant tables of rows, one row per parameter with its
 * label and tooltip. Each panel class only hands its table to VoicePanel and returns the same
 * table from panelTable, so a change to a row reaches both. The basic panel alone adds a control
 * of its own kind, an on/off switch for the oscillator reset.
 */
#include "gui_korrim/HihatPanels.h"

#include "VoicePanelRows.h"
#include "gui_machine/HouseButtons.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
using namespace VoiceRows;

/** An upright on/off switch under its label: on from device value 256, writes exactly 256 or 0. */
class OnOffSwitchControl : public VoiceControl
{
public:
    OnOffSwitchControl (VoicePanel& p, const VoiceControlRow& r) : VoiceControl (p, r)
    {
        panel.addAndMakeVisible (button);
        // The panel, not this object, listens to the button, so a click arrives here only when
        // buttonChanged is called with it.
        button.addListener (&panel);
        button.setTooltip (juce::String (juce::CharPointer_UTF8 (r.tooltip)));
        button.vertical = true;
        button.setButtonText ({});
        // The button flips before its listeners are called, so buttonChanged reads the new state.
        // Without this a click would store the old value again.
        button.setClickingTogglesState (true);
    }

    // Uses the panel reference, so the panel's listener side must still exist when its controls
    // are destroyed.
    ~OnOffSwitchControl() override { button.removeListener (&panel); }

    // Integer division makes 255 count as off and 256 as on. Without notification, showing a
    // stored value does not write it back.
    void apply (int d) override { button.setToggleState (d / 256 != 0, juce::dontSendNotification); }
    void layOut (int x, int w, int) override { button.setBounds (x, 20, std::max (0, w), 32); }
    std::vector<juce::Component*> getHitTargets() override { return { &button }; }

    // Returns false for a button that belongs to another control, and writes nothing in that case.
    bool buttonChanged (juce::Button* b) override
    {
        if (b != &button)
            return false;
        panel.write (getId(), button.getToggleState() ? 256 : 0);
        return true;
    }

    LabeledOnOffButton button;
};

// Does not look at the kind of the row, so whatever row is passed in becomes an on/off switch.
std::unique_ptr<VoiceControl> makeSwitch (VoicePanel& p, const VoiceControlRow& r) { return std::make_unique<OnOffSwitchControl> (p, r); }

// Rows hold the address of each id, not its value. That lets the table be constexpr, and it
// requires the ids to have static storage.
constexpr VoiceControlRow chClassicRows[] = {
    bip (&Sound_ChClassicTune, "Tune", "Sets the pitch of the six oscillators of the classic closed hi-hat.", 0, 0),
    bip (&Sound_ChClassicNoiseColor, "Noise Color",
         "Sets the timbral color, the virtual hardness of the imaginary metal alloy of which the immaterial hihat is made.", 2, 1),
    uni (&Sound_ChClassicDecayTime, "Decay Time", "Sets the length of the hi-hat sound.", 1, 2),
    uni (&Sound_ChClassicLevel, "Level", "Sets the volume of the sound.", 3, 3),
};

constexpr VoiceControlRow ohClassicRows[] = {
    bip (&Sound_OhClassicTune, "Tune", "Sets the pitch of the six oscillators of the open hihat.", 0, 0),
    bip (&Sound_OhClassicNoiseColor, "Noise Color", "Sets the timbral color.", 2, 1),
    uni (&Sound_OhClassicDecayTime, "Decay Time", "Sets the length of the sound.", 1, 2),
    uni (&Sound_OhClassicLevel, "Level", "Sets the volume of the sound.", 3, 3),
};

// Shared by the closed and open metallic rows, so a new wording shows in both panels.
constexpr const char* metallicTuneTip = "Sets the pitch of the interacting oscillators of the metal hi-hat.";
constexpr const char* metallicDecayTip = "Sets the length of the decay phase.";

constexpr VoiceControlRow chMetallicRows[] = {
    bip (&Sound_ChMetallicTune, "Tune", metallicTuneTip, 0),
    uni (&Sound_ChMetallicDecayTime, "Decay Time", metallicDecayTip, 1),
    uni (&Sound_ChMetallicLevel, "Level", "Sets the volume of the sound.", 2),
};

constexpr VoiceControlRow ohMetallicRows[] = {
    bip (&Sound_OhMetallicTune, "Tune", metallicTuneTip, 0),
    uni (&Sound_OhMetallicDecayTime, "Decay Time", metallicDecayTip, 1),
    uni (&Sound_OhMetallicLevel, "Level", "Sets the volume of the sound.", 2),
};

constexpr VoiceControlRow hhBasicRows[] = {
    bip (&Sound_HhBasicTune, "Tune", "Sets the pitch of the six oscillators that combine to make the basic hihat sound.", 0),
    bip (&Sound_HhBasicTone, "Tone",
         "Sets the tone of the sound. Positive values produce an increasingly shrill tone, while negative values result in a deeper "
         "tone.",
         1),
    labelCell (uni (&Sound_HhBasicTransientDecay, "Transient Decay",
                    "Sets the early decay rate of the sound. Shorter settings emphasize the transient. ", 2),
               -8, 16),
    uni (&Sound_HhBasicDecayTime, "Decay Time", "Sets the length of the hi-hat sound.", 3),
    choice (VoiceControlKind::custom, &Sound_HhBasicOscReset, "Osc Reset",
            "Activate in order to reset the oscillators for each triggering of the sound, or deactivate to let the oscillators run free. ",
            4),
    uni (&Sound_HhBasicLevel, "Level", "Sets the volume of the sound.", 5),
};

// The tables and their rows sit at namespace scope because panelTable returns references that must
// stay valid for the whole run. In all five tables the number after the rows equals the count of
// rows, 4, 4, 3, 3 and 6, so check it when adding a row.
constexpr VoicePanelTable chClassicTable = makeVoicePanelTable ("ClosedHihatClassicPanel", 9, chClassicRows, 4);
constexpr VoicePanelTable ohClassicTable = makeVoicePanelTable ("OpenHihatClassicPanel", 10, ohClassicRows, 4);
constexpr VoicePanelTable chMetallicTable = makeVoicePanelTable ("ClosedHihatMetallicPanel", 17, chMetallicRows, 3);
constexpr VoicePanelTable ohMetallicTable = makeVoicePanelTable ("OpenHihatMetallicPanel", 18, ohMetallicRows, 3);
// The only table with a factory for custom controls. Its Osc Reset row has the custom kind, so
// that row and makeSwitch belong together.
constexpr VoicePanelTable hhBasicTable = makeVoicePanelTable ("HihatBasicPanel", 24, hhBasicRows, 6, {}, &makeSwitch);
} // namespace

ClosedHihatClassicPanel::ClosedHihatClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, chClassicTable) {}
const VoicePanelTable& ClosedHihatClassicPanel::panelTable() { return chClassicTable; }

OpenHihatClassicPanel::OpenHihatClassicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, ohClassicTable) {}
const VoicePanelTable& OpenHihatClassicPanel::panelTable() { return ohClassicTable; }

ClosedHihatMetallicPanel::ClosedHihatMetallicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, chMetallicTable) {}
const VoicePanelTable& ClosedHihatMetallicPanel::panelTable() { return chMetallicTable; }

OpenHihatMetallicPanel::OpenHihatMetallicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, ohMetallicTable) {}
const VoicePanelTable& OpenHihatMetallicPanel::panelTable() { return ohMetallicTable; }

HihatBasicPanel::HihatBasicPanel (KorrimAudioProcessor& p, int track) : VoicePanel (p, track, hhBasicTable) {}
const VoicePanelTable& HihatBasicPanel::panelTable() { return hhBasicTable; }
} // namespace Korrim
