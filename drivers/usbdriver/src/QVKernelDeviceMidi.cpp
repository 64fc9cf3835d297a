// The kernel device's side of the MIDI driver link: the bind record, the call functions, the input
// entries and notifications, and the handle table of the MIDI child's USB view.
#include "KeDispatchLock.h"
#include "MidiSubDevice.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"
#include "usbdescriptors.h"

#include "usbdriver/UsbMidiBindRecord.h"
#include "zqcore/core.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <thread>

namespace
{
UsbMidiBindRecord& linkOf (uint8_t* bytes) { return *reinterpret_cast<UsbMidiBindRecord*> (bytes); }
const UsbMidiBindRecord& linkOf (const uint8_t* bytes) { return *reinterpret_cast<const UsbMidiBindRecord*> (bytes); }

template <typename T>
T loadField (const T& field)
{
    return __atomic_load_n (&field, __ATOMIC_ACQUIRE);
}

// Writes the link's words other than its context (a record, or zeros for none) as atomic stores, as the
// input entries may read them at any time on other threads.
void storeLinkFields (uint8_t* link, const UsbMidiBindRecord* from)
{
    uint64_t words[sizeof (UsbMidiBindRecord) / 8] = {};
    if (from)
        std::memcpy (words, from, sizeof words);
    auto* target = reinterpret_cast<uint64_t*> (link);
    for (size_t i = 0; i < sizeof words / 8; ++i)
        if (i != offsetof (UsbMidiBindRecord, context) / 8)
            __atomic_store_n (&target[i], words[i], __ATOMIC_RELAXED);
}

// An input delivery into the bound MIDI driver: counted before the link is read, so that an unbind,
// which clears the link and then waits for the count to fall to zero, never returns (and lets the MIDI
// driver free itself) while a delivery is still inside it. Both sides are sequentially consistent:
// either the delivery sees the cleared link or the unbind sees the delivery counted.
class MidiInCall
{
public:
    MidiInCall (std::atomic<int32_t>& calls, const UsbMidiBindRecord& link) : mCalls (calls)
    {
        mCalls.fetch_add (1, std::memory_order_seq_cst);
        mContext = __atomic_load_n (&link.context, __ATOMIC_SEQ_CST);
    }
    ~MidiInCall() { mCalls.fetch_sub (1, std::memory_order_release); }
    MidiInCall (const MidiInCall&) = delete;
    MidiInCall& operator= (const MidiInCall&) = delete;
    void* context() const { return mContext; }

private:
    std::atomic<int32_t>& mCalls;
    void* mContext = nullptr;
};
} // namespace

bool QVKernelDevice::midiBound() const { return loadField (linkOf (mMidiLink).context) != nullptr; }

NTSTATUS QVKernelDevice::bindMidi (void* recordBytes)
{
    auto* record = static_cast<UsbMidiBindRecord*> (recordBytes);
    if (!record || !record->notify || !record->context || record->version != QV_INTERFACE_VERSION)
        return STATUS_INVALID_PARAMETER;
    if (midiBound())
        return STATUS_UNSUCCESSFUL;
    UsbMidiBindRecord* target = record->self;
    if (!target)
        return STATUS_SUCCESS;
    ioIncrement();
    target->usbContext = this;
    target->usbDeviceObject = m_pLowerDriver;
    target->dataCall = &QVKernelDevice::_MIDICallFunction_Dpc;
    target->controlCall = &QVKernelDevice::_MIDICallFunction_Std;
    const UsbDeviceId id = m_pcDevice ? m_pcDevice->identity() : UsbDeviceId {};
    target->vendorId = id.idVendor;
    target->productId = id.idProduct;
    target->interfaceNumber = target->alternateSetting = target->inEndpoint = target->outEndpoint = 0;
    if (QVInterfaceDescriptor* f = m_pcDevice ? MidiSubDevice::midiInterfaceUsed (*m_pcDevice) : nullptr)
    {
        target->interfaceNumber = f->interfaceNumber();
        target->alternateSetting = f->alternateSetting();
        UsbPipe* in = f->findBulkInPipe();
        if (!in)
            in = f->findInterruptInPipe();
        UsbPipe* out = f->findBulkOutPipe (0);
        if (!out)
            out = f->findInterruptOutPipe();
        target->inEndpoint = in ? in->endpointAddress() : 0;
        target->outEndpoint = out ? out->endpointAddress() : 0;
    }
    storeLinkFields (mMidiLink, target);
    void* context = target->context;
    // The context last: it marks the copy bound for the input entries.
    __atomic_store_n (&linkOf (mMidiLink).context, context, __ATOMIC_RELEASE);
    return STATUS_SUCCESS;
}

