// The small vocabulary the descriptor and streaming code shares with its clients: the sample-rate
// table and its bit-set form, sample widths, the USB performance mode, the default buffer size and
// the channel-map codes of the maker's devices.
#pragma once

#include "usbdriver/UsbDeviceId.h"

#include <cstdint>

constexpr int32_t kSampleRateCount = 17;
inline constexpr int32_t kSampleRates[kSampleRateCount] = { 32000,  44100,  48000,   88200,   96000,   176400,  192000,  352800, 384000,
                                                            705600, 768000, 1411200, 1536000, 2822400, 3072000, 5644800, 6144000 };

// The table entry for index 0..16, 0 for any other index.
int32_t sampleRateAt (int32_t index);
// The first table index of the rate, -1 when the rate is not in the table.
int32_t sampleRateIndex (int32_t rate);

// Bytes of one sample for a width in bits: 16 gives 2, 20 and 24 give 3, 32 gives 4, others 0.
uint8_t bytesPerSampleForBits (uint32_t bits);

// Bit i set: rate table entry i is supported.
struct SampleRateMask
{
    uint32_t bits = 0;

    constexpr SampleRateMask() = default;
    constexpr explicit SampleRateMask (uint32_t value) : bits (value) {}

    bool contains (int32_t rate) const;
    // False, mask unchanged, for a rate not in the table.
    bool add (int32_t rate);
    int32_t count() const;
    // The table entry of the n-th set bit (from bit 0), 0 when fewer than n + 1 bits are set.
    int32_t rateAt (int32_t n) const;
    void clear() { bits = 0; }
};
static_assert (sizeof (SampleRateMask) == 4);

// USB performance mode: milliseconds of audio per transfer (1..5) and output transfers in flight (2..4).
struct PerformanceMode
{
    static constexpr uint32_t kDefaultLength = 3, kDefaultCount = 3;

    uint32_t mLength = kDefaultLength;
    uint32_t mCount = kDefaultCount;

    void setDefault()
    {
        mLength = kDefaultLength;
        mCount = kDefaultCount;
    }
    // Each keeps the old value when the new one is out of range, and returns the value held.
    uint32_t setLength (uint32_t value);
    uint32_t setCount (uint32_t value);
    uint32_t length() const { return mLength; }
    uint32_t count() const { return mCount; }
    void clamp();
};
static_assert (sizeof (PerformanceMode) == 8);

// Default buffer size of the clients in frames and whether it is forced on them.
struct DefaultBufferSize
{
    static constexpr uint32_t kDefault = 256, kMinimum = 32, kMaximum = 4096;

    uint32_t mSize = kDefault;
    uint32_t mForce = 0;

    // Stores the size unchanged; clamp brings it into range.
    void set (uint32_t size, bool force)
    {
        mSize = size;
        mForce = force ? 1 : 0;
    }
    void clamp();
    uint32_t size() const { return mSize; }
    bool force() const { return mForce != 0; }
};
static_assert (sizeof (DefaultBufferSize) == 8);

// Channel maps: InputMap[8] followed by OutputMap[8]; 255 marks an empty slot.
constexpr int32_t kChannelMapSlots = 8;
constexpr int32_t kChannelFlags = 16;
constexpr uint32_t kChannelMapEmpty = 255;
struct ChannelMaps
{
    uint32_t input[kChannelMapSlots];
    uint32_t output[kChannelMapSlots];
};
static_assert (sizeof (ChannelMaps) == 64);

void setDefaultChannelMaps (ChannelMaps& maps, const UsbDeviceId& identity);
// Turns the map codes into 16 input and 16 output selection flags (0 or 1).
void activeChannelsFromMaps (const ChannelMaps& maps, uint8_t inputFlags[kChannelFlags], uint8_t outputFlags[kChannelFlags],
                             const UsbDeviceId& identity);
// Flag position of one code, -1 when the code selects nothing on this device.
int32_t inputFlagForCode (uint32_t code, const UsbDeviceId& identity);
int32_t outputFlagForCode (uint32_t code, const UsbDeviceId& identity);

// The request pair of one other maker's interface.
struct MixerIfERequest
{
    uint16_t wValue;
    uint16_t wIndex;
};
inline void setDefaultMixerIfERequest (MixerIfERequest& pair) { pair = { 12, 12 }; }
inline void validateMixerIfERequest (MixerIfERequest&) {}
