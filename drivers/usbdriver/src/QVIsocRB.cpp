#include "QVIsocRB.h"

#include "usbdescriptors.h"

#include <cstring>

namespace
{
constexpr ULONG kTagIsocUrb = 0x62727551; // "Qurb"
}

// QVIsocRB ------------------------------------------------------------------------------------------

void QVIsocRB::init()
{
    free();
    mpIrp = nullptr;
    mpUrb = nullptr;
    mpDataBuffer = nullptr;
    mUseCount = 0;
    mStartFrame = 0;
    mProcessedPackets = 0;
    setSubmitted (false);
    mMicroframePackets = 0;
}

bool QVIsocRB::allocate (bool highSpeed, CCHAR irpStackSize)
{
    free();
    mpDevice = nullptr;
    mIrpStackSize = irpStackSize;
    mUseCount = 0;
    mMicroframePackets = 0;
    setSubmitted (false);
    mPackets = kPacketsFullSpeed * (highSpeed ? 8 : 1);
    mUrbSize = urbBytes (mPackets);
    mDataBufferSize = kPacketSlot * mPackets;
    mpIrp = IoAllocateIrp (irpStackSize, FALSE);
    mpUrb = static_cast<URB*> (ExAllocatePoolWithTag (NonPagedPool, mUrbSize, kTagIsocUrb));
    if (mpUrb)
        std::memset (mpUrb, 0, mUrbSize);
    mpDataBuffer = mMemory.allocate (mDataBufferSize);
    mpPacketDescriptors = mpUrb ? mpUrb->UrbIsochronousTransfer.IsoPacket : nullptr;
    return isAllocated();
}

void QVIsocRB::free()
{
    if (mpUrb)
        ExFreePoolWithTag (mpUrb, kTagIsocUrb);
    if (mpIrp)
        IoFreeIrp (mpIrp);
    mMemory.free();
    mpUrb = nullptr;
    mpIrp = nullptr;
    mpDataBuffer = nullptr;
    mpPacketDescriptors = nullptr;
    mPackets = 0;
    mUrbSize = 0;
    mDataBufferSize = 0;
}

bool QVIsocRB::initForStream (uint32_t, bool microframePackets)
{
    mMicroframePackets = microframePackets ? 1 : 0;
    if (!isAllocated())
    {
        DbgPrint ("QVIsocRB::initForStream -  not initialized\n");
        return false;
    }
    __atomic_store_n (&mUseCount, 0, __ATOMIC_SEQ_CST);
    return true;
}

bool QVIsocRB::claim (uint32_t startFrame)
{
    const int32_t before = __atomic_fetch_add (&mUseCount, 1, __ATOMIC_SEQ_CST);
    if (before != 0 || !mpDataBuffer)
    {
        __atomic_fetch_sub (&mUseCount, 1, __ATOMIC_SEQ_CST);
        return false;
    }
    setSubmitted (false);
    mStartFrame = startFrame;
    mProcessedPackets = 0;
    return true;
}

bool QVIsocRB::prepareRead (uint32_t startFrame, uint32_t packets, const UsbPipe* pipe)
{
    if (!pipe || packets == 0 || packets > mPackets)
        return false;
    if (!claim (startFrame))
        return false;
    const uint32_t s = uint32_t (pipe->maxPacketSize()) * pipe->transactions();
    std::memset (mpUrb, 0, mUrbSize);
    URB_ISOCH_TRANSFER& t = mpUrb->UrbIsochronousTransfer;
    t.Hdr.Length = USHORT (urbBytes (packets));
    t.Hdr.Function = URB_FUNCTION_ISOCH_TRANSFER;
    t.PipeHandle = pipe->mPipeHandle;
    t.TransferFlags = USBD_TRANSFER_DIRECTION_IN | USBD_SHORT_TRANSFER_OK;
    t.TransferBufferLength = packets * s;
    t.TransferBuffer = mpDataBuffer;
    t.TransferBufferMDL = nullptr;
    t.UrbLink = nullptr;
    t.StartFrame = startFrame;
    t.NumberOfPackets = packets;
    for (uint32_t i = 0; i < packets; ++i)
        mpPacketDescriptors[i] = USBD_ISO_PACKET_DESCRIPTOR { i * s, s, 0 };
    return true;
}

