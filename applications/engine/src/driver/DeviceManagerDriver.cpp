/*
 * Creates the device manager on the first successful init and answers channel queries from its
 * current device.
 */
#include "driver/DeviceManagerDriver.h"

// Resetting here destroys the manager while format is still alive; by member order alone, format
// would go first.
DeviceManagerDriver::~DeviceManagerDriver() { manager.reset(); }

ASIOBool DeviceManagerDriver::init (void*)
{
    if (!manager)
    {
        manager = std::make_unique<asio_client::QVDeviceManager> (static_cast<asio_client::StreamingOwner*> (this), true);
        if (manager->getWindow() == nullptr)
        {
            // Dropping the windowless manager keeps getDeviceManager null and lets a later init
            // try again.
            manager.reset();
            return ASIOFalse;
        }
        manager->scanDevices();
    }
    return ASIOTrue;
}

ASIOError DeviceManagerDriver::getChannels (int32_t* numInputs, int32_t* numOutputs)
{
    auto* device = manager ? manager->getDevice() : nullptr;
    if (!device || !numInputs || !numOutputs)
        return ASE_NotPresent;
    *numInputs = device->maxInputs();
    *numOutputs = device->maxOutputs();
    return ASE_OK;
}
