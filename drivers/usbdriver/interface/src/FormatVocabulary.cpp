#include "usbdriver/FormatVocabulary.h"

int32_t sampleRateAt (int32_t index) { return index >= 0 && index < kSampleRateCount ? kSampleRates[index] : 0; }

int32_t sampleRateIndex (int32_t rate)
{
    for (int32_t i = 0; i < kSampleRateCount; ++i)
        if (kSampleRates[i] == rate)
            return i;
    return -1;
}

uint8_t bytesPerSampleForBits (uint32_t bits)
{
    switch (bits)
    {
        case 16: return 2;
        case 20:
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

bool SampleRateMask::contains (int32_t rate) const
{
    int32_t i = sampleRateIndex (rate);
    return i >= 0 && (bits & (1u << i)) != 0;
}

bool SampleRateMask::add (int32_t rate)
{
    int32_t i = sampleRateIndex (rate);
    if (i < 0)
        return false;
    bits |= 1u << i;
    return true;
}

int32_t SampleRateMask::count() const
{
    int32_t n = 0;
    for (int32_t i = 0; i < 32; ++i)
        n += (bits >> i) & 1;
    return n;
}

int32_t SampleRateMask::rateAt (int32_t n) const
{
    if (n < 0)
        return 0;
    for (int32_t i = 0; i < 32; ++i)
    {
        if (!(bits & (1u << i)))
            continue;
        if (n-- == 0)
            return sampleRateAt (i);
    }
    return 0;
}

uint32_t PerformanceMode::setLength (uint32_t value)
{
    if (value >= 1 && value <= 5)
        mLength = value;
    return mLength;
}

uint32_t PerformanceMode::setCount (uint32_t value)
{
    if (value >= 2 && value <= 4)
        mCount = value;
    return mCount;
}

void PerformanceMode::clamp()
{
    if (mCount < 2)
        mCount = 2;
    else if (mCount > 4)
        mCount = 4;
    if (mLength == 0)
        mLength = 1;
    else if (mLength > 5)
        mLength = 5;
}

void DefaultBufferSize::clamp()
{
    if (mSize < kMinimum)
        mSize = kMinimum;
    else if (mSize > kMaximum)
        mSize = kMaximum;
}

namespace
{
bool isProduct8 (const UsbDeviceId& identity) { return identity.is (VENDOR_ZANDORIX, 8); }
} // namespace

int32_t inputFlagForCode (uint32_t code, const UsbDeviceId& identity)
{
    if (code == 160 || code == 161)
        return int32_t (code - 160);
    if (isProduct8 (identity))
        return code >= 128 && code <= 135 ? int32_t (code - 128 + 2) : -1;
    if (code >= 128 && code <= 131)
        return int32_t (code - 128 + 2);
    if (code == 192 || code == 193)
        return int32_t (code - 192 + 6);
    return -1;
}

int32_t outputFlagForCode (uint32_t code, const UsbDeviceId& identity)
{
    if (code == 32 || code == 33)
        return int32_t (code - 32);
    if (isProduct8 (identity))
    {
        if (code == 70 || code == 71)
            return int32_t (code - 70 + 2);
        return code <= 7 ? int32_t (code + 4) : -1;
    }
    return code <= 3 ? int32_t (code + 2) : -1;
}

void setDefaultChannelMaps (ChannelMaps& maps, const UsbDeviceId&)
{
    for (int32_t i = 0; i < kChannelMapSlots; ++i)
    {
        maps.input[i] = kChannelMapEmpty;
        maps.output[i] = kChannelMapEmpty;
    }
    maps.input[0] = 160;
    maps.input[1] = 161;
}

void activeChannelsFromMaps (const ChannelMaps& maps, uint8_t inputFlags[kChannelFlags], uint8_t outputFlags[kChannelFlags],
                             const UsbDeviceId& identity)
{
    for (int32_t k = 0; k < kChannelFlags; ++k)
        inputFlags[k] = outputFlags[k] = 0;
    for (int32_t i = 0; i < kChannelMapSlots; ++i)
    {
        int32_t in = inputFlagForCode (maps.input[i], identity);
        if (in >= 0)
            inputFlags[in] = 1;
        int32_t out = outputFlagForCode (maps.output[i], identity);
        if (out >= 0)
            outputFlags[out] = 1;
    }
}
