// USB descriptors, request blocks, status codes, internal control codes and the bus interface of the
// simulated USB stack, in the binary layout kernel drivers expect on a 64-bit system.
#pragma once

#include "kernel/Wdm.h"

#include <cstddef>
#include <cstdint>

// Internal device-control codes of the USB stack.
constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = 0x220003;
// These follow the Windows control code layout: device type from bit 16 up, function number from
// bit 2, transfer method in the lowest two bits. 0x22001F is therefore device type 0x22, function
// 7, method 3 (neither), in which the I/O manager does no buffering.
constexpr ULONG IOCTL_INTERNAL_USB_RESET_PORT = 0x220007;
constexpr ULONG IOCTL_INTERNAL_USB_GET_PORT_STATUS = 0x220013;
constexpr ULONG IOCTL_INTERNAL_USB_CYCLE_PORT = 0x22001F;
// Bit flags that can be combined: a connected and enabled port reads 0x3, a connected but disabled
// one 0x2.
constexpr ULONG USBD_PORT_ENABLED = 0x1;
constexpr ULONG USBD_PORT_CONNECTED = 0x2;

// Descriptor types.
constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 1;
// These values appear in the second byte of a descriptor. With the length in the first byte, a
// walker can recognise the types it wants and step over the rest.
constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
constexpr UCHAR USB_STRING_DESCRIPTOR_TYPE = 3;
constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 4;
constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 5;

#pragma pack(push, 1)
// Packed because descriptors are read as raw little-endian bytes from the device. The bcd fields
// are binary-coded decimal: 0x0200 in bcdUSB means USB 2.0.
struct USB_DEVICE_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT bcdUSB;
    UCHAR bDeviceClass;
    UCHAR bDeviceSubClass;
    UCHAR bDeviceProtocol;
    UCHAR bMaxPacketSize0;
    USHORT idVendor;
    USHORT idProduct;
    USHORT bcdDevice;
    UCHAR iManufacturer;
    UCHAR iProduct;
    UCHAR iSerialNumber;
    UCHAR bNumConfigurations;
};
// Only the head of a longer block. wTotalLength spans this descriptor and the interface, endpoint
// and class descriptors behind it, so it, and not bLength, bounds a walk. Without packing the nine
// bytes would be padded to ten.
struct USB_CONFIGURATION_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    USHORT wTotalLength;
    UCHAR bNumInterfaces;
    UCHAR bConfigurationValue;
    UCHAR iConfiguration;
    UCHAR bmAttributes;
    UCHAR MaxPower;
};
// Alternate settings of one interface are separate descriptors sharing bInterfaceNumber and
// differing in bAlternateSetting. bNumEndpoints leaves out the default control endpoint.
struct USB_INTERFACE_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bInterfaceNumber;
    UCHAR bAlternateSetting;
    UCHAR bNumEndpoints;
    UCHAR bInterfaceClass;
    UCHAR bInterfaceSubClass;
    UCHAR bInterfaceProtocol;
    UCHAR iInterface;
};
// The address carries the direction in bit 7 and the number in the low four bits: 0x81 is IN
// endpoint 1, 0x01 is OUT endpoint 1. Without packing the seven bytes would become eight, and an
// array step would miss the next descriptor.
struct USB_ENDPOINT_DESCRIPTOR
{
    UCHAR bLength;
    UCHAR bDescriptorType;
    UCHAR bEndpointAddress;
    UCHAR bmAttributes;
    USHORT wMaxPacketSize;
    UCHAR bInterval;
};
#pragma pack(pop)
static_assert (sizeof (USB_DEVICE_DESCRIPTOR) == 18);
static_assert (sizeof (USB_CONFIGURATION_DESCRIPTOR) == 9);
static_assert (sizeof (USB_INTERFACE_DESCRIPTOR) == 9);
static_assert (sizeof (USB_ENDPOINT_DESCRIPTOR) == 7);

// These are the low two bits of bmAttributes; isochronous endpoints use higher bits too, so mask
// with 3 before comparing.
constexpr UCHAR USB_ENDPOINT_TYPE_CONTROL = 0;
constexpr UCHAR USB_ENDPOINT_TYPE_ISOCHRONOUS = 1;
constexpr UCHAR USB_ENDPOINT_TYPE_BULK = 2;
constexpr UCHAR USB_ENDPOINT_TYPE_INTERRUPT = 3;
constexpr UCHAR USB_ENDPOINT_DIRECTION_IN = 0x80;

