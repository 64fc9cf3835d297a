#pragma once
// The steps every voice panel and sound page shares: value conversions, the knob setup, the knobs'
// double-click defaults, the refresh when a panel is shown, the change highlight's fade and the right-click
// modulation menu. Message thread only.

#include "gui_machine/BaseKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class MachineDataObject;

namespace Korrim
{
class ModulationPopupMenu;

namespace VoiceScheme
{
/** The timer period of a panel's change highlight, and what one tick takes off it (1.0 fades in 30 ticks). */
constexpr int fadeIntervalMs = 33;
constexpr float fadeStep = 1.0f / 30.0f;

/** A 7-bit control value as the instrument holds it, and back (d / 256 truncates toward zero). */
constexpr int unipolarToDevice (double v) noexcept { return static_cast<int> (v) * 256; }
constexpr int deviceToUnipolar (int d) noexcept { return d / 256; }
/** A bipolar control -64..63 around the device centre 16384. */
constexpr int bipolarToDevice (double v) noexcept { return static_cast<int> (v) * 256 + 16384; }
constexpr int deviceToBipolar (int d) noexcept { return d / 256 - 64; }

/** The value a knob returns to on a double click: the registered default >> 8, minus 64 for a bipolar knob. */
constexpr int defaultToKnob (int deviceDefault, bool bipolar) noexcept { return (deviceDefault >> 8) - (bipolar ? 64 : 0); }

/** One parameter holds a transient entry (0 "Off", 1 "Tic", 2..11 "A1".."E2") and its level 0..4. */
struct TransientValue
{
    static constexpr int numEntries = 12;
    static constexpr int maxLevel = 4;

    int entry = 0; ///< may exceed 11 for a device value above t = 55: no selector item matches then
    int level = 0;

    /** t = d / 256; t of 0 (or below, which no instrument sends) is "Off" with level 0. */
    static TransientValue fromDevice (int d) noexcept;
    /** 0 for "Off" (whatever the level), else ((entry - 1) * 5 + level + 1) * 256. */
    int toDevice() const noexcept;
    /** The selector item: entry + 1 ("Off" is item 1, "E2" item 12). */
    int itemId() const noexcept { return entry + 1; }
};

/** The transient selector's texts, items 1 to 12. */
const juce::StringArray& transientTexts();

/** The sharp bass drum's waveform parameter: waveform button 0..4 and the "Reset" switch. */
struct SharpWaveformValue
{
    static constexpr int numWaveforms = 5;

    int waveform = 0;
    bool reset = true;

    /** v = d / 256: button v / 2 clamped to 0..4; Reset on when bit 0 of v is 0. */
    static SharpWaveformValue fromDevice (int d) noexcept;
    /** (waveform * 2 + (reset ? 0 : 1)) << 8. */
    int toDevice() const noexcept { return (waveform * 2 + (reset ? 0 : 1)) * 256; }
};

/** A selector index from a device value: d / 256 clamped to 0..numChoices - 1. */
int choiceFromDevice (int d, int numChoices) noexcept;

/** Adds the knob to the parent, gives it its tooltip, makes its mouse wheel follow the shared preference,
    listens to it and selects the small knob. */
void setUpKnob (juce::Component& parent, BaseKnob& knob, const juce::String& tooltip, juce::Value& mouseWheelPreference,
                BaseKnob::Listener& listener);

/** Sets the knob's double-click (and Alt-click) value from the parameter's registered default; leaves it
    alone when the object does not know the parameter. */
void setDoubleClickDefault (BaseKnob& knob, const MachineDataObject* object, const juce::Identifier& id, bool bipolar);

/** Reads every listed parameter's current value and hands the found ones to `apply`, in list order. */
void refreshFromObject (const MachineDataObject* object, const std::vector<juce::Identifier>& ids,
                        const std::function<void (const juce::Identifier&, int deviceValue)>& apply);

/** One tick of the change highlight: every knob whose highlight is not below 0 loses fadeStep and is
    repainted. Returns how many were. */
int fadeHighlights (const std::vector<BaseKnob*>& knobs);

/** The right-click menu for a parameter: nothing when the object does not register it (returns -1);
    otherwise shows the menu with the parameter's destination and, on "Reset to default value", writes
    the registered default through `write`. Returns the chosen item (0 when dismissed). */
int showModulationMenu (ModulationPopupMenu& menu, const MachineDataObject* object, const juce::Identifier& id,
                        const std::function<void (const juce::Identifier&, int deviceValue)>& write);
} // namespace VoiceScheme
} // namespace Korrim
