#pragma once
// Converters between the PCM sample formats of isochronous USB streams and the host sample format
// (interleaved signed 32-bit little-endian, the sample in the top bits, low bits 0), and the
// MixerIfA matrix mix kernels. All of them use general-purpose registers only.
#include <cstdint>

struct IsoConvertCall
{
    void* destination = nullptr;
    const void* source = nullptr;
    /// Input converters: device bytes in the source. Output converters: device samples to produce.
    uint64_t count = 0;
};

/// Input converters return the host samples written, output converters the device bytes written.
/// No record: 0. No source or no destination: nothing is written, the count is still returned.
/// Multi-channel rows convert whole device frames only.
using IsoConverter = int64_t (*) (IsoConvertCall*);

// Device to host.
int64_t usbDecode16 (IsoConvertCall* call);      ///< 16-bit LE -> value << 16
int64_t usbDecode24 (IsoConvertCall* call);      ///< 3 bytes low, middle, high
int64_t usbDecode24_HML (IsoConvertCall* call);  ///< 3 bytes high, middle, low
int64_t usbDecode24_HLM (IsoConvertCall* call);  ///< 3 bytes high, low, middle
int64_t usbDecode24_2to4 (IsoConvertCall* call); ///< 2-channel device frames -> 4-channel host frames
int64_t usbDecode24_2to6 (IsoConvertCall* call); ///< 2-channel device frames -> 6-channel host frames
int64_t usbDecode24_4to6 (IsoConvertCall* call); ///< 4-channel device frames -> 6-channel host frames
int64_t usbDecode32Msb (IsoConvertCall* call);   ///< 32-bit big-endian
int64_t usbDecode32 (IsoConvertCall* call);      ///< 32-bit little-endian copy

// Host to device; every 24-bit device sample is bits 31..8 of a host sample, no rounding.
int64_t usbEncode16 (IsoConvertCall* call);
int64_t usbEncode16EvenOdd (IsoConvertCall* call); ///< per 8 samples: 0, 2, 4, 6, 1, 3, 5, 7
int64_t usbEncode24 (IsoConvertCall* call);
int64_t usbEncode24STD_Swap (IsoConvertCall* call); ///< the samples of every pair exchanged
int64_t usbEncode24_HLM (IsoConvertCall* call);
int64_t usbEncode24_HML (IsoConvertCall* call);
int64_t usbEncode24_4to2 (IsoConvertCall* call);   ///< 4-channel host frames, channels 0, 1
int64_t usbEncode24Route00 (IsoConvertCall* call); ///< 4-channel host frames, channels 0, 1, 0, 1
int64_t usbEncode24Route10 (IsoConvertCall* call); ///< 4-channel host frames, channels 2, 3, 0, 1
int64_t usbEncode24Route11 (IsoConvertCall* call); ///< 4-channel host frames, channels 2, 3, 2, 3
int64_t usbEncode24_6to2 (IsoConvertCall* call);   ///< 6-channel host frames, channels 0, 1
int64_t usbEncode24_6to4 (IsoConvertCall* call);   ///< 6-channel host frames, channels 0 to 3
int64_t usbEncode32Msb (IsoConvertCall* call);
int64_t usbEncode32 (IsoConvertCall* call);

struct MixerIfAMixCall
{
    int32_t* destination = nullptr;  ///< output channel i of the first frame
    const int32_t* source = nullptr; ///< first host frame of N channels
    uint32_t frameCount = 0;
    const int64_t* coefficients = nullptr; ///< the N coefficients of output i; 16384 is unity
};

/// out = (sum source[j] * coefficient[j]) >> 14 with bits 7..0 cleared, saturated at +-2^45 to
/// 0x7FFFFF00 / 0x80000000; destination and source step by N samples per frame.
void mixerIfAMix2Ch (MixerIfAMixCall* call);
void mixerIfAMix4Ch (MixerIfAMixCall* call);
void mixerIfAMix6Ch (MixerIfAMixCall* call);
