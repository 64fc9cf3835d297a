#pragma once

#include "sim_korrim/SimKorrimRecords.h"

#include <map>
#include <mutex>
#include <utility>

namespace SimKorrim
{

/** The simulated drum machine's records by data type and argument, in the instrument's byte order.
    Starts with the default contents; tests may replace any record (for example by an older version). */
class ObjectStore
{
public:
    ObjectStore();

    /** The record of a data type and argument; empty when the instrument has none. */
    Bytes read (std::uint8_t dataType, std::uint32_t argument = 0) const;

    /** Replaces or adds a record. */
    void write (std::uint8_t dataType, std::uint32_t argument, Bytes record);

    bool contains (std::uint8_t dataType, std::uint32_t argument = 0) const;

private:
    using Key = std::pair<std::uint8_t, std::uint32_t>;
    mutable std::mutex lock;
    std::map<Key, Bytes> records;
};

} // namespace SimKorrim