// USBD status codes (the transfer's own status, in the request block).
using USBD_STATUS = LONG;
constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0;
// Positive as a signed value, so USBD_SUCCESS accepts it. Code that must know whether a transfer
// has finished has to test for pending separately.
constexpr USBD_STATUS USBD_STATUS_PENDING = LONG (0x40000000);
constexpr USBD_STATUS USBD_STATUS_HALTED = LONG (0xC0000000);
constexpr USBD_STATUS USBD_STATUS_CRC = LONG (0xC0000001);
constexpr USBD_STATUS USBD_STATUS_STALL_PID = LONG (0xC0000004);
constexpr USBD_STATUS USBD_STATUS_DATA_OVERRUN = LONG (0xC0000008);
constexpr USBD_STATUS USBD_STATUS_DATA_UNDERRUN = LONG (0xC0000009);
constexpr USBD_STATUS USBD_STATUS_NOT_ACCESSED = LONG (0xC000000F);
constexpr USBD_STATUS USBD_STATUS_BAD_START_FRAME = LONG (0xC0000A00);
constexpr USBD_STATUS USBD_STATUS_ISOCH_REQUEST_FAILED = LONG (0xC0000B00);
constexpr USBD_STATUS USBD_STATUS_INVALID_URB_FUNCTION = LONG (0x80000200);
constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = LONG (0x80000300);
constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = LONG (0x80000600);
constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = LONG (0xC0007000);
constexpr USBD_STATUS USBD_STATUS_CANCELED = LONG (0xC0010000);
constexpr USBD_STATUS USBD_STATUS_BUFFER_TOO_SMALL = LONG (0xC0003000);
// Works on the sign bit: codes starting 0x8 or 0xC become negative as LONG and fail, while 0 and
// 0x40000000 pass.
inline bool USBD_SUCCESS (USBD_STATUS s) { return s >= 0; }

// URB functions.
constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
// The function code in the header tells the stack which member of URB to read, so code and
// structure must be chosen together.
constexpr USHORT URB_FUNCTION_SELECT_INTERFACE = 0x0001;
constexpr USHORT URB_FUNCTION_ABORT_PIPE = 0x0002;
constexpr USHORT URB_FUNCTION_GET_CURRENT_FRAME_NUMBER = 0x0007;
constexpr USHORT URB_FUNCTION_CONTROL_TRANSFER = 0x0008;
constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
constexpr USHORT URB_FUNCTION_ISOCH_TRANSFER = 0x000A;
constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
constexpr USHORT URB_FUNCTION_SET_DESCRIPTOR_TO_DEVICE = 0x000C;
constexpr USHORT URB_FUNCTION_SET_FEATURE_TO_DEVICE = 0x000D;
constexpr USHORT URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE = 0x0010;
constexpr USHORT URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT = 0x0012;
// Vendor and class requests have one code per recipient: device, interface, endpoint or other.
// They share URB_CONTROL_VENDOR_OR_CLASS_REQUEST.
constexpr USHORT URB_FUNCTION_VENDOR_DEVICE = 0x0017;
constexpr USHORT URB_FUNCTION_VENDOR_INTERFACE = 0x0018;
constexpr USHORT URB_FUNCTION_VENDOR_ENDPOINT = 0x0019;
constexpr USHORT URB_FUNCTION_CLASS_DEVICE = 0x001A;
constexpr USHORT URB_FUNCTION_CLASS_INTERFACE = 0x001B;
constexpr USHORT URB_FUNCTION_CLASS_ENDPOINT = 0x001C;
// Does both halves of stall recovery: it resets the host's pipe state and clears the halt on the
// device's endpoint. The two SYNC codes 0x0030 and 0x0031 do one half each.
constexpr USHORT URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL = 0x001E;
constexpr USHORT URB_FUNCTION_CLASS_OTHER = 0x001F;
constexpr USHORT URB_FUNCTION_VENDOR_OTHER = 0x0020;
constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE = 0x0028;
constexpr USHORT URB_FUNCTION_SYNC_RESET_PIPE = 0x0030;
constexpr USHORT URB_FUNCTION_SYNC_CLEAR_STALL = 0x0031;

// Transfer flags.
constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 0x1;
// Lets an IN transfer that ends with less data than requested count as success; without the flag a
// short packet is an error.
constexpr ULONG USBD_SHORT_TRANSFER_OK = 0x2;
// The stack picks the starting frame; without this flag the driver supplies StartFrame itself.
constexpr ULONG USBD_START_ISO_TRANSFER_ASAP = 0x4;

