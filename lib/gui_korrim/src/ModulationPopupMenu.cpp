/*
 * Builds and runs a context menu that assigns one parameter as the target of scenes, performances,
 * the LFO, velocity or aftertouch. showMenu() rebuilds the menu, so its counts and destination
 * names are current, then passes the chosen id to handleMenuResult(). Item ids are a base plus an
 * index, and the handler subtracts the base to find the slot. The effects track, number 12, has
 * its own LFO slot and no velocity or aftertouch menus. Two free functions give parameter groups
 * and their names.
 */
#include "gui_korrim/ModulationPopupMenu.h"

#include "gui_korrim/MenuRunner.h"
#include "korrim_model/Kit.h"
#include "korrim_storage/KorrimMachineTypes.h"
#include "korrim_storage/KorrimParameterIds.h"

namespace Korrim
{
namespace
{
constexpr int effectsTrack = 12;

template <typename Setup>
juce::PopupMenu makeAddMenu (const Setup& setup, int firstId, const juce::String& prefix)
{
    juce::PopupMenu sub;
    const auto entries = setup.getEntries();
    // A full setup yields a submenu without items, so nothing can be picked from it.
    if (static_cast<int> (entries.size()) >= ModulationPopupMenu::maxEntries)
        return sub;
    for (int n = 1; n <= 12; ++n)
    {
        // Entries count from 0 while labels count from 1; the number in brackets shows how many
        // entries that scene or performance already has.
        const auto k = std::count_if (entries.begin(), entries.end(), [n] (const auto& e) { return e.index() == n - 1; });
        sub.addItem (firstId + n - 1, prefix + juce::String (n) + " (" + juce::String (static_cast<int> (k)) + ")");
    }
    return sub;
}

/** Adds or replaces an entry unless that would make a 49th, which the instrument would not keep. */
template <typename Setup>
bool addIfRoom (Setup& setup, const typename Setup::Entry& entry)
{
    // Held across both the check and the insertion, so code taking the same lock cannot use the
    // last free place in between.
    const juce::ScopedLock sl (setup.lock);
    // Index, track and parameter together identify an entry. A match does not increase the count,
    // so it is accepted even when the setup is full.
    const bool replaces = setup.findEntry (entry.index(), entry.track, entry.parameter).has_value();
    if (!replaces && static_cast<int> (setup.getEntries().size()) >= ModulationPopupMenu::maxEntries)
        return false;
    setup.addEntry (entry);
    return true;
}
} // namespace

ModulationPopupMenu::ModulationPopupMenu (Kit* kitToUse, int track, bool offerLfo)
    : kit (kitToUse), trackIndex (track), offerLfoMenu (offerLfo)
{
}

ModulationPopupMenu::~ModulationPopupMenu() = default;

void ModulationPopupMenu::setParameterId (const juce::Identifier& id) { parameterId = id; }

// A non-null result also proves that kit is set, which handleMenuResult() relies on when it uses
// kit directly.
MachineDataObject* ModulationPopupMenu::trackObject() const { return kit != nullptr ? kit->getTrackDataObject (trackIndex) : nullptr; }

int ModulationPopupMenu::showMenu()
{
    buildMenu();
    const int id = runMenu (menu);
    handleMenuResult (id);
    return id;
}

void ModulationPopupMenu::buildMenu()
{
    menu.clear();
    if (kit == nullptr)
        return;

    auto scenes = makeAddMenu (kit->sceneSetup, firstSceneItem, "Add to Scene ");
    auto performances = makeAddMenu (kit->performanceSetup, firstPerformanceItem, "Add to Performance ");

    menu.addItem (resetItem, "Reset to default value");
    menu.addSeparator();
    menu.addSubMenu ("Scene", scenes);
    menu.addSubMenu ("Performance", performances);

    if (offerLfoMenu)
    {
        const auto& slot = trackIndex == effectsTrack ? FX_LfoDest : Sound_LfoDest;
        menu.addSubMenu ("LFO", makeDestinationMenu (lfoItem, juce::StringArray (getCurrentDestinationName (slot))));
    }

    if (trackIndex != effectsTrack)
    {
        juce::StringArray velocity, aftertouch;
        // The submenu order follows the slot number, so the item id minus its base gives the slot
        // again in handleMenuResult().
        for (std::uint64_t s = 0; s < 4; ++s)
        {
            velocity.add (getCurrentDestinationName (getVelocityDestinationId (s)));
            aftertouch.add (getCurrentDestinationName (getAftertouchDestinationId (s)));
        }
        menu.addSubMenu ("Velocity", makeDestinationMenu (firstVelocityItem, velocity));
        menu.addSubMenu ("Aftertouch", makeDestinationMenu (firstAftertouchItem, aftertouch));
    }
}

void ModulationPopupMenu::handleMenuResult (int id)
{
    auto* object = trackObject();
    if (object == nullptr)
        return;

    // A destination number may be negative: slots hold it times 256 (a left shift of it is undefined).
    int dest = 0;
    if (!object->getModulationDestination (parameterId, dest))
        dest = 0;

    if (id >= firstSceneItem && id < firstSceneItem + 12)
    {
        int value = 0;
        if (!object->getValue (parameterId, value))
            value = 0;
        // The parameter's current value becomes the scene's starting value. Item firstSceneItem +
        // 4, "Add to Scene 5", gives index 4. The setup is transmitted only if the entry was
        // accepted, after addIfRoom() has released its lock.
        if (addIfRoom (kit->sceneSetup, SceneEntry { id - firstSceneItem, trackIndex, dest, value }))
            kit->transmitSceneSetup();
    }
    else if (id >= firstPerformanceItem && id < firstPerformanceItem + 12)
    {
        // A new performance entry starts with a value of 1, not the parameter's current value.
        if (addIfRoom (kit->performanceSetup, PerformanceEntry { id - firstPerformanceItem, trackIndex, dest, 1 }))
            kit->transmitPerformanceSetup();
    }
    else if (id == lfoItem)
    {
        object->setValueFromGui2 (trackIndex == effectsTrack ? FX_LfoDest : Sound_LfoDest, dest * 256);
    }
    else if (trackIndex != effectsTrack && id >= firstVelocityItem && id < firstVelocityItem + 4)
    {
        kit->getSound (trackIndex)
            .setValueFromGui2 (getVelocityDestinationId (static_cast<std::uint64_t> (id - firstVelocityItem)), dest * 256);
    }
    else if (trackIndex != effectsTrack && id >= firstAftertouchItem && id < firstAftertouchItem + 4)
    {
        kit->getSound (trackIndex)
            .setValueFromGui2 (getAftertouchDestinationId (static_cast<std::uint64_t> (id - firstAftertouchItem)), dest * 256);
    }
}

// Undoes the multiplication by 256 and looks up the parameter with that destination number: a
// stored -768 gives -3. The result is empty if there is no track object, no value or no matching
// parameter.
juce::String ModulationPopupMenu::getCurrentDestinationName (const juce::Identifier& slot) const
{
    auto* object = trackObject();
    int value = 0;
    if (object == nullptr || !object->getValue (slot, value))
        return {};
    const auto id = object->findIdByModulationDestination (value >> 8);
    return id.isNull() ? juce::String() : object->getDisplayName (id);
}

juce::PopupMenu ModulationPopupMenu::makeDestinationMenu (int firstId, const juce::StringArray& names)
{
    juce::PopupMenu sub;
    for (int i = 0; i < names.size(); ++i)
        sub.addItem (firstId + i, "Destination " + juce::String (i + 1) + " (" + names[i] + ")");
    return sub;
}

void ModulationPopupMenu::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        showMenu();
}

