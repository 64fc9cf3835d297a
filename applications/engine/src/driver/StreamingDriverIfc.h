#pragma once
// What DeviceClient needs of the driver object it streams with: the ASIO-style calls of the
// driver client library's engine build, with callbacks that take their context first and the
// driver's side-data streams.
#include "asio/Asio.h"

#include <cstdint>
#include <memory>

namespace asio_client
{
class QVDeviceManager;
}

class StreamingDriverIfc
{
public:
    /** Callbacks handed to createBuffers; each receives context as its first argument. */
    struct Callbacks
    {
        void* context = nullptr;
        void (*bufferSwitch) (void* context, int32_t bufferIndex, ASIOBool directProcess) = nullptr;
        void (*sampleRateDidChange) (void* context, ASIOSampleRate rate) = nullptr;
        int32_t (*asioMessage) (void* context, int32_t selector, int32_t value, void* message, double* opt) = nullptr;
        void* bufferSwitchTimeInfo = nullptr;
    };

    /** One side-data stream per buffer half: pointer and byte length (null, 0 when absent). */
    struct SideStream
    {
        uint8_t* data = nullptr;
        uint32_t length = 0;
    };

    /** A stream format: rate, channel counts and resolutions in bits of both directions, configuration. */
    struct Format
    {
        uint32_t rate = 0, inChannels = 0, inBits = 0, outChannels = 0, outBits = 0, configuration = 0;
    };

    virtual ~StreamingDriverIfc() = default;

    virtual ASIOBool init (void* systemHandle) = 0;
    /** Null before init or when init failed. */
    virtual asio_client::QVDeviceManager* getDeviceManager() = 0;
    virtual ASIOError getChannels (int32_t* numInputs, int32_t* numOutputs) = 0;
    virtual ASIOError setSampleRate (ASIOSampleRate rate) = 0;
    virtual ASIOError getBufferSize (int32_t* minSize, int32_t* maxSize, int32_t* preferredSize, int32_t* granularity) = 0;
    virtual bool hasBuffers() = 0;
    virtual bool isRunning() = 0;
    virtual ASIOError createBuffers (ASIOBufferInfo* infos, int32_t count, int32_t bufferSize, const Callbacks& callbacks) = 0;
    /** incoming[half], outgoing[half]; false when the driver has no buffers. */
    virtual bool getSideStreams (SideStream incoming[2], SideStream outgoing[2]) = 0;
    virtual ASIOError start() = 0;
    virtual ASIOError stop() = 0;
    virtual ASIOError disposeBuffers() = 0;
    /** The first run of the opened device: when it never had a format stored and streams no outputs,
        the driver chooses one, applies and stores it; true with that format when it did. */
    virtual bool chooseFirstFormat (Format& chosen)
    {
        (void) chosen;
        return false;
    }
    /** Which of the 16 input and output channels of the current buffers carry the stream (1) and
        which are silence the driver makes up or drops (0); false when the driver cannot tell, and
        every channel is served. */
    virtual bool getStreamedChannels (uint8_t inputs[16], uint8_t outputs[16])
    {
        (void) inputs;
        (void) outputs;
        return false;
    }
    /** The smoothed start time of the due buffer from the timestamp filter, in nanoseconds. */
    virtual uint64_t bufferTimeNs() = 0;
};

/** Makes the process's driver object; the default one is the client library's ASIO driver object. */
using StreamingDriverFactory = std::unique_ptr<StreamingDriverIfc> (*)();
std::unique_ptr<StreamingDriverIfc> makeDefaultStreamingDriver();
