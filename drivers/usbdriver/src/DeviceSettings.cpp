#include "DeviceSettings.h"

#include "usbdriver/DeviceGroups.h"

#include "zqcore/core.h"
#include "zqcore/corestring.h"
#include "zqcore/keregistry.h"

namespace
{

namespace L = DeviceControlsLayout;

bool atPassiveLevel() { return KeGetCurrentIrql() == PASSIVE_LEVEL; }

// Appends n in decimal without leading zeros.
void appendDecimal (char16_t* dst, uint32_t n)
{
    char16_t digits[12];
    int count = 0;
    do
    {
        digits[count++] = char16_t (u'0' + n % 10);
        n /= 10;
    } while (n);
    uint64_t end = Core::strLen16 (dst);
    while (count)
        dst[end++] = digits[--count];
    dst[end] = 0;
}

// Appends the low `digits` nibbles of value as upper-case hexadecimal, most significant first.
void appendHex (char16_t* dst, uint64_t value, int digits)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    uint64_t end = Core::strLen16 (dst);
    for (int i = digits - 1; i >= 0; --i)
        dst[end++] = kHex[(value >> (4 * i)) & 15];
    dst[end] = 0;
}

// A value name made of a prefix, a number and an optional suffix and second number.
struct ValueName
{
    char16_t text[48];

    explicit ValueName (const char16_t* prefix) { Core::stringCopy16 (text, prefix, 48); }
    ValueName (const char16_t* prefix, uint32_t n) : ValueName (prefix) { appendDecimal (text, n); }
    ValueName& add (const char16_t* part)
    {
        Core::stringAppend16 (text, part);
        return *this;
    }
    ValueName& add (uint32_t n)
    {
        appendDecimal (text, n);
        return *this;
    }
    operator PCWSTR() const { return text; }
};

uint32_t readU32 (const uint8_t* record, uint32_t offset)
{
    uint32_t v;
    Core::memCopy (&v, record + offset, sizeof v);
    return v;
}

void writeU32 (uint8_t* record, uint32_t offset, uint32_t v) { Core::memCopy (record + offset, &v, sizeof v); }

const char16_t* const kControlPrefixes[3] = { u"Out", u"In", u"Monitor" };
const uint32_t kControlBlocks[3] = { L::kOutChannels, L::kInChannels, L::kMonitorChannels };

} // namespace

DeviceSettings::DeviceSettings()
{
    mOpened = false;
    mIdentity.set (0, 0, 0);
    mQuirks.init (0, 0, 0);
    setDefaults();
    Core::memZero (mDeviceControls, sizeof mDeviceControls);
    Core::memZero (mParametersKey, sizeof mParametersKey);
    Core::memZero (mProductKey, sizeof mProductKey);
    Core::memZero (mInstanceKey, sizeof mInstanceKey);
    mSystemAudioDeviceUid = 0;
    mIsSystemAudioDevice = true;
}

void DeviceSettings::open (const DeviceDescriptorRecord& descriptor, PCWSTR servicePath, uint64_t uid, const char* friendlyName)
{
    mQuirks.init (descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice);
    mIdentity.set (descriptor.idVendor, descriptor.idProduct, descriptor.bcdDevice);
    setDefaults();
    Core::memZero (mDeviceControls, sizeof mDeviceControls);

    if (!mOpened && servicePath)
    {
        mOpened = true;
        // The service path, the separators and the 4 + 4 + 16 digits stay well inside 260 characters
        // for the service key; a longer path is cut rather than overrun.
        Core::stringCopy16 (mParametersKey, servicePath, kPathChars - 40);
        Core::stringAppend16 (mParametersKey, u"\\Parameters");
        Core::stringCopy16 (mProductKey, mParametersKey, kPathChars);
        Core::stringAppend16 (mProductKey, u"_");
        appendHex (mProductKey, descriptor.idVendor, 4);
        Core::stringAppend16 (mProductKey, u"_");
        appendHex (mProductKey, descriptor.idProduct, 4);
        Core::stringCopy16 (mInstanceKey, mProductKey, kPathChars);
        Core::stringAppend16 (mInstanceKey, u"_");
        appendHex (mInstanceKey, uid, 16);

        registrySetLong (mProductKey, u"Check", 0);
        registrySetLong (mInstanceKey, u"Check", 0);
        mSystemAudioDeviceUid = registryGetQWord (mProductKey, u"SystemAudioDevice", 0);
        if (mSystemAudioDeviceUid == 0)
        {
            registrySetQuad (mProductKey, u"SystemAudioDevice", int64_t (uid));
            mSystemAudioDeviceUid = registryGetQWord (mProductKey, u"SystemAudioDevice", 0);
        }
        mIsSystemAudioDevice = uid == mSystemAudioDeviceUid;
    }
    setFriendlyName (friendlyName);
}

