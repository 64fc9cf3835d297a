#include "AJ.h"

#include "AjMessageBuilder.h"
#include "usbdescriptors.h"

#include "zqcore/core.h"
#include "zqcore/keregistry.h"
#include "zqcore/keutil.h"

#include <cstring>
#include <initializer_list>

namespace
{
const char16_t kMixerIfKey[] = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\MixerIfA\\";
const char16_t kVantrelKey[] = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB\\ParametersVantrel\\";

struct VantrelValue
{
    const char16_t* name;
    int32_t VantrelSettings::*field;
    int32_t fallback;
};
const VantrelValue kVantrelValues[] = {
    { u"Port", &VantrelSettings::Port, 0 },
    { u"MuteLIn", &VantrelSettings::MuteLIn, 0 },
    { u"MuteRIn", &VantrelSettings::MuteRIn, 0 },
    { u"MuteLOut", &VantrelSettings::MuteLOut, 0 },
    { u"MuteROut", &VantrelSettings::MuteROut, 0 },
    { u"VolumeLIn", &VantrelSettings::VolumeLIn, 127 },
    { u"VolumeRIn", &VantrelSettings::VolumeRIn, 127 },
    { u"VolumeLOut", &VantrelSettings::VolumeLOut, 127 },
    { u"VolumeROut", &VantrelSettings::VolumeROut, 127 },
};

void sleepMs (uint32_t ms) { threadSleep (ms); }
} // namespace

AJ::AJ (AjHost& host, const AjGroups& groups) : mHost (host), mGroups (groups), mMixerIf (host), mSleep (&sleepMs)
{
    mMixerIf.setMidiSink (&host);
    KeInitializeEvent (&mIdleEvent, NotificationEvent, FALSE);
}

AJ::~AJ() { close(); }

// Configuration ---------------------------------------------------------------------------------------

void AJ::assignPipes (PDEVICE_OBJECT lowerDevice, QVInterfaceDescriptor* audioOut, QVInterfaceDescriptor* vendor)
{
    mpLowerDevice = lowerDevice;
    if (mGroups.kvb && !mGroups.regularMidi)
        mpInterface = audioOut;
    if (mGroups.regularMidi)
        mpInterface = vendor;
    if (!mpInterface)
        return;
    mpOutPipe = mpInterface->findBulkOutPipe (0);
    if (!mpOutPipe)
        mpOutPipe = mpInterface->findInterruptOutPipe();
    mpInPipe = mpInterface->findInterruptInPipe();
    if (!mpInPipe)
        mpInPipe = mpInterface->findBulkInPipe();
    if (mGroups.durnavelBulk)
    {
        mpOutPipe = mpInterface->findBulkOutPipe (4);
        if (mpOutPipe)
            mpOutPipe->mMaxPacketSize = 64;
    }
}

void AJ::open (CCHAR irpStackSize, bool highSpeed)
{
    mInPipeHalted = 0;
    for (BulkRB** slot : { &mpOutSlotA, &mpOutSlotB })
        if (!*slot)
        {
            *slot = new BulkRB (this, kOutSlotBytes, irpStackSize);
            if (*slot && !(*slot)->isAllocated())
                deleteSlot (*slot);
        }
    mMidiPattern.resetQuota();
    if (mGroups.regularMidi)
        mSender = Sender::RegularMidi;
    else if (highSpeed && mGroups.singlePacket)
        mSender = Sender::RegularMidiOnce;
    mLineState = kLineStateIdle;
    if (mGroups.bulkChannel || mGroups.regularMidi)
        for (BulkRB*& slot : mpInSlots)
            if (!slot)
            {
                slot = new BulkRB (this, kInSlotBytes, irpStackSize);
                if (slot && !slot->isAllocated())
                    deleteSlot (slot);
            }
    readRegistry();
    mOpened = true;
    if (mpVantrelSettings)
        mLineState = uint8_t (kLineStateIdle | uint8_t (mpVantrelSettings->Port));
    if (mGroups.durnavelBulk)
    {
        mSender = Sender::None;
        mLineState = 0xFF;
        mControlFifo.clear();
        if (mpOutPipe)
            mSender = Sender::RegularMidiOnce;
    }
}

