// The data-port devices by product, and the private data the second-generation instruments send in
// their input units.
#include "sim_ardelon_device/ArdelonDevice.h"
#include "sim_usb/DataPortDevices.h"
#include "sim_usb/Instrument.h"

#include "usbdriver/ProductInfo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

using namespace TlSim::Usb;

TEST (DataPortDevices, EveryRowIsAProductOfTheProductTableAndOfTheSimulatedInstruments)
{
    size_t count = 0;
    const auto* rows = dataPortDeviceRows (&count);
    // The number of rows is fixed here, so adding or removing a device means changing this line
    // too.
    ASSERT_EQ (count, 10u);
    for (size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.modelName);
        const auto* product = findProduct (row.productId);
        ASSERT_NE (product, nullptr);
        EXPECT_STREQ (product->modelName, row.modelName);
        // Vendor and product must both match, because product ids are assigned by each vendor and
        // may repeat between vendors.
        bool simulated = false;
        for (const auto& kind : instrumentKinds())
            simulated = simulated || (kind.vendorId == kVendorZandorix && kind.productId == row.productId);
        EXPECT_TRUE (simulated);
        EXPECT_NE (makeDataPortDevice (row.productId, {}), nullptr);
    }
    EXPECT_EQ (makeDataPortDevice (0x0A30, {}), nullptr) << "no Zandorix product";

    // Each instrument carries its row's device behind its data interface, or none.
    for (const auto& kind : instrumentKinds())
    {
        SCOPED_TRACE (kind.name);
        auto instrument = createInstrument (kind.name, nullptr);
        ASSERT_TRUE (instrument);
        // What to expect is taken from the device table itself: a kind has a device exactly when
        // its vendor matches and the table can make one for its product id. That covers the
        // reverse direction of the loop above.
        const bool listed = kind.vendorId == kVendorZandorix && makeDataPortDevice (kind.productId, {}) != nullptr;
        EXPECT_EQ (instrument->dataPortDevice() != nullptr, listed);
    }
}

namespace
{
/** The side area of the next input unit: 4 bytes for each of its frames. */
std::vector<uint8_t> nextSide (Instrument& instrument)
{
    // Byte 0 of a unit is its frame count and the side area starts after 4 header bytes; 6 frames
    // give 24 bytes. Each call takes a unit from the instrument and with it the queued data it
    // carries, so the order of calls matters. A refused or too short unit gives an empty vector,
    // which fails a comparison with 24 bytes.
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
    // The values run from 0xA0 to 0xBD, distinct and nonzero, so a byte out of place or lost among
    // the padding shows up.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t (0xA0 + i);
    ASSERT_TRUE (korrim2->queuePrivateData (bytes));
    EXPECT_EQ (nextSide (*korrim2), std::vector<uint8_t> (bytes.begin(), bytes.begin() + 24));
    // The second unit takes the last 6 bytes, 0xB8 to 0xBD, and fills up with 18 zeros. The unit
    // after it is all zeros again, so sent data is not repeated.
    auto rest = std::vector<uint8_t> (bytes.begin() + 24, bytes.end());
    rest.resize (24, 0);
    EXPECT_EQ (nextSide (*korrim2), rest);
    EXPECT_EQ (nextSide (*korrim2), std::vector<uint8_t> (24, 0));

    // The queue is bounded; what does not fit is refused whole.
    EXPECT_TRUE (korrim2->queuePrivateData (std::vector<uint8_t> (Instrument::kMaxPrivateQueued, 1)));
    // The queue was empty before, so exactly the maximum fits, and then a single further byte is
    // too much.
    EXPECT_FALSE (korrim2->queuePrivateData ({ 2 }));

    auto korrim = createInstrument ("korrim", nullptr);
    ASSERT_TRUE (korrim);
    EXPECT_FALSE (korrim->queuePrivateData ({ 1, 2, 3 })) << "first generation";
}

TEST (DataPortDevices, TheSimulatedArdelonStreamsItsPrivateDataRecordsAtItsRate)
{
    auto ardelon = createInstrument ("ardelon", nullptr);
    ASSERT_TRUE (ardelon);
    ardelon->interfaceSelected (kAudioInInterfaceGen2, 1);
    auto* device = dynamic_cast<SimArdelon::ArdelonDevice*> (ardelon->dataPortDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (nextSide (*ardelon), std::vector<uint8_t> (24, 0)) << "off by default";

    SimArdelon::PrivateDataScript script;
    script.enabled = true;
    script.envelope = 0x1234;
    script.flags = 0x09;
    // The pair appears in the record as byte 26 for the 5 and bytes 27 and 28 for the -2, as
    // 0xFFFE with the high byte first.
    script.modulation = { { 5, -2 } };
    script.garbageEvery = 2;
    device->setPrivateDataScript (script);
    // 100 ms of units (8 a millisecond): 150 records at 1500 a second, every second with garbage first.
    std::vector<uint8_t> stream;
    // The side areas hold 800 x 24 = 19200 bytes, and 150 records of 80 bytes need 12000, so there
    // is room for the garbage in between.
    for (int unit = 0; unit < 800; ++unit)
    {
        const auto side = nextSide (*ardelon);
        stream.insert (stream.end(), side.begin(), side.end());
    }
    EXPECT_EQ (device->privateRecordsSent(), 150u);
    script.enabled = false; // what is still queued leaves in the next units
    device->setPrivateDataScript (script);
    for (int unit = 0; unit < 8; ++unit)
    {
        const auto side = nextSide (*ardelon);
        stream.insert (stream.end(), side.begin(), side.end());
    }
    size_t records = 0, at = 0;
    // Looks for the start byte 0xE0, which skips garbage and zero padding, then jumps over the
    // whole 80-byte record so that a 0xE0 inside it isn't taken for a start. This relies on the
    // garbage having no 0xE0. When none is left, find returns the end and the bound stops the
    // loop, as it does for a record cut short.
    while ((at = (size_t) (std::find (stream.begin() + (std::ptrdiff_t) at, stream.end(), 0xE0) - stream.begin())) + 80 <= stream.size())
    {
        const auto* r = stream.data() + at;
        ++records;
        EXPECT_EQ (r[79], 0xEF) << records;
        EXPECT_EQ (r[4], (uint8_t) records) << records; // the counter's low byte
        EXPECT_EQ (r[7], 0x12);
        EXPECT_EQ (r[8], 0x34);
        EXPECT_EQ (r[25], 0x09);
        EXPECT_EQ (r[26], 5);
        EXPECT_EQ (r[27], 0xFF);
        EXPECT_EQ (r[28], 0xFE);
        at += 80;
    }
    // As many records are found in the stream as the device says it sent, with counters rising by
    // one from 1, so none was lost or doubled between the queue and the units.
    EXPECT_EQ (records, 150u);
}
