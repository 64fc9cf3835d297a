#include "AudioSubDevice.h"

#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"

#include "zqcore/core.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
NTSTATUS completeWith (PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest (irp, IO_NO_INCREMENT);
    return status;
}

void sleepMs (int64_t ms)
{
    LARGE_INTEGER interval;
    interval.QuadPart = -ms * 10000;
    KeDelayExecutionThread (KernelMode, FALSE, &interval);
}

} // namespace

const char* AudioSubDevice::modelName (uint32_t productId)
{
    switch (productId)
    {
        case 4: return "Vessik";
        case 6: return "Ombrel";
        case 8: return "Korrim";
        case 10: return "Ardelon";
        case 12: return "Brenvik";
        case 14: return "Vessik MKII";
        case 16: return "Korrim MKII";
        case 20: return "Faltrum";
        case 22: return "Ardelon MKII";
        case 28: return "Faltrum Keys";
        default: return "Vessik";
    }
}

namespace
{

void copyText (char* to, size_t size, const char* text) { std::snprintf (to, size, "%s", text ? text : ""); }
} // namespace

AudioSubDevice* AudioSubDevice::create (int32_t index, int32_t type, QvDriverSM* driverSM, QVKernelDevice* kd, const char* instanceId,
                                        const char* description, const char* hardwareId)
{
    if (!kd || !kd->driverObject() || !kd->device())
        return nullptr;
    const UsbDeviceId id = kd->device()->identity();
    char builtId[256];
    std::snprintf (builtId, sizeof builtId, "MEDIA\\ZANDORIX_TANDEMLINK_PID_%04X", unsigned (id.idProduct));
    DbgPrint ("Zandorix(MME_DRIVER_ID_FORMAT) %s\n", builtId);
    DbgPrint ("Zandorix %s\n", builtId);
    if (!instanceId)
        return nullptr;
    PDEVICE_OBJECT device = nullptr;
    const NTSTATUS s =
        IoCreateDevice (kd->driverObject(), ULONG (sizeof (AudioSubDevice)), nullptr, kAudioSubDeviceType, 0, FALSE, &device);
    if (!NT_SUCCESS (s) || !device)
        return nullptr;
    std::memset (device->DeviceExtension, 0, sizeof (AudioSubDevice));
    auto* child = new (device->DeviceExtension) AudioSubDevice();
    initExtension (child, sizeof (AudioSubDevice), device, kd, &AudioSubDevice::powerDown);
    child->mType = type;
    child->mIndex = index;
    copyText (child->mHardwareId, sizeof child->mHardwareId, hardwareId ? hardwareId : builtId);
    copyText (child->mInstanceId, sizeof child->mInstanceId, instanceId);
    copyText (child->mDescription, sizeof child->mDescription, description ? description : modelName (id.idProduct));
    copyText (child->mLocation, sizeof child->mLocation, child->mHardwareId);
    child->mcAdapterInfo = {};
    child->mpFile = nullptr;
    child->mcAdapterInfo.mpDriverSM = driverSM;
    child->mpSharedMemory = static_cast<XSharedMemory*> (ExAllocatePoolWithTag (NonPagedPool, XSharedMemory::kBytes, 0x5A715341));
    child->mSharedMemorySize = child->mpSharedMemory ? XSharedMemory::kBytes : 0;
    if (child->mpSharedMemory)
        std::memset (child->mpSharedMemory, 0, XSharedMemory::kBytes);
    child->mFormat = kd->device()->streamFormat();
    child->initSharedMemory();
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    return child;
}

void AudioSubDevice::initSharedMemory()
{
    if (!mpSharedMemory)
        return;
    AudioSM::init (mpSharedMemory->mAudio, 2, 0, 44100, 0);
    mpSharedMemory->mNotificationThreshold = 256;
    mpSharedMemory->mCapturePosition = -1;
    mpSharedMemory->mAttachRequest = 0;
}

int32_t AudioSubDevice::callSysAudioDriver (uint32_t code, void* argument1, void* argument2)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
    {
        DbgPrint ("ERROR: %s expected PASSIVE_LEVEL.\n", "AudioSubDevice::callSysAudioDriver");
        return -1;
    }
    if (!mcAdapterInfo.mpContext || !mcAdapterInfo.mPfnCallSysAudioDriver_Generic)
        return -2;
    mcAdapterInfo.mpSharedMemory = mpSharedMemory;
    AudioAdapterInfo::CallRecord call { &mcAdapterInfo, code, argument1, argument2 };
    return mcAdapterInfo.mPfnCallSysAudioDriver_Generic (&call);
}

