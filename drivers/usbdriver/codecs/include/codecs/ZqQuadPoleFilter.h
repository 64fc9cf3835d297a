#pragma once
// RIAA playback equalisation: a fourth-order IIR section in double precision on one channel pair
// of an interleaved host-format block, in place, two channels at once with SSE2 packed doubles.
#include <cstddef>
#include <cstdint>

/// The filter state and coefficients, 16-byte aligned inside the holder. Every pair is two
/// doubles: lane 0 for the first channel of the pair, lane 1 for the second.
struct ZqQuadPoleFilterBlock
{
    double x[4][2];    ///< x[n], x[n-1], x[n-2], x[n-3]
    double y[4][2];    ///< y[n], y[n-1], y[n-2], y[n-3]
    double coef[8][2]; ///< b1, b2, b3, b4, a1, a2, a3, a4
    double gain[2];
    double scale[2];  ///< input scale, 2^31
    int32_t channels; ///< interleaved channels per frame (the stride)
};

struct ZqQuadPoleFilterData;

/// A run routine: filters count / channels frames of the pair at input into output (the same place).
using ZqQuadPoleFilterFunction = void (*) (ZqQuadPoleFilterData* holder);

struct ZqQuadPoleFilterData
{
    ZqQuadPoleFilterBlock* data = nullptr; ///< set by alignData
    int32_t* input = nullptr;              ///< first sample of the pair in the first frame
    int32_t* output = nullptr;             ///< set equal to input: the filter works in place
    uint32_t count = 0;                    ///< samples (frames times channels) in the block
    alignas (16) unsigned char room[15 + sizeof (ZqQuadPoleFilterBlock)];

    /// Points data at the first 16-byte boundary at or after the holder's start plus 32 bytes.
    void alignData();

    /// Logs the rate and channels, prepares the holder and returns its run routine: the
    /// up-sampling one at 44100 and 48000 Hz, the plain one at 88200 and 96000 Hz, nothing for
    /// any other rate or fewer than two channels (the input then passes unfiltered).
    static ZqQuadPoleFilterFunction createRIAA (ZqQuadPoleFilterData* holder, int32_t rate, int32_t channels);
};

/// Runs one filter step per frame. Nothing happens without holder, input, output or an aligned
/// data block, or when the block holds no whole frame. Call between dmaSaveHook and dmaRestoreHook.
void ZqQuadPoleFilterFunction_SSE (ZqQuadPoleFilterData* holder);
/// Runs two steps per frame, the second on a zero input, and writes the second result: for the
/// designs made for twice the stream's rate.
void ZqQuadPoleFilterFunction_UpSampling_SSE (ZqQuadPoleFilterData* holder);
