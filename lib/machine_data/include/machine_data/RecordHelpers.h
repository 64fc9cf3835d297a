#pragma once
// Helpers of every device model for the records it sends: realtime changes, whole records, and
// the instrument's 16-byte name fields.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

class TlAsyncDataWorker;

/** Queues a realtime change item {dataType, argument, {index, transmit number, low 16 bits of value}}
    on the worker's IO processor. False without a worker or when the queue is full. */
bool queueRealtimeChange (TlAsyncDataWorker* worker, uint8_t dataType, int32_t argument, int index, int transmitNumber, int32_t value);

/** Whether the calling thread's last queueRealtimeChange since clearRealtimeChangeRefusal was refused
    because the controller queue was full (not for want of a worker). The data objects' send loop
    asks it to tell a refusal worth retrying from one that would fail again. */
bool lastRealtimeChangeFoundQueueFull();
void clearRealtimeChangeRefusal();

/** Sends one record as a whole transaction on the data channel, then wakes the data worker. False
    without a worker or without the bytes. */
bool sendRecord (TlAsyncDataWorker* worker, uint8_t command, uint8_t dataType, uint16_t argument, const void* bytes, int length);

/** The length of an instrument's name field. */
constexpr int nameFieldLength = 16;

/** A name field of the instrument (16 bytes) taken as text: the bytes up to the first NUL, at most 16. */
std::string nameFieldText (const char* field);

/** Fills a 16-byte name field from text in the device character set, zero bytes after it. */
void fillNameField (char* field, const juce::String& text);
