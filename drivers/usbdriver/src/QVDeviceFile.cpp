/*
 * Takes one client's shared memory block through its life in the driver and mixes the blocks of
 * several clients into one device period. startStreaming checks and locks the block, lays out the
 * ring in it and only then takes a streaming slot; detach undoes this in reverse. In between, the
 * dpc methods attach the client at a frame position, read its ring and wake its audio thread,
 * working through mpLockedMem and giving up when it is null. PCMMixer calls dpcRead on the files
 * of a snapshot, the first overwriting the buffer and the later ones adding to it.
 */
#include "QVDeviceFile.h"

#include "QVDevice.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"

#include <cstring>

namespace
{
// The text goes through %s and not as the format itself, so a percent sign in it is printed and
// not taken for an argument.
void logLine (const char* line) { DbgPrint ("%s", line); }
} // namespace

QVDeviceFile::QVDeviceFile (QVDevice* device, KeFile* keFile, int32_t type, uint32_t) : mpDevice (device), mpKeFile (keFile), mType (type)
{
    mSubDeviceIndex = 0;
}

QVDeviceFile::~QVDeviceFile()
{
    if (mpKeFile)
        mpKeFile->unregisterThreads();
    detach();
    terminateSharedResources();
}

NTSTATUS QVDeviceFile::startStreaming (void* userAddress, uint32_t size, KPROCESSOR_MODE mode)
{
    static const char* const kName = "QVDeviceFile::startStreaming";
    if (!userAddress)
    {
        DbgPrint ("ERROR: %s - pSharedAudioOutMemory is NULL\n", kName);
        return STATUS_INVALID_PARAMETER;
    }
    if (size != XSharedMemory::kBytes)
    {
        DbgPrint ("ERROR: %s - sizeOfMemory:%d != sizeof(XSharedMemory):%d\n", kName, int (size), int (XSharedMemory::kBytes));
        return STATUS_INVALID_PARAMETER;
    }
    if (mcSharedMem.memory())
    {
        DbgPrint ("ERROR: %s - mcSharedMem.m_pSharedMemory is still alive\n", kName);
        return STATUS_INVALID_PARAMETER;
    }
    if (!mcSharedMem.attach (userAddress, size, mode))
    {
        DbgPrint ("ERROR: %s - the client memory cannot be locked\n", kName);
        return STATUS_INVALID_PARAMETER;
    }
    if (!retainSharedMemory())
    {
        mcSharedMem.terminate();
        return STATUS_INVALID_PARAMETER;
    }
    // Must come before the slot is taken: once the device streams this file, dpcRead relies on
    // mGeometry and on the ring header set up here.
    setSynchronized();
    if (!mpDevice || !mpDevice->incStreamingCounter (this))
    {
        // No slot took the file: nothing stays locked.
        releaseSharedMemory();
        mcSharedMem.terminate();
        return STATUS_INVALID_PARAMETER;
    }
    return STATUS_SUCCESS;
}

// The streaming slot is given up before the block is unlocked; the other order would leave a file
// in the slots whose mpLockedMem is already null.
void QVDeviceFile::detach()
{
    retain();
    if (mpDevice)
        mpDevice->decStreamingCounter (this);
    if (mpLockedMem)
        releaseSharedMemory();
    terminateSharedResources();
    release();
}

bool QVDeviceFile::retainSharedMemory()
{
    static const char* const kName = "QVDeviceFile::retainSharedMemory";
    // A block already held counts as success and takes no second lock, so one releaseSharedMemory
    // still balances it.
    if (mpLockedMem)
    {
        DbgPrint ("ERROR: %s - mpLockedMem is %p ( NULL expected ).\n", kName, static_cast<void*> (mpLockedMem));
        return true;
    }
    int32_t count = 0;
    auto* memory = static_cast<XSharedMemory*> (mcSharedMem.lock (&count));
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::retainSharedMemory - mpLockedMem is NULL\n");
        return false;
    }
    if (count != 2)
        DbgPrint ("ALERT: %s - count != 2.\n", kName);
    mpLockedMem = memory;
    return true;
}

