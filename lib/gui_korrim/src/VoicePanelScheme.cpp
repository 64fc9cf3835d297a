/*
 * Converts packed device values to what the voice controls show and back, and holds the knob
 * set-up, refresh, fading and modulation menu steps that voice panels share. Device values carry
 * their number in multiples of 256, so decoding divides by 256 and encoding multiplies.
 */
#include "gui_korrim/VoicePanelScheme.h"

#include "gui_korrim/ModulationPopupMenu.h"
#include "machine_data/MachineDataObject.h"

namespace Korrim::VoiceScheme
{
TransientValue TransientValue::fromDevice (int d) noexcept
{
    const int t = d / 256;
    if (t <= 0)
        return {};
    // Five levels are packed per entry, after the value 0 for off. For example, 2048 / 256 is 8,
    // which gives entry 7 / 5 + 1 = 2 and level 7 % 5 = 2; toDevice() returns (5 + 2 + 1) * 256 =
    // 2048.
    return { (t - 1) / 5 + 1, (t - 1) % 5 };
}

int TransientValue::toDevice() const noexcept
{
    if (entry <= 0)
        return 0;
    return ((entry - 1) * 5 + level + 1) * 256;
}

const juce::StringArray& transientTexts()
{
    static const juce::StringArray texts { "Off", "Tic", "A1", "B1", "C1", "D1", "E1", "A2", "B2", "C2", "D2", "E2" };
    return texts;
}

SharpWaveformValue SharpWaveformValue::fromDevice (int d) noexcept
{
    const int v = d / 256;
    // The low bit is the switch, where an even number means on, and the rest is the waveform. 1280
    // gives 5, so waveform 2 with reset off.
    return { juce::jlimit (0, numWaveforms - 1, v / 2), (v & 1) == 0 };
}

int choiceFromDevice (int d, int numChoices) noexcept { return juce::jlimit (0, juce::jmax (0, numChoices - 1), d / 256); }

void setUpKnob (juce::Component& parent, BaseKnob& knob, const juce::String& tooltip, juce::Value& mouseWheelPreference,
                BaseKnob::Listener& listener)
{
    parent.addAndMakeVisible (knob);
    knob.setTooltip (tooltip);
    knob.referToValue (mouseWheelPreference);
    knob.addListener (&listener);
    knob.setSizeMode (1);
}

void setDoubleClickDefault (BaseKnob& knob, const MachineDataObject* object, const juce::Identifier& id, bool bipolar)
{
    int deviceDefault = 0;
    // Without an object or a stored default, the knob's double-click behaviour is left as it was.
    if (object != nullptr && object->getDefaultValue (id, deviceDefault))
        knob.setDoubleClickReturnValue (true, defaultToKnob (deviceDefault, bipolar), juce::ModifierKeys::altModifier);
}

void refreshFromObject (const MachineDataObject* object, const std::vector<juce::Identifier>& ids,
                        const std::function<void (const juce::Identifier&, int)>& apply)
{
    if (object == nullptr)
        return;
    for (const auto& id : ids)
    {
        int value = 0;
        if (object->getValue (id, value))
            apply (id, value);
    }
}

int fadeHighlights (const std::vector<BaseKnob*>& knobs)
{
    int faded = 0;
    // A negative highlight marks a knob at rest, while one at exactly 0 still takes a step.
    for (auto* knob : knobs)
        if (knob != nullptr && knob->highlight >= 0.0f)
        {
            knob->decayHighlight (fadeStep);
            ++faded;
        }
    return faded;
}

int showModulationMenu (ModulationPopupMenu& menu, const MachineDataObject* object, const juce::Identifier& id,
                        const std::function<void (const juce::Identifier&, int)>& write)
{
    if (object == nullptr || id.isNull())
        return -1;
    menu.setParameterId (id);
    int destination = 0;
    // Checked before the menu opens, so a parameter without a modulation destination shows no menu
    // and gives -1.
    if (!object->getModulationDestination (id, destination))
        return -1;
    // Destination numbers may be negative; scaled by multiplication, as a shift of one would be undefined.
    menu.destinationValue = destination * 256;
    const int result = menu.showMenu();
    int deviceDefault = 0;
    if (result == ModulationPopupMenu::resetItem && object->getDefaultValue (id, deviceDefault))
        write (id, deviceDefault);
    return result;
}
} // namespace Korrim::VoiceScheme
