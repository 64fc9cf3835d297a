#include "vessik_storage/VessikParameterTable.h"

#include "storage_common/StorageOutput.h"

#include <atomic>
#include <mutex>

namespace Vessik
{

namespace
{
DestinationMap destinations {};
CcMap controllers {};
NrpnMap nrpns {};
std::mutex buildMutex;
std::atomic<bool> built { false };

void setControllerCell (std::array<std::uint16_t, numCcCells>& cells, std::uint32_t number, std::uint16_t row)
{
    if (number < numCcCells)
        cells[number] = row;
}
} // namespace

void buildParameterMaps()
{
    // Every plug-in instance of a process calls this; the maps are shared and may already be read by
    // the others, so only the first call writes them.
    const std::lock_guard<std::mutex> lock (buildMutex);
    if (built.load (std::memory_order_acquire))
    {
        printStorage ("Parameter maps already built. Check for redundant call to buildParameterMaps().\n");
        return;
    }

    for (int r = 0; r < numParameterRows; ++r)
    {
        const auto& row = parameterTable[static_cast<std::size_t> (r)];
        if (row.category < 0 || row.category >= numParameterCategories)
            continue;
        const auto cat = static_cast<std::size_t> (row.category);
        const auto index = static_cast<std::uint16_t> (r);

        // The first row of a destination wins: the fine tunes never displace the coarse tunes.
        if (row.modulationDestination >= 0 && row.modulationDestination < numDestinationCells)
        {
            auto& cell = destinations[cat][static_cast<std::size_t> (row.modulationDestination)];
            if (cell == 0)
                cell = index;
        }

        // Later rows overwrite earlier ones on controllers and NRPNs.
        const auto cc = static_cast<std::uint32_t> (row.midiCc);
        setControllerCell (controllers[cat], cc & 0xFFFFu, index);
        setControllerCell (controllers[cat], cc >> 16, index);

        if (row.nrpn >= 0 && row.nrpn < numNrpnCells)
            nrpns[cat][static_cast<std::size_t> (row.nrpn)] = index;
    }
    built.store (true, std::memory_order_release);
}

const DestinationMap& destinationMap() { return destinations; }
const CcMap& ccMap() { return controllers; }
const NrpnMap& nrpnMap() { return nrpns; }

} // namespace Vessik