void QVDeviceFile::releaseSharedMemory()
{
    XSharedMemory* memory = mpLockedMem;
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::releaseSharedMemory - mpLockedMem is NULL\n");
        return;
    }
    // Cleared before the unlock, so that code loading mpLockedMem from now on sees null and not an
    // address whose lock is being given up.
    mpLockedMem = nullptr;
    mcSharedMem.unlock (memory);
}

void QVDeviceFile::terminateSharedResources()
{
    static const char* const kName = "QVDeviceFile::terminateSharedResources";
    if (mpLockedMem)
    {
        DbgPrint ("INFO: %s - mpLockedMem is %p ( NULL expected ).\n", kName, static_cast<void*> (mpLockedMem));
        releaseSharedMemory();
        if (mpLockedMem)
        {
            DbgPrint ("ERROR: %s - mpLockedMem is %p ( NULL expected ).\n", kName, static_cast<void*> (mpLockedMem));
            mpLockedMem = nullptr;
        }
    }
    int32_t count = 0;
    if (void* m = mcSharedMem.lock (&count))
        mcSharedMem.unlock (m);
    if (mpKeFile)
        mpKeFile->unregisterThreads();
    mcSharedMem.terminate();
}

void QVDeviceFile::setSynchronized()
{
    XSharedMemory* memory = mpLockedMem;
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::setSynchronized - mpLockedMem is null\n");
        return;
    }
    const StreamFormat& format = mpDevice->streamFormat();
    mOutputChannels = format.outChannels;
    mInputChannels = format.inChannels;
    memory->mCapturePosition = -1;
    const UsbDeviceId id = mpDevice->identity();
    const uint32_t extra = id.isTandemlink2Device() ? 4 : id.isTandemlink1Device() ? 2 : 0;
    DbgPrint ("QVDeviceFile::setSynchronized - ins:%d outs:%d monos:%d sr:%d extra:%d\n", int (mInputChannels), int (mOutputChannels), 0,
              int (format.rate), int (extra));
    // The layout that init returns is kept on the driver's side, and dpcRead passes this copy with
    // each read.
    mGeometry = AudioSM::init (memory->mAudio, mOutputChannels, 0, format.rate, extra, &logLine);
}

// Answers false and writes nothing until the client's mAttachRequest is nonzero. Then both
// positions start at the same frame, so output and capture share an origin. The request is read
// but not cleared here.
bool QVDeviceFile::dpcAttach (uint32_t position)
{
    XSharedMemory* memory = mpLockedMem;
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::dpcAttach - m_pLockedMem is NULL\n");
        return false;
    }
    if (__atomic_load_n (&memory->mAttachRequest, __ATOMIC_SEQ_CST) == 0)
        return false;
    __atomic_store_n (&memory->mAudio.mWritePosition, position, __ATOMIC_SEQ_CST);
    __atomic_store_n (&memory->mCapturePosition, int32_t (position), __ATOMIC_SEQ_CST);
    return true;
}

void QVDeviceFile::dpcRead (int32_t* dst, uint32_t position, uint32_t count, AudioSampleRoutine routine, const XSharedMemory* designated)
{
    XSharedMemory* memory = mpLockedMem;
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::dpcRead - mpLockedMem is NULL\n");
        return;
    }
    // Staging is handed over for just the one client whose block is the designated memory; the
    // others read without it.
    uint8_t* extra = designated == memory ? memory->mStaging : nullptr;
    uint32_t* stats = mType == kSystemAudio ? nullptr : memory->mStats;
    uint32_t p = position;
    if (routine == &audioInt32Add && stats)
    {
        // Added to a mix: the frames this client lacks add nothing, and what the clients before it put
        // into that tail stays.
        const uint32_t written = __atomic_load_n (&memory->mAudio.mWritePosition, __ATOMIC_ACQUIRE) +
                                 uint32_t (__atomic_load_n (&memory->mAudio.mWriteOffset, __ATOMIC_RELAXED));
        // The signed difference survives the wrap of the frame counters: written 16 and position
        // 4294967280 give a lead of 32. With count 64, have is then 32; a lead of zero or less
        // gives 0.
        const int32_t lead = int32_t (written - position);
        const uint32_t have = lead <= 0 ? 0 : uint32_t (lead) < count ? uint32_t (lead) : count;
        AudioSM::readFrames (memory->mAudio, mGeometry, &p, dst, have, routine, nullptr, nullptr);
        // The first pass may have moved p, so the second starts again at position. It has no
        // destination and covers the full count, so extra and stats see the whole period,
        // including the frames that were not added.
        p = position;
        AudioSM::readFrames (memory->mAudio, mGeometry, &p, nullptr, count, nullptr, extra, stats);
        return;
    }
    AudioSM::readFrames (memory->mAudio, mGeometry, &p, dst, count, routine, extra, stats);
}