bool DeviceSettings::setFriendlyName (const char* name)
{
    if (!mOpened || !name || Core::strLen (name) > kMaxFriendlyName)
        return false;
    return registrySetString (mInstanceKey, u"UserFriendlyName", name);
}

void DeviceSettings::load (uint32_t* routingIn, uint32_t* routingOut)
{
    if (!atPassiveLevel() || !mOpened)
        return;

    PerformanceMode& mode = mDeviceSettings.mPerformanceMode;
    mode.setLength (uint32_t (registryGetLong (mParametersKey, u"PerformanceMode_USB_LEN", int32_t (PerformanceMode::kDefaultLength))));
    mode.setCount (uint32_t (registryGetLong (mParametersKey, u"PerformanceMode_USB_NUM", int32_t (PerformanceMode::kDefaultCount))));
    DefaultBufferSize size;
    size.set (uint32_t (registryGetLong (mParametersKey, u"DefBufferSize", int32_t (DefaultBufferSize::kDefault))),
              registryGetLong (mParametersKey, u"DefBufferSize_Force", 0) != 0);
    mDeviceSettings.setDefaultBufferSize (size);

    // Product key: nothing stored beyond "Check" and "SystemAudioDevice".

    StreamFormat defaults;
    defaults.rate = 44100;
    defaults.inChannels = 2;
    defaults.outChannels = 2;
    defaults.inRes = defaults.outRes = 16;
    defaults.uConfiguration = 0;
    if (mIdentity.isTandemlink1Device())
    {
        defaults.rate = 48000;
        defaults.outChannels = 0;
    }
    else if (mIdentity.isTandemlink2Device())
    {
        defaults.rate = 48000;
        defaults.inRes = defaults.outRes = 32;
    }
    StreamFormat& f = mDeviceSettings.channels;
    f.rate = uint32_t (registryGetLong (mInstanceKey, u"Frequency", int32_t (defaults.rate)));
    f.outChannels = uint32_t (registryGetLong (mInstanceKey, u"OutChannels", int32_t (defaults.outChannels)));
    f.inChannels = uint32_t (registryGetLong (mInstanceKey, u"InChannels", int32_t (defaults.inChannels)));
    f.outRes = uint32_t (registryGetLong (mInstanceKey, u"OutResolution", int32_t (defaults.outRes)));
    f.inRes = uint32_t (registryGetLong (mInstanceKey, u"InResolution", int32_t (defaults.inRes)));
    f.uConfiguration = uint32_t (registryGetLong (mInstanceKey, u"Configuration", int32_t (defaults.uConfiguration)));
    // The level arrays and the capture ring hold at most 32 channels per direction.
    if (f.inChannels > kMaxStreamChannels)
    {
        DbgPrint ("WARNING DeviceSettings::load InChannels:%u out of range, default:%u\n", f.inChannels, defaults.inChannels);
        f.inChannels = defaults.inChannels;
    }
    if (f.outChannels > kMaxStreamChannels)
    {
        DbgPrint ("WARNING DeviceSettings::load OutChannels:%u out of range, default:%u\n", f.outChannels, defaults.outChannels);
        f.outChannels = defaults.outChannels;
    }
    mStreamingMode = registryGetLong (mInstanceKey, u"StreamingMode", 2);

    if (mIdentity.isKvbDevice())
        loadOptions();
    if (mIdentity.isTandemlinkDevice())
    {
        for (uint32_t i = 0; i < kChannelMapSlots; ++i)
        {
            uint32_t inDefault = i < 2 ? 160 + i : kChannelMapEmpty;
            uint32_t outDefault = i < 2 ? 32 + i : kChannelMapEmpty;
            mMaps.input[i] = uint32_t (registryGetLong (mInstanceKey, ValueName (u"InputMap_", i), int32_t (inDefault)));
            mMaps.output[i] = uint32_t (registryGetLong (mInstanceKey, ValueName (u"OutputMap_", i), int32_t (outDefault)));
        }
    }
    updateChannelSelections();
    for (uint32_t n = 0; n < 32; ++n)
    {
        if (routingIn)
            routingIn[n] = uint32_t (registryGetLong (mInstanceKey, ValueName (u"ROUTING_IN_", n), int32_t (n)));
        if (routingOut)
            routingOut[n] = uint32_t (registryGetLong (mInstanceKey, ValueName (u"ROUTING_OUT_", n), int32_t (n)));
    }
    validate();
}

