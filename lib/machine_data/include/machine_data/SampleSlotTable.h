#pragma once

// The instrument's sample slots as the settings objects hold them: one 16-byte record per slot
// number, under the table's mutex. Setting a slot broadcasts a change of the owner.

#include "zandorix/SafeChangeBroadcaster.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

class SampleSlotTable
{
public:
    using Record = std::array<std::uint8_t, 16>;

    explicit SampleSlotTable (SafeChangeBroadcaster& owner) : owner (owner) {}

    /** Replaces the slot's record, then broadcasts the owner's change unless told not to (a caller
        that sets many slots broadcasts once itself). */
    void set (int slot, const Record& record, bool broadcast = true);
    /** The slot's record; false for a slot without one. */
    bool get (int slot, Record& out) const;

    template <typename R>
    void setRecord (int slot, const R& record, bool broadcast = true)
    {
        static_assert (sizeof (R) == sizeof (Record), "a sample slot record has 16 bytes");
        Record bytes;
        std::memcpy (bytes.data(), &record, bytes.size());
        set (slot, bytes, broadcast);
    }

    template <typename R>
    bool getRecord (int slot, R& out) const
    {
        static_assert (sizeof (R) == sizeof (Record), "a sample slot record has 16 bytes");
        Record bytes;
        if (!get (slot, bytes))
            return false;
        std::memcpy (&out, bytes.data(), bytes.size());
        return true;
    }

private:
    SafeChangeBroadcaster& owner;
    std::unordered_map<int, Record> records;
    mutable std::mutex mutex;
};