void QVKernelDevice::notifyMidi (uint32_t code)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    void* context = loadField (link.context);
    UsbMidiNotifyFunction notify = loadField (link.notify);
    if (context && notify)
        notify (context, code, 0);
}

void QVKernelDevice::midiInRaw (const uint8_t* buffer, uint32_t length)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    const MidiInCall call (mMidiInCalls, link);
    void* context = call.context();
    UsbMidiInCountedFunction f = loadField (link.onMidiInPackets);
    if (context && f && buffer && length)
        f (context, buffer, length);
}

void QVKernelDevice::midiInM4M4C1 (const uint8_t* buffer)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    const MidiInCall call (mMidiInCalls, link);
    void* context = call.context();
    UsbMidiInFixedFunction f = loadField (link.onMidiInDual);
    if (context && f && buffer)
        f (context, buffer);
}

void QVKernelDevice::midiInM4C1 (const uint8_t* buffer)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    const MidiInCall call (mMidiInCalls, link);
    void* context = call.context();
    UsbMidiInFixedFunction f = loadField (link.onMidiIn4);
    if (context && f && buffer)
        f (context, buffer);
}

void QVKernelDevice::midiInM1C1 (const uint8_t* buffer)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    const MidiInCall call (mMidiInCalls, link);
    void* context = call.context();
    UsbMidiInFixedFunction f = loadField (link.onMidiIn1);
    if (context && f && buffer)
        f (context, buffer);
}

void QVKernelDevice::midiInM2 (const uint8_t* buffer)
{
    const UsbMidiBindRecord& link = linkOf (mMidiLink);
    const MidiInCall call (mMidiInCalls, link);
    void* context = call.context();
    UsbMidiInCountedFunction f = loadField (link.onMidiInCounted);
    if (!context || !f || !buffer)
        return;
    constexpr uint8_t kNone = 0xFD;
    if (buffer[0] == kNone && buffer[1] == kNone)
        return;
    if (buffer[0] == kNone)
        f (context, buffer + 1, 1);
    else if (buffer[1] == kNone)
        f (context, buffer, 1);
    else
        f (context, buffer, 2);
}

uint32_t QVKernelDevice::_MIDICallFunction_Dpc (void* context, uint32_t type, uint32_t argument, void* pointer)
{
    auto* kd = static_cast<QVKernelDevice*> (context);
    if (!kd || !kd->midiBound() || !kd->m_pcDevice)
        return 0;
    AJ& aj = kd->m_pcDevice->mAj;
    switch (type)
    {
        case 1: return uint32_t (aj.writeMidi1 (static_cast<const uint8_t*> (pointer), int32_t (argument)));
        case 2: return uint32_t (aj.writeMidi2 (static_cast<const uint8_t*> (pointer), int32_t (argument)));
        case 3: return uint32_t (aj.midiOutFree (argument));
        default: return 0;
    }
}

