#include "sim_usb/AudioCheck.h"

#include "sim_usb/Instrument.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace TlSim::Usb
{

int framesPerPacket (uint32_t rate, uint64_t index)
{
    if (rate == 44100)
        return index % 10 == 0 ? 45 : 44;
    if (rate == 88200)
        return index % 5 == 0 ? 89 : 88;
    return int (rate / 1000);
}

void PatternCheck::reset()
{
    check = {};
    expected = -1;
    expectedBits = 0;
    lowZeroBefore = false;
    expectedShifted = false;
}

void PatternCheck::frame (const int32_t* samples, int channels, int bits)
{
    if (channels <= 0 || channels > kMaxChannels || bits < 8 || bits > 32)
        return;
    ++check.frames;
    bool silent = true;
    bool lowZero = true;
    for (int ch = 0; ch < channels; ++ch)
    {
        silent = silent && samples[ch] == 0;
        lowZero = lowZero && (samples[ch] & 0xFF) == 0;
    }
    if (silent)
    {
        ++check.silent;
        return;
    }
    if (bits == 32)
    {
        // A client with 24-bit samples leaves the container's low byte zero. The full 32-bit pattern
        // does that only at counters that are multiples of 256, never in two frames running.
        const bool was24 = expectedBits == 24 && expectedShifted;
        const bool in32 = expectedBits == 32 && expected >= 0;
        const bool as24 = lowZero && (was24 || !in32 || (lowZeroBefore && !matchesAt (samples, channels, 32, uint64_t (expected))));
        lowZeroBefore = lowZero;
        if (as24)
        {
            int32_t shifted[kMaxChannels];
            for (int ch = 0; ch < channels; ++ch)
                shifted[ch] = samples[ch] >> 8;
            hold (shifted, channels, 24, true);
            return;
        }
    }
    hold (samples, channels, bits, false);
}

int PatternCheck::matchesAt (const int32_t* samples, int channels, int bits, uint64_t n)
{
    int good = 0;
    for (int ch = 0; ch < channels; ++ch)
        good += samples[ch] == testSample (ch, n, bits) ? 1 : 0;
    return good;
}

void PatternCheck::hold (const int32_t* samples, int channels, int bits, bool shifted)
{
    if (bits != expectedBits || shifted != expectedShifted)
        expected = -1; // another width: a new stream
    expectedBits = bits;
    expectedShifted = shifted;
    const uint32_t mask = (1u << (bits - 5)) - 1;
    auto matches = [&] (uint64_t n) { return matchesAt (samples, channels, bits, n); };
    // The counter a channel carries when its channel bits are right.
    auto counterOf = [&]() -> int64_t
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const uint32_t v = uint32_t (samples[ch]) & (bits == 32 ? ~0u : (1u << bits) - 1);
            if (((v >> (bits - 5)) & 0x1F) == uint32_t (ch))
                return int64_t (v & mask);
        }
        return -1;
    };
    int64_t n = expected;
    if (n < 0 || matches (uint64_t (n)) == 0)
    {
        const int64_t found = counterOf();
        if (found >= 0)
        {
            if (n >= 0)
                ++check.breaks;
            n = found;
        }
    }
    if (n < 0)
    {
        // Nothing of the pattern in this frame and no counter to hold it against.
        check.badSamples += uint64_t (channels);
        return;
    }
    const int good = matches (uint64_t (n));
    check.badSamples += uint64_t (channels - good);
    if (good == channels)
        ++check.verified;
    expected = int64_t ((uint64_t (n) + 1) & mask);
}

void ToneCheck::reset()
{
    ring.clear();
    channels = 0;
    next = 0;
    filled = 0;
}

void ToneCheck::frame (const int32_t* samples, int count, int bits)
{
    if (count <= 0 || count > PatternCheck::kMaxChannels || bits < 8 || bits > 32)
        return;
    if (count != channels)
    {
        // Another channel count: a new stream.
        ring.assign (size_t (kFrames) * size_t (count), 0.0f);
        channels = count;
        next = 0;
        filled = 0;
    }
    const double scale = std::ldexp (1.0, 1 - bits);
    float* to = ring.data() + next * size_t (channels);
    for (int ch = 0; ch < channels; ++ch)
        to[ch] = float (samples[ch] * scale);
    next = (next + 1) % size_t (kFrames);
    filled = std::min (filled + 1, size_t (kFrames));
}

std::vector<ToneCheck::Channel> ToneCheck::measure (double rate) const
{
    std::vector<Channel> out;
    if (filled < size_t (kFrames) || !(rate > 0.0))
        return out;
    constexpr float kHysteresis = 0.01f; // of full scale: noise around zero is no crossing
    std::vector<double> periods;
    for (int ch = 0; ch < channels; ++ch)
    {
        float peak = 0.0f;
        bool below = false;
        bool crossed = false;
        double last = 0.0;
        float previous = 0.0f;
        periods.clear();
        for (size_t i = 0; i < size_t (kFrames); ++i)
        {
            const float y = ring[((next + i) % size_t (kFrames)) * size_t (channels) + size_t (ch)];
            peak = std::max (peak, std::abs (y));
            if (y == 0.0f)
            {
                // Digital silence, as where a stream restarted: the periods start anew after it.
                below = crossed = false;
            }
            else if (y < -kHysteresis)
                below = true;
            else if (below && y > 0.0f)
            {
                // Where the line between the two samples crosses zero, between whole frames.
                const double at = double (i) - double (y) / double (y - previous);
                below = false;
                if (crossed)
                    periods.push_back (at - last);
                crossed = true;
                last = at;
            }
            previous = y;
        }
        // The frequency over the periods of the tone itself: a period cut short or stretched by a silent
        // stretch (a stream that restarted) is left out, so a gap does not read as another frequency.
        double hz = 0.0;
        if (!periods.empty())
        {
            std::vector<double> sorted (periods);
            std::nth_element (sorted.begin(), sorted.begin() + std::ptrdiff_t (sorted.size() / 2), sorted.end());
            const double median = sorted[sorted.size() / 2];
            double frames = 0.0;
            size_t count = 0;
            for (double p : periods)
                if (p >= median / 1.5 && p <= 1.5 * median)
                    frames += p, ++count;
            hz = double (count) * rate / frames;
        }
        out.push_back ({ peak > 0.0f ? 20.0 * std::log10 (double (peak)) : -INFINITY, hz });
    }
    return out;
}

} // namespace TlSim::Usb
