// Walking configuration descriptors and building select-configuration request blocks.
#include "usb/Usb.h"

#include <cstring>

namespace usb
{

namespace
{
// The configuration's usable length: wTotalLength, limited by the buffer.
size_t usableLength (const USB_CONFIGURATION_DESCRIPTOR* config, size_t bufferLength)
{
    // A null pointer or a buffer shorter than the fixed descriptor gives 0, which both walkers
    // below treat as nothing to walk. Otherwise the smaller bound wins: wTotalLength 32 in a
    // 255-byte buffer gives 32, wTotalLength 200 in a 64-byte buffer gives 64.
    if (!config || bufferLength < sizeof (USB_CONFIGURATION_DESCRIPTOR))
        return 0;
    USHORT total;
    std::memcpy (&total, &config->wTotalLength, 2);
    return total < bufferLength ? total : bufferLength;
}
} // namespace

// Walks from start by each descriptor's own length; a negative number, alternate or interfaceClass
// matches anything. The result points into the caller's buffer. start itself is examined too, so
// to look for a further match pass the descriptor after the last one found.
const USB_INTERFACE_DESCRIPTOR* findInterface (const USB_CONFIGURATION_DESCRIPTOR* config, size_t bufferLength, const void* start,
                                               int number, int alternate, int interfaceClass)
{
    size_t end = usableLength (config, bufferLength);
    auto* base = reinterpret_cast<const uint8_t*> (config);
    auto* from = static_cast<const uint8_t*> (start);
    if (end == 0 || from < base || size_t (from - base) >= end)
        return nullptr;
    size_t at = size_t (from - base);
    while (at + 2 <= end)
    {
        UCHAR length = base[at], type = base[at + 1];
        // A length of 0 would keep the walk in place forever, and one that reaches past the end
        // would let a caller read outside the buffer. Either ends the search.
        if (length < 2 || at + length > end)
            return nullptr;
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE && length >= sizeof (USB_INTERFACE_DESCRIPTOR))
        {
            auto* d = reinterpret_cast<const USB_INTERFACE_DESCRIPTOR*> (base + at);
            if ((number < 0 || d->bInterfaceNumber == number) && (alternate < 0 || d->bAlternateSetting == alternate) &&
                (interfaceClass < 0 || d->bInterfaceClass == interfaceClass))
                return d;
        }
        at += length;
    }
    return nullptr;
}

// Collects pointers into the configuration buffer. The count can be lower than bNumEndpoints when
// the descriptors run out early or max is reached, so callers must use the returned value.
size_t interfaceEndpoints (const USB_CONFIGURATION_DESCRIPTOR* config, size_t bufferLength, const USB_INTERFACE_DESCRIPTOR* interface,
                           const USB_ENDPOINT_DESCRIPTOR** out, size_t max)
{
    size_t end = usableLength (config, bufferLength);
    auto* base = reinterpret_cast<const uint8_t*> (config);
    auto* from = reinterpret_cast<const uint8_t*> (interface);
    if (!interface || from < base || size_t (from - base) + sizeof (USB_INTERFACE_DESCRIPTOR) > end)
        return 0;
    size_t at = size_t (from - base) + interface->bLength;
    size_t n = 0;
    while (at + 2 <= end && n < max && n < interface->bNumEndpoints)
    {
        UCHAR length = base[at], type = base[at + 1];
        if (length < 2 || at + length > end)
            break;
        // The next interface descriptor, which may be another alternate setting of the same
        // interface, ends this one's endpoints. Class descriptors in between are stepped over by
        // their length.
        if (type == USB_INTERFACE_DESCRIPTOR_TYPE)
            break;
        if (type == USB_ENDPOINT_DESCRIPTOR_TYPE && length >= sizeof (USB_ENDPOINT_DESCRIPTOR))
            out[n++] = reinterpret_cast<const USB_ENDPOINT_DESCRIPTOR*> (base + at);
        at += length;
    }
    return n;
}

// The list ends at the first entry with a null InterfaceDescriptor. The block stores the config
// pointer, not a copy, so the descriptor must stay valid until the request has been submitted; the
// pool block passes to the caller.
PURB createConfigurationRequest (const USB_CONFIGURATION_DESCRIPTOR* config, USBD_INTERFACE_LIST_ENTRY* list, USHORT* size)
{
    size_t total = offsetof (URB_SELECT_CONFIGURATION, Interface);
    for (USBD_INTERFACE_LIST_ENTRY* e = list; e && e->InterfaceDescriptor; ++e)
        total += interfaceInformationSize (e->InterfaceDescriptor->bNumEndpoints);
    // An empty list leaves just the header size. The block is raised to the full structure, and
    // its zeroed interface Length tells the bus that no interface follows.
    if (total < sizeof (URB_SELECT_CONFIGURATION))
        total = sizeof (URB_SELECT_CONFIGURATION);
    // The header's Length field has 16 bits, so a larger block could not state its size.
    if (total > 0xFFFF)
        return nullptr;
    auto* urb = static_cast<PURB> (ExAllocatePoolWithTag (NonPagedPool, total, poolTag ("UsbC")));
    if (!urb)
        return nullptr;
    std::memset (urb, 0, total);
    urb->UrbHeader.Length = USHORT (total);
    urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    urb->UrbSelectConfiguration.ConfigurationDescriptor = const_cast<USB_CONFIGURATION_DESCRIPTOR*> (config);
    USBD_INTERFACE_INFORMATION* info = &urb->UrbSelectConfiguration.Interface;
    for (USBD_INTERFACE_LIST_ENTRY* e = list; e && e->InterfaceDescriptor; ++e)
    {
        info->Length = interfaceInformationSize (e->InterfaceDescriptor->bNumEndpoints);
        info->InterfaceNumber = e->InterfaceDescriptor->bInterfaceNumber;
        info->AlternateSetting = e->InterfaceDescriptor->bAlternateSetting;
        info->NumberOfPipes = e->InterfaceDescriptor->bNumEndpoints;
        for (ULONG i = 0; i < info->NumberOfPipes; ++i)
            info->Pipes[i].MaximumTransferSize = 0x10000;
        // The entry points into the request block, where the bus writes the pipe handles; it is
        // valid only as long as the block is.
        e->Interface = info;
        info = nextInterfaceInformation (info);
    }
    if (size)
        *size = USHORT (total);
    return urb;
}

} // namespace usb
