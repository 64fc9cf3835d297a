#include "control_panel_fake/FakeUsbControl.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/DispatchRequests.h"
#include "usbdriver/ProductInfo.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
constexpr uint32_t kDriverVersion = 0x02096002;

uint32_t bytesOfFrame (uint32_t channels, uint32_t bits) { return channels * (bits / 8); }
} // namespace

FakeUsbControl::FakeUsbControl() { previous = setDeviceIo (this); }

FakeUsbControl::~FakeUsbControl() { setDeviceIo (previous); }

std::string FakeUsbControl::pathOf (uint32_t deviceInstance) { return "\\\\?\\usb#vid_1935#fake" + std::to_string (deviceInstance); }

std::array<uint8_t, 16> FakeUsbControl::osVersionBytes (const std::string& digits, const std::string& text)
{
    std::array<uint8_t, 16> b {};
    std::memcpy (b.data(), digits.data(), std::min<size_t> (4, digits.size()));
    std::memcpy (b.data() + 4, text.data(), std::min<size_t> (12, text.size()));
    return b;
}

std::array<uint8_t, 32> FakeUsbControl::nameBytes (const std::string& text)
{
    std::array<uint8_t, 32> b {};
    std::memcpy (b.data(), text.data(), std::min<size_t> (32, text.size()));
    return b;
}

FakeUsbControl::Instrument FakeUsbControl::makeInstrument (const std::string& productName, uint32_t productId, uint64_t uid)
{
    Instrument i;
    i.productName = productName;
    i.productId = productId;
    i.uid = uid;
    i.osVersion = osVersionBytes ("0125", "OS 1.25");
    i.name = nameBytes ("My " + productName.substr (productName.find (' ') + 1));
    // Main pair both ways at 16 bits, as an instrument starts; the drum machines have more channels.
    const auto* product = findProduct (static_cast<std::int32_t> (productId));
    const bool drum = product != nullptr && std::string_view (product->modelName).rfind ("Korrim", 0) == 0;
    const uint32_t in = 160, out = 32;
    i.config[0] = 48000;
    i.config[1] = 2;
    i.config[2] = 16;
    i.config[3] = 2;
    i.config[4] = 16;
    for (int k = 0; k < 16; ++k)
        i.map[k] = 255;
    i.map[0] = in;
    i.map[1] = in + 1;
    i.map[8] = out;
    i.map[9] = out + 1;
    i.maxInputs = drum ? 12 : 8;
    i.maxOutputs = drum ? 12 : 6;
    return i;
}

uint32_t FakeUsbControl::plug (Instrument i)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    i.deviceInstance = nextInstance++;
    instruments.push_back (i);
    return i.deviceInstance;
}

void FakeUsbControl::unplug (uint32_t deviceInstance)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    instruments.erase (
        std::remove_if (instruments.begin(), instruments.end(), [&] (const Instrument& i) { return i.deviceInstance == deviceInstance; }),
        instruments.end());
}

FakeUsbControl::Instrument* FakeUsbControl::instrument (uint32_t deviceInstance)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    for (auto& i : instruments)
        if (i.deviceInstance == deviceInstance)
            return &i;
    return nullptr;
}

void FakeUsbControl::notifyLocked (uint32_t deviceInstance, uint32_t bits)
{
    for (auto& [h, f] : files)
        if (f.deviceInstance == deviceInstance)
            f.notification[0] |= bits;
}

void FakeUsbControl::notify (uint32_t deviceInstance, uint32_t bits)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    notifyLocked (deviceInstance, bits);
}

int FakeUsbControl::openHandles() const
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return int (files.size());
}

int FakeUsbControl::openHandles (uint32_t deviceInstance) const
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    return int (std::count_if (files.begin(), files.end(), [&] (auto& f) { return f.second.deviceInstance == deviceInstance; }));
}

bool FakeUsbControl::enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    out.clear();
    if (enumerationFails || !(interfaceClass == kUsbDriverInterfaceClass))
        return false;
    for (auto& i : instruments)
        out.push_back (InterfaceEntry { pathOf (i.deviceInstance), i.deviceInstance });
    return true;
}

win32::HANDLE FakeUsbControl::open (const std::string& path)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    for (auto& i : instruments)
        if (path == pathOf (i.deviceInstance) + "\\CONTROL")
        {
            if (i.controlOpenFails)
                return win32::INVALID_HANDLE_VALUE;
            const uintptr_t h = nextHandle++;
            files[h] = File { i.deviceInstance, { 0, 0 } };
            return reinterpret_cast<win32::HANDLE> (h);
        }
    return win32::INVALID_HANDLE_VALUE;
}

