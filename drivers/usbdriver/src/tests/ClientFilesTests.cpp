// Client files on the rig: the attach protocol of code 12 on memory a client process lent, the
// streaming slots and their lock, the mixer over the pinned files, and the file operations of opens
// and closes.
#include "QVDevice.h"
#include "QVDeviceFile.h"
#include "QvDriverSM.h"
#include "StreamingFiles.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace sim = kernel::sim;

namespace
{
constexpr uint32_t kClient = 7007;

// A client's 2 MB block: host memory lent at an address of the client's own.
struct LentBlock
{
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t address;
    size_t size;
    int* released;
    LentBlock (uint64_t at, size_t n, int* releasedCount) : bytes (new uint8_t[n]()), address (at), size (n), released (releasedCount)
    {
        sim::lendUserRange (kClient, address, size, bytes.get(), [r = releasedCount] { ++*r; });
    }
    ~LentBlock() { sim::withdrawUserRange (kClient, address); }
    XSharedMemory& memory() { return *reinterpret_cast<XSharedMemory*> (bytes.get()); }
};

struct ClientFiles : ::testing::Test
{
    UsbDriverRig rig;
    int port = 0;
    QVKernelDevice* kd = nullptr;
    QVDevice* device = nullptr;
    int released = 0;
    // Blocks outlive the files that may hold them locked.
    std::vector<std::unique_ptr<LentBlock>> blocks;
    std::vector<PFILE_OBJECT> files;

    void SetUp() override { ASSERT_EQ (rig.load(), STATUS_SUCCESS); }
    void plug (const char* instrument = "korrim")
    {
        port = rig.attach (instrument);
        kd = rig.kernelDevice (port);
        ASSERT_NE (kd, nullptr);
        device = kd->device();
    }
    void TearDown() override
    {
        {
            sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT f : files)
                if (f)
                    rig.close (f);
        }
        sim::closeProcessHandles (kClient);
        sim::withdrawUserRanges (kClient);
        EXPECT_EQ (sim::lentViewCount(), 0u);
        EXPECT_EQ (rig.unload(), 0u);
    }
    PFILE_OBJECT open (const char* name)
    {
        sim::ScopedProcess p (kClient);
        PFILE_OBJECT f = nullptr;
        EXPECT_EQ (rig.open (port, name, &f), STATUS_SUCCESS) << name;
        files.push_back (f);
        return f;
    }
    void close (PFILE_OBJECT f)
    {
        sim::ScopedProcess p (kClient);
        rig.close (f);
        for (auto& g : files)
            if (g == f)
                g = nullptr;
    }
    NTSTATUS control (PFILE_OBJECT f, ULONG code, void* out, ULONG length, ULONG_PTR* information = nullptr)
    {
        sim::ScopedProcess p (kClient);
        ULONG_PTR ignored = 0;
        // The record comes from an address of the client's own, as from the device host.
        return rig.deviceControl (f, code, nullptr, 0, out, length, information ? information : &ignored, 0x7E0000000000ull);
    }
    NTSTATUS attach (PFILE_OBJECT f, uint64_t address, uint8_t flag = 1)
    {
        StreamInfoRecord r {};
        r.mAttach = flag;
        r.mAddress = address;
        return control (f, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &r, sizeof r);
    }
    LentBlock& lend (uint64_t address, size_t size = XSharedMemory::kBytes)
    {
        blocks.push_back (std::make_unique<LentBlock> (address, size, &released));
        return *blocks.back();
    }
    static QVDeviceFile* clientOf (PFILE_OBJECT f) { return static_cast<KeFile*> (f->FsContext)->mpDeviceFile; }
};

} // namespace

