#pragma once

#include "faltrum_storage/FaltrumParameterTable.h"
#include "machine_data/MachineDataObject.h"

namespace Faltrum
{

/** A table row in the form registration takes: its number as the modulation slot, its range and
    default, its object id as the transmit number, its flags and names. An id outside the table
    gives an empty row. */
MachineDataObject::DescriptorRow descriptorRow (int logicalParamId);

} // namespace Faltrum
