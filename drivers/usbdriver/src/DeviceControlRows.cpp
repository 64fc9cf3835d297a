#include "DeviceControlRows.h"
#include "QVKernelDevice.h"

#include <cstring>

namespace L = DeviceControlsLayout;

namespace
{
constexpr uint8_t SET_CUR = 0x01, GET_CUR = 0x81, GET_MIN = 0x82, GET_MAX = 0x83;
constexpr int kAttempts = 100;
// Other makers' interfaces with controls.
constexpr uint16_t kVendorControls = 0x3C90;

uint32_t u32 (const uint8_t* p)
{
    uint32_t v;
    std::memcpy (&v, p, 4);
    return v;
}
void setU32 (uint8_t* p, uint32_t v) { std::memcpy (p, &v, 4); }
uint16_t u16 (const uint8_t* p)
{
    uint16_t v;
    std::memcpy (&v, p, 2);
    return v;
}
void setU16 (uint8_t* p, uint16_t v) { std::memcpy (p, &v, 2); }
int16_t i16 (const uint8_t* p) { return int16_t (u16 (p)); }

NTSTATUS repeat (ControlRequester& d, bool in, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length)
{
    NTSTATUS s = STATUS_UNSUCCESSFUL;
    for (int i = 0; i < kAttempts; ++i)
    {
        s = d.classRequest (in, request, value, index, data, length);
        if (NT_SUCCESS (s))
            break;
    }
    return s;
}

// 1..8 for a one-hot selection, else 0.
uint32_t position (uint8_t selection)
{
    for (uint32_t p = 1; p <= 8; ++p)
        if (selection == (1u << (p - 1)))
            return p;
    return 0;
}

void copyName (uint8_t* to, const char* name, uint32_t size)
{
    std::memset (to, 0, size);
    if (name)
        std::memcpy (to, name, strnlen (name, size - 1));
}

using DeviceControlRows::Channel;
using DeviceControlRows::Group;
using DeviceControlRows::Row;

const Row kRows[] = {
    // An interface with a headphone and a line output and two inputs.
    { { kVendorControls, 0x0001 },
      { 2, 1, 0, false, { { "HP 1+2", 2, 0, 0x0400, 0x0400 }, { "Out 1+2", 2, 0, 0x0700, 0x0700 } } },
      { 2, 1, 0, false, { { "Line", 2, 0, 0x0A00, 0x0A00 }, { "Mic", 2, 0, 0x0200, 0x0200 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    // A recording interface: its inputs through a selector unit.
    { { kVendorControls, 0x0002 },
      { 1, 1, 0, false, { { "Output", -1, 0, 0x0900, 0x0900 } } },
      { 3, 0, 0x0800, true, { { "Mic", -1, 0, 0x0A00, 0x0A00 }, { "Line", 2, 0, 0x0B00, 0x0B00 }, { "S/PDIF", -1, 0, 0, 0x0C00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    // An interface whose sync source follows its input.
    { { kVendorControls, 0x0003 },
      {},
      { 2, 0, 0, false, { { "Analog", 0, 0, 0, 0 }, { "S/PDIF (RCA)", 0, 0, 0, 0 } } },
      {},
      2,
      { "Analog", "S/PDIF (RCA)" },
      1,
      1,
      true },
};

void buildGroup (ControlRequester& d, const Group& g, uint8_t* group)
{
    setU32 (group + L::kBlockCount, g.blockCount);
    setU32 (group + L::kMode, g.mode);
    setU16 (group + L::kSelectorIndex, g.selectorIndex);
    for (uint32_t b = 0; b < g.blockCount && b < L::kGroupBlocks; ++b)
    {
        const Channel& c = g.blocks[b];
        addControlChannel (d, group + L::kFirstBlock + b * L::kChannelBlock, c.name, c.count, c.base, c.volumeIndex, c.muteIndex);
    }
    if (g.readSelection && g.selectorIndex)
        readSelector (d, g.selectorIndex, group + L::kSelection);
}
} // namespace

NTSTATUS KernelControlRequester::classRequest (bool in, uint8_t request, uint16_t value, uint16_t index, void* data, ULONG length)
{
    ULONG n = length;
    return mDevice.deviceRequest (in ? QVKernelDevice::kRequestIn : QVKernelDevice::kRequestOut, QVKernelDevice::kRequestClass,
                                  QVKernelDevice::kToInterface, request, value, index, data, &n, false, 5);
}

const DeviceControlRows::Row* DeviceControlRows::rows() { return kRows; }
uint32_t DeviceControlRows::rowCount() { return uint32_t (sizeof kRows / sizeof kRows[0]); }

const DeviceControlRows::Row* DeviceControlRows::find (uint16_t vendor, uint16_t product)
{
    for (const Row& r : kRows)
        if (r.id.matches (vendor, product, 0))
            return &r;
    return nullptr;
}

void readChannelVolumes (ControlRequester& d, uint8_t* block)
{
    const int16_t count = i16 (block + L::kChannelCount);
    const int16_t base = i16 (block + L::kChannelBase);
    const uint16_t index = u16 (block + L::kVolumeIndex);
    if (count == 0)
        return;
    const int n = count < 0 ? 1 : (count > 8 ? 8 : count);
    for (int i = 0; i < n; ++i)
    {
        const uint16_t value = count < 0 ? 0x0200 : uint16_t (0x0201 + base + i);
        repeat (d, true, GET_CUR, value, index, block + L::kVolume + 6 * i, 2);
        repeat (d, true, GET_MIN, value, index, block + L::kVolumeMin + 6 * i, 2);
        repeat (d, true, GET_MAX, value, index, block + L::kVolumeMax + 6 * i, 2);
    }
}

void readChannelMute (ControlRequester& d, uint8_t* block)
{
    if (i16 (block + L::kChannelCount) == 0)
        return;
    repeat (d, true, GET_CUR, 0x0100, u16 (block + L::kMuteIndex), block + L::kMute, 1);
}

void readSelector (ControlRequester& d, uint16_t selectorIndex, uint8_t* selection)
{
    uint8_t p = 0;
    if (!NT_SUCCESS (repeat (d, true, GET_CUR, 0, selectorIndex, &p, 1)))
        return;
    *selection = p >= 1 && p <= 8 ? uint8_t (1u << (p - 1)) : 0;
}

void addControlChannel (ControlRequester& d, uint8_t* block, const char* name, int16_t count, int16_t base, uint16_t volumeIndex,
                        uint16_t muteIndex)
{
    copyName (block + L::kName, name, L::kNameSize);
    setU16 (block + L::kChannelCount, uint16_t (count));
    setU16 (block + L::kChannelBase, uint16_t (base));
    setU16 (block + L::kVolumeIndex, volumeIndex);
    setU16 (block + L::kMuteIndex, muteIndex);
    setU32 (block + L::kHasVolume, volumeIndex ? 1 : 0);
    if (volumeIndex)
        readChannelVolumes (d, block);
    setU32 (block + L::kHasMute, muteIndex ? 1 : 0);
    if (muteIndex)
        readChannelMute (d, block);
}

void buildDeviceControls (ControlRequester& d, uint16_t vendor, uint16_t product, uint8_t* record)
{
    std::memset (record, 0, L::kSize);
    const Row* row = DeviceControlRows::find (vendor, product);
    if (!row)
        return;
    buildGroup (d, row->out, record + L::kOutGroup);
    buildGroup (d, row->in, record + L::kInGroup);
    buildGroup (d, row->monitor, record + L::kMonitorGroup);
    setU32 (record + L::kSyncWidth, row->syncWidth);
    for (uint32_t i = 0; i < 8; ++i)
        copyName (record + L::kSyncNames + i * L::kSyncNameSize, row->syncNames[i], L::kSyncNameSize);
    if (row->inSelection)
        record[L::kInSelection] = row->inSelection;
    if (row->syncSelection)
        record[L::kSyncSelection] = row->syncSelection;
}

void applyControlChannel (ControlRequester& d, const uint8_t* cur, uint8_t* want, bool& changed, bool force)
{
    if (u32 (cur + L::kNotGang) != u32 (want + L::kNotGang))
        changed = true;
    if (u32 (want + L::kHasMute) && (force || cur[L::kMute] != want[L::kMute]))
    {
        changed = true;
        if (u16 (want + L::kMuteIndex))
            repeat (d, false, SET_CUR, 0x0100, u16 (want + L::kMuteIndex), want + L::kMute, 1);
    }
    if (!u32 (want + L::kHasVolume))
        return;
    const int16_t count = i16 (want + L::kChannelCount);
    const int16_t base = i16 (want + L::kChannelBase);
    const uint16_t index = u16 (want + L::kVolumeIndex);
    const int n = count < 0 ? 1 : (count > 8 ? 8 : count);
    for (int i = 0; i < n; ++i)
    {
        if (force || u16 (cur + L::kVolume + 6 * i) != u16 (want + L::kVolume + 6 * i))
            changed = true;
        if (index)
            repeat (d, false, SET_CUR, count < 0 ? 0x0200 : uint16_t (0x0201 + base + i), index, want + L::kVolume + 6 * i, 2);
    }
}

void applyControlGroup (ControlRequester& d, const uint8_t* cur, uint8_t* want, bool& changed)
{
    // The layout is the device's: the client changes values only.
    std::memcpy (want + L::kBlockCount, cur + L::kBlockCount, 4);
    std::memcpy (want + L::kMode, cur + L::kMode, 4);
    std::memcpy (want + L::kSelectorIndex, cur + L::kSelectorIndex, 2);
    for (uint32_t b = 0; b < L::kGroupBlocks; ++b)
    {
        const uint8_t* c = cur + L::kFirstBlock + b * L::kChannelBlock;
        uint8_t* w = want + L::kFirstBlock + b * L::kChannelBlock;
        std::memcpy (w + L::kName, c + L::kName, L::kNameSize);
        std::memcpy (w + L::kChannelCount, c + L::kChannelCount, 4); // count and base
        std::memcpy (w + L::kHasMute, c + L::kHasMute, 4);
        std::memcpy (w + L::kMuteIndex, c + L::kMuteIndex, 2);
        std::memcpy (w + L::kHasVolume, c + L::kHasVolume, 4);
        std::memcpy (w + L::kVolumeIndex, c + L::kVolumeIndex, 2);
    }
    const uint32_t count = u32 (want + L::kBlockCount);
    if (count == 0)
        return;
    const uint32_t mode = u32 (want + L::kMode);
    auto block = [] (const uint8_t* group, uint32_t b) { return group + L::kFirstBlock + b * L::kChannelBlock; };
    if (mode == 1)
    {
        for (uint32_t b = 0; b < count && b < L::kGroupBlocks; ++b)
            applyControlChannel (d, block (cur, b), const_cast<uint8_t*> (block (want, b)), changed, false);
        return;
    }
    if (mode != 0)
        return;
    const uint32_t p = position (want[L::kSelection]);
    const bool reselected = want[L::kSelection] != cur[L::kSelection];
    if (reselected)
        changed = true;
    if (p == 0)
        return;
    // Selection p is block p - 1. The selector and the whole block are sent when the selection moves;
    // an unchanged selection re-sends the block's volumes only.
    uint8_t* w = const_cast<uint8_t*> (block (want, p - 1));
    const uint16_t selector = u16 (want + L::kSelectorIndex);
    if (selector && reselected)
    {
        uint8_t value = uint8_t (p);
        repeat (d, false, SET_CUR, 0, selector, &value, 1);
        applyControlChannel (d, block (cur, p - 1), w, changed, true);
    }
    else
        applyControlChannel (d, block (cur, p - 1), w, changed, false);
}

bool syncSelectionValid (uint32_t width, uint32_t value)
{
    if (width == 0)
        return value == 0;
    if (width <= 7)
        return value < (1u << width);
    return width == 8;
}

void applySyncSelection (const uint8_t* cur, uint8_t* want, bool& changed, bool& syncChanged, bool syncFollowsInput)
{
    if (want[L::kSyncSelection] == cur[L::kSyncSelection])
        return;
    if (syncSelectionValid (u32 (cur + L::kSyncWidth), want[L::kSyncSelection]))
    {
        changed = true;
        if (syncFollowsInput)
            syncChanged = true;
    }
    else
        want[L::kSyncSelection] = cur[L::kSyncSelection];
}

uint8_t applyDeviceControls (ControlRequester& d, uint16_t vendor, uint16_t product, const uint8_t* cur, uint8_t* want, bool& changed,
                             bool& syncChanged)
{
    changed = false;
    syncChanged = false;
    std::memcpy (want + L::kSyncWidth, cur + L::kSyncWidth, 4);
    std::memcpy (want + L::kSyncNames, cur + L::kSyncNames, 8 * L::kSyncNameSize);
    const Row* row = DeviceControlRows::find (vendor, product);
    const bool follows = row && row->syncFollowsInput;
    if (follows && want[L::kInSelection] != cur[L::kInSelection])
    {
        changed = syncChanged = true;
        want[L::kSyncSelection] = want[L::kInSelection];
    }
    if (u32 (cur + L::kInputMonitoringPresent) && u32 (want + L::kInputMonitoringPresent))
    {
        if (u32 (cur + L::kInputMonitoringAsioControlled) != u32 (want + L::kInputMonitoringAsioControlled))
            changed = true;
        if (cur[L::kInputMonitoringOn] != want[L::kInputMonitoringOn])
            changed = true;
    }
    applyControlGroup (d, cur + L::kMonitorGroup, want + L::kMonitorGroup, changed);
    applyControlGroup (d, cur + L::kInGroup, want + L::kInGroup, changed);
    applyControlGroup (d, cur + L::kOutGroup, want + L::kOutGroup, changed);
    applySyncSelection (cur, want, changed, syncChanged, follows);
    return changed ? 1 : syncChanged ? 1 : 0;
}

void buildDeviceControls (QVKernelDevice& device, uint16_t vendor, uint16_t product, uint8_t* record)
{
    KernelControlRequester r (device);
    buildDeviceControls (r, vendor, product, record);
}

uint8_t applyDeviceControls (QVKernelDevice& device, uint16_t vendor, uint16_t product, const uint8_t* current, uint8_t* wanted,
                             bool& changed, bool& syncChanged)
{
    KernelControlRequester r (device);
    return applyDeviceControls (r, vendor, product, current, wanted, changed, syncChanged);
}
