/*
 * Plays the kernel driver for the client tests, answering file, ioctl, mapping and enumeration
 * calls from memory. A test adds devices and changes their fields; open then hands out numbered
 * handles, kept in a table that records the device and whether the file is the streaming one.
 * ioctl logs the request, offers it to an optional intercept and otherwise answers from the
 * device's fields. Unplugging detaches a device's handles without removing them, so requests on
 * them fail while the client still has to close them. One recursive mutex guards devices, handles
 * and log.
 */
#include "FakeDriver.h"

#include <cstdlib>

namespace asio_client::testing
{

namespace
{
constexpr int32_t kInvalidParameter = int32_t (0xC000000D);

// Zero-fills the whole buffer and then copies at most length - 1 characters, so the text is cut
// but terminated: "Korrim" in 4 bytes becomes "Kor". The test for a length of 0 keeps the
// subtraction from wrapping round to a huge count.
void putString (void* out, uint32_t length, const std::string& s)
{
    std::memset (out, 0, length);
    std::memcpy (out, s.data(), std::min<size_t> (s.size(), length ? length - 1 : 0));
}
} // namespace

// The block sits on the heap behind a unique_ptr because its address is given to clients through
// function 4 and has to stay the same for the device's lifetime.
FakeDevice::FakeDevice (std::string p, uint32_t inst) : path (std::move (p)), devInst (inst), block (std::make_unique<QvDriverSMBlock>())
{
    // Must come first: it would wipe the version and the audio part that are set next.
    std::memset (block.get(), 0, sizeof (QvDriverSMBlock));
    block->mVersion = QvDriverSMBlock::kVersion;
    AudioSM::init (block->mAudio, 2, 0, 48000, 0);
    data.idVendor = 0x1935;
    data.idProduct = 12;
    state.reset();
    state.channels = { 48000, 2, 2, 0, 24, 24 };
    for (int i = 0; i < 8; ++i)
        channelMap.input[i] = channelMap.output[i] = kChannelMapEmpty;
}

// Fills the descriptor with one alternate setting per entry of bits, for playback (dir 0) and
// recording (dir 1). With 2 inputs, 4 outputs, bits { 16, 24 } and mask bit 1, playback gets
// alternates 1 and 2 with 4 channels, subframes of 2 and 3 bytes and a rate mask of 2. The caller
// must keep bits within the alternates array and rateMaskBit below 32.
void FakeDevice::offer (uint32_t inChannels, uint32_t outChannels, std::vector<uint8_t> bits, uint32_t rateMaskBit, uint8_t configurations)
{
    data.configurationCount = configurations;
    // At most four configurations are filled in, although configurationCount keeps the number
    // passed.
    for (int c = 0; c < configurations && c < 4; ++c)
    {
        ConfigurationInfo& ci = data.configurations[c];
        // Counted from 1 because USB uses configuration value 0 for the unconfigured state.
        ci.bConfigurationValue = uint8_t (c + 1);
        ci.interfaceCount = 2;
        for (int dir = 0; dir < 2; ++dir)
        {
            InterfaceInfo& ii = ci.interfaces[dir];
            ii.bInterfaceNumber = uint8_t (dir + 1);
            ii.bInterfaceSubClass = 2;
            ii.alternateCount = uint8_t (bits.size());
            for (size_t a = 0; a < bits.size(); ++a)
            {
                AlternateInfo& alt = ii.alternates[a];
                alt.bAlternateSetting = uint8_t (a + 1);
                alt.endpointCount = 1;
                alt.formatKind = kFormatKindPcm;
                alt.bNrChannels = uint8_t (dir == 0 ? outChannels : inChannels);
                alt.bitResolution = bits[a];
                alt.subframeSize = bits[a] == 16 ? 2 : bits[a] == 32 ? 4 : 3;
                alt.rateMask = 1u << rateMaskBit;
                // Bit 7 of a USB endpoint address marks the direction towards the host, hence 0x81
                // for recording.
                alt.endpoints[0].bEndpointAddress = dir == 0 ? 0x01 : 0x81;
                alt.endpoints[0].wMaxPacketSize = 512;
            }
            // A direction without channels offers no alternates. The entries written above remain
            // but are no longer counted.
            if ((dir == 0 ? outChannels : inChannels) == 0)
                ii.alternateCount = 0;
        }
    }
}

FakeDriver::FakeDriver() = default;
FakeDriver::~FakeDriver() = default;

// The reference survives later additions, since the vector moves pointers and not devices. It ends
// with unplug.
FakeDevice& FakeDriver::add (std::string path, uint32_t devInst)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    devices.push_back (std::make_unique<FakeDevice> (std::move (path), devInst));
    return *devices.back();
}

