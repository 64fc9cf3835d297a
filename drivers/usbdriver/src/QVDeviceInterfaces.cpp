// Format table, configuration choice and the search for the alternates of a stream format.
#include "DescriptorFixups.h"
#include "QVDevice.h"
#include "QVKernelDevice.h"

#include "usbdriver/DeviceGroups.h"

#include "zqcore/core.h"
#include "zqcore/corestring.h"

namespace
{

// Per-device channel defaults, settings and fallbacks of other makers' devices: build-time data.
struct DeviceTableRow
{
    enum Kind : uint8_t
    {
        // Changes nothing in the asked format; such a row is there for its fallback and its search
        // maximum.
        kNone,
        kDefault, // fills a zero channel count (high speed only unless alsoFullSpeed)
        kSet      // replaces both counts (with the full-speed pair below when not at high speed)
    };
    DeviceIdRow id;
    Kind kind;
    bool alsoFullSpeed;
    uint8_t in, out;     // default or high-speed set
    uint8_t fsIn, fsOut; // set at full speed (0/0: same as high speed)
    uint8_t width;       // set rows: both widths
    uint32_t rate;       // set rows: 0 keeps the rate
    // Fallback search (rate 0 keeps the rate; width 0: no fallback).
    uint32_t fallbackRate;
    uint8_t fallbackIn, fallbackOut, fallbackWidth;
    // Search maximum of the last resort (0/0: 8/8).
    uint8_t maxIn, maxOut;
};

namespace G = UsbDeviceGroups;
constexpr uint16_t kVendorTable = G::kVendorOtherC1;
// Rows of other makers' devices that no other rule names.
constexpr DeviceIdRow kR1 { kVendorTable, 0x0A01 }, kR2 { kVendorTable, 0x0A02 }, kR44 { kVendorTable, 0x0A44 };
// Rows that also carry their control channel on interface 0; the first two take their input at
// alternate 1 of interface 1.
constexpr DeviceIdRow kR41 = G::kInterfaceZeroControlDevices[0], kR42 = G::kInterfaceZeroControlDevices[1],
                      kR43 = G::kInterfaceZeroControlDevices[2];
using R = DeviceTableRow;
// findInterfacesInConfig takes the first row whose id matches. Read against the struct, the
// kMixerIfJ row sets 4 in and 4 out at high speed, 2 and 2 at full speed, 24 bits both ways, keeps
// the rate and has no fallback, so a failed search goes on to the 8/8 maximum.
constexpr DeviceTableRow kDeviceTable[] = {
    { kR1, R::kDefault, true, 16, 16, 0, 0, 0, 0, 48000, 16, 16, 24, 0, 0 },
    { kR2, R::kDefault, true, 16, 16, 0, 0, 0, 0, 44100, 16, 16, 24, 0, 0 },
    { G::kMirrorOutIf, R::kDefault, false, 16, 8, 0, 0, 0, 0, 44100, 16, 8, 24, 16, 8 },
    { { kVendorTable, 0x0A03 }, R::kDefault, false, 16, 16, 0, 0, 0, 0, 44100, 16, 16, 24, 16, 16 }, // R3
    { { kVendorTable, 0x0A06 }, R::kDefault, false, 4, 4, 0, 0, 0, 0, 96000, 4, 4, 24, 4, 4 },       // R6
    { G::kNexvaDevice, R::kDefault, false, 16, 16, 0, 0, 0, 0, 96000, 16, 16, 24, 16, 16 },
    { { kVendorTable, 0x0A12 }, R::kDefault, false, 2, 2, 0, 0, 0, 0, 44100, 2, 2, 24, 2, 2 }, // R12
    { G::kNoInt8If, R::kDefault, false, 8, 8, 0, 0, 0, 0, 48000, 8, 8, 24, 8, 8 },
    { G::kDjMixerA, R::kDefault, false, 8, 10, 0, 0, 0, 0, 44100, 8, 10, 24, 8, 10 },
    { G::kDjMixerB, R::kDefault, false, 10, 10, 0, 0, 0, 0, 44100, 10, 10, 24, 10, 10 },
    { G::kDjMixerC, R::kDefault, false, 10, 10, 0, 0, 0, 0, 44100, 10, 10, 24, 10, 10 },
    { G::kMixerIfH, R::kSet, false, 2, 2, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfL, R::kSet, false, 2, 2, 0, 0, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfJ, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfF, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { kR41, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { kR42, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kZeroDigitalIf, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { kR43, R::kSet, false, 4, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kPhonoIf, R::kSet, false, 6, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfC, R::kSet, false, 6, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { { G::kVendorGroupA, 0x0110 }, R::kSet, false, 4, 2, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 },   // R24
    { { G::kVendorGroupA, 0x0111 }, R::kSet, false, 8, 8, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 },   // R25
    { { G::kVendorGroupA, 0x0112 }, R::kSet, false, 16, 16, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 }, // R26
    { { VENDOR_DURNAVEL, 0x0211 }, R::kSet, false, 10, 10, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 },  // R27
    { G::kHighRateIf, R::kSet, false, 6, 6, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { { kVendorTable, 0x0B34 }, R::kSet, false, 10, 10, 0, 0, 24, 48000, 0, 0, 0, 0, 0, 0 }, // R34
    { G::kComboIfB, R::kSet, false, 2, 2, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kComboIfC, R::kSet, false, 6, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kComboIfD, R::kSet, false, 10, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfGDevices[0], R::kSet, false, 16, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfGDevices[1], R::kSet, false, 16, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfGDevices[2], R::kSet, false, 16, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfK, R::kSet, false, 16, 2, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { G::kMixerIfM, R::kSet, false, 2, 4, 2, 2, 24, 0, 0, 0, 0, 0, 0, 0 },
    { { kVendorTable, 0x0B38 }, R::kNone, false, 0, 0, 0, 0, 0, 0, 0, 2, 4, 16, 0, 0 },     // R38
    { { kVendorTable, 0x0B40 }, R::kNone, false, 0, 0, 0, 0, 0, 0, 44100, 2, 4, 32, 2, 4 }, // R40
};

// Devices whose control channel runs on interface 0 (besides the bulk-streaming list): without a MIDI
// or vendor interface they take alternate 1 of interface 0 as their vendor interface.
bool carriesControlOnInterfaceZero (const UsbDeviceId& id)
{
    static constexpr DeviceIdRow kRows[] = {
        G::kMixerIfH, G::kMixerIfL, G::kMixerIfJ, G::kMixerIfF, G::kMixerIfGDevices[0], G::kMixerIfGDevices[1], G::kMixerIfGDevices[2],
        G::kMixerIfM, G::kMixerIfC, G::kComboIfB, G::kComboIfC, G::kComboIfD,           G::kZeroDigitalIf,      G::kPhonoIf,
        kR41,         kR42,         kR43
    };
    return id.isIn (kRows);
}

// Generation 1 alternates by format: 0 channels 1; 2 x 16 bit 2; 2 x 24 3; 4 x 16 4; 4 x 24 or
// 6 x 16 5; 8 x 16 6; 6 x 24 7; 0 for anything else.
uint32_t gen1Alternate (uint32_t channels, uint32_t bits)
{
    // Tested before the width, so an empty direction gets alternate 1 whatever its bits.
    if (channels == 0)
        return 1;
    if (bits == 16)
        return channels == 2 ? 2 : channels == 4 ? 4 : channels == 6 ? 5 : channels == 8 ? 6 : 0;
    if (bits == 24)
        return channels == 2 ? 3 : channels == 4 ? 5 : channels == 6 ? 7 : 0;
    // 0 is not an alternate to look up: tryFindInterfaces skips the lookup on it and leaves the
    // direction null.
    return 0;
}

// The alternate of an interface for a format; never one with more channels than the level
// arrays and the capture ring hold.
QVInterfaceDescriptor* alternateFor (QVInterfaceDescriptor* interface, uint32_t rate, uint32_t channels, uint32_t bits, bool isFloat)
{
    if (!interface || channels > DeviceSettings::kMaxStreamChannels)
        return nullptr;
    QVInterfaceDescriptor* a = interface->findAlternateWithCapabilities (int32_t (rate), channels, bits, isFloat);
    return a && a->channelCount() <= DeviceSettings::kMaxStreamChannels ? a : nullptr;
}

} // namespace

// Format table ---------------------------------------------------------------------------------------

bool QVDevice::hasFormat (uint32_t rate, uint32_t inCh, uint32_t inW, uint32_t outCh, uint32_t outW) const
{
    // A direction without channels matches whatever width either side gives it: an entry stored with
    // another width than 16 there is still found, so it is never added twice.
    for (uint32_t i = 0; i < mFormatCount; ++i)
    {
        const FormatEntry& e = mFormats[i];
        // With inCh 0, a stored 48000, 0/16 in, 2/24 out also answers a question for 0/24 in, 2/24
        // out.
        if (uint32_t (e.rate) == rate && uint32_t (e.inChannels) == inCh && uint32_t (e.outChannels) == outCh &&
            (inCh == 0 || uint32_t (e.inWidth) == inW) && (outCh == 0 || uint32_t (e.outWidth) == outW))
            return true;
    }
    return false;
}

// Appends one format and answers true only if it was added; a full table, a format with no
// channels at all, a duplicate and one over a limit are refused without a change. The limits are
// in bytes per millisecond, for each direction and for both together, and 0 switches a limit off.
bool QVDevice::addFormat (uint32_t rate, uint32_t inCh, uint32_t inW, uint32_t outCh, uint32_t outW, uint32_t directionLimit,
                          uint32_t totalLimit)
{
    if (mFormatCount >= kMaxFormats)
        return false;
    // An empty direction given without a width is stored as 16 bits, so its entry does not carry a
    // width of 0.
    if (inCh == 0 && inW == 0)
        inW = 16;
    if (outCh == 0 && outW == 0)
        outW = 16;
    if ((inCh == 0 && outCh == 0) || hasFormat (rate, inCh, inW, outCh, outW))
        return false;
    // Bytes per millisecond, rounded down: 48000 Hz with 2 channels of 3 bytes makes 288, while
    // 44100 Hz makes 264 and not 264.6. The product is taken before the division, since rate /
    // 1000 would already lose the last 100 of 44100.
    uint32_t in = rate * inCh * bytesPerSampleForBits (inW) / 1000;
    uint32_t out = rate * outCh * bytesPerSampleForBits (outW) / 1000;
    const UsbDeviceId id = identity();
    // A fixed extra per direction is counted on top of the samples, also for a direction without
    // channels. On a generation 1 device a format without output therefore still adds 104 to the
    // total.
    if (id.isTandemlink1Device())
    {
        in += 6;
        out += 104;
    }
    else if (id.isTandemlink2Device())
    {
        in += 32;
        out += 32;
    }
    if (directionLimit && (in > directionLimit || out > directionLimit))
        return false;
    if (totalLimit && in + out > totalLimit)
        return false;
    mFormats[mFormatCount++] = { int32_t (rate), int32_t (inCh), int32_t (inW), int32_t (outCh), int32_t (outW) };
    return true;
}

// Adds formats for the device kinds tested here; for other devices the table stays as it was.
// mFormatCount is not reset, and a repeated run adds no duplicates because addFormat refuses them.
// The result is that of deviceData, not a count of the formats added.
bool QVDevice::buildFormatTable()
{
    const UsbDeviceId id = identity();
    static const uint32_t kMirrorRates[4] = { 44100, 48000, 88200, 96000 };
    if (id.is (UsbDeviceGroups::kMirrorOutIf))
    {
        if (isUsb2Device())
        {
            for (uint32_t rate : kMirrorRates)
                addFormat (rate, 16, 24, 8, 24, 0, 0);
            for (uint32_t rate : kMirrorRates)
                addFormat (rate, 18, 24, 8, 24, 0, 0);
        }
        else
        {
            addFormat (44100, 2, 24, 2, 24, 1023, 1023);
            addFormat (48000, 2, 24, 2, 24, 1023, 1023);
        }
    }
    if (id.isTandemlink1Device())
    {
        // Tries the whole grid and leaves the choice to addFormat. With 3-byte samples, 8 channels
        // at 24 bits are 1152 bytes and fail the 1023 limit; 6 in at 24 bits (864 + 6) with 2 out
        // at 16 bits (192 + 104) reach 1166 and fail the 1068 total. The width loops repeat
        // formats that have an empty direction, and those repeats are dropped as duplicates.
        for (uint32_t in = 0; in <= 8; in += 2)
            for (uint32_t out = 0; out <= 8; out += 2)
                for (uint32_t inW = 16; inW <= 24; inW += 8)
                    for (uint32_t outW = 16; outW <= 24; outW += 8)
                        addFormat (48000, in, inW, out, outW, 1023, 1068);
    }
    if (id.isTandemlink2Device())
    {
        // Here the descriptors decide: a channel count enters the table only if its interface has
        // a matching 32-bit alternate. Without configuration 0 or one of the interfaces,
        // alternateFor answers null and that direction is left with 0 channels.
        QVConfigurationDescriptor* c = configurationAt (0);
        QVInterfaceDescriptor* inIf = c ? c->findInterface (1) : nullptr;
        QVInterfaceDescriptor* outIf = c ? c->findInterface (2) : nullptr;
        m_pcInInterface = inIf;
        m_pcOutInterface = outIf;
        // Counting upwards matters: while the table has room, the last entry added has the most
        // input channels and, for those, the most outputs, and findInterfacesInConfig starts its
        // search from the last entry.
        for (uint32_t in = 0; in <= 32; in += 2)
            for (uint32_t out = 0; out <= 32; out += 2)
            {
                bool inOk = in == 0 || alternateFor (inIf, 48000, in, 32, false);
                bool outOk = out == 0 || alternateFor (outIf, 48000, out, 32, false);
                if (inOk && outOk)
                    addFormat (48000, in, 32, out, 32, 0, 0);
            }
    }
    setVendorProductNames (mDeviceStrings[0], kDeviceStringBytes, mDeviceStrings[1], kDeviceStringBytes, id.idVendor, id.idProduct);
    return deviceData (true) != nullptr;
}

// Interface search -----------------------------------------------------------------------------------

bool QVDevice::tryFindInterfaces (QVInterfaceDescriptor* inIf, QVInterfaceDescriptor* outIf, SearchFormat& f, bool usesFloat32,
                                  QVInterfaceDescriptor** foundIn, QVInterfaceDescriptor** foundOut)
{
    *foundIn = *foundOut = nullptr;
    // f goes in as the wish and comes out as the format that was found, which may have another
    // rate, width or channel count. After a failure it holds the last combination tried, so the
    // caller sets counts and widths again before a new search.
    const UsbDeviceId id = identity();
    // The alternate is chosen by number from the format and not by its descriptors. A format
    // outside the table falls through to the general search below.
    if (id.isTandemlink1Device() && hasFormat (f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes))
    {
        DbgPrint ("QVDevice::tryFindInterfaces valid for Zandorix Tandemlink(1)\n");
        uint32_t a = gen1Alternate (f.inChannels, f.inRes);
        if (inIf && a)
            *foundIn = inIf->findAlternate (a);
        a = gen1Alternate (f.outChannels, f.outRes);
        if (outIf && a)
            *foundOut = outIf->findAlternate (a);
        return true;
    }
    // All or nothing for this device kind: no other format is tried, and one missing direction
    // clears the other too, so the caller does not get half a pair.
    if (id.isTandemlink2Device())
    {
        if (!hasFormat (f.rate, f.inChannels, f.inRes, f.outChannels, f.outRes))
            return false;
        *foundIn = alternateFor (inIf, f.rate, f.inChannels, f.inRes, false);
        *foundOut = alternateFor (outIf, f.rate, f.outChannels, f.outRes, false);
        if (!*foundIn || !*foundOut)
        {
            *foundIn = *foundOut = nullptr;
            return false;
        }
        return true;
    }

    // The field recorder may offer float samples in one direction only.
    const bool recorder = isFieldRecorder();
    const bool inFloat = usesFloat32 && (!recorder || mFieldRecorder.input.isFloat != 0);
    const bool outFloat = usesFloat32 && (!recorder || mFieldRecorder.output.isFloat != 0);
    static const uint32_t kRates[5] = { 44100, 48000, 32000, 88200, 96000 };
    const uint32_t askedIn = f.inChannels, askedOut = f.outChannels;
    int attempt = 0;
    int rateIndex = 0;
    // Tries the asked format first, then 44100 Hz stereo at 16 bits, then the asked channel counts
    // at 44100 Hz through 16, 20, 24 and 32 bits, and repeats these four widths for each further
    // rate in kRates. A search that finds nothing thus makes 1 + 1 + 5 x 4 = 22 tries before it
    // answers false.
    for (;;)
    {
        DbgPrint ("seek alternate interfaces...Freq:%d inC:%d outC:%d inRes:%d outRes:%d bUsesFloat32:%d\n", int (f.rate),
                  int (f.inChannels), int (f.outChannels), int (f.inRes), int (f.outRes), usesFloat32 ? 1 : 0);
        QVInterfaceDescriptor* in = inIf && f.inChannels ? alternateFor (inIf, f.rate, f.inChannels, f.inRes, inFloat) : nullptr;
        QVInterfaceDescriptor* out = outIf && f.outChannels ? alternateFor (outIf, f.rate, f.outChannels, f.outRes, outFloat) : nullptr;
        DbgPrint ("...m_pcInInterface:%p iInChannels:%d iInResolution:%d pcFoundIn:%p\n", static_cast<void*> (inIf), int (f.inChannels),
                  int (f.inRes), static_cast<void*> (in));
        DbgPrint ("...m_pcOutInterface:%p iOutChannels:%d iOutResolution:%d pcFoundOut:%p\n", static_cast<void*> (outIf),
                  int (f.outChannels), int (f.outRes), static_cast<void*> (out));
        // A direction without an interface or without channels has nothing to find and does not
        // hold the search up. With no interface on either side the first try succeeds with two
        // null results.
        bool inOk = !inIf || !f.inChannels || in;
        bool outOk = !outIf || !f.outChannels || out;
        if (inOk && outOk)
        {
            *foundIn = in;
            *foundOut = out;
            break;
        }
        ++attempt;
        if (attempt == 1)
        {
            f.rate = 44100;
            f.inChannels = f.outChannels = 2;
            f.inRes = f.outRes = 16;
            rateIndex = 0;
            continue;
        }
        if (attempt == 2)
        {
            f.inChannels = askedIn;
            f.outChannels = askedOut;
            f.inRes = f.outRes = 16;
            continue;
        }
        // Climb the resolution, then the rate.
        uint32_t next = f.inRes == 16 ? 20 : f.inRes == 20 ? 24 : f.inRes == 24 ? 32 : 0;
        if (next)
        {
            f.inRes = f.outRes = next;
            continue;
        }
        if (++rateIndex >= 5)
            return false;
        f.rate = kRates[rateIndex];
        f.inRes = f.outRes = 16;
    }
    // A direction that passed for lack of an interface is reported as empty, so the format the
    // caller stores claims no channels there.
    if (!inIf && f.inChannels)
    {
        f.inChannels = 0;
        f.inRes = 0;
    }
    if (!outIf && f.outChannels)
    {
        f.outChannels = 0;
        f.outRes = 0;
    }
    return true;
}

// Picks the configuration, the vendor, control and status interfaces and the audio alternates, and
// writes the format it ended with back to the settings. It answers false only for a device being
// removed, a field recorder without a second configuration, or no usable configuration; a search
// that finds no alternate still ends in true, so callers have to look at the interface pointers as
// well.
bool QVDevice::findInterfacesInConfig()
{
    if (mpKernelDevice && (mpKernelDevice->surpriseRemoved() || mpKernelDevice->removing()))
    {
        DbgPrint ("QVDevice::findInterfacesInConfig leave device removal in progress\n");
        return false;
    }
    const UsbDeviceId id = identity();
    StreamFormat& format = m_cSettings.mDeviceSettings.channels;
    const bool gen1 = id.isTandemlink1Device(), gen2 = id.isTandemlink2Device();
    const bool recorder = isFieldRecorder();
    if (gen1)
    {
        DbgPrint ("VENDOR_ZANDORIX -  use config #1\n");
        format.uConfiguration = 1;
    }
    else if (recorder)
    {
        DbgPrint ("FieldRecorder %04X -  use config #1\n", unsigned (id.idProduct));
        format.uConfiguration = 1;
        if (mConfigurations.count() < 2)
        {
            DbgPrint ("QVDevice::findInterfacesInConfig ERROR: FieldRecorder without config #1 (configurations:%d)\n",
                      int (mConfigurations.count()));
            return false;
        }
    }
    // uConfiguration is an index into the list, so with a single configuration an index of 1 falls
    // back to 0, and the setting is corrected to match.
    QVConfigurationDescriptor* c =
        mConfigurations.count() > int32_t (format.uConfiguration) ? configurationAt (format.uConfiguration) : nullptr;
    if (!c)
    {
        c = configurationAt (0);
        if (!c || (c == mBuiltinConfiguration && mConfigurations.count() == 0))
            return false;
        format.uConfiguration = 0;
        DbgPrint ("changed channels.uConfiguration to:%d\n", 0);
    }

    // Vendor (MIDI), control and status interfaces.
    const bool highSpeed = isUsb2Device();
    const bool bulkDevice = id.usesHighSpeedInterruptAudio (highSpeed ? 1 : 0) != 0;
    mVendorInterface = gen1 || gen2 ? c->findInterface (3) : c->findMidiStreamingInterface();
    // These devices use the interface numbered just below the MIDI one. Interface 0 has none below
    // it, and without this test the unsigned subtraction would wrap; the null then leads on to the
    // vendor-specific search.
    if (mVendorInterface && id.isIn (G::kComboIfADevices))
        mVendorInterface = mVendorInterface->interfaceNumber() > 0 ? c->findInterface (mVendorInterface->interfaceNumber() - 1u) : nullptr;
    if (!mVendorInterface)
        mVendorInterface = c->findVendorSpecificInterface();
    if (!mVendorInterface && (bulkDevice || carriesControlOnInterfaceZero (id)))
    {
        QVInterfaceDescriptor* zero = c->findInterface (0);
        mVendorInterface = zero ? zero->findAlternate (1) : nullptr;
    }
    DbgPrint (mVendorInterface ? "Found Vendor(MIDI) interface\n" : "NO Vendor(MIDI) interface\n");
    mControlInterface = c->findAudioControlInterface();
    if (mControlInterface && mControlInterface->clockSourceId())
        m_cSettings.mQuirks.clockSourceId = mControlInterface->clockSourceId();
    mStatusInterface = c->findHidInterface();

    // Audio interfaces; later rules override earlier ones.
    QVInterfaceDescriptor* inIf = nullptr;
    QVInterfaceDescriptor* outIf = nullptr;
    if (id.isIn (G::kComboIfADevices) && format.inChannels == 4)
        inIf = c->findInterface (10);
    if (bulkDevice || id.usesHighSpeedInterfacePair (highSpeed ? 1 : 0))
    {
        outIf = c->findInterface (0);
        inIf = c->findInterface (1);
    }
    if (gen1)
    {
        DbgPrint ("assign interfaces for Zandorix Tandemlink(1) enabled devices\n");
        inIf = c->findInterface (0);
        outIf = c->findInterface (1);
    }
    else if (gen2)
    {
        inIf = c->findInterface (1);
        outIf = c->findInterface (2);
    }
    // Placed last among the fixed assignments so that it wins over the pairs taken above; input is
    // on 2 and output on 1 here, the other way round from generation 2.
    if (id.isKvb20IntDeviceA() || id.isKvb20IntDeviceB() || id.isKvb20IntOnlyDevice())
    {
        if (!id.isKvb20IntOnlyDevice())
            DbgPrint ("assign interfaces for KVB 2.0 (int) devices\n");
        inIf = c->findInterface (2);
        outIf = c->findInterface (1);
    }
    // The general search fills just the sides still empty, including one where a fixed interface
    // number was not present.
    if (!inIf)
        inIf = c->findIsocInInterface();
    if (!outIf)
        outIf = c->findIsocOutInterface();

    // Working values.
    SearchFormat f { format.rate, format.inChannels, format.outChannels, format.inRes, format.outRes };
    if (gen1 || gen2)
        f.rate = 48000;
    if (gen2 && mFormatCount)
    {
        const FormatEntry& last = mFormats[mFormatCount - 1];
        f = { uint32_t (last.rate), uint32_t (last.inChannels), uint32_t (last.outChannels), uint32_t (last.inWidth),
              uint32_t (last.outWidth) };
    }
    const DeviceTableRow* row = nullptr;
    for (const DeviceTableRow& r : kDeviceTable)
        if (id.is (r.id))
        {
            row = &r;
            break;
        }
    // The chip-family groups: set rows of their own.
    static constexpr DeviceTableRow kQuadRow { {}, R::kSet, false, 4, 4, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 };
    static constexpr DeviceTableRow kStereoRow { {}, R::kSet, false, 2, 2, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0 };
    // A device with a row in kDeviceTable keeps it; the group rows serve only those without one.
    if (!row && id.isIn (G::kKvb20QuadDevices))
        row = &kQuadRow;
    else if (!row && id.isIn (G::kKvb20StereoDevices))
        row = &kStereoRow;
    if (row && row->kind == DeviceTableRow::kDefault && (highSpeed || row->alsoFullSpeed))
    {
        if (f.inChannels == 0)
            f.inChannels = format.inChannels = row->in;
        if (f.outChannels == 0)
            f.outChannels = format.outChannels = row->out;
    }
    else if (row && row->kind == DeviceTableRow::kSet)
    {
        // Only rows with a full-speed pair switch: kPhonoIf gives 6 in and 4 out at high speed but
        // 2 and 2 at full speed, while kMixerIfH, whose pair is 0/0, stays at 2 and 2.
        bool full = !highSpeed && (row->fsIn || row->fsOut);
        f.inChannels = format.inChannels = full ? row->fsIn : row->in;
        f.outChannels = format.outChannels = full ? row->fsOut : row->out;
        f.inRes = f.outRes = format.inRes = format.outRes = row->width;
        if (row->rate)
            f.rate = format.rate = row->rate;
    }
    if (recorder)
    {
        // Overrides what a table row set. Counts and widths that are zero or negative become 0
        // before the unsigned conversion, which would otherwise turn -1 into a huge number; a rate
        // of zero or less keeps the present one.
        const FieldRecorderFormat& r = mFieldRecorder;
        f.inChannels = format.inChannels = uint32_t (r.input.channels > 0 ? r.input.channels : 0);
        f.outChannels = format.outChannels = uint32_t (r.output.channels > 0 ? r.output.channels : 0);
        f.inRes = format.inRes = uint32_t (r.input.bits > 0 ? r.input.bits : 0);
        f.outRes = format.outRes = uint32_t (r.output.bits > 0 ? r.output.bits : 0);
        if (r.rate > 0)
            f.rate = format.rate = uint32_t (r.rate);
        if (isFieldRecorderFloatMode())
            DbgPrint ("FieldRecorder float format in:%d/%d out:%d/%d\n", int (f.inChannels), int (f.inRes), int (f.outChannels),
                      int (f.outRes));
    }
    if (m_cSettings.mQuirks.maxInputChannels > 0 || m_cSettings.mQuirks.maxOutputChannels > 0)
    {
        // One maximum above 0 is enough to replace both counts, so 8 in and 0 out asks for input
        // alone. These values go to f only; the settings take over the outcome after the search.
        f.inRes = f.outRes = 24;
        f.inChannels = uint32_t (m_cSettings.mQuirks.maxInputChannels);
        f.outChannels = uint32_t (m_cSettings.mQuirks.maxOutputChannels);
    }

    const bool useFloat = isFieldRecorderFloatMode();
    if (useFloat)
        DbgPrint ("QVDevice::findInterfacesInConfig using float format\n");
    DbgPrint ("tryFindInterfaces fr:%d in:%d/%d out:%d/%d\n", int (f.rate), int (f.inChannels), int (f.inRes), int (f.outChannels),
              int (f.outRes));
    QVInterfaceDescriptor* foundIn = nullptr;
    QVInterfaceDescriptor* foundOut = nullptr;
    bool found = tryFindInterfaces (inIf, outIf, f, useFloat, &foundIn, &foundOut);
    DbgPrint ("tryFindInterfaces(%d) fr:%d in:%d/%d out:%d/%d\n", found ? 1 : 0, int (f.rate), int (f.inChannels), int (f.inRes),
              int (f.outChannels), int (f.outRes));
    if (!found && row && row->fallbackWidth)
    {
        // The failed search has changed f, so counts and widths are set afresh. With a
        // fallbackRate of 0 the rate is the one that search left behind.
        f.rate = row->fallbackRate ? row->fallbackRate : f.rate;
        f.inChannels = row->fallbackIn;
        f.outChannels = row->fallbackOut;
        f.inRes = f.outRes = row->fallbackWidth;
        found = tryFindInterfaces (inIf, outIf, f, useFloat, &foundIn, &foundOut);
    }
    if (!found)
    {
        uint32_t maxIn = row && (row->maxIn || row->maxOut) ? row->maxIn : 8;
        uint32_t maxOut = row && (row->maxIn || row->maxOut) ? row->maxOut : 8;
        // Goes down in steps of two, outputs first. From 2/4 the pairs are 2/4, 2/2, 2/0, 0/4 and
        // 0/2, and each one runs the whole of tryFindInterfaces. The counters are signed so that
        // stepping below 0 ends the loops.
        for (int32_t in = int32_t (maxIn); in >= 0 && !found; in -= 2)
            for (int32_t out = int32_t (maxOut); out >= 0 && !found; out -= 2)
            {
                if (in == 0 && out == 0)
                    continue;
                f = { 44100, uint32_t (in), uint32_t (out), 16, 16 };
                found = tryFindInterfaces (inIf, outIf, f, useFloat, &foundIn, &foundOut);
            }
        if (!found)
            foundIn = foundOut = nullptr;
    }
    format.inChannels = f.inChannels;
    format.outChannels = f.outChannels;
    format.inRes = f.inRes;
    format.outRes = f.outRes;
    format.rate = f.rate;

    if (id.is (kR41) || id.is (kR42) || id.is (G::kZeroDigitalIf))
    {
        // Has to follow the search, whose input result it replaces. A missing interface 1 leaves
        // the input null.
        QVInterfaceDescriptor* one = c->findInterface (1);
        foundIn = one ? one->findAlternate (1) : nullptr;
    }
    if (gen1 || gen2)
    {
        // An empty direction still gets an alternate, number 1, the same one gen1Alternate names
        // for 0 channels.
        if (format.inChannels == 0 && !foundIn && inIf)
            foundIn = inIf->findAlternate (1);
        if (format.outChannels == 0 && !foundOut && outIf)
            foundOut = outIf->findAlternate (1);
    }
    m_pcInInterface = foundIn;
    m_pcOutInterface = foundOut;
    // Comes after the vendor interface rules, so these devices end up without one whatever was
    // found above.
    if (id.is (kR44) || id.is (kR1) || id.is (kR2) || (id.isKvbDevice() && !id.hasAjBulkChannel() && !usesAjRegularMidiInterface()))
        mVendorInterface = nullptr;
    return true;
}

// Lets the users of the endpoints go first and clears the pipe pointers afterwards, so that none
// of them is still set up when its pointer is dropped. The pointers are only set to null; this
// method itself deletes no pipe.
void QVDevice::clearPipes()
{
    mAsyncPort.clearEndpoints();
    mInterruptIn.onUnconfigure();
    mInterruptOut.onUnconfigure();
    mAj.term();
    m_pcInPipeIsoc = m_pcOutPipe = mBulkInPipe = m_pcBulkOutPipe = nullptr;
    mFeedbackPipe = m_pcOutPipeKeepAlive = mInterruptAudioInPipe = mInterruptAudioOutPipe = nullptr;
}
