/*
 * Builds the lookup maps that lead from a record slot, a controller number or an NRPN to a row of
 * the parameter table, and answers range queries on that table. buildParameterMaps() fills the
 * maps once under a lock, and a row's group decides which maps it enters. Readers go through const
 * references and take no lock, so the build must be finished before the first lookup. Until then,
 * and for keys without a parameter, a lookup gives 0.
 */
#include "brenvik_storage/BrenvikParameterTable.h"

#include "storage_common/StorageOutput.h"

#include <mutex>

namespace Brenvik
{

namespace
{
struct Maps
{
    RecordMap sound {}, fx {}, midiTrack {};
    MachineMap machine {}, machineController {}, machineNrpn {};
    TrigMap trig {};
    ControllerMap soundController {}, fxController {}, midiTrackController {};
    NrpnMap soundNrpn {}, fxNrpn {}, midiTrackNrpn {};
};

// Row 0 cannot be told from an empty entry, because unset entries are 0 as well.
Maps maps;
std::mutex buildLock;
bool built = false;

// Keys outside the map, such as a negative number for an absent controller, are dropped without a
// message. When two rows share a key, the later row wins.
template <std::size_t N>
void put (std::array<std::int32_t, N>& map, int key, int row)
{
    if (key >= 0 && key < static_cast<int> (N))
        map[static_cast<std::size_t> (key)] = row;
}

enum Family
{
    // Single bits, so that a row belonging to several families can name them in one int.
    soundFamily = 1,
    fxFamily = 2,
    midiTrackFamily = 4,
};

// The row's controllers (LSB first, then MSB) and its NRPN into the maps of each family named.
void putControllers (const ParameterDefinition& p, int row, int families)
{
    // One field packs both numbers: 0x00300010 gives msb 16 and lsb 48. The signed 16-bit cast
    // turns 0xFFFF into -1, which put() skips.
    const auto msb = static_cast<std::int16_t> (p.controller & 0xFFFF);
    const auto lsb = static_cast<std::int16_t> ((static_cast<std::uint32_t> (p.controller) >> 16) & 0xFFFF);
    auto into = [&] (ControllerMap& controllers, NrpnMap& nrpns)
    {
        put (controllers, lsb, row);
        put (controllers, msb, row);
        put (nrpns, p.nrpn, row);
    };
    if ((families & soundFamily) != 0)
        into (maps.soundController, maps.soundNrpn);
    if ((families & fxFamily) != 0)
        into (maps.fxController, maps.fxNrpn);
    if ((families & midiTrackFamily) != 0)
        into (maps.midiTrackController, maps.midiTrackNrpn);
}

void putMachineRow (const ParameterDefinition& p, int row)
{
    const int g = p.group;
    // Eight entries per machine, for parameter numbers 9 to 16: group 1 with number 10 lands on 8
    // + 10 - 9 = 9. makeDefaultSoundRecord() computes the same index, so the two must change
    // together.
    put (maps.machine, 8 * g + p.parameterNumber - 9, row);
    const auto msb = static_cast<std::int16_t> (p.controller & 0xFFFF);
    // Controllers 16 to 23 fill a machine's eight entries: 18 in group 1 gives 8 + 18 - 16 = 10. A
    // negative number is skipped silently, any other is reported and left out.
    if (msb - 16 >= 0 && msb - 16 <= 7)
        put (maps.machineController, 8 * g + msb - 16, row);
    else if (msb >= 0)
    {
        printStorage ("ERROR: machine params must have CC 0x10 ... 0x17");
        printStorage ("Param: %s, %s\n", p.groupName, p.longName);
    }
    if (p.nrpn - 128 >= 0 && p.nrpn - 128 <= 7)
        put (maps.machineNrpn, 8 * g + p.nrpn - 128, row);
    else if (p.nrpn >= 0)
    {
        printStorage ("ERROR: machine params must have NRPN 0x80 ... 0x87");
        printStorage ("%s, %s\n", p.groupName, p.longName);
    }
}

void fill()
{
    // Positions in parameterTable: if rows are inserted or moved there, these constants must
    // follow.
    constexpr int lfoMidiTrackMultiplierRow = 53;
    constexpr int lfoSoundMultiplierRow = 46;
    constexpr int trigNoteRow = 17;
    constexpr int filterTrigRow = 22;

    for (int r = 0; r < numParameters; ++r)
    {
        const auto& p = parameterTable[static_cast<std::size_t> (r)];
        const int n = p.parameterNumber;
        switch (p.group)
        {
            case 0:
            case 1: putMachineRow (p, r); break;
            case 2:
            case 3:
            case 4:
                put (maps.sound, n, r);
                putControllers (p, r, soundFamily);
                break;
            case 5:
            case 6:
            case 7:
            case 8:
                put (maps.fx, n, r);
                putControllers (p, r, fxFamily);
                break;
            case 9:
            case 10:
            case 11:
            case 12:
                put (maps.midiTrack, n, r);
                putControllers (p, r, midiTrackFamily);
                break;
            case 13:
                if (r == lfoMidiTrackMultiplierRow)
                {
                    put (maps.midiTrack, n, r);
                    putControllers (p, r, midiTrackFamily);
                }
                else if (r == lfoSoundMultiplierRow)
                {
                    put (maps.sound, n, r);
                    putControllers (p, r, soundFamily);
                }
                else
                {
                    put (maps.sound, n, r);
                    put (maps.midiTrack, n, r);
                    putControllers (p, r, soundFamily | midiTrackFamily);
                }
                break;
            case 14:
                put (maps.trig, n, r);
                // The whole group enters the trig map by number, but the controllers and NRPNs of
                // rows 17 and 22 reach sounds only.
                putControllers (p, r, r == trigNoteRow || r == filterTrigRow ? soundFamily : soundFamily | midiTrackFamily);
                break;
            case 15:
                put (maps.sound, n, r);
                put (maps.fx, n, r);
                put (maps.midiTrack, n, r);
                putControllers (p, r, soundFamily | fxFamily | midiTrackFamily);
                break;
            default: printStorage ("unmapped parameter: %d\n", r); break;
        }
    }
}
} // namespace

const RecordMap& soundParamIds = maps.sound;
const MachineMap& machineParamIds = maps.machine;
const RecordMap& fxParamIds = maps.fx;
const RecordMap& midiTrackParamIds = maps.midiTrack;
const TrigMap& trigParamIds = maps.trig;
const ControllerMap& soundControllerParamIds = maps.soundController;
const ControllerMap& fxControllerParamIds = maps.fxController;
const ControllerMap& midiTrackControllerParamIds = maps.midiTrackController;
const NrpnMap& soundNrpnParamIds = maps.soundNrpn;
const NrpnMap& fxNrpnParamIds = maps.fxNrpn;
const NrpnMap& midiTrackNrpnParamIds = maps.midiTrackNrpn;
const MachineMap& machineControllerParamIds = maps.machineController;
const MachineMap& machineNrpnParamIds = maps.machineNrpn;

int buildParameterMaps()
{
    // Every processor of the process shares the maps and may read them from its threads while a
    // later processor is constructed: they are filled once and never cleared.
    const std::lock_guard<std::mutex> lock (buildLock);
    if (built)
    {
        printStorage ("Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
        return 0;
    }
    fill();
    built = true;
    return 0;
}

int getLogicalParamIdFromTlId (int objectId)
{
    if (objectId < 0 || objectId >= numObjectIds)
    {
        printStorage ("getLogicalParamIdFromTlId(): invalid param!");
        return 0;
    }
    return logicalParamIdByTlId[static_cast<std::size_t> (objectId)];
}

// An id out of range falls back to row 0 without a message.
ParameterRange getParameterRange (int logicalId)
{
    const auto& p = parameterTable[logicalId >= 0 && logicalId < numParameters ? static_cast<std::size_t> (logicalId) : 0];
    // Without high resolution the low byte of all three values is expected to be 0, and OR-ing
    // them tests that at once: 0x6400 passes, 0x6401 prints a line. The range is returned
    // unchanged either way.
    if (p.highResolution == 0 && ((p.minimum | p.maximum | p.defaultValue) & 0xFF) != 0)
        printStorage ("%d%d%d%d%d%d%d", logicalId, p.group, p.parameterNumber, p.minimum, p.maximum, p.defaultValue, p.highResolution);
    return { p.minimum, p.maximum, p.defaultValue };
}

} // namespace Brenvik
