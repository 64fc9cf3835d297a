// The data-port devices behind the instruments' data interfaces, by product: the instruments with a
// device model the editor reads and writes.
#pragma once

#include "sim_dataport/DataPortDevice.h"

#include <cstdint>
#include <memory>

namespace TlSim::Usb
{
struct DataPortDeviceRow
{
    uint16_t productId;
    const char* modelName; // as the product table names it
    std::unique_ptr<DataPortDevice> (*make) (DataPortDevice::Sender sender);
};

/** Every row, in product order. */
const DataPortDeviceRow* dataPortDeviceRows (size_t* count);

/** The data-port device of a product, or null for a product without one. */
std::unique_ptr<DataPortDevice> makeDataPortDevice (uint16_t productId, DataPortDevice::Sender sender);
} // namespace TlSim::Usb