// Group numbers are distinct powers of two, and the list order is deliberate, not numeric:
// category 0 gives machine, Sample, Filter, Amp. Categories 1 and 3 add the Lfo group to 0 and 2.
// An unknown category gives an empty list.
std::vector<int> getParameterGroups (int category)
{
    switch (category)
    {
        case 0: return { 8, 1, 4, 2 };
        case 1: return { 8, 1, 4, 2, 16 };
        case 2: return { 32, 64, 128, 256 };
        case 3: return { 32, 64, 128, 256, 16 };
        default: return {};
    }
}

// Only group 8 uses the machine type, whose long name becomes the title; the range check guards
// the table lookup.
juce::String getParameterGroupName (int group, int machineTypeIndex)
{
    switch (group)
    {
        case 1: return "Sample";
        case 2: return "Amp";
        case 4: return "Filter";
        case 8:
            if (machineTypeIndex < 0 || machineTypeIndex >= numMachineTypes)
                return "Error";
            return machineTypeNames[static_cast<size_t> (machineTypeIndex)].longName;
        case 16: return "Lfo";
        case 32: return "Delay";
        case 64: return "Reverb";
        case 128: return "Dist";
        case 256: return "Compressor";
        case 512: return "Empty";
        default: return "Error";
    }
}
} // namespace Korrim
