// Stream format changes, the maker's channel maps, the device options, the digital input and output
// state of the chip-family devices and the device-controls record.
#include "DeviceControlRows.h"
#include "QVDevice.h"

#include "BulkAudioRB.h"
#include "QVKernelDevice.h"

#include "usbdriver/DeviceGroups.h"

#include "zqcore/core.h"

#include <cstring>

namespace G = UsbDeviceGroups;

namespace
{
using K = QVKernelDevice;
// Stores one direction's channel map: eight bytes sent to the interface whose map they are, so the
// request itself carries no direction.
constexpr uint8_t kVendorRequestMap = 1;
// Used both ways: one read fetches five status bytes at once, while writing takes one request for
// each byte.
constexpr uint8_t kVendorRequestStatusByte = 65;
// One code with several uses, told apart by direction and index. A read returns the state byte, a
// write with index 0 sets that byte, and a write with index 2 sets the digital output selector.
constexpr uint8_t kVendorRequestInputSelect = 73;
constexpr uint8_t kVendorRequestReplug = 82;
constexpr uint8_t kVendorRequestModeChange = 114;

// setChannels applies this only to a direction that has channels, so the width of an unused
// direction never rejects a format.
bool validResolution (uint32_t bits) { return bits == 16 || bits == 20 || bits == 24 || bits == 32; }

// The MixerIf members with a digital-output selector.
constexpr DeviceIdRow kDigitalOutSelectorDevices[] = { G::kMixerIfA, G::kMixerIfD, G::kMixerIfE };

// Other makers' devices that are reset and configured for any format change; the last two keep their
// prepared pipes, the second is unconfigured first.
constexpr DeviceIdRow kReconfigureForAnyChangeDevices[] = {
    { G::kVendorOtherC2, 0x0F20 },
    { G::kVendorOtherC2, 0x0F21 },
    { G::kVendorOtherC2, 0x0F22 },
    { G::kVendorOtherC2, 0x0F23 },
};
constexpr DeviceIdRow kKeepPipesPreparedDevices[] = { { G::kVendorOtherC2, 0x0F22 }, { G::kVendorOtherC2, 0x0F23 } };
constexpr DeviceIdRow kUnconfigureBeforeResetDevice { G::kVendorOtherC2, 0x0F21 };
// Other makers' devices that take a new rate without reconfiguration.
constexpr DeviceIdRow kRateOnlyChangeDevices[] = {
    { G::kVendorOtherC2, 0x0F30 }, { G::kVendorOtherC2, 0x0F31 }, { G::kVendorOtherC2, 0x0F32 },
    { G::kVendorOtherC2, 0x0F33 }, { G::kVendorOtherC2, 0x0F34 }, { G::kVendorOtherC2, 0x0F35 },
};
// The driver maker's product outside the chip family whose digital-input lock also sets the rate.
constexpr DeviceIdRow kLockRateProduct { VENDOR_DURNAVEL, 0x0298 };

// The rate codes of the interface that keeps its rate in a register; 0 for rates it has no code for.
uint8_t rateRegisterCode (uint32_t rate) { return rate == 48000 ? 192 : rate == 44100 ? 193 : rate == 32000 ? 194 : 0; }
} // namespace

// Without hooks the stream counts as not running. OwnStreamHooks answers true only while the
// stream is started and not suspended.
bool QVDevice::streamRunning() const { return mpStreamHooks && mpStreamHooks->streamRunning(); }

// True means that this call did suspend the stream. The option setters resume only on true, so
// changing an option never starts a stream that was not running.
bool QVDevice::suspendStream (const char* origin) { return mpStreamHooks && mpStreamHooks->suspendStreaming (origin); }

void QVDevice::resumeStream (const char* origin)
{
    if (mpStreamHooks)
        mpStreamHooks->resumeStreaming (origin);
}

void QVDevice::restartKernelDevice()
{
    if (mpKernelDevice)
        mpKernelDevice->restartDevice();
}

void QVDevice::saveSettings()
{
    m_cSettings.save (mRoutingIn.map, mRoutingOut.map);
    m_cSettings.saveControls();
    if (isMixerIfMixer())
        saveMixerBinaries();
}

// Format ---------------------------------------------------------------------------------------------

