/*
 * Runs DeviceSettings against a temporary registry and compares what it stores and reads back with
 * exact expected values. A typical test seeds values through the rig, calls open with a descriptor
 * and a UID, then load and save, and finally lists the resulting key with dump. The rig and dump
 * work on the same shared registry store, which is how a test sees what the driver code wrote.
 * open has to come first, because it builds the key names from the device's ids and UID.
 */
#include "DeviceSettings.h"
#include "UsbDriverRig.h"

#include "usbdriver/DeviceGroups.h"

#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The kernel-style spelling of the key that servicePath names relative to LocalMachine. The two
// have to stay in step, or dump would look under a different key from the one open fills.
const char16_t* const kService = u"\\REGISTRY\\Machine\\System\\CurrentControlSet\\SERVICES\\ZANDORIX_TANDEMLINK_USB";

// All eight bytes differ, so a swapped or dropped byte would show up in the key name and in the
// stored QWORD.
constexpr uint64_t kKorrimUid = 0x1A2B3C4D5E6F7081ull;
const UsbDeviceId kKorrim { VENDOR_ZANDORIX, 8, 3 };
const UsbDeviceId kGen2 { VENDOR_ZANDORIX, 10, 1 };
const UsbDeviceId kOther { 0x1234, 0x5678, 0x0100 };
const UsbDeviceId kChipFamily { VENDOR_DURNAVEL, 0x0301, 0x0100 };

// Fills just the three id fields; the rest of the descriptor stays zero.
DeviceDescriptorRecord descriptorOf (const UsbDeviceId& id)
{
    DeviceDescriptorRecord d {};
    d.idVendor = id.idVendor;
    d.idProduct = id.idProduct;
    d.bcdDevice = id.bcdDevice;
    return d;
}

std::string servicePath (const std::string& subKey) { return std::string (UsbDriverRig::kServiceKey) + "\\" + subKey; }

// The values of a key as "name=type:value" lines, in the order first written.
std::vector<std::string> dump (const std::string& subKey)
{
    std::vector<win32::RegistryValue> values;
    std::vector<std::string> lines;
    // Any failed read gives the single line "<missing>", which keeps an absent key apart from one
    // that exists but is empty.
    if (win32::RegistryStore::shared().values (win32::Hive::LocalMachine, servicePath (subKey), values) != win32::RegistryStore::Result::Ok)
        return { "<missing>" };
    for (const auto& v : values)
    {
        // Longer text is cut off by snprintf. The longest name stored here, 32 characters, takes
        // 34 with its "S:" prefix and fits.
        char text[64] = "";
        // The size is checked along with the type, so a malformed value ends up as "type N"
        // instead of being read past its end.
        if (v.type == win32::REG_DWORD && v.data.size() == 4)
        {
            uint32_t x;
            std::memcpy (&x, v.data.data(), 4);
            // Printed as signed, so a stored 0xFFFFFFF4 reads as "D:-12". Expected lines for
            // negative volumes depend on this.
            std::snprintf (text, sizeof text, "D:%d", int32_t (x));
        }
        else if (v.type == win32::REG_QWORD && v.data.size() == 8)
        {
            uint64_t x;
            std::memcpy (&x, v.data.data(), 8);
            std::snprintf (text, sizeof text, "Q:%016llX", static_cast<unsigned long long> (x));
        }
        else if (v.type == win32::REG_SZ)
        {
            // Strings are stored as UTF-16, low byte first. Zero pairs such as the terminator are
            // skipped and just the low byte is kept, so this is right for plain ASCII names only.
            std::string s;
            for (size_t i = 0; i + 1 < v.data.size(); i += 2)
                if (v.data[i] || v.data[i + 1])
                    s += char (v.data[i]);
            std::snprintf (text, sizeof text, "S:%s", s.c_str());
        }
        else
            std::snprintf (text, sizeof text, "type %u", unsigned (v.type));
        lines.push_back (v.name + "=" + text);
    }
    return lines;
}

// GoogleTest builds a new fixture for each test, so keys written by one test are not there in the
// next. Within a test, all DeviceSettings objects share the rig's registry.
class DeviceSettingsTest : public ::testing::Test
{
protected:
    UsbDriverRig rig; // a registry of its own in a temporary folder