TEST_F (ClientFiles, AttachLocksTheLentBlockAndRefusalsLockNothing)
{
    plug();
    PFILE_OBJECT asio = open ("\\IO_ASIO");
    PFILE_OBJECT controlHandle = open ("\\CONTROL");
    QVDeviceFile* file = clientOf (asio);
    ASSERT_NE (file, nullptr);
    LentBlock& block = lend (0x7A0000000000ull);
    LentBlock& small = lend (0x7B0000000000ull, XSharedMemory::kBytes / 2);

    sim::clearDebugLines();
    struct Case
    {
        const char* what;
        PFILE_OBJECT file;
        uint64_t address;
        NTSTATUS status;
    };
    const Case refused[] = {
        { "null address", asio, 0, STATUS_INVALID_PARAMETER },
        { "not lent", asio, 0x7C0000000000ull, STATUS_INVALID_PARAMETER },
        { "lent block too small", asio, small.address, STATUS_INVALID_PARAMETER },
        { "not a client file", controlHandle, block.address, STATUS_INVALID_PARAMETER },
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ (attach (c.file, c.address), c.status) << c.what;
        EXPECT_EQ (file->lockedMemory(), nullptr) << c.what;
    }
    EXPECT_TRUE (sim::hasDebugLine ("ERROR: QVDeviceFile::startStreaming - pSharedAudioOutMemory is NULL"));

    ASSERT_EQ (attach (asio, block.address), STATUS_SUCCESS);
    ASSERT_EQ (file->lockedMemory(), &block.memory()); // the host's view of the client's block
    XSharedMemory& m = block.memory();
    EXPECT_EQ (m.mCapturePosition, -1);
    EXPECT_EQ (m.mAudio.mChannels, device->streamFormat().outChannels ? device->streamFormat().outChannels : 2u);
    EXPECT_EQ (m.mAudio.mMonoChannels, 0u);
    EXPECT_EQ (m.mAudio.mSampleRate, device->streamFormat().rate);
    EXPECT_EQ (m.mAudio.mExtraBytes, 2u); // first link generation
    EXPECT_EQ (device->streamingFiles().fileCount(), 1);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::incStreamingCounter start streaming"));

    // Memory still held: refused, the first attach untouched.
    LentBlock& other = lend (0x7D0000000000ull);
    EXPECT_EQ (attach (asio, other.address), STATUS_INVALID_PARAMETER);
    EXPECT_TRUE (sim::hasDebugLine ("ERROR: QVDeviceFile::startStreaming - mcSharedMem.m_pSharedMemory is still alive"));
    EXPECT_EQ (file->lockedMemory(), &block.memory());

    // The ready file is attached once its client asks for it, at the capture ring's write position.
    AudioSM& capture = kd->driverSM()->captureRing();
    capture.mWritePosition = 4096;
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->dpcCheckAttachClients (nullptr, &capture);
    }
    EXPECT_EQ (device->streamingFiles().mSlots[0].mFileState, StreamingFiles::kFileState_Ready);
    m.mAttachRequest = 1;
    {
        sim::ScopedIrql dpc (DISPATCH_LEVEL);
        device->dpcCheckAttachClients (nullptr, &capture);
    }
    EXPECT_EQ (device->streamingFiles().mSlots[0].mFileState, StreamingFiles::kFileState_Attached);
    EXPECT_EQ (m.mAudio.mWritePosition, 4096u);
    EXPECT_EQ (m.mCapturePosition, 4096);

    // Detach gives the block back: withdrawn, its view goes at once.
    ASSERT_EQ (attach (asio, block.address, 0), STATUS_SUCCESS);
    EXPECT_EQ (file->lockedMemory(), nullptr);
    EXPECT_EQ (device->streamingFiles().fileCount(), 0);
    EXPECT_TRUE (sim::hasDebugLine ("INFO: QVDevice::decStreamingCounter streaming filecount dropped to zero"));
    EXPECT_TRUE (sim::withdrawUserRange (kClient, block.address));
    EXPECT_EQ (released, 1);

    // No free slot: refused, and the block is not kept locked.
    LentBlock& again = lend (0x7A0000000000ull);
    for (StreamingFiles::Slot& s : device->streamingFiles().mSlots)
        s.mpFile = reinterpret_cast<QVDeviceFile*> (uintptr_t (0x10));
    EXPECT_EQ (attach (asio, again.address), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (file->lockedMemory(), nullptr);
    for (StreamingFiles::Slot& s : device->streamingFiles().mSlots)
        s.mpFile = nullptr;
    EXPECT_TRUE (sim::withdrawUserRange (kClient, again.address));
    EXPECT_EQ (released, 2);
    EXPECT_TRUE (sim::hasDebugLine ("INFO: StreamingFiles::attachFile file not attached. should releasing shared memory ?"));
}