void QVDevice::setChannels (const StreamFormat& wanted)
{
    // The work is done on a copy, because the rate and widths may be adjusted before the
    // comparison. The stored format stays as it was until all checks have passed.
    StreamFormat r = wanted;
    StreamFormat& current = m_cSettings.mDeviceSettings.channels;
    DbgPrint ("QVDevice::setChannels sr:%d in:%d/%d out:%d/%d\n", int (r.rate), int (r.inChannels), int (r.inRes), int (r.outChannels),
              int (r.outRes));
    // A direction without channels takes over the stored width, so a differing width there is not
    // seen as a change. With 0 input channels stored and wanted, 16 bits asked and 24 stored, the
    // inputs still compare as equal.
    if (r.inChannels == 0)
        r.inRes = current.inRes;
    if (r.outChannels == 0)
        r.outRes = current.outRes;
    const UsbDeviceId id = identity();
    const uint32_t lock = m_cSettings.mDeviceSettings.options.digitalRate;
    // A locked digital input dictates the rate. With digitalRate at 48000 a request for 44100
    // becomes 48000, and if 48000 is already stored and nothing else differs, the call ends below
    // without stopping the stream. A digitalRate of 0 means no lock.
    if (((id.isKvbFamilyDevice() && !id.hasNoDigitalInput()) || id.is (kLockRateProduct)) && lock && lock != r.rate)
    {
        DbgPrint ("MODIFY FREQUENCY FROM:%d TO:%d\n", int (r.rate), int (lock));
        r.rate = lock;
    }
    if (r.rate == current.rate && r.inRes == current.inRes && r.outRes == current.outRes && r.inChannels == current.inChannels &&
        r.outChannels == current.outChannels && r.uConfiguration == current.uConfiguration)
        return;
    // Must be copied here: current refers to the stored format itself and is overwritten before
    // this value is compared.
    const uint32_t oldConfiguration = current.uConfiguration;
    // Also has to be worked out before the store, and before the widths of unused directions are
    // adjusted below, since that adjustment would look like a width change.
    const bool rateOnly = r.rate != current.rate && r.inRes == current.inRes && r.outRes == current.outRes &&
                          r.inChannels == current.inChannels && r.outChannels == current.outChannels &&
                          r.uConfiguration == current.uConfiguration;
    // A direction without channels now takes the width of the other one, so 0 inputs and 2 outputs
    // at 24 bits are stored with 24 for both. If neither has channels, both end up with the output
    // width.
    if (r.inChannels == 0)
        r.inRes = r.outRes;
    if (r.outChannels == 0)
        r.outRes = r.inRes;
    // Checked before anything is stopped, so an unsupported width leaves the running stream and
    // the stored format untouched.
    if ((r.inChannels && !validResolution (r.inRes)) || (r.outChannels && !validResolution (r.outRes)))
        return;

    // Has to be read before the stop below. While the flag is set startStreaming returns at once,
    // and resumeStreaming clears it.
    mStreamingSuspended = streamRunning();
    // The data port's client learns that the port closed for this change.
    mAsyncPort.stopRead (mStreamingSuspended);
    stopStream ("QVDevice::setChannels");
    current = r;
    saveSettings();
    // A different USB configuration needs the device reset and configured again. This path ends
    // here and does not go on to the restart below.
    if (r.uConfiguration != oldConfiguration || id.isIn (kReconfigureForAnyChangeDevices))
    {
        // Clearing the flag makes the next startStreaming prepare the pipes and send the sample
        // rate again.
        if (!id.isIn (kKeepPipesPreparedDevices))
            mPipesPrepared = false;
        if (mpKernelDevice)
        {
            // MIDI requests stay blocked across the whole reset. Any exit added between here and
            // the unblock call must unblock them too.
            mpKernelDevice->blockMidiRequests();
            if (id.is (kUnconfigureBeforeResetDevice))
                mpKernelDevice->unconfigureDevice();
            mpKernelDevice->resetAndConfigure();
            mpKernelDevice->unblockMidiRequests();
        }
        return;
    }
    if (rateOnly && id.isIn (kRateOnlyChangeDevices))
    {
        // The stream stays stopped until a client file attaches again.
        current.rate = 0;
        // Stores the new rate in the settings itself once both pipes have taken it.
        setDeviceFrequency (r.rate);
        // The stream was stopped and not suspended, so the flag is cleared. Otherwise
        // startStreaming would refuse the next start.
        mStreamingSuspended = false;
        return;
    }
    saveSettings();
    DbgPrint ("------------ CALLING RESTART DEVICE\n");
    auto logFormat = [this, &current] (int step)
    {
        DbgPrint ("%d %p m_cSettings.mDeviceSettings.channels sr:%d in:%d/%d out:%d/%d\n", step, static_cast<void*> (this),
                  int (current.rate), int (current.inChannels), int (current.inRes), int (current.outChannels), int (current.outRes));
    };
    logFormat (3);
    // The restart path also has the pipes prepared afresh at the next start.
    mPipesPrepared = false;
    if (mpKernelDevice)
        mpKernelDevice->blockMidiRequests();
    logFormat (4);
    restartKernelDevice();
    logFormat (5);
    if (mpKernelDevice)
        mpKernelDevice->unblockMidiRequests();
    logFormat (6);
}

