// The device-controls record against a recorded set of audio-class units: building a device's record
// from its row, applying a client's record (values only, the device's layout wins), selections and
// the sync choice.
#include "DeviceControlRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace L = DeviceControlsLayout;

namespace
{
// Feature and selector units: values by (wValue, wIndex), min and max fixed; every request recorded.
struct Units : ControlRequester
{
    struct Sent
    {
        bool in;
        uint8_t request;
        uint16_t value, index;
        std::vector<uint8_t> data;
        bool operator== (const Sent& o) const
        {
            return std::tie (in, request, value, index, data) == std::tie (o.in, o.request, o.value, o.index, o.data);
        }
    };
    std::map<std::pair<uint16_t, uint16_t>, int16_t> current;
    std::vector<Sent> sent;
    int failFirst = 0;

    NTSTATUS classRequest (bool in, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length) override
    {
        auto* bytes = static_cast<uint8_t*> (data);
        if (failFirst > 0)
        {
            --failFirst;
            return STATUS_UNSUCCESSFUL;
        }
        if (in)
        {
            int16_t v = request == 0x82 ? -0x7F00 : request == 0x83 ? 0x0600 : current[{ value, index }];
            std::memcpy (bytes, &v, length < 2 ? length : 2);
            sent.push_back ({ in, request, value, index, {} });
        }
        else
        {
            int16_t v = 0;
            std::memcpy (&v, bytes, length < 2 ? length : 2);
            current[{ value, index }] = length == 1 ? int16_t (bytes[0]) : v;
            sent.push_back ({ in, request, value, index, std::vector<uint8_t> (bytes, bytes + length) });
        }
        return STATUS_SUCCESS;
    }
    std::vector<Sent> writes() const
    {
        std::vector<Sent> w;
        for (const Sent& s : sent)
            if (!s.in)
                w.push_back (s);
        return w;
    }
};

uint32_t u32 (const std::vector<uint8_t>& r, uint32_t at)
{
    uint32_t v;
    std::memcpy (&v, r.data() + at, 4);
    return v;
}
uint16_t u16 (const std::vector<uint8_t>& r, uint32_t at)
{
    uint16_t v;
    std::memcpy (&v, r.data() + at, 2);
    return v;
}
int16_t i16 (const std::vector<uint8_t>& r, uint32_t at) { return int16_t (u16 (r, at)); }
void setI16 (std::vector<uint8_t>& r, uint32_t at, int16_t v) { std::memcpy (r.data() + at, &v, 2); }
uint32_t block (uint32_t group, uint32_t b) { return group + L::kFirstBlock + b * L::kChannelBlock; }

const DeviceControlRows::Row& rowWith (bool selector, uint32_t syncWidth)
{
    for (uint32_t i = 0; i < DeviceControlRows::rowCount(); ++i)
    {
        const auto& r = DeviceControlRows::rows()[i];
        if ((r.in.selectorIndex != 0) == selector && r.syncWidth == syncWidth)
            return r;
    }
    static DeviceControlRows::Row none {};
    ADD_FAILURE() << "no such row";
    return none;
}

struct Controls : ::testing::Test
{
    Units units;
    std::vector<uint8_t> current = std::vector<uint8_t> (L::kSize);
    const DeviceControlRows::Row* row = nullptr;

    void build (const DeviceControlRows::Row& r)
    {
        row = &r;
        buildDeviceControls (units, r.id.vendor, r.id.product, current.data());
        units.sent.clear();
    }
    // Applies `wanted` against the current record; returns (changed, sync changed).
    std::pair<bool, bool> apply (std::vector<uint8_t>& wanted)
    {
        bool changed = true, sync = true;
        const uint8_t any = applyDeviceControls (units, row->id.vendor, row->id.product, current.data(), wanted.data(), changed, sync);
        EXPECT_EQ (any != 0, changed || sync);
        return { changed, sync };
    }
};
} // namespace

TEST_F (Controls, TheRecordLayout)
{
    EXPECT_EQ (L::kSize, 3844u);
    EXPECT_EQ (L::kInGroup, 1100u);
    EXPECT_EQ (L::kMonitorGroup, 2720u);
    EXPECT_EQ (L::kSyncWidth, 2200u);
    EXPECT_EQ (L::kSyncSelection, 2204u);
    EXPECT_EQ (L::kInputMonitoringPresent, 3820u);
    EXPECT_EQ (L::kRoutingAccess, 3832u);
    EXPECT_EQ (L::kLoaded, 3836u);
    EXPECT_EQ (L::kRestarted, 3840u);
    EXPECT_EQ (L::kChannelBlock, 136u);
    EXPECT_EQ (L::kVolume + 6 * 7 + 2, 132u);
}

TEST_F (Controls, ADeviceWithoutARowGetsZeros)
{
    std::vector<uint8_t> record (L::kSize, 0xEE);
    buildDeviceControls (units, 0x1935, 8, record.data());
    EXPECT_EQ (record, std::vector<uint8_t> (L::kSize, 0));
    EXPECT_TRUE (units.sent.empty());
}