void AJ::readRegistry()
{
    mFootSwitchMode = registryGetLong (kMixerIfKey, u"FootSwitchMode", 0);
    mFootSwitchFunction = registryGetLong (kMixerIfKey, u"FootSwitchFunction", 0);
    if (mFootSwitchMode != 0 && mFootSwitchMode != 1)
        mFootSwitchMode = 0;
    if (mFootSwitchFunction != 0 && mFootSwitchFunction != 1)
        mFootSwitchFunction = 0;
    if (!mpVantrelSettings && mGroups.vantrel)
    {
        mpVantrelSettings = static_cast<VantrelSettings*> (Core::memAlloc (sizeof (VantrelSettings)));
        if (mpVantrelSettings)
        {
            mpVantrelSettings->size = sizeof (VantrelSettings);
            mpVantrelSettings->version = 1;
            for (const VantrelValue& v : kVantrelValues)
                mpVantrelSettings->*v.field = registryGetLong (kVantrelKey, v.name, v.fallback);
        }
    }
}

void AJ::writeRegistry()
{
    registrySetLong (kMixerIfKey, u"FootSwitchMode", mFootSwitchMode);
    registrySetLong (kMixerIfKey, u"FootSwitchFunction", mFootSwitchFunction);
    if (mpVantrelSettings && mpVantrelSettings->version == 1)
        for (const VantrelValue& v : kVantrelValues)
            registrySetLong (kVantrelKey, v.name, mpVantrelSettings->*v.field);
}

// Start and stop -----------------------------------------------------------------------------------------

void AJ::streamingStarted()
{
    DbgPrint ("AJ::streamingStarted %p\n", static_cast<void*> (mpInterface));
    if (!mpInterface)
        return;
    if (mInPipeHalted)
        resetInPipe (false);
    mInPipeHalted = 0;

    mInLayout = AjInLayout::M4M4C1;
    mInLength = 9;
    if (mGroups.regularMidi)
    {
        DbgPrint ("usesAjRegularMidiInterface\n");
        mInLayout = AjInLayout::RegularMidi;
        mInLength = mpInPipe ? mpInPipe->maxPacketSize() : 512;
    }
    mPanelPressTime = 0;
    if (mGroups.mixerMember)
    {
        mInLayout = AjInLayout::MixerIf;
        mInLength = 512;
    }
    if (mGroups.m4c1Group)
        mInLayout = AjInLayout::M4C1;
    if (mGroups.durnavelBulk)
    {
        const uint32_t rate = mHost.ajStreamRate();
        mMidiPattern.build (rate, mHost.ajBulkOutFramesPerBlock());
        if (rate == 32000 || rate == 44100 || rate == 48000)
            mInLayout = AjInLayout::M4C1;
        else if (rate == 88200 || rate == 96000)
        {
            mInLayout = AjInLayout::M1C1;
            if (mGroups.interruptAudioOut)
            {
                DbgPrint ("%s switch to raw midi input\n", "AJ::streamingStarted");
                mInLayout = AjInLayout::M2;
            }
        }
    }
    if (mGroups.fixedM1C1)
        mInLayout = AjInLayout::M1C1;

    KeClearEvent (&mIdleEvent);
    __atomic_store_n (&mPendingCount, 1, __ATOMIC_SEQ_CST);
    __atomic_store_n (&mRunning, 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < kInSlots; ++i)
        startInTransfer();
    if (mpVantrelSettings && mpVantrelSettings->version == 1)
        sendVantrelSettings();
}

void AJ::sendVantrelSettings()
{
    const VantrelSettings& s = *mpVantrelSettings;
    AjMessageBuilder* builder = new AjMessageBuilder();
    if (!builder)
        return;
    builder->buffer().setDeferred (true);
    builder->setOutMute (0, s.MuteLOut != 0, true);
    builder->setOutMute (1, s.MuteROut != 0, true);
    builder->setInMute (0, s.MuteLIn != 0, true);
    builder->setInMute (1, s.MuteRIn != 0, true);
    builder->setOutVolume (0, uint32_t (s.VolumeLOut), true);
    builder->setOutVolume (1, uint32_t (s.VolumeROut), true);
    builder->setInVolume (0, uint32_t (s.VolumeLIn), true);
    builder->setInVolume (1, uint32_t (s.VolumeRIn), true);
    builder->setPort (uint8_t (s.Port & 0x1F), true);
    builder->buffer().setSink (&AJ::controlSink, this);
    builder->buffer().flush();
    builder->buffer().setSink (nullptr, nullptr);
    delete builder;
}