void QVDevice::setDeviceFrequency (uint32_t rate)
{
    StreamFormat& current = m_cSettings.mDeviceSettings.channels;
    // Both pipes must accept the rate before it is stored or sent to the device. If the input pipe
    // refuses, the output pipe is not tried.
    if (preparePipeForRate (m_pcInPipeIsoc, rate) && preparePipeForRate (m_pcOutPipe, rate))
    {
        current.rate = rate;
        // Only 32000, 44100 and 48000 have a code. For 96000 the code is 0 and the register is
        // left alone.
        if (const uint8_t code = rateRegisterCode (rate))
            writeRateRegister (code);
        if (mpKernelDevice)
        {
            mpKernelDevice->setSampleFrequency (m_pcInPipeIsoc, mBulkInPipe, mInterruptAudioInPipe, rate);
            mpKernelDevice->setSampleFrequency (m_pcOutPipe, m_pcBulkOutPipe, mInterruptAudioOutPipe, rate);
        }
        configureFramePatterns();
        return;
    }
    // One pipe may already be set for the refused rate, so both go back to the stored one.
    preparePipeForRate (m_pcInPipeIsoc, current.rate);
    preparePipeForRate (m_pcOutPipe, current.rate);
}

// Channel maps ---------------------------------------------------------------------------------------

void QVDevice::setZandorixChannelMap (const ChannelMaps& map, bool writeToDevice)
{
    DbgPrint ("QVDevice::setZandorixChannelMap\n");
    // Compares the whole structure, input and output maps together. An unchanged map causes no
    // device request and no notification.
    if (std::memcmp (&map, &m_cSettings.mMaps, sizeof map) == 0)
    {
        DbgPrint ("QVDevice::setZandorixChannelMap no changes\n");
        return;
    }
    m_cSettings.mMaps = map;
    for (int i = 0; i < kChannelMapSlots; ++i)
        DbgPrint (" %2d in:%02X out:%02X\n", i, unsigned (map.input[i] & 0xFF), unsigned (map.output[i] & 0xFF));
    deviceData (true);
    m_cSettings.updateChannelSelections();
    // The caller passes false when a format change follows directly. For a Tandemlink1 device
    // resumeStreaming writes the stored maps before the transport starts.
    if (writeToDevice)
        writeChannelMapsToDevice();
    stcNotify (kNotifyChannelMapChanged, 0);
}

void QVDevice::writeChannelMapsToDevice()
{
    if (!mpKernelDevice || identity().isTandemlink2Device())
        return;
    // Sends one direction's map and does nothing when the device lacks that interface. Only the
    // low byte of each 32-bit entry goes out.
    auto send = [this] (QVInterfaceDescriptor* interface, const uint32_t* entries, const char* text)
    {
        if (!interface)
            return;
        uint8_t block[8];
        uint64_t number = 0;
        for (int i = 0; i < 8; ++i)
        {
            block[i] = uint8_t (entries[i]);
            // Serves the log line only and puts entry 0 in the lowest byte, so entries 1, 2 and
            // then zeros print as 201.
            number |= uint64_t (block[i]) << (8 * i);
        }
        DbgPrint (text, static_cast<unsigned long long> (number), 8);
        ULONG length = sizeof block;
        // The interface number in the index is all that separates the input map from the output
        // map.
        mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToInterface, kVendorRequestMap, 0,
                                       interface->interfaceNumber(), block, &length, false, 2);
    };
    send (m_pcInInterface, m_cSettings.mMaps.input, "Write Vessik ChannelMapIn:%16llX length:%d bytes\n");
    send (m_pcOutInterface, m_cSettings.mMaps.output, "Write Vessik ChannelMapOut:%16llX length:%d bytes\n");
}

