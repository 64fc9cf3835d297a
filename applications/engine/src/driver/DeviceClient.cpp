/*
 * Drives one USB audio instrument through the driver library. zq_init makes the driver and
 * registers for device manager events, zq_open_device takes one listed device, and streaming and
 * the asynchronous vendor port are then opened separately. Control calls and driver notifications
 * share ZqClientState under one recursive lock, so a callback may call back into the client; the
 * buffer switch reads that state without locking. Port completions go from an event to
 * AsyncCompletionThread, which takes the lock and polls finished transfers into onReadComplete and
 * onWriteComplete. Teardown runs in reverse: stream, port, device, then driver.
 */
#include "driver/DeviceClient.h"

#include "asio_client/QVDeviceManager.h"
#include "asio_client/QVWinDevice.h"
#include "win32/Sync.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

using asio_client::AsyncBlock;
using asio_client::AsyncPort_SM;
using asio_client::QVWinDevice;

namespace
{
void debugLine (const char* operation, int result)
{
    char text[160];
    std::snprintf (text, sizeof text, "restart async port: m_pDeviceClient->%s returned :%d\n", operation, result);
    win32::OutputDebugStringA (text);
}

int32_t blockState (const AsyncBlock& b) { return __atomic_load_n (&b.state, __ATOMIC_ACQUIRE); }

// The thread sanitizer of g++ 12 does not see a timed lock (pthread_mutex_clocklock): it is told of
// it, or it would miss what the lock orders and read its release as the release of a free lock.
bool tryLockFor (std::recursive_timed_mutex& lock, std::chrono::milliseconds timeout)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_pre_lock (lock.native_handle(), __tsan_mutex_try_lock);
    const bool took = lock.try_lock_for (timeout);
    // The failed flag must follow the real outcome: without it a timeout would be recorded as a
    // lock that this thread holds.
    __tsan_mutex_post_lock (lock.native_handle(), __tsan_mutex_try_lock | (took ? 0 : __tsan_mutex_try_lock_failed), 0);
    return took;
#else
    return lock.try_lock_for (timeout);
#endif
}
} // namespace

// ---------------------------------------------------------------------------------------------
// AsyncCompletionThread

bool AsyncCompletionThread::start (Handler h, DeviceClient* a, std::recursive_timed_mutex* l)
{
    if (!running.load() && thread.joinable() && thread.get_id() != std::this_thread::get_id())
        stop(); // a thread that ended on its own is reaped first
    // Handles still set mean a worker is live, or is ending after a stop asked from its own
    // completion. A second start is refused rather than replacing handles in use.
    if (event || semaphore || thread.joinable())
        return false;
    // The semaphore starts empty and carries two signals in turn: body has begun, which start
    // waits for, and body is about to end, which stop waits for.
    semaphore = win32::CreateSemaphoreA (nullptr, 0, 1, nullptr);
    event = win32::CreateEventA (nullptr, 0, 0, nullptr);
    handler = h;
    argument = a;
    lock = l;
    // Set before the thread exists, because body loops only while this is nonzero and would
    // otherwise leave at once.
    running = 1;
    bool started = semaphore && event;
    if (started)
    {
        try
        {
            thread = std::thread ([this] { body(); });
        }
        catch (...)
        {
            started = false;
        }
    }
    if (!started)
    {
        running = 0;
        if (semaphore)
            win32::CloseHandle (semaphore);
        if (event)
            win32::CloseHandle (event);
        semaphore = event = nullptr;
        return false;
    }
    // Takes the first token here, so that the one stop waits for can only be the token body
    // releases at its end.
    win32::WaitForSingleObject (semaphore, win32::INFINITE);
    return true;
}

