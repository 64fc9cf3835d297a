#include "InterruptAudio.h"

#include "QVDevice.h"
#include "usbdescriptors.h"

#include "zqcore/core.h"

#include <cstring>

namespace
{
bool isGen2 (const QVDevice* device) { return device && device->identity().isTandemlink2Device(); }
bool chipFamilyInterrupt (QVDevice* device)
{
    if (!device)
        return false;
    const UsbDeviceId id = device->identity();
    const bool mode = device->settings().mStreamingMode == 1;
    return id.streamsOverInterruptA (mode) || id.streamsOverInterruptB (mode);
}
bool isInterruptPipe (const UsbPipe* pipe) { return pipe && (pipe->isInterruptIn() || pipe->isInterruptOut()); }
} // namespace

// AudioInterruptRB -----------------------------------------------------------------------------------

AudioInterruptRB::AudioInterruptRB (QVDevice* device) : mpDevice (device) { setChannels (nullptr, 44100, 2, 1, 0); }

bool AudioInterruptRB::allocate (CCHAR irpStackSize)
{
    if (mpIrp)
    {
        DbgPrint ("AudioInterruptRB::allocate already allocated\n");
        return false;
    }
    mpIrp = IoAllocateIrp (irpStackSize, FALSE);
    mpBlock = nullptr;
    mpData = nullptr;
    return mpIrp != nullptr;
}

void AudioInterruptRB::setChannels (const UsbPipe* pipe, int32_t rate, int32_t channels, int32_t milliseconds, int32_t framesPerBlock)
{
    DbgPrint ("AudioInterruptRB::setChannels(pPipe:%p samplerate:%d channels:%d milliseconds:%d iBulkFramesPerBlock:%d)\n",
              static_cast<const void*> (pipe), int (rate), int (channels), int (milliseconds), int (framesPerBlock));
    mSampleRate = rate;
    mChannels = channels;
    mSamplesPerMicroframe = rate / 8000 + 1;
    mExpectedEndpointBytes = mSamplesPerMicroframe * channels * 4;
    mFramesPerBlock = framesPerBlock;
    if (framesPerBlock > 0 && pipe)
    {
        mSamplesPerMicroframe = framesPerBlock;
        mExpectedEndpointBytes = pipe->maxPacketSize();
    }
    if (isGen2 (mpDevice) && isInterruptPipe (pipe))
        mExpectedEndpointBytes += kUnitHeaderBytes;
    if (chipFamilyInterrupt (mpDevice) && pipe && channels > 0)
    {
        DbgPrint ("check kvb20 int\n");
        mExpectedEndpointBytes = pipe->maxPacketSize();
        mSamplesPerMicroframe = mExpectedEndpointBytes / channels / 4;
    }
    setTransferMilliSecondsLength (pipe, milliseconds);
    DbgPrint ("AudioInterruptRB::setChannels SR:%d CH:%d spmf:%d exp.ep:%d mSamplesPerTransfer :%d req-sizes:%d\n", int (mSampleRate),
              int (mChannels), int (mSamplesPerMicroframe), int (mExpectedEndpointBytes), int (mSamplesPerTransfer), int (mRequestBytes));
}

void AudioInterruptRB::setTransferMilliSecondsLength (const UsbPipe*, int32_t milliseconds)
{
    DbgPrint ("%s to %d. mExpectedEndpointBytes:%d\n", "AudioInterruptRB::setTransferMilliSecondsLength", int (milliseconds),
              int (mExpectedEndpointBytes));
    milliseconds = milliseconds < 1 ? 1 : milliseconds > 5 ? 5 : milliseconds;
    int32_t samples = mSamplesPerMicroframe;
    int32_t bytes = mExpectedEndpointBytes;
    if (mFramesPerBlock > 0)
    {
        const int32_t k = milliseconds * mSampleRate / 1000 / mFramesPerBlock;
        samples = mSamplesPerMicroframe * k;
        bytes = mExpectedEndpointBytes * k;
    }
    else if (mSamplesPerMicroframe > 0)
    {
        samples *= milliseconds * 8;
        bytes *= milliseconds * 8;
    }
    mMilliseconds = milliseconds;
    mSamplesPerTransfer = samples;
    mRequestBytes = bytes;
    DbgPrint (
        "AudioInterruptRB::setTransferMilliSecondsLength to %d samples:%d,bytes:%d mSamplesPerMicroframe:%d mExpectedEndpointBytes:%d \n",
        int (milliseconds), int (samples), int (bytes), int (mSamplesPerMicroframe), int (mExpectedEndpointBytes));
}

