#pragma once
// The slave role: builds and starts the instrument's device client and raises the process to
// real-time priority; ends the engine when the instrument cannot be served.
#include "app/CommandLine.h"
#include "slave/SlaveDeviceClientIfc.h"

#include <functional>
#include <memory>

class SlaveProcess
{
public:
    /** requestQuit is the application's systemRequestedQuit. */
    SlaveProcess (const CommandLineArguments& arguments, std::function<void()> requestQuit,
                  SlaveDeviceClientFactory factory = getDefaultSlaveDeviceClientFactory());
    ~SlaveProcess();

    bool hasDeviceClient() const { return deviceClient != nullptr; }

private:
    void raisePriority();

    std::unique_ptr<SlaveDeviceClientIfc> deviceClient;
    void* priorityTask = nullptr;
};