void QVDevice::setZandorixConfigAndChannelMap (DispatchRecord& record)
{
    DbgPrint ("QVDevice::setZandorixConfigAndChannelMap\n");
    StreamFormat& current = m_cSettings.mDeviceSettings.channels;
    // Starting from the stored format keeps its uConfiguration, which the record does not carry. A
    // format change from here therefore never changes the configuration.
    StreamFormat f = current;
    f.rate = record.u32 (4);
    f.inChannels = record.u32 (8);
    f.inRes = record.u32 (12);
    f.outChannels = record.u32 (16);
    f.outRes = record.u32 (20);
    ChannelMaps map {};
    for (int i = 0; i < kChannelMapSlots; ++i)
    {
        // The input entries start at offset 24 and the output entries at 56, which leaves 32 bytes
        // or eight entries for the inputs. More slots would make the two arrays overlap in the
        // record.
        map.input[i] = record.u32 (24 + 4 * size_t (i));
        map.output[i] = record.u32 (56 + 4 * size_t (i));
    }
    // For a format the device does not offer, neither the format nor the map is applied, and the
    // caller finds the old values in the record.
    if (!hasFormat (f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes))
        DbgPrint ("QVDevice::setZandorixConfigAndChannelMap selected configuration seem not to be available\n");
    else if (f.rate == current.rate && f.inRes == current.inRes && f.outRes == current.outRes && f.inChannels == current.inChannels &&
             f.outChannels == current.outChannels)
        setZandorixChannelMap (map, true);
    else
    {
        DbgPrint ("QVDevice::setZandorixConfigAndChannelMap config changed\n");
        // The map is only stored here, because setChannels stops the stream and brings the device
        // up again with the new format.
        setZandorixChannelMap (map, false);
        setChannels (f);
    }
    // The effective format and map go back to the caller.
    record.setU32 (4, current.rate);
    // current refers to the stored format, so these are the values after setChannels. They can
    // differ from the request, for example when a digital lock replaced the rate.
    record.setU32 (8, current.inChannels);
    record.setU32 (12, current.inRes);
    record.setU32 (16, current.outChannels);
    record.setU32 (20, current.outRes);
    for (int i = 0; i < kChannelMapSlots; ++i)
    {
        record.setU32 (24 + 4 * size_t (i), m_cSettings.mMaps.input[i]);
        record.setU32 (56 + 4 * size_t (i), m_cSettings.mMaps.output[i]);
    }
}

// Options --------------------------------------------------------------------------------------------

uint32_t QVDevice::setClockSource (uint32_t value)
{
    DeviceOptions& o = m_cSettings.mDeviceSettings.options;
    // Anything but 0 or 1 falls back to 0, and a device without clock selection always gets 0. A
    // request for 2 thus equals a request for 0.
    const uint32_t wanted = m_cSettings.mQuirks.noClockSelection || value > 1 ? 0 : value;
    if (wanted == o.clockSource)
        return o.clockSource;
    o.clockSource = wanted;
    if (identity().isKvbFamilyDevice())
    {
        const bool suspended = suspendStream ("QVDevice::setClockSource");
        // Forced, so the selector is written even if the stream could not be suspended. The call
        // also reads the state back and sets the clock source from it.
        updateAjInputSelector (nullptr, true);
        if (suspended)
            resumeStream ("QVDevice::setClockSource");
    }
    // Reflects the state the device reported, so it can differ from the value asked for.
    return o.clockSource;
}

uint32_t QVDevice::setUsb1Mode (uint32_t value)
{
    DeviceOptions& o = m_cSettings.mDeviceSettings.options;
    if (value == o.usb1Mode)
        return o.usb1Mode;
    o.usb1Mode = value;
    // The device is told only on a bus that is not high speed. Otherwise the value is just kept in
    // the options.
    if (identity().isKvbFamilyDevice() && !mbHighSpeedBus)
    {
        const bool suspended = suspendStream ("QVDevice::setUsb1Mode");
        // Not forced: if the stream is still running the selector is left alone. Of the stored
        // value only bit 0 goes to the device.
        updateAjInputSelector (nullptr, false);
        if (suspended)
            resumeStream ("QVDevice::setUsb1Mode");
    }
    return o.usb1Mode;
}