void FakeUsbControl::close (win32::HANDLE handle)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    files.erase (reinterpret_cast<uintptr_t> (handle));
}

bool FakeUsbControl::formatAccepted (const Instrument& d, const uint32_t* c) const
{
    // The instrument's rate, even channel counts within the model, 16 or 24 bits, and the bandwidth.
    const uint32_t inCh = c[1], inBits = c[2], outCh = c[3], outBits = c[4];
    if (c[0] != d.config[0] || (inCh & 1) || (outCh & 1) || inCh > uint32_t (d.maxInputs) || outCh > uint32_t (d.maxOutputs))
        return false;
    if ((inBits != 16 && inBits != 24) || (outBits != 16 && outBits != 24))
        return false;
    const uint32_t inBytes = bytesOfFrame (inCh, inBits), outBytes = bytesOfFrame (outCh, outBits);
    return inBytes <= 18 && outBytes <= 18 && inBytes + outBytes <= 20;
}

bool FakeUsbControl::dispatch (Instrument& d, File&, uint8_t* block)
{
    uint32_t code;
    std::memcpy (&code, block, 4);
    uint8_t* payload = block + 4;
    d.dispatched.emplace_back (code, std::vector<uint8_t> (payload, payload + kDispatchPayloadSize));
    if (std::find (d.failingCodes.begin(), d.failingCodes.end(), code) != d.failingCodes.end())
        return false;
    auto words = [payload] (uint32_t* w, int n) { std::memcpy (payload, w, size_t (n) * 4); };
    auto read = [payload] (uint32_t* w, int n) { std::memcpy (w, payload, size_t (n) * 4); };
    switch (code)
    {
        case EPT_GetCurrentConfig:
        {
            uint32_t c[5];
            std::memcpy (c, d.config, sizeof c);
            std::memset (payload, 0, kDispatchPayloadSize);
            words (c, 5);
            return true;
        }
        case EPT_GetPerformanceData:
            std::memset (payload, 0, kDispatchPayloadSize);
            words (d.performance, 2);
            return true;
        case EPT_SetPerformanceData:
        {
            uint32_t p[2];
            read (p, 2);
            const bool changed = p[0] != d.performance[0] || p[1] != d.performance[1];
            std::memcpy (d.performance, p, sizeof p);
            if (changed)
                notifyLocked (d.deviceInstance, kNotifySettingsChanged);
            return true;
        }
        case EPT_GetChannelMap:
            std::memset (payload, 0, kDispatchPayloadSize);
            words (d.map, 16);
            return true;
        case EPT_GetDeviceId:
            std::memset (payload, 0, kDispatchPayloadSize);
            std::memcpy (payload, &d.uid, 8);
            return true;
        case EPT_SetConfigAndChannelMap:
        {
            uint32_t c[5], m[16];
            read (c, 5);
            std::memcpy (m, payload + 20, sizeof m);
            if (formatAccepted (d, c))
            {
                std::memcpy (d.map, m, sizeof m);
                std::memcpy (d.config, c, sizeof c);
            }
            uint32_t back[5];
            std::memcpy (back, d.config, sizeof back);
            if (d.reportInputBitsOverride)
                back[2] = uint32_t (d.reportInputBitsOverride);
            words (back, 5);
            std::memcpy (payload + 20, d.map, sizeof d.map);
            return true;
        }
        case EPT_GetBufferSizeSettings:
            std::memset (payload, 0, kDispatchPayloadSize);
            words (d.buffer, 2);
            return true;
        case EPT_SetBufferSizeSettings:
        {
            uint32_t b[2];
            read (b, 2);
            b[0] = std::clamp<uint32_t> (b[0], 32, 4096);
            const bool changed = b[0] != d.buffer[0] || b[1] != d.buffer[1];
            std::memcpy (d.buffer, b, sizeof b);
            words (d.buffer, 2);
            if (changed)
                notifyLocked (d.deviceInstance, kNotifySettingsChanged);
            return true;
        }
        case EPT_GetDeviceName:
            std::memset (payload, 0, kDispatchPayloadSize);
            std::memcpy (payload, d.name.data(), 32);
            return true;
        case EPT_SetDeviceName:
        {
            block[kDispatchBlockSize - 1] = 0;
            const size_t n = strnlen (reinterpret_cast<const char*> (payload), kDispatchPayloadSize);
            if (n == 0 || n >= 32)
                return false;
            if (!d.nameTransferFails)
            {
                d.name.fill (0);
                std::memcpy (d.name.data(), payload, n);
                notifyLocked (d.deviceInstance, kNotifyNameChanged);
            }
            return true;
        }
        default: return false;
    }
}

