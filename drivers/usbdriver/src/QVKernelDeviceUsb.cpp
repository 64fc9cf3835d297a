// Control requests on the default pipe and the descriptor reads of the kernel device.
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "usbdescriptors.h"

#include "usb/SubmitUrb.h"

#include "zqcore/core.h"
#include "zqcore/coreallocated.h"

namespace
{

USHORT controlFunction (uint8_t type, uint8_t recipient)
{
    static const USHORT kClass[4] = { URB_FUNCTION_CLASS_DEVICE, URB_FUNCTION_CLASS_INTERFACE, URB_FUNCTION_CLASS_ENDPOINT,
                                      URB_FUNCTION_CLASS_OTHER };
    static const USHORT kVendor[4] = { URB_FUNCTION_VENDOR_DEVICE, URB_FUNCTION_VENDOR_INTERFACE, URB_FUNCTION_VENDOR_ENDPOINT,
                                       URB_FUNCTION_VENDOR_OTHER };
    if (recipient > 3)
        return 0;
    if (type == QVKernelDevice::kRequestClass)
        return kClass[recipient];
    if (type == QVKernelDevice::kRequestVendor)
        return kVendor[recipient];
    return 0;
}

NTSTATUS clearFeatureToDevice (PDEVICE_OBJECT lowerDevice)
{
    URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB)));
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    Core::memZero (urb, sizeof (URB));
    auto& f = urb->UrbControlFeatureRequest;
    f.Hdr.Length = USHORT (sizeof f);
    f.Hdr.Function = URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE;
    f.FeatureSelector = 0;
    f.Index = 0;
    NTSTATUS s = USB::submitUrbAndWait (urb, lowerDevice);
    Core::memFree (urb);
    return s;
}

} // namespace

NTSTATUS QVKernelDevice::deviceRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index,
                                        void* data, ULONG* length, bool maySuspendStreaming, int32_t retries, bool ignoreHardwareFailure)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (retries < 1)
        retries = 1;
    else if (retries > 5)
        retries = 5;
    USHORT function = controlFunction (type, recipient);
    if (!function)
        return STATUS_INVALID_PARAMETER;
    ULONG asked = length ? *length : 0;
    if (asked && !data)
        return STATUS_INVALID_PARAMETER;
    URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB)));
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    // The stream is suspended around the request for the chip family before its 2.0 generation
    // once streaming exists; until then there is nothing to suspend.
    (void) maySuspendStreaming;

    auto& r = urb->UrbControlVendorClassRequest;
    NTSTATUS result = STATUS_UNSUCCESSFUL;
    for (int32_t tries = 0; !NT_SUCCESS (result) && tries <= retries; ++tries)
    {
        if (result == STATUS_DEVICE_NOT_CONNECTED)
        {
            if (m_pcDevice)
                m_pcDevice->onHardwareDeviceFailure (result);
            break;
        }
        if (m_bSurpriseRemovalCalled || m_bRemoving)
            break;
        if (m_pcDevice && m_pcDevice->hasHardwareFailure() && !ignoreHardwareFailure)
            break;
        Core::memZero (urb, sizeof (URB));
        r.Hdr.Length = USHORT (sizeof r);
        r.Hdr.Function = function;
        r.TransferFlags = USBD_SHORT_TRANSFER_OK | (direction & kRequestIn ? USBD_TRANSFER_DIRECTION_IN : 0);
        r.TransferBufferLength = asked;
        r.TransferBuffer = asked ? data : nullptr;
        r.Request = request;
        r.Value = value;
        r.Index = index;
        result = USB::submitUrbAndWait (urb, m_pLowerDriver);
        if (!NT_SUCCESS (result))
        {
            DbgPrint ("   deviceRequest Callresult:%08X iRetry:%d URB-status:%08X\n", unsigned (result), tries, unsigned (r.Hdr.Status));
            if (r.Hdr.Status == USBD_STATUS_HALTED)
                result = clearFeatureToDevice (m_pLowerDriver);
        }
    }
    if (NT_SUCCESS (result) && r.Hdr.Status < 0)
        result = NTSTATUS (r.Hdr.Status);
    if (NT_SUCCESS (result) && r.Hdr.Status == LONG (STATUS_END_OF_FILE))
        result = STATUS_END_OF_FILE;

    if (length)
    {
        if (!NT_SUCCESS (result))
            *length = 0;
        else
        {
            ULONG transferred = r.TransferBufferLength;
            if (transferred > asked)
            {
                DbgPrint ("ALERT: pUrb->UrbControlVendorClassRequest.TransferBufferLength(%d) > uLength(%d)\n", int (transferred),
                          int (asked));
                transferred = asked;
            }
            *length = transferred;
        }
    }
    Core::memFree (urb);

    if (NT_SUCCESS (result) && direction == kRequestOut && type == kRequestVendor && recipient == kToDevice &&
        (request == 'R' || request == 'r') && value == 0 && index == 0 && m_pcDevice && m_pcDevice->identity().isKvbDevice())
        DbgPrint ("RESET REQUEST TO DEVICE - from ASIO\n");
    return result;
}