    // With no name given, open stores no UserFriendlyName, and a new instance key then holds just
    // "Check".
    void open (DeviceSettings& s, const UsbDeviceId& id, uint64_t uid, const char* name = nullptr)
    {
        s.open (descriptorOf (id), kService, uid, name);
    }
    // Builds the expected instance key name: vendor, product and UID in zero-padded upper-case
    // hex, without the device revision. kOther with UID 5 gives
    // "Parameters_1234_5678_0000000000000005".
    static std::string instanceKey (const UsbDeviceId& id, uint64_t uid)
    {
        char text[64];
        std::snprintf (text, sizeof text, "Parameters_%04X_%04X_%016llX", id.idVendor, id.idProduct, static_cast<unsigned long long> (uid));
        return text;
    }
};

TEST_F (DeviceSettingsTest, OpenCreatesProductAndInstanceKeysAndClaimsSystemAudioDevice)
{
    DeviceSettings first;
    EXPECT_TRUE (first.mIsSystemAudioDevice); // until opened
    open (first, kKorrim, kKorrimUid, "Korrim");
    // The product key is shared by all units with the same vendor and product, so the claim is
    // stored there as the owner's UID. The friendly name belongs to one unit and goes into the
    // instance key.
    EXPECT_EQ (dump ("Parameters_1935_0008"), (std::vector<std::string> { "Check=D:0", "SystemAudioDevice=Q:1A2B3C4D5E6F7081" }));
    EXPECT_EQ (dump ("Parameters_1935_0008_1A2B3C4D5E6F7081"), (std::vector<std::string> { "Check=D:0", "UserFriendlyName=S:Korrim" }));
    EXPECT_TRUE (first.mIsSystemAudioDevice);

    // Same product, different UID: the claim already stored wins, and the second object learns the
    // owner's UID from it.
    DeviceSettings second;
    open (second, kKorrim, 0x0102030405060708ull);
    EXPECT_FALSE (second.mIsSystemAudioDevice);
    EXPECT_EQ (second.mSystemAudioDeviceUid, kKorrimUid);
    EXPECT_TRUE (rig.keyExists ("Parameters_1935_0008_0102030405060708"));

    // Without a UID: sixteen zeros, and 0 stays stored, so every such device is the system audio device.
    DeviceSettings noUid, noUid2;
    open (noUid, kOther, 0);
    open (noUid2, kOther, 0);
    EXPECT_TRUE (rig.keyExists ("Parameters_1234_5678_0000000000000000"));
    EXPECT_TRUE (noUid.mIsSystemAudioDevice);
    EXPECT_TRUE (noUid2.mIsSystemAudioDevice);
}

TEST_F (DeviceSettingsTest, LoadDefaultsPerGeneration)
{
    struct Row
    {
        UsbDeviceId id;
        StreamFormat expected;
    } rows[] = {
        { kKorrim, { 48000, 2, 0, 0, 16, 16 } },
        { kGen2, { 48000, 2, 2, 0, 32, 32 } },
        { kOther, { 44100, 2, 2, 0, 16, 16 } },
    };
    // The registry holds no format for these devices, so load has to supply the defaults. The ids
    // differ, which gives each row its own keys even though the UID is the same.
    for (const Row& row : rows)
    {
        DeviceSettings s;
        open (s, row.id, kKorrimUid);
        // Left uninitialised on purpose of the check below: load must fill the entries itself, and
        // with nothing stored each channel routes to its own index.
        uint32_t in[32], out[32];
        s.load (in, out);
        const StreamFormat& f = s.streamFormat();
        // Compares raw bytes, so every field counts, including the configuration that the failure
        // message does not print. Padding added to StreamFormat would be compared too.
        EXPECT_EQ (std::memcmp (&f, &row.expected, sizeof f), 0)
            << row.id.idVendor << ":" << row.id.idProduct << " got " << f.rate << " " << f.inChannels << "/" << f.outChannels << " "
            << f.inRes << "/" << f.outRes;
        EXPECT_EQ (in[5], 5u);
        EXPECT_EQ (out[31], 31u);
    }
}

