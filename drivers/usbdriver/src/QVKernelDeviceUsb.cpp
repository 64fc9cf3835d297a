// Control requests on the default pipe and the descriptor reads of the kernel device.
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "usbdescriptors.h"

#include "usbdriver/DeviceGroups.h"

#include "usb/SubmitUrb.h"

#include "zqcore/core.h"
#include "zqcore/coreallocated.h"
#include "zqcore/keregistry.h"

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

// Configuration ---------------------------------------------------------------------------------------

NTSTATUS QVKernelDevice::configureDevice (bool forDescriptorUpdate)
{
    if (!m_bDescriptorsRead || !m_pcDevice)
        return STATUS_INVALID_DEVICE_STATE;
    QVDevice& device = *m_pcDevice;
    if (device.hasHardwareFailure() && device.hardwareFailureStatus() == STATUS_DEVICE_NOT_CONNECTED)
        return STATUS_DEVICE_NOT_CONNECTED;
    const UsbDeviceId id = device.identity();
    if (id.isTandemlink2Device())
    {
        // The instrument's channel counts, read once per configuration.
        static const uint8_t kRequests[4][2] = { { 0x11, 1 }, { 0x11, 2 }, { 0x12, 1 }, { 0x12, 2 } };
        for (const auto& r : kRequests)
        {
            uint8_t value = 0;
            ULONG length = 1;
            deviceRequest (kRequestIn, kRequestVendor, kToInterface, r[0], 0, r[1], &value, &length, false, 2);
        }
    }
    if (!device.findInterfacesInConfig())
        return STATUS_INVALID_DEVICE_STATE;

    QVConfigurationDescriptor* configuration = device.configurationAt (device.streamFormat().uConfiguration);
    if (!configuration)
        return STATUS_INVALID_DEVICE_STATE;
    QVInterfaceDescriptor* roles[4] = { device.m_pcOutInterface, device.m_pcInInterface, device.mStatusInterface, device.mVendorInterface };
    ConfigurationListEntry list[kMaxConfigurationList];
    int32_t count = 0;
    auto listed = [&] (QVInterfaceDescriptor* i)
    {
        for (int32_t k = 0; k < count; ++k)
            if (list[k].interface == i)
                return true;
        return false;
    };
    for (int32_t i = 0; i < configuration->interfaceCount() && count < kMaxConfigurationList - 4; ++i)
    {
        QVInterfaceDescriptor* interface = configuration->interfaceAt (i);
        if (!interface || interface->isCleared())
            continue;
        bool isRole = false;
        for (QVInterfaceDescriptor* role : roles)
            if (role && role->interfaceNumber() == interface->interfaceNumber())
                isRole = true;
        if (!isRole && !listed (interface))
            list[count++] = { interface, false };
    }
    // An interface runs one alternate: a role on an interface an earlier role holds (the vendor
    // interface on the audio output's interface 0) shares that alternate.
    auto numberListed = [&] (const QVInterfaceDescriptor* i)
    {
        for (int32_t k = 0; k < count; ++k)
            if (list[k].current && list[k].interface->interfaceNumber() == i->interfaceNumber())
                return true;
        return false;
    };
    for (QVInterfaceDescriptor* role : roles)
        if (role && !listed (role) && !numberListed (role) && count < kMaxConfigurationList)
            list[count++] = { role, true };

    NTSTATUS s = selectConfiguration (configuration, list, count);
    DeviceQuirks& quirks = device.quirks();
    if (quirks.configDelayMs)
    {
        threadSleep (quirks.configDelayMs > 2000 ? 2000 : quirks.configDelayMs);
        quirks.configDelayMs = 0;
    }
    if (quirks.postConfigDelayMs)
        threadSleep (quirks.postConfigDelayMs > 2000 ? 2000 : quirks.postConfigDelayMs);
    if (!NT_SUCCESS (s))
        DbgPrint ("USB: Configuration failed %08X\n", unsigned (s));
    else
    {
        threadSleep (50);
        if (forDescriptorUpdate)
            DbgPrint ("QVKernelDevice::configureDevice for descriptor update\n");
        else if (m_pLowerDriver)
            device.configure (CCHAR (m_pLowerDriver->StackSize + 1));
        if (!forDescriptorUpdate)
        {
            fillMidiHandleTable();
            notifyMidi (2);
        }
    }
    return s;
}

