/*
 * Tracks which client files take part in streaming and pins them for the length of a real-time
 * pass. A slot goes from free to ready in attachFile, to attached in dpcAttachReadyFiles, and
 * between attached and locked around each pass; removeFile frees it. StreamingFilesLocker takes
 * the spin lock, then calls lock to collect the attached files, and undoes both in reverse order.
 * As attachFile and removeFile change slots under the same spin lock, a pinned file can't leave
 * during the pass.
 */
#include "StreamingFiles.h"

#include "QVDevice.h"
#include "QVDeviceFile.h"

#include "zqcore/keutil.h"

namespace
{
// Uses the strong form of the exchange, so false means that the state really was not the expected
// one and the slot was left alone.
bool compareAndSet (volatile int32_t* state, int32_t from, int32_t to)
{
    int32_t expected = from;
    return __atomic_compare_exchange_n (state, &expected, to, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
QVDeviceFile* loadFile (QVDeviceFile* volatile* p) { return __atomic_load_n (p, __ATOMIC_SEQ_CST); }
QVDeviceFile* exchangeFile (QVDeviceFile* volatile* p, QVDeviceFile* v) { return __atomic_exchange_n (p, v, __ATOMIC_SEQ_CST); }
} // namespace

// Sets up the lock and plain fields without interlocked access, so it has to finish before another
// thread uses the object.
void StreamingFiles::init()
{
    DbgPrint ("%s\n", "StreamingFiles::init");
    KeInitializeSpinLock (&mLock);
    mCountLocked = 0;
    mpAssignedMemory = nullptr;
    for (QVDeviceFile*& f : mLocked)
        f = nullptr;
    mFileCount = 0;
    for (Slot& s : mSlots)
    {
        s.mFileState = kFileState_Free;
        s.mpFile = nullptr;
    }
}

bool StreamingFiles::attachFile (QVDeviceFile* file)
{
    static const char* const kName = "StreamingFiles::attachFile";
    DbgPrint ("%s\n", kName);
    if (!file)
    {
        DbgPrint ("%s pcFile is null\n", kName);
        return false;
    }
    for (int32_t i = 0; i < kSlots; ++i)
        if (loadFile (&mSlots[i].mpFile) == file)
        {
            DbgPrint ("ERROR: %s file already attached at pos:%d\n", kName, int (i));
            return false;
        }
    // A file without locked memory is refused here, since lock may later hand that memory out as
    // the assigned memory.
    if (!file->lockedMemory())
    {
        DbgPrint ("ERROR: %s pcFile->m_pLockedMem is NULL\n", kName);
        return false;
    }
    bool attached = false;
    KIRQL irql;
    KeAcquireSpinLock (&mLock, &irql);
    for (int32_t i = 0; i < kSlots && !attached; ++i)
    {
        if (loadFile (&mSlots[i].mpFile))
            continue;
        DbgPrint ("INFO: %s found free slot at pos:%d\n", kName, int (i));
        if (__atomic_load_n (&mSlots[i].mFileState, __ATOMIC_SEQ_CST) == kFileState_Free)
        {
            // The file goes in before the state turns ready, so a pass that sees ready also finds
            // the pointer.
            exchangeFile (&mSlots[i].mpFile, file);
            __atomic_store_n (&mSlots[i].mFileState, kFileState_Ready, __ATOMIC_SEQ_CST);
            __atomic_fetch_add (&mFileCount, 1, __ATOMIC_SEQ_CST);
            attached = true;
        }
        else
        {
            DbgPrint ("error: %s unexpected file state:%d at pos %d\n", kName, int (mSlots[i].mFileState), int (i));
        }
    }
    KeReleaseSpinLock (&mLock, irql);
    // Logged after the lock is released to keep the locked stretch short. With all 64 slots taken,
    // the result is false.
    if (attached)
        DbgPrint ("INFO: %s file attached\n", kName);
    else
        DbgPrint ("INFO: %s file not attached. should releasing shared memory ?\n", kName);
    return attached;
}

int32_t StreamingFiles::removeFile (QVDeviceFile* file)
{
    if (file)
    {
        KIRQL irql;
        // Waits here while a real-time pass holds the lock, so a file is taken out between passes
        // and not in the middle of one.
        KeAcquireSpinLock (&mLock, &irql);
        for (int32_t i = 0; i < kSlots; ++i)
        {
            if (loadFile (&mSlots[i].mpFile) != file)
                continue;
            exchangeFile (&mSlots[i].mpFile, nullptr);
            const int32_t was = __atomic_exchange_n (&mSlots[i].mFileState, kFileState_Free, __ATOMIC_SEQ_CST);
            if (was == kFileState_Locked)
                DbgPrint ("ERROR %s file at index %d removed while locked\n", "StreamingFiles::removeFile", int (i));
            __atomic_fetch_sub (&mFileCount, 1, __ATOMIC_SEQ_CST);
        }
        KeReleaseSpinLock (&mLock, irql);
    }
    return fileCount();
}

void StreamingFiles::dpcAttachReadyFiles (uint32_t readPosition, uint32_t writePosition)
{
    (void) writePosition;
    static const char* const kName = "StreamingFiles::dpcAttachReadyFiles";
    for (int32_t i = 0; i < kSlots; ++i)
    {
        // Claims the slot before calling the file, so two callers can't attach the same file
        // twice. If dpcAttach declines, the slot goes back to ready and a later call tries again.
        if (!compareAndSet (&mSlots[i].mFileState, kFileState_Ready, kFileState_Attached))
            continue;
        QVDeviceFile* file = loadFile (&mSlots[i].mpFile);
        if (!file)
        {
            DbgPrint ("ERROR %s unexpected mSlots[i].mpFile is null at index %d\n", kName, int (i));
            __atomic_store_n (&mSlots[i].mFileState, kFileState_Free, __ATOMIC_SEQ_CST);
            continue;
        }
        if (file->dpcAttach (readPosition))
        {
            DbgPrint ("INFO %s attach success at index %d\n", kName, int (i));
        }
        else if (!compareAndSet (&mSlots[i].mFileState, kFileState_Attached, kFileState_Ready))
        {
            DbgPrint ("ERROR %s atomicCompareAndSet(&(mSlots[i].mFileState), StreamingFiles::kFileState_Attached, "
                      "StreamingFiles::kFileState_Ready) failed%d\n",
                      kName, 1);
            __atomic_store_n (&mSlots[i].mFileState, kFileState_Ready, __ATOMIC_SEQ_CST);
        }
    }
}

// The caller must hold the spin lock. Attached files are packed without gaps: with slots 2 and 5
// attached, they become entries 0 and 1 and the count is 2. Files that are only ready are left out
// of this pass.
void StreamingFiles::lock (QVDeviceFile* singleInstanceFile)
{
    mCountLocked = 0;
    mpAssignedMemory = nullptr;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (!compareAndSet (&mSlots[i].mFileState, kFileState_Attached, kFileState_Locked))
            continue;
        QVDeviceFile* file = loadFile (&mSlots[i].mpFile);
        if (!file)
        {
            DbgPrint ("ERROR %s unexpected mSlots[i].mpFile is null at index %d\n", "StreamingFiles::lock", int (i));
            continue;
        }
        mLocked[mCountLocked++] = file;
        if (file == singleInstanceFile)
        {
            if (!mNoted)
            {
                mNoted = 1;
                DbgPrint ("FIXME %s Assign Zandorix Tandemlink memory\n", "StreamingFiles::lock");
            }
            // Stays null when the single-instance file is null or not attached, as it was cleared
            // at the start of the pass.
            mpAssignedMemory = file->lockedMemory();
        }
    }
}

void StreamingFiles::unlock()
{
    int32_t unlocked = 0;
    // Returns the slots to attached, so the next pass can pin them again without another
    // dpcAttach.
    for (Slot& s : mSlots)
        unlocked += compareAndSet (&s.mFileState, kFileState_Locked, kFileState_Attached) ? 1 : 0;
    if (unlocked != mCountLocked)
        DbgPrint ("ERROR %s unexpected numUnlocked(%d) != mCountLocked(%d)\n", "StreamingFiles::unlock", int (unlocked),
                  int (mCountLocked));
    mCountLocked = 0;
}

void StreamingFiles::term()
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (mSlots[i].mFileState != kFileState_Free)
            DbgPrint ("ERROR %s slot %d left in state %d\n", "StreamingFiles::term", int (i), int (mSlots[i].mFileState));
        // removeFile also lowers the file count, so after the loop the count is expected to be
        // zero.
        if (QVDeviceFile* f = loadFile (&mSlots[i].mpFile))
            removeFile (f);
        mSlots[i].mFileState = kFileState_Free;
    }
    if (fileCount() != 0)
        DbgPrint ("ERROR %s file count %d\n", "StreamingFiles::term", int (fileCount()));
    mFileCount = 0;
}