// Stores one value per row, loads it, and checks both the repaired value in memory and the one
// save writes back. Some values are clamped to the nearest limit: DefBufferSize 8 becomes 32 and
// 10000 becomes 4096. Others fall back to a default: a PerformanceMode_USB_LEN of 9 becomes 3, and
// 40 input channels become 2. Rows with values in range, such as 32 output channels, show that
// those are kept.
TEST_F (DeviceSettingsTest, LoadRepairsStoredValues)
{
    const std::string inst = instanceKey (kChipFamily, 7);
    struct Row
    {
        const char* key; // "P" the global parameters key, "I" the instance key
        const char* name;
        uint32_t stored;
        // Lambdas without captures convert to plain function pointers, which lets one column reach
        // members of different types and depths.
        uint32_t (*read) (const DeviceSettings&);
        uint32_t expected;
    } rows[] = {
        { "P", "PerformanceMode_USB_LEN", 9, [] (const DeviceSettings& s) { return s.mDeviceSettings.mPerformanceMode.length(); }, 3 },
        { "P", "PerformanceMode_USB_LEN", 5, [] (const DeviceSettings& s) { return s.mDeviceSettings.mPerformanceMode.length(); }, 5 },
        { "P", "PerformanceMode_USB_NUM", 1, [] (const DeviceSettings& s) { return s.mDeviceSettings.mPerformanceMode.count(); }, 3 },
        { "P", "PerformanceMode_USB_NUM", 4, [] (const DeviceSettings& s) { return s.mDeviceSettings.mPerformanceMode.count(); }, 4 },
        { "P", "DefBufferSize", 8, [] (const DeviceSettings& s) { return s.mDeviceSettings.mDefaultBufferSize.size(); }, 32 },
        { "P", "DefBufferSize", 10000, [] (const DeviceSettings& s) { return s.mDeviceSettings.mDefaultBufferSize.size(); }, 4096 },
        { "I", "StreamingMode", 0, [] (const DeviceSettings& s) { return uint32_t (s.mStreamingMode); }, 1 },
        { "I", "StreamingMode", 7, [] (const DeviceSettings& s) { return uint32_t (s.mStreamingMode); }, 2 },
        { "I", "ClockSource", 5, [] (const DeviceSettings& s) { return s.mDeviceSettings.options.clockSource; }, 0 },
        { "I", "ClockSource", 1, [] (const DeviceSettings& s) { return s.mDeviceSettings.options.clockSource; }, 1 },
        { "I", "USB1Mode", 2, [] (const DeviceSettings& s) { return s.mDeviceSettings.options.usb1Mode; }, 0 },
        { "I", "InChannels", 40, [] (const DeviceSettings& s) { return s.streamFormat().inChannels; }, 2 },
        { "I", "OutChannels", 33, [] (const DeviceSettings& s) { return s.streamFormat().outChannels; }, 2 },
        { "I", "OutChannels", 32, [] (const DeviceSettings& s) { return s.streamFormat().outChannels; }, 32 },
    };
    for (const Row& row : rows)
    {
        // Seeded before open, so the value is in place for everything that follows. The rows share
        // one registry, and values saved by earlier rows remain: the PerformanceMode_USB_NUM rows
        // run with a stored length of 5.
        rig.setDword (row.key[0] == 'P' ? "Parameters" : inst, row.name, row.stored);
        DeviceSettings s;
        open (s, kChipFamily, 7);
        // Null routing arrays are accepted by load and save when the caller has no interest in
        // routing.
        s.load (nullptr, nullptr);
        EXPECT_EQ (row.read (s), row.expected) << row.name << " = " << row.stored;
        s.save (nullptr, nullptr);
        uint32_t saved = 0;
        // ASSERT rather than EXPECT, since comparing makes no sense if the value was not written.
        ASSERT_TRUE (rig.getDword (row.key[0] == 'P' ? "Parameters" : inst, row.name, &saved));
        EXPECT_EQ (saved, row.expected) << "saved " << row.name;
    }
}

