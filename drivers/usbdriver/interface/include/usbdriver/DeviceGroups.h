// The identity lists behind the group tests of UsbDeviceId, and the single devices that other rules
// name. Members of other makers are data: rows can be added here without code changes.
#pragma once

#include "usbdriver/UsbDeviceId.h"

namespace UsbDeviceGroups
{

// Other makers' vendor ids used by the lists.
constexpr uint16_t kVendorGroupA = 0x3C41;
constexpr uint16_t kVendorGroupB = 0x3C42;
constexpr uint16_t kVendorMixerIf = 0x3C50;
constexpr uint16_t kVendorCombo = 0x3C60;
constexpr uint16_t kVendorZeroDigital = 0x3C68;
constexpr uint16_t kVendorOtherC1 = 0x3C71;
constexpr uint16_t kVendorOtherC2 = 0x3C72;
constexpr uint16_t kVendorUac2 = 0x3C80;
// The field recorder's maker: its products follow a product-number scheme (FieldRecorderConfig).
constexpr uint16_t kVendorFieldRecorder = 0x3CB0;

// Single devices named by rules.
constexpr DeviceIdRow kMixerIfA { kVendorMixerIf, 0x0010 };
constexpr DeviceIdRow kMixerIfB { kVendorMixerIf, 0x0011 };
constexpr DeviceIdRow kMixerIfD { kVendorMixerIf, 0x0013 };
constexpr DeviceIdRow kMixerIfE { kVendorMixerIf, 0x0014 };
constexpr DeviceIdRow kPhonoIf { VENDOR_DURNAVEL, 0x0290 };
constexpr DeviceIdRow kCvConverter { kVendorGroupB, 0x0205 };
constexpr DeviceIdRow kKvb20Reference { VENDOR_DURNAVEL, 0x0200 };
constexpr DeviceIdRow kUac2FixupDevice { kVendorUac2, 0x0001 };
// Another maker's interface whose output follows a digital-output selector.
constexpr DeviceIdRow kMirrorOutIf { kVendorOtherC1, 0x0A20 };
// Another maker's interface that keeps its sample rate in a register (codes 192, 193, 194; 129 at start).
constexpr DeviceIdRow kRateRegisterIf { kVendorOtherC1, 0x0A30 };
// Another maker's interface whose stream format is always 44100 Hz, 2/2 channels at 24 bits.
constexpr DeviceIdRow kForcedFormatIf { kVendorOtherC2, 0x0F10 };
// A product whose isochronous frame pattern is 20 packets long.
constexpr DeviceIdRow kShortPatternIf { VENDOR_DURNAVEL, 0x0295 };
// An interface that is unmuted by a class request after each configuration.
constexpr DeviceIdRow kClassMuteIf { kVendorOtherC1, 0x0B40 };
// Other makers' interfaces that carry 24-bit samples high byte first; the first one also takes its
// input and clock selection as start-up requests.
inline constexpr DeviceIdRow kBe24IfDevices[] = { { kVendorOtherC2, 0x0B24 }, { kVendorOtherC2, 0x0B25 } };
// Another maker's device that holds 48000 and 96000 Hz exactly: no tolerance in its frame counts.
constexpr DeviceIdRow kExactRateIf { kVendorOtherC1, 0x0B30 };
// A device of the driver maker that runs 6/6 channels at high speed and sends only 4 of its output
// channels at 176400 Hz and above.
constexpr DeviceIdRow kHighRateIf { VENDOR_DURNAVEL, 0x0296 };
// Another maker's interface that is given its sample rate again after each configuration.
constexpr DeviceIdRow kRateReapplyIf { kVendorOtherC2, 0x0B50 };
// Another maker's interface that is put to standby and woken with a vendor request beside its
// alternate settings.
constexpr DeviceIdRow kStandbyIf { kVendorOtherC2, 0x0B60 };
// A product of the driver maker that takes the chip family's input error limit and reads its
// firmware version; with release 0x0100 and firmware before 1.5.1 it is re-plugged instead of repaired.
constexpr DeviceIdRow kReplugFirmwareIf { VENDOR_DURNAVEL, 0x0299 };
// Another maker's interfaces that take their re-plug request as 'R' instead of 'r'.
inline constexpr DeviceIdRow kUpperReplugDevices[] = {
    { kVendorOtherC1, 0x0C01 },
    { kVendorOtherC1, 0x0C02 },
    { kVendorOtherC1, 0x0C03 },
    { kVendorOtherC1, 0x0C04 },
};
// Further members of the MixerIf family with their own routing, masking or converter rules; G stands
// for three identities.
constexpr DeviceIdRow kMixerIfC { kVendorMixerIf, 0x0012 };
constexpr DeviceIdRow kMixerIfF { kVendorMixerIf, 0x0015 };
inline constexpr DeviceIdRow kMixerIfGDevices[] = { { kVendorMixerIf, 0x0016 }, { kVendorMixerIf, 0x0017 }, { kVendorMixerIf, 0x0018 } };
constexpr DeviceIdRow kMixerIfJ { kVendorMixerIf, 0x001A };
constexpr DeviceIdRow kMixerIfM { kVendorMixerIf, 0x001D };
// The family's members whose configuration is set by a fixed channel row (H, K, L).
constexpr DeviceIdRow kMixerIfH { kVendorMixerIf, 0x0019 };
constexpr DeviceIdRow kMixerIfK { kVendorMixerIf, 0x001B };
constexpr DeviceIdRow kMixerIfL { kVendorMixerIf, 0x001C };
// Devices of one other maker: A (two identities) carries its MIDI interface one below the class one and
// its 4-channel input on interface 10; B to D stream over interfaces 0 and 1 at high speed.
inline constexpr DeviceIdRow kComboIfADevices[] = { { kVendorCombo, 0x0001 }, { kVendorCombo, 0x0005 } };
constexpr DeviceIdRow kComboIfB { kVendorCombo, 0x0002 };
constexpr DeviceIdRow kComboIfC { kVendorCombo, 0x0003 };
constexpr DeviceIdRow kComboIfD { kVendorCombo, 0x0004 };
// Three further devices that stream over interfaces 0 and 1 at high speed and carry their control
// channel on interface 0; the first two take their input at alternate 1 of interface 1.
inline constexpr DeviceIdRow kInterfaceZeroControlDevices[] = { { VENDOR_DURNAVEL, 0x0291 },
                                                                { VENDOR_DURNAVEL, 0x0292 },
                                                                { VENDOR_DURNAVEL, 0x0293 } };
// Another maker's interface whose digital inputs are silenced while none is locked.
constexpr DeviceIdRow kZeroDigitalIf { kVendorZeroDigital, 0x0001 };
// Three DJ mixers of another maker built on the chip family.
constexpr DeviceIdRow kDjMixerA { VENDOR_DURNAVEL, 0x0281 };
constexpr DeviceIdRow kDjMixerB { VENDOR_DURNAVEL, 0x0282 };
constexpr DeviceIdRow kDjMixerC { VENDOR_DURNAVEL, 0x0283 };
// Another maker's interface that takes 16-bit output with each group of 8 channels reordered.
constexpr DeviceIdRow kReorder16If { kVendorOtherC2, 0x0B70 };
// Another maker's interface whose single-channel 24-bit stream carries bytes high, low, middle.
constexpr DeviceIdRow kMonoIf { kVendorOtherC2, 0x0B80 };
// Another maker's keyboard instrument: its first two inputs and each output pair arrive swapped.
inline constexpr DeviceIdRow kKeyboardIfDevices[] = { { kVendorOtherC2, 0x0B90 }, { kVendorOtherC2, 0x0B91 } };
// Two members of the bulk-streaming list: the driver maker's 32-channel product that takes the block
// codec format, and a device whose 8-channel output keeps the bulk layout on interrupt endpoints.
constexpr DeviceIdRow kNexvaDevice { VENDOR_DURNAVEL, 0x0318 };
constexpr DeviceIdRow kNoInt8If { VENDOR_DURNAVEL, 0x0317 };
// A member of the bulk-streaming list that sends its output over a 512-byte interrupt endpoint beside
// its bulk one.
constexpr DeviceIdRow kInterruptOut512If { VENDOR_DURNAVEL, 0x0316 };

// Chip family 2.0 devices that stream over interrupt or isochronous endpoints, first group (23).
inline constexpr DeviceIdRow kKvb20IntDevicesA[] = {
    { VENDOR_DURNAVEL, 0x0201 }, { VENDOR_DURNAVEL, 0x0202 }, { VENDOR_DURNAVEL, 0x0203 }, { VENDOR_DURNAVEL, 0x0204 },
    { VENDOR_DURNAVEL, 0x0205 }, { kVendorGroupA, 0x0101 },   { kVendorGroupA, 0x0102 },   { kVendorGroupA, 0x0103 },
    { kVendorGroupA, 0x0104 },   { kVendorGroupA, 0x0105 },   { kVendorGroupA, 0x0106 },   { kVendorGroupA, 0x0107 },
    { kVendorGroupA, 0x0108 },   { kVendorGroupA, 0x0109 },   { kVendorGroupA, 0x010A },   { kVendorGroupA, 0x010B },
    { kVendorGroupA, 0x010C },   { kVendorGroupA, 0x010D },   { kVendorGroupA, 0x010E },   { kVendorGroupA, 0x010F },
    { kVendorGroupA, 0x0110 },   { kVendorGroupA, 0x0111 },   { kVendorGroupA, 0x0112 },
};
// The same choice, second group (7); its last member is the CV converter.
inline constexpr DeviceIdRow kKvb20IntDevicesB[] = {
    { VENDOR_DURNAVEL, 0x0211 }, { VENDOR_DURNAVEL, 0x0212 }, { kVendorGroupB, 0x0201 }, { kVendorGroupB, 0x0202 },
    { kVendorGroupB, 0x0203 },   { kVendorGroupB, 0x0204 },   { kVendorGroupB, 0x0205 },
};
// Chip family 2.0 devices that always stream over interrupt endpoints (4).
inline constexpr DeviceIdRow kKvb20IntOnlyDevices[] = {
    { VENDOR_DURNAVEL, 0x0221 },
    { VENDOR_DURNAVEL, 0x0222 },
    { VENDOR_DURNAVEL, 0x0223 },
    { VENDOR_DURNAVEL, 0x0224 },
};
// Further chip family 2.0 devices (18); one is a member only with release 0x0200.
inline constexpr DeviceIdRow kKvb20OtherDevices[] = {
    { VENDOR_DURNAVEL, 0x0231 }, { VENDOR_DURNAVEL, 0x0232 },         { VENDOR_DURNAVEL, 0x0233 }, { VENDOR_DURNAVEL, 0x0234 },
    { VENDOR_DURNAVEL, 0x0235 }, { VENDOR_DURNAVEL, 0x0236 },         { VENDOR_DURNAVEL, 0x0237 }, { kVendorMixerIf, 0x0010 },
    { kVendorMixerIf, 0x0011 },  { kVendorMixerIf, 0x0013 },          { kVendorMixerIf, 0x0014 },  { VENDOR_DURNAVEL, 0x0238 },
    { VENDOR_DURNAVEL, 0x0239 }, { VENDOR_DURNAVEL, 0x023A, 0x0200 }, { kVendorOtherC1, 0x0001 },  { kVendorOtherC1, 0x0002 },
    { kVendorOtherC2, 0x0001 },  { kVendorOtherC2, 0x0002 },
};
// The chip family's other identities (66): own and OEM products, the MixerIf family, the DJ mixers;
// one is a member only with release 0x0200.
inline constexpr DeviceIdRow kKvbFamilyDevices[] = {
    { VENDOR_DURNAVEL, 0x0301 }, { VENDOR_DURNAVEL, 0x0302 },         { VENDOR_DURNAVEL, 0x0303 }, { VENDOR_DURNAVEL, 0x0304 },
    { VENDOR_DURNAVEL, 0x0305 }, { VENDOR_DURNAVEL, 0x0306 },         { VENDOR_DURNAVEL, 0x0307 }, { VENDOR_DURNAVEL, 0x0308 },
    { VENDOR_DURNAVEL, 0x0309 }, { VENDOR_DURNAVEL, 0x030A },         { VENDOR_DURNAVEL, 0x030B }, { VENDOR_DURNAVEL, 0x030C },
    { VENDOR_DURNAVEL, 0x030D }, { VENDOR_DURNAVEL, 0x030E },         { VENDOR_DURNAVEL, 0x030F }, { VENDOR_DURNAVEL, 0x0310 },
    { VENDOR_DURNAVEL, 0x0311 }, { VENDOR_DURNAVEL, 0x0312 },         { VENDOR_DURNAVEL, 0x0313 }, { VENDOR_DURNAVEL, 0x0314 },
    { VENDOR_DURNAVEL, 0x0315 }, { VENDOR_DURNAVEL, 0x0316 },         { VENDOR_DURNAVEL, 0x0317 }, { VENDOR_DURNAVEL, 0x0318 },
    { VENDOR_DURNAVEL, 0x0319 }, { VENDOR_DURNAVEL, 0x031A },         { VENDOR_DURNAVEL, 0x031B }, { VENDOR_DURNAVEL, 0x031C },
    { VENDOR_DURNAVEL, 0x031D }, { VENDOR_DURNAVEL, 0x031E },         { VENDOR_DURNAVEL, 0x031F }, { VENDOR_DURNAVEL, 0x0320 },
    { VENDOR_DURNAVEL, 0x0321 }, { VENDOR_DURNAVEL, 0x0322 },         { VENDOR_DURNAVEL, 0x0323 }, { VENDOR_DURNAVEL, 0x0324 },
    { VENDOR_DURNAVEL, 0x0325 }, { VENDOR_DURNAVEL, 0x0326 },         { VENDOR_DURNAVEL, 0x0327 }, { VENDOR_DURNAVEL, 0x0328 },
    { VENDOR_DURNAVEL, 0x0329 }, { VENDOR_DURNAVEL, 0x032A },         { VENDOR_DURNAVEL, 0x032B }, { VENDOR_DURNAVEL, 0x032C },
    { VENDOR_DURNAVEL, 0x032D }, { VENDOR_DURNAVEL, 0x032E },         { VENDOR_DURNAVEL, 0x032F }, { VENDOR_DURNAVEL, 0x0330 },
    { kVendorMixerIf, 0x0010 },  { kVendorMixerIf, 0x0011 },          { kVendorMixerIf, 0x0012 },  { kVendorMixerIf, 0x0013 },
    { kVendorMixerIf, 0x0014 },  { kVendorMixerIf, 0x0015 },          { kVendorMixerIf, 0x0016 },  { kVendorMixerIf, 0x0017 },
    { kVendorMixerIf, 0x0018 },  { kVendorMixerIf, 0x0019 },          { kVendorMixerIf, 0x001A },  { kVendorMixerIf, 0x001B },
    { kVendorMixerIf, 0x001C },  { kVendorMixerIf, 0x001D },          { VENDOR_DURNAVEL, 0x0281 }, { VENDOR_DURNAVEL, 0x0282 },
    { VENDOR_DURNAVEL, 0x0283 }, { VENDOR_DURNAVEL, 0x023A, 0x0200 },
};
// Devices whose control channel runs over bulk transfers (39).
inline constexpr DeviceIdRow kAjBulkChannelDevices[] = {
    { VENDOR_DURNAVEL, 0x0301 }, { VENDOR_DURNAVEL, 0x0302 }, { VENDOR_DURNAVEL, 0x0303 }, { VENDOR_DURNAVEL, 0x0304 },
    { VENDOR_DURNAVEL, 0x0305 }, { VENDOR_DURNAVEL, 0x0306 }, { VENDOR_DURNAVEL, 0x0307 }, { VENDOR_DURNAVEL, 0x0308 },
    { VENDOR_DURNAVEL, 0x0309 }, { VENDOR_DURNAVEL, 0x030A }, { VENDOR_DURNAVEL, 0x030B }, { VENDOR_DURNAVEL, 0x030C },
    { VENDOR_DURNAVEL, 0x030D }, { VENDOR_DURNAVEL, 0x030E }, { VENDOR_DURNAVEL, 0x030F }, { VENDOR_DURNAVEL, 0x0310 },
    { VENDOR_DURNAVEL, 0x0311 }, { VENDOR_DURNAVEL, 0x0312 }, { VENDOR_DURNAVEL, 0x0313 }, { VENDOR_DURNAVEL, 0x0314 },
    { VENDOR_DURNAVEL, 0x0315 }, { VENDOR_DURNAVEL, 0x0316 }, { VENDOR_DURNAVEL, 0x0317 }, { VENDOR_DURNAVEL, 0x0318 },
    { VENDOR_DURNAVEL, 0x0319 }, { VENDOR_DURNAVEL, 0x031A }, { VENDOR_DURNAVEL, 0x031B }, { VENDOR_DURNAVEL, 0x031C },
    { VENDOR_DURNAVEL, 0x031D }, { VENDOR_DURNAVEL, 0x031E }, { VENDOR_DURNAVEL, 0x031F }, { VENDOR_DURNAVEL, 0x0320 },
    { VENDOR_DURNAVEL, 0x0321 }, { VENDOR_DURNAVEL, 0x0322 }, { VENDOR_DURNAVEL, 0x0323 }, { VENDOR_DURNAVEL, 0x0324 },
    { VENDOR_DURNAVEL, 0x0325 }, { VENDOR_DURNAVEL, 0x0326 }, { VENDOR_DURNAVEL, 0x0327 },
};
// The driver maker's bulk-streaming list (25).
inline constexpr DeviceIdRow kHighSpeedInterruptAudioDevices[] = {
    { VENDOR_DURNAVEL, 0x0301 }, { VENDOR_DURNAVEL, 0x0302 }, { VENDOR_DURNAVEL, 0x0303 }, { VENDOR_DURNAVEL, 0x0304 },
    { VENDOR_DURNAVEL, 0x0305 }, { VENDOR_DURNAVEL, 0x0306 }, { VENDOR_DURNAVEL, 0x0307 }, { VENDOR_DURNAVEL, 0x0308 },
    { VENDOR_DURNAVEL, 0x0309 }, { VENDOR_DURNAVEL, 0x030A }, { VENDOR_DURNAVEL, 0x030B }, { VENDOR_DURNAVEL, 0x030C },
    { VENDOR_DURNAVEL, 0x030D }, { VENDOR_DURNAVEL, 0x030E }, { VENDOR_DURNAVEL, 0x030F }, { VENDOR_DURNAVEL, 0x0310 },
    { VENDOR_DURNAVEL, 0x0311 }, { VENDOR_DURNAVEL, 0x0312 }, { VENDOR_DURNAVEL, 0x0313 }, { VENDOR_DURNAVEL, 0x0314 },
    { VENDOR_DURNAVEL, 0x0315 }, { VENDOR_DURNAVEL, 0x0316 }, { VENDOR_DURNAVEL, 0x0317 }, { VENDOR_DURNAVEL, 0x0318 },
    { VENDOR_DURNAVEL, 0x0319 },
};
// Devices with output on interface 0 and input on interface 1 at high speed (17).
inline constexpr DeviceIdRow kHighSpeedInterfacePairDevices[] = {
    kMixerIfA,
    kMixerIfB,
    kMixerIfC,
    kMixerIfD,
    kMixerIfE,
    kMixerIfF,
    kMixerIfH,
    kMixerIfJ,
    kComboIfB,
    kComboIfC,
    kComboIfD,
    kPhonoIf,
    kZeroDigitalIf,
    kInterfaceZeroControlDevices[0],
    kInterfaceZeroControlDevices[1],
    kInterfaceZeroControlDevices[2],
    { VENDOR_DURNAVEL, 0x0294 },
};
// Devices without a digital input (47); the last bulk-streaming member, 0x0319, has one.
inline constexpr DeviceIdRow kNoDigitalInputDevices[] = {
    { VENDOR_DURNAVEL, 0x0301 }, { VENDOR_DURNAVEL, 0x0302 }, { VENDOR_DURNAVEL, 0x0303 }, { VENDOR_DURNAVEL, 0x0304 },
    { VENDOR_DURNAVEL, 0x0305 }, { VENDOR_DURNAVEL, 0x0306 }, { VENDOR_DURNAVEL, 0x0307 }, { VENDOR_DURNAVEL, 0x0308 },
    { VENDOR_DURNAVEL, 0x0309 }, { VENDOR_DURNAVEL, 0x030A }, { VENDOR_DURNAVEL, 0x030B }, { VENDOR_DURNAVEL, 0x030C },
    { VENDOR_DURNAVEL, 0x030D }, { VENDOR_DURNAVEL, 0x030E }, { VENDOR_DURNAVEL, 0x030F }, { VENDOR_DURNAVEL, 0x0310 },
    { VENDOR_DURNAVEL, 0x0311 }, { VENDOR_DURNAVEL, 0x0312 }, { VENDOR_DURNAVEL, 0x0313 }, { VENDOR_DURNAVEL, 0x0314 },
    { VENDOR_DURNAVEL, 0x0315 }, { VENDOR_DURNAVEL, 0x0316 }, { VENDOR_DURNAVEL, 0x0317 }, { VENDOR_DURNAVEL, 0x0318 },
    { VENDOR_DURNAVEL, 0x031A }, { VENDOR_DURNAVEL, 0x031B }, { VENDOR_DURNAVEL, 0x031C }, { VENDOR_DURNAVEL, 0x031D },
    { VENDOR_DURNAVEL, 0x031E }, { VENDOR_DURNAVEL, 0x031F }, { VENDOR_DURNAVEL, 0x0320 }, { VENDOR_DURNAVEL, 0x0321 },
    { VENDOR_DURNAVEL, 0x0322 }, { VENDOR_DURNAVEL, 0x0323 }, { VENDOR_DURNAVEL, 0x0324 }, { VENDOR_DURNAVEL, 0x0325 },
    { VENDOR_DURNAVEL, 0x0326 }, { VENDOR_DURNAVEL, 0x0327 }, { VENDOR_DURNAVEL, 0x0328 }, { VENDOR_DURNAVEL, 0x0329 },
    { VENDOR_DURNAVEL, 0x032A }, { VENDOR_DURNAVEL, 0x032B }, { VENDOR_DURNAVEL, 0x032C }, { VENDOR_DURNAVEL, 0x032D },
    { VENDOR_DURNAVEL, 0x032E }, { VENDOR_DURNAVEL, 0x032F }, { VENDOR_DURNAVEL, 0x0330 },
};
// Other makers' devices whose high-speed flag the clients fold into their quirk tests.
inline constexpr DeviceIdRow kQuirkUsb2Devices[] = {
    { kVendorCombo, 0x0001 },
    { kVendorCombo, 0x0002 },
};
// 192 kHz-capable chip family devices and compatible devices of other makers.
inline constexpr DeviceIdRow kKvb192Devices[] = {
    { VENDOR_DURNAVEL, 0x0341 },
    { VENDOR_DURNAVEL, 0x0342 },
};
// Interfaces whose streaming alternate is always alternate 1 of interface 0 (out) or 1 (in) (13).
inline constexpr DeviceIdRow kFindStreamingSpecialDevices[] = {
    { kVendorMixerIf, 0x0012 }, { kVendorMixerIf, 0x0015 }, { kVendorMixerIf, 0x0016 }, { kVendorMixerIf, 0x0019 },
    { kVendorMixerIf, 0x001A }, { kVendorMixerIf, 0x001B }, { kVendorCombo, 0x0011 },   { kVendorCombo, 0x0012 },
    { kVendorCombo, 0x0013 },   { kVendorCombo, 0x0014 },   { kVendorCombo, 0x0015 },   { kVendorCombo, 0x0016 },
    { kVendorCombo, 0x0017 },
};

// Chip family 2.0 members of group A that stream 4/4 and 2/2 channels at 32 bits.
inline constexpr DeviceIdRow kKvb20QuadDevices[] = {
    { VENDOR_DURNAVEL, 0x0201 }, { VENDOR_DURNAVEL, 0x0202 }, { VENDOR_DURNAVEL, 0x0203 }, { kVendorGroupA, 0x0101 },
    { kVendorGroupA, 0x0102 },   { kVendorGroupA, 0x0103 },   { kVendorGroupA, 0x0104 },   { kVendorGroupA, 0x0105 },
    { kVendorGroupA, 0x0106 },   { kVendorGroupA, 0x0107 },   { kVendorGroupA, 0x0108 },   { kVendorGroupA, 0x0109 },
    { kVendorGroupA, 0x010A },
};
inline constexpr DeviceIdRow kKvb20StereoDevices[] = { { VENDOR_DURNAVEL, 0x0204 }, { VENDOR_DURNAVEL, 0x0205 } };

// Channel counts of the chip family 2.0 builders: {row, inputs, outputs}; unlisted members use the
// group's default.
struct ChannelRow
{
    DeviceIdRow id;
    int32_t inputs;
    int32_t outputs;
};
inline constexpr ChannelRow kKvb20IntChannelsA[] = {
    { { VENDOR_DURNAVEL, 0x0204 }, 2, 2 }, { { VENDOR_DURNAVEL, 0x0205 }, 2, 2 }, { { kVendorGroupA, 0x0110 }, 4, 2 },
    { { kVendorGroupA, 0x0111 }, 8, 8 },   { { kVendorGroupA, 0x0112 }, 16, 16 },
};
inline constexpr ChannelRow kKvb20IntChannelsB[] = {
    { kCvConverter, 8, 8 },
    { { kVendorGroupB, 0x0202 }, 6, 6 },
    { { kVendorGroupB, 0x0203 }, 6, 6 },
    { { kVendorGroupB, 0x0204 }, 6, 6 },
    { { VENDOR_DURNAVEL, 0x0212 }, 10, 8 },
};

// Devices whose reported channel counts are both limited to 4.
inline constexpr DeviceIdRow kFourChannelLimitDevices[] = {
    { kVendorCombo, 0x0021 },
    { kVendorCombo, 0x0022 },
    { kVendorCombo, 0x0023 },
};

// USB Audio Class 2 devices whose sample-rate requests address clock source 41, and the one that
// uses clock source 40.
inline constexpr DeviceIdRow kClockSource41Devices[] = {
    { kVendorUac2, 0x0001 },
    { kVendorUac2, 0x0002 },
};
inline constexpr DeviceIdRow kClockSource40Device { kVendorUac2, 0x0003 };

// Fixed quirks of other makers' devices.
struct QuirkRow
{
    DeviceIdRow id;
    uint8_t feature0;
    uint8_t feature1;
    uint8_t supports192k;
    uint8_t requiresHighSpeed;
    uint8_t noClockSelection;
    uint8_t hideMidiInterface;
    uint32_t configDelayMs;
    int32_t codecCount;
};
inline constexpr QuirkRow kQuirkRows[] = {
    { kMixerIfA, 1, 1, 1, 1, 0, 0, 150, 0 },
    { kMixerIfB, 1, 0, 1, 1, 0, 0, 150, 0 },
    { kPhonoIf, 0, 0, 0, 0, 1, 1, 600, 2 },
    { { VENDOR_DURNAVEL, 0x0301 }, 0, 0, 1, 1, 0, 0, 0, 0 },
};

} // namespace UsbDeviceGroups
