/*
 * Plays the part of an audio client: it maps the driver's block for capture and lends a block of
 * its own for output. Control requests go through two handles, while samples move through shared
 * memory without a device call. Open comes first, then attach; the capture position in the
 * client's block stays negative until the driver has attached it, and reads return nothing until
 * then. Closing releases the handles before the memory they refer to.
 */
#include "usbdrv_client/StreamingClient.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DeviceQuirks.h"
#include "usbdriver/StreamRecords.h"
#include "usbdriver/UsbDeviceId.h"
#include "win32/VirtualMemory.h"

#include <cstring>

namespace usbdrv_client
{

bool StreamingClient::fail()
{
    mStatus = win32::lastNtStatus();
    return false;
}

// On failure the handles opened so far stay in the members; the next open() or the destructor
// releases them through close().
bool StreamingClient::open (const std::string& path)
{
    close();
    // Each open's own status: a device that is still starting turns openers away.
    mDriverFile = win32::CreateFileA (path.c_str());
    if (mDriverFile == win32::INVALID_HANDLE_VALUE)
        return fail();
    mAsio = win32::CreateFileA ((path + "\\IO_ASIO").c_str());
    if (mAsio == win32::INVALID_HANDLE_VALUE)
        return fail();
    // The driver answers in the same record, and its mResult is what MapDeviceMemory turns into a
    // pointer.
    ZqIOCTL map { 24, ZqIOCTL::kMapSharedMemory, ZqIOCTL::kMemoryDriverBlock, sizeof (QvDriverSMBlock), 0 };
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (mDriverFile, QVIOCTL_GENERIC_REQUEST, nullptr, 0, &map, sizeof map, &got))
        return fail();
    mDriverBlock = static_cast<const QvDriverSMBlock*> (win32::MapDeviceMemory (map.mResult, sizeof (QvDriverSMBlock)));
    // The version is compared before other fields are used, since their layout depends on it.
    if (!mDriverBlock || mDriverBlock->mVersion != kQvInterfaceVersion)
    {
        mStatus = win32::NTSTATUS (0xC000000D);
        return false;
    }
    // The capture ring's geometry as the header tells it; the client checks what it reads against it.
    const AudioSM& c = mDriverBlock->mAudio;
    mCapture.frames = c.mFrames;
    mCapture.channels = c.mChannels;
    mCapture.audioBytesPerFrame = c.mAudioBytesPerFrame;
    mCapture.extraBytes = 0;
    // The product is formed in 64 bits, so large header values can't wrap around and pass the
    // limit.
    if (mCapture.frames > AudioSM::kMaxFrames || mCapture.channels > AudioSM::kMaxChannels ||
        uint64_t (mCapture.frames) * mCapture.audioBytesPerFrame > AudioSM::kSampleAreaBytes)
    {
        mStatus = win32::NTSTATUS (0xC000000D);
        return false;
    }
    return true;
}

// Needs open() first. The block, thread handle and event are created once and used again by a
// later attach.
bool StreamingClient::attach (int32_t bufferFrames)
{
    StreamSettings state {};
    DeviceDescriptorRecord descriptor {};
    win32::DWORD got = 0;
    // The stream's channels and rate shape the output ring, and the descriptor's ids decide its
    // extra bytes.
    if (!win32::DeviceIoControl (mAsio, QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got) ||
        !win32::DeviceIoControl (mAsio, QVIOCTL_GET_DEVICE_DESCRIPTOR, nullptr, 0, &descriptor, sizeof descriptor, &got))
        return fail();
    if (!mBlock)
        mBlock = static_cast<XSharedMemory*> (
            win32::VirtualAlloc (nullptr, XSharedMemory::kBytes, win32::MEM_COMMIT | win32::MEM_RESERVE, win32::PAGE_READWRITE));
    if (!mBlock)
    {
        mStatus = win32::NTSTATUS (0xC000009A);
        return false;
    }
    const UsbDeviceId id (descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice);
    // Extra bytes for the output ring by device family: 4, 2 or none. The second generation is
    // tested first.
    const uint32_t extra = id.isTandemlink2Device() ? 4 : id.isTandemlink1Device() ? 2 : 0;
    mOutput = AudioSM::init (mBlock->mAudio, state.channels.outChannels, 0, state.channels.rate, extra);
    mBlock->mNotificationThreshold = bufferFrames;
    // Negative marks the block as not attached; readCapture() returns 0 while it stays so.
    mBlock->mCapturePosition = -1;
    // The request is held at 0 while the block is lent and the thread registered, and is raised
    // only at the end.
    mBlock->mAttachRequest = 0;

    StreamInfoRecord r {};
    r.mAttach = 1;
    r.mAddress = uint64_t (reinterpret_cast<uintptr_t> (mBlock));
    if (!win32::DeviceIoControl (mAsio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &r, sizeof r, &got))
        return fail();
    if (!mThread)
        mThread = win32::CreateDeviceThreadHandle();
    if (!mEvent)
        mEvent = win32::CreateEventA (nullptr, win32::FALSE_, win32::FALSE_, nullptr);
    QvThreadRegistration t { uint64_t (reinterpret_cast<uintptr_t> (mThread)), uint64_t (reinterpret_cast<uintptr_t> (mEvent)) };
    // A missing thread handle or event ends the attach here, before the driver is asked to
    // register them.
    if (!mThread || !mEvent || !win32::DeviceIoControl (mAsio, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, nullptr, 0, &t, sizeof t, &got))
        return fail();
    // Raised last and with full ordering, so a driver that sees the request also sees the finished
    // ring layout and settings.
    __atomic_store_n (&mBlock->mAttachRequest, 1u, __ATOMIC_SEQ_CST);
    return true;
}