bool AJ::controlSink (void* context, const uint8_t* bytes, uint32_t length)
{
    return NT_SUCCESS (static_cast<AJ*> (context)->sendControlBytes (bytes, length));
}

void AJ::stop()
{
    if (!mpInterface || !running())
        return;
    __atomic_store_n (&mRunning, 0, __ATOMIC_SEQ_CST);
    releasePending();
    auto cancel = [] (BulkRB* slot)
    {
        if (!slot)
            return;
        slot->cancel();
        // A slot that is still claimed had its request at the bus when the cancel came.
        if (slot->useCount() > 0 && slot->irp() && !slot->irp()->Cancel)
            threadSleep (10);
    };
    cancel (mpOutSlotA);
    cancel (mpOutSlotB);
    for (BulkRB* slot : mpInSlots)
        cancel (slot);
    KeWaitForEvent (&mIdleEvent, 1000, 0);
    __atomic_store_n (&mRunning, 0, __ATOMIC_SEQ_CST);
}

void AJ::term()
{
    stop();
    mpInterface = nullptr;
    mpInPipe = mpOutPipe = nullptr;
}

void AJ::close()
{
    term();
    deleteSlot (mpOutSlotA);
    deleteSlot (mpOutSlotB);
    for (BulkRB*& slot : mpInSlots)
        deleteSlot (slot);
    if (mOpened)
        writeRegistry();
    mOpened = false;
    if (mpVantrelSettings)
    {
        Core::memFree (mpVantrelSettings);
        mpVantrelSettings = nullptr;
    }
}

void AJ::deleteSlot (BulkRB*& slot)
{
    if (slot)
        slot->release (true);
    slot = nullptr;
}

void AJ::releasePending()
{
    if (__atomic_sub_fetch (&mPendingCount, 1, __ATOMIC_SEQ_CST) == 0)
        KeSetEvent (&mIdleEvent, IO_NO_INCREMENT, FALSE);
}

// Input ---------------------------------------------------------------------------------------------------

BulkRB* AJ::acquireInSlot()
{
    for (int i = 0; i < kInSlots; ++i)
        if (mpInSlots[i] && mpInSlots[i]->use (i))
            return mpInSlots[i];
    return nullptr;
}

void AJ::startInTransfer()
{
    if (!running())
        return;
    BulkRB* slot = acquireInSlot();
    if (!slot)
        return;
    if (!mpInPipe || !mpInPipe->mPipeHandle || !mpLowerDevice)
    {
        slot->unuse();
        return;
    }
    PIRP irp = slot->prepareRead (mInLength > kInSlotBytes ? kInSlotBytes : mInLength, mpInPipe->mPipeHandle);
    if (!irp)
    {
        slot->unuse();
        return;
    }
    __atomic_add_fetch (&mPendingCount, 1, __ATOMIC_SEQ_CST);
    IoSetCompletionRoutine (irp, &AJ::inCompletion, slot, TRUE, TRUE, TRUE);
    // A failed call has run the completion, which gives slot and count back.
    IoCallDriver (mpLowerDevice, irp);
}

NTSTATUS AJ::inCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkRB*> (context);
    auto* aj = static_cast<AJ*> (slot->owner());
    const bool cancelled = irp->Cancel != FALSE || irp->IoStatus.Status == STATUS_CANCELLED;
    const bool ok = NT_SUCCESS (irp->IoStatus.Status) && !cancelled;
    const bool logged = aj->mInLayout == AjInLayout::M1C1 || aj->mInLayout == AjInLayout::M2;
    const char* name = aj->mInLayout == AjInLayout::M1C1 ? "AJ::inACR_M1C1" : "AJ::inACR_M2";
    if (aj->mInLayout == AjInLayout::M4M4C1)
        DbgPrint ("AJ::inACR_M4_M4_C1\n");
    if (!ok)
    {
        if (irp->PendingReturned && logged)
        {
            if (cancelled)
                DbgPrint ("%s STATUS_CANCELED\n", name);
            else
                DbgPrint ("%s error status:%08X\n", name, unsigned (irp->IoStatus.Status));
        }
        if (!cancelled && slot->urb()->UrbHeader.Status == USBD_STATUS_HALTED && !aj->mInPipeHalted)
        {
            aj->mInPipeHalted = 1;
            aj->mHost.onAjInPipeHalted();
        }
        if (cancelled && logged)
            DbgPrint ("%s IRP canceled\n", name);
    }
    else
    {
        const uint32_t length = slot->transferred();
        if (aj->mInLayout == AjInLayout::MixerIf)
            aj->parseMixerTransfer (slot->data(), length);
        else if (aj->mInLayout == AjInLayout::RegularMidi)
            aj->mHost.ajMidiIn (aj->mInLayout, slot->data(), length);
        else
            aj->mHost.ajMidiIn (aj->mInLayout, slot->data(), kInSlotBytes);
        aj->startInTransfer();
    }
    slot->unuse();
    aj->releasePending();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Mixer interface controllers ----------------------------------------------------------------------------

