// Synchronous submission of one request block to the USB stack below a device.
#pragma once

#include "usb/Usb.h"

namespace USB
{
// Sends the request block down as an internal device-control request and waits for it: up to one
// second, then one second more; a request still outstanding is cancelled and waited for until the
// stack has completed it. Returns the request's final status (the stack's answer, not merely that the
// wait ended); STATUS_INVALID_LEVEL above PASSIVE_LEVEL, STATUS_INVALID_PARAMETER without a request
// block or lower device.
NTSTATUS submitUrbAndWait (PURB urb, PDEVICE_OBJECT lowerDevice);
} // namespace USB