void QVIsocRB::unuse()
{
    int32_t now = __atomic_load_n (&mUseCount, __ATOMIC_SEQ_CST);
    while (now > 0 && !__atomic_compare_exchange_n (&mUseCount, &now, now - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
    {
    }
}

void QVIsocRB::clearBuffer() { fillBuffer (0); }

void QVIsocRB::fillBuffer (uint8_t byte)
{
    if (mpDataBuffer)
        std::memset (mpDataBuffer, byte, mDataBufferSize);
}

void QVIsocRB::reset()
{
    __atomic_store_n (&mUseCount, 0, __ATOMIC_SEQ_CST);
    mStartFrame = 0;
    mProcessedPackets = 0;
    setSubmitted (false);
}

// QVIsocRBRing --------------------------------------------------------------------------------------

void QVIsocRBRing::init (int32_t capacity)
{
    mHighSpeed = 0;
    mCount = capacity < 4 ? 4 : capacity > kMaxBlocks ? kMaxBlocks : capacity;
    mpPipe = nullptr;
    for (QVIsocRB& b : mBlocks)
        b.init();
}

bool QVIsocRBRing::allocate (bool highSpeed, CCHAR irpStackSize)
{
    mHighSpeed = highSpeed ? 1 : 0;
    bool all = true;
    for (int32_t i = 0; i < mCount; ++i)
        all = mBlocks[i].allocate (highSpeed, irpStackSize) && all;
    return all;
}

bool QVIsocRBRing::bindPipe (UsbPipe* pipe)
{
    if (pipe && uint32_t (pipe->maxPacketSize()) * pipe->transactions() > QVIsocRB::kPacketSlot)
    {
        DbgPrint ("QVIsocRBRing::bindPipe - packet size %d x %d exceeds the %d bytes of a packet slot\n", int (pipe->maxPacketSize()),
                  int (pipe->transactions()), int (QVIsocRB::kPacketSlot));
        mpPipe = nullptr;
        return false;
    }
    mpPipe = pipe;
    if (pipe)
        for (int32_t i = 0; i < mCount; ++i)
            mBlocks[i].initForStream (pipe->maxPacketSize(), mHighSpeed && pipe->interval() == 1);
    return true;
}

QVIsocRB* QVIsocRBRing::claimAndPrepareRead (uint32_t startFrame, uint32_t packets)
{
    for (int32_t i = 0; i < mCount; ++i)
        if (mBlocks[i].prepareRead (startFrame, packets, mpPipe))
            return &mBlocks[i];
    return nullptr;
}

QVIsocRB* QVIsocRBRing::claim (uint32_t startFrame)
{
    for (int32_t i = 0; i < mCount; ++i)
        if (mBlocks[i].claim (startFrame))
            return &mBlocks[i];
    return nullptr;
}

QVIsocRB* QVIsocRBRing::oldestSubmitted()
{
    QVIsocRB* oldest = nullptr;
    for (int32_t i = 0; i < mCount; ++i)
    {
        QVIsocRB& b = mBlocks[i];
        if (b.isAllocated() && b.submitted() && (!oldest || b.startFrame() < oldest->startFrame()))
            oldest = &b;
    }
    return oldest;
}

int32_t QVIsocRBRing::countInFlight() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < mCount; ++i)
        n += mBlocks[i].isAllocated() && mBlocks[i].isInFlight() ? 1 : 0;
    return n;
}

bool QVIsocRBRing::anyInFlight() const
{
    for (int32_t i = 0; i < mCount; ++i)
        if (mBlocks[i].isAllocated() && mBlocks[i].isInFlight())
        {
            DbgPrint ("...found pending QVIsocRB\n");
            return true;
        }
    return false;
}

void QVIsocRBRing::reset()
{
    for (int32_t i = 0; i < mCount; ++i)
        mBlocks[i].reset();
}

void QVIsocRBRing::free()
{
    for (QVIsocRB& b : mBlocks)
        b.free();
    mCount = 0;
    mHighSpeed = 0;
    mpPipe = nullptr;
}
