#pragma once
// DeviceDriverIfc on the streaming library client: forwards each operation, maps result codes,
// reads the instrument's identity with vendor requests and turns library callbacks into client calls.
#include "driver/DeviceClient.h"
#include "driver/DeviceDriverIfc.h"

#include <string>

class DurnavelDeviceDriver : public DeviceClient, public DeviceDriverIfc
{
public:
    explicit DurnavelDeviceDriver (StreamingDriverFactory factory = nullptr) : DeviceClient (factory) {}
    // The library is shut down while this object can still take its callbacks.
    ~DurnavelDeviceDriver() override { zq_deinit(); }

    void setClient (Client* client) override;
    bool init() override;
    void deinit() override { zq_deinit(); }
    uint32_t getDeviceCount() override { return zq_get_device_count(); }
    DeviceHandle getDevice (uint32_t index) override { return zq_get_device (index); }
    bool getDeviceInfo (uint32_t index, DeviceInfo& info) override;
    void reserved1() override {}
    bool openDevice (DeviceHandle device) override { return zq_open_device (device); }
    void closeDevice() override { zq_close_device(); }
    DeviceDriverResult asyncOpen() override;
    DeviceDriverResult asyncClose() override { return DeviceDriverResult (zq_vendor_async_close()); }
    DeviceDriverResult asyncWrite (const void* data, uint32_t length, uint64_t context) override;
    DeviceDriverResult asyncRead (void* buffer, uint32_t length, void* context) override;
    DeviceDriverResult getAsyncState() override { return DeviceDriverResult (zq_vendor_async_state()); }
    bool isOpenForStreaming() override { return zq_is_open_for_streaming(); }
    bool openForStreaming() override { return zq_open_for_streaming(); }
    bool startStreaming (uint32_t requestedBufferSize) override { return zq_start_streaming (requestedBufferSize) != 0; }
    void reserved2() override {}
    uint32_t reserved3() override { return 0; }
    void stopStreaming() override { zq_stop_streaming(); }
    bool isDeviceOpen() override { return zq_is_device_open(); }
    std::optional<std::string> getDeviceName() override;
    std::optional<uint32_t> getStreamingErrorCounter() override;
    bool getDeviceOsVersion (int& number, std::string& text) override;
    std::optional<ProtocolVersions> getDeviceProtocolVersions() override;

    /** "2.9.96.2" for 0x02096002. */
    static std::string versionText (uint32_t version);
    /** E_ZQ_IO_RESULT to DeviceDriverResult; values above 7 log and become UsbError. */
    static DeviceDriverResult mapResult (uint32_t result);
    /** The decoding of a text reply: empty when a byte of 0x80 or above precedes the first zero. */
    static std::string decodeText (const uint8_t* bytes, size_t length);
    static bool isPlainText (const uint8_t* bytes, size_t length);

protected:
    void onDeviceArrival (void* device) override;
    void onDeviceRemoval (void* device) override;
    void onMessage (void* device, uint32_t code, uint32_t value) override;
    void onBufferSwitch (uint32_t bufferSize, uint32_t numInputs, void** inputs, uint32_t numOutputs, void** outputs, uint64_t bufferTimeNs,
                         SideBlock* incoming, SideBlock* outgoing) override;
    void onReadComplete (void* context, uint32_t code, uint32_t length) override;
    void onWriteComplete (uint64_t context, uint32_t code, uint32_t length) override;

private:
    /** One vendor IN request; true when it succeeded with exactly `length` bytes or, when allowShort, any. */
    bool vendorIn (uint8_t request, uint8_t* data, uint16_t length, bool allowShort);

    Client* client = nullptr;
    bool initialized = false;
    DataBlock inputBlock {}, outputBlock {};
};
