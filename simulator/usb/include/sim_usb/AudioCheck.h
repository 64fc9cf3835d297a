// The instruments' view of the audio the computer sends: every decoded frame is held against the
// channel/frame-counter pattern of testSample at the stream's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TlSim::Usb
{

// Counters of the audio an instrument received since it was plugged in (or the last reset).
struct AudioCheck
{
    uint64_t packets = 0;      // audio packets (second generation: units) decoded
    uint64_t frames = 0;       // frames decoded from them
    uint64_t verified = 0;     // frames whose every channel carried the pattern
    uint64_t silent = 0;       // all-zero frames (silence before a client writes); never a break
    uint64_t breaks = 0;       // places where the pattern's frame counter did not continue
    uint64_t badSamples = 0;   // samples off the pattern (wrong channel, or not the frame's counter)
    uint64_t countBreaks = 0;  // packets whose running frame count did not follow the one before
    uint64_t headerErrors = 0; // packets whose header contradicts their length or their side data
};

// Frames in the i-th full-speed packet of a class-compliant stream since it started: 44100 Hz sends
// 45 at i mod 10 = 0 and 44 otherwise, 88200 Hz 89 at i mod 5 = 0 and 88 otherwise, other rates
// rate / 1000 in every packet.
int framesPerPacket (uint32_t rate, uint64_t index);

// Holds frames of sign-extended samples against testSample (channel, n, bits) with n contiguous.
class PatternCheck
{
public:
    static constexpr int kMaxChannels = 32;

    // One frame; `samples` holds `channels` values `bits` wide (sign-extended). A 32-bit container
    // whose samples all have a zero low byte is held against the 24-bit pattern (sample >> 8), unless
    // it continues a 32-bit stream.
    void frame (const int32_t* samples, int channels, int bits);
    const AudioCheck& counts() const { return check; }
    AudioCheck& counts() { return check; }
    void reset();

private:
    void hold (const int32_t* samples, int channels, int bits, bool shifted);
    static int matchesAt (const int32_t* samples, int channels, int bits, uint64_t n);

    AudioCheck check;
    int64_t expected = -1; // the counter the next frame should carry; -1 before the first pattern frame
    int expectedBits = 0;
    bool expectedShifted = false; // the stream is 24-bit samples in a 32-bit container
    bool lowZeroBefore = false;   // the last non-silent 32-bit frame had every low byte zero
};

// The last kFrames frames the computer sent, to tell whether they carry a tone: per channel the peak
// level and the frequency found from the upward zero crossings.
class ToneCheck
{
public:
    static constexpr int kFrames = 9600; // 200 ms at 48 kHz

    void frame (const int32_t* samples, int channels, int bits);
    void reset();

    struct Channel
    {
        double peakDb; // the largest sample in dB of full scale; -inf for silence
        double hz;     // over the periods between upward zero crossings; 0 without two in a row
    };
    // One entry per channel; empty until kFrames frames of one channel count arrived.
    std::vector<Channel> measure (double rate) const;
    // Frames held for the measurement (at most kFrames).
    int framesHeld() const { return int (filled); }

private:
    std::vector<float> ring; // kFrames frames of `channels` samples, in full-scale units
    int channels = 0;
    size_t next = 0;
    size_t filled = 0;
};

} // namespace TlSim::Usb
