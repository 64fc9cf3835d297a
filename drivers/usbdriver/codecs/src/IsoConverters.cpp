// Isochronous PCM converters and the MixerIfA mix kernels (general-purpose registers only).
#include "codecs/IsoConverters.h"

#include <cstring>

namespace
{

// Going through memcpy allows any alignment; packed device samples need not start on a 4-byte
// boundary.
inline uint32_t loadHost (const uint8_t* p)
{
    uint32_t v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void storeHost (uint8_t* p, uint32_t v) { std::memcpy (p, &v, sizeof v); }

/// Byte orders of a 24-bit device sample: which of the host bytes 3 (high), 2 (middle) and
/// 1 (low) goes first, second and third.
enum class Order24
{
    // The letters give the order in memory. Host sample 0x12345600 is stored here as 56 34 12.
    lmh, ///< little-endian
    // The same sample is stored as 12 34 56.
    hml, ///< big-endian
    // High byte first, then low, then middle: 12 56 34.
    hlm,
};

// Left-justifies the sample in bits 31..8 and leaves the low byte zero, whatever the byte order.
// write24 with the same order restores the device bytes exactly.
template <Order24 kOrder>
inline uint32_t read24 (const uint8_t* p)
{
    switch (kOrder)
    {
        case Order24::lmh: return uint32_t (p[2]) << 24 | uint32_t (p[1]) << 16 | uint32_t (p[0]) << 8;
        case Order24::hml: return uint32_t (p[0]) << 24 | uint32_t (p[1]) << 16 | uint32_t (p[2]) << 8;
        case Order24::hlm: return uint32_t (p[0]) << 24 | uint32_t (p[2]) << 16 | uint32_t (p[1]) << 8;
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return 0;
}

// Host bits 7..0 are cut off without rounding.
template <Order24 kOrder>
inline void write24 (uint8_t* p, uint32_t host)
{
    const uint8_t high = uint8_t (host >> 24), middle = uint8_t (host >> 16), low = uint8_t (host >> 8);
    switch (kOrder)
    {
        case Order24::lmh: p[0] = low, p[1] = middle, p[2] = high; break;
        case Order24::hml: p[0] = high, p[1] = middle, p[2] = low; break;
        case Order24::hlm: p[0] = high, p[1] = low, p[2] = middle; break;
    }
}

// Without both buffers nothing is written, so nothing is reported either.
inline bool ready (const IsoConvertCall* call) { return call->source != nullptr && call->destination != nullptr; }

// ---- device to host ----------------------------------------------------------------------------

/// 24-bit device frames of kIn channels to host frames of kOut channels (the rest zero).
template <Order24 kOrder, int kIn, int kOut>
int64_t decode24 (IsoConvertCall* call)
{
    // This check must come before count is read; ready() itself dereferences the call.
    if (call == nullptr)
        return 0;
    // For the decoders count is in device bytes. A trailing partial frame is dropped: 20 bytes of
    // two-channel input give 20 / 6 = 3 frames.
    const uint64_t frames = call->count / (3 * kIn);
    // Counts host samples including the zeroed channels, so those 3 frames report 12 samples when
    // kOut is 4.
    const int64_t written = int64_t (frames * kOut);
    if (!ready (call))
        return 0;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // The output advances faster than the input, so converting in place would overwrite samples
    // not yet read.
    for (uint64_t f = 0; f < frames; ++f, in += 3 * kIn, out += 4 * kOut)
    {
        for (int c = 0; c < kIn; ++c)
            storeHost (out + 4 * c, read24<kOrder> (in + 3 * c));
        for (int c = kIn; c < kOut; ++c)
            storeHost (out + 4 * c, 0);
    }
    return written;
}

template <bool kBigEndian>
int64_t decode32 (IsoConvertCall* call)
{
    if (call == nullptr)
        return 0;
    // One to three trailing bytes that do not make a sample are ignored.
    const uint64_t samples = call->count / 4;
    if (!ready (call))
        return 0;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // Without a swap the bytes are already in host order, and memmove also copes with overlapping
    // buffers.
    if (!kBigEndian)
    {
        std::memmove (out, in, samples * 4);
        return int64_t (samples);
    }
    for (uint64_t i = 0; i < samples; ++i)
        storeHost (out + 4 * i, __builtin_bswap32 (loadHost (in + 4 * i)));
    return int64_t (samples);
}

// ---- host to device ----------------------------------------------------------------------------

/// Host frames of kHostChannels to device frames of kDeviceChannels: device channel d takes host
/// channel kRoute[d]. The device bytes of a trailing partial frame are written as silence, so that
/// every byte the returned count reports is defined.
template <Order24 kOrder, int kHostChannels, int kDeviceChannels, int... kRoute>
int64_t encode24 (IsoConvertCall* call)
{
    // A short route would otherwise make the loop below index past the end of the array.
    static_assert (sizeof...(kRoute) == kDeviceChannels, "one route entry per device channel");
    constexpr int route[] = { kRoute... };
    if (call == nullptr)
        return 0;
    // For the encoders count is in device samples and the result in device bytes, the opposite of
    // the decoders.
    const int64_t written = int64_t (call->count * 3);
    if (!ready (call))
        return 0;
    // Divides by the device channels, not the host channels: each frame consumes kHostChannels
    // host samples however few are sent on.
    const uint64_t frames = call->count / kDeviceChannels;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (uint64_t f = 0; f < frames; ++f, in += 4 * kHostChannels, out += 3 * kDeviceChannels)
        for (int d = 0; d < kDeviceChannels; ++d)
            write24<kOrder> (out + 3 * d, loadHost (in + 4 * route[d]));
    // The loop leaves out just past the last whole frame. With two device channels and count 5,
    // two frames fill 12 bytes, 3 bytes are zeroed here and 15 are reported.
    std::memset (out, 0, 3 * (call->count % kDeviceChannels));
    return written;
}

template <bool kBigEndian>
int64_t encode32 (IsoConvertCall* call)
{
    if (call == nullptr)
        return 0;
    const int64_t written = int64_t (call->count * 4);
    if (!ready (call))
        return 0;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    if (!kBigEndian)
    {
        std::memmove (out, in, call->count * 4);
        return written;
    }
    // Each sample is loaded whole before its store, so source and destination may be the same
    // buffer.
    for (uint64_t i = 0; i < call->count; ++i)
        storeHost (out + 4 * i, __builtin_bswap32 (loadHost (in + 4 * i)));
    return written;
}

// Keeps the upper 16 host bits, little-endian and without rounding: 0x12345678 becomes 34 12.
inline void write16 (uint8_t* p, uint32_t host)
{
    p[0] = uint8_t (host >> 16);
    p[1] = uint8_t (host >> 24);
}

// Sums all kChannels inputs of a frame, each scaled by its coefficient, into the first output slot
// of that frame. The other kChannels - 1 slots are left as they were.
template <int kChannels>
void mixerIfAMix (MixerIfAMixCall* call)
{
    if (call == nullptr || call->destination == nullptr || call->source == nullptr || call->coefficients == nullptr)
        return;
    // The result is acc >> 14, so 2^45 is the first sum whose result, 2^31, no longer fits in
    // int32_t. A coefficient of 16384 is therefore unity gain.
    constexpr int64_t kLimit = int64_t (1) << 45;
    int32_t* out = call->destination;
    const int32_t* in = call->source;
    for (uint32_t f = 0; f < call->frameCount; ++f, out += kChannels, in += kChannels)
    {
        // 64-bit products and sum wrap like the machine's multiply; in range they are exact
        uint64_t sum = 0;
        // Multiplying as unsigned gives the same low 64 bits as a signed multiply but keeps
        // overflow well defined.
        for (int j = 0; j < kChannels; ++j)
            sum += uint64_t (int64_t (in[j])) * uint64_t (call->coefficients[j]);
        const int64_t acc = int64_t (sum);
        // Clamps before narrowing. 0x7FFFFF00 is the largest positive value with a clear low byte,
        // matching the mask below. Exactly -2^45 still fits, hence the strict comparison on the
        // negative side. The mask rounds towards minus infinity: acc = -16384 shifts to -1 and is
        // stored as -256.
        if (acc >= kLimit)
            *out = int32_t (0x7FFFFF00);
        else if (acc < -kLimit)
            *out = INT32_MIN;
        else
            *out = int32_t ((acc >> 14) & ~int64_t (0xFF));
    }
}

} // namespace

int64_t usbDecode16 (IsoConvertCall* call)
{
    if (call == nullptr)
        return 0;
    // count is in bytes, and an odd last byte is ignored.
    const uint64_t samples = call->count / 2;
    if (!ready (call))
        return 0;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // Puts the little-endian 16-bit sample in bits 31..16, so bytes 34 12 become 0x12340000.
    for (uint64_t i = 0; i < samples; ++i)
        storeHost (out + 4 * i, uint32_t (in[2 * i]) << 16 | uint32_t (in[2 * i + 1]) << 24);
    return int64_t (samples);
}

// With one channel in and out, a frame is a single sample, so these work for any interleaving.
int64_t usbDecode24 (IsoConvertCall* call) { return decode24<Order24::lmh, 1, 1> (call); }
int64_t usbDecode24_HML (IsoConvertCall* call) { return decode24<Order24::hml, 1, 1> (call); }
int64_t usbDecode24_HLM (IsoConvertCall* call) { return decode24<Order24::hlm, 1, 1> (call); }
// These add silent channels, so count should cover whole device frames; the remainder is not
// converted.
int64_t usbDecode24_2to4 (IsoConvertCall* call) { return decode24<Order24::lmh, 2, 4> (call); }
int64_t usbDecode24_2to6 (IsoConvertCall* call) { return decode24<Order24::lmh, 2, 6> (call); }
int64_t usbDecode24_4to6 (IsoConvertCall* call) { return decode24<Order24::lmh, 4, 6> (call); }
int64_t usbDecode32Msb (IsoConvertCall* call) { return decode32<true> (call); }
int64_t usbDecode32 (IsoConvertCall* call) { return decode32<false> (call); }

int64_t usbEncode16 (IsoConvertCall* call)
{
    if (call == nullptr)
        return 0;
    // Two device bytes per host sample; count is in samples.
    const int64_t written = int64_t (call->count * 2);
    if (!ready (call))
        return 0;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    for (uint64_t i = 0; i < call->count; ++i)
        write16 (out + 2 * i, loadHost (in + 4 * i));
    return written;
}

int64_t usbEncode16EvenOdd (IsoConvertCall* call)
{
    if (call == nullptr)
        return 0;
    const int64_t written = int64_t (call->count * 2);
    if (!ready (call))
        return 0;
    // Entry i is the host sample sent in position i: the four even ones first, then the four odd
    // ones, so position 4 takes sample 1.
    constexpr int order[8] = { 0, 2, 4, 6, 1, 3, 5, 7 };
    const uint64_t groups = call->count / 8;
    const auto* in = static_cast<const uint8_t*> (call->source);
    auto* out = static_cast<uint8_t*> (call->destination);
    // With count 19, two groups fill 32 bytes, the memset clears 6 more and 38 are reported.
    for (uint64_t g = 0; g < groups; ++g, in += 32, out += 16)
        for (int i = 0; i < 8; ++i)
            write16 (out + 2 * i, loadHost (in + 4 * order[i]));
    // a partial group has no defined arrangement: it goes out as silence
    std::memset (out, 0, 2 * (call->count % 8));
    return written;
}

// Template arguments after the byte order are the host channels, the device channels and then the
// host channel for each device channel.
int64_t usbEncode24 (IsoConvertCall* call) { return encode24<Order24::lmh, 1, 1, 0> (call); }
// Route 1, 0 exchanges the two channels of each stereo frame.
int64_t usbEncode24STD_Swap (IsoConvertCall* call) { return encode24<Order24::lmh, 2, 2, 1, 0> (call); }
int64_t usbEncode24_HLM (IsoConvertCall* call) { return encode24<Order24::hlm, 1, 1, 0> (call); }
int64_t usbEncode24_HML (IsoConvertCall* call) { return encode24<Order24::hml, 1, 1, 0> (call); }
int64_t usbEncode24_4to2 (IsoConvertCall* call) { return encode24<Order24::lmh, 4, 2, 0, 1> (call); }
// The three routes below send host pair 0/1 twice, exchange the two pairs, or send pair 2/3 twice.
int64_t usbEncode24Route00 (IsoConvertCall* call) { return encode24<Order24::lmh, 4, 4, 0, 1, 0, 1> (call); }
int64_t usbEncode24Route10 (IsoConvertCall* call) { return encode24<Order24::lmh, 4, 4, 2, 3, 0, 1> (call); }
int64_t usbEncode24Route11 (IsoConvertCall* call) { return encode24<Order24::lmh, 4, 4, 2, 3, 2, 3> (call); }
// Host channels absent from the route are skipped: here 2..5 are read past and never sent.
int64_t usbEncode24_6to2 (IsoConvertCall* call) { return encode24<Order24::lmh, 6, 2, 0, 1> (call); }
int64_t usbEncode24_6to4 (IsoConvertCall* call) { return encode24<Order24::lmh, 6, 4, 0, 1, 2, 3> (call); }
int64_t usbEncode32Msb (IsoConvertCall* call) { return encode32<true> (call); }
int64_t usbEncode32 (IsoConvertCall* call) { return encode32<false> (call); }

// The template argument sets both the number of inputs summed and the stride of source and
// destination, so both buffers must be interleaved with that many channels.
void mixerIfAMix2Ch (MixerIfAMixCall* call) { mixerIfAMix<2> (call); }
void mixerIfAMix4Ch (MixerIfAMixCall* call) { mixerIfAMix<4> (call); }
void mixerIfAMix6Ch (MixerIfAMixCall* call) { mixerIfAMix<6> (call); }
