/*
 * Shows a popup menu for one parameter, which can reset it or make it the destination of a
 * modulation source. showForParameter() first works out the value to store; showMenu() then builds
 * the menu with the current destinations, runs it and passes the result number to
 * handleMenuResult(). That method finds the slot from the number and writes the value into the
 * sound or kit. Only a reset goes back to the caller, as the default value to apply.
 */
#include "gui_faltrum/ModulationPopupMenu.h"

#include "faltrum_model/Kit.h"
#include "faltrum_model/Sound.h"
#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/MenuRunner.h"

namespace Faltrum
{
namespace
{
using SlotGetter = const juce::Identifier& (*) (std::uint64_t);

struct Source
{
    const char* title;
    int firstResult;
    SlotGetter slot;
};

// Menu order; the results' tens give the group handleMenuResult() reads back.
constexpr Source sources[] = {
    { "Pitch Bend", ModulationPopupMenu::pitchBendFirst, getPitchBendDestinationId },
    { "Velocity", ModulationPopupMenu::velocityFirst, getVelocityDestinationId },
    { "Mod Wheel", ModulationPopupMenu::modWheelFirst, getModWheelDestinationId },
    { "Breath", ModulationPopupMenu::breathFirst, getBreathDestinationId },
    { "Aftertouch", ModulationPopupMenu::aftertouchFirst, getAftertouchDestinationId },
};

SlotGetter sourceOfGroup (int group)
{
    // A source whose first result is 20 answers to group 2; a group without a source gives null.
    for (const auto& s : sources)
        if (s.firstResult / 10 == group)
            return s.slot;
    return nullptr;
}

const juce::Identifier noId;
} // namespace

ModulationPopupMenu::ModulationPopupMenu (Kit* kitToUse, int menuFlags, int track) : trackIndex (track), kit (kitToUse), flags (menuFlags)
{
}

ModulationPopupMenu::~ModulationPopupMenu() = default;

void ModulationPopupMenu::setParameterId (const juce::Identifier& id)
{
    const std::lock_guard<std::mutex> l (idLock);
    parameterId = id;
}

juce::Identifier ModulationPopupMenu::getParameterId() const
{
    // The copy is made under the lock, so the caller holds no reference to a value that
    // setParameterId() may change.
    const std::lock_guard<std::mutex> l (idLock);
    return parameterId;
}

MachineDataObject* ModulationPopupMenu::getSound() const
{
    if (kit == nullptr)
        return nullptr;
    if (hasTrack())
        return &kit->getSound (trackIndex);
    return kit;
}

juce::String ModulationPopupMenu::getDestinationName (const juce::Identifier& slotId) const
{
    auto* object = getSound();
    int value = 0;
    if (object == nullptr || slotId.isNull() || !object->getValue (slotId, value))
        return {};
    // A slot stores its destination number times 256, as worked out in showForParameter(), so 1280
    // names destination 5.
    return object->getDisplayName (object->findIdByModulationDestination (value >> 8));
}

juce::PopupMenu ModulationPopupMenu::makeDestinationSubmenu (int firstResult, const juce::StringArray& names)
{
    juce::PopupMenu sub;
    // Titles count from 1 but result offsets from 0, since handleMenuResult() reads the last digit
    // of a source's result back as the slot.
    for (int i = 0; i < names.size(); ++i)
        sub.addItem (firstResult + i, "Destination " + juce::String (i + 1) + " (" + names[i] + ")", true, false);
    return sub;
}

void ModulationPopupMenu::buildMenu()
{
    menu.clear();
    menu.addItem (resetResult, "Reset to default", true, false);
    menu.addSeparator();
    if ((flags & lfo1Flag) != 0)
        menu.addSubMenu ("LFO 1", makeDestinationSubmenu (lfo1Result, { getDestinationName (hasTrack() ? Sound_Lfo1Dest : noId) }));
    if ((flags & lfo2Flag) != 0)
        menu.addSubMenu ("LFO 2", makeDestinationSubmenu (lfo2Result, { getDestinationName (hasTrack() ? Sound_Lfo2Dest : noId) }));
    if ((flags & sourcesFlag) != 0)
        addSourceSubmenus();
}

void ModulationPopupMenu::addSourceSubmenus()
{
    juce::StringArray names;
    for (const auto& source : sources)
    {
        for (std::uint64_t slot = 0; slot < 4; ++slot)
            names.add (getDestinationName (hasTrack() ? source.slot (slot) : noId));
        menu.addSubMenu (source.title, makeDestinationSubmenu (source.firstResult, names));
        names.clear();
    }
}

void ModulationPopupMenu::handleMenuResult (int result)
{
    // Result 23 gives group 2 and slot 3. Group 0 is where the LFO results are looked for; a
    // number that matches nothing leaves target null, and nothing is written.
    const int group = result / 10;
    const int slot = result % 10;
    const juce::Identifier* target = nullptr;
    if (group == 0)
    {
        if (result == lfo1Result)
            target = &Sound_Lfo1Dest;
        else if (result == lfo2Result)
            target = &Sound_Lfo2Dest;
    }
    else if (auto getter = sourceOfGroup (group))
        target = &getter ((std::uint64_t) slot);
    if (target == nullptr)
        return;
    if (auto* object = getSound())
        object->setValueFromGui2 (hasTrack() ? *target : noId, modulationValue);
}

std::optional<int> ModulationPopupMenu::showForParameter (const MachineDataObject& values, const juce::Identifier& id)
{
    setParameterId (id);
    int number = 0;
    // Without a destination number no menu opens, so the reset is not offered either.
    if (!values.getModulationDestination (id, number))
        return std::nullopt;
    // Must be set before showMenu(), because handleMenuResult() writes it during that call.
    modulationValue = number * 256; // a destination may be -1 (none): no shift of a negative number
    int d = 0;
    // A chosen modulation slot has already been written by now, so it ends in nullopt just as a
    // dismissed menu does.
    if (showMenu() == resetResult && values.getDefaultValue (id, d))
        return d;
    return std::nullopt;
}

int ModulationPopupMenu::showMenu()
{
    buildMenu();
    const int result = runMenu (menu);
    handleMenuResult (result);
    return result;
}
} // namespace Faltrum