bool AudioSubDevice::detachClient (bool unregister, bool wait)
{
    QVKernelDevice* kd = kernelDevice();
    if (!kd)
        return true;
    while (InterlockedExchange (&kd->mmeActionLock(), 1) != 0)
    {
        if (!wait)
            return false;
        sleepMs (200);
        if (!kd->isSubDevice (this))
            return true;
    }
    if (kd->isSubDevice (this))
    {
        if (unregister)
            callSysAudioDriver (kCallUnregister, nullptr, nullptr);
        if (clientStarted())
        {
            callSysAudioDriver (kCallStop, nullptr, nullptr);
            setClientStarted (false);
            if (QVDeviceFile* file = mpFile)
            {
                mpFile = nullptr;
                file->detach();
                if (QVDevice* d = kd->device())
                    d->deleteFile (file);
            }
        }
        if (unregister)
            mcAdapterInfo.mpContext = nullptr, mcAdapterInfo.mPfnCallSysAudioDriver_Generic = nullptr;
        if (InterlockedExchange (&kd->mmeActionLock(), 0) == 0)
            DbgPrint ("InterlockedExchange(&mMMEActionLock, 0) was 0 - 2\n");
    }
    else if (InterlockedExchange (&kd->mmeActionLock(), 0) == 0)
        DbgPrint ("InterlockedExchange(&mMMEActionLock, 0) was 0 - 1\n");
    return true;
}

NTSTATUS AudioSubDevice::onInternalIrp (PIRP irp)
{
    static const char* const kName = "AudioSubDevice::onInternalIrp";
    if (mSurpriseRemoved)
    {
        DbgPrint ("ALERT %s called while SubDevice is in surprise removal state\n", kName);
        return completeWith (irp, STATUS_DEVICE_REMOVED);
    }
    if (!mStarted)
    {
        DbgPrint ("ALERT %s called while SubDevice is in not-started state\n", kName);
        return completeWith (irp, STATUS_INVALID_DEVICE_STATE);
    }
    QVKernelDevice* kd = kernelDevice();
    QVDevice* d = kd ? kd->device() : nullptr;
    auto* client = static_cast<AudioAdapterInfo*> (irp->UserBuffer);
    const ULONG code = IoGetCurrentIrpStackLocation (irp)->Parameters.DeviceIoControl.IoControlCode;
    switch (code)
    {
        case kRegister:
        {
            if (!client)
                return completeWith (irp, STATUS_INVALID_PARAMETER);
            if (client->mVersion != kRegisterVersion || !d)
            {
                client->mWord56 = 0;
                client->mpStreamFormat = nullptr;
                client->mpDeviceData = nullptr;
                return completeWith (irp, STATUS_SUCCESS);
            }
            AudioAdapterInfo& own = mcAdapterInfo;
            client->mIndex = own.mIndex = mIndex;
            client->mType = own.mType = mType;
            DbgPrint ("MME_Register_MMEClient SubDeviceID:%d type:%d\n", int (mIndex), int (mType));
            const UsbDeviceId id = d->identity();
            client->mVendorId = own.mVendorId = id.idVendor;
            client->mProductId = own.mProductId = id.idProduct;
            own.mpContext = client->mpContext;
            own.mPfnCallSysAudioDriver_Generic = client->mPfnCallSysAudioDriver_Generic;
            own.mpfnNotify = client->mpfnNotify;
            own.mClientValue = client->mClientValue;
            setClientStarted (false);
            client->mWord56 = 0;
            own.mpDeviceData = d->deviceData (true);
            client->mpDeviceData = d->deviceData (false);
            client->mpStreamFormat = own.mpStreamFormat = &mFormat;
            mFormat = d->streamFormat();
            if (client->mpFormatBuffer)
                *client->mpFormatBuffer = mFormat;
            return completeWith (irp, STATUS_SUCCESS);
        }
        case kUnregister:
            mcAdapterInfo.mpContext = nullptr;
            mcAdapterInfo.mPfnCallSysAudioDriver_Generic = nullptr;
            mcAdapterInfo.mpfnNotify = nullptr;
            mcAdapterInfo.mClientValue = 0;
            detachClient (true, true);
            return completeWith (irp, STATUS_SUCCESS);
        case kStartFinished:
        {
            DbgPrint ("MMEIOCode_MMEClientStartFinished from %p\n", static_cast<void*> (client));
            StreamFormat format = d ? d->streamFormat() : mFormat;
            if (kd && kd->attachAudioSubDevice (this, &format))
                mFormat = format;
            return completeWith (irp, STATUS_SUCCESS);
        }
        case kAttach:
        {
            if (!client || !client->mpFormatBuffer)
                return completeWith (irp, STATUS_INVALID_PARAMETER);
            DbgPrint ("MMEIOCode_AttachMME from %p\n", static_cast<void*> (client));
            StreamFormat format = *client->mpFormatBuffer;
            if (!kd || !kd->attachAudioSubDevice (this, &format))
            {
                DbgPrint ("MMEIOCode_AttachMME returns STATUS_INVALID_DEVICE_STATE\n");
                return completeWith (irp, STATUS_INVALID_DEVICE_STATE);
            }
            mFormat = format;
            *client->mpFormatBuffer = format;
            return completeWith (irp, STATUS_SUCCESS);
        }
        case kChangeFormat:
        {
            if (!client || !client->mpFormatBuffer || !d)
                return completeWith (irp, STATUS_INVALID_PARAMETER);
            if (d->identity().isTandemlinkDevice())
            {
                DbgPrint ("Zandorix-no config change from mme\n");
                *client->mpFormatBuffer = d->streamFormat();
                return completeWith (irp, STATUS_SUCCESS);
            }
            StreamFormat format = *client->mpFormatBuffer;
            if (!kd->changeConfigWDM (this, &format))
                return completeWith (irp, STATUS_INVALID_DEVICE_STATE);
            mFormat = format;
            *client->mpFormatBuffer = format;
            return completeWith (irp, STATUS_SUCCESS);
        }
        default: return completeWith (irp, STATUS_INVALID_PARAMETER);
    }
}

