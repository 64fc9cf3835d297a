/*
 * Opens an audio device's driver, exchanges control records with it and runs the streaming that
 * serves a StreamingOwner. openDriver opens the control handle and maps the driver's shared block,
 * open adds a streaming handle, and start gives the driver the client block's address and starts
 * an audio thread, which calls the owner whenever its registered event is signalled. A second
 * thread fetches driver notices and posts them to the manager window. Opens are counted, and
 * release closes the handles at the last one or when forced. Opening, closing, start and stop
 * share a device mutex that one thread may take repeatedly.
 */
#include "asio_client/QVWinDevice.h"

#include "asio_client/BufferBlock.h"
#include "asio_client/DeviceIo.h"

#include "asio_common/DriverIdentity.h"
#include "win32/Process.h"
#include "win32/Sync.h"
#include "zqcore/userruntime.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace asio_client
{

using win32::HANDLE;
using win32::INVALID_HANDLE_VALUE;

namespace
{
// Marks a read position that has not been set yet. Being the largest 32-bit value, it also serves
// as the starting point for the minimum in takeMinimumSlack.
constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
constexpr int32_t kHidNoData = int32_t (0xC0000120u);

#if TL_ASIO_CLIENT_ENGINE
constexpr const char* kStreamingSuffix = kStreamingSuffixSingle;
#else
constexpr const char* kStreamingSuffix = kStreamingSuffixAsio;
#endif

// Both null and INVALID_HANDLE_VALUE count as no handle, since Windows calls report failure with
// one or the other.
bool validHandle (HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
uint64_t handleWord (HANDLE h) { return uint64_t (reinterpret_cast<uintptr_t> (h)); }

// Reads a field that the driver may be writing at the same moment. The acquire order makes what
// the driver wrote before releasing that value visible to the reads that follow.
template <typename T>
T loadShared (const T& v)
{
    return __atomic_load_n (&v, __ATOMIC_ACQUIRE);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The device mutex, held by the outermost of nested operations.

QVWinDevice::Lock::Lock (QVWinDevice& device) : mDevice (device)
{
    const win32::DWORD self = win32::GetCurrentThreadId();
    // A nested lock on the owning thread returns without setting mTook, so its unlock does nothing
    // and the mutex stays held until the outermost lock lets go. Only the owner can find its own
    // thread id here, which is why the test needs no mutex.
    if (mDevice.mMutexOwner.load() == self)
        return;
    mDevice.mMutex.lock (-1);
    mDevice.mMutexOwner.store (self);
    mTook = true;
}

void QVWinDevice::Lock::unlock()
{
    if (!mTook)
        return;
    mTook = false;
    // Cleared while the mutex is still held. After the unlock another thread may already have
    // stored its id, and a late zero would wipe it out.
    mDevice.mMutexOwner.store (0);
    mDevice.mMutex.unlock();
}

// ---------------------------------------------------------------------------------------------

QVWinDevice::QVWinDevice (win32::HWND managerWindow, const QVString& interfacePath, uint32_t instance, bool secondPass)
    : QVDeviceProxy (instance), mSecondPass (secondPass), mInterfacePath (interfacePath), mManagerWindow (managerWindow)
{
    mNotificationThread = new DeviceNotificationThread (this);
    if (mNotificationThread)
        mNotificationThread->retain();
    DeviceIo& io = DeviceIo::current();
    mClientBlock = static_cast<ClientBlock*> (io.allocateShared (sizeof (ClientBlock)));
    mAsyncArea = static_cast<AsyncPort_SM*> (io.allocateShared (sizeof (AsyncPort_SM)));
    char name[64];
    std::snprintf (name, sizeof name, "QVDeviceMutex_%d", int (instance));
    // The instance number is part of the name, so instance 2 uses QVDeviceMutex_2 and does not
    // contend with other instances.
    mMutex.create (name, false, false);
    initLocalRing (256);
    profileChannels();
    // Generic routines stand in until initialize has opened the driver and chooseRoutines can pick
    // by device id.
    mInputRoutine = transferInputGeneric;
    mOutputRoutine = transferOutputGeneric;
}

QVWinDevice::~QVWinDevice()
{
    // Comes before the notification thread is stopped, because release asks that thread to
    // withdraw its registration while the driver handle is still open.
    release (true);
    if (mNotificationThread)
    {
        mNotificationThread->stop();
        mNotificationThread->release();
        mNotificationThread = nullptr;
    }
    // The shared blocks go last: the driver is given the address of mClientBlock while streaming,
    // and release has detached it by now.
    DeviceIo& io = DeviceIo::current();
    io.freeShared (mClientBlock, sizeof (ClientBlock));
    io.freeShared (mAsyncArea, sizeof (AsyncPort_SM));
}

void QVWinDevice::profileChannels()
{
    const UsbDeviceId id = getUsbId();
    const asio_common::ModelProfile* p = asio_common::getModelProfile (&id);
    // An unknown model gets limits of zero, so streamedChannels finds no channels for it on the
    // first link type.
    mMaxInputs = p ? p->inputs : 0;
    mMaxOutputs = p ? p->outputs : 0;
}

void QVWinDevice::chooseRoutines()
{
    const UsbDeviceId id = getUsbId();
    mInputRoutine = transferInputGeneric;
    mOutputRoutine = transferOutputGeneric;
    if (id.isTandemlink1Device())
    {
        mInputRoutine = transferInputLink1;
        mOutputRoutine = transferOutputLink1;
    }
    else if (id.isTandemlink2Device())
    {
        mInputRoutine = transferInputLink2;
        mOutputRoutine = transferOutputLink2;
    }
}

void QVWinDevice::setChannelFlags (const uint8_t in[16], const uint8_t out[16])
{
    std::memcpy (mInputEnabled, in, 16);
    std::memcpy (mOutputEnabled, out, 16);
}

// Sends a request without an input buffer. A record travels in the output buffer instead: callers
// fill it before the call, and the answer may replace it. *returned is zeroed first, so it holds 0
// when the handle is not valid.
bool QVWinDevice::callOut (HANDLE handle, uint32_t code, void* out, uint32_t length, uint32_t* returned)
{
    if (returned)
        *returned = 0;
    if (!validHandle (handle))
        return false;
    return DeviceIo::current().ioctl (handle, code, nullptr, 0, out, length, returned);
}

// Unlike callOut, passes the same buffer as both input and output, so the record is overwritten by
// the answer.
bool QVWinDevice::call (HANDLE handle, uint32_t code, void* inOut, uint32_t length, uint32_t* returned)
{
    if (returned)
        *returned = 0;
    if (!validHandle (handle))
        return false;
    return DeviceIo::current().ioctl (handle, code, inOut, length, inOut, length, returned);
}

// A failed request stores 0 in *result, which may also be a proper answer; callers that must tell
// the two apart need the return value.
bool QVWinDevice::genericRequest (uint32_t request, uint32_t p1, uint32_t p2, uint64_t* result)
{
    ZqIOCTL z { sizeof (ZqIOCTL), request, p1, p2, 0 };
    const bool ok = callOut (mDriverHandle, QVIOCTL_GENERIC_REQUEST, &z, sizeof z);
    if (result)
        *result = ok ? z.mResult : 0;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Open and close.

bool QVWinDevice::openDriver()
{
    // Opens the control handle if it is not open yet, then makes sure the driver's shared block is
    // mapped. Either step failing leads to a forced release and false, so a true result means that
    // both are in place.
    Lock lock (*this);
    if (!isOpen())
    {
        HANDLE h = DeviceIo::current().open (mInterfacePath.getBuffer() ? mInterfacePath.getBuffer() : "");
        if (h != INVALID_HANDLE_VALUE && h != nullptr)
        {
            // Stored before the requests below, because dispatch works on mDriverHandle.
            mDriverHandle = h;
            DispatchRecord id {};
            id.request = EPT_GetDeviceId;
            if (dispatch (&id))
                std::memcpy (&mDeviceId, id.payload, 8);
            // On the first pass a device that answers 0 here is closed again. A request that fails
            // leaves it open, and the second pass skips the question.
            if (!mSecondPass)
            {
                DispatchRecord system {};
                system.request = EPT_IsSystemAudioDevice;
                if (dispatch (&system) && system.u32At4() == 0)
                    release (true);
            }
            if (mNotificationThread)
                mNotificationThread->on (mDriverHandle);
        }
    }
    readChannelMap();
    if (!mDriverMemory)
    {
        uint64_t address = 0;
        genericRequest (ZqIOCTL::kMapSharedMemory, ZqIOCTL::kMemoryDriverBlock, kDriverBlockBytes, &address);
        if (address)
            mDriverMemory = static_cast<QvDriverSMBlock*> (DeviceIo::current().map (address, kDriverBlockBytes));
        // A driver that could not be opened ends up here as well, because genericRequest fails on
        // its handle and leaves the address at 0.
        if (!mDriverMemory)
        {
            release (true);
            return false;
        }
    }
    lock.unlock();
    if (!isOpen())
        return false;
    // Counted only after full success; release takes the count back, and the handles close with
    // the last one.
    ++mOpenCount;
    return true;
}

bool QVWinDevice::open()
{
    if (!openDriver())
        return false;
    Lock lock (*this);
    // A second open reuses the streaming handle and only adds to the open count.
    if (mStreamingHandle == INVALID_HANDLE_VALUE)
    {
        std::string path = mInterfacePath.getBuffer() ? mInterfacePath.getBuffer() : "";
        path += kStreamingSuffix;
        HANDLE h = DeviceIo::current().open (path);
        if (validHandle (h))
        {
            mStreamingHandle = h;
            uint32_t pid = win32::GetCurrentProcessId();
            callOut (mStreamingHandle, QVIOCTL_SET_CLIENT_PID, &pid, 4);
        }
    }
    readChannelMap();
    if (mStreamingHandle == INVALID_HANDLE_VALUE)
    {
        // Gives back the count that openDriver has just added, so a failed open leaves other users
        // of the control handle untouched.
        release (false);
        return false;
    }
    return true;
}

bool QVWinDevice::initialize()
{
    if (!openDriver())
        return false;
    // One byte longer than the request and zeroed before each call, so the text is terminated even
    // if the driver fills all kDeviceStringBytes.
    char text[kDeviceStringBytes + 1];
    std::memset (text, 0, sizeof text);
    if (callOut (mDriverHandle, QVIOCTL_READ_DEVICE_STRING, text, kDeviceStringBytes))
        mVendorName.assign (text);
    std::memset (text, 0, sizeof text);
    if (callOut (mDriverHandle, QVIOCTL_READ_DEVICE_STRING2, text, kDeviceStringBytes))
        mProductName.assign (text);
    {
        std::vector<uint8_t> data (kDeviceDataBytes, 0);
        uint32_t n = 0;
        // Only an answer of the full size replaces the stored bytes; a shorter one is ignored.
        if (callOut (mDriverHandle, QVIOCTL_GET_DEVICE_DATA, data.data(), kDeviceDataBytes, &n) && n == kDeviceDataBytes)
            std::memcpy (mDeviceDataBytes, data.data(), kDeviceDataBytes);
    }
    mDriverVersion = 0;
    callOut (mDriverHandle, QVIOCTL_READ_DRIVER_VERSION, &mDriverVersion, 4);
    uint32_t interfaceVersion = 0;
    callOut (mDriverHandle, QVIOCTL_READ_INTERFACE_VERSION, &interfaceVersion, 4);
    if (interfaceVersion != kQvInterfaceVersion)
        release (true);
    uint32_t usb2 = 0;
    if (callOut (mDriverHandle, QVIOCTL_GET_IS_USB2_DEVICE, &usb2, 4))
        mIsUsb2 = usb2 != 0;
    DispatchRecord serial {};
    serial.request = EPT_GetSerialNumber;
    if (dispatch (&serial))
    {
        // Forces an end on the serial number in case the driver filled the payload without one.
        serial.payload[255] = 0;
        mSerialNumber.assign (reinterpret_cast<const char*> (serial.payload));
    }
    // Both of these depend on the device id, which openDriver has read by now, and replace the
    // choices made in the constructor.
    chooseRoutines();
    profileChannels();
    return true;
}

// Drops one open and closes the device when it was the last, or at once when force is set. With
// two opens the first call sees 2 and returns, and the second sees 1 and closes.
void QVWinDevice::release (bool force)
{
    Lock lock (*this);
    const int32_t before = mOpenCount.fetch_sub (1);
    if (before > 1 && !force)
        return;
    // Streaming ends first, since its audio thread reads mDriverMemory. The notification is
    // withdrawn next, while the driver handle still works, and only then are the pointer and the
    // handle dropped.
    closeStreamingHandle();
    if (isOpen())
        asyncClose();
    if (mNotificationThread)
        mNotificationThread->off (mDriverHandle);
    mDriverMemory = nullptr;
    if (isOpen())
        DeviceIo::current().close (mDriverHandle);
    mDriverHandle = INVALID_HANDLE_VALUE;
    // A forced release may leave the count above or below zero, so it is set rather than trusted
    // to the subtraction.
    mOpenCount.store (0);
}

// Ends streaming and closes the streaming handle but leaves the control handle and the open count
// alone. The handle must outlive stopStreaming and threadOff, since both send their last records
// through it.
void QVWinDevice::closeStreamingHandle()
{
    Lock lock (*this);
    if (mStreamingHandle == INVALID_HANDLE_VALUE)
        return;
    stopStreaming();
    threadOff();
    DeviceIo::current().close (mStreamingHandle);
    mStreamingHandle = INVALID_HANDLE_VALUE;
}

// ---------------------------------------------------------------------------------------------
// Streaming.

bool QVWinDevice::start (StreamingOwner* owner, bool discardNotices)
{
    Lock lock (*this);
    // Takes effect even when streaming is already running, in which case the call merely swaps the
    // owner and returns true.
    mStreamingOwner = owner;
    if (mStreamingHandle == INVALID_HANDLE_VALUE)
        return false;
    if (mStreaming)
        return true;
    // The answer is thrown away, so notices fetched here are not acted on.
    if (discardNotices)
        genericRequest (ZqIOCTL::kFetchNotification, 0, 0, nullptr);
    uint32_t frames = owner ? owner->getStreamingBufferSize() : 256;
    // Keeps the notify size within 32 to 4096 frames: 16 becomes 32, and 8192 becomes 4096.
    // Without an owner it is 256.
    frames = frames < 32 ? 32 : frames > 4096 ? 4096 : frames;
    // The ring has to be ready before its address goes to the driver below.
    initLocalRing (frames);
    bool attached = false;
    if (mClientBlock)
    {
        StreamInfoRecord record {};
        record.attach = 1;
        record.address = DeviceIo::current().addressOf (mClientBlock);
        attached = callOut (mStreamingHandle, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &record, sizeof record);
    }
    win32::Sleep (10);
    readChannelMap();
    if (attached)
    {
        mStreaming = true;
        win32::Sleep (20);
    }
    // threadOn may wait up to a second for the new thread to report, so it runs without the device
    // mutex.
    lock.unlock();
    if (attached)
        threadOn();
    return attached;
}

// Detaches the client block from the driver. Returns false without a streaming handle and true if
// nothing was streaming. The device mutex is held while threadOff waits for the audio thread, so
// code running on that thread must not wait for this mutex.
bool QVWinDevice::stopStreaming()
{
    Lock lock (*this);
    threadOff();
    // Cleared only after the audio thread has ended, because apcBufferswitch uses the owner
    // without a lock.
    mStreamingOwner = nullptr;
    if (mStreamingHandle == INVALID_HANDLE_VALUE)
        return false;
    if (!mStreaming)
        return true;
    threadOff();
    mStreaming = false;
    // An all-zero record means detach: attach is 0 and there is no address.
    StreamInfoRecord record {};
    const bool ok = callOut (mStreamingHandle, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, &record, sizeof record);
    win32::Sleep (10);
    readChannelMap();
    if (ok)
        win32::Sleep (20);
    return ok;
}

// Prepares the client's own ring for the current format and marks it as not yet in use. Must run
// before start attaches the block; without a block it does nothing.
void QVWinDevice::initLocalRing (uint32_t bufferFrames)
{
    if (!mClientBlock)
        return;
    const UsbDeviceId id = getUsbId();
    const uint32_t extra = id.isTandemlink1Device() ? 2 : id.isTandemlink2Device() ? 4 : 0;
    mLocalGeometry = AudioSM::init (mClientBlock->ring, mStreamFormat.outChannels, 0, mStreamFormat.rate, extra);
    mClientBlock->notifySize = bufferFrames;
    // Until a real position is stored here availableFrames reports 0. The release order publishes
    // the ring and notify size written above to whoever reads these two fields.
    __atomic_store_n (&mClientBlock->readPosition, kNoPosition, __ATOMIC_RELEASE);
    __atomic_store_n (&mClientBlock->ready, 0u, __ATOMIC_RELEASE);
}

// Reads and clears in a single atomic step, so an underrun counted in between is not lost.
int QVWinDevice::takeUnderrunCount()
{
    return mClientBlock ? int (__atomic_exchange_n (&mClientBlock->underrunCount, 0u, __ATOMIC_SEQ_CST)) : 0;
}

// Puts back the largest value, so that the next slack recorded is the new minimum. Read as an int
// that value is -1, so -1 means no slack recorded since the last call as well as no client block.
int QVWinDevice::takeMinimumSlack()
{
    return mClientBlock ? int (__atomic_exchange_n (&mClientBlock->minimumSlack, kNoPosition, __ATOMIC_SEQ_CST)) : -1;
}

// Refreshes the enabled flags from the driver's maps. If the request fails the earlier flags stay
// in force.
void QVWinDevice::readChannelMap()
{
    DispatchRecord r {};
    r.request = EPT_GetChannelMap;
    if (!dispatch (&r))
        return;
    ChannelMaps maps;
    std::memcpy (&maps, r.payload, sizeof maps);
    activeChannelsFromMaps (maps, mInputEnabled, mOutputEnabled, getUsbId());
}

// Changes the channel and rate format, for which the streaming handle is closed and opened again.
// An unchanged format returns true at once without disturbing the stream. Otherwise the result is
// that of the format request alone, even if the later steps fail.
bool QVWinDevice::applyStreamFormat (StreamFormat& format, asio_common::AsioRegistry* settings, uint8_t streamState[72])
{
    if (!isStreamOpen())
        return false;
    if (std::memcmp (&format, &mStreamFormat, sizeof format) == 0)
        return true;
    // Saved now because closeStreamingHandle clears the handle, the streaming flag and the owner,
    // and all three are needed to restore the stream.
    const bool hadStream = mStreamingHandle != INVALID_HANDLE_VALUE;
    const bool wasStreaming = mStreaming;
    StreamingOwner* owner = mStreamingOwner;
    closeStreamingHandle();
    // The driver gets a copy, since callOut hands over a buffer that the answer may overwrite.
    StreamFormat applied = format;
    const bool ok = callOut (mDriverHandle, QVIOCTL_SET_CHANNELS, &applied, sizeof applied);
    if (ok)
        mStreamFormat = format;
    if (hadStream)
        open();
    uint8_t state[kStreamStateBytes];
    if (!readStreamState (state))
        return ok;
    // Bytes 4 to 11 are compared with the caller's last state. If they differ, or the caller has
    // no state, streaming stays stopped although the handle is open again, and the caller has to
    // start it.
    const bool countsChanged = !streamState || std::memcmp (state + 4, streamState + 4, 8) != 0;
    if (streamState)
        std::memcpy (streamState, state, kStreamStateBytes);
    if (wasStreaming && !countsChanged)
        start (owner, false);
    if (ok)
        writeLastFormat (settings);
    return ok;
}

void QVWinDevice::setInputChannels (uint32_t count)
{
    // The settings registry comes from the owner, so without one the request is ignored.
    StreamingOwner* owner = mStreamingOwner;
    if (!owner)
        return;
    StreamFormat f = mStreamFormat;
    f.inChannels = count;
    uint8_t state[kStreamStateBytes] = {};
    applyStreamFormat (f, owner->settingsRegistry(), state);
}

// ---------------------------------------------------------------------------------------------
// Wrappers.

bool QVWinDevice::getDeviceControls (uint8_t* record)
{
    // Fills the record and tells whether it holds anything: true needs at least one of the four
    // group words above zero or a nonzero monitor word. False can therefore mean a failed call or
    // a record that was read but is empty. The record must have room for kDeviceControlsBytes.
    if (!record)
        return false;
    std::memset (record, 0, kDeviceControlsBytes);
    if (!callOut (mStreamingHandle, QVIOCTL_GET_DEVICE_CONTROLS, record, kDeviceControlsBytes))
        return false;
    int32_t groups[4];
    std::memcpy (&groups[0], record + 0, 4);
    std::memcpy (&groups[1], record + 1100, 4);
    std::memcpy (&groups[2], record + 2200, 4);
    std::memcpy (&groups[3], record + 2720, 4);
    uint32_t monitor;
    std::memcpy (&monitor, record + 3820, 4);
    return groups[0] > 0 || groups[1] > 0 || groups[2] > 0 || groups[3] > 0 || monitor != 0;
}

bool QVWinDevice::setDeviceControls (uint8_t* record)
{
    return record && callOut (mStreamingHandle, QVIOCTL_SET_DEVICE_CONTROLS, record, kDeviceControlsBytes);
}

#if TL_ASIO_CLIENT_ENGINE
// The driver refuses these codes; they are sent only while both handles are open.
int32_t QVWinDevice::control31()
{
    uint32_t v = 0;
    if (isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (31), &v, 4))
        return int32_t (v);
    return 0;
}
int32_t QVWinDevice::control32()
{
    uint32_t v = 0;
    if (isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (32), &v, 4))
        return int32_t (v);
    return 0;
}
bool QVWinDevice::control33() { return isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (33), nullptr, 0); }
bool QVWinDevice::control34() { return isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (34), nullptr, 0); }
bool QVWinDevice::control35() { return isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (35), nullptr, 0); }
bool QVWinDevice::control36() { return isStreamOpen() && callOut (mDriverHandle, qvIoctlCode (36), nullptr, 0); }
// Both words are 0 when a handle is closed or the driver refuses, so a partial answer never
// reaches the caller. out may be null.
void QVWinDevice::control42 (uint32_t out[2])
{
    uint32_t v[2] = { 0, 0 };
    if (!isStreamOpen() || !callOut (mDriverHandle, qvIoctlCode (42), v, 8))
        v[0] = v[1] = 0;
    if (out)
    {
        out[0] = v[0];
        out[1] = v[1];
    }
}
void QVWinDevice::control43()
{
    if (isStreamOpen())
        callOut (mDriverHandle, qvIoctlCode (43), nullptr, 0);
}
#endif

