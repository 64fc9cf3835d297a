/*
 * Estimates the input and output latency and the output offset, in frames, from the performance
 * mode, buffer size and sample rate. computeLatencies picks one formula by device family. Each
 * formula first builds the offset, then a total made of the offset and a margin, and splits that
 * total between input and output. The constants differ per family and mostly per rate. The
 * arithmetic is in 64 bits and narrowed when the results are stored.
 */
#include "asio_common/Latency.h"

#include "asio_common/OtherMakerIds.h"

namespace asio_common
{
namespace
{

// Counts how often b must be halved to reach 32 or less: 256 gives 3, 100 gives 2.
int64_t halvings (int64_t b)
{
    int64_t h = 0;
    while (b > 32)
    {
        b /= 2;
        ++h;
    }
    return h;
}

int64_t roundUpTo (int64_t b, int64_t s) { return s <= 0 ? b : ((b + s - 1) / s) * s; }

void secondGeneration (int64_t L, int64_t N, int64_t B, uint16_t product, LatencyInfo& out)
{
    const int64_t S = 48 * L;
    const int64_t offset = (N + 2) * S + B + 86;
    const int64_t I = (B <= S ? S : roundUpTo (B, S)) + 4;
    const int64_t O = offset - I;
    int64_t d = 166;
    switch (product)
    {
        case 10: d += 2; break;
        case 12: d += 35; break;
        case 14: d += 39; break;
        case 16: d += 66; break;
        case 20: d += 35; break;
        case 28: d += 35; break;
        default: break;
    }
    out.outputOffset = int32_t (offset);
    out.inputLatency = int32_t (I + d / 2);
    // Takes the larger half of an odd d, so no frame is lost: 201 splits into 100 and 101.
    out.outputLatency = int32_t (O + (d - d / 2));
}

// The total is offset + 464. With L = 1, N = 2 and B = 128, the offset is 384 and the split is 416
// in, 432 out.
void firstGeneration (int64_t L, int64_t N, int64_t B, LatencyInfo& out)
{
    const int64_t h = halvings (B);
    const int64_t offset = 48 * (L * (N + 1) + 1) + 48 * h * L + B - 32;
    const int64_t in = 48 * L + B + 240;
    out.outputOffset = int32_t (offset);
    out.inputLatency = int32_t (in);
    out.outputLatency = int32_t (offset + 464 - in);
}

// Returns G and fills the offset; the caller splits G.
void interruptStreaming (int64_t L, int64_t N, int64_t B, int64_t R, LatencyInfo& out)
{
    int64_t D, E, C, Q;
    if (R == 192000)
    {
        D = 200;
        E = 702;
        C = 210;
        Q = 128;
    }
    else if (R == 176400)
    {
        D = 184;
        E = 666;
        C = 172;
        Q = 128;
    }
    else if (R == 96000)
    {
        D = 104;
        E = 366;
        C = 90;
        Q = 64;
    }
    else if (R == 88200)
    {
        D = 96;
        E = 334;
        C = 85;
        Q = 64;
    }
    else if (R == 48000)
    {
        D = 56;
        E = 173;
        C = 55;
        Q = 32;
    }
    else
    {
        // Used for 44100 and for rates not listed above.
        D = 48;
        E = 159;
        C = 50;
        Q = 32;
    }

    int64_t offset, G;
    if (L == 1 && N == 3)
    {
        offset = E - Q + B;
        if (B > Q)
            offset += (B - Q) / 2;
        offset += D;
        G = offset + C;
    }
    else
    {
        offset = L * D * N + 4 * B / 3 + 3 * L * R / 2000;
        if (L > 3 || N > 3)
            offset += (L - 1) * B / 4;
        G = offset + C;
        if (R > 48000)
        {
            // High rates are compared with the same mode at a rate of 48000 or less, the buffer
            // being halved along with the rate. The inner call gets r <= 48000, so it does not
            // recurse again.
            int64_t r = R, b = B;
            while (r > 48000)
            {
                r /= 2;
                b /= 2;
            }
            LatencyInfo copy;
            interruptStreaming (L, N, b, r, copy);
            // Totals are compared in microseconds. With L = 1, N = 2, B = 128 at 96000, G is 612
            // frames or 6375 us, against 324 frames or 6750 us at 48000; the missing 375 us add 36
            // frames to both G and offset.
            int64_t extra = (int64_t (copy.inputLatency) + copy.outputLatency) * 1000000 / r - G * 1000000 / R;
            if (extra > 0)
            {
                G += R * extra / 1000000;
                offset += R * extra / 1000000;
            }
        }
    }
    out.outputOffset = int32_t (offset);
    // Two fifths of G go to the input and the rest to the output: 332 splits into 132 and 200.
    out.inputLatency = int32_t (2 * G / 5);
    out.outputLatency = int32_t (G - out.inputLatency);
}

void isochronousStreaming (int64_t L, int64_t N, int64_t B, int64_t R, LatencyInfo& out)
{
    int64_t e, d, q;
    switch (R)
    {
        case 44100:
            e = -5;
            d = 42;
            q = 32;
            break;
        case 48000:
            e = 3;
            d = 43;
            q = 32;
            break;
        case 88200:
            e = 24;
            d = 49;
            q = 64;
            break;
        case 96000:
            e = 44;
            d = 52;
            q = 64;
            break;
        case 176400:
            e = 64;
            d = 81;
            q = 128;
            break;
        case 192000:
            e = 100;
            d = 87;
            q = 128;
            break;
        default:
            e = 0;
            d = 42;
            q = 32;
            break;
    }
    const int64_t T = R * L / 1000;
    int64_t offset = e + N * T + 3 * B;
    // Adds one millisecond of frames per binary digit of B / q. With B = 256 and q = 32, k runs 8,
    // 4, 2, 1 and adds 4 * 48 at 48000.
    for (int64_t k = B / q; k >= 1; k /= 2)
        offset += R / 1000;
    const int64_t I = (T > 0 ? roundUpTo (B, T) : B) + R / 10000;
    out.outputOffset = int32_t (offset);
    out.inputLatency = int32_t (I);
    // Input plus output equals offset + d, so a larger rounded-up input share lowers the output
    // share.
    out.outputLatency = int32_t (offset + d - I);
}

void otherDevice (int64_t L, int64_t N, int64_t B, int64_t R, const UsbDeviceId& id, uint32_t firmware, bool interruptMode,
                  LatencyInfo& out)
{
    namespace om = other_makers;
    const int64_t T = R * L / 1000;
    const int64_t h = halvings (B);
    int64_t W = R >= 176400 ? 331 : R >= 88200 ? 359 : 340;
    int64_t P = 0, offset = 0;
    if (interruptMode)
    {
        // A non-zero offset here also keeps the general formula below from replacing it.
        offset = B + (N + 1) * T + T + B / 4;
        W = 10;
    }
    // The order of these tests matters: each later match overwrites W, including the 10 set for
    // interrupt mode.
    if (id.isKvb20DeviceC())
    {
        bool marked = om::isAny (id, om::kMarkedLatency);
        if (marked && om::is (id, om::kMarkedFromFirmware) && firmware < om::kMarkedFirmware)
            marked = false;
        // The mark lowers the margin below 176400 alone: 209 instead of 359 at 88200 and 96000,
        // 140 instead of 340 at lower rates.
        W = R >= 176400 ? 331 : R >= 88200 ? (marked ? 209 : 359) : (marked ? 140 : 340);
    }
    if (om::is (id, om::kFixedMargin))
        W = 190;
    if (om::is (id, om::kRateMargin))
        W = R >= 88200 ? 295 : 290;
    if (offset == 0)
        offset = (R * (L * N + L + 1) + h * R * L) / 1000 + B - 32;
    if (om::isAny (id, om::kLoweredMargin))
    {
        int64_t lower = 0;
        switch (R)
        {
            case 192000: lower = 173; break;
            case 176400: lower = 187; break;
            case 96000: lower = 115; break;
            case 88200: lower = 135; break;
            case 48000: lower = 198; break;
            case 44100: lower = 184; break;
            default: break;
        }
        // Lowers whatever margin was chosen so far: at 48000, 340 becomes 142. P then moves half
        // the raised offset from the output to the input share.
        W -= lower;
        offset += 30;
        P = offset / 2;
    }
    const int64_t in = T + P + B + R / 10000;
    out.outputOffset = int32_t (offset);
    out.inputLatency = int32_t (in);
    out.outputLatency = int32_t (offset + W - in);
}
} // namespace

// The caller sets latency.bufferSize first; the three results are overwritten and forced is left
// alone. The first matching family wins, so the order of the tests is part of the rule. The two
// Tandemlink formulas do not use the sample rate.
void computeLatencies (const PerformanceMode& mode, const UsbDeviceId& device, uint32_t firmwareVersion, LatencyInfo& latency,
                       uint32_t sampleRate, bool interruptMode)
{
    const int64_t L = mode.length();
    const int64_t N = mode.count();
    const int64_t B = latency.bufferSize;
    const int64_t R = sampleRate;
    if (device.isTandemlink2Device())
        secondGeneration (L, N, B, device.idProduct, latency);
    else if (device.isTandemlink1Device())
        firstGeneration (L, N, B, latency);
    else if (device.streamsOverInterruptA (interruptMode) || device.streamsOverInterruptB (interruptMode) || device.isKvb20IntOnlyDevice())
        interruptStreaming (L, N, B, R, latency);
    else if (device.streamsOverIsocA (interruptMode) || device.streamsOverIsocB (interruptMode))
        isochronousStreaming (L, N, B, R, latency);
    else
        otherDevice (L, N, B, R, device, firmwareVersion, interruptMode, latency);
}

} // namespace asio_common