// Only withdraws the block from the driver; its memory stays allocated for another attach() or for
// close().
bool StreamingClient::detach()
{
    StreamInfoRecord r {};
    r.mAttach = 0;
    r.mAddress = uint64_t (reinterpret_cast<uintptr_t> (mBlock));
    win32::DWORD got = 0;
    if (mAsio == win32::INVALID_HANDLE_VALUE ||
        !win32::DeviceIoControl (mAsio, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &r, sizeof r, &got))
        return fail();
    return true;
}

uint32_t StreamingClient::readCapture (int32_t* dst, uint32_t maxFrames)
{
    if (!mBlock || !mDriverBlock)
        return 0;
    // The stream lays out the capture ring when it starts: take its geometry once it is there.
    const AudioSM& header = mDriverBlock->mAudio;
    // Compared on each call, because the ring may have been laid out after open() took its first
    // copy.
    if (mCapture.frames != header.mFrames || mCapture.channels != header.mChannels)
    {
        AudioSM::Geometry g;
        g.frames = header.mFrames;
        g.channels = header.mChannels;
        g.audioBytesPerFrame = header.mAudioBytesPerFrame;
        // Samples are read as 32-bit values, so a frame has to be exactly four bytes per channel.
        // A header that doesn't fit leaves the old geometry in place and yields no frames.
        if (g.frames > AudioSM::kMaxFrames || g.channels > AudioSM::kMaxChannels || g.audioBytesPerFrame != g.channels * 4 ||
            uint64_t (g.frames) * g.audioBytesPerFrame > AudioSM::kSampleAreaBytes)
            return 0;
        mCapture = g;
    }
    if (!mCapture.frames || mCapture.channels == 0)
        return 0;
    const int32_t position = __atomic_load_n (&mBlock->mCapturePosition, __ATOMIC_ACQUIRE);
    if (position < 0)
        return 0; // not attached yet
    const AudioSM& ring = mDriverBlock->mAudio;
    // The frames written so far are the sum of the ring's write position and its write offset.
    const uint32_t written =
        __atomic_load_n (&ring.mWritePosition, __ATOMIC_ACQUIRE) + uint32_t (__atomic_load_n (&ring.mWriteOffset, __ATOMIC_RELAXED));
    uint32_t available = written - uint32_t (position);
    if (available > mCapture.frames)
    {
        // With a ring of 1024 frames, a position of 300 and 1500 written, 1200 are due: 176 count
        // as lost and reading starts at 476.
        mOverrunFrames += available - mCapture.frames;
        available = mCapture.frames; // fell behind a whole ring: the newest frames
    }
    const uint32_t n = available < maxFrames ? available : maxFrames;
    // Starts at the oldest frame still held. With 100 available and room for 64, the remaining 36
    // are left for the next call.
    uint32_t at = written - available;
    AudioSM::readFrames (const_cast<AudioSM&> (ring), mCapture, &at, dst, n, &audioInt32CopySet, nullptr, nullptr);
    // Stored after the copy with release order, so the new position never shows before the frames
    // have been read.
    __atomic_store_n (&mBlock->mCapturePosition, int32_t (at), __ATOMIC_RELEASE);
    return n;
}

uint32_t StreamingClient::writeOutput (const int32_t* src, uint32_t frames)
{
    return mBlock ? XSharedMemory::writeOutput (*mBlock, mOutput, src, frames) : 0;
}

uint32_t StreamingClient::outputFramesWanted (uint32_t lead) const
{
    return mBlock ? XSharedMemory::outputFramesWanted (*mBlock, mOutput, lead) : 0;
}

// A failed request also gives 0, so the result alone doesn't tell it from an empty queue.
uint64_t StreamingClient::takeNotification()
{
    uint64_t both = 0;
    win32::DWORD got = 0;
    if (mDriverFile == win32::INVALID_HANDLE_VALUE ||
        !win32::DeviceIoControl (mDriverFile, QVIOCTL_GET_NOTIFICATION_CODE, nullptr, 0, &both, sizeof both, &got))
        return 0;
    return both;
}

bool StreamingClient::waitForAudio (int ms)
{
    // The event resets itself: one wake satisfies one wait. Without a registered event the result
    // is false at once.
    return mEvent && win32::WaitForSingleObject (mEvent, win32::DWORD (ms)) == win32::WAIT_OBJECT_0;
}

void StreamingClient::close()
{
    // Both handles go before the thread, event and block, which the driver may use while they are
    // open.
    if (mAsio != win32::INVALID_HANDLE_VALUE)
        win32::CloseHandle (mAsio);
    if (mDriverFile != win32::INVALID_HANDLE_VALUE)
        win32::CloseHandle (mDriverFile);
    mAsio = mDriverFile = win32::INVALID_HANDLE_VALUE;
    if (mThread)
        win32::CloseHandle (mThread);
    if (mEvent)
        win32::CloseHandle (mEvent);
    mThread = mEvent = nullptr;
    if (mBlock)
        win32::VirtualFree (mBlock, 0, win32::MEM_RELEASE);
    mBlock = nullptr;
    mDriverBlock = nullptr;
}

} // namespace usbdrv_client