void AudioInterruptRB::prepare (const UsbPipe* pipe, bool isInterruptIn, int32_t rate, int32_t channels, int32_t milliseconds,
                                int32_t framesPerBlock)
{
    if (const int32_t count = __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST))
    {
        DbgPrint ("FATAL AudioInterruptRB::prepare - mUseCount:%d !!\n", int (count));
        mpData = nullptr;
        return;
    }
    setChannels (pipe, rate, channels, milliseconds, framesPerBlock);
    mTransferFlags = isInterruptIn ? USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK : USBD_SHORT_TRANSFER_OK;
    if (!mpBlock)
        mpBlock = mMemory.allocate (kBlockBytes);
    mpData = nullptr;
    if (mpBlock)
    {
        std::memset (mpBlock, 0, kBlockBytes);
        mpData = static_cast<uint8_t*> (mpBlock) + kUrbBytes;
    }
    initRead (pipe);
}

void AudioInterruptRB::fillUrb (const UsbPipe* pipe, uint32_t flags, uint32_t length, void* buffer)
{
    IoReuseIrp (mpIrp, STATUS_SUCCESS);
    mpIrp->Cancel = FALSE;
    mpIrp->IoStatus.Information = 0;
    std::memset (mpBlock, 0, kUrbBytes);
    URB_BULK_OR_INTERRUPT_TRANSFER& t = urb()->UrbBulkOrInterruptTransfer;
    t.Hdr.Length = USHORT (kUrbBytes);
    t.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
    t.PipeHandle = pipe->mPipeHandle;
    t.TransferFlags = flags;
    t.TransferBufferLength = length;
    t.TransferBuffer = buffer;
    t.TransferBufferMDL = nullptr;
    t.UrbLink = nullptr;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation (mpIrp);
    next->MajorFunction = IRP_MJ_INTERNAL_DEVICE_CONTROL;
    next->Parameters.DeviceIoControl.IoControlCode = IOCTL_INTERNAL_USB_SUBMIT_URB;
    next->Parameters.Others.Argument1 = urb();
}

void AudioInterruptRB::initRead (const UsbPipe* pipe)
{
    if (!mpIrp || !mpData || !mpBlock || !pipe || !pipe->mPipeHandle)
    {
        DbgPrint ("AudioInterruptRB::initRead() - invalida data\n");
        return;
    }
    fillUrb (pipe, 0, 0, nullptr);
}

bool AudioInterruptRB::use (const UsbPipe* pipe, int32_t milliseconds)
{
    if (!mpData || !mpIrp || !pipe)
        return false;
    int32_t idle = 0;
    if (!__atomic_compare_exchange_n (&mUseCount, &idle, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
        DbgPrint ("ERROR: %s atomicCompareAndSwap32(&mUseCount,0,1) returned false. RB is already in use\n", "AudioInterruptRB::use");
        return false;
    }
    __atomic_store_n (&mCancelled, uint8_t (0), __ATOMIC_SEQ_CST);
    if (milliseconds != mMilliseconds)
        setTransferMilliSecondsLength (pipe, milliseconds);
    // A request never passes the data area.
    const uint32_t length = uint32_t (mRequestBytes) <= kDataBytes ? uint32_t (mRequestBytes) : kDataBytes;
    fillUrb (pipe, mTransferFlags, length, mpData);
    return true;
}

void AudioInterruptRB::unuse()
{
    const int32_t before = __atomic_exchange_n (&mUseCount, 0, __ATOMIC_SEQ_CST);
    if (before != 1)
        DbgPrint ("ERROR: %s unexpected value %d\n", "AudioInterruptRB::unuse", int (before));
}

void AudioInterruptRB::cancel()
{
    // A stop cancels while a completion may re-arm the block on its own thread.
    __atomic_store_n (&mCancelled, uint8_t (1), __ATOMIC_SEQ_CST);
    if (__atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST) != 0 && mpIrp)
    {
        DbgPrint ("%s calling IoCancelIrp on mIRP:%p\n", "AudioInterruptRB::cancel", static_cast<void*> (mpIrp));
        if (!IoCancelIrp (mpIrp))
            DbgPrint ("ERROR: %s IoCancelIrp(mIRP) failed. Irql is:%d\n", "AudioInterruptRB::cancel", int (KeGetCurrentIrql()));
    }
}

void AudioInterruptRB::free()
{
    cancel();
    if (mpIrp)
        IoFreeIrp (mpIrp);
    mpIrp = nullptr;
    mpBlock = nullptr;
    mpData = nullptr;
    mMemory.free();
}

uint32_t AudioInterruptRB::transferred() const { return mpBlock ? uint32_t (urb()->UrbBulkOrInterruptTransfer.TransferBufferLength) : 0; }

// InterruptAudio -----------------------------------------------------------------------------------

InterruptAudio::InterruptAudio (QVDevice* device) : mpDevice (device)
{
    for (AudioInterruptRB& b : mBlocks)
        b.setDevice (device);
}

void InterruptAudio::setPipe (UsbPipe* pipe)
{
    mTransferSize = pipe && pipe->maxPacketSize() ? pipe->maxPacketSize() : 512;
    mpPipe = pipe;
}