// A failed call counts as 0, so the result cannot show whether the driver answered.
int QVWinDevice::countOtherClients()
{
    uint32_t n = 0;
    return callOut (mStreamingHandle, QVIOCTL_COUNT_OTHER_CLIENT_WITH_PID, &n, 4) ? int (n) : 0;
}

int QVWinDevice::countClients()
{
    uint32_t n = 0;
    return callOut (mStreamingHandle, QVIOCTL_COUNT_CLIENTS, &n, 4) ? int (n) : 0;
}

// Returns 0 with the value, or a negative code: -998 for a null pointer, -1000 for a closed
// driver, -2000 when the driver has no data and -999 for other failures. With -2000 the value is
// set to 0; with the other codes it is left alone.
int QVWinDevice::readHidReport (uint8_t* value)
{
    if (!value)
        return -998;
    if (!isOpen())
        return -1000;
    uint8_t record[8] = {};
    if (!callOut (mDriverHandle, QVIOCTL_HID_GET, record, 8))
        return -999;
    // The first four bytes of the record are the status, and the byte after them is the value.
    int32_t status;
    std::memcpy (&status, record, 4);
    if (status == 0)
    {
        *value = record[4];
        return 0;
    }
    if (status == kHidNoData)
    {
        *value = 0;
        return -2000;
    }
    return -999;
}

