/*
 * Keeps the latest record for each slot under a mutex; get() leaves its output untouched when the
 * slot has none.
 */
#include "machine_data/SampleSlotTable.h"

void SampleSlotTable::set (int slot, const Record& record, bool broadcast)
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        records[slot] = record;
    }
    // Sent once the mutex is released.
    if (broadcast)
        owner.sendChangeMessage();
}

bool SampleSlotTable::get (int slot, Record& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = records.find (slot);
    if (it == records.end())
        return false;
    out = it->second;
    return true;
}
