// Records the client library exchanges with the USB audio driver beyond the shared interface headers:
// the device-interface class, dispatch request codes, the stream-info, dispatch and vendor request
// records, the client block, the asynchronous port area, the capability table and the device
// description. Little-endian with fixed offsets.
#pragma once

#include "usbdriver/AsyncPortSM.h"
#include "usbdriver/AudioSM.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"
#include "win32/Device.h"

#include <cstddef>
#include <cstdint>

namespace asio_client
{

// The class every device of the USB audio driver publishes its interface under.
inline constexpr win32::GUID DeviceInterfaceGuid = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// Suffixes of the streaming handle.
inline constexpr const char* kStreamingSuffixAsio = "\\IO_ASIO";
inline constexpr const char* kStreamingSuffixSingle = "\\IO_SINGLE_INSTANCE";

enum DispatchRequest : uint32_t
{
    EPT_GetPerformanceData = 10,
    EPT_SetPerformanceData = 11,
    EPT_GetDeviceDescriptor = 19,
    EPT_GetFirmwareVersion = 21,
    EPT_IsExclusiveInputOwner = 27,
    EPT_ClaimExclusiveInput = 28,
    EPT_IsPrimaryClient = 29,
    EPT_SetPrimaryClient = 30,
    EPT_GetSerialNumber = 37,
    EPT_GetChannelMap = 43,
    EPT_GetDeviceId = 45,
    EPT_GetBufferSizeSettings = 48,
    EPT_SetBufferSizeSettings = 49,
    EPT_IsSystemAudioDevice = 52,
    EPT_HasInterruptAudio = 53,
    EPT_HasStreamingMode = 54,
    EPT_GetStreamingMode = 55,
    EPT_SetStreamingMode = 56,
};

// Notification bits of generic request 2.
enum NotifyBits : uint32_t
{
    kNotifyRate = 1,
    kNotifyRepaired = 2,
    kNotifySwitches = 4,
    kNotifySettings = 8,
    kNotifyControls = 16,
    kNotifyPanel = 0x1000,
    kNotifySwitchReport = 0x2000,
    kNotifyChannelMap = 0x4000,
    kNotifyName = 0x8000,
};

constexpr uint32_t kDriverBlockBytes = 1577040;
constexpr uint32_t kDeviceDataBytes = 33048;
constexpr uint32_t kDeviceControlsBytes = 3844;
constexpr uint32_t kDeviceStringBytes = 255;
constexpr uint32_t kStreamStateBytes = 72;
constexpr uint32_t kDispatchBytes = 260;
constexpr uint32_t kClientBlockBytes = 2097152;

#pragma pack(push, 4)
struct StreamInfoRecord
{
    uint8_t attach;
    uint8_t reserved[3];
    uint64_t address;
};
static_assert (sizeof (StreamInfoRecord) == 12);
static_assert (offsetof (StreamInfoRecord, address) == 4);

struct DispatchRecord
{
    uint32_t request;
    uint8_t payload[256];

    uint32_t u32At4() const
    {
        uint32_t v;
        __builtin_memcpy (&v, payload, 4);
        return v;
    }
    void setU32At4 (uint32_t v) { __builtin_memcpy (payload, &v, 4); }
};
static_assert (sizeof (DispatchRecord) == 260);

struct VendorRequestHeader
{
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
};
static_assert (sizeof (VendorRequestHeader) == 8);

// The 2 MB block a streaming client lends the driver while attached.
struct ClientBlock
{
    AudioSM ring; // this client's output
    uint32_t notifySize;
    uint32_t readPosition; // in the driver's input ring; -1 until attached
    uint32_t ready;
    uint32_t underrunCount;
    uint32_t minimumSlack;
    uint8_t reserved[kClientBlockBytes - sizeof (AudioSM) - 20];
};
static_assert (sizeof (ClientBlock) == kClientBlockBytes);
static_assert (offsetof (ClientBlock, notifySize) == 1577036);
static_assert (offsetof (ClientBlock, readPosition) == 1577040);
static_assert (offsetof (ClientBlock, ready) == 1577044);
static_assert (offsetof (ClientBlock, underrunCount) == 1577048);
static_assert (offsetof (ClientBlock, minimumSlack) == 1577052);

// The asynchronous vendor port area, shared with the driver.
using ::AsyncBlock;
using ::AsyncInTail;
using ::AsyncOutTail;
using ::AsyncPort_SM;
using ::AsyncPortConnectData;

// Indexes of the capability table: rate index 0..6, width index 0..3 (16, 20, 24, 32 bits), channels 1..32.
constexpr int kRateIndexes = 7, kWidthIndexes = 4, kTableChannels = 32, kTableConfigurations = 4;

struct FormatBlock
{
    uint8_t playback[kRateIndexes][kWidthIndexes][kTableChannels];
    uint8_t recording[kRateIndexes][kWidthIndexes][kTableChannels];
    int32_t playbackScore[kRateIndexes][kWidthIndexes][kTableChannels];
    int32_t recordingScore[kRateIndexes][kWidthIndexes][kTableChannels];
    int32_t playbackBonus[kRateIndexes][kWidthIndexes][kTableChannels];
    int32_t recordingBonus[kRateIndexes][kWidthIndexes][kTableChannels];
};
static_assert (sizeof (FormatBlock) == 16128);

struct FormatTable
{
    int32_t configurations;
    FormatBlock block[kTableConfigurations];
};
static_assert (sizeof (FormatTable) == 64516);

struct DeviceDescription
{
    uint32_t instance;
    uint16_t idVendor;
    uint16_t idProduct;
    char vendorName[256];
    char productName[256];
    char serialNumber[256];
};
static_assert (sizeof (DeviceDescription) == 776);
static_assert (offsetof (DeviceDescription, productName) == 264);
static_assert (offsetof (DeviceDescription, serialNumber) == 520);
#pragma pack(pop)

// Rate and width indexes of the capability table.
int32_t rateForIndex (int32_t index);     // 44100 outside 0..6
int32_t indexForRate (int32_t rate);      // 1 for a rate not in the list
int32_t exactIndexForRate (int32_t rate); // -1 for a rate not in the list
int32_t bitsForWidthIndex (int32_t index);
int32_t widthIndexForBits (int32_t bits); // -1 for other widths

} // namespace asio_client