// Only an answer of exactly kStreamStateBytes is accepted. A good read also refreshes mFloatFormat
// from byte 68, so that member follows the last state read.
bool QVWinDevice::readStreamState (uint8_t* record)
{
    if (!record)
        return false;
    std::memset (record, 0, kStreamStateBytes);
    uint32_t n = 0;
    if (!callOut (mDriverHandle, QVIOCTL_READ_STREAM_STATE, record, kStreamStateBytes, &n) || n != kStreamStateBytes)
        return false;
    mFloatFormat = record[68];
    return true;
}

// Sends a record over the control handle. The answer comes back in the same record, so a record
// has to be filled in again before it is reused.
bool QVWinDevice::dispatch (DispatchRecord* record)
{
    return record && isOpen() && call (mDriverHandle, QVIOCTL_DISPATCH, record, kDispatchBytes);
}

bool QVWinDevice::dispatchStreaming (DispatchRecord* record)
{
    return record && isStreamOpen() && call (mStreamingHandle, QVIOCTL_DISPATCH_STREAMING, record, kDispatchBytes);
}

// Sends a USB control request as one buffer: an 8-byte header followed by the data. The length has
// to fit the header's 16-bit field, so more than 0xFFFF is refused, as is a length without data.
// On a read *length is updated to what arrived, which is 0 if nothing came back.
bool QVWinDevice::vendorRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index,
                                 uint32_t* length, uint8_t* data)
{
    const uint32_t n = length ? *length : 0;
    if (n > 0xFFFF || (n && !data) || !isOpen())
        return false;
    std::vector<uint8_t> buffer (8 + size_t (n), 0);
    VendorRequestHeader h { uint8_t (direction | type | recipient), request, value, index, uint16_t (n) };
    std::memcpy (buffer.data(), &h, 8);
    // 128 is the device-to-host direction, where the data part is left zeroed for the answer;
    // otherwise the caller's bytes go out after the header.
    if (direction != 128 && n)
        std::memcpy (buffer.data() + 8, data, n);
    uint32_t returned = 0;
    const bool ok = call (mDriverHandle, QVIOCTL_STD_VENDOR_REQUEST, buffer.data(), uint32_t (buffer.size()), &returned);
    if (direction == 128 && length)
    {
        // The returned size includes the header. A read of 16 bytes uses a buffer of 24; if 20
        // come back, 12 are data. The cap keeps the copy within the caller's buffer.
        uint32_t got = returned > 8 ? returned - 8 : 0;
        if (got > n)
            got = n;
        if (got)
            std::memcpy (data, buffer.data() + 8, got);
        *length = got;
    }
    return ok;
}