bool InterruptAudio::allocate (CCHAR irpStackSize)
{
    bool all = true;
    for (AudioInterruptRB& b : mBlocks)
        all = (b.irp() || b.allocate (irpStackSize)) && all;
    return all;
}

void InterruptAudio::prepare (int32_t rate, int32_t channels, int32_t milliseconds, int32_t framesPerBlock)
{
    __atomic_store_n (&mNextIndex, 0, __ATOMIC_RELEASE);
    if (!mpPipe)
        return;
    for (AudioInterruptRB& b : mBlocks)
        b.prepare (mpPipe, mpPipe->isInterruptIn(), rate, channels, milliseconds, framesPerBlock);
}

AudioInterruptRB* InterruptAudio::next (int32_t milliseconds)
{
    if (!mpPipe || !mpPipe->mPipeHandle)
    {
        DbgPrint ("InterruptAudio::next pipe:%p handle:%p\n", static_cast<void*> (mpPipe), mpPipe ? mpPipe->mPipeHandle : nullptr);
        return nullptr;
    }
    // The start and the completions' re-arm both come here: the index is read and moved atomically,
    // the block is claimed by its use count, and the index moves on only after the claim (a thread
    // that reads the new index also sees the claim of the block before it).
    int32_t at = __atomic_load_n (&mNextIndex, __ATOMIC_ACQUIRE);
    if (at < 0 || at >= kBlocks)
    {
        at = 0;
        __atomic_store_n (&mNextIndex, 0, __ATOMIC_RELEASE);
    }
    AudioInterruptRB& b = mBlocks[at];
    if (!b.use (mpPipe, milliseconds))
        return nullptr;
    __atomic_store_n (&mNextIndex, at + 1 >= kBlocks ? 0 : at + 1, __ATOMIC_RELEASE);
    return &b;
}

void InterruptAudio::cancelAll()
{
    for (AudioInterruptRB& b : mBlocks)
        b.cancel();
}

bool InterruptAudio::anyInUse() const
{
    for (const AudioInterruptRB& b : mBlocks)
        if (b.inUse())
            return true;
    return false;
}

void InterruptAudio::stop()
{
    cancelAll();
    if (KeGetCurrentIrql() != PASSIVE_LEVEL)
        return;
    while (anyInUse())
        threadSleep (10);
}

void InterruptAudio::onUnconfigure()
{
    DbgPrint ("InterruptAudio::onUnconfigure\n");
    mpDevice = nullptr;
    mpPipe = nullptr;
}

void InterruptAudio::term()
{
    DbgPrint ("InterruptAudio::term\n");
    for (AudioInterruptRB& b : mBlocks)
        b.free();
    mpPipe = nullptr;
    mpDevice = nullptr;
}

// Units --------------------------------------------------------------------------------------------

namespace InterruptUnits
{
uint32_t outputUnits (int32_t requestBytes, int32_t unitBytes)
{
    const uint32_t units = unitBytes > 0 && requestBytes > 0 ? uint32_t (requestBytes / unitBytes) : 0;
    if (units <= kMaxOutputUnits)
        return units;
    DbgPrint ("QVDevice::interruptOutProcess_Zandorix %d packets in %d bytes\n", int (units), int (requestBytes));
    return kMaxOutputUnits;
}

uint16_t writeOutputHeaders (uint8_t* data, uint32_t units, uint32_t unitBytes, uint16_t counter)
{
    for (uint32_t u = 0; u < units; ++u)
    {
        uint8_t* unit = data + size_t (u) * unitBytes;
        unit[1] = 255;
        unit[4] = 0;
        unit[0] = uint8_t (kMaxFramesPerUnit);
        counter = uint16_t (counter + kMaxFramesPerUnit);
        unit[2] = uint8_t (counter >> 8);
        unit[3] = uint8_t (counter);
    }
    return counter;
}
} // namespace InterruptUnits

// Output packet handlers -------------------------------------------------------------------------------

namespace InterruptOutHandlers
{
namespace
{
void controlTail (uint8_t* at, ByteRing& midiOut, MidiRatePattern& pacing)
{
    at[0] = pacing.nextSlot() ? midiOut.readByte() : ByteRing::kNoByte;
    at[1] = ByteRing::kNoByte;
}
} // namespace

uint32_t writeControlTailSingle (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing)
{
    controlTail (piece + 480, midiOut, pacing);
    return 481;
}

uint32_t writeControlTailDouble (uint8_t* piece, ByteRing& midiOut, MidiRatePattern& pacing)
{
    controlTail (piece + 432, midiOut, pacing);
    controlTail (piece + 914, midiOut, pacing);
    return 915;
}

uint32_t writeNoControlTail (uint8_t*, ByteRing&, MidiRatePattern&) { return 0; }
} // namespace InterruptOutHandlers