TEST_F (Controls, BuildReadsEveryUnitOfTheRow)
{
    units.current[{ 0x0201, 0x0400 }] = -0x0A00;
    units.current[{ 0x0202, 0x0400 }] = -0x0B00;
    units.current[{ 0x0100, 0x0700 }] = 1;
    build (rowWith (false, 0));
    EXPECT_EQ (u32 (current, L::kOutGroup + L::kBlockCount), 2u);
    EXPECT_EQ (u32 (current, L::kOutGroup + L::kMode), 1u);
    const uint32_t hp = block (L::kOutGroup, 0), out = block (L::kOutGroup, 1);
    EXPECT_STREQ (reinterpret_cast<const char*> (current.data() + hp), "HP 1+2");
    EXPECT_EQ (i16 (current, hp + L::kChannelCount), 2);
    EXPECT_EQ (u32 (current, hp + L::kHasVolume), 1u);
    EXPECT_EQ (u32 (current, hp + L::kHasMute), 1u);
    EXPECT_EQ (i16 (current, hp + L::kVolume), -0x0A00);
    EXPECT_EQ (i16 (current, hp + L::kVolume + 6), -0x0B00);
    EXPECT_EQ (i16 (current, hp + L::kVolumeMin), -0x7F00);
    EXPECT_EQ (i16 (current, hp + L::kVolumeMax + 6), 0x0600);
    EXPECT_EQ (current[out + L::kMute], 1);
    EXPECT_STREQ (reinterpret_cast<const char*> (current.data() + block (L::kInGroup, 1)), "Mic");
}

TEST_F (Controls, ReadsOfTheSelectorAndTheMaster)
{
    // The recording interface: position 2 of the selector is block 1 ("Line").
    units.current[{ 0, 0x0800 }] = 2;
    units.current[{ 0x0200, 0x0900 }] = -0x0100;
    const auto& r = rowWith (true, 0);
    buildDeviceControls (units, r.id.vendor, r.id.product, current.data());
    EXPECT_EQ (current[L::kInSelection], 2);
    EXPECT_EQ (u16 (current, L::kInGroup + L::kSelectorIndex), 0x0800);
    EXPECT_EQ (i16 (current, block (L::kOutGroup, 0) + L::kVolume), -0x0100);
    const uint32_t spdif = block (L::kInGroup, 2);
    EXPECT_EQ (u32 (current, spdif + L::kHasVolume), 0u);
    EXPECT_EQ (u32 (current, spdif + L::kHasMute), 1u);
    // The master reads wValue 0x0200, the per-channel block 0x0201 + base + i.
    EXPECT_NE (std::find (units.sent.begin(), units.sent.end(), Units::Sent { true, 0x81, 0x0200, 0x0900, {} }), units.sent.end());
    EXPECT_NE (std::find (units.sent.begin(), units.sent.end(), Units::Sent { true, 0x83, 0x0202, 0x0B00, {} }), units.sent.end());

    // A position past eight selects nothing.
    units.current[{ 0, 0x0800 }] = 9;
    buildDeviceControls (units, r.id.vendor, r.id.product, current.data());
    EXPECT_EQ (current[L::kInSelection], 0);
}

TEST_F (Controls, AnIdenticalSetResendsVolumesOnly)
{
    units.current[{ 0, 0x0800 }] = 2;
    build (rowWith (true, 0));
    std::vector<uint8_t> wanted = current;
    const auto [changed, sync] = apply (wanted);
    EXPECT_FALSE (changed);
    EXPECT_FALSE (sync);
    std::vector<std::pair<uint16_t, uint16_t>> sent;
    for (const auto& s : units.writes())
        sent.push_back ({ s.value, s.index });
    // The selected "Line" block's two volumes and the output master; no selector, no mute.
    const std::vector<std::pair<uint16_t, uint16_t>> expected = { { 0x0201, 0x0B00 }, { 0x0202, 0x0B00 }, { 0x0200, 0x0900 } };
    EXPECT_EQ (sent, expected);

    // The independent row: every volume again, no mute.
    units.sent.clear();
    build (rowWith (false, 0));
    wanted = current;
    EXPECT_FALSE (apply (wanted).first);
    for (const auto& s : units.writes())
    {
        EXPECT_NE (s.value, 0x0100) << "no mute request";
        EXPECT_EQ (s.value & 0xFF00, 0x0200);
    }
    EXPECT_EQ (units.writes().size(), 8u);
}