// Handles are detached before the erase, as they would otherwise point at a destroyed device.
// Their entries stay, so openFiles still counts them until the client closes them. An unknown
// instance changes nothing.
void FakeDriver::unplug (uint32_t devInst)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if ((*it)->devInst == devInst)
        {
            // Files of the device stay in the table but fail from now on.
            for (auto& [h, f] : mFiles)
                if (f.device == it->get())
                    f.device = nullptr;
            devices.erase (it);
            return;
        }
}

// The lock covers the search, not the use of the result, so the pointer must not be used after
// that instance is unplugged.
FakeDevice* FakeDriver::find (uint32_t devInst)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    for (auto& d : devices)
        if (d->devInst == devInst)
            return d.get();
    return nullptr;
}

// An unknown interface class is a successful enumeration with an empty list, not an error. Devices
// come out in the order they were added, which the manager tests rely on when they compare lists.
bool FakeDriver::enumerate (const win32::GUID& interfaceClass, std::vector<InterfaceEntry>& out)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    out.clear();
    if (!(interfaceClass == DeviceInterfaceGuid))
        return true;
    for (auto& d : devices)
        out.push_back ({ d->path, d->devInst });
    return true;
}

win32::HANDLE FakeDriver::open (const std::string& path)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    // The path must match exactly, either as it is or with the streaming suffix of this build. A
    // device set to fail ends the search at once with an invalid handle.
    for (auto& d : devices)
    {
        const bool plain = path == d->path;
#if TL_ASIO_CLIENT_ENGINE
        const bool streaming = path == d->path + kStreamingSuffixSingle;
#else
        const bool streaming = path == d->path + kStreamingSuffixAsio;
#endif
        if ((plain && d->openFails) || (streaming && d->streamOpenFails))
            return win32::INVALID_HANDLE_VALUE;
        if (plain || streaming)
        {
            // Handles are running numbers and are not reused, so one that was closed cannot come
            // to mean a newer file.
            const uintptr_t h = mNext++;
            mFiles[h] = { d.get(), streaming };
            return reinterpret_cast<win32::HANDLE> (h);
        }
    }
    return win32::INVALID_HANDLE_VALUE;
}

void FakeDriver::close (win32::HANDLE handle)
{
    // Called before the lock is taken and while the entry still exists. A test can therefore wait
    // here for another thread that is using the fake without blocking it, and still finds the
    // handle open.
    if (onClose)
        onClose (handle);
    std::lock_guard<std::recursive_mutex> g (lock);
    auto it = mFiles.find (reinterpret_cast<uintptr_t> (handle));
    if (it == mFiles.end())
        return;
    // Closing the streaming file ends the client's attachment, so the device keeps no pointer to a
    // block the client may release next. After an unplug there is no device left to update.
    if (it->second.streaming && it->second.device)
        it->second.device->attached = nullptr;
    mFiles.erase (it);
}

// Client and fake share one process, so the address from function 4 is already a usable pointer
// and is passed back unchanged.
void* FakeDriver::map (uint64_t address, size_t) { return mapFails ? nullptr : reinterpret_cast<void*> (uintptr_t (address)); }

// Zeroed memory from calloc, which is why freeShared has to return it with free.
void* FakeDriver::allocateShared (size_t bytes) { return std::calloc (bytes, 1); }
void FakeDriver::freeShared (void* memory, size_t) { std::free (memory); }

// Takes its number from the same counter as files, so the two kinds cannot collide. It is not
// entered in the file table, so openFiles ignores it.
win32::HANDLE FakeDriver::createThreadHandle()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    return reinterpret_cast<win32::HANDLE> (mNext++);
}

// Returns a copy, so a test can go through the log while other threads add to it.
std::vector<Call> FakeDriver::calls()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    return mCalls;
}

void FakeDriver::clearCalls()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    mCalls.clear();
}

size_t FakeDriver::count (uint32_t code)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    size_t n = 0;
    for (auto& c : mCalls)
        n += c.code == code;
    return n;
}

// Counts files and not devices: a device with both its plain and its streaming file open counts as
// 2.
int FakeDriver::openFiles()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    return int (mFiles.size());
}

