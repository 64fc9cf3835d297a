// The system audio children of the kernel device: creation, attach to the stream, format changes,
// the resume after a stream repair and the input notification.
#include "AudioSubDevice.h"
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QVKernelDevice.h"

namespace
{
void sleepMs (int64_t ms)
{
    LARGE_INTEGER interval;
    interval.QuadPart = -ms * 10000;
    KeDelayExecutionThread (KernelMode, FALSE, &interval);
}

void releaseActionLock (volatile int32_t& lock, int where)
{
    if (InterlockedExchange (&lock, 0) == 0)
        DbgPrint ("InterlockedExchange(&mMMEActionLock, 0) was 0 - %d\n", where);
}
} // namespace

bool QVKernelDevice::isSubDevice (const void* child) const
{
    if (!child)
        return false;
    for (void* slot : mpAudioSubDevices)
        if (slot == child)
            return true;
    return false;
}

void QVKernelDevice::createAudioSubDevices()
{
    if (!m_pcDevice || mpAudioSubDevices[0])
        return;
    mpAudioSubDevices[0] = AudioSubDevice::create (1, 0, mpDriverSM, this, "ID01", nullptr, nullptr);
}

void QVKernelDevice::termAudioSubDevices()
{
    for (void*& slot : mpAudioSubDevices)
        if (auto* child = static_cast<AudioSubDevice*> (slot))
        {
            child->detachClient (true, true);
            slot = nullptr;
            child->term();
        }
}

bool QVKernelDevice::attachAudioSubDevice (AudioSubDevice* child, StreamFormat* format)
{
    DbgPrint ("QVKernelDevice(%p)::attachAudioSubDevice() pMMESubDev:%p index:%d type:%d\n", static_cast<void*> (this),
              static_cast<void*> (child), child ? int (child->mIndex) : -1, child ? int (child->mType) : -1);
    for (;;)
    {
        QVDevice* d = m_pcDevice;
        if (!d || !isSubDevice (child) || !format)
            return false;
        if (!child->mcAdapterInfo.mPfnCallSysAudioDriver_Generic || !child->mcAdapterInfo.mpContext)
        {
            DbgPrint ("QVKernelDevice::attachAudioSubDevice!pMMESubDev->mcAdapterInfo.mPfnCallSysAudioDriver_Generic\n");
            return false;
        }
        if (d->hasHardwareFailure() || !canAcceptIoRequests() || d->firmwareUpdateMode() || m_bSurpriseRemovalCalled || m_bRemoving)
            return false;
        if (child->clientStarted())
        {
            DbgPrint ("QVKernelDevice::attachAudioSubDevice MME already started\n");
            return true;
        }
        if (InterlockedExchange (&mMMEActionLock, 1) == 0)
            break;
        sleepMs (200);
    }
    QVDevice* d = m_pcDevice;
    child->setClientStarted (true);
    if (child->mType != 0)
    {
        DbgPrint ("QVKernelDevice::attachAudioSubDevice attach virtual cable\n");
        child->initSharedMemory();
        *format = d->streamFormat();
        child->callSysAudioDriver (AudioSubDevice::kCallStart, nullptr, nullptr);
        if (child->mpSharedMemory)
            child->mpSharedMemory->mAttachRequest = 1;
        releaseActionLock (mMMEActionLock, 3);
        return true;
    }
    const bool changeAllowed = !d->identity().isTandemlinkDevice();
    if (!changeAllowed)
        DbgPrint ("Zandorix-no config change from mme during attachAudioSubDevice\n");
    if (!child->mpFile)
        child->mpFile = d->createFile (nullptr, QVDeviceFile::kSystemAudio, 0);
    bool attached = false;
    if (QVDeviceFile* file = child->mpFile)
    {
        file->mSubDeviceIndex = child->mIndex;
        if (child->mIndex == 1 && changeAllowed)
            d->setChannels (*format);
        child->initSharedMemory();
        // Without its ring the child stays a client with nothing to stream from.
        if (child->mpSharedMemory)
            attached = NT_SUCCESS (file->startStreaming (child->mpSharedMemory, child->mSharedMemorySize, KernelMode));
        *format = d->streamFormat();
        child->mFormat = *format;
        child->callSysAudioDriver (AudioSubDevice::kCallStart, nullptr, nullptr);
        if (child->mpSharedMemory)
            child->mpSharedMemory->mAttachRequest = 1;
        if (!attached)
            DbgPrint ("QVKernelDevice::attachAudioSubDevice the file did not join the stream\n");
    }
    else
        child->setClientStarted (false);
    releaseActionLock (mMMEActionLock, 3);
    return child->mpFile != nullptr;
}