TEST_F (DeviceSettingsTest, SaveOfMakersDeviceWritesMapsAndNoRouting)
{
    const std::string inst = instanceKey (kKorrim, kKorrimUid);
    // Written before open, which is why it heads the list below, ahead of "Check".
    rig.setDword (inst, "ROUTING_IN_3", 7);
    DeviceSettings s;
    open (s, kKorrim, kKorrimUid);
    uint32_t in[32], out[32];
    s.load (in, out);
    EXPECT_EQ (in[3], 7u); // read for every device
    in[4] = 9;
    s.save (in, out);
    // The whole key is compared, so this also proves what is absent: no ROUTING_IN_4 although
    // in[4] was changed to 9, and no ClockSource or other option values.
    EXPECT_EQ (dump (inst), (std::vector<std::string> { "ROUTING_IN_3=D:7",  "Check=D:0",         "Frequency=D:48000",  "InChannels=D:2",
                                                        "InResolution=D:16", "OutChannels=D:0",   "OutResolution=D:16", "Configuration=D:0",
                                                        "StreamingMode=D:2", "InputMap_0=D:160",  "InputMap_1=D:161",   "InputMap_2=D:255",
                                                        "InputMap_3=D:255",  "InputMap_4=D:255",  "InputMap_5=D:255",   "InputMap_6=D:255",
                                                        "InputMap_7=D:255",  "OutputMap_0=D:32",  "OutputMap_1=D:33",   "OutputMap_2=D:255",
                                                        "OutputMap_3=D:255", "OutputMap_4=D:255", "OutputMap_5=D:255",  "OutputMap_6=D:255",
                                                        "OutputMap_7=D:255" }));
    // The maker's devices keep no controls record either.
    s.saveControls();
    EXPECT_FALSE (rig.keyExists ("Parameters_1935_0008_Controls"));
}

TEST_F (DeviceSettingsTest, SaveOfChipFamilyDeviceWritesOptionsAndRouting)
{
    const std::string inst = instanceKey (kChipFamily, 1);
    DeviceSettings s;
    open (s, kChipFamily, 1);
    uint32_t in[32], out[32];
    s.load (in, out);
    // Swaps the first two inputs and leaves the outputs alone, so the expected lines tell the two
    // arrays apart: ROUTING_IN_0 is 1 while ROUTING_OUT_0 is still 0.
    in[0] = 1;
    in[1] = 0;
    s.save (in, out);
    std::vector<std::string> lines = dump (inst);
    // The first 18 lines are the 14 fixed values plus the first two in/out routing pairs.
    std::vector<std::string> head (lines.begin(), lines.begin() + 18);
    EXPECT_EQ (head, (std::vector<std::string> { "Check=D:0", "Frequency=D:44100", "InChannels=D:2", "InResolution=D:16", "OutChannels=D:2",
                                                 "OutResolution=D:16", "Configuration=D:0", "ClockSource=D:0", "USB1Mode=D:0",
                                                 "DigitalOutMode=D:0", "DigitalOutSelector=D:0", "MIXERIFE_WVALUE=D:0",
                                                 "MIXERIFE_WINDEX=D:12", "StreamingMode=D:2", "ROUTING_IN_0=D:1", "ROUTING_OUT_0=D:0",
                                                 "ROUTING_IN_1=D:0", "ROUTING_OUT_1=D:1" }));
    // 14 fixed values, then an input and an output entry for each of 32 channels, 78 in all.
    EXPECT_EQ (lines.size(), 14u + 64u);
    EXPECT_EQ (lines.back(), "ROUTING_OUT_31=D:31");
    // The performance mode and buffer size live in the global key, not in the product or instance
    // key.
    EXPECT_EQ (dump ("Parameters"), (std::vector<std::string> { "PerformanceMode_USB_LEN=D:3", "PerformanceMode_USB_NUM=D:3",
                                                                "DefBufferSize=D:256", "DefBufferSize_Force=D:0" }));
}