NTSTATUS QVKernelDevice::selectConfiguration (QVConfigurationDescriptor* configuration, const ConfigurationListEntry* list, int32_t count)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (!m_pcDevice || !configuration || !configuration->header())
        return STATUS_INVALID_PARAMETER;
    QVDevice& device = *m_pcDevice;
    if (device.hasHardwareFailure())
    {
        DbgPrint ("QVKernelDevice::selectConfiguration - STATUS_INVALID_DEVICE_STATE\n");
        return STATUS_INVALID_DEVICE_STATE;
    }
    device.mpSelectedConfiguration = nullptr;
    device.m_pcInInterface = device.m_pcOutInterface = device.mStatusInterface = nullptr;
    device.clearPipes();
    // The role interfaces come back from the list below.
    QVInterfaceDescriptor* currentRoles[kMaxConfigurationList] = {};
    QVInterfaceDescriptor* listedInterfaces[kMaxConfigurationList] = {};

    if (count > kMaxConfigurationList)
        count = kMaxConfigurationList;
    auto* config = reinterpret_cast<const USB_CONFIGURATION_DESCRIPTOR*> (configuration->header());
    const size_t length = size_t (configuration->length());
    USBD_INTERFACE_LIST_ENTRY entries[kMaxConfigurationList + 1] = {};
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        QVInterfaceDescriptor* interface = list[i].interface;
        if (!interface)
            continue;
        const USB_INTERFACE_DESCRIPTOR* d =
            usb::findInterface (config, length, config, interface->interfaceNumber(), interface->alternateSetting(), -1);
        if (!d)
            continue;
        entries[used].InterfaceDescriptor = const_cast<USB_INTERFACE_DESCRIPTOR*> (d);
        currentRoles[used] = list[i].current ? interface : nullptr;
        listedInterfaces[used] = interface;
        ++used;
    }
    USHORT size = 0;
    PURB urb = usb::createConfigurationRequest (config, entries, &size);
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS s = USB::submitUrbAndWait (urb, m_pLowerDriver);
    USBD_STATUS usbd = urb->UrbHeader.Status;
    registrySetLong (serviceKeyPath(), u"LAST_CONFIG_RESULT", int32_t (s));
    registrySetLong (serviceKeyPath(), u"LAST_CONFIG_RESULT_USBD", int32_t (usbd));
    if (!NT_SUCCESS (s))
    {
        DbgPrint ("Select configuration failed - ntStatus:%08X USBDStatus:%08X\n", unsigned (s), unsigned (usbd));
        device.settings().setDefaults();
        device.findInterfacesInConfig();
    }
    else
    {
        configuration->mConfigurationHandle = urb->UrbSelectConfiguration.ConfigurationHandle;
        device.mpSelectedConfiguration = configuration;
        for (int32_t i = 0; i < used; ++i)
        {
            USBD_INTERFACE_INFORMATION* info = entries[i].Interface;
            QVInterfaceDescriptor* interface = listedInterfaces[i];
            if (!info)
            {
                s = STATUS_INVALID_PARAMETER;
                continue;
            }
            if (QVInterfaceDescriptor* current = currentRoles[i])
            {
                if (current->findIsocInPipe())
                    device.m_pcInInterface = current;
                else if (current->findIsocOutPipe())
                    device.m_pcOutInterface = current;
                else if (current->isHid())
                    device.mStatusInterface = current;
            }
            interface->mInterfaceHandle = info->InterfaceHandle;
            for (ULONG p = 0; p < info->NumberOfPipes; ++p)
                if (UsbPipe* pipe = interface->findPipeByAddress (info->Pipes[p].EndpointAddress))
                    pipe->mPipeHandle = info->Pipes[p].PipeHandle;
        }
        if (device.m_pcInInterface)
            device.m_pcInPipeIsoc = device.m_pcInInterface->findIsocInPipe();
        if (device.m_pcOutInterface)
            device.m_pcOutPipe = device.m_pcOutInterface->findIsocOutPipe();

        // Interfaces that carry their audio over interrupt endpoints, at their listed alternates.
        auto listedAlternate = [&] (uint8_t number) -> QVInterfaceDescriptor*
        {
            for (int32_t i = 0; i < used; ++i)
                if (listedInterfaces[i]->interfaceNumber() == number)
                    return listedInterfaces[i];
            return nullptr;
        };
        const UsbDeviceId id = device.identity();
        if (id.usesHighSpeedInterfacePair (device.isUsb2Device() ? 1 : 0))
        {
            QVInterfaceDescriptor* out = configuration->findInterface (0);
            QVInterfaceDescriptor* in = configuration->findInterface (1);
            device.m_pcOutInterface = out ? out->findAlternate (1) : nullptr;
            device.m_pcInInterface = in ? in->findAlternate (1) : nullptr;
            device.m_pcInPipeIsoc = device.m_pcOutPipe = nullptr;
            if (device.m_pcOutInterface)
                device.m_pcOutPipe = device.m_pcOutInterface->findIsocOutPipe();
            if (device.m_pcInInterface)
            {
                device.mFeedbackPipe = device.m_pcInInterface->findIsocInPipe();
                device.mBulkInPipe = device.m_pcInInterface->findBulkInPipe();
                if (!device.mBulkInPipe)
                    device.mBulkInPipe = device.m_pcInInterface->findInterruptInPipe();
            }
        }
        if (id.usesHighSpeedInterruptAudio (device.isUsb2Device() ? 1 : 0))
        {
            DbgPrint ("m_pcDevice->isDurnavelBulkDevice()\n");
            QVInterfaceDescriptor* out = configuration->findInterface (0);
            QVInterfaceDescriptor* in = configuration->findInterface (1);
            out = out ? out->findAlternate (1) : nullptr;
            in = in ? in->findAlternate (1) : nullptr;
            if (out)
            {
                device.m_pcOutInterface = out;
                device.m_pcBulkOutPipe = out->findBulkOutPipe (0);
                UsbPipe* keepAlive = out->findPipeByAddress (4);
                device.m_pcOutPipeKeepAlive = keepAlive && keepAlive->type() == UsbPipe::kIsochronous ? keepAlive : nullptr;
                // This product sends its output over a 512-byte interrupt endpoint beside the bulk one.
                UsbPipe* interruptOut = id.is (UsbDeviceGroups::kInterruptOut512If) ? out->findInterruptOutPipe() : nullptr;
                if (interruptOut && interruptOut->maxPacketSize() == 512)
                {
                    DbgPrint ("IntEP found IF:%d alt:%d epAddr:%d id:%d maxpacket:%d\n", int (out->interfaceNumber()),
                              int (out->alternateSetting()), int (interruptOut->endpointAddress()), int (interruptOut->endpointNumber()),
                              int (interruptOut->maxPacketSize()));
                    device.m_pcBulkOutPipe = nullptr;
                }
            }
            DbgPrint ("m_pcDevice->m_pcBulkOutPipe:%p\n", static_cast<void*> (device.m_pcBulkOutPipe));
            DbgPrint ("m_pcDevice->m_pcOutPipeKeepAlive:%p\n", static_cast<void*> (device.m_pcOutPipeKeepAlive));
            // Without a bulk endpoint a direction runs over the interface's interrupt endpoint.
            if (out && !device.m_pcBulkOutPipe && !device.m_pcOutPipe)
            {
                device.mInterruptAudioOutPipe = out->findInterruptOutPipe();
                DbgPrint ("m_pcDevice->mInterruptAudioOut.mpPipe:%p\n", static_cast<void*> (device.mInterruptAudioOutPipe));
            }
            if (in)
            {
                device.m_pcInInterface = in;
                device.mBulkInPipe = in->findBulkInPipe();
                if (!device.mBulkInPipe && !device.m_pcInPipeIsoc)
                {
                    device.mInterruptAudioInPipe = in->findInterruptInPipe();
                    DbgPrint ("m_pcDevice->mInterruptAudioIn.mpPipe:%p\n", static_cast<void*> (device.mInterruptAudioInPipe));
                }
            }
        }
        const bool interruptChipFamily = id.isKvb20IntOnlyDevice() || (id.isKvb20IntDevice() && device.settings().mStreamingMode == 1);
        if (id.isTandemlink2Device() || interruptChipFamily)
        {
            device.m_pcInInterface = listedAlternate (id.isTandemlink2Device() ? 1 : 2);
            device.m_pcOutInterface = listedAlternate (id.isTandemlink2Device() ? 2 : 1);
            if (device.m_pcOutInterface)
                device.mInterruptAudioOutPipe = device.m_pcOutInterface->findInterruptOutPipe();
            if (device.m_pcInInterface)
                device.mInterruptAudioInPipe = device.m_pcInInterface->findInterruptInPipe();
        }
        device.asyncPort().assignEndpoints (id, configuration);
        device.mAj.setGroups (device.ajGroups());
        device.mAj.assignPipes (m_pLowerDriver, device.m_pcOutInterface, device.mVendorInterface);
        DbgPrint (device.settings().mStreamingMode == 1 ? "%s StreamingMode Int detected\n" : "%s StreamingMode Isoc detected\n",
                  "QVKernelDevice::selectConfiguration");
    }
    ExFreePool (urb);
    return s;
}