uint32_t QVDevice::setDigitalOutMode (uint32_t value)
{
    DeviceOptions& o = m_cSettings.mDeviceSettings.options;
    const uint32_t wanted = value > 1 ? 0 : value;
    if (wanted == o.digitalOutMode)
        return o.digitalOutMode;
    o.digitalOutMode = wanted;
    const UsbDeviceId id = identity();
    if (id.isKvbFamilyDevice())
    {
        // isKvb20Device devices take the change while streaming. writeDigitalOutChannelStatus
        // makes the same exception, and the two conditions must stay in step, or the write would
        // be skipped without an error.
        const bool suspended = !id.isKvb20Device() && suspendStream ("QVDevice::setDigitalOutMode");
        writeDigitalOutChannelStatus();
        if (suspended)
            resumeStream ("QVDevice::setDigitalOutMode");
    }
    return o.digitalOutMode;
}

uint32_t QVDevice::setDigitalOutSelector (uint32_t value)
{
    DeviceOptions& o = m_cSettings.mDeviceSettings.options;
    const UsbDeviceId id = identity();
    // This device has four settings, 0 to 3, and applies a new one by choosing the DMA encoder
    // again. The devices below have only 0 and 1.
    if (id.is (G::kMirrorOutIf) && value <= 3)
    {
        if (value != o.digitalOutSelector)
        {
            o.digitalOutSelector = value;
            bool ok = false;
            chooseDMAEncoder (ok);
        }
        return o.digitalOutSelector;
    }
    if (id.isIn (kDigitalOutSelectorDevices) && value <= 1)
    {
        if (value != o.digitalOutSelector)
        {
            o.digitalOutSelector = value;
            if (id.isKvbFamilyDevice())
            {
                // writeDigitalOutSelector skips its request while the stream runs, so the stream
                // has to be suspended first.
                const bool suspended = suspendStream ("QVDevice::setDigitalOutSelector");
                writeDigitalOutSelector();
                if (suspended)
                    resumeStream ("QVDevice::setDigitalOutSelector");
            }
        }
        return o.digitalOutSelector;
    }
    // Reached by devices without a selector and by values out of range. The stored option is left
    // unchanged in both cases.
    return 0;
}

