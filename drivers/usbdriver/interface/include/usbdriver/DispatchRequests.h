// The dispatch requests of QVIOCTL_DISPATCH: one 260-byte block (u32 request code, then a 256-byte
// payload) serves as input and output. Little-endian throughout.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint32_t
{
    EPT_GetCurrentConfig = 8,        // reply: rate, input channels, input bits, output channels, output bits
    EPT_GetPerformanceData = 10,     // reply: USB transfer length, USB transfer count
    EPT_SetPerformanceData = 11,     // payload: length, count
    EPT_GetChannelMap = 43,          // reply: 8 input entries, 8 output entries (u32)
    EPT_GetDeviceId = 45,            // reply: u64 UID at payload offset 0
    EPT_SetConfigAndChannelMap = 46, // payload: the five config words and the 16 map entries; written back
    EPT_GetBufferSizeSettings = 48,  // reply: buffer size, force flag
    EPT_SetBufferSizeSettings = 49,  // payload: buffer size, force flag; written back
    EPT_GetDeviceName = 50,          // reply: 32 name bytes (not necessarily terminated)
    EPT_SetDeviceName = 51,          // payload: the new name, zero-terminated
};

constexpr size_t kDispatchBlockSize = 260;
constexpr size_t kDispatchPayloadSize = 256;
constexpr size_t kDispatchPayloadOffset = 4;

// Notification bits of QVIOCTL_GET_NOTIFICATION_CODE's first word.
enum : uint32_t
{
    kNotifyConfigurationMask = 0x400d, // 0x0001, 0x0004, 0x0008, 0x4000
    kNotifySettingsChanged = 0x0008,
    kNotifyControlsMask = 0x2010,
    kNotifyOpenControlPanel = 0x1000,
    kNotifyNameChanged = 0x8000,
};

// Sizes of the exact-size device controls a control panel uses.
constexpr size_t kNotificationRecordSize = 8;
constexpr size_t kLevelBlockSize = 256;
constexpr size_t kDeviceStringSize = 64;