void AJ::syncMixerIf()
{
    mMixerIf.setFootSwitchMode (__atomic_load_n (&mFootSwitchMode, __ATOMIC_RELAXED));
    mMixerIf.setFootSwitchFunction (__atomic_load_n (&mFootSwitchFunction, __ATOMIC_RELAXED));
    mMixerIf.setLineState (mLineState);
}

void AJ::mixerIfAParseMidi (const uint8_t (&packet)[4])
{
    syncMixerIf();
    mMixerIf.mixerIfAParseMidi (packet);
}

void AJ::injectMidi (uint8_t status, uint8_t data1, uint8_t data2)
{
    syncMixerIf();
    mMixerIf.injectMidi (status, data1, data2);
}

void AJ::parseMixerTransfer (const uint8_t* data, uint32_t length)
{
    syncMixerIf();
    mMixerIf.parseTransfer (data, length);
}

void AJ::resetInPipe (bool restart)
{
    if (mpInPipe && mpLowerDevice && mInPipeHalted)
    {
        const NTSTATUS s = USB::resetPipe (mpInPipe, mpLowerDevice);
        if (s == STATUS_SUCCESS && restart)
            for (int i = 0; i < kInSlots; ++i)
                startInTransfer();
    }
    mInPipeHalted = 0;
}

// Output -------------------------------------------------------------------------------------------------

int32_t AJ::writeMidi1 (const uint8_t* data, int32_t count)
{
    const int32_t n = data && count > 0 ? mMidiOut1.write (data, count) : 0;
    if (n > 0)
        kick();
    return n;
}

int32_t AJ::writeMidi2 (const uint8_t* data, int32_t count)
{
    const int32_t n = data && count > 0 ? mMidiOut2.write (data, count) : 0;
    if (n > 0)
        kick();
    return n;
}

int32_t AJ::midiOutFree (uint32_t port) const { return port == 0 ? mMidiOut1.free() : port == 1 ? mMidiOut2.free() : 0; }

NTSTATUS AJ::sendControlBytes (const uint8_t* data, uint32_t length)
{
    if (!data || !length)
        return STATUS_SUCCESS;
    uint32_t remaining = length;
    int passes = 0;
    while (passes < kControlPasses && running() && remaining)
    {
        ++passes;
        const int32_t n = mControlFifo.write (data + (length - remaining), int32_t (remaining));
        remaining -= uint32_t (n > 0 ? n : 0);
        kick();
        if (remaining)
            mSleep (20);
    }
    // All bytes taken is success even when the last pass took them.
    return remaining && passes >= kControlPasses ? STATUS_INVALID_DEVICE_STATE : STATUS_SUCCESS;
}

void AJ::kick()
{
    if (mSender == Sender::None)
        return;
    __atomic_add_fetch (&mKicks, 1, __ATOMIC_SEQ_CST);
    __atomic_store_n (&mSenderAgain, 1, __ATOMIC_SEQ_CST);
    while (__atomic_load_n (&mSenderAgain, __ATOMIC_SEQ_CST) && !__atomic_exchange_n (&mSenderBusy, 1, __ATOMIC_SEQ_CST))
    {
        __atomic_store_n (&mSenderAgain, 0, __ATOMIC_SEQ_CST);
        runSender();
        __atomic_store_n (&mSenderBusy, 0, __ATOMIC_SEQ_CST);
    }
}

void AJ::runSender()
{
    switch (mSender)
    {
        case Sender::RegularMidi: sendRegular (false); break;
        case Sender::RegularMidiOnce: sendRegular (true); break;
        case Sender::M4M4C1: sendM4M4C1(); break;
        case Sender::None: break;
    }
}

