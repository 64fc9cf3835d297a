#pragma once

#include "machine_data/MachineDataObject.h"
#include "machine_data/TlAsyncDataHeader.h"

#include <cstdint>

namespace Korrim
{
class KorrimInterface;

/** One row of the parameter descriptor table, in the form registration takes. */
MachineDataObject::DescriptorRow descriptorRow (int row);

/** Queues a realtime change item {dataType, argument, {index, transmit number, low 16 bits of value}}
    on the interface's IO processor. False without an interface or when the queue is full. */
bool queueRealtimeChange (KorrimInterface* interface, uint8_t dataType, int32_t argument, int index, int transmitNumber, int32_t value);

/** Sends one record as a whole transaction on the data channel, then wakes the data worker. */
bool sendRecord (KorrimInterface* interface, uint8_t command, uint8_t dataType, uint16_t argument, const void* bytes, int length);

/** A name field of the instrument (16 bytes) taken as text: the bytes up to the first NUL, at most 16. */
std::string nameFieldText (const char* field);

/** Whether a name from a setup record is taken: the bytes up to the first NUL (within 16) are all
    1 to 127, or the 16 bytes are all 1 to 127 when no NUL comes. */
bool isAcceptableSetupName (const char* field);

/** Fills a 16-byte name field from text in the device character set, zero bytes after it. */
void fillNameField (char* field, const juce::String& text);

} // namespace Korrim

/** Base of every data object of the drum machine. */
class KorrimDataObject : public MachineDataObject
{
public:
    KorrimDataObject() = default;
};
