/*
 * Collects, once at construction, the parameters that one of three source types may drive and
 * groups them by section, keeping the order in which the object lists its ids.
 */
#include "gui_ardelon/DestinationData.h"

namespace Ardelon
{
bool isDestinationOf (const MachineDataObject& object, const juce::Identifier& id, int sourceType)
{
    if (sourceType < 0 || sourceType > 2 || !object.hasParameterNumber (id))
        return false;
    return object.getExtraFlag (id, sourceType);
}

DestinationData::DestinationData (const MachineDataObject& object, int sourceType)
{
    // An unknown source type leaves no sections, so lookups return empty lists.
    if (sourceType < 0 || sourceType > 2)
        return;
    for (const auto& id : object.getIds())
    {
        int value = 0;
        if (!object.getValue (id, value) || !isDestinationOf (object, id, sourceType))
            continue;
        sections[object.getSecondaryText (id)].add (id);
    }
}

juce::Array<juce::Identifier> DestinationData::getDestinations (const juce::String& section) const
{
    const auto it = sections.find (section);
    return it == sections.end() ? juce::Array<juce::Identifier>() : it->second;
}
} // namespace Ardelon