bool QVDevice::updateAjInputSelector (uint8_t* out, bool force)
{
    // Cleared first, so a caller reads 0 after every early return below.
    if (out)
        *out = 0;
    const UsbDeviceId id = identity();
    if (id.is (G::kMixerIfB) || id.is (G::kMixerIfD))
        return true;
    if (isMixerIfMixer() && !readMixerIfSwitches())
        return false;
    m_cSettings.validate();
    if (id.isKvb20IntOnlyDevice())
        return true;
    if (!id.isKvbFamilyDevice() || !mpKernelDevice)
        return false;
    // Writing the selector under a running stream needs force. setClockSource passes it,
    // setUsb1Mode does not.
    if (streamRunning() && !force)
        return false;
    if (hasHardwareFailure())
        return false;

    DeviceOptions& o = m_cSettings.mDeviceSettings.options;
    StreamFormat& format = m_cSettings.mDeviceSettings.channels;
    auto readByte = [this] (uint8_t& value)
    {
        ULONG length = 1;
        return mpKernelDevice->deviceRequest (K::kRequestIn, K::kRequestVendor, K::kToDevice, kVendorRequestInputSelect, 0, 0, &value,
                                              &length, false, 2);
    };
    // Reads the sampling frequency of the input endpoint, the audio class's three-byte value with
    // the low byte first: 80 BB 00 gives 0xBB80, or 48000. A failed request gives 0 along with its
    // status.
    auto readRate = [this] (uint32_t& rate)
    {
        uint8_t data[3] = {};
        ULONG length = 3;
        const uint8_t endpoint = m_pcInPipeIsoc ? m_pcInPipeIsoc->endpointAddress() : 0;
        const NTSTATUS s = mpKernelDevice->deviceRequest (K::kRequestIn, K::kRequestClass, K::kToEndpoint, 0x81, 0x0100, endpoint, data,
                                                          &length, false, 2);
        rate = NT_SUCCESS (s) ? uint32_t (data[0] | data[1] << 8 | data[2] << 16) : 0;
        return s;
    };

    uint8_t state = 0;
    NTSTATUS last = readByte (state);
    bool good = NT_SUCCESS (last);
    if (good)
    {
        // Bit 0x02 is the clock source turned around: set for option 0, clear for option 1. All
        // bits not handled below are sent back as they were read.
        uint8_t wanted = uint8_t (state & ~0x02);
        if (o.clockSource == 0)
            wanted |= 0x02;
        // Bit 0x01 carries the USB 1 mode on these devices.
        if (id.is (G::kMixerIfA) || id.is (G::kMixerIfE))
            wanted = uint8_t ((wanted & ~0x01) | (o.usb1Mode & 1));
        // Bits 0x18 select the mix mode, and stereo mix wins over six-channel output. Example:
        // state 0x06 with clock source 0 stays 0x06, USB 1 mode 1 makes it 0x07, and stereo mix
        // makes it 0x17.
        if (id.is (G::kMixerIfA))
        {
            wanted &= uint8_t (~0x18);
            if (isMixerIfStereoMixMode())
                wanted |= 0x10;
            else if (isMixerIf6ChannelOutMode())
                wanted |= 0x08;
        }
        if (id.is (G::kMixerIfE) || id.is (G::kMixerIfD))
        {
            wanted &= uint8_t (~0x18);
            if (o.mixerIfEWIndex & 0x40)
            {
                DbgPrint ("QVDevice::updateAjInputSelector stereo-mix bit set\n");
                wanted |= 0x10;
            }
        }
        // With nothing to change, both the write and the pause after it are skipped.
        if (wanted != state)
        {
            ULONG none = 0;
            last = mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToDevice, kVendorRequestInputSelect, wanted, 0,
                                                  nullptr, &none, false, 2);
            DbgPrint ("WRITE INPUT SELECT status:%08X data:%02X\n", unsigned (last), unsigned (wanted));
            if (NT_SUCCESS (last))
            {
                threadSleep (40);
                uint32_t rate = 0;
                if (NT_SUCCESS (readRate (rate)))
                {
                    // Read again so that the options below follow what the device took over, not
                    // what was asked of it.
                    last = readByte (state);
                    good = NT_SUCCESS (last);
                }
                readRate (rate);
            }
        }
    }
    if (good)
    {
        // From here on the device's state leads: the option is overwritten from bit 0x02, and bit
        // 0x04 reports a digital lock.
        o.clockSource = (state & 0x02) ? 0 : 1;
        bool digital = (state & 0x04) != 0;
        // A lock bit is ignored on devices without a digital input, and on these two when their
        // clock source is 1.
        if (id.hasNoDigitalInput() || ((id.is (G::kMixerIfA) || id.is (G::kMixerIfE)) && o.clockSource == 1))
        {
            o.digitalRate = 0;
            digital = false;
        }
        if (digital)
        {
            // Only a reading of 192000 on a device that does not support it is tried again, up to
            // 20 times. Any other rate is accepted at the first reading.
            for (int attempt = 0; attempt < 20; ++attempt)
            {
                uint32_t rate = 0;
                if (!NT_SUCCESS (readRate (rate)))
                {
                    // Without a measured rate the stored one stands in, so the lock is still
                    // recorded with a rate.
                    o.digitalRate = format.rate;
                    break;
                }
                o.digitalRate = rate;
                DbgPrint ("digital locked at %d \n", int (rate));
                if (rate == 192000 && !m_cSettings.mQuirks.supports192k)
                {
                    DbgPrint ("failed to measure digital input samplerate\n");
                    if (attempt + 1 < 20)
                    {
                        DbgPrint ("will retry...\n");
                        threadSleep (10);
                        continue;
                    }
                    o.digitalRate = format.rate;
                    break;
                }
                // The measured rate becomes the stream's rate, in line with setChannels, which
                // forces every wanted format to digitalRate.
                format.rate = o.digitalRate;
                break;
            }
            DbgPrint ("Update digital locked at %d \n", int (o.digitalRate));
        }
        else
            o.digitalRate = 0;
    }
    if (out)
        *out = good ? state : 0;
    uint32_t deviceRate = 0;
    last = readRate (deviceRate);
    // Without a digital lock the stored rate leads: if the device reports 44100 while 48000 is
    // stored, it is set to 48000. With a lock the device's rate is left as it is. The return value
    // depends on this last rate read alone.
    if (NT_SUCCESS (last) && !o.digitalRate && deviceRate != format.rate)
    {
        DbgPrint ("***** Device Frequency mismatch expected:%d current:%d ", int (format.rate), int (deviceRate));
        setDeviceFrequency (format.rate);
    }
    return NT_SUCCESS (last);
}