// The numbers equal the endpoint type constants above, so the type bits of bmAttributes convert
// directly.
enum USBD_PIPE_TYPE
{
    UsbdPipeTypeControl = 0,
    UsbdPipeTypeIsochronous = 1,
    UsbdPipeTypeBulk = 2,
    UsbdPipeTypeInterrupt = 3
};

using USBD_PIPE_HANDLE = PVOID;
using USBD_CONFIGURATION_HANDLE = PVOID;
using USBD_INTERFACE_HANDLE = PVOID;

// Stands first in each request structure, so it can be read through UrbHeader before the request
// kind is known. Status is the transfer's own result and is separate from the status of the IRP
// that carried it.
struct URB_HEADER
{
    // Size in bytes of the whole request, including trailing pipe, interface or packet records.
    // Being a USHORT, it limits a block to 65,535 bytes.
    USHORT Length;
    USHORT Function;
    USBD_STATUS Status;
    PVOID UsbdDeviceHandle;
    ULONG UsbdFlags;
};

// Scratch space for the host controller driver, 64 bytes here. Client drivers leave it alone, but
// it must be present for the fields after it to land at the right offsets.
struct URB_HCD_AREA
{
    PVOID Reserved8[8];
};

// Carries data both ways during selection: the driver supplies MaximumTransferSize and PipeFlags,
// and the stack fills in the rest. PipeHandle is what later transfers name their endpoint by.
struct USBD_PIPE_INFORMATION
{
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR Interval;
    USBD_PIPE_TYPE PipeType;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG MaximumTransferSize;
    ULONG PipeFlags;
};

// A variable-length record: Pipes is declared with one element but extends to NumberOfPipes.
// Length must describe the real extent, because the next record begins directly after it.
struct USBD_INTERFACE_INFORMATION
{
    USHORT Length;
    UCHAR InterfaceNumber;
    UCHAR AlternateSetting;
    UCHAR Class;
    UCHAR SubClass;
    UCHAR Protocol;
    UCHAR Reserved;
    USBD_INTERFACE_HANDLE InterfaceHandle;
    ULONG NumberOfPipes;
    USBD_PIPE_INFORMATION Pipes[1];
};

struct URB_SELECT_CONFIGURATION
{
    URB_HEADER Hdr;
    USB_CONFIGURATION_DESCRIPTOR* ConfigurationDescriptor;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    // First of possibly several records laid end to end; nextInterfaceInformation moves between
    // them.
    USBD_INTERFACE_INFORMATION Interface;
};

// Changes the alternate setting of one interface, using the configuration handle returned by an
// earlier select-configuration request. Pipe handles of the old setting are no longer valid
// afterwards.
struct URB_SELECT_INTERFACE
{
    URB_HEADER Hdr;
    USBD_CONFIGURATION_HANDLE ConfigurationHandle;
    USBD_INTERFACE_INFORMATION Interface;
};

struct URB_PIPE_REQUEST
{
    URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG Reserved;
};

struct URB_FRAME_NUMBER
{
    URB_HEADER Hdr;
    ULONG FrameNumber;
};

struct URB_BULK_OR_INTERRUPT_TRANSFER
{
    URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    // Read as the buffer's size on submission and overwritten with the number of bytes actually
    // moved.
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    void* UrbLink;
    URB_HCD_AREA hca;
};

// Describes one packet's slice of the transfer buffer. Packets succeed or fail one by one, so
// Status has to be checked here as well as in the header.
struct USBD_ISO_PACKET_DESCRIPTOR
{
    ULONG Offset;
    ULONG Length;
    USBD_STATUS Status;
};

// Matches the bulk structure field for field up to hca, then adds the frame and packet data.
// IsoPacket is declared with one element and continues past the end of the structure for longer
// transfers.
struct URB_ISOCH_TRANSFER
{
    URB_HEADER Hdr;
    USBD_PIPE_HANDLE PipeHandle;
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    void* UrbLink;
    URB_HCD_AREA hca;
    ULONG StartFrame;
    ULONG NumberOfPackets;
    ULONG ErrorCount;
    USBD_ISO_PACKET_DESCRIPTOR IsoPacket[1];
};
constexpr ULONG isoUrbSize (ULONG packets)
{
    // Counting from the array's offset avoids adding the declared element twice: 8 packets need
    // 140 + 8 * 12 = 236 bytes.
    return ULONG (offsetof (URB_ISOCH_TRANSFER, IsoPacket) + packets * sizeof (USBD_ISO_PACKET_DESCRIPTOR));
}