// Waits for the event and runs the handler under the client lock. A handler that returns false
// ends the loop; the thread then stays joinable until stop or the next start reaps it.
void AsyncCompletionThread::body()
{
    win32::ReleaseSemaphore (semaphore, 1, nullptr);
    while (running.load())
    {
        // The two-second limit makes the loop look at running again even when no event comes.
        const auto r = win32::WaitForSingleObject (event, 2000);
        if (r == win32::WAIT_OBJECT_0)
        {
            bool took = false;
            // The lock is tried in slices of 100 ms because stop is called with the same lock held
            // and waits for this thread. A plain lock would deadlock there; here the loop sees
            // running at 0, leaves without the lock and skips the handler.
            while (running.load() && !(took = tryLockFor (*lock, std::chrono::milliseconds (100))))
            {
            }
            if (took)
            {
                const bool keep = handler (argument);
                lock->unlock();
                if (!keep)
                    running = 0;
            }
        }
        else if (r != win32::WAIT_TIMEOUT)
        {
            win32::OutputDebugStringA ("wait error\n");
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    // Cleared before the token is released, since start sets this field again for the next worker
    // once stop has joined this one.
    lock = nullptr;
    win32::ReleaseSemaphore (semaphore, 1, nullptr);
}

// Ends the worker and closes its handles, and does nothing harmful when called twice or before
// start. The caller may hold the client lock. From the worker itself it only clears running, as a
// thread cannot join itself.
void AsyncCompletionThread::stop()
{
    running = 0;
    // Wakes the worker at once instead of after up to two seconds; with running already 0 it does
    // not call the handler for this signal.
    if (event)
        win32::SetEvent (event);
    if (thread.joinable())
    {
        if (thread.get_id() == std::this_thread::get_id())
            return; // asked from a completion: the thread ends after it and is reaped later
        win32::WaitForSingleObject (semaphore, win32::INFINITE);
        thread.join();
    }
    if (semaphore)
        win32::CloseHandle (semaphore);
    if (event)
        win32::CloseHandle (event);
    semaphore = event = nullptr;
}

// ---------------------------------------------------------------------------------------------
// ZandorixDeviceManagerClient

void ZandorixDeviceManagerClient::deviceArrived (QVWinDevice* device)
{
    std::lock_guard<std::recursive_timed_mutex> g (deviceClient->lock);
    if (!device)
        return;
    // Tells zq_init that the device present at registration has been announced, so that it is not
    // announced twice.
    if (deviceClient->state)
        deviceClient->state->arrivalReported = 1;
    deviceClient->onDeviceArrival (device);
}

void ZandorixDeviceManagerClient::deviceRemoved (QVWinDevice* device)
{
    std::lock_guard<std::recursive_timed_mutex> g (deviceClient->lock);
    // The opened device is closed before onDeviceRemoval runs, so the subclass hears of the
    // removal with stream and port already shut and openedDevice null.
    if (deviceClient->state && device && device == deviceClient->state->openedDevice)
        deviceClient->zq_close_device();
    if (device)
        deviceClient->onDeviceRemoval (device);
}

void ZandorixDeviceManagerClient::deviceReset (QVWinDevice*) {}

// Turns manager notifications into onMessage codes, which stand one above the UsbMessageCode for
// the same event: channel map is 7 against 6, name is 8 against 7. Other codes are dropped.
void ZandorixDeviceManagerClient::deviceNotification (QVWinDevice* device, int code)
{
    std::lock_guard<std::recursive_timed_mutex> g (deviceClient->lock);
    if (code == asio_client::kNotifyChannelMap)
    {
        auto* st = deviceClient->state;
        // Only the opened device with its port in state 2 is restarted. This comes before the
        // message, so the subclass can use the new port from within onMessage.
        if (st && device && device == st->openedDevice && device->asyncArea() &&
            __atomic_load_n (&device->asyncArea()->portState, __ATOMIC_ACQUIRE) == 2)
            deviceClient->restartAsyncPort (device);
        deviceClient->onMessage (device, 7, 0);
    }
    else if (code == asio_client::kNotifyName)
        deviceClient->onMessage (device, 8, 0);
}

// ---------------------------------------------------------------------------------------------
// DeviceClient

DeviceClient::DeviceClient (StreamingDriverFactory f) : factory (f) {}

DeviceClient::~DeviceClient() { zq_deinit(); }

// Library codes 0, 1, 3, 4 and 5 have the same number in E_ZQ_IO_RESULT. 6 must be translated,
// since 6 there is the timeout: it becomes ZQ_IO_USB_ERROR, 7. Any other value, such as 2 or 42,
// gives ZQ_IO_INVALID_DEVICE_STATE.
E_ZQ_IO_RESULT DeviceClient::fromLibraryStatus (int status)
{
    switch (status)
    {
        case 0:
        case 1:
        case 3:
        case 4:
        case 5: return E_ZQ_IO_RESULT (status);
        case 6: return ZQ_IO_USB_ERROR;
        default: return ZQ_IO_INVALID_DEVICE_STATE;
    }
}

bool DeviceClient::zq_init()
{
    // State also remains after a failed start, with a null driver: further calls return false
    // until zq_deinit clears it.
    if (state)
        return state->driver != nullptr;
    auto* fresh = new (std::nothrow) ZqClientState();
    if (!fresh)
        return false;
    Guard g (lock);
    state = fresh;
    state->deviceManagerClient = new (std::nothrow) ZandorixDeviceManagerClient (this);
    driverObject = factory ? factory() : makeDefaultStreamingDriver();
    state->driver = driverObject.get();
    if (!state->deviceManagerClient || !state->driver || state->driver->init (reinterpret_cast<void*> (~uintptr_t (0))) == ASIOFalse ||
        !state->driver->getDeviceManager())
    {
        state->driver = nullptr;
        driverObject.reset();
        return false;
    }
    auto* manager = state->driver->getDeviceManager();
    manager->setClient (state->deviceManagerClient);
    // A device may have been there before the client was registered. If setClient did not report
    // it, the arrival is made up here; deviceArrived takes the lock again, which works because it
    // is recursive.
    if (manager->getDevice() && !state->arrivalReported)
        state->deviceManagerClient->deviceArrived (manager->getDevice());
    return true;
}

// Undoes zq_init and may be called when nothing was initialised. The manager must forget its
// client before that object is deleted, and the driver goes before the state.
void DeviceClient::zq_deinit()
{
    Guard g (lock);
    if (!state)
        return;
    zq_close_device();
    // Needed besides zq_close_device, which returns early when no device is open and then leaves
    // the thread untouched.
    state->completionThread.stop();
    if (state->driver)
    {
        if (auto* manager = state->driver->getDeviceManager())
            manager->setClient (nullptr);
        state->driver = nullptr;
    }
    driverObject.reset();
    delete state->deviceManagerClient;
    delete state;
    state = nullptr;
}

uint32_t DeviceClient::zq_get_device_count()
{
    Guard g (lock);
    auto* manager = state && state->driver ? state->driver->getDeviceManager() : nullptr;
    return manager ? uint32_t (std::max (0, manager->getDeviceCount())) : 0;
}

// Returns null for an index past the end or without a driver. No reference is taken here: a caller
// that keeps the device retains it, as zq_open_device does.
void* DeviceClient::zq_get_device (uint32_t index)
{
    Guard g (lock);
    auto* manager = state && state->driver ? state->driver->getDeviceManager() : nullptr;
    if (!manager || index >= uint32_t (std::max (0, manager->getDeviceCount())))
        return nullptr;
    return manager->getDeviceAt (int (index));
}

bool DeviceClient::zq_get_device_info (uint32_t index, ZqDeviceInfo* info)
{
    Guard g (lock);
    auto* device = static_cast<QVWinDevice*> (zq_get_device (index));
    if (!device || !info)
        return false;
    // Holds the device while its fields are read; the release below pairs with it.
    device->retain();
    // Fields not assigned below, such as usbRelease and numConfigurations, therefore read as zero.
    std::memset (info, 0, sizeof *info);
    const DeviceDataRecord& data = device->deviceData();
    const UsbDeviceId id = device->getUsbId();
    info->vendorId = id.idVendor;
    info->productId = id.idProduct;
    info->deviceRevision = id.bcdDevice;
    (void) data;
    info->deviceInstance = device->getInstance();
    std::snprintf (info->vendorName, sizeof info->vendorName, "%s",
                   device->getVendorName().getBuffer() ? device->getVendorName().getBuffer() : "");
    std::snprintf (info->productName, sizeof info->productName, "%s",
                   device->getProductName().getBuffer() ? device->getProductName().getBuffer() : "");
    info->uid = device->getDeviceId();
    // A device with both ids zero counts as unidentified: the result is false although info has
    // been filled.
    const bool ok = id.idVendor != 0 || id.idProduct != 0;
    device->QVObject::release();
    return ok;
}

// Opens one device at a time: while one is open the call succeeds whatever handle is passed. A
// handle is taken only if the manager lists it, and the reference gained here is dropped by
// zq_close_device.
bool DeviceClient::zq_open_device (void* handle)
{
    Guard g (lock);
    if (!state || !state->driver)
        return false;
    if (zq_is_device_open())
        return true;
    auto* device = static_cast<QVWinDevice*> (handle);
    auto* manager = state->driver->getDeviceManager();
    if (!state->openedDevice && manager && device && manager->hasDevice (device))
    {
        state->openedDevice = device;
        device->retain();
    }
    if (state->openedDevice)
        state->openedDevice->openDriver();
    return zq_is_device_open();
}

void DeviceClient::zq_close_device()
{
    Guard g (lock);
    if (!state || !state->openedDevice)
        return;
    // Stream and port are shut while openedDevice is still set, because zq_vendor_async_close
    // finds the device through it. The buffer pointers are cleared only after the driver has
    // disposed of the buffers.
    zq_stop_streaming();
    zq_vendor_async_close();
    QVWinDevice* device = state->openedDevice;
    state->openedDevice = nullptr;
    std::fill (std::begin (state->bufferInfos), std::end (state->bufferInfos), ASIOBufferInfo {});
    state->bufferSize = 0;
    device->release (true);
    // Drops the reference taken in zq_open_device; device must not be used after this.
    device->QVObject::release();
}

bool DeviceClient::zq_is_device_open()
{
    Guard g (lock);
    return state && state->driver && state->openedDevice && state->openedDevice->isOpen();
}

bool DeviceClient::zq_is_open_for_streaming()
{
    Guard g (lock);
    // The open check comes first, as it also proves that state and openedDevice are not null.
    return zq_is_device_open() && state->openedDevice->isStreamOpen();
}

// Selects the opened device in the manager and lets the driver choose a format where it needs one.
// The preferred size stored here is provisional: zq_start_streaming replaces it when it creates
// buffers.
bool DeviceClient::zq_open_for_streaming()
{
    Guard g (lock);
    if (zq_is_open_for_streaming())
        return true;
    if (!zq_is_device_open())
        return false;
    auto* manager = state->driver->getDeviceManager();
    if (!manager || !manager->selectDevice (state->openedDevice, 0))
        return false;
    StreamingDriverIfc::Format chosen;
    if (state->driver->chooseFirstFormat (chosen))
        TL_LOG_INFO ("No stream format stored for the device: chose {} Hz, {} inputs of {} bits, {} outputs of {} bits, "
                     "configuration {}",
                     chosen.rate, chosen.inChannels, chosen.inBits, chosen.outChannels, chosen.outBits, chosen.configuration);
    int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
    if (state->driver->getBufferSize (&minSize, &maxSize, &preferred, &granularity) == ASE_OK && preferred > 0)
        state->bufferSize = uint32_t (preferred);
    return true;
}

bool DeviceClient::zq_set_sample_rate (uint32_t rate)
{
    Guard g (lock);
    return state && state->driver && state->driver->setSampleRate (ASIOSampleRate (rate)) == ASE_OK;
}

// Returns the buffer size in use, or 0 on failure or when already running. Setup is done only when
// the driver has no buffers; with buffers left from an earlier start, requested is ignored and the
// old size stays.
uint32_t DeviceClient::zq_start_streaming (uint32_t requested)
{
    Guard g (lock);
    if (!zq_is_open_for_streaming() || state->driver->isRunning())
        return 0;
    StreamingDriverIfc& driver = *state->driver;
    if (!driver.hasBuffers())
    {
        int32_t inputs = 0, outputs = 0;
        if (driver.getChannels (&inputs, &outputs) != ASE_OK)
            return 0;
        state->numInputs = uint32_t (std::max (0, inputs));
        state->numOutputs = uint32_t (std::max (0, outputs));
        std::fill (std::begin (state->bufferInfos), std::end (state->bufferInfos), ASIOBufferInfo {});
        std::fill (std::begin (state->sideBlocks), std::end (state->sideBlocks), SideBlock {});
        // Entries 0 to 31 are inputs and 32 to 63 outputs, so output channel 3 is entry 35.
        // bufferSwitchCallback relies on this layout.
        for (int i = 0; i < 32; ++i)
        {
            state->bufferInfos[i].isInput = ASIOTrue;
            state->bufferInfos[i].channelNum = i;
            state->bufferInfos[32 + i].isInput = ASIOFalse;
            state->bufferInfos[32 + i].channelNum = i;
        }
        // Every new set of buffers starts at 48 kHz, replacing a rate set earlier through
        // zq_set_sample_rate.
        driver.setSampleRate (48000.0);
        int32_t minSize = 0, maxSize = 0, preferred = 0, granularity = 0;
        if (driver.getBufferSize (&minSize, &maxSize, &preferred, &granularity) != ASE_OK)
            return 0;
        // Clamped in 64 bits, because a large unsigned request would turn negative in 32. With
        // limits 64 and 2048, a request of 0 gives 64 and one of 4000000000 gives 2048.
        int64_t size = std::max<int64_t> (int64_t (requested), minSize);
        size = std::min<int64_t> (size, maxSize);
        if (size <= 0)
            return 0;
        state->bufferSize = uint32_t (size);
        state->callbacks.context = this;
        state->callbacks.bufferSwitch = &DeviceClient::bufferSwitchCallback;
        state->callbacks.sampleRateDidChange = &DeviceClient::sampleRateCallback;
        state->callbacks.asioMessage = &DeviceClient::messageCallback;
        state->callbacks.bufferSwitchTimeInfo = nullptr;
        if (driver.createBuffers (state->bufferInfos, ZqClientState::kBufferInfos, int32_t (size), state->callbacks) != ASE_OK)
            return 0;
        StreamingDriverIfc::SideStream incoming[2], outgoing[2];
        // Blocks 0 and 1 are the incoming halves, 2 and 3 the outgoing ones. A null pointer always
        // gets length 0.
        if (driver.getSideStreams (incoming, outgoing))
            for (int half = 0; half < 2; ++half)
            {
                state->sideBlocks[half] = { incoming[half].data, incoming[half].data ? incoming[half].length : 0 };
                state->sideBlocks[2 + half] = { outgoing[half].data, outgoing[half].data ? outgoing[half].length : 0 };
            }
    }
    // Asked at each start, also with kept buffers. If the driver cannot tell, all channels count
    // as streamed, so none is silenced by mistake.
    if (!driver.getStreamedChannels (state->streamedInputs, state->streamedOutputs))
    {
        std::fill (std::begin (state->streamedInputs), std::end (state->streamedInputs), uint8_t (1));
        std::fill (std::begin (state->streamedOutputs), std::end (state->streamedOutputs), uint8_t (1));
    }
    return driver.start() == ASE_OK ? state->bufferSize : 0;
}

// Disposing of the buffers makes the next zq_start_streaming run its full setup and honour a new
// size.
void DeviceClient::zq_stop_streaming()
{
    Guard g (lock);
    if (!state || !state->driver)
        return;
    state->driver->stop();
    state->driver->disposeBuffers();
}

// Picks the device for vendor requests and messages: the manager's current one while open for
// streaming, else the opened one, which may be null. The caller holds the lock.
QVWinDevice* DeviceClient::requestDevice()
{
    if (!state || !state->driver)
        return nullptr;
    if (zq_is_open_for_streaming())
        if (auto* manager = state->driver->getDeviceManager(); manager && manager->getDevice())
            return manager->getDevice();
    return state->openedDevice;
}

bool DeviceClient::zq_vendor_request (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data, uint16_t* length)
{
    Guard g (lock);
    QVWinDevice* device = requestDevice();
    if (!device || !length || (*length && !data))
        return false;
    device->retain();
    uint32_t n = *length;
    // Splits the USB request type into direction, type and recipient: 0xC1 becomes 0x80, 0x40 and
    // 0x01.
    const bool ok = device->vendorRequest (uint8_t (requestType & 0x80), uint8_t (requestType & 0x60), uint8_t (requestType & 0x1F),
                                           request, value, index, &n, static_cast<uint8_t*> (data));
    *length = uint16_t (std::min<uint32_t> (n, *length));
    device->QVObject::release();
    return ok;
}

// The thread is started first, because asyncOpen needs its event. If either step fails,
// zq_vendor_async_close undoes what was done.
E_ZQ_IO_RESULT DeviceClient::zq_vendor_async_open()
{
    Guard g (lock);
    if (!state || !state->openedDevice)
        return ZQ_IO_INVALID_DEVICE_STATE;
    if (state->completionThread.isRunning())
        return ZQ_IO_BUSY;
    if (!state->completionThread.start (&DeviceClient::completionHandler, this, &lock))
    {
        zq_vendor_async_close();
        return ZQ_IO_ABORTED;
    }
    const int r = state->openedDevice->asyncOpen (state->completionThread.getEvent());
    if (r != 0)
        zq_vendor_async_close();
    return fromLibraryStatus (r);
}

E_ZQ_IO_RESULT DeviceClient::zq_vendor_async_close()
{
    Guard g (lock);
    if (!state)
        return ZQ_IO_INVALID_DEVICE_STATE;
    if (QVWinDevice* device = state->openedDevice)
    {
        device->retain();
        // The device's port is closed before the thread stops, since stop closes the event that
        // the port was given.
        device->asyncClose();
        device->QVObject::release();
    }
    state->completionThread.stop();
    return ZQ_IO_SUCCESS;
}

E_ZQ_IO_RESULT DeviceClient::zq_vendor_async_state()
{
    Guard g (lock);
    if (!state || !state->openedDevice)
        return ZQ_IO_INVALID_DEVICE_STATE;
    return state->openedDevice->asyncState() == QVWinDevice::kAsyncFull ? ZQ_IO_BUSY : ZQ_IO_INVALID_DEVICE_STATE;
}

E_ZQ_IO_RESULT DeviceClient::zq_vendor_async_read (void* buffer, uint32_t length, void* context)
{
    Guard g (lock);
    if (!state || !state->openedDevice)
        return ZQ_IO_INVALID_DEVICE_STATE;
    if (!buffer || length == 0 || length > uint32_t (ZqClientState::kMaxRead))
        return ZQ_IO_INVALID_PARAMETER;
    AsyncPort_SM* area = state->openedDevice->asyncArea();
    if (!area)
        return ZQ_IO_INVALID_DEVICE_STATE;
    // Taken before asyncRead, which may move nextFill on. The lock is held throughout, so the
    // completion thread cannot deliver this read before its request is recorded.
    const uint32_t slot = area->inTail.nextFill % AsyncPort_SM::kBlocks;
    const int r = state->openedDevice->asyncRead (buffer, length, uint64_t (reinterpret_cast<uintptr_t> (context)));
    if (r == QVWinDevice::kAsyncPending)
        state->readRequests[slot] = { buffer, length };
    return fromLibraryStatus (r);
}

E_ZQ_IO_RESULT DeviceClient::zq_vendor_async_write (const void* data, uint32_t length, uint64_t context)
{
    Guard g (lock);
    if (!state || !state->openedDevice)
        return ZQ_IO_INVALID_DEVICE_STATE;
    // Unlike a read, a write may be empty, and data may then be null.
    if (length > uint32_t (ZqClientState::kMaxRead) || (!data && length))
        return ZQ_IO_INVALID_PARAMETER;
    return fromLibraryStatus (state->openedDevice->asyncWrite (data, length, context));
}

// Runs on the completion thread with the client lock held by body. Returning false ends that
// thread, as happens once the device is closed.
bool DeviceClient::completionHandler (DeviceClient* self)
{
    if (!self->state || !self->state->openedDevice || !self->zq_is_device_open())
        return false;
    QVWinDevice* device = self->state->openedDevice;
    const uint64_t user = uint64_t (reinterpret_cast<uintptr_t> (self));
    const bool writes = device->asyncPollWrites (
        [] (uint64_t u, uint64_t cookie, int code, int length)
        { reinterpret_cast<DeviceClient*> (uintptr_t (u))->onWriteComplete (cookie, fromLibraryStatus (code), uint32_t (length)); },
        user);
    // Both results are stored before they are combined, so reads are polled even when the write
    // poll returned false.
    const bool reads = device->asyncPollReads (
        [] (uint64_t u, uint64_t cookie, int code, int length)
        {
            reinterpret_cast<DeviceClient*> (uintptr_t (u))
                ->onReadComplete (reinterpret_cast<void*> (uintptr_t (cookie)), fromLibraryStatus (code), uint32_t (length));
        },
        user);
    return writes && reads;
}

// Closes and reopens the port without losing track of queued transfers: it copies the ring,
// restarts, then queues unfinished reads again and reports the rest, reads before writes. The
// caller holds the lock and has checked state.
void DeviceClient::restartAsyncPort (QVWinDevice* device)
{
    const AsyncPort_SM* area = device ? device->asyncArea() : nullptr;
    if (!area)
        return;
    auto* snapshot = new (std::nothrow) AsyncPort_SM;
    auto* requests = new (std::nothrow) ZqClientState::ReadRequest[AsyncPort_SM::kBlocks];
    // Without memory for the copies the port is left running as it was.
    if (!snapshot || !requests)
    {
        delete snapshot;
        delete[] requests;
        return;
    }
    // Both copies are made before the restart: closing gives up the shared area, and reads queued
    // again below overwrite readRequests.
    std::memcpy (static_cast<void*> (snapshot), area, sizeof (AsyncPort_SM));
    std::copy (state->readRequests, state->readRequests + AsyncPort_SM::kBlocks, requests);

    // A failed close or open is only logged. The loops still run, so a read that cannot be queued
    // again is reported as aborted.
    if (const int r = zq_vendor_async_close(); r != 0)
        debugLine ("zq_vendor_async_close", r);
    if (const int r = zq_vendor_async_open(); r != 0)
        debugLine ("zq_vendor_async_open", r);

    uint32_t pending = snapshot->inTail.inFlight;
    // Starts at the next slot to fill and wraps, which meets the oldest transfer first. In a ring
    // of 4 with nextFill 2 and 3 in flight, slot 2 is empty and skipped, then 3, 0 and 1 follow.
    for (uint32_t i = 0, slot = snapshot->inTail.nextFill % AsyncPort_SM::kBlocks; i < AsyncPort_SM::kBlocks && pending > 0;
         ++i, slot = (slot + 1) % AsyncPort_SM::kBlocks)
    {
        const AsyncBlock& b = snapshot->in[slot];
        const int32_t s = blockState (b);
        if (s == 0)
            continue;
        --pending;
        const ZqClientState::ReadRequest& request = requests[slot];
        void* context = reinterpret_cast<void*> (uintptr_t (b.cookie));
        void* destination = reinterpret_cast<void*> (uintptr_t (b.destination));
        // The block's destination must match the buffer recorded for that slot; otherwise the read
        // is reported as aborted and no data is copied.
        const bool known = request.buffer != nullptr && request.buffer == destination;
        if (s == 1 || s == 2)
        {
            // Results 0 and 1 mean that the read was taken again and will complete later; anything
            // from 2 up is answered now.
            if (!known || zq_vendor_async_read (request.buffer, request.length, context) >= ZQ_IO_INVALID_DEVICE_STATE)
                onReadComplete (context, ZQ_IO_ABORTED, 0);
        }
        else if (s == 3)
        {
            if (!known)
                onReadComplete (context, ZQ_IO_ABORTED, 0);
            else
            {
                // The driver's length is clamped to what the read asked for.
                const uint32_t n = std::min ({ b.length, request.length, AsyncBlock::kDataBytes });
                // The data had arrived but was not yet delivered, so it is handed over from the
                // copy.
                std::memcpy (request.buffer, b.data, n);
                onReadComplete (context, ZQ_IO_SUCCESS, n);
            }
        }
        else if (s == 4)
            onReadComplete (context, ZQ_IO_ABORTED, 0);
        else if (s == 5)
            onReadComplete (context, ZQ_IO_USB_ERROR, 0);
        else
            onReadComplete (context, ZQ_IO_INVALID_DEVICE_STATE, 0);
    }

    pending = snapshot->outTail.inFlight;
    for (uint32_t i = 0, slot = snapshot->outTail.nextFill % AsyncPort_SM::kBlocks; i < AsyncPort_SM::kBlocks && pending > 0;
         ++i, slot = (slot + 1) % AsyncPort_SM::kBlocks)
    {
        const AsyncBlock& b = snapshot->out[slot];
        const int32_t s = blockState (b);
        if (s == 0)
            continue;
        --pending;
        // Unfinished writes are not sent again, unlike reads: the subclass hears that they were
        // aborted and decides whether to repeat them.
        if (s == 1 || s == 2 || s == 4)
            onWriteComplete (b.cookie, ZQ_IO_ABORTED, 0);
        else if (s == 3)
            onWriteComplete (b.cookie, ZQ_IO_SUCCESS, std::min (b.length, AsyncBlock::kDataBytes));
        else if (s == 5)
            onWriteComplete (b.cookie, ZQ_IO_USB_ERROR, 0);
        else
            onWriteComplete (b.cookie, ZQ_IO_INVALID_DEVICE_STATE, 0);
    }
    delete snapshot;
    delete[] requests;
}

// Runs on the driver's audio path and takes no lock, so it does not wait for control calls. The
// low bit of index picks the buffer half; channels that are not streamed are passed as null.
void DeviceClient::bufferSwitchCallback (void* context, int32_t index, ASIOBool)
{
    auto* self = static_cast<DeviceClient*> (context);
    ZqClientState* st = self ? self->state : nullptr;
    if (!st || !st->driver)
        return;
    const int half = index & 1;
    void* inputs[16];
    void* outputs[16];
    for (int i = 0; i < 16; ++i)
    {
        inputs[i] = st->streamedInputs[i] ? st->bufferInfos[i].buffers[half] : nullptr;
        outputs[i] = st->streamedOutputs[i] ? st->bufferInfos[32 + i].buffers[half] : nullptr;
    }
    self->onBufferSwitch (st->bufferSize, st->numInputs, inputs, st->numOutputs, outputs, st->driver->bufferTimeNs(), &st->sideBlocks[half],
                          &st->sideBlocks[2 + half]);
}

void DeviceClient::sampleRateCallback (void* context, ASIOSampleRate rate)
{
    auto* self = static_cast<DeviceClient*> (context);
    Guard g (self->lock);
    // The bounds keep the conversion to 32 bits defined: 44100.0 passes as 44100, while a
    // negative, huge or NaN rate becomes 0.
    self->onMessage (self->requestDevice(), 6, rate > 0 && rate < 4.0e9 ? uint32_t (rate) : 0);
}

int32_t DeviceClient::messageCallback (void* context, int32_t selector, int32_t value, void*, double*)
{
    auto* self = static_cast<DeviceClient*> (context);
    Guard g (self->lock);
    // ASIO selector 4 is a buffer size change and goes out as code 5 with the new size; selector
    // 6, changed latencies, goes out as code 4. Other selectors are ignored, and the answer is 0
    // in each case.
    if (selector == 4)
        self->onMessage (self->requestDevice(), 5, uint32_t (value));
    else if (selector == 6)
        self->onMessage (self->requestDevice(), 4, 0);
    return 0;
}