TEST_F (Controls, ValueChangesAreAppliedAndLayoutIsTheDevicesOwn)
{
    build (rowWith (false, 0));
    std::vector<uint8_t> wanted = current;
    const uint32_t hp = block (L::kOutGroup, 0);
    setI16 (wanted, hp + L::kVolume + 6, -0x0300);
    wanted[block (L::kInGroup, 1) + L::kMute] = 1;
    // A client's layout is ignored: name, unit indexes and the channel base.
    std::memcpy (wanted.data() + hp, "Renamed", 8);
    setI16 (wanted, hp + L::kVolumeIndex, 0x0F00);
    setI16 (wanted, hp + L::kChannelBase, 40);
    const auto [changed, sync] = apply (wanted);
    EXPECT_TRUE (changed);
    EXPECT_FALSE (sync);
    EXPECT_STREQ (reinterpret_cast<const char*> (wanted.data() + hp), "HP 1+2");
    EXPECT_EQ (u16 (wanted, hp + L::kVolumeIndex), 0x0400);
    EXPECT_EQ (i16 (wanted, hp + L::kChannelBase), 0);
    const auto w = units.writes();
    EXPECT_NE (std::find (w.begin(), w.end(), Units::Sent { false, 0x01, 0x0202, 0x0400, { 0x00, 0xFD } }), w.end());
    EXPECT_NE (std::find (w.begin(), w.end(), Units::Sent { false, 0x01, 0x0100, 0x0200, { 1 } }), w.end());
    for (const auto& s : w)
        EXPECT_NE (s.index, 0x0F00);
}

TEST_F (Controls, SelectionsOfASelectorGroup)
{
    units.current[{ 0, 0x0800 }] = 1;
    build (rowWith (true, 0));
    struct Case
    {
        uint8_t selection;
        bool changed;
        std::vector<std::pair<uint16_t, uint16_t>> inputWrites;
    };
    const Case cases[] = {
        { 3, true, {} },                                                                            // not one-hot: nothing applied
        { 0, true, {} },                                                                            // nothing selected
        { 1, false, { { 0x0200, 0x0A00 } } },                                                       // block 0, "Mic", as it stands
        { 4, true, { { 0, 0x0800 }, { 0x0100, 0x0C00 } } },                                         // block 2, "S/PDIF": mute only
        { 2, true, { { 0, 0x0800 }, { 0x0100, 0x0B00 }, { 0x0201, 0x0B00 }, { 0x0202, 0x0B00 } } }, // "Line", forced
    };
    for (const Case& c : cases)
    {
        units.sent.clear();
        std::vector<uint8_t> wanted = current;
        wanted[L::kInSelection] = c.selection;
        EXPECT_EQ (apply (wanted).first, c.changed) << int (c.selection);
        std::vector<std::pair<uint16_t, uint16_t>> in;
        for (const auto& s : units.writes())
            if (s.index != 0x0900)
                in.push_back ({ s.value, s.index });
        EXPECT_EQ (in, c.inputWrites) << int (c.selection);
        if (c.selection == 4)
        {
            EXPECT_EQ (units.current[(std::pair<uint16_t, uint16_t> { 0, 0x0800 })], 3) << "position 3";
        }
    }
}

TEST_F (Controls, SyncSelectionWithinItsWidth)
{
    build (rowWith (false, 2));
    EXPECT_EQ (u32 (current, L::kSyncWidth), 2u);
    EXPECT_STREQ (reinterpret_cast<const char*> (current.data() + L::kSyncNames + 64), "S/PDIF (RCA)");
    EXPECT_EQ (current[L::kInSelection], 1);
    EXPECT_EQ (current[L::kSyncSelection], 1);
    struct Case
    {
        uint8_t sync;
        uint8_t after;
        bool changed;
    };
    for (const Case& c : { Case { 3, 3, true }, Case { 4, 1, false }, Case { 1, 1, false } })
    {
        std::vector<uint8_t> wanted = current;
        wanted[L::kSyncSelection] = c.sync;
        wanted[L::kSyncWidth] = 8; // the client's width is not the device's
        const auto [changed, sync] = apply (wanted);
        EXPECT_EQ (changed, c.changed) << int (c.sync);
        EXPECT_EQ (sync, c.changed) << int (c.sync);
        EXPECT_EQ (wanted[L::kSyncSelection], c.after) << int (c.sync);
        EXPECT_EQ (u32 (wanted, L::kSyncWidth), 2u);
    }
    // The sync source follows the input on this device.
    std::vector<uint8_t> wanted = current;
    wanted[L::kInSelection] = 2;
    const auto [changed, sync] = apply (wanted);
    EXPECT_TRUE (changed);
    EXPECT_TRUE (sync);
    EXPECT_EQ (wanted[L::kSyncSelection], 2);
}

TEST (SyncSelection, Validity)
{
    struct Case
    {
        uint32_t width, value;
        bool valid;
    };
    const Case cases[] = { { 0, 0, true },  { 0, 1, false },  { 1, 1, true },    { 1, 2, false },  { 2, 3, true },
                           { 2, 4, false }, { 7, 127, true }, { 7, 128, false }, { 8, 255, true }, { 9, 0, false } };
    for (const Case& c : cases)
        EXPECT_EQ (syncSelectionValid (c.width, c.value), c.valid) << c.width << " " << c.value;
}

TEST_F (Controls, FailingRequestsAreRepeatedThenGivenUp)
{
    build (rowWith (false, 0));
    units.failFirst = 99;
    std::vector<uint8_t> wanted = current;
    setI16 (wanted, block (L::kOutGroup, 0) + L::kVolume, 0x0100);
    apply (wanted);
    EXPECT_EQ (units.failFirst, 0);
    EXPECT_EQ (units.current[(std::pair<uint16_t, uint16_t> { 0x0201, 0x0400 })], 0x0100) << "the 100th attempt went through";
}