void AudioSubDevice::powerDown (ZqSubDevice* child)
{
    static_cast<AudioSubDevice*> (child)->detachClient (false, true);
    child->markPoweredDown();
}

void AudioSubDevice::term()
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
    {
        DbgPrint ("ASSERT ZqSubDevice::term() IRQL is %d\n", int (KeGetCurrentIrql()));
        return;
    }
    if (XSharedMemory* memory = mpSharedMemory)
    {
        mpSharedMemory = nullptr;
        mSharedMemorySize = 0;
        ExFreePool (memory);
    }
    ZqSubDevice::term();
}

NTSTATUS ZqWdmSubDevice::doProcessPnPIrp (AudioSubDevice* child, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation (irp);
    const UCHAR minor = stack->MinorFunction;
    NTSTATUS status = STATUS_SUCCESS;
    ULONG_PTR information = irp->IoStatus.Information;
    switch (minor)
    {
        case IRP_MN_START_DEVICE: child->markStarted(); break;
        case IRP_MN_REMOVE_DEVICE:
            DbgPrint ("...REMOVE WDM Device:%p\n", static_cast<void*> (child->deviceObject()));
            child->detachClient (true, true);
            child->markStopped();
            break;
        case IRP_MN_STOP_DEVICE:
            child->markStopped();
            child->detachClient (false, true);
            break;
        case IRP_MN_QUERY_DEVICE_RELATIONS:
            if (stack->Parameters.QueryDeviceRelations.Type != TargetDeviceRelation)
            {
                status = irp->IoStatus.Status;
                break;
            }
            else
            {
                auto* relations = static_cast<PDEVICE_RELATIONS> (ExAllocatePoolWithTag (PagedPool, sizeof (DEVICE_RELATIONS), 0x5A715364));
                if (!relations)
                {
                    status = STATUS_INSUFFICIENT_RESOURCES;
                    break;
                }
                relations->Count = 1;
                relations->Objects[0] = child->deviceObject();
                ObReferenceObject (child->deviceObject());
                information = reinterpret_cast<ULONG_PTR> (relations);
            }
            break;
        case IRP_MN_QUERY_CAPABILITIES:
            if (PDEVICE_CAPABILITIES caps = stack->Parameters.DeviceCapabilities.Capabilities)
                caps->SilentInstall = 1, caps->SurpriseRemovalOK = 1;
            else
                status = STATUS_NOT_SUPPORTED;
            break;
        case IRP_MN_QUERY_DEVICE_TEXT:
        {
            const DEVICE_TEXT_TYPE type = stack->Parameters.QueryDeviceText.DeviceTextType;
            const char* text = type == DeviceTextDescription           ? child->mDescription
                               : type == DeviceTextLocationInformation ? child->mLocation
                                                                       : nullptr;
            if (!text)
            {
                status = irp->IoStatus.Status;
                break;
            }
            PWSTR out = ZqSubDevice::makeIdString (text);
            status = out ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
            information = reinterpret_cast<ULONG_PTR> (out);
            break;
        }
        case IRP_MN_QUERY_ID:
        {
            const BUS_QUERY_ID_TYPE type = stack->Parameters.QueryId.IdType;
            const char* text = type == BusQueryInstanceID ? child->mInstanceId
                               : type == BusQueryDeviceID || type == BusQueryHardwareIDs || type == BusQueryCompatibleIDs
                                   ? child->mHardwareId
                                   : nullptr;
            if (!text)
            {
                status = irp->IoStatus.Status;
                break;
            }
            PWSTR id = ZqSubDevice::makeIdString (text);
            status = id ? STATUS_SUCCESS : STATUS_INSUFFICIENT_RESOURCES;
            information = reinterpret_cast<ULONG_PTR> (id);
            break;
        }
        case IRP_MN_QUERY_BUS_INFORMATION:
        case IRP_MN_QUERY_LEGACY_BUS_INFORMATION: status = STATUS_NOT_SUPPORTED; break;
        case IRP_MN_SURPRISE_REMOVAL: child->mSurpriseRemoved = 1; break;
        case IRP_MN_QUERY_INTERFACE:
        case IRP_MN_QUERY_RESOURCES:
        case IRP_MN_QUERY_RESOURCE_REQUIREMENTS:
        case 14: status = irp->IoStatus.Status; break;
        default:
            if (minor > 24)
                status = irp->IoStatus.Status;
            break;
    }
    return completeWith (irp, status, information);
}
