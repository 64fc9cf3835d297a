// The device-control interface of the kernel device: per code the buffer and size checks, the handle
// it needs, the accept test, then the operation.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"
#include "QvDriverSM.h"

#include "DispatchData.h"
#include "usbdriver/AsyncPortSM.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"
#include "zqcore/core.h"

#include <algorithm>
#include <cstring>

namespace
{
enum class Data : uint8_t
{
    none,
    out,    // the driver writes the system buffer
    inOut,  // the record comes in and goes out in the system buffer
    caller, // the record is read from the caller's output buffer
};
enum class Size : uint8_t
{
    exact,
    any,
    atLeast,
};
enum class Needs : uint8_t
{
    no,
    always,
    toRegister, // 57, 58: only when both handles are given
    toAttach,   // 12: only for an attach
};
enum class FileNeed : uint8_t
{
    none,
    driverFile,
    anyFile,
};

struct Row
{
    uint32_t n;
    Data data;
    Size size;
    uint32_t bytes;
    FileNeed file;
    Needs accept;
    const char* alert; // the name the refusal logs
    bool sizeParam3;   // a failed size check answers STATUS_INVALID_PARAMETER_3
};

// clang-format off
constexpr Row kRows[] = {
    { 0, Data::out, Size::any, 0, FileNeed::none, Needs::no, nullptr, true },
    { 1, Data::out, Size::any, 0, FileNeed::none, Needs::no, nullptr, true },
    { 2, Data::inOut, Size::atLeast, 8, FileNeed::none, Needs::always, "QVIOCTL_STD_VENDOR_REQUEST", true },
    { 3, Data::out, Size::exact, 33048, FileNeed::none, Needs::no, nullptr, true },
    { 4, Data::caller, Size::exact, 24, FileNeed::driverFile, Needs::always, "QVIOCTL_GENERIC_REQUEST", false },
    { 5, Data::out, Size::exact, 72, FileNeed::none, Needs::no, nullptr, true },
    { 7, Data::none, Size::any, 0, FileNeed::none, Needs::always, "QVIOCTL_CYCLE_PORT", false },
    { 9, Data::caller, Size::exact, 24, FileNeed::none, Needs::always, "QVIOCTL_SET_CHANNELS", false },
    { 10, Data::out, Size::exact, 1376, FileNeed::none, Needs::always, "QVIOCTL_READ_MIXER_DATA", false },
    { 11, Data::inOut, Size::exact, 1376, FileNeed::none, Needs::always, "QVIOCTL_WRITE_MIXER_DATA", false },
    { 12, Data::caller, Size::exact, 12, FileNeed::anyFile, Needs::toAttach, "QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT (attach)", false },
    { 13, Data::inOut, Size::exact, 20, FileNeed::none, Needs::always, "QVIOCTL_VENDOR_ASYNC_OPEN_", false },
    { 14, Data::out, Size::exact, 8, FileNeed::anyFile, Needs::no, nullptr, false },
    { 15, Data::out, Size::exact, 4, FileNeed::none, Needs::no, nullptr, false },
    { 19, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_READ_INTERFACE_VERSION", false },
    { 20, Data::none, Size::any, 0, FileNeed::none, Needs::always, "QVIOCTL_VENDOR_ASYNC_TRIGGER_OUT", false },
    { 21, Data::none, Size::any, 0, FileNeed::none, Needs::always, "QVIOCTL_VENDOR_ASYNC_TRIGGER_IN", false },
    { 25, Data::caller, Size::exact, 3844, FileNeed::none, Needs::always, "QVIOCTL_SET_DEVICE_CONTROLS", false },
    { 26, Data::out, Size::exact, 3844, FileNeed::none, Needs::always, "QVIOCTL_GET_DEVICE_CONTROLS", false },
    { 28, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_SETUSB2HUBCONNECTED", false },
    { 37, Data::none, Size::any, 0, FileNeed::none, Needs::always, "QVIOCTL_PREPARE_FWUPDATE_FIRMWARE", false },
    { 38, Data::out, Size::exact, 16, FileNeed::none, Needs::no, nullptr, false },
    { 39, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_GET_IS_USB2_DEVICE", false },
    { 40, Data::none, Size::any, 0, FileNeed::none, Needs::always, "QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR", false },
    { 41, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_READ_DRIVER_VERSION", false },
    { 44, Data::caller, Size::exact, 4, FileNeed::anyFile, Needs::always, "QVIOCTL_SET_CLIENT_PID", false },
    { 45, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID", false },
    { 46, Data::out, Size::exact, 4, FileNeed::none, Needs::always, "QVIOCTL_COUNT_CLIENTS", false },
    { 47, Data::out, Size::exact, 8, FileNeed::none, Needs::always, "QVIOCTL_HID_GET", false },
    { 48, Data::caller, Size::atLeast, 1, FileNeed::none, Needs::always, "QVIOCTL_SEND_CPORT", false },
    { 49, Data::caller, Size::atLeast, 1, FileNeed::none, Needs::always, "QVIOCTL_WRITE_AJDATA", false },
    { 50, Data::out, Size::atLeast, 1, FileNeed::none, Needs::always, "QVIOCTL_READ_AJDATA", false },
    { 51, Data::out, Size::exact, 64, FileNeed::none, Needs::always, "QVIOCTL_READ_LEVELINFO", false },
    { 52, Data::inOut, Size::exact, 260, FileNeed::none, Needs::always, "QVIOCTL_DISPATCH", false },
    { 53, Data::inOut, Size::exact, 260, FileNeed::none, Needs::always, "QVIOCTL_DISPATCH_STREAMING", false },
    { 56, Data::none, Size::any, 0, FileNeed::none, Needs::no, nullptr, false },
    { 57, Data::caller, Size::exact, 16, FileNeed::anyFile, Needs::toRegister, "QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO", false },
    { 58, Data::caller, Size::exact, 16, FileNeed::anyFile, Needs::toRegister, "QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION", false },
    { 59, Data::none, Size::any, 0, FileNeed::anyFile, Needs::always, "QVIOCTL_LEVELINFOEX_ATTACH", false },
    { 60, Data::none, Size::any, 0, FileNeed::anyFile, Needs::no, nullptr, false },
    { 61, Data::out, Size::exact, 256, FileNeed::none, Needs::always, "QVIOCTL_LEVELINFOEX_READ", false },
    { 62, Data::out, Size::exact, 320, FileNeed::none, Needs::always, "QVIOCTL_READ_LEVELINFO_EXTENDED1", false },
    { 63, Data::caller, Size::exact, 4100, FileNeed::none, Needs::always, "QVIOCTL_WRITE_UC3_USER_FLASH_UC3", false },
    { 64, Data::caller, Size::exact, 4100, FileNeed::none, Needs::always, "QVIOCTL_READ_UC3_USER_FLASH_UC3", false },
};
// clang-format on

const Row* rowOf (ULONG code)
{
    if (code < 0x220000u || code > 0x220100u || (code & 3u))
        return nullptr;
    const uint32_t n = (code - 0x220000u) / 4;
    for (const Row& r : kRows)
        if (r.n == n)
            return &r;
    return nullptr;
}

// Copies between a record and the caller's output buffer: probed in the caller's mode for the
// direction asked and reached through its system address (a user address is the client's, not ours).
NTSTATUS copyCallerBuffer (PIRP irp, void* userBuffer, ULONG length, void* record, bool toCaller)
{
    if (!userBuffer || !length)
        return STATUS_INVALID_PARAMETER;
    if (irp->RequestorMode == KernelMode)
    {
        std::memcpy (toCaller ? userBuffer : record, toCaller ? record : userBuffer, length);
        return STATUS_SUCCESS;
    }
    PMDL mdl = IoAllocateMdl (userBuffer, length, FALSE, FALSE, nullptr);
    if (!mdl)
        return STATUS_INSUFFICIENT_RESOURCES;
    NTSTATUS status = STATUS_SUCCESS;
    try
    {
        MmProbeAndLockPages (mdl, UserMode, toCaller ? IoWriteAccess : IoReadAccess);
        if (void* at = MmGetSystemAddressForMdlSafe (mdl, NormalPagePriority))
            std::memcpy (toCaller ? at : record, toCaller ? record : at, length);
        else
            status = STATUS_INSUFFICIENT_RESOURCES;
        MmUnlockPages (mdl);
    }
    catch (const kernel::NtException& e)
    {
        status = e.status;
    }
    IoFreeMdl (mdl);
    return status;
}

NTSTATUS readCallerBuffer (PIRP irp, void* userBuffer, ULONG length, void* into)
{
    return copyCallerBuffer (irp, userBuffer, length, into, false);
}

NTSTATUS writeCallerBuffer (PIRP irp, void* userBuffer, ULONG length, const void* from)
{
    return copyCallerBuffer (irp, userBuffer, length, const_cast<void*> (from), true);
}

void putU32 (void* buffer, uint32_t value) { std::memcpy (buffer, &value, 4); }
} // namespace

NTSTATUS QVKernelDevice::onDeviceControl (DispatchData* data)
{
    PIRP irp = data->mpIrp;
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = 0;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    const ULONG outLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    void* system = irp->AssociatedIrp.SystemBuffer;
    void* user = irp->UserBuffer;
    const bool accept = canAcceptIoRequests();
    auto* file = stack->FileObject ? static_cast<KeFile*> (stack->FileObject->FsContext) : nullptr;

    const Row* row = rowOf (code);
    if (!row)
        return STATUS_INVALID_PARAMETER;
    const uint32_t n = row->n;

    bool sizeOk = true;
    if (row->data != Data::none)
    {
        const bool present = row->data == Data::caller ? user != nullptr : system != nullptr;
        switch (row->size)
        {
            case Size::exact: sizeOk = present && outLength == row->bytes; break;
            case Size::atLeast: sizeOk = present && outLength >= row->bytes; break;
            case Size::any: sizeOk = present && outLength > 0; break;
        }
        // The record of a caller's-buffer code is answered through the system buffer as well.
        if (sizeOk && row->data == Data::caller && (n == 4) && !system)
            sizeOk = false;
    }
    if (!sizeOk)
    {
        if (n == 2)
            DbgPrint ("Error: sQVIOCTL_STD_VENDOR_REQUEST STATUS_INVALID_PARAMETER_3 uBufferLength:%d "
                      "VENDOR_OR_CLASS_REQUEST:%d\n",
                      int (outLength), 8);
        else if (n == 10 || n == 11)
            DbgPrint ("%s size mismatch given:%d expected:%d\n", row->alert, int (outLength), 1376);
        else if (n == 52)
            DbgPrint ("QVIOCTL_DISPATCH size mismatch. expected:%d given:%d\n", 260, int (outLength));
        else if (n == 53)
            DbgPrint ("QVIOCTL_DISPATCH_STREAMING size mismatch. expected:%d given:%d\n", 260, int (outLength));
        return row->sizeParam3 ? STATUS_INVALID_PARAMETER_3 : STATUS_INVALID_PARAMETER;
    }

    // Records read from the caller's buffer before the accept test, which some codes apply to one use.
    uint8_t record[24] = {};
    if (row->data == Data::caller && outLength <= sizeof record)
    {
        const NTSTATUS s = readCallerBuffer (irp, user, outLength, record);
        if (!NT_SUCCESS (s))
            return s;
    }

    bool needsAccept = row->accept == Needs::always;
    if (row->accept == Needs::toRegister)
    {
        QvThreadRegistration r;
        std::memcpy (&r, record, sizeof r);
        needsAccept = r.mThread != 0 && r.mEvent != 0;
    }
    else if (row->accept == Needs::toAttach)
        needsAccept = record[0] != 0;
    if (needsAccept && !accept)
    {
        DbgPrint ("ALERT %s Cannot accept request :%08X", row->alert, unsigned (n));
        return STATUS_INVALID_DEVICE_STATE;
    }

    if (row->file == FileNeed::anyFile && !file)
        return STATUS_INVALID_PARAMETER;
    if (!m_pcDevice && n != 19 && n != 41 && n != 56)
        return STATUS_NO_SUCH_DEVICE;

    switch (n)
    {
        case 0:
        case 1:
        {
            std::memset (system, 0, outLength);
            const char* text = m_pcDevice->deviceString (int32_t (n));
            const size_t length = strnlen (text, 255);
            const ULONG information = length + 1 <= outLength ? ULONG (length + 1) : outLength;
            std::memcpy (system, text, std::min<size_t> (information, length));
            static_cast<char*> (system)[information - 1] = 0;
            irp->IoStatus.Information = information;
            return STATUS_SUCCESS;
        }
        case 2:
        {
            auto* bytes = static_cast<uint8_t*> (system);
            const uint8_t requestType = bytes[0];
            uint16_t value, index;
            std::memcpy (&value, bytes + 2, 2);
            std::memcpy (&index, bytes + 4, 2);
            ULONG length = outLength - 8;
            const NTSTATUS s = deviceRequest (requestType & 0x80, requestType & 0x60, requestType & 0x1F, bytes[1], value, index, bytes + 8,
                                              &length, true, 5);
            if (!NT_SUCCESS (s))
            {
                DbgPrint ("QVIOCTL_STD_VENDOR_REQUEST deviceRequest returned:%08X\n", unsigned (s));
                return s;
            }
            if (requestType & 0x80)
            {
                ULONG_PTR information = ULONG_PTR (length) + 8;
                if (information > outLength)
                {
                    DbgPrint ("pIrp->IoStatus.Information > uBufferLength uUserLength:%08X uBufferLength:%08X "
                              "sizeof(VENDOR_OR_CLASS_REQUEST):%08X\n",
                              unsigned (length), unsigned (outLength), 8u);
                    information = outLength;
                }
                irp->IoStatus.Information = information;
            }
            return s;
        }
        case 7:
        {
            // The bus enumerates the device afresh: this kernel device is removed, a new one arrives.
            DbgPrint ("ENTER QVIOCTL_CYCLE_PORT\n");
            m_pcDevice->stopStream ("QVIOCTL_CYCLE_PORT");
            unconfigureDevice();
            const NTSTATUS s = cyclePort();
            DbgPrint ("LEAVE QVIOCTL_CYCLE_PORT\n");
            return s;
        }
        case 3:
        {
            auto* record3 = static_cast<DeviceDataRecord*> (system);
            m_pcDevice->getDeviceData (*record3);
            irp->IoStatus.Information = sizeof (DeviceDataRecord);
            return STATUS_SUCCESS;
        }
        case 4: return onGenericRequest (file, record, system, irp);
        case 5:
        {
            StreamSettings state {};
            m_pcDevice->readStreamState (state);
            std::memcpy (system, &state, sizeof state);
            irp->IoStatus.Information = sizeof state;
            return STATUS_SUCCESS;
        }
        case 12:
        {
            // Attach or detach the client file's 2 MB block.
            QVDeviceFile* client = file->mpDeviceFile;
            if (!client)
                return STATUS_INVALID_PARAMETER;
            StreamInfoRecord r;
            std::memcpy (&r, record, sizeof r);
            if (r.mAttach)
                return client->startStreaming (reinterpret_cast<void*> (uintptr_t (r.mAddress)), XSharedMemory::kBytes, irp->RequestorMode);
            client->detach();
            return STATUS_SUCCESS;
        }
        case 44:
        {
            if (!file->mpDeviceFile)
                return STATUS_INVALID_PARAMETER;
            std::memcpy (&file->mpDeviceFile->mClientPid, record, 4);
            return STATUS_SUCCESS;
        }
        case 45:
            putU32 (system, uint32_t (m_pcDevice->countOtherClientsWithPid (file ? file->mpDeviceFile : nullptr)));
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 46:
            putU32 (system, uint32_t (m_pcDevice->fileCount()));
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 9:
        {
            StreamFormat format;
            std::memcpy (&format, record, sizeof format);
            m_pcDevice->setChannels (format);
            return STATUS_SUCCESS;
        }
        case 25:
        {
            auto* controls = static_cast<uint8_t*> (Core::memAlloc (DeviceControlsLayout::kSize));
            if (!controls)
                return STATUS_INSUFFICIENT_RESOURCES;
            NTSTATUS s = readCallerBuffer (irp, user, DeviceControlsLayout::kSize, controls);
            if (NT_SUCCESS (s))
            {
                m_pcDevice->setSelectors (controls);
                // The restart answer reaches the caller in its record.
                s = writeCallerBuffer (irp, user, DeviceControlsLayout::kSize, controls);
            }
            Core::memFree (controls);
            return s;
        }
        case 26:
            m_pcDevice->getDeviceControls (*static_cast<uint8_t (*)[DeviceControlsLayout::kSize]> (system));
            irp->IoStatus.Information = DeviceControlsLayout::kSize;
            return STATUS_SUCCESS;
        case 52:
        case 53:
        {
            auto* r = static_cast<DispatchRecord*> (system);
            const NTSTATUS s =
                n == 52 ? m_pcDevice->onDispatch (*r) : m_pcDevice->dispatchStreaming (file ? file->mpDeviceFile : nullptr, *r);
            irp->IoStatus.Information = NT_SUCCESS (s) ? kDispatchBlockSize : 0;
            return s;
        }
        case 10:
            m_pcDevice->readMixerEffects (*static_cast<MixerModelRecord*> (system));
            irp->IoStatus.Information = sizeof (MixerModelRecord);
            return STATUS_SUCCESS;
        case 11:
            m_pcDevice->writeMixerEffects (*static_cast<MixerModelRecord*> (system));
            irp->IoStatus.Information = sizeof (MixerModelRecord);
            return STATUS_SUCCESS;
        case 63:
        case 64:
        {
            if (!system)
                return STATUS_INVALID_PARAMETER;
            const NTSTATUS s = readCallerBuffer (irp, user, sizeof (UserFlashRecord), system);
            if (!NT_SUCCESS (s))
                return s;
            auto* flash = static_cast<UserFlashRecord*> (system);
            const bool ok = n == 63 ? m_pcDevice->writeUC3UserFlash (flash) : m_pcDevice->readUC3UserFlash (flash);
            irp->IoStatus.Information = sizeof (UserFlashRecord);
            if (ok)
                return STATUS_SUCCESS;
            // A failed flash operation is reported as such; the record still reaches the caller, whose
            // buffer a failed request is not copied back to.
            const NTSTATUS w = writeCallerBuffer (irp, user, sizeof (UserFlashRecord), flash);
            return NT_SUCCESS (w) ? STATUS_UNSUCCESSFUL : w;
        }
        case 13:
        {
            DbgPrint ("QVIOCTL_VENDOR_ASYNC_OPEN pInputBuffer:%p uInputBufferLength:%d pBuffer:%p uBufferLength:%d\n", user,
                      int (stack->Parameters.DeviceIoControl.InputBufferLength), system, int (outLength));
            AsyncPortConnectData r;
            std::memcpy (&r, system, sizeof r);
            r.status = STATUS_SUCCESS;
            m_pcDevice->asyncPort().ioctlOpen (r, stack->FileObject, irp->RequestorMode);
            std::memcpy (system, &r, sizeof r);
            irp->IoStatus.Information = sizeof r;
            return STATUS_SUCCESS;
        }
        case 15:
            putU32 (system, uint32_t (m_pcDevice->asyncPort().ioctlClose (stack->FileObject)));
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 20: return m_pcDevice->asyncPort().onTriggerOut (stack->FileObject);
        case 21: return m_pcDevice->asyncPort().onTriggerIn (stack->FileObject);
        case 14:
            file->takeNotification (system);
            irp->IoStatus.Information = 8;
            return STATUS_SUCCESS;
        case 19:
            putU32 (system, kQvInterfaceVersion);
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 28:
            putU32 (system, m_pcDevice->setUsb2HubConnected());
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 37:
            // The dispatch lock stays held through the stop and the unconfigure, so no request runs on
            // a half-unconfigured device.
            if (!m_pcDevice->firmwareUpdateMode())
            {
                m_pcDevice->setFirmwareUpdateMode (true);
                m_pcDevice->stopStream ("QVIOCTL_PREPARE_FWUPDATE_FIRMWARE");
                unconfigureDevice();
            }
            return STATUS_SUCCESS;
        case 38:
        {
            const DeviceDescriptorRecord& d = m_pcDevice->deviceDescriptor();
            std::memcpy (system, &d, sizeof d);
            irp->IoStatus.Information = sizeof d;
            return STATUS_SUCCESS;
        }
        case 39:
            putU32 (system, m_pcDevice->isUsb2Device() ? 1 : 0);
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 40:
            if (!m_pcDevice->firmwareUpdateMode())
            {
                m_pcDevice->setFirmwareUpdateMode (true);
                m_pcDevice->stopStream ("QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR");
                unconfigureDevice();
                // Held until here; the descriptor reload may let other requests run.
                releaseDispatchLockEarly (data);
                readDescriptors();
                configureDevice (true);
            }
            return STATUS_SUCCESS;
        case 41:
            putU32 (system, kQvDriverVersion);
            irp->IoStatus.Information = 4;
            return STATUS_SUCCESS;
        case 56:
            DbgPrint ("QVIOCTL_IoInvalidateDeviceRelations mDriverSetupActive:%d\n", int (mDriverSetupActive));
            if (mDriverSetupActive)
            {
                mDriverSetupActive = 0;
                IoInvalidateDeviceRelations (mpPhysicalDeviceObject, BusRelations);
            }
            irp->IoStatus.Information = outLength;
            return STATUS_SUCCESS;
        case 57:
        case 58:
        {
            QvThreadRegistration r;
            std::memcpy (&r, record, sizeof r);
            const auto thread = reinterpret_cast<HANDLE> (uintptr_t (r.mThread));
            const auto event = reinterpret_cast<HANDLE> (uintptr_t (r.mEvent));
            if (n == 57)
                file->registerAudioThread (thread, event, irp->RequestorMode);
            else
                file->registerNotificationThread (thread, event, irp->RequestorMode);
            return STATUS_SUCCESS;
        }
        case 48:
        {
            // The caller's bytes are copied first: a bad buffer sends nothing.
            auto* bytes = static_cast<uint8_t*> (ExAllocatePoolWithTag (NonPagedPool, outLength, 0x6A614351));
            if (!bytes)
                return STATUS_INSUFFICIENT_RESOURCES;
            NTSTATUS s = readCallerBuffer (irp, user, outLength, bytes);
            if (NT_SUCCESS (s))
                s = m_pcDevice->mAj.sendControlBytes (bytes, outLength);
            ExFreePoolWithTag (bytes, 0x6A614351);
            return s;
        }
        case 49:
        {
            VantrelSettings settings {};
            if (outLength == sizeof settings)
            {
                const NTSTATUS s = readCallerBuffer (irp, user, outLength, &settings);
                if (!NT_SUCCESS (s))
                    return s;
            }
            return m_pcDevice->mAj.writeAjData (&settings, outLength);
        }
        case 50:
        {
            const NTSTATUS s = m_pcDevice->mAj.readAjData (system, outLength);
            if (NT_SUCCESS (s))
                irp->IoStatus.Information = sizeof (VantrelSettings);
            return s;
        }
        case 47:
        case 51:
        case 59:
        case 60:
        case 61:
        case 62: return onLevelRequest (n, file, system, irp);
        default: return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS QVKernelDevice::onGenericRequest (KeFile* file, const void* recordBytes, void* system, PIRP irp)
{
    irp->IoStatus.Information = 0;
    if (!file)
    {
        DbgPrint ("QVKernelDevice::onGenericRequest - !pKeFile\n");
        return STATUS_INVALID_HANDLE;
    }
    if (!recordBytes || !system)
    {
        DbgPrint ("QVKernelDevice::onGenericRequest - !pBuffer \n");
        return STATUS_INVALID_PARAMETER;
    }
    ZqIOCTL request;
    std::memcpy (&request, recordBytes, sizeof request);
    if (request.mSize != sizeof (ZqIOCTL))
    {
        DbgPrint ("QVKernelDevice::onGenericRequest - pBuffer->mSize(%d) != sizeof(ZqIOCTL)(%d)\n", int (request.mSize),
                  int (sizeof (ZqIOCTL)));
        return STATUS_INVALID_PARAMETER;
    }
    NTSTATUS status;
    if (request.mRequest == ZqIOCTL::kMapSharedMemory)
        status = QvDriverSM::mapToUser (mpDriverSM, file, &request);
    else if (request.mRequest == ZqIOCTL::kFetchNotification)
    {
        file->getNotificationCode (&request);
        status = STATUS_SUCCESS;
    }
    else
        status = STATUS_INVALID_PARAMETER;
    if (NT_SUCCESS (status))
    {
        std::memcpy (system, &request, sizeof request);
        irp->IoStatus.Information = sizeof request;
    }
    return status;
}
