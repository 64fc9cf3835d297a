#pragma once
// The one object of a slave process that serves its instrument, as the slave's start-up sees it.
#include "app/CommandLine.h"

#include <functional>
#include <memory>

class SlaveDeviceClientIfc
{
public:
    virtual ~SlaveDeviceClientIfc() = default;
    /** Starts the client's threads; throws when the instrument cannot be served. */
    virtual void start() = 0;
};

using SlaveDeviceClientFactory = std::function<std::unique_ptr<SlaveDeviceClientIfc> (const CommandLineArguments&)>;

/** The factory of this build: createSlaveDeviceClient with the build's driver adapter. */
SlaveDeviceClientFactory getDefaultSlaveDeviceClientFactory();
