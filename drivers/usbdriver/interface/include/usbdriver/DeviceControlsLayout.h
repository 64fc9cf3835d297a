// Byte layout of the 3844-byte device-controls record (QVIOCTL_GET_DEVICE_CONTROLS and
// QVIOCTL_SET_DEVICE_CONTROLS): three control groups of up to eight channel blocks, the sync choice
// and the input-monitoring fields. Little-endian.
#pragma once

#include <cstdint>

namespace DeviceControlsLayout
{
constexpr uint32_t kSize = 3844;

// Groups.
constexpr uint32_t kOutGroup = 0;
constexpr uint32_t kInGroup = 1100;
constexpr uint32_t kMonitorGroup = 2720;
constexpr uint32_t kGroupSize = 1100;
constexpr uint32_t kGroupBlocks = 8;
// Inside a group.
constexpr uint32_t kBlockCount = 0;    // u32, 0..8
constexpr uint32_t kMode = 4;          // u32: 1 independent blocks, 0 the inputs of a selector
constexpr uint32_t kSelectorIndex = 8; // u16: wIndex of the selector unit, 0 none
constexpr uint32_t kSelection = 10;    // byte, one-hot: 2^(p-1) selects block p
constexpr uint32_t kFirstBlock = 12;

// Sync choice.
constexpr uint32_t kSyncWidth = 2200;     // u32, 0..8
constexpr uint32_t kSyncSelection = 2204; // byte
constexpr uint32_t kSyncNames = 2205;     // 8 x 64
constexpr uint32_t kSyncNameSize = 64;

// Input monitoring and the answers.
constexpr uint32_t kInputMonitoringPresent = 3820;
constexpr uint32_t kInputMonitoringAsioControlled = 3824;
constexpr uint32_t kInputMonitoringOn = 3828; // byte
constexpr uint32_t kRoutingAccess = 3832;
constexpr uint32_t kLoaded = 3836;
constexpr uint32_t kRestarted = 3840;

// One 136-byte channel block.
constexpr uint32_t kChannelBlock = 136;
constexpr uint32_t kName = 0; // 64 bytes
constexpr uint32_t kNameSize = 64;
constexpr uint32_t kChannelCount = 64; // i16: -1 master, 1..8 per channel
constexpr uint32_t kChannelBase = 66;  // i16
constexpr uint32_t kHasMute = 68;      // u32
constexpr uint32_t kMuteIndex = 72;    // u16
constexpr uint32_t kMute = 74;         // byte
constexpr uint32_t kHasVolume = 76;    // u32
constexpr uint32_t kNotGang = 80;      // u32
constexpr uint32_t kVolumeIndex = 84;  // u16
constexpr uint32_t kVolumeMin = 86;    // i16, + 6 * v
constexpr uint32_t kVolume = 88;       // i16, + 6 * v
constexpr uint32_t kVolumeMax = 90;    // i16, + 6 * v

// The persisted selections and blocks.
constexpr uint32_t kOutSelection = kOutGroup + kSelection;
constexpr uint32_t kOutChannels = kOutGroup + kFirstBlock;
constexpr uint32_t kInSelection = kInGroup + kSelection;
constexpr uint32_t kInChannels = kInGroup + kFirstBlock;
constexpr uint32_t kMonitorSelection = kMonitorGroup + kSelection;
constexpr uint32_t kMonitorChannels = kMonitorGroup + kFirstBlock;

static_assert (kFirstBlock + kGroupBlocks * kChannelBlock == kGroupSize);
static_assert (kSyncNames + 8 * kSyncNameSize + 3 == kMonitorGroup);
static_assert (kMonitorGroup + kGroupSize == kInputMonitoringPresent);
} // namespace DeviceControlsLayout
