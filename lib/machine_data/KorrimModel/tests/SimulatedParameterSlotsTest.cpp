// The simulated drum machine keeps its own table of the sound words that realtime parameters set;
// it is held here against the editor's descriptor table, slot maps and storage order, row by row.
#include "sim_korrim/SimKorrimParameterSlots.h"

#include "korrim_storage/KorrimParamDescriptors.h"
#include "korrim_storage/KorrimSerializer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
// Besides the four shared blocks, a row with blockNoParameter counts as belonging to every
// machine. Any other block must equal one machine type, which the callers check themselves.
bool everyMachinesBlock (std::int32_t block)
{
    return block == Korrim::blockAmp || block == Korrim::blockSample || block == Korrim::blockFilter || block == Korrim::blockLfo ||
           block == Korrim::blockNoParameter;
}

/** The editor's descriptor row of a transmit number, 0 for none. */
std::int32_t rowOf (int transmitNumber)
{
    // The range check comes before the table is indexed, so 0, negative numbers and numbers past
    // the table all give row 0.
    return transmitNumber > 0 && transmitNumber < Korrim::numTransmitNumbers
               ? Korrim::logicalParamIdFromTlId[static_cast<std::size_t> (transmitNumber)]
               : 0;
}

const Korrim::paramDescriptor_t& descriptor (std::int32_t row) { return Korrim::paramDescriptors[static_cast<std::size_t> (row)]; }

/** The storage word the editor reads a transmit number from on a sound playing `machineType`. */
int editorStorageWord (int transmitNumber, int machineType)
{
    // Goes from transmit number to descriptor row, then to the first slot that holds this row on
    // the given machine, then to that slot's storage word. The result is -1 when the number has no
    // row, or when this machine has no slot for it.
    const std::int32_t row = rowOf (transmitNumber);
    if (row <= 0)
        return -1;
    Korrim::ensureParameterMapsBuilt();
    for (int slot = 0; slot < Korrim::numParamSlots; ++slot)
        if (Korrim::getSoundSlotLogicalParamId (machineType, slot) == row)
            return Korrim::soundSlotToStorage[static_cast<std::size_t> (slot)];
    return -1;
}
} // namespace

TEST (SimulatedKorrimParameterSlots, TheStorageOrderIsTheEditors)
{
    const auto& simulated = SimKorrim::soundSlotStorageWords();
    // A size mismatch ends the test here, because the loop indexes both tables with the same slot.
    ASSERT_EQ (simulated.size(), Korrim::soundSlotToStorage.size());
    for (std::size_t slot = 0; slot < simulated.size(); ++slot)
        EXPECT_EQ (+simulated[slot], +Korrim::soundSlotToStorage[slot]) << "slot " << slot;
}

TEST (SimulatedKorrimParameterSlots, EachRowIsTheEditorsRowOfItsTransmitNumber)
{
    // Collects the transmit numbers of both simulated tables. A failed insert shows a number
    // listed twice, within a table or across the two, and the last loop uses the set to find rows
    // that neither table lists.
    std::set<int> simulated;
    for (const auto& p : SimKorrim::sharedSoundParameterSlots())
    {
        SCOPED_TRACE (testing::Message() << "transmit number " << p.transmitNumber);
        EXPECT_TRUE (simulated.insert (p.transmitNumber).second) << "listed twice";
        const std::int32_t row = rowOf (p.transmitNumber);
        // Ends the test when there is no row, since the checks below index the descriptor table
        // with it.
        ASSERT_GT (row, 0) << "no row of the editor carries it";
        EXPECT_TRUE (everyMachinesBlock (descriptor (row).block)) << "row " << row << " \"" << descriptor (row).name << "\"";
        EXPECT_EQ (descriptor (row).slot, +p.slot) << "row " << row << " \"" << descriptor (row).name << "\"";
    }
    for (const auto& m : SimKorrim::machineParameterSlots())
        for (std::size_t j = 0; j < m.slots.size(); ++j)
        {
            // A machine's slots carry consecutive transmit numbers: with a first number of 100,
            // the entry at j = 2 would be number 102.
            const int transmitNumber = m.firstTransmitNumber + static_cast<int> (j);
            SCOPED_TRACE (testing::Message() << "machine " << m.machineType << ", transmit number " << transmitNumber);
            EXPECT_TRUE (simulated.insert (transmitNumber).second) << "listed twice";
            const std::int32_t row = rowOf (transmitNumber);
            ASSERT_GT (row, 0) << "no row of the editor carries it";
            EXPECT_EQ (descriptor (row).block, m.machineType) << "row " << row << " \"" << descriptor (row).name << "\"";
            EXPECT_EQ (descriptor (row).slot, +m.slots[j]) << "row " << row << " \"" << descriptor (row).name << "\"";
        }

    // And every row of a sound that a transmit number leads to is listed.
    for (int row = 1; row < Korrim::numParamDescriptors; ++row)
    {
        const auto& d = descriptor (row);
        // Machine types run from 0 to numMachineBlocks - 1. Rows of other blocks, and rows with
        // transmit number 0, are not expected in the simulated tables.
        const bool ofSound = everyMachinesBlock (d.block) || (d.block >= 0 && d.block < Korrim::numMachineBlocks);
        if (!ofSound || d.transmitNumber == 0)
            continue;
        EXPECT_EQ (simulated.count (d.transmitNumber), 1u)
            << "row " << row << " \"" << d.name << "\", transmit number " << d.transmitNumber;
    }
}

TEST (SimulatedKorrimParameterSlots, EveryTransmitNumberLandsInTheWordTheEditorReadsItFrom)
{
    // Includes -1 and numMachineBlocks, the values just outside the machine range, and 255 far
    // beyond it. There too both sides must give the same answer, -1 included.
    std::vector<int> machineTypes;
    for (int m = -1; m <= Korrim::numMachineBlocks; ++m)
        machineTypes.push_back (m);
    machineTypes.push_back (255);
    std::vector<int> transmitNumbers;
    for (int n = 0; n < 1024; ++n)
        transmitNumbers.push_back (n);
    // Adds the edges of the 16-bit range. 0x8000 would turn negative if it were held in a signed
    // 16-bit value, and 0xFFFF is the largest number the cast below keeps unchanged.
    transmitNumbers.insert (transmitNumbers.end(), { 0x7FFF, 0x8000, 0xFFFF });
    // Each machine type is tried with 1027 numbers, so the assertion stops at the first mismatch
    // instead of reporting thousands.
    for (const int machineType : machineTypes)
        for (const int transmitNumber : transmitNumbers)
            ASSERT_EQ (SimKorrim::soundStorageWord (static_cast<std::uint16_t> (transmitNumber), machineType),
                       editorStorageWord (transmitNumber, machineType))
                << "machine " << machineType << ", transmit number " << transmitNumber;
}
