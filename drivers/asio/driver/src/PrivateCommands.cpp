// The maker's private selectors of future: a complete stream format, and the command record through
// which an in-process program lists and selects devices, installs its own buffer switch, sends
// vendor requests and reads the device's counters.
#include "asio_driver/QVAsioDriver.h"

#include "asio_driver/CommandRecord.h"

#include "asio_client/QVWinDevice.h"

#include <cstring>

namespace asio_driver
{

using asio_client::QVWinDevice;

namespace
{
uint32_t u32At (const uint8_t* r, size_t at)
{
    uint32_t v;
    std::memcpy (&v, r + at, 4);
    return v;
}
uint16_t u16At (const uint8_t* r, size_t at)
{
    uint16_t v;
    std::memcpy (&v, r + at, 2);
    return v;
}
uint64_t u64At (const uint8_t* r, size_t at)
{
    uint64_t v;
    std::memcpy (&v, r + at, 8);
    return v;
}
void putI32 (uint8_t* r, size_t at, int32_t v) { std::memcpy (r + at, &v, 4); }
void putU16 (uint8_t* r, size_t at, uint16_t v) { std::memcpy (r + at, &v, 2); }
} // namespace

void QVAsioDriver::applyStreamFormat (void* opt)
{
    QVWinDevice* device = currentDevice();
    if (!opt || !device)
        return;
    int32_t f[6];
    std::memcpy (f, opt, sizeof f);
    StreamFormat format { uint32_t (f[0]), uint32_t (f[1]), uint32_t (f[3]), uint32_t (f[5]), uint32_t (f[2]), uint32_t (f[4]) };
    formatChanged = true;
    stop();
    uint8_t scratch[72] = {};
    device->applyStreamFormat (format, &settings, scratch);
    requestReset (false);
}

bool QVAsioDriver::vendorRequest (uint8_t direction, uint8_t type, uint8_t recipient, uint8_t request, uint16_t value, uint16_t index,
                                  uint16_t* length, uint8_t* data)
{
    QVWinDevice* device = currentDevice();
    if (!device)
        return false;
    uint32_t n = length ? *length : 0;
    const bool ok = device->vendorRequest (direction, type, recipient, request, value, index, &n, data);
    if (length)
        *length = uint16_t (n);
    return ok;
}

ASIOError QVAsioDriver::runCommand (uint8_t* r)
{
    using namespace command_record;
    if (!r || u32At (r, kSize) != kRecordBytes)
        return ASE_InvalidParameter;
    const uint32_t command = u32At (r, kCommand);
    if (command == 0 || command > kNop || (command >= 20 && command < kNop))
        return ASE_InvalidParameter;
    if (command == kNop)
        return ASE_OK;
    const uint32_t argument = u32At (r, kArgument);
    QVWinDevice* device = currentDevice();
    if (command >= 15 && command <= 19)
        putI32 (r, kResult, 0);
    switch (command)
    {
        case 3:
        case 6:
        case 15:
        case 16:
        case 18:
        case 19:
            if (!device)
            {
                if (command == 6)
                    putI32 (r, kResult, ASE_NotPresent);
                return ASE_NotPresent;
            }
            break;
        default: break;
    }
    switch (command)
    {
        case 1: putI32 (r, kResult, deviceManager ? deviceManager->getDeviceCount() : 0); return ASE_OK;
        case 2:
        {
            std::memset (r + kPayload, 0, kPayloadBytes);
            if (!deviceManager)
                return ASE_OK;
            QVWinDevice* listed = argument < 0x7FFFFFFFu ? deviceManager->getDeviceAt (int (argument)) : nullptr;
            if (!listed)
                return ASE_InvalidParameter;
            asio_client::DeviceDescription d {};
            listed->copyDeviceDescription (d);
            std::memcpy (r + kPayload, &d, sizeof d);
            return ASE_OK;
        }
        case 3:
        {
            std::memset (r + kPayload, 0, kPayloadBytes);
            asio_client::DeviceDescription d {};
            device->copyDeviceDescription (d);
            std::memcpy (r + kPayload, &d, sizeof d);
            return ASE_OK;
        }
        case 4:
        {
            if (!deviceManager)
                return ASE_NotPresent;
            if (isRunning())
            {
                putI32 (r, kResult, ASE_InvalidMode);
                return ASE_InvalidMode;
            }
            QVWinDevice* wanted = deviceManager->findDevice (argument);
            if (!wanted)
            {
                putI32 (r, kResult, ASE_InvalidParameter);
                return ASE_InvalidParameter;
            }
            if (!deviceManager->selectDevice (wanted, 1))
            {
                putI32 (r, kResult, ASE_HWMalfunction);
                return ASE_HWMalfunction;
            }
            putI32 (r, kResult, 0);
            return ASE_OK;
        }
        case 5:
            customCallback = reinterpret_cast<CustomBufferSwitch> (uintptr_t (u64At (r, kFunction)));
            customUserData = u64At (r, kUserData);
            putI32 (r, kResult, 0);
            return ASE_OK;
        case 6:
        {
            uint8_t value = 0;
            const int status = device->readHidReport (&value);
            r[kHidReport] = value;
            putI32 (r, kResult, status);
            return status;
        }
        case 7: return ASE_InvalidParameter;
        case 8:
        case 9:
        {
            uint16_t length = r[kInlineLength];
            const bool in = command == 9;
            const bool ok =
                vendorRequest (in ? 0x80 : 0, 0x40, 0, r[kRequest], u16At (r, kValue), u16At (r, kIndex), &length, r + kInlineData);
            if (in)
                r[kInlineLength] = uint8_t (length);
            putI32 (r, kResult, ok ? 1 : 0);
            return ok ? ASE_OK : ASE_HWMalfunction;
        }
        case 13:
        case 14:
        {
            uint16_t length = u16At (r, kBufferLength);
            auto* data = reinterpret_cast<uint8_t*> (uintptr_t (u64At (r, kBufferAddress)));
            const bool in = command == 14;
            const bool ok = (length == 0 || data) &&
                            vendorRequest (in ? 0x80 : 0, 0x40, 0, r[kRequest], u16At (r, kValue), u16At (r, kIndex), &length, data);
            if (in)
                putU16 (r, kBufferLength, length);
            putI32 (r, kResult, ok ? 1 : 0);
            return ok ? ASE_OK : ASE_HWMalfunction;
        }
        case 10: putI32 (r, kResult, latency.outputOffset); return ASE_OK;
        case 11: latency.outputOffset = int32_t (argument); return ASE_OK;
        case 12:
            static_assert (sizeof (asio_client::DeviceInterfaceGuid) == 16);
            std::memcpy (r + kPayload, &asio_client::DeviceInterfaceGuid, 16);
            return ASE_OK;
        case 15: putI32 (r, kResult, device->takeUnderrunCount()); return ASE_OK;
        case 16: putI32 (r, kResult, device->hasStreamingMode() ? 1 : 0); return ASE_OK;
        case 17: putI32 (r, kResult, device ? int32_t (device->getStreamingMode()) : 0); return ASE_OK;
        case 18: putI32 (r, kResult, int32_t (device->setStreamingMode (argument))); return ASE_OK;
        case 19: putI32 (r, kResult, device->takeMinimumSlack()); return ASE_OK;
        default: return ASE_NotPresent;
    }
}

} // namespace asio_driver
