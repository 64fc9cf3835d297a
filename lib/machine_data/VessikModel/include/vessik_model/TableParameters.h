#pragma once

#include "machine_data/MachineDataObject.h"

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

} // namespace Vessik
