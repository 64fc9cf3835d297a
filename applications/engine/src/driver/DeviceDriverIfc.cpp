/*
 * Maps each DeviceDriverResult to a string literal, which the caller must not free. The switch has
 * no default, so compilers can warn of an unhandled enumerator; a value outside the enum, say 42,
 * reaches the last return.
 */
#include "driver/DeviceDriverIfc.h"

const char* toString (DeviceDriverResult result)
{
    switch (result)
    {
        case DeviceDriverResult::Success: return "Success";
        case DeviceDriverResult::Pending: return "Pending";
        case DeviceDriverResult::InvalidDeviceState: return "InvalidDeviceState";
        case DeviceDriverResult::InvalidParameter: return "InvalidParameter";
        case DeviceDriverResult::Busy: return "Busy";
        case DeviceDriverResult::Aborted: return "Aborted";
        case DeviceDriverResult::TransactionTimeout: return "TransactionTimeout";
        case DeviceDriverResult::UsbError: return "UsbError";
    }
    return "Unknown error";
}
