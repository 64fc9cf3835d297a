#pragma once

#include "machine_data/MachineDataObject.h"
#include "machine_data/RecordHelpers.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <cstdint>

class TlAsyncDataWorker;

namespace Korrim
{
class KorrimInterface;

/** One row of the parameter descriptor table, in the form registration takes. */
MachineDataObject::DescriptorRow descriptorRow (int row);

/** The data worker the record helpers (machine_data/RecordHelpers.h) send through; null without an interface. */
TlAsyncDataWorker* workerOf (KorrimInterface* interface);

/** Whether a name from a setup record is taken: the bytes up to the first NUL (within 16) are all
    1 to 127, or the 16 bytes are all 1 to 127 when no NUL comes. */
bool isAcceptableSetupName (const char* field);

} // namespace Korrim

/** Base of every data object of the drum machine. */
class KorrimDataObject : public MachineDataObject
{
public:
    KorrimDataObject() = default;
};
