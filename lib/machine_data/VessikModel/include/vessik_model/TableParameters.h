#pragma once

#include "machine_data/MachineDataObject.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Vessik
{

/** A row of the parameter description table as registration takes it: slot = modulation destination,
    flags = modulation mask, group = group name. Row 0 for an id outside the table. */
MachineDataObject::DescriptorRow descriptorRow (int row);

/** Registers `id` on `object` from the table row of `logicalId` (row 0 outside 0..286), with the
    logical id as its device parameter number. */
void addTableParameter (MachineDataObject& object, const juce::Identifier& id, int logicalId, bool automatable,
                        std::optional<std::int32_t> trackIndex = std::nullopt);

/** An identifier and its table row. */
struct TableParameter
{
    const juce::Identifier* id;
    int row;
};

/** Registers each parameter from its table row, in the order given (the order of the host parameters). */
template <std::size_t N>
void addTableParameters (MachineDataObject& object, const TableParameter (&parameters)[N], bool automatable)
{
    for (const auto& p : parameters)
        addTableParameter (object, *p.id, p.row, automatable);
}

} // namespace Vessik
