/*
 * Turns storage operations on sounds and kits into messages for the instrument. Operations that
 * take a track, slot or position check it first and log a refusal if it is out of range.
 * Operations with two numbers carry them as a pair in the payload, while those with one number or
 * none use the header's argument field. Each message takes its own sequence number from the I/O
 * processor, and without a processor the send returns false.
 */
#include "machine_data/StorageCommands.h"

#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

StorageCommands::StorageCommands (AsyncIoProcessor* ioToUse, Counts countsToUse, const char* refusalText)
    : io (ioToUse), counts (countsToUse), refusal (refusalText)
{
}

bool StorageCommands::refuse (const char* what, int a, int b) const
{
    // Returns false so that a caller can log and fail in one statement; nothing has been sent at
    // this point.
    TL_LOG_ERROR ("{}, argument out of range: {} ({}, {})", refusal, what, a, b);
    return false;
}

bool StorageCommands::sendPair (uint8_t command, uint8_t dataType, uint32_t first, uint32_t second) const
{
    if (io == nullptr)
        return false;
    // The header argument stays 0 because both numbers travel in the payload.
    return io->getChannel1().getTransmitter().sendUint32Pair (io->nextSeqNr(), command, dataType, 0, first, second);
}

bool StorageCommands::sendHeaderOnly (uint8_t command, uint8_t dataType, uint16_t argument) const
{
    if (io == nullptr)
        return false;
    return io->getChannel1().getTransmitter().sendCommand (io->nextSeqNr(), command, dataType, argument);
}

bool StorageCommands::saveTrackSoundToPool (int track, int poolSlot)
{
    if (!validTrack (track) || !validPoolSlot (poolSlot))
        return refuse ("saveTrackSoundToPool", track, poolSlot);
    // The source comes first and the destination second: saving track 3 to slot 17 sends 3, 17.
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundPool, static_cast<uint32_t> (track), static_cast<uint32_t> (poolSlot));
}

bool StorageCommands::loadPoolSoundToTrack (int track, int poolSlot)
{
    if (!validTrack (track) || !validPoolSlot (poolSlot))
        return refuse ("loadPoolSoundToTrack", track, poolSlot);
    // Loading reverses the pair, since the pool slot is now the source: slot 17 to track 3 sends
    // 17, 3. Swapping them would address the wrong track and slot.
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundPool, static_cast<uint32_t> (poolSlot), static_cast<uint32_t> (track));
}

bool StorageCommands::removePoolSound (int poolSlot)
{
    if (!validPoolSlot (poolSlot))
        return refuse ("removePoolSound", poolSlot);
    // The range check must come before this cast, which would otherwise turn -1 into 65535.
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSoundPool, static_cast<uint16_t> (poolSlot));
}

bool StorageCommands::saveTrackSoundToLibrary (int track, int position)
{
    if (!validTrack (track) || !validPosition (position))
        return refuse ("saveTrackSoundToLibrary", track, position);
    return sendPair (TlAsync::cmdSaveTo, TlAsync::dtSoundLibrary, static_cast<uint32_t> (track), static_cast<uint32_t> (position));
}

bool StorageCommands::loadLibrarySoundToTrack (int track, int position)
{
    if (!validTrack (track) || !validPosition (position))
        return refuse ("loadLibrarySoundToTrack", track, position);
    // As with the pool, the stored sound is the source and goes first, although the track is this
    // method's first parameter.
    return sendPair (TlAsync::cmdLoad, TlAsync::dtSoundLibrary, static_cast<uint32_t> (position), static_cast<uint32_t> (track));
}

bool StorageCommands::copyPoolSoundToLibrary (int poolSlot, int position)
{
    if (!validPoolSlot (poolSlot) || !validPosition (position))
        return refuse ("copyPoolSoundToLibrary", poolSlot, position);
    // The data type names the side copied from. Together with the order of the pair, it tells this
    // copy apart from the one in the opposite direction, which uses the same command.
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundPool, static_cast<uint32_t> (poolSlot), static_cast<uint32_t> (position));
}

bool StorageCommands::copyLibrarySoundToPool (int position, int poolSlot)
{
    if (!validPosition (position) || !validPoolSlot (poolSlot))
        return refuse ("copyLibrarySoundToPool", position, poolSlot);
    // The library is the source here, so its data type is sent and its position goes first.
    return sendPair (TlAsync::cmdCopy, TlAsync::dtSoundLibrary, static_cast<uint32_t> (position), static_cast<uint32_t> (poolSlot));
}

bool StorageCommands::removeLibrarySound (int position)
{
    if (!validPosition (position))
        return refuse ("removeLibrarySound", position);
    return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtSoundLibrary, static_cast<uint16_t> (position));
}

bool StorageCommands::sendTotalRecallRequest (const TotalRecallRequest& request) const
{
    if (io == nullptr)
        return false;
    // The code byte is followed by the value with its highest byte first: 0x01020304 is sent as 01
    // 02 03 04, whatever the host's byte order.
    const uint8_t bytes[5] = { request.code, static_cast<uint8_t> (request.value >> 24), static_cast<uint8_t> (request.value >> 16),
                               static_cast<uint8_t> (request.value >> 8), static_cast<uint8_t> (request.value) };
    return io->getChannel1().getTransmitter().doTransactionOfBytes (io->nextSeqNr(), TlAsync::cmdTotalRecallRequest, 0, 0, bytes, 5);
}

// The three kit commands without a slot send argument 0 and need no range check.
bool StorageCommands::reloadKit() { return sendHeaderOnly (TlAsync::cmdReload, TlAsync::dtKit, 0); }

bool StorageCommands::saveKit() { return sendHeaderOnly (TlAsync::cmdSave, TlAsync::dtKit, 0); }

bool StorageCommands::clearKit() { return sendHeaderOnly (TlAsync::cmdClear, TlAsync::dtKit, 0); }

bool StorageCommands::loadKit (int slot)
{
    if (!validKitSlot (slot))
        return refuse ("loadKit", slot);
    // Checked before narrowing to 16 bits, as 65536 would otherwise become slot 0.
    return sendHeaderOnly (TlAsync::cmdLoad, TlAsync::dtKit, static_cast<uint16_t> (slot));
}

bool StorageCommands::saveKitToSlot (int slot)
{
    if (!validKitSlot (slot))
        return refuse ("saveKitToSlot", slot);
    // Uses cmdSaveTo with the slot as argument, whereas saveKit sends cmdSave and names no slot.
    return sendHeaderOnly (TlAsync::cmdSaveTo, TlAsync::dtKit, static_cast<uint16_t> (slot));
}
