#pragma once
// The engine's one view of the USB audio driver: listing instruments, hearing of arrivals and
// removals, opening one instrument, the buffer switch, asynchronous vendor data and identity reads.
#include <cstdint>
#include <optional>
#include <string>

enum class DeviceDriverResult : int32_t
{
    Success = 0,
    Pending = 1,
    InvalidDeviceState = 2,
    InvalidParameter = 3,
    Busy = 4,
    Aborted = 5,
    TransactionTimeout = 6,
    UsbError = 7,
};

/** "Success" ... "UsbError"; "Unknown error" for any other value. */
const char* toString (DeviceDriverResult result);

/** Codes passed to DeviceDriverIfc::Client::onUsbMessage (8 and 9 have no name). */
enum UsbMessageCode : uint32_t
{
    USBMSG_OtherClientAttached = 0,
    USBMSG_OtherClientDetached = 1,
    USBMSG_WakeupFromSleepMode = 2,
    USBMSG_LatencyChanged = 3,
    USBMSG_BufferSizeChange = 4,
    USBMSG_SampleRateChanged = 5,
    USBMSG_ZandorixChannelMapChanged = 6,
    USBMSG_ZandorixDeviceNameChanged = 7,
};

class DeviceDriverIfc
{
public:
    /** Identifies one attachment of an instrument; valid while the driver lists it. */
    using DeviceHandle = void*;

    static constexpr int kMaxChannels = 16;

    struct DeviceInfo
    {
        uint16_t productId = 0;
        uint64_t uid = 0;
    };

    struct DataBlock
    {
        uint8_t* data = nullptr;
        uint32_t length = 0;
    };

    struct ProtocolVersions
    {
        uint16_t protocolVersion = 0;
        uint16_t asyncMessageHeaderVersion = 0;
    };

    class Client
    {
    public:
        virtual ~Client() = default;
        /** The time-critical audio thread; must not block. */
        virtual void onIoBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void* const* inputs, uint32_t numOutputs,
                                       void* const* outputs, uint64_t bufferTimeNs, DataBlock* incoming, DataBlock* outgoing) = 0;
        virtual void onDeviceAttached (DeviceHandle device) = 0;
        virtual void onDeviceDetached (DeviceHandle device) = 0;
        virtual void onUsbMessage (DeviceHandle device, uint32_t code) = 0;
        virtual void onAsyncReadCompletion (void* context, DeviceDriverResult result, uint32_t bytesReceived) = 0;
        virtual void onAsyncWriteCompletion (uint64_t context, DeviceDriverResult result, uint32_t bytesWritten) = 0;
    };

    virtual ~DeviceDriverIfc() = default;

    /** Must precede init; null only while not initialised. */
    virtual void setClient (Client* client) = 0;
    virtual bool init() = 0;
    virtual void deinit() = 0;
    virtual uint32_t getDeviceCount() = 0;
    virtual DeviceHandle getDevice (uint32_t index) = 0;
    /** False leaves info untouched. */
    virtual bool getDeviceInfo (uint32_t index, DeviceInfo& info) = 0;
    virtual void reserved1() = 0;
    virtual bool openDevice (DeviceHandle device) = 0;
    virtual void closeDevice() = 0;
    virtual DeviceDriverResult asyncOpen() = 0;
    virtual DeviceDriverResult asyncClose() = 0;
    virtual DeviceDriverResult asyncWrite (const void* data, uint32_t length, uint64_t context) = 0;
    virtual DeviceDriverResult asyncRead (void* buffer, uint32_t length, void* context) = 0;
    virtual DeviceDriverResult getAsyncState() = 0;
    virtual bool isOpenForStreaming() = 0;
    virtual bool openForStreaming() = 0;
    virtual bool startStreaming (uint32_t requestedBufferSize) = 0;
    virtual void reserved2() = 0;
    virtual uint32_t reserved3() = 0;
    virtual void stopStreaming() = 0;
    virtual bool isDeviceOpen() = 0;
    virtual std::optional<std::string> getDeviceName() = 0;
    virtual std::optional<uint32_t> getStreamingErrorCounter() = 0;
    /** False (arguments untouched) when the instrument could not be asked. */
    virtual bool getDeviceOsVersion (int& number, std::string& text) = 0;
    virtual std::optional<ProtocolVersions> getDeviceProtocolVersions() = 0;
};