// The last eight bytes, from offset 128, line up with a USB setup packet: Index and DescriptorType
// form wValue, and LanguageId is wIndex, which matters for string descriptors.
struct URB_CONTROL_DESCRIPTOR_REQUEST
{
    URB_HEADER Hdr;
    PVOID Reserved;
    ULONG Reserved0;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    void* UrbLink;
    URB_HCD_AREA hca;
    USHORT Reserved1;
    UCHAR Index;
    UCHAR DescriptorType;
    USHORT LanguageId;
    USHORT Reserved2;
};

struct URB_CONTROL_VENDOR_OR_CLASS_REQUEST
{
    URB_HEADER Hdr;
    PVOID Reserved;
    // The direction flag here must agree with the request, as it decides which way the data stage
    // moves.
    ULONG TransferFlags;
    ULONG TransferBufferLength;
    PVOID TransferBuffer;
    PMDL TransferBufferMDL;
    void* UrbLink;
    URB_HCD_AREA hca;
    // From here on the fields have the setup packet's order: request type, request, value, index,
    // and a reserved slot where the length belongs.
    UCHAR RequestTypeReservedBits;
    UCHAR Request;
    USHORT Value;
    USHORT Index;
    USHORT Reserved1;
};

struct URB_CONTROL_FEATURE_REQUEST
{
    URB_HEADER Hdr;
    PVOID Reserved;
    ULONG Reserved2;
    ULONG Reserved3;
    PVOID Reserved4;
    PMDL Reserved5;
    void* UrbLink;
    URB_HCD_AREA hca;
    USHORT Reserved0;
    USHORT FeatureSelector;
    USHORT Index;
    USHORT Reserved1;
};

// Its size covers one isochronous packet and one interface with one pipe. Larger requests must be
// allocated by computed size, not with sizeof (URB).
union URB
{
    URB_HEADER UrbHeader;
    URB_SELECT_INTERFACE UrbSelectInterface;
    URB_SELECT_CONFIGURATION UrbSelectConfiguration;
    URB_PIPE_REQUEST UrbPipeRequest;
    URB_FRAME_NUMBER UrbGetCurrentFrameNumber;
    URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
    URB_ISOCH_TRANSFER UrbIsochronousTransfer;
    URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
    URB_CONTROL_VENDOR_OR_CLASS_REQUEST UrbControlVendorClassRequest;
    URB_CONTROL_FEATURE_REQUEST UrbControlFeatureRequest;
};
using PURB = URB*;

// The fields take 20 bytes; the other 4 are padding that aligns the structure to its 8-byte
// pointer. These checks stop the build if a type or field change would shift the layout drivers
// rely on.
static_assert (sizeof (URB_HEADER) == 24);
static_assert (sizeof (URB_SELECT_CONFIGURATION) == 88);
static_assert (sizeof (URB_PIPE_REQUEST) == 40);
static_assert (sizeof (URB_BULK_OR_INTERRUPT_TRANSFER) == 128);
static_assert (sizeof (URB_CONTROL_DESCRIPTOR_REQUEST) == 136);
static_assert (sizeof (URB_CONTROL_VENDOR_OR_CLASS_REQUEST) == 136);
static_assert (offsetof (URB_ISOCH_TRANSFER, PipeHandle) == 24);
static_assert (offsetof (URB_ISOCH_TRANSFER, TransferFlags) == 32);
static_assert (offsetof (URB_ISOCH_TRANSFER, TransferBufferLength) == 36);
static_assert (offsetof (URB_ISOCH_TRANSFER, TransferBuffer) == 40);
static_assert (offsetof (URB_ISOCH_TRANSFER, StartFrame) == 128);
static_assert (offsetof (URB_ISOCH_TRANSFER, NumberOfPackets) == 132);
static_assert (offsetof (URB_ISOCH_TRANSFER, IsoPacket) == 140);

// Interface information for `interfaces` selections of a configuration, as one request block
// (the driver fills the interface numbers and alternates, the stack the pipes).
struct USBD_INTERFACE_LIST_ENTRY
{
    USB_INTERFACE_DESCRIPTOR* InterfaceDescriptor;
    USBD_INTERFACE_INFORMATION* Interface;
};

// The bus interface a function driver obtains with IRP_MN_QUERY_INTERFACE.
extern const GUID USB_BUS_INTERFACE_USBDI_GUID;
// The version decides which of the two interface structures below the caller's buffer has to be.
constexpr USHORT USB_BUSIF_USBDI_VERSION_0 = 0;
constexpr USHORT USB_BUSIF_USBDI_VERSION_1 = 1;