TEST_F (ClientFiles, SecondGenerationRingsCarryFourExtraBytes)
{
    plug ("korrim2");
    PFILE_OBJECT asio = open ("\\IO_ASIO");
    LentBlock& block = lend (0x7A0000000000ull);
    ASSERT_EQ (attach (asio, block.address), STATUS_SUCCESS);
    EXPECT_EQ (block.memory().mAudio.mExtraBytes, 4u);
}

TEST_F (ClientFiles, ProcessIdsAndTheFileOperationsOfOpensAndCloses)
{
    plug();
    PFILE_OBJECT a = open ("\\IO_ASIO"), b = open ("\\IO_ASIO"), c = open ("\\IO_SINGLE_INSTANCE");
    PFILE_OBJECT controlHandle = open ("\\CONTROL"), driverFile = open ("");
    EXPECT_EQ (device->fileCount(), 3);
    EXPECT_EQ (device->asioFileCount(), 2);
    EXPECT_EQ (device->singleInstanceFile(), clientOf (c));
    int32_t pids[] = { 77, 77, 78 };
    PFILE_OBJECT clients[] = { a, b, c };
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (control (clients[i], QVIOCTL_SET_CLIENT_PID, &pids[i], 4), STATUS_SUCCESS);
    int32_t pid = 1;
    EXPECT_EQ (control (driverFile, QVIOCTL_SET_CLIENT_PID, &pid, 4), STATUS_INVALID_PARAMETER);
    struct Case
    {
        PFILE_OBJECT file;
        uint32_t others;
    };
    const Case cases[] = { { a, 1 }, { b, 1 }, { c, 0 }, { controlHandle, 0 } };
    for (const Case& k : cases)
    {
        uint32_t n = 99;
        ULONG_PTR information = 0;
        EXPECT_EQ (control (k.file, QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID, &n, 4, &information), STATUS_SUCCESS);
        EXPECT_EQ (n, k.others);
        EXPECT_EQ (information, 4u);
    }

    // One single-instance file at a time; closing it lets a new one open.
    PFILE_OBJECT refused = nullptr;
    {
        sim::ScopedProcess p (kClient);
        EXPECT_EQ (rig.open (port, "\\IO_SINGLE_INSTANCE", &refused), STATUS_NO_MORE_FILES);
    }
    close (c);
    EXPECT_EQ (device->singleInstanceFile(), nullptr);
    PFILE_OBJECT c2 = open ("\\IO_SINGLE_INSTANCE");
    EXPECT_EQ (device->singleInstanceFile(), clientOf (c2));

    // Closing the solo file clears it; the last client close idles the interfaces, with no stream.
    device->setSoloFile (clientOf (b));
    close (b);
    EXPECT_EQ (device->soloFile(), nullptr);
    sim::clearDebugLines();
    close (a);
    EXPECT_FALSE (sim::hasDebugLine ("QVDevice::idleAudioInterfaces"));
    close (c2);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::idleAudioInterfaces"));
    EXPECT_EQ (device->fileCount(), 0);
    EXPECT_EQ (device->asioFileCount(), 0);
}

