/*
 * Keeps what the data objects send in two lists, one for single controller values and one for
 * whole transactions, so that a test can compare them afterwards. One mutex guards both lists,
 * which allows sends from a worker thread while the test thread takes the results; the wake
 * counter is atomic and needs no lock.
 */
#pragma once

// A recording stand-in for the device interface the data objects send through, and test forms of
// the objects that open their sending operations.

#include "brenvik_model/Fx.h"
#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"
#include "brenvik_model/Sound.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace BrenvikModelTest
{

struct Item
{
    std::uint8_t type;
    std::int32_t argument;
    std::uint16_t index, objectId;
    std::int32_t value;
    // Compares all five fields, so a test can compare whole lists of items as well as single ones.
    bool operator== (const Item& o) const
    {
        return type == o.type && argument == o.argument && index == o.index && objectId == o.objectId && value == o.value;
    }
};

struct Transaction
{
    std::uint8_t command, dataType;
    std::uint16_t argument;
    std::vector<std::uint8_t> bytes;
};

class RecordingOwner : public Brenvik::BrenvikOwner
{
public:
    bool queueControllerValue (std::uint8_t type, std::int32_t argument, std::uint16_t index, std::uint16_t objectId,
                               std::int32_t value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        items.push_back ({ type, argument, index, objectId, value });
        // Every send is reported as accepted, here and for transactions.
        return true;
    }

    bool sendTransaction (std::uint8_t command, std::uint8_t dataType, std::uint16_t argument, const void* bytes, int length) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto* b = static_cast<const std::uint8_t*> (bytes);
        // The bytes are copied before the call returns, so the caller may reuse its buffer. A
        // length of 0 records an empty vector.
        transactions.push_back ({ command, dataType, argument, std::vector<std::uint8_t> (b, b + length) });
        return true;
    }

    void wakeWorker() override { ++wakes; }

    std::vector<Item> takeItems()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        // Hands over the list and leaves an empty one in a single locked step, so a second call
        // returns only what was sent since the first.
        return std::exchange (items, {});
    }

    std::vector<Transaction> takeTransactions()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (transactions, {});
    }

    std::atomic<int> wakes { 0 };

private:
    std::mutex mutex;
    std::vector<Item> items;
    std::vector<Transaction> transactions;
};

// The using declarations make the two sending operations public and inherit the constructors, so
// an Opened object is built with the same arguments as the object it wraps.
template <typename Object>
struct Opened : Object
{
    using Object::Object;
    using Object::resendToMachine;
    using Object::transmitToMachine;
};

} // namespace BrenvikModelTest
