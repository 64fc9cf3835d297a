#include "sim_korrim/SimKorrimParameterSlots.h"

namespace SimKorrim
{
namespace
{
// Every machine's parameters: transmit number and slot.
const std::vector<SoundParameterSlot> sharedSlots {
    { 35, 0 },  // None
    { 50, 17 }, // Sample Tune
    { 51, 18 }, // Sample Fine Tune
    { 52, 19 }, // Sample Sample Slot
    { 53, 20 }, // Sample Bit Reduction
    { 54, 21 }, // Sample Start
    { 55, 22 }, // Sample End
    { 56, 23 }, // Sample Loop
    { 57, 24 }, // Sample Level
    { 60, 30 }, // Filter Frequency
    { 61, 31 }, // Filter Resonance
    { 62, 32 }, // Filter Type
    { 63, 26 }, // Filter Attack Time
    { 64, 27 }, // Filter Decay Time
    { 65, 28 }, // Filter Sustain Level
    { 66, 29 }, // Filter Release Time
    { 67, 25 }, // Filter Env. Depth
    { 70, 39 }, // Accent Level
    { 71, 33 }, // Amp Attack Time
    { 72, 34 }, // Amp Hold Time
    { 73, 35 }, // Amp Decay Time
    { 74, 36 }, // Overdrive
    { 75, 40 }, // Delay Send
    { 76, 41 }, // Reverb Send
    { 77, 38 }, // Pan
    { 78, 37 }, // Volume
    { 80, 5 },  // LFO Speed
    { 81, 1 },  // LFO Multiplier
    { 82, 6 },  // LFO Fade In/Out
    { 83, 4 },  // LFO Destination
    { 84, 2 },  // LFO Waveform
    { 85, 7 },  // LFO Start Phase
    { 86, 3 },  // LFO Trig Mode
    { 87, 8 },  // LFO Depth
};

// Each machine's own parameters: machine type, first transmit number, the slots in transmit order.
const std::vector<MachineParameterSlots> machineSlots {
    { 0, 130, { 10, 9, 12, 11, 13, 14, 15, 16 } },  // BD HD
    { 1, 140, { 10, 9, 12, 11, 13, 14, 15, 16 } },  // BD CL
    { 2, 150, { 12, 11, 9, 13, 14, 15, 10, 16 } },  // SD HD
    { 3, 160, { 10, 16, 12, 11, 14, 13, 15, 9 } },  // SD CL
    { 4, 170, { 12, 11, 9, 13, 14, 15, 10, 16 } },  // RS HD
    { 5, 180, { 12, 11, 10, 13, 9, 16, 15, 14 } },  // RS CL
    { 6, 190, { 9, 11, 13, 12, 10, 14, 15, 16 } },  // CP CL
    { 7, 200, { 9, 10, 11, 14, 13 } },              // BT CL
    { 8, 210, { 9, 10, 11, 12, 13, 14, 15, 16 } },  // XT CL
    { 11, 220, { 9, 10, 11, 12, 13 } },             // CY CL
    { 12, 230, { 9, 11, 10, 12 } },                 // CB CL
    { 9, 240, { 9, 11, 10, 12 } },                  // CH CL
    { 10, 250, { 9, 11, 10, 12 } },                 // OH CL
    { 13, 260, { 10, 9, 12, 11, 13, 14, 15, 16 } }, // BD FM
    { 14, 270, { 10, 16, 12, 11, 14, 13, 15, 9 } }, // SD FM
    { 21, 280, { 10, 9, 12, 11, 16, 13, 15, 14 } }, // BD PL
    { 17, 290, { 9, 11, 10 } },                     // CH MT
    { 18, 300, { 9, 11, 10 } },                     // OH MT
    { 24, 310, { 9, 11, 10, 12, 13, 14, 15, 16 } }, // HH BA
    { 19, 320, { 9, 11, 10, 12, 13 } },             // CY MT
    { 20, 330, { 9, 11, 10, 12 } },                 // CB MT
    { 15, 340, { 10, 13, 12, 14, 15, 16, 11, 9 } }, // Noise
    { 16, 350, { 10, 12, 13, 11, 14, 15, 16, 9 } }, // Pulse
    { 22, 360, { 10, 9, 12, 11, 16, 15, 14, 13 } }, // BD SI
    { 26, 370, { 10, 9, 12, 11, 16, 15, 14, 13 } }, // BD SH
    { 23, 380, { 10, 9, 11, 12, 14, 13, 16, 15 } }, // SD NA
    { 25, 390, { 9, 10, 11, 13, 12, 14, 15, 16 } }, // CY RD
    { 28, 400, { 9, 14, 10, 12, 16, 13, 15, 11 } }, // DUAL
};

// Slot 0 to 41 to storage word.
constexpr std::array<std::uint8_t, numSoundSlots> storageWords { 41, 34, 37, 39, 36, 33, 35, 38, 40, 0,  1,  2,  3,  4,
                                                                 5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 23, 16, 18,
                                                                 17, 19, 20, 21, 22, 24, 25, 26, 27, 31, 30, 32, 28, 29 };
} // namespace

const std::vector<SoundParameterSlot>& sharedSoundParameterSlots() { return sharedSlots; }

const std::vector<MachineParameterSlots>& machineParameterSlots() { return machineSlots; }

const std::array<std::uint8_t, numSoundSlots>& soundSlotStorageWords() { return storageWords; }

int soundParameterSlot (std::uint16_t transmitNumber, int machineType)
{
    for (const auto& p : sharedSlots)
        if (p.transmitNumber == transmitNumber)
            return p.slot;
    for (const auto& m : machineSlots)
        if (transmitNumber >= m.firstTransmitNumber && transmitNumber - m.firstTransmitNumber < static_cast<int> (m.slots.size()))
            return m.machineType == machineType ? m.slots[static_cast<std::size_t> (transmitNumber - m.firstTransmitNumber)] : -1;
    return -1;
}

int soundStorageWord (std::uint16_t transmitNumber, int machineType)
{
    const int slot = soundParameterSlot (transmitNumber, machineType);
    return slot >= 0 && slot < numSoundSlots ? storageWords[static_cast<std::size_t> (slot)] : -1;
}

} // namespace SimKorrim