struct USBD_VERSION_INFORMATION
{
    ULONG USBDI_Version;
    ULONG Supported_USB_Version;
};

using PUSB_BUSIFFN_GETUSBDI_VERSION = void (*) (PVOID context, USBD_VERSION_INFORMATION* version, ULONG* hcdCapabilities);
using PUSB_BUSIFFN_QUERY_BUS_TIME = NTSTATUS (*) (PVOID context, ULONG* currentUsbFrame);
using PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB = NTSTATUS (*) (PVOID context, PURB urb);
using PUSB_BUSIFFN_QUERY_BUS_INFORMATION = NTSTATUS (*) (PVOID context, ULONG level, PVOID buffer, ULONG* length, ULONG* actualLength);
using PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED = BOOLEAN (*) (PVOID context);

// A table of functions that each take BusContext as first argument. InterfaceReference and
// InterfaceDereference calls must balance, and the table must not be used after its last
// dereference.
struct USB_BUS_INTERFACE_USBDI_V0
{
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
    PUSB_BUSIFFN_GETUSBDI_VERSION GetUSBDIVersion;
    PUSB_BUSIFFN_QUERY_BUS_TIME QueryBusTime;
    PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB SubmitIsoOutUrb;
    PUSB_BUSIFFN_QUERY_BUS_INFORMATION QueryBusInformation;
};
// Repeats the version 0 members in the same order and appends one pointer, so 64 bytes become 72
// and code that knows only version 0 can still read the front.
struct USB_BUS_INTERFACE_USBDI_V1
{
    USHORT Size;
    USHORT Version;
    PVOID BusContext;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
    PUSB_BUSIFFN_GETUSBDI_VERSION GetUSBDIVersion;
    PUSB_BUSIFFN_QUERY_BUS_TIME QueryBusTime;
    PUSB_BUSIFFN_SUBMIT_ISO_OUT_URB SubmitIsoOutUrb;
    PUSB_BUSIFFN_QUERY_BUS_INFORMATION QueryBusInformation;
    PUSB_BUSIFFN_IS_DEVICE_HIGH_SPEED IsDeviceHighSpeed;
};
static_assert (sizeof (USB_BUS_INTERFACE_USBDI_V0) == 64);
static_assert (sizeof (USB_BUS_INTERFACE_USBDI_V1) == 72);

// Request-block builders and descriptor walkers of our own (what a driver library offers).
namespace usb
{
// The first interface descriptor in the configuration at or after `start` matching the given values
// (-1: any); every length is checked against wTotalLength and the buffer.
const USB_INTERFACE_DESCRIPTOR* findInterface (const USB_CONFIGURATION_DESCRIPTOR* config, size_t bufferLength, const void* start,
                                               int number, int alternate, int interfaceClass);
// The endpoint descriptors of an interface, in order (at most `max`); returns how many were found.
size_t interfaceEndpoints (const USB_CONFIGURATION_DESCRIPTOR* config, size_t bufferLength, const USB_INTERFACE_DESCRIPTOR* interface,
                           const USB_ENDPOINT_DESCRIPTOR** out, size_t max);
// A select-configuration request block with room for the pipes of the listed interfaces (their
// descriptors' endpoint counts), in pool; null on failure. Free with ExFreePool.
PURB createConfigurationRequest (const USB_CONFIGURATION_DESCRIPTOR* config, USBD_INTERFACE_LIST_ENTRY* list, USHORT* size);
// The next interface information record after `info` inside a select-configuration block.
inline USBD_INTERFACE_INFORMATION* nextInterfaceInformation (USBD_INTERFACE_INFORMATION* info)
{
    // Steps by the record's own Length through a char pointer, as records differ in size. There is
    // no end marker or bounds check: the caller must know how many records follow, and a zero
    // Length would return the same record again.
    return reinterpret_cast<USBD_INTERFACE_INFORMATION*> (reinterpret_cast<char*> (info) + info->Length);
}
constexpr USHORT interfaceInformationSize (ULONG pipes)
{
    // Two pipes need 24 + 2 * 24 = 72 bytes. An interface without endpoints needs only 24, less
    // than sizeof, which includes one pipe.
    return USHORT (offsetof (USBD_INTERFACE_INFORMATION, Pipes) + pipes * sizeof (USBD_PIPE_INFORMATION));
}
} // namespace usb
