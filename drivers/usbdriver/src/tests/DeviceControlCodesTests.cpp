// The numbers a client sends and receives: the device-control codes, the dispatch commands and the
// notification codes.
#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
struct Row
{
    uint32_t value;
    uint32_t expected;
};
} // namespace

TEST (DeviceControlCodes, EveryCodeOfTheTable)
{
    const Row rows[] = {
        { QVIOCTL_READ_DEVICE_STRING, 0x220000u },
        { QVIOCTL_READ_DEVICE_STRING2, 0x220004u },
        { QVIOCTL_STD_VENDOR_REQUEST, 0x220008u },
        { QVIOCTL_GET_DEVICE_DATA, 0x22000Cu },
        { QVIOCTL_GENERIC_REQUEST, 0x220010u },
        { QVIOCTL_READ_STREAM_STATE, 0x220014u },
        { QVIOCTL_CYCLE_PORT, 0x22001Cu },
        { QVIOCTL_SET_CHANNELS, 0x220024u },
        { QVIOCTL_READ_MIXER_DATA, 0x220028u },
        { QVIOCTL_WRITE_MIXER_DATA, 0x22002Cu },
        { QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, 0x220030u },
        { QVIOCTL_VENDOR_ASYNC_OPEN, 0x220034u },
        { QVIOCTL_GET_NOTIFICATION_CODE, 0x220038u },
        { QVIOCTL_VENDOR_ASYNC_CLOSE, 0x22003Cu },
        { QVIOCTL_READ_INTERFACE_VERSION, 0x22004Cu },
        { QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT, 0x220050u },
        { QVIOCTL_VENDOR_ASYNC_TRIGGER_IN, 0x220054u },
        { QVIOCTL_SET_DEVICE_CONTROLS, 0x220064u },
        { QVIOCTL_GET_DEVICE_CONTROLS, 0x220068u },
        { QVIOCTL_SETUSB2HUBCONNECTED, 0x220070u },
        { QVIOCTL_PREPARE_FWUPDATE_FIRMWARE, 0x220094u },
        { QVIOCTL_GET_DEVICE_DESCRIPTOR, 0x220098u },
        { QVIOCTL_GET_IS_USB2_DEVICE, 0x22009Cu },
        { QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR, 0x2200A0u },
        { QVIOCTL_READ_DRIVER_VERSION, 0x2200A4u },
        { QVIOCTL_SET_CLIENT_PID, 0x2200B0u },
        { QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID, 0x2200B4u },
        { QVIOCTL_COUNT_CLIENTS, 0x2200B8u },
        { QVIOCTL_HID_GET, 0x2200BCu },
        { QVIOCTL_SEND_CPORT, 0x2200C0u },
        { QVIOCTL_WRITE_AJDATA, 0x2200C4u },
        { QVIOCTL_READ_AJDATA, 0x2200C8u },
        { QVIOCTL_READ_LEVELINFO, 0x2200CCu },
        { QVIOCTL_DISPATCH, 0x2200D0u },
        { QVIOCTL_DISPATCH_STREAMING, 0x2200D4u },
        { QVIOCTL_IoInvalidateDeviceRelations, 0x2200E0u },
        { QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, 0x2200E4u },
        { QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION, 0x2200E8u },
        { QVIOCTL_LEVELINFOEX_ATTACH, 0x2200ECu },
        { QVIOCTL_LEVELINFOEX_DETACH, 0x2200F0u },
        { QVIOCTL_LEVELINFOEX_READ, 0x2200F4u },
        { QVIOCTL_READ_LEVELINFO_EXTENDED1, 0x2200F8u },
        { QVIOCTL_WRITE_UC3_USER_FLASH_UC3, 0x2200FCu },
        { QVIOCTL_READ_UC3_USER_FLASH_UC3, 0x220100u },
    };
    for (const Row& r : rows)
        EXPECT_EQ (r.value, r.expected) << std::hex << r.expected;
}

