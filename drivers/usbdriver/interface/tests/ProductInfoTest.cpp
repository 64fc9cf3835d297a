// The product table against the simulated instruments' own table, which is written independently.
#include "usbdriver/ProductInfo.h"

#include "sim_usb/Instrument.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
TEST (ProductInfo, EverySimulatedInstrumentHasItsRow)
{
    for (const auto& kind : TlSim::Usb::instrumentKinds())
    {
        SCOPED_TRACE (kind.name);
        if (kind.vendorId != kZandorixVendorId)
            continue; // a class-compliant device of another maker
        const auto* p = findProduct (kind.productId);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (std::string (p->productString), kind.productName);
        const auto generation = kind.generation == TlSim::Usb::Generation::first ? LinkGeneration::first : LinkGeneration::second;
        EXPECT_EQ (p->generation, generation);
    }
}

TEST (ProductInfo, EveryLinkDeviceIsSimulated)
{
    std::set<int> simulated;
    for (const auto& kind : TlSim::Usb::instrumentKinds())
        if (kind.vendorId == kZandorixVendorId)
            simulated.insert (kind.productId);
    for (const auto& p : kProducts)
        EXPECT_EQ (simulated.count (p.productId) != 0, p.generation != LinkGeneration::none) << p.modelName;
}

// The driver's generation tests read the table: every product id of the maker, and none of another.
TEST (ProductInfo, TheDeviceIdentitysLinkGenerationsAreTheTables)
{
    for (uint32_t id = 0; id <= 0xFFFF; ++id)
    {
        const UsbDeviceId maker (kZandorixVendorId, uint16_t (id), 0);
        const LinkGeneration g = linkGenerationOf (int32_t (id));
        ASSERT_EQ (maker.isTandemlink1Device(), g == LinkGeneration::first) << id;
        ASSERT_EQ (maker.isTandemlink2Device(), g == LinkGeneration::second) << id;
        const UsbDeviceId other (uint16_t (kZandorixVendorId + 1), uint16_t (id), 0);
        ASSERT_FALSE (other.isTandemlinkDevice()) << id;
    }
    EXPECT_EQ (linkGenerationOf (8), LinkGeneration::first);
    EXPECT_EQ (linkGenerationOf (28), LinkGeneration::second);
    EXPECT_EQ (linkGenerationOf (25), LinkGeneration::none);
    EXPECT_EQ (linkGenerationOf (18), LinkGeneration::none);
}

TEST (ProductInfo, SyncSampleWidthIsTwoBytesOnlyForTheFirstGeneration)
{
    // Written out: 2 bytes for products 4, 6 and 8; 4 for every other id, unknown ones and 0 included.
    const struct
    {
        int productId;
        int width;
    } cases[] = { { 4, 2 }, { 6, 2 }, { 8, 2 }, { 0, 4 }, { 10, 4 }, { 16, 4 }, { 18, 4 }, { 28, 4 }, { -1, 4 }, { 65540, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ (syncSampleWidthForProduct (c.productId), c.width) << c.productId;
}
} // namespace