NTSTATUS QVDevice::writeDigitalOutChannelStatus()
{
    const UsbDeviceId id = identity();
    // STATUS_SUCCESS does not tell that something was written: a running stream and a device
    // without the selector also end with it.
    if (!id.isKvb20Device() && streamRunning())
        return STATUS_SUCCESS;
    if (!id.isIn (kDigitalOutSelectorDevices) || !mpKernelDevice)
        return STATUS_SUCCESS;
    // The bytes are read first because consumer mode keeps the high half of byte 3.
    uint8_t b[5] = {};
    ULONG length = sizeof b;
    NTSTATUS s = mpKernelDevice->deviceRequest (K::kRequestIn, K::kRequestVendor, K::kToDevice, kVendorRequestStatusByte, 0x0D00, 0x0101, b,
                                                &length, false, 2);
    if (!NT_SUCCESS (s))
        return s;
    struct RateCodes
    {
        uint32_t rate;
        uint8_t professional0, professional4, consumer3;
    };
    static constexpr RateCodes kCodes[] = { { 32000, 0xC1, 0, 3 },     { 44100, 0x41, 0, 0 },     { 48000, 0x81, 0, 2 },
                                            { 88200, 0x01, 0x50, 8 },  { 96000, 0x01, 0x10, 10 }, { 176400, 0x01, 0x58, 12 },
                                            { 192000, 0x01, 0x18, 14 } };
    const uint32_t rate = m_cSettings.mDeviceSettings.channels.rate;
    // A rate missing from the table keeps codes of 0.
    RateCodes code { rate, 0, 0, 0 };
    for (const RateCodes& c : kCodes)
        if (c.rate == rate)
            code = c;
    const uint32_t mode = m_cSettings.mDeviceSettings.options.digitalOutMode;
    // Professional layout. At 96000 the bytes become 01 00 2C 00 10.
    if (mode == 1)
    {
        b[0] = code.professional0;
        b[2] = 0x2C;
        b[3] = 0;
        b[4] = code.professional4;
    }
    else if (mode == 0)
    {
        // Consumer layout. At 48000, with 0x10 read for byte 3, the bytes become 04 00 00 12 0B.
        b[0] = 4;
        b[2] = 0;
        b[3] = uint8_t ((b[3] & 0xF0) + code.consumer3);
        b[4] = 0x0B;
    }
    else
        return STATUS_SUCCESS;
    b[1] = 0;
    for (int i = 0; i < 5; ++i)
    {
        ULONG none = 0;
        // The value holds the register in its high byte and the data in its low byte. Byte 3 with
        // data 0x12 goes out as 0x1012.
        s = mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToDevice, kVendorRequestStatusByte,
                                           uint16_t (0x0D00 + 0x0100 * i + b[i]), 0x0101, nullptr, &none, false, 2);
    }
    return s;
}

NTSTATUS QVDevice::writeDigitalOutSelector()
{
    if (!identity().isIn (kDigitalOutSelectorDevices) || !mpKernelDevice)
        return STATUS_SUCCESS;
    if (streamRunning())
        return STATUS_SUCCESS;
    ULONG none = 0;
    return mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToDevice, kVendorRequestInputSelect,
                                          uint16_t (m_cSettings.mDeviceSettings.options.digitalOutSelector), 2, nullptr, &none, false, 2);
}

bool QVDevice::requestReenumerate (bool modeChange)
{
    if (!identity().isKvbFamilyDevice() || !mpKernelDevice)
        return false;
    ULONG none = 0;
    // True says only that the device accepted the request, not that it has come back on the bus.
    return NT_SUCCESS (mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToDevice,
                                                      modeChange ? kVendorRequestModeChange : kVendorRequestReplug, 0, 0, nullptr, &none,
                                                      false, 2));
}

void QVDevice::selectStreamingAlternates()
{
    if (!mpKernelDevice)
        return;
    if (m_pcInInterface)
        mpKernelDevice->selectInterface (true, m_pcInInterface, m_pcInPipeIsoc);
    if (m_pcOutInterface)
        mpKernelDevice->selectInterface (true, m_pcOutInterface, m_pcOutPipe);
    sendStandbyState (3);
}

// Device controls ------------------------------------------------------------------------------------

