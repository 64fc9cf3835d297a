#pragma once
// Header only: for tests that also link tl_machine_data.

#include "machine_data/AsyncIoProcessor.h"

#include "ipc/RemoteDeviceClient.h"

#include <atomic>

namespace tltest
{
/** A client's device listener that hands the data-port bytes to an IO processor (once set) and
    answers the audio callback with silence. */
class AsyncDataForwarder : public RemoteDeviceClient::DeviceListener
{
public:
    void deviceOpened() override {}
    void deviceClosed() override {}
    void startStreaming() override {}
    void processDeviceAudio (const float* const*, int, float* const* outputs, int numOutputs, int frames, double) override
    {
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < frames; ++i)
                outputs[c][i] = 0.0f;
    }
    void privateDataReceived (const uint8_t*, int) override {}
    void prepareSyncBlock (uint8_t*, uint32_t, int, int) override {}
    void handleAsyncData (const uint8_t* bytes, int count) override
    {
        if (auto* io = ioProcessor.load())
            io->handlePartialAsyncData (bytes, count);
    }

    std::atomic<AsyncIoProcessor*> ioProcessor { nullptr };
};
} // namespace tltest