void QVDeviceFile::dpcTriggerSync (const AudioSM& capture)
{
    XSharedMemory* memory = mpLockedMem;
    if (!memory)
    {
        DbgPrint ("QVDeviceFile::dpcTriggerSync - mpLockedMem is NULL\n");
        return;
    }
    // Frames captured beyond the client's mCapturePosition: a write position of 4800 plus an
    // offset of 64 against 4608 gives 256, which wakes the client at a threshold of 256 or less.
    const int32_t waiting = int32_t (__atomic_load_n (&capture.mWritePosition, __ATOMIC_ACQUIRE) +
                                     uint32_t (__atomic_load_n (&capture.mWriteOffset, __ATOMIC_RELAXED)) -
                                     uint32_t (__atomic_load_n (&memory->mCapturePosition, __ATOMIC_ACQUIRE)));
    if (waiting >= memory->mNotificationThreshold && mpKeFile)
        mpKeFile->signalAudioThread();
}

// PCMMixer ------------------------------------------------------------------------------------------

void PCMMixer::mix (const StreamingFiles& snapshot, Finish finish, int32_t* dst, uint32_t position, uint32_t count, uint32_t channels,
                    const QVDeviceFile* solo)
{
    static const char* const kName = "PCMMixer::mix";
    if (count == 0 || !dst)
        return;
    QVDeviceFile* first = snapshot.lockedFile (0);
    if (!first)
        DbgPrint ("Warning: %s no files\n", kName);
    const XSharedMemory* designated = snapshot.assignedMemory();
    // The first file is copied, which saves clearing the buffer. If another file is soloed, the
    // buffer is zeroed instead and the loop adds that file to the silence.
    if (first && (!solo || solo == first))
        first->dpcRead (dst, position, count, &audioInt32CopySet, designated);
    else
        std::memset (dst, 0, size_t (count) * channels * sizeof (int32_t));
    for (int32_t i = 1; i < snapshot.lockedCount(); ++i)
    {
        QVDeviceFile* f = snapshot.lockedFile (i);
        if (!f)
        {
            DbgPrint ("ALERT %s file at index%d is null\n", kName, int (i));
            continue;
        }
        if (!solo || solo == f)
            f->dpcRead (dst, position, count, &audioInt32Add, designated);
    }
    // Runs once, on the finished sum, and counts samples, not frames: 64 frames of 8 channels make
    // 512.
    if (finish)
        finish (dst, count * channels);
}

// Mixes like mix, but without solo and finish. With null as the designated memory no client gets
// its staging passed on, since dpcRead compares it with a locked block that is not null.
void PCMMixer::mixMixerIfA (const StreamingFiles& snapshot, int32_t* dst, uint32_t position, uint32_t count, uint32_t channels)
{
    static const char* const kName = "PCMMixer::mixMixerIfA";
    if (count == 0 || !dst)
        return;
    QVDeviceFile* first = snapshot.lockedFile (0);
    if (first)
        first->dpcRead (dst, position, count, &audioInt32CopySet, nullptr);
    else
    {
        DbgPrint ("Warning: %s no files\n", kName);
        std::memset (dst, 0, size_t (count) * channels * sizeof (int32_t));
    }
    for (int32_t i = 1; i < snapshot.lockedCount(); ++i)
    {
        QVDeviceFile* f = snapshot.lockedFile (i);
        if (!f)
            DbgPrint ("ALERT %s file at index%d is null\n", kName, int (i));
        else
            f->dpcRead (dst, position, count, &audioInt32Add, nullptr);
    }
}