namespace
{
// Starts from a zeroed record, so payload bytes a wrapper does not set go out as 0. Wrappers below
// read a numeric answer from the same word that carries value.
DispatchRecord request (uint32_t code, uint32_t value = 0)
{
    DispatchRecord r {};
    r.request = code;
    r.setU32At4 (value);
    return r;
}
} // namespace

uint32_t QVWinDevice::getFirmwareVersion()
{
    DispatchRecord r = request (EPT_GetFirmwareVersion);
    return dispatch (&r) ? r.u32At4() : 0;
}

bool QVWinDevice::hasInterruptAudio()
{
    DispatchRecord r = request (EPT_HasInterruptAudio);
    return dispatch (&r) && r.u32At4() != 0;
}

bool QVWinDevice::hasStreamingMode()
{
    DispatchRecord r = request (EPT_HasStreamingMode);
    return dispatch (&r) && r.u32At4() != 0;
}

// 0 stands for a device without streaming modes and for a failed request alike.
uint32_t QVWinDevice::getStreamingMode()
{
    if (!hasStreamingMode())
        return 0;
    DispatchRecord r = request (EPT_GetStreamingMode);
    return dispatch (&r) ? r.u32At4() : 0;
}

// The request's own result is ignored. The mode is read back instead, so the caller learns what is
// in force, which may differ from what was asked for.
uint32_t QVWinDevice::setStreamingMode (uint32_t mode)
{
    if (!hasStreamingMode())
        return 0;
    DispatchRecord r = request (EPT_SetStreamingMode, mode);
    dispatch (&r);
    return getStreamingMode();
}