bool QVKernelDevice::changeConfigWDM (AudioSubDevice* child, StreamFormat* format)
{
    for (;;)
    {
        QVDevice* d = m_pcDevice;
        if (!d || !isSubDevice (child) || !format)
            return false;
        if (!child->mcAdapterInfo.mPfnCallSysAudioDriver_Generic || !child->mcAdapterInfo.mpContext)
        {
            DbgPrint ("QVKernelDevice::changeConfigWDM!pMMESubDev->mcAdapterInfo.mPfnCallSysAudioDriver_Generic\n");
            return false;
        }
        if (d->hasHardwareFailure() || !canAcceptIoRequests() || d->firmwareUpdateMode() || m_bSurpriseRemovalCalled || m_bRemoving)
            return false;
        if (d->asioFileCount() > 0)
            return false;
        if (InterlockedExchange (&mMMEActionLock, 1) == 0)
            break;
        sleepMs (20);
    }
    QVDevice* d = m_pcDevice;
    d->setChannels (*format);
    *format = d->streamFormat();
    if (d->mStreamingSuspended)
        d->resumeStreaming();
    releaseActionLock (mMMEActionLock, 4);
    return true;
}

void QVKernelDevice::resumeAudioSubDevices()
{
    QVDevice* d = m_pcDevice;
    auto* first = static_cast<AudioSubDevice*> (mpAudioSubDevices[0]);
    if (first && first->callSysAudioDriver (AudioSubDevice::kCallResume, nullptr, nullptr) != 1)
        return;
    DbgPrint ("WORK_RESUME_MME\n");
    for (void* slot : mpAudioSubDevices)
        if (auto* child = static_cast<AudioSubDevice*> (slot))
            child->detachClient (false, true);
    if (!d || !canAcceptIoRequests() || d->mStreamingStarted || d->hasHardwareFailure())
        return;
    for (void* slot : mpAudioSubDevices)
        if (auto* child = static_cast<AudioSubDevice*> (slot))
        {
            StreamFormat format = d->streamFormat();
            DbgPrint ("WORK_RESUME_MME before attachAudioSubDevice at:%d Hz\n", int (format.rate));
            const bool ok = attachAudioSubDevice (child, &format);
            DbgPrint ("WORK_RESUME_MME attachAudioSubDevice returned:%d at:%d Hz\n", int (ok), int (format.rate));
            if (ok)
                child->mFormat = format;
        }
}

QVDeviceFile* QVKernelDevice::audioSubDeviceFile() const
{
    auto* first = static_cast<AudioSubDevice*> (mpAudioSubDevices[0]);
    return first ? first->mpFile : nullptr;
}

bool QVKernelDevice::dpcNotifyAudioSubDevices()
{
    bool notified = false;
    for (void* slot : mpAudioSubDevices)
    {
        auto* child = static_cast<AudioSubDevice*> (slot);
        if (!child)
            break;
        AudioAdapterInfo& info = child->mcAdapterInfo;
        if (child->clientStarted() && info.mpfnNotify)
        {
            info.mpfnNotify (info.mpContext, &info, this);
            notified = true;
        }
    }
    return notified;
}