void QVKernelDevice::unconfigureDevice()
{
    notifyMidi (3);
    if (m_pcDevice)
        m_pcDevice->clearPipes();
    Core::memZero (mHandleTable, sizeof mHandleTable);
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return;
    URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB_SELECT_CONFIGURATION)));
    if (!urb)
        return;
    Core::memZero (urb, sizeof (URB_SELECT_CONFIGURATION));
    urb->UrbHeader.Length = USHORT (sizeof (URB_SELECT_CONFIGURATION));
    urb->UrbHeader.Function = URB_FUNCTION_SELECT_CONFIGURATION;
    if (!(mFirmwareUpdaterOpen && m_pcDevice && !m_pcDevice->mpSelectedConfiguration))
        USB::submitUrbAndWait (urb, m_pLowerDriver);
    if (m_pcDevice)
        m_pcDevice->mpSelectedConfiguration = nullptr;
    Core::memFree (urb);
}

// Pipes, port and rate ------------------------------------------------------------------------------

NTSTATUS QVKernelDevice::abortPipe (UsbPipe* pipe)
{
    if (!pipe || !pipe->mPipeHandle)
        return STATUS_SUCCESS;
    URB* urb = static_cast<URB*> (Core::memAlloc (sizeof (URB_PIPE_REQUEST)));
    if (!urb)
        return STATUS_INSUFFICIENT_RESOURCES;
    Core::memZero (urb, sizeof (URB_PIPE_REQUEST));
    urb->UrbPipeRequest.Hdr.Length = USHORT (sizeof (URB_PIPE_REQUEST));
    urb->UrbPipeRequest.Hdr.Function = URB_FUNCTION_ABORT_PIPE;
    urb->UrbPipeRequest.PipeHandle = pipe->mPipeHandle;
    NTSTATUS s = USB::submitUrbAndWait (urb, m_pLowerDriver);
    Core::memFree (urb);
    return s;
}