bool QVWinDevice::getPerformanceMode (PerformanceMode& out)
{
    // Set first, so out holds usable defaults even when the request fails.
    out.setDefault();
    DispatchRecord r = request (EPT_GetPerformanceData);
    if (!dispatch (&r))
        return false;
    std::memcpy (&out, r.payload, 8);
    return true;
}

bool QVWinDevice::setPerformanceMode (const PerformanceMode& mode)
{
    DispatchRecord r = request (EPT_SetPerformanceData);
    std::memcpy (r.payload, &mode, 8);
    return dispatch (&r);
}

bool QVWinDevice::getBufferSizeSettings (DefaultBufferSize& out)
{
    DispatchRecord r = request (EPT_GetBufferSizeSettings);
    if (!dispatch (&r))
        return false;
    std::memcpy (&out, r.payload, 8);
    return true;
}

// On success inOut is replaced by the values in the driver's answer; on failure it keeps what the
// caller passed.
bool QVWinDevice::setBufferSizeSettings (DefaultBufferSize& inOut)
{
    DispatchRecord r = request (EPT_SetBufferSizeSettings);
    std::memcpy (r.payload, &inOut, 8);
    if (!dispatch (&r))
        return false;
    std::memcpy (&inOut, r.payload, 8);
    return true;
}

// Names this object as the claimant of exclusive input. The address tells objects within a process
// apart, and the random key, made once per process, separates processes in which the same address
// occurs. The token stays the same for the life of the object.
uint64_t QVWinDevice::exclusiveToken() const
{
    static const uint64_t processKey = []
    {
        std::random_device source;
        return (uint64_t (source()) << 32) ^ uint64_t (source()) ^ (uint64_t (win32::GetCurrentProcessId()) << 20);
    }();
    const uint64_t token = uint64_t (reinterpret_cast<uintptr_t> (this)) ^ processKey;
    return token != 0 ? token : 1; // 0 means no claim
}

// -1 means the question could not be put, for instance without a streaming handle; other values
// are the driver's answer.
int32_t QVWinDevice::isExclusiveInputOwner()
{
    DispatchRecord r = request (EPT_IsExclusiveInputOwner);
    return dispatchStreaming (&r) ? int32_t (r.u32At4()) : -1;
}