void AJ::discardOutput()
{
    mMidiOut1.clear();
    mMidiOut2.clear();
    mControlFifo.clear();
}

BulkRB* AJ::acquireOutSlot()
{
    if (mpOutSlotA && mpOutSlotA->use (0))
        return mpOutSlotA;
    if (mpOutSlotB && mpOutSlotB->use (1))
        return mpOutSlotB;
    return nullptr;
}

bool AJ::submitOut (BulkRB* slot, uint32_t length)
{
    PIRP irp = mpOutPipe && mpLowerDevice ? slot->prepareWrite (length, mpOutPipe->mPipeHandle) : nullptr;
    if (!irp)
    {
        slot->unuse();
        return false;
    }
    __atomic_add_fetch (&mPendingCount, 1, __ATOMIC_SEQ_CST);
    IoSetCompletionRoutine (irp, &AJ::outCompletion, slot, TRUE, TRUE, TRUE);
    IoCallDriver (mpLowerDevice, irp);
    return true;
}

void AJ::sendRegular (bool once)
{
    if (!running() || !mpOutPipe)
    {
        discardOutput();
        return;
    }
    const uint32_t packet = mpOutPipe->maxPacketSize() ? mpOutPipe->maxPacketSize() : 64;
    while (mMidiOut1.count() > 0)
    {
        BulkRB* slot = acquireOutSlot();
        if (!slot)
            return;
        const uint32_t room = packet < kOutSlotBytes ? packet : kOutSlotBytes;
        int32_t n = mMidiOut1.read (slot->data(), int32_t (room));
        if (n <= 0)
        {
            slot->unuse();
            return;
        }
        while (n % 4)
            slot->data()[n++] = ByteRing::kNoByte;
        if (!submitOut (slot, uint32_t (n)) || once)
            return;
    }
}

void AJ::sendM4M4C1()
{
    if (!running() || !mpOutPipe)
    {
        discardOutput();
        return;
    }
    if (mControlFifo.count() == 0 && mMidiOut1.count() == 0 && mMidiOut2.count() == 0)
        return;
    BulkRB* slot = acquireOutSlot();
    if (!slot)
        return;
    const int32_t q = mMidiPattern.nextQuota();
    uint8_t* p = slot->data();
    std::memset (p, ByteRing::kNoByte, 8);
    mMidiOut1.read (p, q);
    mMidiOut2.read (p + 4, q);
    uint8_t control;
    if (mControlFifo.read (&control, 1) == 1)
        mLineState = control;
    p[8] = mLineState;
    submitOut (slot, 9);
}

NTSTATUS AJ::outCompletion (PDEVICE_OBJECT, PIRP irp, PVOID context)
{
    auto* slot = static_cast<BulkRB*> (context);
    auto* aj = static_cast<AJ*> (slot->owner());
    const NTSTATUS s = irp->IoStatus.Status;
    if (!irp->Cancel && s != STATUS_DEVICE_NOT_CONNECTED && s != STATUS_CANCELLED)
        aj->kick();
    slot->unuse();
    aj->releasePending();
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// AJ data ------------------------------------------------------------------------------------------------

NTSTATUS AJ::readAjData (void* buffer, uint32_t length) const
{
    if (!mpVantrelSettings)
        return STATUS_INVALID_DEVICE_STATE;
    if (!buffer || length != mpVantrelSettings->size)
        return STATUS_INVALID_PARAMETER;
    VantrelSettings caller;
    std::memcpy (&caller, buffer, sizeof caller);
    if (caller.size != mpVantrelSettings->size || caller.version != mpVantrelSettings->version)
        return STATUS_INVALID_PARAMETER;
    std::memcpy (buffer, mpVantrelSettings, sizeof (VantrelSettings));
    return STATUS_SUCCESS;
}

NTSTATUS AJ::writeAjData (const void* buffer, uint32_t length)
{
    if (!mpVantrelSettings)
        return STATUS_INVALID_DEVICE_STATE;
    if (!buffer || length != mpVantrelSettings->size)
        return STATUS_INVALID_PARAMETER;
    VantrelSettings caller;
    std::memcpy (&caller, buffer, sizeof caller);
    if (caller.size != mpVantrelSettings->size || caller.version != mpVantrelSettings->version)
        return STATUS_INVALID_PARAMETER;
    *mpVantrelSettings = caller;
    return STATUS_SUCCESS;
}
