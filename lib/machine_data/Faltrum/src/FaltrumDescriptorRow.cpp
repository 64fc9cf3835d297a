/*
 * Copies one row of parameterTable into the general DescriptorRow, where number becomes slot and
 * objectId becomes transmitNumber; an id outside 0 to numParameters - 1 gives a
 * default-constructed row.
 */
#include "faltrum_storage/FaltrumDescriptorRow.h"

namespace Faltrum
{

MachineDataObject::DescriptorRow descriptorRow (int logicalParamId)
{
    MachineDataObject::DescriptorRow out;
    if (logicalParamId < 0 || logicalParamId >= numParameters)
        return out;
    const auto& row = parameterTable[static_cast<std::size_t> (logicalParamId)];
    out.slot = row.number;
    out.minimum = row.min;
    out.maximum = row.max;
    out.defaultValue = row.defaultValue;
    out.transmitNumber = row.objectId;
    out.flags = row.flags;
    out.name = juce::String (row.longName);
    out.group = juce::String (row.groupName);
    return out;
}

} // namespace Faltrum