void DeviceSettings::loadOptions()
{
    DeviceOptions& o = mDeviceSettings.options;
    o.setClockSource (uint32_t (registryGetLong (mInstanceKey, u"ClockSource", 0)));
    o.usb1Mode = uint32_t (registryGetLong (mInstanceKey, u"USB1Mode", 0));
    o.digitalOutMode = uint32_t (registryGetLong (mInstanceKey, u"DigitalOutMode", 0));
    o.digitalOutSelector = uint32_t (registryGetLong (mInstanceKey, u"DigitalOutSelector", 0));
    o.mixerIfEWValue = uint16_t (registryGetLong (mInstanceKey, u"MIXERIFE_WVALUE", 0));
    o.mixerIfEWIndex = uint16_t (registryGetLong (mInstanceKey, u"MIXERIFE_WINDEX", 12));
}

void DeviceSettings::saveOptions()
{
    const DeviceOptions& o = mDeviceSettings.options;
    registrySetLong (mInstanceKey, u"ClockSource", int32_t (o.clockSource));
    registrySetLong (mInstanceKey, u"USB1Mode", int32_t (o.usb1Mode));
    registrySetLong (mInstanceKey, u"DigitalOutMode", int32_t (o.digitalOutMode));
    registrySetLong (mInstanceKey, u"DigitalOutSelector", int32_t (o.digitalOutSelector));
    registrySetLong (mInstanceKey, u"MIXERIFE_WVALUE", o.mixerIfEWValue);
    registrySetLong (mInstanceKey, u"MIXERIFE_WINDEX", o.mixerIfEWIndex);
}

void DeviceSettings::validate()
{
    StreamFormat& f = mDeviceSettings.channels;
    if (mQuirks.identity().is (UsbDeviceGroups::kForcedFormatIf))
    {
        f.rate = 44100;
        f.inChannels = f.outChannels = 2;
        f.inRes = f.outRes = 24;
    }
    mDeviceSettings.clamp();
    DeviceOptions& o = mDeviceSettings.options;
    if (o.usb1Mode > 1)
        o.usb1Mode = 0;
    if (o.digitalOutMode > 1)
        o.digitalOutMode = 0;
    if (o.clockSource > 1)
        o.clockSource = 0;
    if (mQuirks.noClockSelection)
    {
        o.clockSource = 0;
        o.usb1Mode = 0;
    }
    if (mStreamingMode > 2)
        mStreamingMode = 2;
    else if (mStreamingMode <= 0)
        mStreamingMode = 1;
}

void DeviceSettings::save (const uint32_t* routingIn, const uint32_t* routingOut)
{
    if (!atPassiveLevel() || !mOpened)
        return;
    validate();

    const PerformanceMode& mode = mDeviceSettings.mPerformanceMode;
    registrySetLong (mParametersKey, u"PerformanceMode_USB_LEN", int32_t (mode.length()));
    registrySetLong (mParametersKey, u"PerformanceMode_USB_NUM", int32_t (mode.count()));
    registrySetLong (mParametersKey, u"DefBufferSize", int32_t (mDeviceSettings.mDefaultBufferSize.size()));
    registrySetLong (mParametersKey, u"DefBufferSize_Force", mDeviceSettings.mDefaultBufferSize.force() ? 1 : 0);

    const StreamFormat& f = mDeviceSettings.channels;
    registrySetLong (mInstanceKey, u"Frequency", int32_t (f.rate));
    registrySetLong (mInstanceKey, u"InChannels", int32_t (f.inChannels));
    registrySetLong (mInstanceKey, u"InResolution", int32_t (f.inRes));
    registrySetLong (mInstanceKey, u"OutChannels", int32_t (f.outChannels));
    registrySetLong (mInstanceKey, u"OutResolution", int32_t (f.outRes));
    registrySetLong (mInstanceKey, u"Configuration", int32_t (f.uConfiguration));
    if (mIdentity.isKvbDevice())
        saveOptions();
    registrySetLong (mInstanceKey, u"StreamingMode", mStreamingMode);
    bool maker = mIdentity.isTandemlinkDevice();
    if (maker)
    {
        for (uint32_t i = 0; i < kChannelMapSlots; ++i)
            registrySetLong (mInstanceKey, ValueName (u"InputMap_", i), int32_t (mMaps.input[i]));
        for (uint32_t i = 0; i < kChannelMapSlots; ++i)
            registrySetLong (mInstanceKey, ValueName (u"OutputMap_", i), int32_t (mMaps.output[i]));
    }
    updateChannelSelections();
    if (maker)
        return;
    for (uint32_t n = 0; n < 32; ++n)
    {
        if (routingIn)
            registrySetLong (mInstanceKey, ValueName (u"ROUTING_IN_", n), int32_t (routingIn[n]));
        if (routingOut)
            registrySetLong (mInstanceKey, ValueName (u"ROUTING_OUT_", n), int32_t (routingOut[n]));
    }
}

