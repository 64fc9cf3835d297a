#pragma once

// Which storage word of a track's sound holds a sound parameter that the instrument is sent or turns
// itself: the simulator's own table of the parameters' transmit numbers and slots, written from the
// parameter descriptions and the record layout apart from the editor's tables.

#include <array>
#include <cstdint>
#include <vector>

namespace SimKorrim
{

constexpr int numSoundSlots = 42; // slots 0 to 41 of a sound's parameter block

/** A parameter of every machine: its transmit number and its slot. */
struct SoundParameterSlot
{
    std::uint16_t transmitNumber;
    std::uint8_t slot;
};

/** A machine's own parameters (slots 9 to 16): their transmit numbers count up by one from the
    first, one for each slot listed. */
struct MachineParameterSlots
{
    int machineType;
    std::uint16_t firstTransmitNumber;
    std::vector<std::uint8_t> slots;
};

const std::vector<SoundParameterSlot>& sharedSoundParameterSlots();
const std::vector<MachineParameterSlots>& machineParameterSlots();

/** The storage word of each slot 0 to 41. */
const std::array<std::uint8_t, numSoundSlots>& soundSlotStorageWords();

/** The slot of a sound playing `machineType` that holds the parameter with that transmit number;
    -1 for a number no slot of such a sound holds. */
int soundParameterSlot (std::uint16_t transmitNumber, int machineType);

/** The storage word (0 to 41) of that slot; -1 for none. */
int soundStorageWord (std::uint16_t transmitNumber, int machineType);

} // namespace SimKorrim