// Giving up the claim sends a token of 0.
bool QVWinDevice::claimExclusiveInput (bool claim)
{
    DispatchRecord r = request (EPT_ClaimExclusiveInput);
    const uint64_t token = claim ? exclusiveToken() : 0;
    std::memcpy (r.payload, &token, 8);
    return dispatchStreaming (&r);
}

int32_t QVWinDevice::isPrimaryClient()
{
    DispatchRecord r = request (EPT_IsPrimaryClient);
    return dispatchStreaming (&r) ? int32_t (r.u32At4()) : -1;
}

bool QVWinDevice::setPrimaryClient (uint32_t value)
{
    DispatchRecord r = request (EPT_SetPrimaryClient, value);
    return dispatchStreaming (&r);
}

// ---------------------------------------------------------------------------------------------
// Audio thread.

win32::DWORD QVWinDevice::audioThreadMain (void* argument)
{
    auto* device = static_cast<QVWinDevice*> (argument);
    if (!device)
        return 0;
    // Keeps the device alive for as long as this thread runs; every way out of the loop passes the
    // matching release.
    device->retain();
    // Must be stored before the start event is set, because threadOn registers this handle with
    // the driver as soon as its wait ends.
    device->mAudioThreadForDriver = DeviceIo::current().createThreadHandle();
    win32::SetEvent (device->mStartEvent);
    for (;;)
    {
        // The wait is alertable, so queued procedure calls can run during it. Such a wake returns
        // something other than WAIT_OBJECT_0, and the loop simply waits again.
        const win32::DWORD w = win32::WaitForSingleObjectEx (device->mAudioEvent, 0xFFFFFFFFu, 1);
        if (w == win32::WAIT_FAILED)
            break; // the event is gone: nothing will wake this thread again
        if (w != win32::WAIT_OBJECT_0)
            continue;
        if (device->mStopAudioThread)
            break;
        device->apcBufferswitch();
    }
    // Names the base class because release in QVWinDevice closes the device, while this only drops
    // the reference taken above.
    device->QVObject::release();
    return 0;
}

void QVWinDevice::threadOn()
{
    Core::debugPrint ("QVWinDevice::threadOn()\n");
    // The start event is manual-reset and stays set once the thread has reported. The audio event
    // below resets itself, so a signal lets one wait through.
    mStartEvent = win32::CreateEventA (nullptr, 1, 0, nullptr);
    mAudioEvent = win32::CreateEventA (nullptr, 0, 0, nullptr);
    // Has to be cleared before the thread exists, or a flag left by an earlier threadOff would end
    // it at its first wake.
    mStopAudioThread = 0;
    mAudioThread = mStartEvent && mAudioEvent ? win32::CreateThread (nullptr, 0, audioThreadMain, this, 0, &mAudioThreadId) : nullptr;
    if (!mAudioThread)
    {
        if (mStartEvent)
            win32::CloseHandle (mStartEvent);
        if (mAudioEvent)
            win32::CloseHandle (mAudioEvent);
        // Nulled so that a later threadOff does not close the handles a second time.
        mStartEvent = mAudioEvent = nullptr;
        return;
    }
    // The start event stays open until threadOff, so a thread that starts late still finds it.
    win32::WaitForSingleObject (mStartEvent, 1000);
    QvThreadRegistration record { handleWord (mAudioThreadForDriver), handleWord (mAudioEvent) };
    callOut (mStreamingHandle, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &record, sizeof record);
    if (win32::GetThreadPriority (mAudioThread) < win32::THREAD_PRIORITY_TIME_CRITICAL)
    {
        win32::SetThreadPriority (mAudioThread, win32::THREAD_PRIORITY_TIME_CRITICAL);
        Core::debugPrint ("ASIO modify ThreadPrio to:%d\n", win32::GetThreadPriority (mAudioThread));
    }
    // Raised last, once the thread runs and its event is registered; initLocalRing had set it to
    // 0.
    if (mClientBlock)
        __atomic_store_n (&mClientBlock->ready, 1u, __ATOMIC_RELEASE);
}

// Withdraws the registration, ends the audio thread and closes its handles. Calling it again is
// harmless, because each handle is tested and then nulled; stopStreaming and closeStreamingHandle
// rely on that. It waits for the thread without a time limit, so it must not be called on the
// audio thread itself, for example from a buffer switch.
void QVWinDevice::threadOff()
{
    QvThreadRegistration record { 0, 0 };
    callOut (mStreamingHandle, QVIOCTL_REGISTER_THREADED_CLIENT_AUDIO, &record, sizeof record);
    // Set before the event. In the other order the thread could wake, see no stop, and go back to
    // a wait that nothing ends.
    mStopAudioThread = 1;
    if (mAudioEvent)
        win32::SetEvent (mAudioEvent);
    if (mAudioThread)
    {
        win32::SetThreadPriority (mAudioThread, win32::THREAD_PRIORITY_IDLE);
        if (win32::WaitForSingleObject (mAudioThread, 0xFFFFFFFFu) == win32::WAIT_FAILED)
            win32::WaitForSingleObject (mAudioThread, 1000);
        win32::CloseHandle (mAudioThread);
    }
    mAudioThread = nullptr;
    mAudioThreadId = 0;
    if (mAudioEvent)
        win32::CloseHandle (mAudioEvent);
    mAudioEvent = nullptr;
    if (mStartEvent)
        win32::CloseHandle (mStartEvent);
    mStartEvent = nullptr;
    if (mAudioThreadForDriver)
        DeviceIo::current().closeThreadHandle (mAudioThreadForDriver);
    mAudioThreadForDriver = nullptr;
}

// Runs on the audio thread at each signal. An owner that handles the switch in
// converterBufferSwitch ends it there; otherwise the owner is called while at least notifySize
// frames are waiting.
void QVWinDevice::apcBufferswitch()
{
    StreamingOwner* owner = mStreamingOwner;
    if (!owner || !mClientBlock)
        return;
    if (owner->converterBufferSwitch (this))
        return;
    // At most three buffers per signal, so a backlog cannot hold the thread here. With 800 frames
    // waiting and 256 taken each time, the passes see 800, 544 and 288 and leave 32. The count is
    // then 0, so the message below appears although too few frames remain for another pass.
    int passes = 3;
    for (;;)
    {
        const uint32_t frames = availableFrames();
        if (frames < mClientBlock->notifySize || passes == 0)
            break;
        owner->bufferSwitch (this, frames);
        --passes;
    }
    if (passes == 0)
        Core::debugPrint ("ASIO: leave QVWinDevice::apcBufferswitch because iMaxLoop is 0\n");
}