TEST (DispatchCommands, EveryNumberOfTheTables)
{
    const Row device[] = {
        { EPT_Nop, 0u },
        { EPT_ReconfigureDevice, 1u },
        { EPT_GetDigitalOutSelector, 2u },
        { EPT_SetDigitalOutSelector, 3u },
        { EPT_GetCpldByte, 4u },
        { EPT_SetCpldByte, 5u },
        { EPT_GetFormatCount, 6u },
        { EPT_GetFormat, 7u },
        { EPT_GetCurrentConfig, 8u },
        { EPT_SetCurrentConfig, 9u },
        { EPT_GetPerformanceData, 10u },
        { EPT_SetPerformanceData, 11u },
        { EPT_GetFeatureByte, 12u },
        { EPT_GetClockSource, 13u },
        { EPT_SetClockSource, 14u },
        { EPT_GetClockStatus, 15u },
        { EPT_GetManufacturerString, 16u },
        { EPT_GetProductString, 17u },
        { EPT_GetIsUsb2, 18u },
        { EPT_GetDeviceDescriptor, 19u },
        { EPT_GetDriverVersion, 20u },
        { EPT_GetFirmwareVersion, 21u },
        { EPT_GetFirmwareText, 22u },
        { EPT_GetUsb1Mode, 23u },
        { EPT_SetUsb1Mode, 24u },
        { EPT_GetDigitalOutMode, 25u },
        { EPT_SetDigitalOutMode, 26u },
        { EPT_ReadStatusPipe, 31u },
        { EPT_Reserved32, 32u },
        { EPT_GetRouting, 33u },
        { EPT_SetRouting, 34u },
        { EPT_GetCodecRegister, 35u },
        { EPT_SetCodecRegister, 36u },
        { EPT_GetSerialString, 37u },
        { EPT_GetStreamInfo, 38u },
        { EPT_GetFootSwitch, 39u },
        { EPT_SetFootSwitch, 40u },
        { EPT_GetMixerIfEControl, 41u },
        { EPT_SetMixerIfEControl, 42u },
        { EPT_GetChannelMap, 43u },
        { EPT_SetChannelMap, 44u },
        { EPT_GetDeviceUid, 45u },
        { EPT_SetConfigAndChannelMap, 46u },
        { EPT_GetConfigAndChannelMap, 47u },
        { EPT_GetBufferSettings, 48u },
        { EPT_SetBufferSettings, 49u },
        { EPT_GetDeviceName, 50u },
        { EPT_SetDeviceName, 51u },
        { EPT_GetSystemAudioDevice, 52u },
        { EPT_HasInterruptAudio, 53u },
        { EPT_HasStreamingMode, 54u },
        { EPT_GetStreamingMode, 55u },
        { EPT_SetStreamingMode, 56u },
        { EPT_Nop4711, 4711u },
    };
    for (const Row& r : device)
        EXPECT_EQ (r.value, r.expected);
    const Row streaming[] = {
        { EPTS_Nop, 0u },         { EPTS_IsStreamingClient, 27u }, { EPTS_SetStreamingClient, 28u },
        { EPTS_IsSoloFile, 29u }, { EPTS_SetSoloFile, 30u },
    };
    for (const Row& r : streaming)
        EXPECT_EQ (r.value, r.expected);
    EXPECT_EQ (kDispatchBlockSize, 260u);
    EXPECT_EQ (kDispatchPayloadOffset, 4u);
    EXPECT_EQ (kDispatchPayloadSize, 256u);
}

TEST (NotificationCodes, EveryCodeOfTheTable)
{
    const Row rows[] = {
        { kNotifyStreamStarted, 1u },        { kNotifyStreamRepaired, 2u },         { kNotifyChannelLayoutChanged, 4u },
        { kNotifySettingsChanged, 8u },      { kNotifyDeviceControlsChanged, 16u }, { kNotifyOpenControlPanel, 0x1000u },
        { kNotifySwitchesChanged, 0x2000u }, { kNotifyChannelMapChanged, 0x4000u }, { kNotifyNameChanged, 0x8000u },
    };
    for (const Row& r : rows)
        EXPECT_EQ (r.value, r.expected);
    EXPECT_EQ (kNotificationRecordSize, 8u);
}