// The client uses the output buffer in both directions, so most cases read their request from it
// and write the answer over it. Each case checks the exact record length first and fails on any
// other, which exposes a client whose structures have the wrong size.
bool FakeDriver::ioctl (win32::HANDLE handle, uint32_t code, const void* input, uint32_t inputLength, void* output, uint32_t outputLength,
                        uint32_t* bytesReturned)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    // Cleared before anything can fail, so a refused request reports 0 bytes.
    if (bytesReturned)
        *bytesReturned = 0;
    auto it = mFiles.find (reinterpret_cast<uintptr_t> (handle));
    Call call { handle, code, inputLength, outputLength, 0, {}, it != mFiles.end() && it->second.streaming };
    // For functions 52 and 53 these four bytes are the dispatch request number; for the others
    // they are just the start of the record.
    if (outputLength >= 4 && output)
        std::memcpy (&call.dispatchRequest, output, 4);
    if (output && outputLength)
        call.record.assign (static_cast<uint8_t*> (output), static_cast<uint8_t*> (output) + outputLength);
    // Logged before the handle is checked, so requests that are refused or come too late can be
    // seen as well.
    mCalls.push_back (call);
    // A value returned here, true or false, is the final answer; an empty one lets the normal
    // handling go on. It runs under the lock, which is recursive, so the hook may call the fake's
    // own methods on this thread.
    if (intercept)
        if (auto r = intercept (call, output))
            return *r;
    if (it == mFiles.end() || !it->second.device)
        return false;
    FakeDevice& d = *it->second.device;
    const bool streaming = it->second.streaming;
    auto done = [&] (uint32_t n)
    {
        if (bytesReturned)
            *bytesReturned = n;
        return true;
    };
    // Refuses a missing buffer as well as a length that differs in either direction.
    auto exact = [&] (uint32_t n) { return output && outputLength == n; };
    switch (qvIoctlFunction (code))
    {
        case 0:
            if (!output || !outputLength)
                return false;
            putString (output, outputLength, d.vendor);
            return done (outputLength);
        case 1:
            if (!output || !outputLength)
                return false;
            putString (output, outputLength, d.product);
            return done (outputLength);
        // The record is an 8-byte header followed by the data. Bit 7 of the request type means the
        // device sends: wLength 4 in a 64-byte buffer yields A0 A1 A2 A3 and 12 bytes returned.
        // The other direction is accepted without data.
        case 2:
        {
            if (!output || outputLength < 8)
                return false;
            VendorRequestHeader h;
            std::memcpy (&h, output, 8);
            if (h.bmRequestType & 0x80)
            {
                const uint32_t n = std::min<uint32_t> (h.wLength, outputLength - 8);
                for (uint32_t i = 0; i < n; ++i)
                    static_cast<uint8_t*> (output)[8 + i] = uint8_t (0xA0 + i);
                return done (8 + n);
            }
            return done (0);
        }
        case 3:
            if (!exact (kDeviceDataBytes))
                return false;
            std::memcpy (output, &d.data, kDeviceDataBytes);
            return done (kDeviceDataBytes);
        case 4:
        {
            if (!exact (24))
                return false;
            ZqIOCTL z;
            std::memcpy (&z, output, 24);
            if (z.mSize != 24)
                return false;
            // Gives out the shared block's address, which the client then passes to map.
            if (z.mRequest == 1)
                z.mResult = uint64_t (reinterpret_cast<uintptr_t> (d.block.get()));
            else if (z.mRequest == 2)
            {
                // Reading a notice consumes it, so a second read returns 0 until the test sets
                // another.
                z.mResult = d.notification;
                d.notification = 0;
            }
            else
                return false;
            std::memcpy (output, &z, 24);
            return done (24);
        }
        case 5:
            if (!exact (72))
                return false;
            std::memcpy (output, &d.state, 72);
            return done (72);
        case 9:
            if (!exact (24))
                return false;
            // Written into the device state, so a later function 5 returns the new channel
            // settings.
            std::memcpy (&d.state.channels, output, 24);
            return done (0);
        case 12:
        {
            if (!exact (12) || !streaming)
                return false;
            StreamInfoRecord r;
            std::memcpy (&r, output, 12);
            // The client's block is remembered by address and not copied, which is why close has
            // to forget it again.
            d.attached = r.attach ? reinterpret_cast<ClientBlock*> (uintptr_t (r.address)) : nullptr;
            return done (0);
        }
        case 13:
        {
            if (!input || inputLength != 20 || !output || outputLength != 20)
                return false;
            AsyncPortConnectData c;
            std::memcpy (&c, input, 20);
            if (c.size != sizeof (AsyncPort_SM))
                return false;
            // The outcome travels inside the record: the request itself succeeds even when
            // asyncOpenStatus holds an error, so the client has to look at the status.
            c.status = d.asyncOpenStatus;
            std::memcpy (output, &c, 20);
            return done (20);
        }
        case 15:
            if (!exact (4))
                return false;
            std::memset (output, 0, 4);
            return done (4);
        case 20:
        // Shared by both triggers, which need no record and report no bytes.
        case 21: return !d.triggersFail;
        case 19:
            if (!exact (4))
                return false;
            std::memcpy (output, &d.interfaceVersion, 4);
            return done (4);
        case 25:
        case 26:
            if (!exact (kDeviceControlsBytes) || !streaming)
                return false;
            // Function 26 fills in the first four bytes and 25 leaves the buffer as it came, yet
            // both report the full length.
            if (qvIoctlFunction (code) == 26)
            {
                int32_t groups = 3;
                std::memcpy (output, &groups, 4);
            }
            return done (kDeviceControlsBytes);
        case 39:
        {
            if (!exact (4))
                return false;
            const uint32_t v = d.usb2;
            std::memcpy (output, &v, 4);
            return done (4);
        }
        case 41:
        {
            if (!exact (4))
                return false;
            const uint32_t v = kQvDriverVersion;
            std::memcpy (output, &v, 4);
            return done (4);
        }
        // Accepted on the streaming file without storing anything.
        case 44: return exact (4) && streaming;
        case 45:
        case 46:
        {
            if (!exact (4) || !streaming)
                return false;
            const uint32_t v = qvIoctlFunction (code) == 45 ? 1 : 2;
            std::memcpy (output, &v, 4);
            return done (4);
        }
        // Status in bytes 0 to 3 and the value in byte 4; the last three bytes keep what the
        // caller put there.
        case 47:
        {
            if (!exact (8))
                return false;
            std::memcpy (output, &d.hidStatus, 4);
            static_cast<uint8_t*> (output)[4] = d.hidValue;
            return done (8);
        }
        case 52:
        case 53:
        {
            // Both buffers must be 260 bytes long, a 4-byte request number and 256 bytes of
            // payload, though the request is taken from the output one.
            if (!exact (260) || !input || inputLength != 260)
                return false;
            // Function 53 belongs to the streaming file and 52 to the plain one; either on the
            // wrong file is refused.
            if ((qvIoctlFunction (code) == 53) != streaming)
                return false;
            DispatchRecord r;
            std::memcpy (&r, output, 260);
            switch (r.request)
            {
                case EPT_GetDeviceId: std::memcpy (r.payload, &d.deviceId, 8); break;
                case EPT_IsSystemAudioDevice: r.setU32At4 (d.systemAudio); break;
                case EPT_GetChannelMap: std::memcpy (r.payload, &d.channelMap, sizeof d.channelMap); break;
                case EPT_GetSerialNumber: putString (r.payload, 256, d.serial); break;
                case EPT_GetPerformanceData: std::memcpy (r.payload, &d.performance, 8); break;
                case EPT_SetPerformanceData: std::memcpy (&d.performance, r.payload, 8); break;
                case EPT_GetBufferSizeSettings: std::memcpy (r.payload, &d.bufferSize, 8); break;
                case EPT_SetBufferSizeSettings:
                    std::memcpy (&d.bufferSize, r.payload, 8);
                    // The clamped setting is copied back, so the caller learns the size the device
                    // really keeps. The performance data above is stored as it comes.
                    d.bufferSize.clamp();
                    std::memcpy (r.payload, &d.bufferSize, 8);
                    break;
                case EPT_GetFirmwareVersion: r.setU32At4 (0x0140); break;
                case EPT_HasInterruptAudio: r.setU32At4 (0); break;
                case EPT_HasStreamingMode: r.setU32At4 (d.streamingModeSupported); break;
                case EPT_GetStreamingMode: r.setU32At4 (d.streamingMode); break;
                case EPT_SetStreamingMode: d.streamingMode = r.u32At4(); break;
                case EPT_IsExclusiveInputOwner:
                // Ownership of the input and being the primary client are one and the same flag in
                // this fake.
                case EPT_IsPrimaryClient: r.setU32At4 (d.exclusiveOwner); break;
                case EPT_ClaimExclusiveInput:
                {
                    uint64_t token;
                    std::memcpy (&token, r.payload, 8);
                    // The token goes into the shared block, where a client that mapped the block
                    // can see it. A token of 0 clears the claim and is answered with 0.
                    d.block->mAudio.mStreamingClientToken = token;
                    r.setU32At4 (token != 0);
                    break;
                }
                case EPT_SetPrimaryClient: break;
                // Leaves before the copy below, so the caller's buffer is unchanged after an
                // unknown request.
                default: return false;
            }
            std::memcpy (output, &r, 260);
            return done (260);
        }
        case 57:
        case 58: return exact (16);
        default: (void) kInvalidParameter; return false;
    }
}

} // namespace asio_client::testing