// Copies the ring layout out of the driver's shared block and accepts it only if all parts agree.
// out is untouched on failure.
bool QVWinDevice::driverGeometry (AudioSM::Geometry& out) const
{
    if (!mDriverMemory)
        return false;
    const AudioSM& r = mDriverMemory->mAudio;
    // Each field is loaded once into g, and both the checks and the caller use that copy. Reading
    // the block again after the checks could give a value that was never checked.
    AudioSM::Geometry g;
    g.frames = loadShared (r.mFrames);
    g.channels = loadShared (r.mChannels);
    g.audioBytesPerFrame = loadShared (r.mAudioBytesPerFrame);
    g.monoChannels = loadShared (r.mMonoChannels);
    g.extraBytes = loadShared (r.mExtraBytes);
    g.extraOffset = loadShared (r.mExtraOffset);
    const uint32_t bytesPerFrame = loadShared (r.mBytesPerFrame);
    if (g.frames == 0 || g.frames > AudioSM::kMaxFrames)
        return false;
    if (g.channels == 0 || g.channels > AudioSM::kMaxChannels || g.monoChannels > AudioSM::kMonoRings)
        return false;
    // Samples take 4 bytes per channel: two channels need 8 audio bytes per frame, and with 4
    // extra bytes the whole frame must be 12.
    if (g.audioBytesPerFrame != g.channels * 4 || g.extraBytes > 64 || bytesPerFrame != g.audioBytesPerFrame + g.extraBytes)
        return false;
    // Worked out in 64 bits so that a large product cannot wrap and slip under the limit.
    const uint64_t audioBytes = uint64_t (g.frames) * g.audioBytesPerFrame;
    if (audioBytes > AudioSM::kSampleAreaBytes)
        return false;
    // The extra bytes lie in an area of their own behind the audio. With 4096 frames of 8 audio
    // bytes it may start at 32768 at the earliest, and at 4 bytes per frame its 16384 bytes must
    // still fit.
    if (g.extraBytes &&
        (g.extraOffset < audioBytes || uint64_t (g.extraOffset) + uint64_t (g.frames) * g.extraBytes > AudioSM::kSampleAreaBytes))
        return false;
    out = g;
    return true;
}

// Marks which of the 16 device channels the stream carries in one direction. The input count comes
// from the driver's ring and the output count from the client's own. Returns false and leaves
// carried alone if the layout is not usable or the transfer routine is not one of those known
// here.
bool QVWinDevice::streamedChannels (bool input, uint8_t carried[16]) const
{
    uint32_t k = mLocalGeometry.channels;
    if (input)
    {
        AudioSM::Geometry g;
        if (!driverGeometry (g))
            return false;
        k = g.channels;
    }
    const bool firstLink = input ? mInputRoutine == transferInputLink1 : mOutputRoutine == transferOutputLink1;
    const bool plain = input ? mInputRoutine == transferInputGeneric || mInputRoutine == transferInputLink2
                             : mOutputRoutine == transferOutputGeneric || mOutputRoutine == transferOutputLink2;
    if (!firstLink && !plain)
        return false;
    uint8_t flags[16] = {};
    if (firstLink)
    {
        // The enabled channels, in order, take the stream's channels one by one.
        const uint8_t* enabled = input ? mInputEnabled : mOutputEnabled;
        const int32_t limit = input ? mMaxInputs : mMaxOutputs;
        uint32_t used = 0;
        // With channels 0, 2 and 5 enabled and a stream of two channels, 0 and 2 are marked and 5
        // is left out.
        for (int32_t i = 0; i < limit && i < 16 && used < k; ++i)
            if (enabled[i])
            {
                flags[i] = 1;
                ++used;
            }
    }
    else
        for (uint32_t i = 0; i < k && i < 16; ++i)
            flags[i] = 1; // channel for channel
    std::memcpy (carried, flags, sizeof flags);
    return true;
}

// Tells how many frames the driver has written past the client's read position. Gives 0 while
// either block is absent, the position is unset or the driver's layout fails its checks. It also
// moves the read position when the client has fallen too far behind.
uint32_t QVWinDevice::availableFrames()
{
    if (!mClientBlock || !mDriverMemory)
        return 0;
    const uint32_t readPosition = __atomic_load_n (&mClientBlock->readPosition, __ATOMIC_ACQUIRE);
    if (readPosition == kNoPosition)
        return 0;
    AudioSM::Geometry g;
    if (!driverGeometry (g))
        return 0;
    const AudioSM& ring = mDriverMemory->mAudio;
    const uint32_t written = loadShared (ring.mWritePosition) + uint32_t (loadShared (ring.mWriteOffset));
    // Unsigned subtraction stays right when the counters wrap: written 100 and read position
    // 0xFFFFFF9C give 200.
    uint32_t frames = written - readPosition;
    if (frames > g.frames)
    {
        Core::debugPrint ("ASIO availableFrames > uMaxFrames\n");
        // More than a full ring is waiting, so the oldest frames have been overwritten. The
        // position moves on by one ring: with 4096 frames in the ring and 5000 waiting, 904
        // remain. The client's own ring is moved on by the same number of frames.
        const uint32_t skipped = readPosition + g.frames;
        __atomic_store_n (&mClientBlock->readPosition, skipped, __ATOMIC_RELEASE);
        AudioSM::writeFrames (mClientBlock->ring, mLocalGeometry, nullptr, g.frames, nullptr, mClientBlock->ring.mWriteOffset);
        frames = written - skipped;
    }
    return frames;
}

// ---------------------------------------------------------------------------------------------
// Notices.

void QVWinDevice::postNotice (win32::UINT message, win32::WPARAM wParam)
{
    if (!mManagerWindow)
        return;
    retain(); // dropped by the window procedure
    // The reference has to be taken before the post, since the window procedure may drop it before
    // PostMessageA returns. If the post fails nobody else will drop it, so it is given back here.
    if (!win32::PostMessageA (mManagerWindow, message, wParam, win32::LPARAM (reinterpret_cast<intptr_t> (this))))
        QVObject::release();
}