NTSTATUS QVKernelDevice::readStringDescriptor (uint8_t index, char* buffer)
{
    if (!buffer)
        return STATUS_INVALID_PARAMETER;
    Core::memZero (buffer, 256);
    uint8_t* raw = static_cast<uint8_t*> (Core::memAlloc (516));
    URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB)));
    if (!raw || !urb)
    {
        Core::memFree (raw);
        Core::memFree (urb);
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    Core::memZero (raw, 516);
    Core::memZero (urb, sizeof (URB));
    auto& d = urb->UrbControlDescriptorRequest;
    d.Hdr.Length = USHORT (sizeof d);
    d.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    d.DescriptorType = USB_STRING_DESCRIPTOR_TYPE;
    d.Index = index;
    d.LanguageId = 0x0409;
    d.TransferBuffer = raw;
    d.TransferBufferLength = 514;
    NTSTATUS s = USB::submitUrbAndWait (urb, m_pLowerDriver);
    if (NT_SUCCESS (s))
    {
        // bLength bounds the text, and so does what was transferred.
        uint32_t bytes = raw[0];
        if (bytes > d.TransferBufferLength)
            bytes = d.TransferBufferLength;
        uint32_t chars = bytes >= 2 ? (bytes - 2) / 2 : 0;
        uint32_t out = 0;
        for (uint32_t i = 0; i < chars && out < 255; ++i)
        {
            uint16_t c = uint16_t (raw[2 + 2 * i] | raw[3 + 2 * i] << 8);
            if (c == 0)
                break;
            buffer[out++] = c < 256 ? char (c) : '?';
        }
    }
    Core::memFree (raw);
    Core::memFree (urb);
    return STATUS_SUCCESS;
}

NTSTATUS QVKernelDevice::readConfigurationDescriptor (uint8_t index, uint8_t* buffer, ULONG* length)
{
    URB urb {};
    auto& d = urb.UrbControlDescriptorRequest;
    d.Hdr.Length = USHORT (sizeof d);
    d.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
    d.DescriptorType = USB_CONFIGURATION_DESCRIPTOR_TYPE;
    d.Index = index;
    d.TransferBuffer = buffer;
    d.TransferBufferLength = *length;
    NTSTATUS s = USB::submitUrbAndWait (&urb, m_pLowerDriver);
    *length = NT_SUCCESS (s) ? d.TransferBufferLength : 0;
    return s;
}

NTSTATUS QVKernelDevice::readDescriptors()
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (!m_pcDevice)
        return STATUS_INVALID_DEVICE_STATE;
    QVDevice& device = *m_pcDevice;
    const DeviceDescriptorRecord& descriptor = device.deviceDescriptor();
    readStringDescriptor (descriptor.iManufacturer, device.deviceString (0));
    readStringDescriptor (descriptor.iProduct, device.deviceString (1));
    readStringDescriptor (descriptor.iSerialNumber, device.deviceString (2));

    ULONG size = kFirstConfigurationRead;
    uint8_t* buffer = static_cast<uint8_t*> (Core::memAlloc (QVConfigurationDescriptor::kMaxLength));
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS s = STATUS_SUCCESS;
    for (uint8_t i = 0; i < descriptor.bNumConfigurations; ++i)
    {
        ULONG got = size;
        s = readConfigurationDescriptor (i, buffer, &got);
        if (!NT_SUCCESS (s))
            break;
        uint32_t total = got >= 4 ? uint32_t (buffer[2] | buffer[3] << 8) : got;
        if (total > size)
        {
            // The configuration parser keeps at most 4096 bytes; a longer set is read that far.
            size = total < QVConfigurationDescriptor::kMaxLength ? total : QVConfigurationDescriptor::kMaxLength;
            got = size;
            s = readConfigurationDescriptor (i, buffer, &got);
            if (!NT_SUCCESS (s))
                break;
        }
        device.addConfigurationDescriptor (buffer, got < total ? got : total);
    }
    Core::memFree (buffer);
    if (!NT_SUCCESS (s))
        return s;
    m_bDescriptorsRead = 1;
    return STATUS_SUCCESS;
}

bool QVKernelDevice::setPipeTransferSize (UsbPipe* pipe, uint32_t size)
{
    if (pipe)
        pipe->mMaxPacketSizeCopy = uint16_t (size > 0xFFFF ? 0xFFFF : size);
    return true;
}
