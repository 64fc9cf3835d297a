#include "DeviceControlRows.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "usbdriver/DeviceData.h"

#include <cstring>

namespace L = DeviceControlsLayout;

namespace
{
constexpr uint8_t SET_CUR = 0x01, GET_CUR = 0x81, GET_MIN = 0x82, GET_MAX = 0x83;
constexpr int kAttempts = 100;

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

// A row's own request, tried up to `attempts` times.
NTSTATUS send (ControlRequester& d, const DeviceControlRows::Request& r, bool in, void* data, ULONG length, int attempts)
{
    using R = DeviceControlRows::Request;
    NTSTATUS s = STATUS_UNSUCCESSFUL;
    for (int i = 0; i < attempts; ++i)
    {
        if (r.kind == R::classInterface)
            s = d.classRequest (in, r.request, r.value, r.index, data, length);
        else if (r.kind == R::vendorDevice || r.kind == R::vendorInterface)
            s = d.vendorRequest (in, r.kind == R::vendorDevice ? 0 : 1, r.request, r.value, r.index, data, length);
        else
            return STATUS_SUCCESS;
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

// Other makers' vendor ids of the rows.
constexpr uint16_t kVendorCompactIf = 0x3CA1;
constexpr uint16_t kVendorRecordingIf = 0x3CA2;
constexpr uint16_t kVendorSoundCard = 0x3CA3;
constexpr uint16_t kVendorDigitalIf = 0x3CA4;
constexpr uint16_t kVendorStudioIf = 0x3CA5;

using R = DeviceControlRows::Request;
using DeviceControlRows::Special;

// Input monitoring switched by the mute control of a monitor feature unit.
constexpr Special kMonitorByClassRequest { true, { R::classInterface, SET_CUR, 0x0100, 0x0D00 }, {}, {}, false, false };
// Input monitoring and routing access by vendor requests.
constexpr Special kMonitorAndRouting { true, { R::vendorDevice, 0x45, 0, 0 }, {}, { R::vendorDevice, 0x46, 0, 0 }, false, false };
// Input monitoring by a vendor request to interface 1; its state is read while building.
constexpr Special kMonitorReadAtBuild { true, { R::vendorInterface, 0x51, 0, 0x0001 }, { R::vendorInterface, 0x51, 0, 0x0001 }, {}, false,
                                        false };
constexpr Special kOnlyWithoutStereo16At32k { false, {}, {}, {}, true, false };
constexpr Special kSecondInputForced { false, {}, {}, {}, false, true };

const Row kRows[] = {
    // An interface with a headphone and a line output and two inputs.
    { { kVendorCompactIf, 0x0001 },
      { 2, 1, 0, false, { { "HP 1+2", 2, 0, 0x0400, 0x0400 }, { "Out 1+2", 2, 0, 0x0700, 0x0700 } } },
      { 2, 1, 0, false, { { "Line", 2, 0, 0x0A00, 0x0A00 }, { "Mic", 2, 0, 0x0200, 0x0200 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorCompactIf, 0x0002 },
      { 3, 1, 0, false, { { "HP 1+2", 2, 0, 0x0400, 0x0400 }, { "HP 3+4", 2, 2, 0x0400, 0x0400 }, { "Out 1+2", 2, 0, 0x0700, 0x0700 } } },
      { 2, 1, 0, false, { { "In 1+2", 2, 0, 0x0A00, 0x0A00 }, { "In 3+4", 2, 2, 0x0A00, 0x0A00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorCompactIf, 0x0003 },
      { 2, 1, 0, false, { { "Out 1+2", 2, 0, 0x0500, 0x0500 }, { "Out 1+3 2+4", 2, 0, 0x0600, 0x0600 } } },
      { 1, 1, 0, false, { { "In 1+3 2+4", 2, 0, 0x0900, 0x0900 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorCompactIf, 0x0004 },
      { 1, 1, 0, false, { { "Out", 6, 0, 0x0500, 0x0500 } } },
      { 1, 1, 0, false, { { "Input", 6, 0, 0x0A00, 0x0A00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorCompactIf, 0x0005 },
      { 1, 1, 0, false, { { "Output", 8, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Input", 8, 0, 0x0400, 0x0400 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    // A recording interface: its inputs through a selector unit.
    { { kVendorRecordingIf, 0x0010 },
      { 1, 1, 0, false, { { "Output", -1, 0, 0x0900, 0x0900 } } },
      { 3, 0, 0x0800, true, { { "Mic", -1, 0, 0x0A00, 0x0A00 }, { "Line", 2, 0, 0x0B00, 0x0B00 }, { "S/PDIF", -1, 0, 0, 0x0C00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorRecordingIf, 0x0011 },
      { 1, 1, 0, false, { { "Output", -1, 0, 0x0900, 0x0900 } } },
      { 3, 0, 0x0800, true, { { "Mic.", 1, 0, 0x0A00, 0x0A00 }, { "Line", 2, 0, 0x0B00, 0x0B00 }, { "Digital", -1, 0, 0, 0x0C00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    // Its selector is not read back: the selection starts at none.
    { { kVendorRecordingIf, 0x0012 },
      { 2, 1, 0, false, { { "Phones", 2, 0, 0x0900, 0x0900 }, { "Out 1+2", 2, 0, 0x0A00, 0x0A00 } } },
      { 2, 0, 0x0600, false, { { "Line", 2, 0, 0x0700, 0x0700 }, { "Mic", -1, 0, 0x0800, 0x0800 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorRecordingIf, 0x0013 },
      { 1, 1, 0, false, { { "Output", 2, 0, 0x0900, 0x0900 } } },
      { 2, 0, 0x0800, true, { { "Mic", 2, 0, 0x0500, 0x0500 }, { "Line", 2, 0, 0x0600, 0x0600 } } },
      {},
      0,
      {},
      0,
      0,
      false,
      &kSecondInputForced },
    { { kVendorRecordingIf, 0x0014 },
      { 1, 1, 0, false, { { "Master", 2, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Mic", -1, 0, 0x0400, 0x0400 } } },
      { 2, 0, 0x0D00, true, { { "Input", -1, 0, 0x0E00, 0x0E00 }, { "Mix", -1, 0, 0x0F00, 0x0F00 } } },
      0,
      {},
      0,
      0,
      false },
    { { kVendorSoundCard, 0x0020 },
      { 3, 1, 0, false, { { "Master", 2, 0, 0x0200, 0x0200 }, { "Wave", 2, 0, 0x0300, 0x0300 }, { "Speaker", -1, 0, 0x0400, 0x0400 } } },
      { 2, 0, 0x0800, true, { { "Mic", -1, 0, 0x0500, 0x0500 }, { "Line", 2, 0, 0x0600, 0x0600 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorSoundCard, 0x0021 },
      { 2, 1, 0, false, { { "Speaker", 2, 0, 0x0200, 0x0200 }, { "Phones", 2, 0, 0x0300, 0x0300 } } },
      {},
      { 2, 1, 0, false, { { "Mic", 1, 0, 0x0500, 0x0500 }, { "Monitor", 2, 0, 0x0600, 0x0600 } } },
      0,
      {},
      0,
      0,
      false },
    { { kVendorSoundCard, 0x0022 },
      { 1, 1, 0, false, { { "Speaker", 2, 0, 0x0200, 0x0200 } } },
      { 1, 1, 0, false, { { "Mic", 1, 0, 0x0300, 0x0300 } } },
      {},
      0,
      {},
      0,
      0,
      false,
      &kOnlyWithoutStereo16At32k },
    { { kVendorSoundCard, 0x0023 },
      { 2, 1, 0, false, { { "Wave", 2, 0, 0x0200, 0x0200 }, { "Master", -1, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Line", 2, 0, 0x0500, 0x0500 } } },
      { 2, 1, 0, false, { { "Line", 2, 0, 0x0600, 0x0600 }, { "Mic", -1, 0, 0x0700, 0x0700 } } },
      0,
      {},
      0,
      0,
      false },
    { { kVendorSoundCard, 0x0024 },
      { 1, 1, 0, false, { { "Phones", -1, 0, 0x0200, 0x0200 } } },
      { 3, 0, 0x0400, true, { { "Mic", -1, 0, 0x0500, 0x0500 }, { "Line", 2, 0, 0x0600, 0x0600 }, { "S/PDIF", -1, 0, 0, 0x0700 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    // An interface whose sync source follows its input.
    { { kVendorDigitalIf, 0x0030 },
      {},
      { 2, 0, 0, false, { { "Analog", 0, 0, 0, 0 }, { "S/PDIF (RCA)", 0, 0, 0, 0 } } },
      {},
      2,
      { "Analog", "S/PDIF (RCA)" },
      1,
      1,
      true },
    { { kVendorDigitalIf, 0x0031 },
      { 1, 1, 0, false, { { "Output", 2, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Input", 2, 0, 0x0400, 0x0400 } } },
      {},
      1,
      { "Analog", "S/PDIF (RCA)" },
      0,
      0,
      false },
    { { kVendorDigitalIf, 0x0032 },
      { 1, 1, 0, false, { { "Out 1+2", 2, 0, 0x0500, 0x0500 } } },
      { 1, 1, 0, false, { { "In 1+2", 2, 0, 0x0600, 0x0600 } } },
      {},
      0,
      {},
      0,
      0,
      false,
      &kMonitorByClassRequest },
    { { kVendorDigitalIf, 0x0033 },
      { 1, 1, 0, false, { { "Output", 8, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Input", 8, 0, 0x0400, 0x0400 } } },
      {},
      0,
      {},
      0,
      0,
      false,
      &kMonitorAndRouting },
    { { kVendorDigitalIf, 0x0034 },
      { 2, 1, 0, false, { { "HP 1+2", 2, 0, 0x0400, 0x0400 }, { "Out 1+2", 2, 0, 0x0500, 0x0500 } } },
      { 2, 1, 0, false, { { "Mic", 2, 0, 0x0600, 0x0600 }, { "Digital", 2, 0, 0x0700, 0x0700 } } },
      {},
      0,
      {},
      0,
      0,
      false,
      &kMonitorReadAtBuild },
    { { kVendorStudioIf, 0x0040 },
      { 1, 1, 0, false, { { "Out", 2, 0, 0x0300, 0x0300 } } },
      { 2, 1, 0, false, { { "In 1+2", 2, 0, 0x0400, 0x0400 }, { "In 3+4", 2, 2, 0x0400, 0x0400 } } },
      { 1, 1, 0, false, { { "Mix", 2, 0, 0x0500, 0x0500 } } },
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0041 },
      { 1, 1, 0, false, { { "Output", 6, 0, 0x0300, 0x0300 } } },
      { 2, 0, 0x0800, true, { { "Input", -1, 0, 0x0900, 0x0900 }, { "S/PDIF", -1, 0, 0, 0x0A00 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0042 },
      { 3,
        1,
        0,
        false,
        { { "HP 1+2", 2, 0, 0x0400, 0x0400 }, { "HP 3+4", 2, 2, 0x0400, 0x0400 }, { "Out 1+3 2+4", 2, 0, 0x0500, 0x0500 } } },
      {},
      {},
      0,
      {},
      0,
      0,
      false },
    // Volume only on the output, mute only on the input.
    { { kVendorStudioIf, 0x0043 },
      { 1, 1, 0, false, { { "Master", -1, 0, 0x0200, 0 } } },
      { 1, 1, 0, false, { { "Mic", 1, 0, 0x0300, 0 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0044 },
      { 1, 1, 0, false, { { "Speaker", -1, 0, 0x0600, 0x0600 } } },
      { 1, 1, 0, false, { { "Digital", 2, 0, 0, 0x0500 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0045 },
      { 1, 1, 0, false, { { "Out 1+2", 2, 0, 0x0300, 0x0300 } } },
      {},
      { 2, 0, 0x0900, true, { { "Monitor", 2, 0, 0x0A00, 0x0A00 }, { "Mix", 2, 0, 0x0B00, 0x0B00 } } },
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0046 },
      { 2, 1, 0, false, { { "Phones", 1, 0, 0x0200, 0x0200 }, { "Line", 2, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Line", 2, 0, 0x0400, 0x0400 } } },
      {},
      0,
      {},
      0,
      0,
      false },
    { { kVendorStudioIf, 0x0047 },
      { 1, 1, 0, false, { { "Output", 8, 0, 0x0200, 0x0200 } } },
      { 1, 1, 0, false, { { "Input", 8, 0, 0x0300, 0x0300 } } },
      { 1, 1, 0, false, { { "Monitor", 8, 0, 0x0400, 0x0400 } } },
      0,
      {},
      0,
      0,
      false },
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

NTSTATUS KernelControlRequester::vendorRequest (bool in, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index, void* data,
                                                ULONG length)
{
    ULONG n = length;
    return mDevice.deviceRequest (in ? QVKernelDevice::kRequestIn : QVKernelDevice::kRequestOut, QVKernelDevice::kRequestVendor,
                                  recipient ? QVKernelDevice::kToInterface : QVKernelDevice::kToDevice, request, value, index,
                                  length ? data : nullptr, &n, false, 5);
}

bool KernelControlRequester::hasOutputAlternate (int32_t rate, uint32_t bits, uint32_t channels)
{
    QVDevice* device = mDevice.device();
    const DeviceDataRecord* data = device ? device->deviceData (false) : nullptr;
    if (!data)
        return false;
    return findStreamingAlternate (*data, device->streamFormat().uConfiguration, rate, bits, channels, true, false).found != 0;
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
    const DeviceControlRows::Special* special = row->special;
    if (special && special->needsNoStereo16At32k && d.hasOutputAlternate (32000, 16, 2))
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
    if (!special)
        return;
    if (special->inputMonitoring)
    {
        setU32 (record + L::kInputMonitoringPresent, 1);
        uint8_t on = 0;
        if (special->monitorRead.kind && NT_SUCCESS (send (d, special->monitorRead, true, &on, 1, 1)))
            record[L::kInputMonitoringOn] = on ? 1 : 0;
    }
    if (special->forceSecondInput)
    {
        // Input block 1 at volume 0, sent to the device now.
        uint8_t* in = record + L::kInGroup;
        uint8_t before[L::kGroupSize];
        std::memcpy (before, in, L::kGroupSize);
        in[L::kSelection] = 0x02;
        uint8_t* second = in + L::kFirstBlock + L::kChannelBlock;
        setU16 (second + L::kVolume, 0);
        setU16 (second + L::kVolume + 6, 0);
        bool changed = false;
        applyControlGroup (d, before, in, changed);
    }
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
    const DeviceControlRows::Special* special = row ? row->special : nullptr;
    if (u32 (cur + L::kInputMonitoringPresent) && u32 (want + L::kInputMonitoringPresent))
    {
        if (u32 (cur + L::kInputMonitoringAsioControlled) != u32 (want + L::kInputMonitoringAsioControlled))
            changed = true;
        if (cur[L::kInputMonitoringOn] != want[L::kInputMonitoringOn])
        {
            changed = true;
            if (special)
                send (d, special->monitorWrite, false, want + L::kInputMonitoringOn, 1, kAttempts);
        }
    }
    if (special && special->routingWrite.kind)
    {
        send (d, special->routingWrite, false, want + L::kRoutingAccess, 4, kAttempts);
        if (u32 (cur + L::kRoutingAccess) != u32 (want + L::kRoutingAccess))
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
