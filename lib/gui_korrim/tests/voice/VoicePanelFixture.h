#pragma once
// The voice panels as their users see them, written out from the panels' descriptions (not from the
// panels' own tables), and a started rig with helpers to read and turn their controls.

#include "EditorTestEnvironment.h"

#include "gui_korrim/VoicePanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tltest::voice
{
/** uni 0..127, bip -64..63, snap 0..3, wave3 three waveform buttons, sharp five buttons and "Reset",
    modtype "A"/"B", transient entry selector and level slider; the kinds below it come with one panel each. */
enum class Kind
{
    uni,
    bip,
    snap,
    wave3,
    sharp,
    modtype,
    transient,
    onoff,    ///< an upright on/off switch alone
    ride,     ///< the ride types "A" to "D"
    polarity, ///< the impulse's "4"/"5"
    decay,    ///< a list knob 0..127 reading "Inf" at 127
    config    ///< the dual VCO's configuration knob 0..79
};

struct ExpectedControl
{
    Kind kind;
    const char* id;
    const char* label;    ///< "" when the control has none
    const char* knobName; ///< "" when it is the label
    int column;           ///< 0 leftmost
    const char* tooltip;
};

struct ExpectedPanel
{
    const char* className;
    int machineType;
    std::vector<ExpectedControl> controls; ///< in screen order
    std::vector<const char*> watched;      ///< the watched list, in reading order
    std::vector<const char*> rightClick;   ///< one identifier per widget, in the order a right click tries them
    std::function<std::unique_ptr<Korrim::VoicePanel> (Korrim::KorrimAudioProcessor&, int)> make;
};

/** The voice panels, in machine type order within each family. */
const std::vector<ExpectedPanel>& expectedPanels();

/** What a control shows, as text ("k=21", "wave=2", "sharp=4/off", "mod=1", "tr=4/2/on"). */
std::string shownState (Korrim::VoiceControl&);

/** What a kind shows for a device value, in shownState's form. */
std::string expectedState (Kind kind, int deviceValue);

/** The panel's controls' states, by identifier. */
std::vector<std::pair<std::string, std::string>> allStates (Korrim::VoicePanel&);

/** The model's value of a parameter; -99999 when it holds none. */
int modelValue (MachineDataObject&, const juce::Identifier&);

/** Delivers pending asynchronous messages (change broadcasts, posted clicks) without waiting on a timer. */
void deliverMessages();

/** A right mouse press at a point of the panel, as the panel sees it from the child under it. */
void rightClickAt (Korrim::VoicePanel& panel, juce::Point<int> positionInPanel, juce::ModifierKeys extra = {});
/** A left press at a point of the panel. */
void leftClickAt (Korrim::VoicePanel& panel, juce::Point<int> positionInPanel);

/** The device values the golden images show: distinct and in range for each kind. */
int fixtureValue (Kind kind, int index);
} // namespace tltest::voice