TEST (StreamingSlots, LockPinsTheAttachedFilesInSlotOrder)
{
    StreamingFiles s;
    s.init();
    QVDeviceFile three (nullptr, nullptr, 1, 0), five (nullptr, nullptr, 1, 0), nine (nullptr, nullptr, 2, 0);
    s.mSlots[3] = { StreamingFiles::kFileState_Attached, &three };
    s.mSlots[5] = { StreamingFiles::kFileState_Ready, &five };
    s.mSlots[9] = { StreamingFiles::kFileState_Attached, &nine };
    s.lock (&nine);
    ASSERT_EQ (s.lockedCount(), 2);
    EXPECT_EQ (s.lockedFile (0), &three);
    EXPECT_EQ (s.lockedFile (1), &nine);
    EXPECT_EQ (s.assignedMemory(), nullptr); // the single-instance file holds no memory
    EXPECT_EQ (s.mSlots[3].mFileState, StreamingFiles::kFileState_Locked);
    EXPECT_EQ (s.mSlots[5].mFileState, StreamingFiles::kFileState_Ready);
    s.unlock();
    EXPECT_EQ (s.mSlots[3].mFileState, StreamingFiles::kFileState_Attached);
    EXPECT_EQ (s.mSlots[9].mFileState, StreamingFiles::kFileState_Attached);
    EXPECT_EQ (s.lockedCount(), 0);

    // An attached slot without a file is locked, logged and not counted; the unlock finds one more.
    s.mSlots[12] = { StreamingFiles::kFileState_Attached, nullptr };
    sim::clearDebugLines();
    s.lock (nullptr);
    EXPECT_EQ (s.lockedCount(), 2);
    EXPECT_TRUE (sim::hasDebugLine ("ERROR StreamingFiles::lock unexpected mSlots[i].mpFile is null at index 12"));
    s.unlock();
    EXPECT_TRUE (sim::hasDebugLine ("ERROR StreamingFiles::unlock unexpected numUnlocked(3) != mCountLocked(2)"));

    // A ready slot without a file falls to free at the next attach pass; a file without memory stays ready.
    s.mSlots[12] = { StreamingFiles::kFileState_Ready, nullptr };
    s.dpcAttachReadyFiles (0, 0);
    EXPECT_EQ (s.mSlots[12].mFileState, StreamingFiles::kFileState_Free);
    EXPECT_EQ (s.mSlots[5].mFileState, StreamingFiles::kFileState_Ready);
    EXPECT_FALSE (s.attachFile (&five)); // already in a slot
    EXPECT_FALSE (s.attachFile (nullptr));
    for (int i : { 3, 5, 9 })
        s.mSlots[i] = { StreamingFiles::kFileState_Free, nullptr };
}