TEST_F (DeviceSettingsTest, ControlsVersionVolumeAndMute)
{
    namespace L = DeviceControlsLayout;
    const std::string key = "Parameters_1234_5678_Controls";
    DeviceSettings s;
    open (s, kOther, 0);

    // One below the version that is accepted, so loadControls must ignore the record.
    rig.setDword (key, "Version", 2099601);
    rig.setDword (key, "OutSelection", 3);
    // Differs from the stored 3, so finding 9 afterwards proves that memory was not touched.
    s.mDeviceControls[L::kOutSelection] = 9;
    s.loadControls();
    EXPECT_EQ (s.mDeviceControls[L::kOutSelection], 9); // nothing loaded
    uint32_t loaded;
    std::memcpy (&loaded, s.mDeviceControls + L::kLoaded, 4);
    EXPECT_EQ (loaded, 0u);

    rig.setDword (key, "Version", 2099602);
    // Volumes are 16 bits in the record but DWORDs in the registry. Loading keeps the low half, so
    // 0xFFFFFFF4 becomes 0xFFF4 and 0x00012345 becomes 0x2345. Saving extends the sign again,
    // giving -12 and 9029.
    rig.setDword (key, "Out0Volume3", 0xFFFFFFF4u);
    rig.setDword (key, "Monitor7Volume7", 0x00012345u);
    rig.setDword (key, "In2Mute", 1);
    rig.setDword (key, "In3Mute", 2); // muted only by 1
    rig.setDword (key, "RoutingAccess", 0xCAFEu);
    s.loadControls();
    std::memcpy (&loaded, s.mDeviceControls + L::kLoaded, 4);
    EXPECT_EQ (loaded, 1u);
    EXPECT_EQ (s.mDeviceControls[L::kOutSelection], 3);
    uint16_t volume;
    // Volumes are 6 bytes apart, so volume 3 is at 18 and volume 7, used for the monitor group
    // below, is at 42.
    std::memcpy (&volume, s.mDeviceControls + L::kOutChannels + L::kVolume + 18, 2);
    EXPECT_EQ (volume, 0xFFF4);
    std::memcpy (&volume, s.mDeviceControls + L::kMonitorChannels + 7 * L::kChannelBlock + L::kVolume + 42, 2);
    EXPECT_EQ (volume, 0x2345);
    EXPECT_EQ (s.mDeviceControls[L::kInChannels + 2 * L::kChannelBlock + L::kMute], 1);
    EXPECT_EQ (s.mDeviceControls[L::kInChannels + 3 * L::kChannelBlock + L::kMute], 0);
    uint32_t access;
    std::memcpy (&access, s.mDeviceControls + L::kRoutingAccess, 4);
    EXPECT_EQ (access, 0xCAFEu);

    s.saveControls();
    std::vector<std::string> lines = dump (key);
    auto has = [&] (const std::string& line) { return std::find (lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE (has ("Out0Volume3=D:-12"));
    EXPECT_TRUE (has ("Monitor7Volume7=D:9029"));
    EXPECT_TRUE (has ("In3Mute=D:0"));
    EXPECT_TRUE (has ("Version=D:2099602"));
    // Seven single values, then three groups of eight blocks with ten values each (mute, "NotGang"
    // and eight volumes), then Version: 248. Seeded names are overwritten in place and add nothing
    // to the count.
    EXPECT_EQ (lines.size(), 7u + 3u * 8u * 10u + 1u);
}

TEST_F (DeviceSettingsTest, FriendlyNameNeedsOpenAndAtMost32Characters)
{
    DeviceSettings s;
    // Before open there is no instance key to write to, so the call reports failure.
    EXPECT_FALSE (s.setFriendlyName ("Early"));
    open (s, kOther, 5);
    const std::string longest (32, 'x');
    EXPECT_TRUE (s.setFriendlyName (longest.c_str()));
    EXPECT_FALSE (s.setFriendlyName ((longest + "y").c_str()));
    // The refused 33-character name left the stored one unchanged.
    EXPECT_EQ (dump (instanceKey (kOther, 5)).back(), "UserFriendlyName=S:" + longest);
}

TEST_F (DeviceSettingsTest, ForcedFormatAndRaisedIrql)
{
    UsbDeviceId forced (UsbDeviceGroups::kForcedFormatIf.vendor, UsbDeviceGroups::kForcedFormatIf.product, 0x0777);
    // The forced format must override this channel count, while the configuration of 3 seeded next
    // must survive load.
    rig.setDword (instanceKey (forced, 0), "InChannels", 8);
    rig.setDword (instanceKey (forced, 0), "Configuration", 3);
    DeviceSettings s;
    open (s, forced, 0);
    s.load (nullptr, nullptr);
    const StreamFormat& f = s.streamFormat();
    EXPECT_EQ (f.rate, 44100u);
    EXPECT_EQ (f.inChannels, 2u);
    EXPECT_EQ (f.outChannels, 2u);
    EXPECT_EQ (f.inRes, 24u);
    EXPECT_EQ (f.outRes, 24u);
    EXPECT_EQ (f.uConfiguration, 3u);

    // Above PASSIVE_LEVEL the registry is left alone.
    DeviceSettings t;
    // Opened while still at PASSIVE_LEVEL, so the key exists with its "Check" value and anything
    // save added would show.
    open (t, kOther, 9);
    KIRQL old;
    KeRaiseIrql (DISPATCH_LEVEL, &old);
    t.save (nullptr, nullptr);
    // Restores the saved level before the registry is read again for the comparison.
    KeLowerIrql (old);
    EXPECT_EQ (dump (instanceKey (kOther, 9)), (std::vector<std::string> { "Check=D:0" }));
}

} // namespace

// Every persisted field of the device-controls record, at its byte offset, under its value name.
TEST_F (DeviceSettingsTest, ControlsKeyNamesEveryPersistedFieldAtItsOffset)
{
    const std::string key = "Parameters_1234_5678_Controls";
    DeviceSettings s;
    open (s, kOther, 0);
    struct Field
    {
        // Offsets are plain byte numbers, not DeviceControlsLayout constants, so a shift in the
        // layout makes the test fail. For example, 12 + 88 + 12 is volume 2 of output block 0, and
        // its 0xFED4 is -300 as a signed 16-bit number.
        uint32_t offset, size, value;
        const char* line;
    };
    // Group blocks start at 12 and are 136 bytes: mute at 74, "NotGang" at 80, volume v at 88 + 6v.
    const Field fields[] = {
        { 10, 1, 0x01, "OutSelection=D:1" },
        { 1110, 1, 0x02, "InSelection=D:2" },
        { 2204, 1, 3, "SyncSelection=D:3" },
        { 2730, 1, 0x04, "MonitorSelection=D:4" },
        { 3824, 4, 0x11, "InputMonitoringASIOControlled=D:17" },
        { 3828, 1, 1, "InputMonitoringOn=D:1" },
        { 3832, 4, 0x22, "RoutingAccess=D:34" },
        { 12 + 74, 1, 1, "Out0Mute=D:1" },
        { 12 + 80, 4, 5, "Out0NotGang=D:5" },
        { 12 + 88 + 12, 2, 0xFED4, "Out0Volume2=D:-300" },
        { 1100 + 12 + 3 * 136 + 74, 1, 1, "In3Mute=D:1" },
        { 1100 + 12 + 3 * 136 + 88, 2, 0x0100, "In3Volume0=D:256" },
        { 2720 + 12 + 7 * 136 + 80, 4, 9, "Monitor7NotGang=D:9" },
        { 2720 + 12 + 7 * 136 + 88 + 42, 2, 0x1234, "Monitor7Volume7=D:4660" },
    };
    // Copies the low f.size bytes of a 32-bit value, which relies on little-endian order.
    for (const Field& f : fields)
        std::memcpy (s.mDeviceControls + f.offset, &f.value, f.size);
    s.saveControls();
    const std::vector<std::string> lines = dump (key);
    auto has = [&] (const std::string& line) { return std::find (lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE (has ("Version=D:2099602"));
    for (const Field& f : fields)
        EXPECT_TRUE (has (f.line)) << f.line;
    // Fields that were not set are saved as well, as zero.
    EXPECT_TRUE (has ("Out1Mute=D:0"));
    EXPECT_TRUE (has ("Monitor7Volume6=D:0"));

    // A second object with its own record, so the values compared below can only have come through
    // the registry.
    DeviceSettings back;
    open (back, kOther, 0);
    back.loadControls();
    for (const Field& f : fields)
    {
        // Zeroed first because a one- or two-byte field fills just the low part. The stored -300
        // must come back as 0xFED4 with nothing above it.
        uint32_t value = 0;
        std::memcpy (&value, back.mDeviceControls + f.offset, f.size);
        EXPECT_EQ (value, f.value) << f.line;
    }
    uint32_t loaded = 0;
    // The loaded flag follows RoutingAccess, which takes the four bytes at 3832. It has no value
    // name of its own; loadControls sets it.
    std::memcpy (&loaded, back.mDeviceControls + 3836, 4);
    EXPECT_EQ (loaded, 1u);
}
