/*
 * Copies rows of the parameter table into descriptors and registers them on a machine data object,
 * passing the row number along with each descriptor.
 */
#include "vessik_model/TableParameters.h"

#include "vessik_storage/VessikParameterTable.h"

namespace Vessik
{

MachineDataObject::DescriptorRow descriptorRow (int row)
{
    const auto& d = parameterRow (row);
    MachineDataObject::DescriptorRow out;
    out.slot = d.modulationDestination;
    out.minimum = d.minimum;
    out.maximum = d.maximum;
    out.defaultValue = d.defaultValue;
    out.transmitNumber = d.transmitNumber;
    out.flags = static_cast<std::uint32_t> (d.modulationMask);
    out.name = juce::String (d.name);
    out.group = juce::String (d.groupName);
    return out;
}

void addTableParameter (MachineDataObject& object, const juce::Identifier& id, int logicalId, bool automatable,
                        std::optional<std::int32_t> trackIndex)
{
    // An id below 0 or from numParameterRows upward falls back to row 0, so the descriptor and the
    // number passed on still agree.
    const int row = logicalId >= 0 && logicalId < numParameterRows ? logicalId : 0;
    object.addParameter (id, descriptorRow (row), row, automatable, trackIndex, 0);
}

} // namespace Vessik