TEST_F (ClientFiles, LockerReleasesOnceAndMixerSumsClipsAndSolos)
{
    plug();
    PFILE_OBJECT a = open ("\\IO_ASIO"), b = open ("\\IO_ASIO");
    LentBlock& ba = lend (0x7A0000000000ull);
    LentBlock& bb = lend (0x7B0000000000ull);
    ASSERT_EQ (attach (a, ba.address), STATUS_SUCCESS);
    ASSERT_EQ (attach (b, bb.address), STATUS_SUCCESS);
    QVDeviceFile* fa = clientOf (a);
    QVDeviceFile* fb = clientOf (b);
    ba.memory().mAttachRequest = bb.memory().mAttachRequest = 1;
    AudioSM& capture = kd->driverSM()->captureRing();
    capture.mWritePosition = 0;
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    device->dpcCheckAttachClients (nullptr, &capture);
    const uint32_t channels = fa->ringGeometry().channels;
    ASSERT_EQ (fb->ringGeometry().channels, channels);

    // Client A writes 64 frames, B only 32.
    auto write = [&] (LentBlock& block, QVDeviceFile* f, uint32_t frames, int32_t value)
    {
        std::vector<int32_t> src (frames * channels, value);
        AudioSM::writeFrames (block.memory().mAudio, f->ringGeometry(), src.data(), frames, nullptr);
    };
    write (ba, fa, 64, 0x400000);
    write (bb, fb, 32, 0x3FFFFF);
    std::vector<int32_t> out (64 * channels, 7);
    {
        StreamingFilesLocker locker (device);
        ASSERT_NE (locker.files(), nullptr);
        ASSERT_EQ (locker.files()->lockedCount(), 2);
        PCMMixer::mix (*locker.files(), &audioInt32ClipShift8, out.data(), 0, 64, channels, nullptr);
        locker.release();
        EXPECT_EQ (locker.files(), nullptr);
        locker.release(); // harmless
    }
    EXPECT_EQ (device->streamingFiles().mSlots[0].mFileState, StreamingFiles::kFileState_Attached);
    EXPECT_EQ (out[0], 0x7FFFFF00);                         // 0x7FFFFF: clipped at the top
    EXPECT_EQ (out[size_t (40) * channels], 0x400000 << 8); // B lacks frames 32..63: A's stay
    EXPECT_EQ (bb.memory().mStats[0], 32u);                 // and B's ring counts them missing
    EXPECT_EQ (ba.memory().mStats[0], 0u);

    // A solo file that is not first: only its samples; the first file's are not read.
    std::fill (out.begin(), out.end(), 7);
    {
        StreamingFilesLocker locker (device);
        PCMMixer::mix (*locker.files(), nullptr, out.data(), 0, 32, channels, fb);
    }
    EXPECT_EQ (out[0], 0x3FFFFF);
    EXPECT_EQ (out[size_t (31) * channels], 0x3FFFFF);
    EXPECT_EQ (out[size_t (32) * channels], 7); // beyond the count nothing is written

    // A lacking first file leaves silence where it lacks.
    std::fill (out.begin(), out.end(), 7);
    {
        StreamingFilesLocker locker (device);
        PCMMixer::mix (*locker.files(), nullptr, out.data(), 32, 64, channels, fb);
    }
    EXPECT_EQ (out[0], 0);

    // No files: zeros and the warning.
    StreamingFiles empty;
    empty.init();
    std::vector<int32_t> two (128, 5);
    sim::clearDebugLines();
    PCMMixer::mix (empty, nullptr, two.data(), 0, 64, 2, nullptr);
    EXPECT_EQ (std::count (two.begin(), two.end(), 0), 128);
    EXPECT_TRUE (sim::hasDebugLine ("Warning: PCMMixer::mix no files"));
}

// A performance mode changed by a client reaches the running stream at the next service pass; values
// out of range are overwritten with those in use.
TEST_F (ClientFiles, PerformanceModeReachesTheStream)
{
    plug();
    device->mStreamingParams.mIsHighSpeed = 1;
    PerformanceMode& mode = device->settings().mDeviceSettings.mPerformanceMode;
    StreamingFiles none;
    none.init();
    AudioSM& ring = kd->driverSM()->captureRing();
    struct Case
    {
        uint32_t length, count;
        uint32_t ms, frames, oMax, keptLength, keptCount;
    };
    const Case cases[] = {
        { 5, 3, 5, 40, 3, 5, 3 }, // 5 ms: 40 microframes
        { 0, 3, 5, 40, 3, 5, 3 }, // 0 is replaced by the running heartbeat
        { 1, 4, 1, 8, 4, 1, 4 },  { 6, 1, 1, 8, 4, 1, 4 }, { 2, 2, 2, 16, 2, 2, 2 },
    };
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    for (const Case& c : cases)
    {
        mode.mLength = c.length;
        mode.mCount = c.count;
        device->dpcCheckClientNotification (none, ring);
        EXPECT_EQ (device->mStreamingParams.mUSBHeartBeatTimeMS, c.ms) << c.length;
        EXPECT_EQ (device->mStreamingParams.mUSBHeartBeatFrames, c.frames) << c.length;
        EXPECT_EQ (device->mStreamingParams.mStreamingOMax, c.oMax) << c.count;
        EXPECT_EQ (mode.mLength, c.keptLength);
        EXPECT_EQ (mode.mCount, c.keptCount);
    }
    EXPECT_TRUE (sim::hasDebugLine ("mStreamingParams.mUSBHeartBeatTimeMS changed to :5(40) MS"));
    EXPECT_TRUE (sim::hasDebugLine ("mStreamingParams.mStreamingOMax changed to :4"));
}