NTSTATUS QVKernelDevice::abortPipes()
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (!m_pcDevice)
        return STATUS_SUCCESS;
    QVDevice& d = *m_pcDevice;
    d.stopStream ("QVKernelDevice::abortPipes");
    UsbPipe* const pipes[] = { d.mFeedbackPipe,         d.m_pcOutPipeKeepAlive,   d.m_pcInPipeIsoc, d.m_pcOutPipe,
                               d.mInterruptAudioInPipe, d.mInterruptAudioOutPipe, d.mBulkInPipe,    d.m_pcBulkOutPipe };
    NTSTATUS s = STATUS_SUCCESS;
    for (UsbPipe* pipe : pipes)
        s = abortPipe (pipe);
    return s;
}

NTSTATUS QVKernelDevice::portRequest (ULONG code, ULONG* flags)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return STATUS_INVALID_LEVEL;
    if (!m_pLowerDriver)
        return STATUS_INVALID_DEVICE_STATE;
    KEVENT done;
    KeInitializeEvent (&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK iosb {};
    PIRP irp = IoBuildDeviceIoControlRequest (code, m_pLowerDriver, nullptr, 0, nullptr, 0, TRUE, &done, &iosb);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    IoGetNextIrpStackLocation (irp)->Parameters.Others.Argument1 = flags;
    NTSTATUS s = IoCallDriver (m_pLowerDriver, irp);
    if (s == STATUS_PENDING)
    {
        KeWaitForSingleObject (&done, Executive, KernelMode, FALSE, nullptr);
        s = iosb.Status;
    }
    return s;
}

NTSTATUS QVKernelDevice::getPortStatus (ULONG* flags)
{
    if (!flags)
        return STATUS_INVALID_PARAMETER;
    *flags = 0;
    return portRequest (IOCTL_INTERNAL_USB_GET_PORT_STATUS, flags);
}

NTSTATUS QVKernelDevice::resetPort() { return portRequest (IOCTL_INTERNAL_USB_RESET_PORT, nullptr); }

