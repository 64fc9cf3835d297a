// The data-port devices by product, and the private data the second-generation instruments send in
// their input units.
#include "sim_usb/DataPortDevices.h"
#include "sim_usb/Instrument.h"

#include "usbdriver/ProductInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace TlSim::Usb;

TEST (DataPortDevices, EveryRowIsAProductOfTheProductTableAndOfTheSimulatedInstruments)
{
    size_t count = 0;
    const auto* rows = dataPortDeviceRows (&count);
    ASSERT_EQ (count, 7u);
    for (size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.modelName);
        const auto* product = findProduct (row.productId);
        ASSERT_NE (product, nullptr);
        EXPECT_STREQ (product->modelName, row.modelName);
        bool simulated = false;
        for (const auto& kind : instrumentKinds())
            simulated = simulated || (kind.vendorId == kVendorZandorix && kind.productId == row.productId);
        EXPECT_TRUE (simulated);
        EXPECT_NE (makeDataPortDevice (row.productId, {}), nullptr);
    }
    EXPECT_EQ (makeDataPortDevice (4, {}), nullptr) << "a first-generation synthesizer has none yet";

    // Each instrument carries its row's device behind its data interface, or none.
    for (const auto& kind : instrumentKinds())
    {
        SCOPED_TRACE (kind.name);
        auto instrument = createInstrument (kind.name, nullptr);
        ASSERT_TRUE (instrument);
        const bool listed = kind.vendorId == kVendorZandorix && makeDataPortDevice (kind.productId, {}) != nullptr;
        EXPECT_EQ (instrument->dataPortDevice() != nullptr, listed);
    }
}

namespace
{
/** The side area of the next input unit: 4 bytes for each of its frames. */
std::vector<uint8_t> nextSide (Instrument& instrument)
{
    std::vector<uint8_t> unit (Instrument::gen2MaxPacket (instrument.kind().inputs));
    const auto n = instrument.in (kAudioInEndpoint, 0, unit.data(), unit.size());
    if (!n || *n < 4)
        return {};
    return std::vector<uint8_t> (unit.begin() + 4, unit.begin() + 4 + 4 * unit[0]);
}
} // namespace

TEST (DataPortDevices, QueuedPrivateDataLeavesInTheSideAreaOfSecondGenerationUnits)
{
    auto korrim2 = createInstrument ("korrim2", nullptr);
    ASSERT_TRUE (korrim2);
    korrim2->interfaceSelected (kAudioInInterfaceGen2, 1);
    EXPECT_EQ (nextSide (*korrim2), std::vector<uint8_t> (24, 0)) << "nothing queued: zeros";

    // 30 bytes: a whole unit's 24, then 6 and zeros.
    std::vector<uint8_t> bytes (30);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t (0xA0 + i);
    ASSERT_TRUE (korrim2->queuePrivateData (bytes));
    EXPECT_EQ (nextSide (*korrim2), std::vector<uint8_t> (bytes.begin(), bytes.begin() + 24));
    auto rest = std::vector<uint8_t> (bytes.begin() + 24, bytes.end());
    rest.resize (24, 0);
    EXPECT_EQ (nextSide (*korrim2), rest);
    EXPECT_EQ (nextSide (*korrim2), std::vector<uint8_t> (24, 0));

    // The queue is bounded; what does not fit is refused whole.
    EXPECT_TRUE (korrim2->queuePrivateData (std::vector<uint8_t> (Instrument::kMaxPrivateQueued, 1)));
    EXPECT_FALSE (korrim2->queuePrivateData ({ 2 }));

    auto korrim = createInstrument ("korrim", nullptr);
    ASSERT_TRUE (korrim);
    EXPECT_FALSE (korrim->queuePrivateData ({ 1, 2, 3 })) << "first generation";
}