// A client is woken once the capture ring holds its threshold beyond its capture position.
TEST_F (ClientFiles, ClientsAreWokenAtTheirThreshold)
{
    plug();
    PFILE_OBJECT asio = open ("\\IO_ASIO");
    LentBlock& block = lend (0x7A0000000000ull);
    ASSERT_EQ (attach (asio, block.address), STATUS_SUCCESS);
    int woken = 0;
    HANDLE thread = sim::createProcessThreadToken (kClient);
    HANDLE event = sim::createProcessEvent (kClient, SynchronizationEvent, [&] { ++woken; });
    QvThreadRegistration r { uint64_t (reinterpret_cast<uintptr_t> (thread)), uint64_t (reinterpret_cast<uintptr_t> (event)) };
    ASSERT_EQ (control (asio, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &r, sizeof r), STATUS_SUCCESS);
    XSharedMemory& m = block.memory();
    m.mNotificationThreshold = 64;
    m.mAttachRequest = 1;
    AudioSM& capture = kd->driverSM()->captureRing();
    capture.mWritePosition = 1000;
    sim::ScopedIrql dpc (DISPATCH_LEVEL);
    device->dpcCheckAttachClients (nullptr, &capture);
    ASSERT_EQ (m.mCapturePosition, 1000);
    const struct
    {
        uint32_t written;
        int wakes;
    } steps[] = { { 1000, 0 }, { 1063, 0 }, { 1064, 1 }, { 1100, 2 } };
    for (const auto& s : steps)
    {
        capture.mWritePosition = s.written;
        StreamingFilesLocker locker (device);
        device->dpcCheckClientNotification (*locker.files(), capture);
        EXPECT_EQ (woken, s.wakes) << s.written;
    }
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::dpcCheckClientNotification smallestBufferSize is now:64"));
}

// The set-up after configuration: layouts from the stored format, converters, the rings bound to the
// chosen pipes, a suspended stream restarted; with a hardware failure only the first step runs.
TEST_F (ClientFiles, SetUpAfterConfiguration)
{
    plug();
    QVDevice& d = *device;
    const StreamFormat& f = d.streamFormat();
    EXPECT_EQ (d.mIns.deviceChannels, f.inChannels);
    EXPECT_EQ (d.mOuts.deviceChannels, f.outChannels);
    EXPECT_EQ (d.mIsocInRing.pipe(), d.m_pcInPipeIsoc);
    EXPECT_EQ (d.mIsocOutRing.pipe(), d.m_pcOutPipe);
    EXPECT_EQ (d.mFeedbackRing.pipe(), d.mFeedbackPipe);
    EXPECT_EQ (d.mKeepAliveRing.pipe(), d.m_pcOutPipeKeepAlive);
    if (d.m_pcInPipeIsoc)
    {
        EXPECT_NE (d.mIsoInDecoder, nullptr);
    }

    sim::clearDebugLines();
    d.mStreamingSuspended = true;
    d.configure (3);
    EXPECT_FALSE (d.mStreamingSuspended);
    EXPECT_EQ (sim::countDebugLines ("QVDevice::startStreaming"), 1u);
    EXPECT_TRUE (sim::hasDebugLine ("QVDevice::idleAudioInterfaces"));
    d.configure (3); // a stopped stream stays stopped
    EXPECT_EQ (sim::countDebugLines ("QVDevice::startStreaming"), 1u);

    // The frame pattern follows the stream's rate and layouts.
    d.configureFramePatterns();
    EXPECT_EQ (d.mFramePattern.mFramesPerMs, f.rate / 1000);
    EXPECT_EQ (d.mFramePattern.mInputFrameBytes,
               d.mIns.sampleBytes * d.mIns.deviceChannels != 0 ? d.mIns.sampleBytes * d.mIns.deviceChannels : 1);

    d.settings().mDeviceSettings.options.digitalRate = 44100;
    d.mIsocInRing.bindPipe (nullptr);
    d.onHardwareDeviceFailure (STATUS_NOT_SUPPORTED);
    sim::clearDebugLines();
    d.mStreamingSuspended = true;
    d.configure (3);
    EXPECT_EQ (d.settings().mDeviceSettings.options.digitalRate, 0u);
    EXPECT_EQ (d.mIsocInRing.pipe(), nullptr);
    EXPECT_TRUE (d.mStreamingSuspended);
    EXPECT_FALSE (sim::hasDebugLine ("QVDevice::idleAudioInterfaces"));
}