// StreamingFilesLocker ------------------------------------------------------------------------------

StreamingFilesLocker::StreamingFilesLocker (QVDevice* device)
{
    if (!device)
        return;
    StreamingFiles& files = device->streamingFiles();
    // At DISPATCH_LEVEL the lock is taken without touching the interrupt level. Otherwise it has
    // to be raised and the old level kept for release, and mAtDpcLevel records which of the two
    // applies.
    if (KeGetCurrentIrql() == DISPATCH_LEVEL)
    {
        KeAcquireSpinLockAtDpcLevel (files.spinLock());
        mAtDpcLevel = true;
    }
    else
    {
        DbgPrint ("StreamingFilesLocker::StreamingFilesLocker WARNING: irql is %d. expected DISPATCH_LEVEL.\n", int (KeGetCurrentIrql()));
        KeAcquireSpinLock (files.spinLock(), &mOldIrql);
        mAtDpcLevel = false;
    }
    mpFiles = &files;
    files.lock (device->singleInstanceFile());
}

void StreamingFilesLocker::release()
{
    StreamingFiles* files = mpFiles;
    if (!files)
        return;
    // Cleared first, so the destructor does nothing after an explicit release.
    mpFiles = nullptr;
    // The slots leave the locked state before the spin lock is given up; otherwise removeFile
    // could find one still locked.
    files->unlock();
    if (mAtDpcLevel)
        KeReleaseSpinLockFromDpcLevel (files->spinLock());
    else
        KeReleaseSpinLock (files->spinLock(), mOldIrql);
}
