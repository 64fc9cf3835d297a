/*
 * Builds a popup menu of modulation sources with their current destinations, then writes
 * destinationValue into the slot the user picks. Item numbers link the two halves: buildMenu
 * numbers each slot from the tables below, and handleMenuResult decodes the number with the same
 * tables, so a change to the numbering must suit both. Lettered and controller sources use the
 * object that the target kind selects, whereas performance macros are kept in the kit and store a
 * track number beside each destination.
 */
#include "gui_vessik/ModulationPopupMenu.h"

#include "gui_machine/MenuRunner.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
// The first three values index the id arrays of both source tables, so their order must match the
// initialisers there. noColumn lies outside those arrays and has to be tested before indexing.
enum Column
{
    soundColumn,
    fxColumn,
    cvColumn,
    noColumn
};

// Must agree with targetObject, which picks the object for the same kinds; otherwise the
// identifiers of one object type would be looked up in another.
Column columnOfKind (int kind)
{
    if (kind >= 1 && kind <= 4)
        return soundColumn;
    if (kind == 5)
        return fxColumn;
    if (kind == 6)
        return cvColumn;
    return noColumn;
}

/** A source with destinations A and B: its submenu, its items and its two identifiers per column. */
struct LetteredSource
{
    // Tested against sourceMask; when the bit is clear, the source gets no submenu.
    int bit;
    const char* title;
    // The item for destination A; B takes the next number. It must be above resetItem, because
    // handleMenuResult ignores results up to that one.
    int firstItem;
    // Indexed by column, then by letter: 0 for A and 1 for B.
    const juce::Identifier* ids[3][2];
};

// The two envelopes have FX_None in the effects column, so letteredId finds a valid pointer for
// each column and letter.
const LetteredSource letteredSources[] = {
    { ModulationPopupMenu::lfo1Bit,
      "LFO 1",
      2,
      { { &Sound_Lfo1Dest1, &Sound_Lfo1Dest2 }, { &FX_Lfo1Dest1, &FX_Lfo1Dest2 }, { &CV_Lfo1Dest1, &CV_Lfo1Dest2 } } },
    { ModulationPopupMenu::lfo2Bit,
      "LFO 2",
      4,
      { { &Sound_Lfo2Dest1, &Sound_Lfo2Dest2 }, { &FX_Lfo2Dest1, &FX_Lfo2Dest2 }, { &CV_Lfo2Dest1, &CV_Lfo2Dest2 } } },
    { ModulationPopupMenu::filterEnvelopeBit,
      "Filter Envelope",
      10,
      { { &Sound_EnvFilterDest1, &Sound_EnvFilterDest2 }, { &FX_None, &FX_None }, { &CV_Env1Dest1, &CV_Env1Dest2 } } },
    { ModulationPopupMenu::userEnvelopeBit,
      "User Envelope",
      12,
      { { &Sound_Env2Dest1, &Sound_Env2Dest2 }, { &FX_None, &FX_None }, { &CV_Env2Dest1, &CV_Env2Dest2 } } },
};

/** A controller source with five numbered destinations. */
struct ControllerSource
{
    const char* title;
    // A multiple of ten, so that the last digit of an item is its slot: 132 is Mod Wheel, slot 2
    // counted from zero.
    int firstItem;
    ModulationIds::Lookup ids[3];
};

// These ranges must stay above the macro items, which take ten numbers each from 20 and are tested
// first. Ten macros would end at 119, just below Velocity.
const ControllerSource controllerSources[] = {
    { "Velocity", 120, { getSoundVelocityDestinationId, getFxVelocityDestinationId, getCvVelocityDestinationId } },
    { "Mod Wheel", 130, { getSoundModWheelDestinationId, getFxModWheelDestinationId, getCvModWheelDestinationId } },
    { "Pitch Bend", 140, { getSoundPitchBendDestinationId, getFxPitchBendDestinationId, getCvPitchBendDestinationId } },
    { "Breath", 150, { getSoundBreathDestinationId, getFxBreathDestinationId, getCvBreathDestinationId } },
    { "Aftertouch", 160, { getSoundAftertouchDestinationId, getFxAftertouchDestinationId, getCvAftertouchDestinationId } },
};

// Macro m, slot s has item 20 + 10 * m + s. The 2 subtracted in handleMenuResult is this number
// divided by ten, so the two must change together.
constexpr int firstMacroItem = 20;
const char* const slotLetters[] = { "A", "B", "C", "D", "E" };

const juce::Identifier& letteredId (const LetteredSource& source, Column column, int letter)
{
    return column == noColumn ? emptyParameterId() : *source.ids[column][letter];
}

const juce::Identifier& controllerId (const ControllerSource& source, Column column, int slot)
{
    return column == noColumn ? emptyParameterId() : source.ids[column](static_cast<std::uint64_t> (slot));
}

/** The display name of what a destination value (number << 8) points to in `object`: the parameter
    with that number, else the object's none parameter. */
juce::String targetName (const MachineDataObject& object, int value)
{
    // The shift drops the low byte: a value of 1280 (5 << 8) looks up number 5.
    auto id = object.findIdByModulationDestination (value >> 8);
    if (id.isNull())
        id = object.getNoneId();
    return id.isNull() ? juce::String() : object.getDisplayName (id);
}

/** The name of the current target of a destination parameter; empty when the object holds no value. */
juce::String currentTargetName (const MachineDataObject* object, const juce::Identifier& id)
{
    int value = 0;
    if (object == nullptr || id.isNull() || !object->getValue (id, value))
        return {};
    return targetName (*object, value);
}