uint32_t QVKernelDevice::_MIDICallFunction_Std (void* context, uint32_t type, uint32_t argument, void* pointer)
{
    static const char* const kName = "QVKernelDevice::_MIDICallFunction_Std";
    if (KeGetCurrentIrql() > APC_LEVEL)
    {
        DbgPrint ("ALERT: %s called at DPC level\n", kName);
        return 0;
    }
    auto* kd = static_cast<QVKernelDevice*> (context);
    if (!kd)
        return 0;
    KeDispatchLock lock;
    KeDispatchLock::lock (&lock, kd, kName);
    uint32_t result = 0;
    UsbMidiBindRecord& link = linkOf (kd->mMidiLink);
    void* bound = loadField (link.context);
    if (bound)
        switch (type)
        {
            case 1:
                if (UsbMidiNotifyFunction notify = loadField (link.notify); pointer == bound && notify)
                    notify (bound, 2, 0);
                result = 1;
                break;
            case 2:
                __atomic_store_n (&link.context, nullptr, __ATOMIC_SEQ_CST);
                // The MIDI driver may free itself once this returns: deliveries already inside it
                // leave first (none waits for this lock).
                while (kd->mMidiInCalls.load (std::memory_order_seq_cst) != 0)
                    std::this_thread::yield();
                storeLinkFields (kd->mMidiLink, nullptr);
                kd->ioDecrement();
                result = 1;
                break;
            case 3:
            {
                auto* info = static_cast<uint8_t*> (pointer);
                if (!info)
                    break;
                std::memset (info, 0, 8);
                result = 1;
                QVConfigurationDescriptor* c = kd->m_pcDevice ? kd->m_pcDevice->mpSelectedConfiguration : nullptr;
                QVInterfaceDescriptor* f = c ? c->findInterface ((argument >> 8) & 0xFF) : nullptr;
                if (f)
                    f = f->findAlternate (argument & 0xFF);
                UsbPipe* pipe = f ? f->findPipeByAddress (uint8_t (argument >> 16)) : nullptr;
                if (!pipe)
                    break;
                const uint16_t packet = pipe->maxPacketSize();
                std::memcpy (info, &packet, 2);
                info[2] = pipe->endpointAddress();
                const uint64_t handle = reinterpret_cast<uintptr_t> (pipe->mPipeHandle);
                std::memcpy (info + 8, &handle, 8);
                const uint32_t maxTransfer = 4096, attributes = pipe->attributes();
                std::memcpy (info + 16, &maxTransfer, 4);
                std::memcpy (info + 20, &attributes, 4);
                break;
            }
            default: break;
        }
    KeDispatchLock::unlock (&lock);
    QVKernelDevice::tearDownIfLast (lock, kd);
    return result;
}

void QVKernelDevice::fillMidiHandleTable()
{
    QVConfigurationDescriptor* c = m_pcDevice ? m_pcDevice->mpSelectedConfiguration : nullptr;
    QVInterfaceDescriptor* f = m_pcDevice ? MidiSubDevice::midiInterfaceUsed (*m_pcDevice) : nullptr;
    if (!c || !f)
        return;
    mHandleTable[1] = reinterpret_cast<uintptr_t> (c->mConfigurationHandle);
    mHandleTable[2] = reinterpret_cast<uintptr_t> (f->mInterfaceHandle);
    for (int32_t i = 0; i + 3 < 32; ++i)
    {
        UsbPipe* pipe = f->pipeAt (i);
        if (!pipe)
            break;
        mHandleTable[i + 3] = reinterpret_cast<uintptr_t> (pipe->mPipeHandle);
    }
}

void QVKernelDevice::clearMidiHandleTable() { Core::memZero (mHandleTable, sizeof mHandleTable); }

void QVKernelDevice::createMidiIrpPool (uint32_t count)
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL || mIrpPool || !m_pLowerDriver)
        return;
    mIrpPool = MidiIrpPool::create (count, CCHAR (m_pLowerDriver->StackSize + 1));
}

void QVKernelDevice::cancelMidiIrps()
{
    if (mIrpPool)
        mIrpPool->cancelAll();
}

void QVKernelDevice::freeMidiIrpPool()
{
    if (KeGetCurrentIrql() > PASSIVE_LEVEL)
        return;
    MidiIrpPool* pool = mIrpPool;
    mIrpPool = nullptr;
    MidiIrpPool::destroy (pool);
}

void QVKernelDevice::createChildren()
{
    if (!m_pcDevice)
        return;
    const UsbDeviceId id = m_pcDevice->identity();
    const bool wanted = !id.isKvbFamilyDevice() || id.hasAjBulkChannel() || m_pcDevice->usesAjRegularMidiInterface();
    if (m_pcDevice->quirks().hideMidiInterface)
        DbgPrint ("USB: Hide MIDI Interface\n");
    else if (wanted && m_pcDevice->mVendorInterface && !m_pMidiDeviceSubDev)
        m_pMidiDeviceSubDev = MidiSubDevice::create (this);
    createAudioSubDevices();
}

void QVKernelDevice::termChildren()
{
    if (auto* child = static_cast<MidiSubDevice*> (m_pMidiDeviceSubDev))
    {
        m_pMidiDeviceSubDev = nullptr;
        child->termChild();
    }
    freeMidiIrpPool();
    termAudioSubDevices();
}
