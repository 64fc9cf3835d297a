#pragma once
// The destination parameters one modulation source may take, by section name: the model of the
// destination row's menu.

#include "machine_data/MachineDataObject.h"

#include <juce_core/juce_core.h>

#include <map>

namespace Ardelon
{
/** Source types of the destination menus. */
enum class ModulationSource
{
    lfo = 0,
    envelopeFollower = 1,
    controlInputs = 2
};

/** Whether the object reports the identifier as a destination of the source (false for an identifier
    it does not hold). */
bool isDestinationOf (const MachineDataObject& object, const juce::Identifier& id, int sourceType);

class DestinationData
{
public:
    /** Built once from the object's registered identifiers, in registration order; a source type
        other than 0, 1 and 2 leaves it empty. */
    DestinationData (const MachineDataObject& object, int sourceType);
    virtual ~DestinationData() = default;

    /** Section names in character-code order, each with its destinations. */
    const std::map<juce::String, juce::Array<juce::Identifier>>& getSections() const noexcept { return sections; }
    /** A copy of a section's destinations; empty for a section without any. */
    juce::Array<juce::Identifier> getDestinations (const juce::String& section) const;

private:
    std::map<juce::String, juce::Array<juce::Identifier>> sections;
};
} // namespace Ardelon