void QVDevice::setSelectors (uint8_t* record)
{
    if (!record || !mpKernelDevice)
        return;
    namespace L = DeviceControlsLayout;
    // Cleared on entry and set to 1 only when the device is reset below, so the caller can tell
    // from its own record whether that happened.
    std::memset (record + L::kRestarted, 0, 4);
    const UsbDeviceId id = identity();
    bool changed = false, syncChanged = false;
    applyDeviceControls (*mpKernelDevice, id.idVendor, id.idProduct, m_cSettings.mDeviceControls, record, changed, syncChanged);
    if (changed)
    {
        // The caller's record, as applyDeviceControls left it, replaces the stored one before it
        // is saved and announced.
        std::memcpy (m_cSettings.mDeviceControls, record, L::kSize);
        saveSettings();
        stcNotify (kNotifyDeviceControlsChanged, 0);
    }
    if (syncChanged)
    {
        // Makes this a plain stop. A set flag would keep startStreaming from starting the stream
        // again.
        mStreamingSuspended = false;
        stopStream ("QVDevice::setSelectors");
        prepareBe24IfStart();
        prepareBe24IfStart();
        mpKernelDevice->resetAndConfigure();
        const uint32_t one = 1;
        std::memcpy (record + L::kRestarted, &one, 4);
        std::memcpy (m_cSettings.mDeviceControls + L::kRestarted, &one, 4);
        prepareBe24IfStart();
        prepareBe24IfStart();
    }
}

void QVDevice::setUpDeviceControls()
{
    if (!mpKernelDevice)
        return;
    namespace L = DeviceControlsLayout;
    const UsbDeviceId id = identity();
    uint8_t* work = static_cast<uint8_t*> (Core::memAlloc (L::kSize));
    // Without the work buffer the stored controls stay as they are.
    if (!work)
        return;
    buildDeviceControls (*mpKernelDevice, id.idVendor, id.idProduct, work);
    // The record built for the device becomes the stored one, and the saved values are then loaded
    // over the work copy. applyDeviceControls thus gets both: the stored record as the present
    // state and the work copy as the wanted one.
    std::memcpy (m_cSettings.mDeviceControls, work, L::kSize);
    m_cSettings.loadControls (work);
    bool changed = false, syncChanged = false;
    applyDeviceControls (*mpKernelDevice, id.idVendor, id.idProduct, m_cSettings.mDeviceControls, work, changed, syncChanged);
    if (changed)
        std::memcpy (m_cSettings.mDeviceControls, work, L::kSize);
    // Copied in any case, because the loaded mark would be lost when no control changed.
    std::memcpy (m_cSettings.mDeviceControls + L::kLoaded, work + L::kLoaded, 4);
    Core::memFree (work);
}

// DMA input mode ------------------------------------------------------------------------------------

uint32_t QVDevice::setDmaInputMode (uint32_t inputChannels)
{
    uint8_t read = 0;
    if (mpKernelDevice)
    {
        ULONG length = 1;
        // A failed or empty read counts as 0, and the new byte is then built from that.
        if (!NT_SUCCESS (mpKernelDevice->deviceRequest (K::kRequestIn, K::kRequestVendor, K::kToDevice, kVendorRequestInputSelect, 0, 0,
                                                        &read, &length, false, 2)) ||
            length < 1)
            read = 0;
    }
    // Passed by reference to dmaInputModeByte, which can replace the 16. The caller gets this
    // mode, not the byte sent to the device.
    uint32_t mode = 16;
    const uint8_t byte = dmaInputModeByte (read, inputChannels, identity().is (UsbDeviceGroups::kNexvaDevice), mode);
    if (mpKernelDevice)
    {
        ULONG none = 0;
        mpKernelDevice->deviceRequest (K::kRequestOut, K::kRequestVendor, K::kToDevice, kVendorRequestInputSelect, byte, 0, nullptr, &none,
                                       false, 2);
    }
    return mode;
}

void QVDevice::selectDmaInputMode()
{
    mSelectedDMAInputChannels = setDmaInputMode (m_cSettings.mDeviceSettings.channels.inChannels);
    // 32 selected channels use blocks half as long, 4 frames instead of 8.
    mRtsBulkInFramesPerBlock = mSelectedDMAInputChannels == 32 ? 4 : 8;
    mRtsBulkOutFramesPerBlock = 10;
    if (identity().is (UsbDeviceGroups::kNexvaDevice))
    {
        // The block format's frames per block follow the rate.
        const uint32_t rate = streamFormat().rate;
        // 44100 gives 4 frames in and 5 out, 96000 gives 8 and 10, 192000 gives 16 and 20. The
        // output blocks per second thus stay at 9600 for 48000, 96000 and 192000.
        mRtsBulkInFramesPerBlock = rate >= 176400 ? 16 : rate < 88200 ? 4 : 8;
        mRtsBulkOutFramesPerBlock = rate >= 176400 ? 20 : rate < 88200 ? 5 : 10;
    }
}
