// The dispatch requests of QVIOCTL_DISPATCH and QVIOCTL_DISPATCH_STREAMING: one 260-byte record (u32
// command, then a 256-byte payload) serves as input and output. Payload offsets below are offsets in
// the whole record. Little-endian throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Commands of QVIOCTL_DISPATCH.
enum : uint32_t
{
    EPT_Nop = 0,
    EPT_ReconfigureDevice = 1,
    EPT_GetDigitalOutSelector = 2,
    EPT_SetDigitalOutSelector = 3,
    EPT_GetCpldByte = 4,
    EPT_SetCpldByte = 5,
    EPT_GetFormatCount = 6,
    EPT_GetFormat = 7,           // in 4: index; out 4..23: rate, input channels and bits, output channels and bits
    EPT_GetCurrentConfig = 8,    // out 4..23: rate, input channels, input bits, output channels, output bits
    EPT_SetCurrentConfig = 9,    // in 4..23: the same
    EPT_GetPerformanceData = 10, // out 4: USB transfer length, out 8: USB transfer count
    EPT_SetPerformanceData = 11, // in 4 and 8: length, count; written back
    EPT_GetFeatureByte = 12,     // in 4: selector 0..2
    EPT_GetClockSource = 13,
    EPT_SetClockSource = 14,
    EPT_GetClockStatus = 15,        // out 4: 2 locked digital input or 1; out 8: its rate or the stream rate
    EPT_GetManufacturerString = 16, // out 4..259
    EPT_GetProductString = 17,
    EPT_GetIsUsb2 = 18,
    EPT_GetDeviceDescriptor = 19, // out 4..19: bytes 2..17 of the device descriptor
    EPT_GetDriverVersion = 20,
    EPT_GetFirmwareVersion = 21,
    EPT_GetFirmwareText = 22,
    EPT_GetUsb1Mode = 23,
    EPT_SetUsb1Mode = 24,
    EPT_GetDigitalOutMode = 25,
    EPT_SetDigitalOutMode = 26,
    EPT_ReadStatusPipe = 31, // out 4: status, out 8: bytes, out 12..259: data
    EPT_Reserved32 = 32,
    EPT_GetRouting = 33, // in 4: table (nonzero input), in 8: index (modulo 32); out 12: the entry
    EPT_SetRouting = 34, // in 12: the new entry
    EPT_GetCodecRegister = 35,
    EPT_SetCodecRegister = 36,
    EPT_GetSerialString = 37,
    EPT_GetStreamInfo = 38,
    EPT_GetFootSwitch = 39,
    EPT_SetFootSwitch = 40,
    EPT_GetMixerIfEControl = 41,
    EPT_SetMixerIfEControl = 42,
    EPT_GetChannelMap = 43,          // out 4..67: 8 input entries, 8 output entries (u32)
    EPT_SetChannelMap = 44,          // in 4..67; written back
    EPT_GetDeviceUid = 45,           // out 4..11: the u64 UID
    EPT_SetConfigAndChannelMap = 46, // in 4..23: the five format words, 24..87: the 16 map entries; written back
    EPT_GetConfigAndChannelMap = 47,
    EPT_GetBufferSettings = 48, // out 4: buffer size, out 8: force flag
    EPT_SetBufferSettings = 49, // in 4 and 8; written back
    EPT_GetDeviceName = 50,     // out 4..35: 32 name bytes (not necessarily terminated), 36 = 0
    EPT_SetDeviceName = 51,     // in 4: the new name, zero-terminated
    EPT_GetSystemAudioDevice = 52,
    EPT_HasInterruptAudio = 53,
    EPT_HasStreamingMode = 54,
    EPT_GetStreamingMode = 55,
    EPT_SetStreamingMode = 56,
    EPT_Nop4711 = 4711,

    // Names the control panel uses for the same commands.
    EPT_GetDeviceId = EPT_GetDeviceUid,
    EPT_GetBufferSizeSettings = EPT_GetBufferSettings,
    EPT_SetBufferSizeSettings = EPT_SetBufferSettings,
};

// Commands of QVIOCTL_DISPATCH_STREAMING; they concern the calling client file.
enum : uint32_t
{
    EPTS_Nop = 0,
    EPTS_IsStreamingClient = 27,
    EPTS_SetStreamingClient = 28, // in 4..11: a 64-bit client value, 0 clears
    EPTS_IsSoloFile = 29,
    EPTS_SetSoloFile = 30, // in 4: nonzero makes the file the solo one, 0 clears
};

constexpr size_t kDispatchBlockSize = 260;
constexpr size_t kDispatchPayloadSize = 256;
constexpr size_t kDispatchPayloadOffset = 4;

// The record itself, with access by record offset.
struct DispatchRecord
{
    uint8_t bytes[kDispatchBlockSize];

    uint32_t command() const { return u32 (0); }
    void setCommand (uint32_t c) { setU32 (0, c); }
    uint32_t u32 (size_t offset) const
    {
        uint32_t v = 0;
        if (offset + 4 <= kDispatchBlockSize)
            std::memcpy (&v, bytes + offset, 4);
        return v;
    }
    void setU32 (size_t offset, uint32_t v)
    {
        if (offset + 4 <= kDispatchBlockSize)
            std::memcpy (bytes + offset, &v, 4);
    }
    uint64_t u64 (size_t offset) const
    {
        uint64_t v = 0;
        if (offset + 8 <= kDispatchBlockSize)
            std::memcpy (&v, bytes + offset, 8);
        return v;
    }
    void setU64 (size_t offset, uint64_t v)
    {
        if (offset + 8 <= kDispatchBlockSize)
            std::memcpy (bytes + offset, &v, 8);
    }
};
static_assert (sizeof (DispatchRecord) == kDispatchBlockSize);

// Notification codes of the driver (QVIOCTL_GET_NOTIFICATION_CODE's first word holds their OR).
enum : uint32_t
{
    kNotifyStreamStarted = 0x0001, // value: the stream rate
    kNotifyStreamRepaired = 0x0002,
    kNotifyChannelLayoutChanged = 0x0004,
    kNotifySettingsChanged = 0x0008, // performance mode or buffer size
    kNotifyDeviceControlsChanged = 0x0010,
    kNotifyOpenControlPanel = 0x1000,
    kNotifySwitchesChanged = 0x2000,
    kNotifyChannelMapChanged = 0x4000,
    kNotifyNameChanged = 0x8000,

    kNotifyConfigurationMask = 0x400d, // 0x0001, 0x0004, 0x0008, 0x4000
    kNotifyControlsMask = 0x2010,
};

// Sizes of the exact-size device controls a control panel uses.
constexpr size_t kNotificationRecordSize = 8;
constexpr size_t kLevelBlockSize = 256;
constexpr size_t kDeviceStringSize = 64;