bool FakeUsbControl::ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output,
                            uint32_t outputLength, uint32_t* bytesReturned)
{
    std::lock_guard<std::recursive_mutex> g (mutex);
    if (bytesReturned)
        *bytesReturned = 0;
    auto f = files.find (reinterpret_cast<uintptr_t> (handle));
    if (f == files.end())
        return false;
    Instrument* d = instrument (f->second.deviceInstance);
    if (!d)
        return false; // unplugged: the file is dead
    auto* out = static_cast<uint8_t*> (output);
    auto answer = [&] (uint32_t n)
    {
        if (bytesReturned)
            *bytesReturned = n;
        return true;
    };
    switch (code)
    {
        case QVIOCTL_READ_DEVICE_STRING:
        case QVIOCTL_READ_DEVICE_STRING2:
        {
            if (!out || !outputLength)
                return false;
            const std::string& text = code == QVIOCTL_READ_DEVICE_STRING ? d->vendorName : d->productName;
            std::memset (out, 0, outputLength);
            const size_t n = std::min<size_t> (text.size(), outputLength - 1);
            std::memcpy (out, text.data(), n);
            return answer (uint32_t (n + 1));
        }
        case QVIOCTL_STD_VENDOR_REQUEST:
        {
            if (!out || outputLength < 8 || outputLength != inputLength || d->vendorRequestsFail)
                return false;
            if (input != output)
                std::memcpy (out, input, 8);
            const uint8_t request = out[1];
            const uint16_t length = uint16_t (out[6] | out[7] << 8);
            uint8_t reply[64] = {};
            size_t have = 0;
            if (out[0] != 0xC0)
                return false;
            if (request == 0)
            {
                std::memcpy (reply, &d->uid, 8);
                have = 8;
            }
            else if (request == 2)
            {
                std::memcpy (reply, d->osVersion.data(), 16);
                have = 16;
            }
            else
                return false;
            size_t n = std::min<size_t> ({ have, length, outputLength - 8u });
            if (d->vendorReplyLength >= 0)
                n = std::min<size_t> (size_t (d->vendorReplyLength), outputLength - 8u);
            std::memcpy (out + 8, reply, std::min<size_t> (n, sizeof reply));
            return answer (uint32_t (8 + n));
        }
        case QVIOCTL_GET_NOTIFICATION_CODE:
            if (!out || outputLength != kNotificationRecordSize)
                return false;
            std::memcpy (out, f->second.notification, 8);
            f->second.notification[0] = f->second.notification[1] = 0;
            return answer (8);
        case QVIOCTL_GET_IS_USB2_DEVICE:
        {
            if (!out || outputLength != 4)
                return false;
            const uint32_t v = d->usb2 ? 1 : 0;
            std::memcpy (out, &v, 4);
            return answer (4);
        }
        case QVIOCTL_READ_DRIVER_VERSION:
            if (!out || outputLength != 4)
                return false;
            std::memcpy (out, &kDriverVersion, 4);
            return answer (4);
        case QVIOCTL_LEVELINFOEX_ATTACH: ++d->levelAttachCount; return answer (0);
        case QVIOCTL_LEVELINFOEX_READ:
            if (!out || outputLength != kLevelBlockSize)
                return false;
            std::memcpy (out, d->levels, kLevelBlockSize);
            std::memset (d->levels, 0, sizeof d->levels);
            return answer (kLevelBlockSize);
        case QVIOCTL_DISPATCH:
        {
            if (!out || !input || outputLength != kDispatchBlockSize || inputLength != kDispatchBlockSize)
                return false;
            uint8_t block[kDispatchBlockSize];
            std::memcpy (block, input, sizeof block);
            if (!dispatch (*d, f->second, block))
                return false;
            std::memcpy (out, block, sizeof block);
            return answer (d->dispatchWrongSize ? 256 : uint32_t (kDispatchBlockSize));
        }
        default: return false;
    }
}
