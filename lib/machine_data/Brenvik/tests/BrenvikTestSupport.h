/*
 * Turns simulated device images into heap-allocated host containers by running the byte-swap
 * functions on them, so that tests can feed the readers and upgrades. The helpers do not check the
 * size of the input, so an image must cover the struct it is read as. MapsBuilt has to be
 * registered with GoogleTest for the maps to be there before the tests.
 */
#pragma once

// Device images of the simulated sampler converted to host containers, and the maps built first
// (as the processor does before any record is read).

#include "brenvik_storage/BrenvikByteOrder.h"
#include "brenvik_storage/BrenvikParameterTable.h"

#include "sim_brenvik/SimBrenvikImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace BrenvikTest
{

class MapsBuilt : public ::testing::Environment
{
public:
    void SetUp() override { Brenvik::buildParameterMaps(); }
};

// The version is read in device order because nothing has been swapped yet. It selects the
// matching layout, and any number outside 0 to 4 is treated as version 5.
inline std::unique_ptr<Brenvik::kitStorageContainer_t> hostKit (const SimBrenvik::Bytes& device)
{
    auto c = std::make_unique<Brenvik::kitStorageContainer_t>();
    // Bytes that a smaller, older layout does not reach stay 0.
    std::memset (c->bytes, 0, sizeof c->bytes);
    const auto* d = reinterpret_cast<const Brenvik::kitStorageContainer_t*> (device.data());
    switch (SimBrenvik::get32 (device, 0, SimBrenvik::Order::device))
    {
        case 0: Brenvik::byteSwapKitStorage_v0 (&d->v0, &c->v0); break;
        case 1: Brenvik::byteSwapKitStorage_v1 (&d->v1, &c->v1); break;
        case 2: Brenvik::byteSwapKitStorage_v2 (&d->v2, &c->v2); break;
        case 3: Brenvik::byteSwapKitStorage_v3 (&d->v3, &c->v3); break;
        case 4: Brenvik::byteSwapKitStorage_v4 (&d->v4, &c->v4); break;
        default: Brenvik::byteSwapKitStorage_v5 (&d->v5, &c->v5); break;
    }
    return c;
}

inline std::unique_ptr<Brenvik::soundStorageContainer_t> hostSound (const SimBrenvik::Bytes& device)
{
    auto c = std::make_unique<Brenvik::soundStorageContainer_t>();
    std::memset (c->bytes, 0, sizeof c->bytes);
    Brenvik::byteSwapSoundStorage (reinterpret_cast<const Brenvik::soundStorage_v0_t*> (device.data()), &c->v0);
    return c;
}

inline std::unique_ptr<Brenvik::fxSetupStorageContainer_t> hostFx (const SimBrenvik::Bytes& device)
{
    auto c = std::make_unique<Brenvik::fxSetupStorageContainer_t>();
    Brenvik::byteSwapFxSetupStorage_v2 (reinterpret_cast<const Brenvik::fxSetupStorage_v2_t*> (device.data()), &c->v2);
    return c;
}

inline std::unique_ptr<Brenvik::projectSettingsStorage_v3_t> hostSettings (const SimBrenvik::Bytes& device)
{
    auto s = std::make_unique<Brenvik::projectSettingsStorage_v3_t>();
    Brenvik::byteSwapProjectSettingsStorage_v3 (reinterpret_cast<const Brenvik::projectSettingsStorage_v3_t*> (device.data()), s.get());
    return s;
}

/** A cleared record, as callers hand it over. */
template <typename Record>
std::unique_ptr<Record> cleared()
{
    auto r = std::make_unique<Record>();
    // Overwrites the bytes directly, padding and any member defaults included, so Record must be a
    // plain data type. Readers that fill only some slots then leave zeros in the others.
    std::memset (r.get(), 0, sizeof (Record));
    return r;
}

} // namespace BrenvikTest