void DeviceSettings::loadControls (uint8_t* record)
{
    if (!atPassiveLevel() || !mOpened)
        return;
    if (!record)
        record = mDeviceControls;
    char16_t key[kPathChars + 16];
    Core::stringCopy16 (key, mProductKey, kPathChars);
    Core::stringAppend16 (key, u"_Controls");

    writeU32 (record, L::kLoaded, 1);
    if (uint32_t (registryGetLong (key, u"Version", 0)) != kControlsVersion)
    {
        writeU32 (record, L::kLoaded, 0);
        return;
    }
    record[L::kOutSelection] = uint8_t (registryGetLong (key, u"OutSelection", 0));
    record[L::kInSelection] = uint8_t (registryGetLong (key, u"InSelection", 0));
    record[L::kSyncSelection] = uint8_t (registryGetLong (key, u"SyncSelection", 0));
    record[L::kMonitorSelection] = uint8_t (registryGetLong (key, u"MonitorSelection", 0));
    writeU32 (record, L::kInputMonitoringAsioControlled, uint32_t (registryGetLong (key, u"InputMonitoringASIOControlled", 0)));
    record[L::kInputMonitoringOn] = uint8_t (registryGetLong (key, u"InputMonitoringOn", 0));
    for (int p = 0; p < 3; ++p)
        for (uint32_t c = 0; c < 8; ++c)
        {
            uint8_t* block = record + kControlBlocks[p] + L::kChannelBlock * c;
            block[L::kMute] = registryGetLong (key, ValueName (kControlPrefixes[p], c).add (u"Mute"), 0) == 1 ? 1 : 0;
            writeU32 (block, L::kNotGang, uint32_t (registryGetLong (key, ValueName (kControlPrefixes[p], c).add (u"NotGang"), 0)));
            for (uint32_t v = 0; v < 8; ++v)
            {
                uint16_t volume = uint16_t (registryGetLong (key, ValueName (kControlPrefixes[p], c).add (u"Volume").add (v), 0));
                Core::memCopy (block + L::kVolume + 6 * v, &volume, sizeof volume);
            }
        }
    writeU32 (record, L::kRoutingAccess, uint32_t (registryGetLong (key, u"RoutingAccess", 0)));
}

void DeviceSettings::saveControls (const uint8_t* record)
{
    if (!atPassiveLevel() || !mOpened || mIdentity.isTandemlinkDevice())
        return;
    if (!record)
        record = mDeviceControls;
    char16_t key[kPathChars + 16];
    Core::stringCopy16 (key, mProductKey, kPathChars);
    Core::stringAppend16 (key, u"_Controls");

    registrySetLong (key, u"Version", int32_t (kControlsVersion));
    registrySetLong (key, u"OutSelection", record[L::kOutSelection]);
    registrySetLong (key, u"InSelection", record[L::kInSelection]);
    registrySetLong (key, u"SyncSelection", record[L::kSyncSelection]);
    registrySetLong (key, u"MonitorSelection", record[L::kMonitorSelection]);
    registrySetLong (key, u"InputMonitoringASIOControlled", int32_t (readU32 (record, L::kInputMonitoringAsioControlled)));
    registrySetLong (key, u"InputMonitoringOn", record[L::kInputMonitoringOn]);
    for (int p = 0; p < 3; ++p)
        for (uint32_t c = 0; c < 8; ++c)
        {
            const uint8_t* block = record + kControlBlocks[p] + L::kChannelBlock * c;
            registrySetLong (key, ValueName (kControlPrefixes[p], c).add (u"Mute"), block[L::kMute] == 1 ? 1 : 0);
            registrySetLong (key, ValueName (kControlPrefixes[p], c).add (u"NotGang"), int32_t (readU32 (block, L::kNotGang)));
            for (uint32_t v = 0; v < 8; ++v)
            {
                int16_t volume;
                Core::memCopy (&volume, block + L::kVolume + 6 * v, sizeof volume);
                registrySetLong (key, ValueName (kControlPrefixes[p], c).add (u"Volume").add (v), volume);
            }
        }
    registrySetLong (key, u"RoutingAccess", int32_t (readU32 (record, L::kRoutingAccess)));
}

void DeviceSettings::setDefaults()
{
    mDeviceSettings.reset();
    mDeviceSettings.channels.uConfiguration = 0;
    mStreamingMode = 2;
    for (uint32_t i = 0; i < kChannelMapSlots; ++i)
        mMaps.input[i] = mMaps.output[i] = kChannelMapEmpty;
    mMaps.input[0] = 160;
    mMaps.input[1] = 161;
    updateChannelSelections();
    validate();
}

void DeviceSettings::updateChannelSelections() { activeChannelsFromMaps (mMaps, mInputSelections, mOutputSelections, mIdentity); }
