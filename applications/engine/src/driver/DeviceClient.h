#pragma once
// The engine's client of the driver client library: owns the driver object, hears the device
// manager, opens one instrument, relays the buffer switch, runs the asynchronous vendor port and
// forwards vendor requests. Every zq_ operation runs under one recursive lock.
#include "driver/StreamingDriverIfc.h"

#include "asio_client/ClientRecords.h"
#include "asio_client/StreamingOwner.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace asio_client
{
class QVWinDevice;
}

/** Results of the port operations; numbered as DeviceDriverResult. */
enum E_ZQ_IO_RESULT : uint32_t
{
    ZQ_IO_SUCCESS = 0,
    ZQ_IO_PENDING = 1,
    ZQ_IO_INVALID_DEVICE_STATE = 2,
    ZQ_IO_INVALID_PARAMETER = 3,
    ZQ_IO_BUSY = 4,
    ZQ_IO_ABORTED = 5,
    ZQ_IO_TRANSACTION_TIMEOUT = 6,
    ZQ_IO_USB_ERROR = 7,
};

struct SideBlock
{
    uint8_t* data = nullptr;
    uint32_t length = 0;
};

struct ZqDeviceInfo
{
    uint16_t usbRelease;
    uint8_t maxPacketSize0;
    uint16_t vendorId;
    uint16_t productId;
    uint16_t deviceRevision;
    uint8_t manufacturerIndex, productIndex, serialNumberIndex, numConfigurations;
    uint32_t deviceInstance;
    char vendorName[256];
    char productName[256];
    uint64_t uid;
};

class DeviceClient;

/** Waits for the port's completion event and runs the handler with the client lock taken. */
class AsyncCompletionThread
{
public:
    using Handler = bool (*) (DeviceClient* argument);
    ~AsyncCompletionThread() { stop(); }

    bool start (Handler handler, DeviceClient* argument, std::recursive_timed_mutex* lock);
    void stop();
    bool isRunning() const { return running.load() != 0; }
    void* getEvent() const { return event; }

private:
    void body();

    void* event = nullptr;
    void* semaphore = nullptr;
    std::thread thread;
    std::atomic<int32_t> running { 0 };
    Handler handler = nullptr;
    DeviceClient* argument = nullptr;
    std::recursive_timed_mutex* lock = nullptr;
};

class ZandorixDeviceManagerClient : public asio_client::DeviceManagerClient
{
public:
    explicit ZandorixDeviceManagerClient (DeviceClient* client) : deviceClient (client) {}
    void deviceArrived (asio_client::QVWinDevice* device) override;
    void deviceRemoved (asio_client::QVWinDevice* device) override;
    void deviceReset (asio_client::QVWinDevice* device) override;
    void deviceNotification (asio_client::QVWinDevice* device, int code) override;

private:
    DeviceClient* deviceClient;
};

struct ZqClientState
{
    static constexpr int kBufferInfos = 64, kMaxRead = 8192;

    ZandorixDeviceManagerClient* deviceManagerClient = nullptr;
    uint32_t numInputs = 0, numOutputs = 0;
    uint32_t bufferSize = 0;
    asio_client::QVWinDevice* openedDevice = nullptr;
    StreamingDriverIfc* driver = nullptr;
    AsyncCompletionThread completionThread;
    ASIOBufferInfo bufferInfos[kBufferInfos] {};
    SideBlock sideBlocks[4] {};
    StreamingDriverIfc::Callbacks callbacks {};
    // The channels the stream carries, from the driver at each start; the audio thread hands the
    // others on as null buffers, so that nothing converts what is only silence.
    uint8_t streamedInputs[16] {}, streamedOutputs[16] {};
    uint8_t arrivalReported = 0;
    // What each queued read asked for, by ring slot: a restart copies no more than that.
    struct ReadRequest
    {
        void* buffer = nullptr;
        uint32_t length = 0;
    };
    ReadRequest readRequests[asio_client::AsyncPort_SM::kBlocks] {};
};

class DeviceClient
{
public:
    /** factory makes the driver object at zq_init; null takes the default one. */
    explicit DeviceClient (StreamingDriverFactory factory = nullptr);
    virtual ~DeviceClient();
    DeviceClient (const DeviceClient&) = delete;
    DeviceClient& operator= (const DeviceClient&) = delete;

    virtual void onDeviceArrival (void* device) = 0;
    virtual void onDeviceRemoval (void* device) = 0;
    virtual void onMessage (void* device, uint32_t code, uint32_t value) = 0;
    virtual void onBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void** inputs, uint32_t numOutputs, void** outputs,
                                 uint64_t bufferTimeNs, SideBlock* incoming, SideBlock* outgoing) = 0;
    virtual void onReadComplete (void* context, uint32_t code, uint32_t length) = 0;
    virtual void onWriteComplete (uint64_t context, uint32_t code, uint32_t length) = 0;

    bool zq_init();
    void zq_deinit();
    static uint32_t zq_get_library_version() { return 0x02096002; }
    uint32_t zq_get_device_count();
    void* zq_get_device (uint32_t index);
    bool zq_get_device_info (uint32_t index, ZqDeviceInfo* info);
    bool zq_open_device (void* device);
    void zq_close_device();
    bool zq_is_device_open();
    bool zq_is_open_for_streaming();
    bool zq_open_for_streaming();
    bool zq_set_sample_rate (uint32_t rate);
    uint32_t zq_start_streaming (uint32_t requestedBufferSize);
    void zq_stop_streaming();
    bool zq_vendor_request (uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, void* data, uint16_t* length);
    E_ZQ_IO_RESULT zq_vendor_async_open();
    E_ZQ_IO_RESULT zq_vendor_async_close();
    E_ZQ_IO_RESULT zq_vendor_async_state();
    E_ZQ_IO_RESULT zq_vendor_async_read (void* buffer, uint32_t length, void* context);
    E_ZQ_IO_RESULT zq_vendor_async_write (const void* data, uint32_t length, uint64_t context);

    /** Internal library status to E_ZQ_IO_RESULT. */
    static E_ZQ_IO_RESULT fromLibraryStatus (int status);

protected:
    /** The driver object, for tests and the adapter; null while not initialised. */
    StreamingDriverIfc* streamingDriver() const { return state ? state->driver : nullptr; }

private:
    friend class ZandorixDeviceManagerClient;
    using Guard = std::unique_lock<std::recursive_timed_mutex>;

    asio_client::QVWinDevice* requestDevice();
    void restartAsyncPort (asio_client::QVWinDevice* device);
    static bool completionHandler (DeviceClient* client);
    static void bufferSwitchCallback (void* context, int32_t index, ASIOBool directProcess);
    static void sampleRateCallback (void* context, ASIOSampleRate rate);
    static int32_t messageCallback (void* context, int32_t selector, int32_t value, void* message, double* opt);

    ZqClientState* state = nullptr;
    std::recursive_timed_mutex lock;
    StreamingDriverFactory factory;
    std::unique_ptr<StreamingDriverIfc> driverObject;
};