// An unplugged device gives every client's block back at once; the files stay until their handles close.
TEST_F (ClientFiles, UnplugGivesTheClientBlocksBack)
{
    plug();
    PFILE_OBJECT asio = open ("\\IO_ASIO");
    LentBlock& block = lend (0x7A0000000000ull);
    ASSERT_EQ (attach (asio, block.address), STATUS_SUCCESS);
    device->deviceUnplugged();
    EXPECT_EQ (clientOf (asio)->lockedMemory(), nullptr);
    EXPECT_EQ (device->fileCount(), 1);
    EXPECT_TRUE (sim::withdrawUserRange (kClient, block.address));
    EXPECT_EQ (released, 1); // no lock held the view any more
}

// Refusals at the edges of the attach: a lent block one byte short of 2 MB, and a file that already
// sits in a streaming slot. Neither keeps the block locked.
TEST_F (ClientFiles, AttachRefusalsAtTheEdgesLockNothing)
{
    plug();
    PFILE_OBJECT asio = open ("\\IO_ASIO");
    QVDeviceFile* file = clientOf (asio);
    LentBlock& short1 = lend (0x7A0000000000ull, XSharedMemory::kBytes - 1);
    EXPECT_EQ (attach (asio, short1.address), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (file->lockedMemory(), nullptr);
    EXPECT_TRUE (sim::withdrawUserRange (kClient, short1.address));
    EXPECT_EQ (released, 1);

    LentBlock& block = lend (0x7B0000000000ull);
    StreamingFiles::Slot& slot = device->streamingFiles().mSlots[7];
    slot = { StreamingFiles::kFileState_Ready, file };
    EXPECT_EQ (attach (asio, block.address), STATUS_INVALID_PARAMETER);
    EXPECT_EQ (file->lockedMemory(), nullptr);
    slot = { StreamingFiles::kFileState_Free, nullptr };
    EXPECT_EQ (device->streamingFiles().fileCount(), 0);
    EXPECT_TRUE (sim::withdrawUserRange (kClient, block.address));
    EXPECT_EQ (released, 2);
}

// Frames a client has not written yet are never taken from what its ring still holds: a lacking
// first client leaves silence there, a lacking further client adds nothing, and both count the frames
// as missing. The system audio path keeps no statistics and reads its ring as it stands.
TEST_F (ClientFiles, FramesAClientLacksAreNotStaleAudio)
{
    plug();
    PFILE_OBJECT a = open ("\\IO_ASIO"), b = open ("\\IO_ASIO");
    LentBlock& ba = lend (0x7A0000000000ull);
    LentBlock& bb = lend (0x7B0000000000ull);
    ASSERT_EQ (attach (a, ba.address), STATUS_SUCCESS);
    ASSERT_EQ (attach (b, bb.address), STATUS_SUCCESS);
    // The system audio path's file, with a block of the driver's own; it is not asked to attach.
    auto kernelBlock = std::make_unique<uint8_t[]> (XSharedMemory::kBytes);
    XSharedMemory& memory = *reinterpret_cast<XSharedMemory*> (kernelBlock.get());
    QVDeviceFile* system = device->createFile (nullptr, QVDeviceFile::kSystemAudio, 0);
    ASSERT_NE (system, nullptr);
    ASSERT_EQ (system->startStreaming (&memory, XSharedMemory::kBytes, KernelMode), STATUS_SUCCESS);

    ba.memory().mAttachRequest = bb.memory().mAttachRequest = 1;
    AudioSM& capture = kd->driverSM()->captureRing();
    capture.mWritePosition = 0;
    auto dpc = std::make_unique<sim::ScopedIrql> (DISPATCH_LEVEL);
    device->dpcCheckAttachClients (nullptr, &capture);
    ASSERT_EQ (device->streamingFiles().mSlots[0].mpFile, clientOf (a)); // A mixes first
    const uint32_t channels = clientOf (a)->ringGeometry().channels;
    // Each ring holds 64 frames of its value; its writer then stands at 32 (frames 32..63 are stale).
    auto fill = [&] (LentBlock& block, PFILE_OBJECT f, int32_t value, uint32_t writtenTo)
    {
        block.memory().mAudio.mWritePosition = 0;
        std::vector<int32_t> src (size_t (64) * channels, value);
        AudioSM::writeFrames (block.memory().mAudio, clientOf (f)->ringGeometry(), src.data(), 64, nullptr);
        block.memory().mAudio.mWritePosition = writtenTo;
        block.memory().mStats[0] = 0;
    };
    struct Case
    {
        const char* what;
        uint32_t aWritten, bWritten;
        int32_t tail; // frames 32..63 of the mix
    } cases[] = { { "first lacks", 32, 64, 0x10 }, { "second lacks", 64, 32, 0x100 }, { "both lack", 32, 32, 0 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        fill (ba, a, 0x100, c.aWritten);
        fill (bb, b, 0x10, c.bWritten);
        std::vector<int32_t> out (size_t (64) * channels, 7);
        {
            StreamingFilesLocker locker (device);
            ASSERT_EQ (locker.files()->lockedCount(), 2);
            PCMMixer::mix (*locker.files(), nullptr, out.data(), 0, 64, channels, nullptr);
        }
        EXPECT_EQ (out[0], 0x110);
        EXPECT_EQ (out[size_t (32) * channels], c.tail);
        EXPECT_EQ (out[size_t (63) * channels + channels - 1], c.tail);
        EXPECT_EQ (ba.memory().mStats[0], 64 - c.aWritten);
        EXPECT_EQ (bb.memory().mStats[0], 64 - c.bWritten);
    }

    // The system audio path: the same ring state, read as it stands and without statistics.
    const uint32_t systemChannels = system->ringGeometry().channels;
    std::vector<int32_t> src (size_t (64) * systemChannels, 0x1000);
    AudioSM::writeFrames (memory.mAudio, system->ringGeometry(), src.data(), 64, nullptr);
    memory.mAudio.mWritePosition = 32;
    for (AudioSampleRoutine routine : { &audioInt32CopySet, &audioInt32Add })
    {
        std::vector<int32_t> out (size_t (64) * systemChannels, 0);
        system->dpcRead (out.data(), 0, 64, routine, nullptr);
        EXPECT_EQ (out[size_t (48) * systemChannels], 0x1000);
        EXPECT_EQ (memory.mStats[0], 0u);
        EXPECT_EQ (memory.mStats[1], 0u);
    }
    dpc.reset();
    device->deleteFile (system);
}