NTSTATUS QVKernelDevice::resetAndConfigure()
{
    ULONG flags = 0;
    NTSTATUS s = getPortStatus (&flags);
    if (NT_SUCCESS (s) && (flags & USBD_PORT_ENABLED) && (flags & USBD_PORT_CONNECTED))
    {
        resetPort();
        threadSleep (20);
        getPortStatus (&flags);
    }
    threadSleep (20);
    unconfigureDevice();
    getPortStatus (&flags);
    return configureDevice (false);
}

namespace
{
UsbPipe* firstPipe (UsbPipe* a, UsbPipe* b, UsbPipe* c) { return a ? a : b ? b : c; }
} // namespace

bool QVKernelDevice::setSampleFrequency (UsbPipe* isocPipe, UsbPipe* bulkPipe, UsbPipe* interruptPipe, uint32_t rate)
{
    UsbPipe* pipe = firstPipe (isocPipe, bulkPipe, interruptPipe);
    if (!pipe || !pipe->mPipeHandle || !m_pcDevice)
        return false;
    const UsbDeviceId id = m_pcDevice->identity();
    // The link instruments run at 48000 Hz and take no rate request.
    if (id.isTandemlinkDevice())
        return rate == 48000;
    uint8_t data[4] = { uint8_t (rate), uint8_t (rate >> 8), uint8_t (rate >> 16), uint8_t (rate >> 24) };
    const uint32_t clock = m_pcDevice->quirks().clockSourceId;
    ULONG length = clock ? 4 : 3;
    NTSTATUS s =
        clock ? deviceRequest (kRequestOut, kRequestClass, kToInterface, 0x01, 0x0100, uint16_t (clock << 8), data, &length, false, 5)
              : deviceRequest (kRequestOut, kRequestClass, kToEndpoint, 0x01, 0x0100, pipe->endpointAddress(), data, &length, false, 5);
    if (!NT_SUCCESS (s) && clock)
        DbgPrint ("QVKernelDevice::setSampleFrequency set frequency returns:%08X\n", unsigned (s));
    return NT_SUCCESS (s);
}

uint32_t QVKernelDevice::readClockFrequency (UsbPipe* isocPipe, UsbPipe* bulkPipe, UsbPipe* interruptPipe)
{
    if (!m_pcDevice)
        return 0;
    if (m_pcDevice->quirks().generation > 0)
        return 48000;
    UsbPipe* pipe = isocPipe ? isocPipe : bulkPipe;
    if (!pipe && interruptPipe)
    {
        DbgPrint ("QVKernelDevice::readClockFrequency try interrupt pipe:%p\n", static_cast<void*> (interruptPipe));
        pipe = interruptPipe;
    }
    if (!pipe || !pipe->mPipeHandle)
        return 0;
    uint8_t data[4] = {};
    const uint32_t clock = m_pcDevice->quirks().clockSourceId;
    ULONG length = clock ? 4 : 3;
    NTSTATUS s;
    if (clock)
    {
        DbgPrint ("calling xmos get frequency\n");
        s = deviceRequest (kRequestIn, kRequestClass, kToInterface, 0x81, 0x0100, uint16_t (clock << 8), data, &length, false, 5);
        DbgPrint ("QVKernelDevice::readClockFrequency xmos get frequency returns:%08X\n", unsigned (s));
    }
    else
        s = deviceRequest (kRequestIn, kRequestClass, kToEndpoint, 0x81, 0x0100, pipe->endpointAddress(), data, &length, false, 5);
    uint32_t rate = uint32_t (data[0] | data[1] << 8 | data[2] << 16 | uint32_t (data[3]) << 24);
    DbgPrint ("deviceRequest returned %08X freq:%d\n", unsigned (s), int (rate));
    if (!NT_SUCCESS (s))
        return 0;
    // Answers that lost their top byte.
    if (rate == 0x7700)
        return 96000;
    if (rate == 0x5888)
        return 88200;
    return rate;
}

void QVKernelDevice::selectInterface (bool withAlternate, QVInterfaceDescriptor* interface, UsbPipe* pipe)
{
    if (interface)
    {
        ULONG none = 0;
        deviceRequest (kRequestOut, 0, kToInterface, 11, withAlternate ? interface->alternateSetting() : 0, interface->interfaceNumber(),
                       nullptr, &none, false, 5);
    }
    if (!pipe)
        return;
    if (withAlternate && m_pcDevice)
        m_pcDevice->preparePipeForRate (pipe, 0);
    else
        setPipeTransferSize (pipe, 0);
}
