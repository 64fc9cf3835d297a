// The numbers the panel shares with the USB driver: device controls, dispatch requests, the
// interface class, the listener window and the driver's event codes.
#include "control_panel/DeviceIo.h"
#include "control_panel/DriverAccess.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The expected codes are literals, so a renumbered constant fails here even where all users of the
// shared header would still agree with each other.
TEST (DriverContract, DeviceControlCodes)
{
    // These follow the Windows control code layout: device type in the high word, function number
    // from bit 2 up, transfer method in the low two bits. 0x220038 is therefore type 0x22,
    // function 0x38 >> 2 = 14, method 0 (buffered).
    const std::pair<uint32_t, uint32_t> codes[] = {
        { QVIOCTL_READ_DEVICE_STRING, 0x220000 },    { QVIOCTL_READ_DEVICE_STRING2, 0x220004 }, { QVIOCTL_STD_VENDOR_REQUEST, 0x220008 },
        { QVIOCTL_GET_NOTIFICATION_CODE, 0x220038 }, { QVIOCTL_GET_IS_USB2_DEVICE, 0x22009C },  { QVIOCTL_DISPATCH, 0x2200D0 },
    };
    // The hex text only labels the failing row, and the comparison itself is numeric.
    for (auto [code, expected] : codes)
        EXPECT_EQ (code, expected) << std::hex << expected;
}

TEST (DriverContract, DispatchRequestCodes)
{
    const std::pair<uint32_t, uint32_t> codes[] = {
        { EPT_GetCurrentConfig, 8 },       { EPT_GetPerformanceData, 10 },    { EPT_SetPerformanceData, 11 },
        { EPT_GetChannelMap, 43 },         { EPT_GetDeviceId, 45 },           { EPT_SetConfigAndChannelMap, 46 },
        { EPT_GetBufferSizeSettings, 48 }, { EPT_SetBufferSizeSettings, 49 }, { EPT_GetDeviceName, 50 },
        { EPT_SetDeviceName, 51 },
    };
    for (auto [code, expected] : codes)
        EXPECT_EQ (code, expected);
}

TEST (DriverContract, InterfaceClassListenerAndEvents)
{
    const win32::GUID expected = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };
    // A GUID is 4 + 2 + 2 + 8 bytes without padding, so comparing the raw 16 bytes is the same as
    // comparing every field.
    EXPECT_EQ (std::memcmp (&kUsbDriverInterfaceClass, &expected, sizeof expected), 0);
    // The std::string makes this a comparison of characters and not of addresses.
    EXPECT_EQ (std::string (kDeviceListenerClass), "DeviceListener");
    EXPECT_EQ (kPollTimerId, 4711u);
    EXPECT_EQ (kPollPeriodMs, 500u);
    EXPECT_EQ (kDeviceTableSize, 128);
    // Windows itself passes these three values with WM_DEVICECHANGE, so they cannot be chosen
    // freely.
    EXPECT_EQ (DBT_DEVNODES_CHANGED, 0x0007u);
    EXPECT_EQ (DBT_DEVICEARRIVAL, 0x8000u);
    EXPECT_EQ (DBT_DEVICEREMOVECOMPLETE, 0x8004u);
    const std::pair<int, int> events[] = { { kEventDeviceAttached, 1 },  { kEventDeviceDetached, 2 },   { kEventConfigurationChanged, 3 },
                                           { kEventControlsChanged, 4 }, { kEventOpenControlPanel, 5 }, { kEventNameChanged, 6 } };
    for (auto [event, expected] : events)
        EXPECT_EQ (event, expected);
}
