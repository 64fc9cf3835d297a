// Device-control codes of the driver (device type 0x22, METHOD_BUFFERED, FILE_ANY_ACCESS: 0x220000 + 4n)
// and the generic request record; compiled into the driver and its clients.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t qvIoctlCode (uint32_t function) { return 0x220000u + 4u * function; }
// The function number a code carries, as the driver logs and reports it.
constexpr uint32_t qvIoctlFunction (uint32_t code) { return (code >> 2) & 0xFFFu; }

enum : uint32_t
{
    QVIOCTL_READ_DEVICE_STRING = qvIoctlCode (0),
    QVIOCTL_READ_DEVICE_STRING2 = qvIoctlCode (1),
    QVIOCTL_STD_VENDOR_REQUEST = qvIoctlCode (2),
    QVIOCTL_GET_DEVICE_DATA = qvIoctlCode (3),
    QVIOCTL_GENERIC_REQUEST = qvIoctlCode (4),
    QVIOCTL_READ_STREAM_STATE = qvIoctlCode (5),
    QVIOCTL_CYCLE_PORT = qvIoctlCode (7),
    QVIOCTL_SET_CHANNELS = qvIoctlCode (9),
    QVIOCTL_READ_MIXER_DATA = qvIoctlCode (10),
    QVIOCTL_WRITE_MIXER_DATA = qvIoctlCode (11),
    QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT = qvIoctlCode (12),
    QVIOCTL_VENDOR_ASYNC_OPEN = qvIoctlCode (13),
    QVIOCTL_GET_NOTIFICATION_CODE = qvIoctlCode (14),
    QVIOCTL_VENDOR_ASYNC_CLOSE = qvIoctlCode (15),
    QVIOCTL_READ_INTERFACE_VERSION = qvIoctlCode (19),
    QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT = qvIoctlCode (20),
    QVIOCTL_VENDOR_ASYNC_TRIGGER_IN = qvIoctlCode (21),
    QVIOCTL_SET_DEVICE_CONTROLS = qvIoctlCode (25),
    QVIOCTL_GET_DEVICE_CONTROLS = qvIoctlCode (26),
    QVIOCTL_SETUSB2HUBCONNECTED = qvIoctlCode (28),
    QVIOCTL_PREPARE_FWUPDATE_FIRMWARE = qvIoctlCode (37),
    QVIOCTL_GET_DEVICE_DESCRIPTOR = qvIoctlCode (38),
    QVIOCTL_GET_IS_USB2_DEVICE = qvIoctlCode (39),
    QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR = qvIoctlCode (40),
    QVIOCTL_READ_DRIVER_VERSION = qvIoctlCode (41),
    QVIOCTL_SET_CLIENT_PID = qvIoctlCode (44),
    QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID = qvIoctlCode (45),
    QVIOCTL_COUNT_CLIENTS = qvIoctlCode (46),
    QVIOCTL_HID_GET = qvIoctlCode (47),
    QVIOCTL_SEND_CPORT = qvIoctlCode (48),
    QVIOCTL_WRITE_AJDATA = qvIoctlCode (49),
    QVIOCTL_READ_AJDATA = qvIoctlCode (50),
    QVIOCTL_READ_LEVELINFO = qvIoctlCode (51),
    QVIOCTL_DISPATCH = qvIoctlCode (52),
    QVIOCTL_DISPATCH_STREAMING = qvIoctlCode (53),
    QVIOCTL_IoInvalidateDeviceRelations = qvIoctlCode (56),
    QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO = qvIoctlCode (57),
    QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION = qvIoctlCode (58),
    QVIOCTL_LEVELINFOEX_ATTACH = qvIoctlCode (59),
    QVIOCTL_LEVELINFOEX_DETACH = qvIoctlCode (60),
    QVIOCTL_LEVELINFOEX_READ = qvIoctlCode (61),
    QVIOCTL_READ_LEVELINFO_EXTENDED1 = qvIoctlCode (62),
    QVIOCTL_WRITE_UC3_USER_FLASH_UC3 = qvIoctlCode (63),
    QVIOCTL_READ_UC3_USER_FLASH_UC3 = qvIoctlCode (64),
};

// Value of QVIOCTL_READ_INTERFACE_VERSION and the first word of the driver's shared block.
constexpr uint32_t kQvInterfaceVersion = 2099602;
constexpr uint32_t kQvDriverVersion = 0x02096002;

// The generic request (QVIOCTL_GENERIC_REQUEST), passed in the caller's output buffer.
struct ZqIOCTL
{
    enum : uint32_t
    {
        kMapSharedMemory = 1,
        kFetchNotification = 2,
    };
    static constexpr uint32_t kMemoryDriverBlock = 1;

    uint32_t mSize; // 24
    uint32_t mRequest;
    uint32_t mParam1; // request 1: memory type
    uint32_t mParam2; // request 1: size in bytes
    uint64_t mResult; // request 1: user address; request 2: code in the low half, value in the high half
};
static_assert (sizeof (ZqIOCTL) == 24);
static_assert (offsetof (ZqIOCTL, mRequest) == 4);
static_assert (offsetof (ZqIOCTL, mParam1) == 8);
static_assert (offsetof (ZqIOCTL, mParam2) == 12);
static_assert (offsetof (ZqIOCTL, mResult) == 16);

// Thread registration record of the two register codes: both handles set register, either zero
// unregisters.
struct QvThreadRegistration
{
    uint64_t mThread;
    uint64_t mEvent;
};
static_assert (sizeof (QvThreadRegistration) == 16);
