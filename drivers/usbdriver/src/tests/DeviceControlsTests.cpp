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
    // Vendor requests, recorded with request numbers above 0xFF: 0x100 + request to the device, 0x200 + to an interface.
    std::map<uint16_t, std::vector<uint8_t>> vendorState;
    bool stereo16At32k = false;
    NTSTATUS vendorRequest (bool in, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length) override
    {
        auto* bytes = static_cast<uint8_t*> (data);
        const uint16_t key = uint16_t ((recipient ? 0x200 : 0x100) + request);
        if (failVendor > 0)
        {
            --failVendor;
            sent.push_back ({ in, uint8_t (request), value, index, { 0xFF } });
            return STATUS_UNSUCCESSFUL;
        }
        if (in)
        {
            std::vector<uint8_t>& v = vendorState[key];
            v.resize (length);
            std::memcpy (bytes, v.data(), length);
            sent.push_back ({ in, uint8_t (request), value, index, {} });
        }
        else
        {
            vendorState[key].assign (bytes, bytes + length);
            sent.push_back ({ in, uint8_t (request), value, index, std::vector<uint8_t> (bytes, bytes + length) });
        }
        vendorKeys.push_back (key);
        return STATUS_SUCCESS;
    }
    std::vector<uint16_t> vendorKeys;
    int failVendor = 0;
    bool hasOutputAlternate (int32_t rate, uint32_t bits, uint32_t channels) override
    {
        return stereo16At32k && rate == 32000 && bits == 16 && channels == 2;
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

namespace
{
const DeviceControlRows::Row& rowWhere (bool (*test) (const DeviceControlRows::Special&))
{
    for (uint32_t i = 0; i < DeviceControlRows::rowCount(); ++i)
    {
        const auto& r = DeviceControlRows::rows()[i];
        if (r.special && test (*r.special))
            return r;
    }
    static DeviceControlRows::Row none {};
    ADD_FAILURE() << "no such row";
    return none;
}
} // namespace

TEST (ControlRows, EveryRowIsADistinctDeviceWithBlocksItsGroupsCanHold)
{
    ASSERT_EQ (DeviceControlRows::rowCount(), 28u);
    const std::vector<std::string> names = { "HP 1+2", "HP 3+4", "Out 1+2", "Out 1+3 2+4", "Out",     "Output", "Phones",      "Speaker",
                                             "Wave",   "Master", "Line",    "Mic",         "Mic.",    "In 1+2", "In 3+4",      "In 1+3 2+4",
                                             "Input",  "S/PDIF", "Digital", "Mix",         "Monitor", "Analog", "S/PDIF (RCA)" };
    for (uint32_t i = 0; i < DeviceControlRows::rowCount(); ++i)
    {
        const auto& r = DeviceControlRows::rows()[i];
        EXPECT_EQ (DeviceControlRows::find (r.id.vendor, r.id.product), &r) << "row " << i << " is shadowed";
        EXPECT_NE (r.id.vendor, 0x1935) << "the maker's instruments have no controls";
        EXPECT_LE (r.syncWidth, 8u);
        for (const DeviceControlRows::Group* g : { &r.out, &r.in, &r.monitor })
        {
            ASSERT_LE (g->blockCount, L::kGroupBlocks) << i;
            EXPECT_TRUE (g->mode == 1 || g->mode == 0) << i;
            for (uint32_t b = 0; b < g->blockCount; ++b)
            {
                const auto& c = g->blocks[b];
                ASSERT_NE (c.name, nullptr) << i;
                EXPECT_NE (std::find (names.begin(), names.end(), std::string (c.name)), names.end()) << c.name;
                EXPECT_TRUE (c.count == -1 || c.count == 0 || c.count == 1 || c.count == 2 || c.count == 6 || c.count == 8) << c.name;
                // Per-channel controls stay inside one unit's eight channels.
                EXPECT_LE (c.base + (c.count > 0 ? c.count : 0), 8) << c.name;
            }
        }
    }
}

TEST_F (Controls, InputMonitoringRequestsOfTheirDevices)
{
    struct Case
    {
        const char* what;
        const DeviceControlRows::Row* row;
        bool classWrite;
        uint16_t vendorKey; // 0: a class request writes the switch
    };
    const Case cases[] = {
        { "class",
          &rowWhere ([] (const DeviceControlRows::Special& s)
                     { return s.monitorWrite.kind == DeviceControlRows::Request::classInterface; }),
          true, 0 },
        { "vendor with routing", &rowWhere ([] (const DeviceControlRows::Special& s) { return s.routingWrite.kind != 0; }), false, 0x145 },
        { "vendor to an interface", &rowWhere ([] (const DeviceControlRows::Special& s) { return s.monitorRead.kind != 0; }), false,
          0x251 },
    };
    for (const Case& c : cases)
    {
        units.vendorKeys.clear();
        build (*c.row);
        EXPECT_EQ (u32 (current, L::kInputMonitoringPresent), 1u) << c.what;
        // An unchanged switch sends nothing of its own.
        std::vector<uint8_t> wanted = current;
        apply (wanted);
        for (const auto& s : units.writes())
            EXPECT_NE (s.value == 0x0100 && s.index == 0x0D00, true) << c.what;
        // Switched on: changed, and sent with the device's own request.
        units.sent.clear();
        units.vendorKeys.clear();
        wanted = current;
        wanted[L::kInputMonitoringOn] = 1;
        EXPECT_TRUE (apply (wanted).first) << c.what;
        if (c.classWrite)
        {
            const auto w = units.writes();
            EXPECT_NE (std::find (w.begin(), w.end(), Units::Sent { false, 0x01, 0x0100, 0x0D00, { 1 } }), w.end()) << c.what;
        }
        else
        {
            EXPECT_EQ (units.vendorState[c.vendorKey], (std::vector<uint8_t> { 1 })) << c.what;
        }
        // The ASIO-controlled flag only counts as a change.
        units.vendorKeys.clear();
        wanted = current;
        wanted[L::kInputMonitoringAsioControlled] = 1;
        EXPECT_TRUE (apply (wanted).first) << c.what;
        EXPECT_EQ (std::count (units.vendorKeys.begin(), units.vendorKeys.end(), c.vendorKey ? c.vendorKey : 0xFFFF), 0) << c.what;
    }
}

TEST_F (Controls, RoutingAccessIsSentOnEveryApply)
{
    build (rowWhere ([] (const DeviceControlRows::Special& s) { return s.routingWrite.kind != 0; }));
    struct Case
    {
        uint32_t routing;
        bool present; // input monitoring present in the client's record
        bool changed;
    };
    for (const Case& c : { Case { 0, true, false }, Case { 0x01020304, true, true }, Case { 7, false, true } })
    {
        units.vendorKeys.clear();
        std::vector<uint8_t> wanted = current;
        std::memcpy (wanted.data() + L::kRoutingAccess, &c.routing, 4);
        if (!c.present)
            std::memset (wanted.data() + L::kInputMonitoringPresent, 0, 4);
        EXPECT_EQ (apply (wanted).first, c.changed) << c.routing;
        EXPECT_EQ (std::count (units.vendorKeys.begin(), units.vendorKeys.end(), 0x146), 1) << c.routing;
        std::vector<uint8_t> bytes (4);
        std::memcpy (bytes.data(), &c.routing, 4);
        EXPECT_EQ (units.vendorState[0x146], bytes) << c.routing;
    }
}

TEST_F (Controls, TheMonitoringStateIsReadOnceWhileBuilding)
{
    const auto& r = rowWhere ([] (const DeviceControlRows::Special& s) { return s.monitorRead.kind != 0; });
    units.vendorState[0x251] = { 1 };
    build (r);
    EXPECT_EQ (current[L::kInputMonitoringOn], 1);
    // A failing read is not repeated: the switch stays off.
    units.failVendor = 1;
    units.sent.clear();
    buildDeviceControls (units, r.id.vendor, r.id.product, current.data());
    EXPECT_EQ (current[L::kInputMonitoringOn], 0);
    EXPECT_EQ (units.failVendor, 0);
    size_t reads = 0;
    for (const auto& s : units.sent)
        reads += s.request == 0x51;
    EXPECT_EQ (reads, 1u);
}

TEST_F (Controls, ADeviceWithAStereo16BitOutputAt32kHasNoControls)
{
    const auto& r = rowWhere ([] (const DeviceControlRows::Special& s) { return s.needsNoStereo16At32k; });
    units.stereo16At32k = true;
    std::vector<uint8_t> record (L::kSize, 0xEE);
    buildDeviceControls (units, r.id.vendor, r.id.product, record.data());
    EXPECT_EQ (record, std::vector<uint8_t> (L::kSize, 0));
    EXPECT_TRUE (units.sent.empty());
    units.stereo16At32k = false;
    buildDeviceControls (units, r.id.vendor, r.id.product, record.data());
    EXPECT_EQ (u32 (record, L::kOutGroup + L::kBlockCount), 1u);
    EXPECT_STREQ (reinterpret_cast<const char*> (record.data() + block (L::kOutGroup, 0)), "Speaker");
}

TEST_F (Controls, TheSecondInputIsForcedAndAppliedWhileBuilding)
{
    const auto& r = rowWhere ([] (const DeviceControlRows::Special& s) { return s.forceSecondInput; });
    const uint16_t selector = r.in.selectorIndex;
    const uint16_t unit = r.in.blocks[1].volumeIndex;
    units.current[{ 0, selector }] = 1;
    units.current[{ 0x0201, unit }] = -0x0500;
    buildDeviceControls (units, r.id.vendor, r.id.product, current.data());
    EXPECT_EQ (current[L::kInSelection], 0x02);
    const uint32_t second = block (L::kInGroup, 1);
    EXPECT_EQ (i16 (current, second + L::kVolume), 0);
    EXPECT_EQ (i16 (current, second + L::kVolume + 6), 0);
    // The device was moved to position 2 and the block's volumes set to 0.
    EXPECT_EQ (units.current[(std::pair<uint16_t, uint16_t> { 0, selector })], 2);
    EXPECT_EQ (units.current[(std::pair<uint16_t, uint16_t> { 0x0201, unit })], 0);
    EXPECT_EQ (units.current[(std::pair<uint16_t, uint16_t> { 0x0202, unit })], 0);
    // Block 0 was not touched.
    for (const auto& s : units.writes())
        EXPECT_NE (s.index, r.in.blocks[0].volumeIndex);
}