void QVWinDevice::onNotification()
{
    // Runs on the notification thread, so changes to streaming are not made here but posted to the
    // manager window.
    if (!isOpen())
        return;
    uint64_t result = 0;
    if (!genericRequest (ZqIOCTL::kFetchNotification, 0, 0, &result))
        return;
    // One 64-bit answer carries both parts: the notice bits in the low half and a value, used for
    // the rate, in the high half.
    const uint32_t bits = uint32_t (result);
    const uint32_t value = uint32_t (result >> 32);
    if (bits == 0)
        return;
    // This notice and the next one end the handling, so other bits in the same answer are passed
    // over. While nothing is streaming both are skipped and the later checks still run.
    if ((bits & kNotifyRepaired) && mStreaming)
    {
        postNotice (win32::WM_USER + 1, 0);
        return;
    }
    if ((bits & kNotifySettings) && mStreaming)
    {
        postNotice (win32::WM_USER + 4, 0);
        return;
    }
    // A rate equal to the current one needs no message.
    if ((bits & kNotifyRate) && mStreaming && value != mStreamFormat.rate)
        postNotice (win32::WM_USER + 2, value);
    if (bits & kNotifyChannelMap)
    {
        // The flags are refreshed before the post, so the window finds the new channel map when it
        // handles the message.
        readChannelMap();
        postNotice (win32::WM_USER + 5, kNotifyChannelMap);
    }
    if (bits & kNotifyName)
        postNotice (win32::WM_USER + 5, kNotifyName);
}

// ---------------------------------------------------------------------------------------------
// Notification thread.

DeviceNotificationThread::DeviceNotificationThread (QVWinDevice* device) : mDevice (device)
{
    // Resets itself, so a signal from the driver leads to one call of onNotification.
    mNotifyEvent = win32::CreateEventA (nullptr, 0, 0, nullptr);
}

DeviceNotificationThread::~DeviceNotificationThread()
{
    if (mNotifyEvent)
        win32::CloseHandle (mNotifyEvent);
}

// Starts the thread on first use and then has it register with the driver. An invalid handle is
// ignored, which covers a device that openDriver has just closed again.
void DeviceNotificationThread::on (HANDLE driverHandle)
{
    if (!validHandle (driverHandle))
        return;
    if (!isRunning())
    {
        __atomic_store_n (&mStarted, 0, __ATOMIC_SEQ_CST);
        if (!create (const_cast<int32_t*> (&mStarted), nullptr, false))
        {
            Core::debugPrint ("Error: %s - create failed\n", "DeviceNotificationThread::on");
            return;
        }
        // Waits until run has set up messaging and its thread handle; a registration delivered
        // earlier would find neither ready.
        while (__atomic_load_n (&mStarted, __ATOMIC_SEQ_CST) == 0)
            win32::Sleep (10);
    }
    deliver (1, driverHandle);
}

void DeviceNotificationThread::off (HANDLE driverHandle)
{
    if (isRunning())
        deliver (2, driverHandle);
}

// Code 1 registers and code 2 withdraws. On the notification thread itself the handler is called
// directly instead of being sent a message that only this thread could process.
int64_t DeviceNotificationThread::deliver (uint64_t code, HANDLE handle)
{
    if (isCurrentThread())
        return handleMessage (code, nullptr, handleWord (handle));
    return sendTo (this, code, nullptr, handleWord (handle));
}

void DeviceNotificationThread::stop()
{
    if (!isRunning())
        return;
    // The loop checks its state between waits of at most 100 ms, so it ends soon after the
    // request.
    quitMessageLoop();
    waitForExit();
}

int64_t DeviceNotificationThread::handleMessage (uint64_t code, ZqRoutine, uint64_t value)
{
    HANDLE handle = reinterpret_cast<HANDLE> (uintptr_t (value));
    if (!validHandle (handle))
        return 0;
    // Only one handle is registered at a time; a second request returns 0 and the first
    // registration stays.
    if (code == 1 && !mRegisteredHandle)
    {
        QvThreadRegistration record { handleWord (mThreadForDriver), handleWord (mNotifyEvent) };
        const bool ok =
            DeviceIo::current().ioctl (handle, QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION, nullptr, 0, &record, sizeof record, nullptr);
        if (ok)
            mRegisteredHandle = handle;
        return ok;
    }
    // Only the registered handle can be withdrawn. The zero record tells the driver to drop the
    // thread and event, and the member is cleared even if the call fails.
    if (code == 2 && handle == mRegisteredHandle)
    {
        mRegisteredHandle = nullptr;
        QvThreadRegistration record { 0, 0 };
        return DeviceIo::current().ioctl (handle, QVIOCTL_REGISTER_THREADED_CLIENT_NOTIFICATION, nullptr, 0, &record, sizeof record,
                                          nullptr);
    }
    return 0;
}

int64_t DeviceNotificationThread::run (void* startedFlag)
{
    if (!startedFlag)
        return 0;
    mThreadForDriver = DeviceIo::current().createThreadHandle();
    enableMessaging();
    // Set last, because on is waiting for it and sends the registration right afterwards.
    __atomic_store_n (static_cast<int32_t*> (startedFlag), 1, __ATOMIC_SEQ_CST);
    while (messageState() == 1)
    {
        // A driver signal is served at once. Messages are handled when the wait ends in another
        // way, so a sender may wait up to 100 ms, or longer while signals keep coming.
        const win32::DWORD w = win32::WaitForSingleObjectEx (mNotifyEvent, 100, 1);
        if (w == win32::WAIT_OBJECT_0)
            mDevice->onNotification();
        else
            processMessages (0, 0);
    }
    // Withdraws a registration that off has not removed; with none left the null handle makes this
    // do nothing. It precedes closing the thread handle, which the driver holds until then.
    handleMessage (2, nullptr, handleWord (mRegisteredHandle));
    Core::debugPrint ("ASIOThreadNotify stop request detected...\n");
    DeviceIo::current().closeThreadHandle (mThreadForDriver);
    mThreadForDriver = nullptr;
    return 0;
}

} // namespace asio_client
