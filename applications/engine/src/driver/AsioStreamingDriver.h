#pragma once
// The engine's driver object: the ASIO driver object of the client library's engine build, driven
// in-process as a host drives it. It owns one reference on the object.
#include "driver/StreamingDriverIfc.h"

#include "asio_driver/QVAsioDriver.h"

class AsioStreamingDriver : public StreamingDriverIfc
{
public:
    AsioStreamingDriver();
    ~AsioStreamingDriver() override;
    AsioStreamingDriver (const AsioStreamingDriver&) = delete;
    AsioStreamingDriver& operator= (const AsioStreamingDriver&) = delete;

    ASIOBool init (void* systemHandle) override;
    asio_client::QVDeviceManager* getDeviceManager() override;
    ASIOError getChannels (int32_t* numInputs, int32_t* numOutputs) override;
    ASIOError setSampleRate (ASIOSampleRate rate) override;
    ASIOError getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferredSize, int32_t* granularity) override;
    bool hasBuffers() override;
    bool isRunning() override;
    ASIOError createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, const Callbacks& callbacks) override;
    bool getSideStreams (SideStream incoming[2], SideStream outgoing[2]) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError disposeBuffers() override;
    uint64_t bufferTimeNs() override;
    bool chooseFirstFormat (Format& chosen) override;
    bool getStreamedChannels (uint8_t inputs[16], uint8_t outputs[16]) override;

    /** The driver object, for tests; null when it could not be made. */
    asio_driver::QVAsioDriver* object() const { return driver; }

private:
    asio_driver::QVAsioDriver* driver = nullptr;
    // The driver keeps a pointer to the table while its buffers exist.
    asio_driver::EngineCallbacks table {};
    int32_t bufferFrames = 0;
};