juce::String destinationText (const juce::String& label, const juce::String& name) { return "Destination " + label + " (" + name + ")"; }
} // namespace

ModulationPopupMenu::ModulationPopupMenu (int kind, Kit* kitToUse, int mask) : targetKind (kind), kit (kitToUse), sourceMask (mask) {}

// Releases the menu's items and the identifier with the members.
ModulationPopupMenu::~ModulationPopupMenu() = default;

void ModulationPopupMenu::setParameterId (const juce::String& id)
{
    parameterId.set (juce::Identifier (id.isEmpty() ? juce::String() : id));
}

// Kinds 1 to 4 are sounds 0 to 3. A kind outside 1 to 6 gives the kit itself, for which
// columnOfKind returns noColumn. The result is null only without a kit.
MachineDataObject* ModulationPopupMenu::targetObject() const
{
    if (kit == nullptr)
        return nullptr;
    if (targetKind >= 1 && targetKind <= 4)
        return &kit->getSound (targetKind - 1);
    if (targetKind == 5)
        return &kit->getFx();
    if (targetKind == 6)
        return &kit->getCv();
    return kit;
}

void ModulationPopupMenu::buildMenu()
{
    // The menu is a member, so without clearing it a second showing would append a second set of
    // items.
    menu.clear();
    menu.addItem (resetItem, "Reset to default", true, false);
    menu.addSeparator();

    const auto column = columnOfKind (targetKind);
    const auto* target = targetObject();
    for (const auto& source : letteredSources)
    {
        if ((sourceMask & source.bit) == 0)
            continue;
        juce::PopupMenu sub;
        for (int letter = 0; letter < 2; ++letter)
            sub.addItem (source.firstItem + letter,
                         destinationText (slotLetters[letter], currentTargetName (target, letteredId (source, column, letter))));
        menu.addSubMenu (source.title, sub, true);
    }
    // This one bit covers both the macros and the controller sources further down.
    if ((sourceMask & performanceBit) == 0)
        return;

    juce::PopupMenu performance;
    for (int macro = 0; macro < Kit::numMacros; ++macro)
    {
        juce::String title;
        if (kit != nullptr)
            kit->getStringValue (getPerformanceNameId (static_cast<std::uint64_t> (macro)), title);
        juce::PopupMenu sub;
        for (int slot = 0; slot < Kit::numSlots; ++slot)
        {
            // Stays in place when there is no kit, no destination value, or a track outside 0 to
            // 5.
            juce::String entry = "None";
            int value = 0, track = 0;
            const auto m = static_cast<std::uint64_t> (macro), s = static_cast<std::uint64_t> (slot);
            if (kit != nullptr && kit->getValue (getPerformanceDestinationId (m, s), value))
            {
                // Tracks 0 to 3 are the sounds, shown from one as T1 to T4; 4 is the effects and 5
                // the CV. This is the target kind minus one, as handleMenuResult stores it.
                kit->getValue (getPerformanceTrackId (m, s), track);
                if (track >= 0 && track <= 3)
                    entry = targetName (kit->getSound (track), value) + ", T" + juce::String (track + 1);
                else if (track == 4)
                    entry = targetName (kit->getFx(), value) + ", Fx";
                else if (track == 5)
                    entry = targetName (kit->getCv(), value) + ", Cv";
            }
            sub.addItem (firstMacroItem + 10 * macro + slot, destinationText (juce::String (slot + 1), entry));
        }
        performance.addSubMenu (title, sub, true);
    }
    menu.addSubMenu ("Performance", performance, true);

    for (const auto& source : controllerSources)
    {
        juce::PopupMenu sub;
        for (int slot = 0; slot < Kit::numSlots; ++slot)
            sub.addItem (source.firstItem + slot,
                         destinationText (juce::String (slot + 1), currentTargetName (target, controllerId (source, column, slot))));
        menu.addSubMenu (source.title, sub, true);
    }
}

int ModulationPopupMenu::showMenu()
{
    buildMenu();
    const int result = runMenu (menu, juce::PopupMenu::Options().withMousePosition());
    handleMenuResult (result);
    // The caller needs the result too, since handleMenuResult does nothing for the reset item.
    return result;
}

void ModulationPopupMenu::handleMenuResult (int result)
{
    // With a kit present targetObject cannot return null, which is why target is used below
    // without a test.
    if (result <= resetItem || kit == nullptr)
        return;
    const auto column = columnOfKind (targetKind);
    auto* target = targetObject();
    for (const auto& source : letteredSources)
        if (result == source.firstItem || result == source.firstItem + 1)
        {
            target->setValueFromGui2 (letteredId (source, column, result - source.firstItem), destinationValue);
            return;
        }
    const int q = result / 10, s = result % 10;
    // Slots use only the low digits of each ten, so a higher last digit matches no item.
    if (s >= Kit::numSlots)
        return;
    if (result >= firstMacroItem && result < firstMacroItem + 10 * Kit::numMacros)
    {
        // Item 52 gives q = 5 and s = 2, hence macro 3, slot 2.
        const auto macro = static_cast<std::uint64_t> (q - 2), slot = static_cast<std::uint64_t> (s);
        kit->setValueFromGui2 (getPerformanceTrackId (macro, slot), targetKind - 1);
        kit->setValueFromGui2 (getPerformanceDestinationId (macro, slot), destinationValue);
        return;
    }
    for (const auto& source : controllerSources)
        if (result >= source.firstItem && result < source.firstItem + Kit::numSlots)
        {
            target->setValueFromGui2 (controllerId (source, column, s), destinationValue);
            return;
        }
}
} // namespace Vessik
