// What an instrument puts on its inputs: the testSample pattern, or a test tone, or its outputs looped
// back after a fixed delay; and the latency answer, a near full-scale pulse on every input a fixed
// delay after an output frame whose side data begins 0xEC 0x40.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace TlSim::Usb
{

class InputSignal
{
public:
    static constexpr int kMaxDelay = 48000;      // frames
    static constexpr int kDefaultDelay = 96;     // two milliseconds at 48 kHz
    static constexpr double kPulseLevel = 0.985; // of full scale
    static constexpr double kToneLevel = 0.5;    // of full scale
    static constexpr int kMaxChannels = 32;

    // The delay D in frames between an output frame and the input frame it reaches, for the loop-back
    // and the latency pulse alike. A delay shorter than one packet can find that input frame already
    // sent: the pulse then goes out on the next frame sent.
    void setDelay (int frames);
    int delay() const { return delayFrames; }
    void setLoopBack (bool on);
    bool loopBack() const { return looping; }
    // A sine on every input in place of the pattern; empty: the pattern.
    void setTone (std::optional<double> hz) { toneHz = hz; }
    std::optional<double> tone() const { return toneHz; }
    // The pattern and the tone `bits` below their level (0 to 16); the loop-back and the pulse stay whole.
    void setLevelShift (int bits) { levelShift = bits < 0 ? 0 : bits > 16 ? 16 : bits; }
    // Reads "latency <D>", "loopback <D>|off" and "tone <Hz>|off". Empty when applied, "unknown" when
    // the key is not one of these, else what is wrong with the value.
    std::string set (const std::string& key, const std::string& value);
    static bool isKey (const std::string& key);

    // Positions are input frames sent since the instrument was plugged in. A unit (frame or
    // microframe) starts with the input position of its first frame; output packets are placed on
    // that time line when their stream starts, then by their own running count.
    void unitStarted (uint64_t inputPosition) { unitStart = inputPosition; }
    // The output stream started anew (alternate selected, input restarted): the next packet anchors it.
    void restartOutput();
    // An output packet of `frames` frames; `countAfter` is its running frame count (masked by
    // `countMask`) when the format carries one. Returns the position of its first frame.
    int64_t placeOutput (int frames, std::optional<uint32_t> countAfter, uint32_t countMask, bool* countBreak);
    // One output frame at a position: `samples` are `bits` wide, `side` its side-data bytes.
    void outputFrame (int64_t position, const int32_t* samples, int channels, int bits, const uint8_t* side, size_t sideBytes);

    // The input frame at a position, `channels` samples `bits` wide, at `rate` Hz (for the tone).
    void inputFrame (uint64_t position, int32_t* samples, int channels, int bits, uint32_t rate);

    // Markers seen on the outputs and pulses put on the inputs.
    uint64_t markers() const { return markerCount; }
    uint64_t pulses() const { return pulseCount; }
    static int32_t pulseValue (int bits);

private:
    struct Slot
    {
        int64_t position = -1;
        int channels = 0;
    };
    void resizeLine();
    int delayFrames = kDefaultDelay;
    bool looping = false;
    std::optional<double> toneHz;
    int levelShift = 0;
    uint64_t unitStart = 0;
    bool anchored = false;
    int64_t nextOutput = 0;
    std::optional<uint32_t> lastCount;
    // The loop-back line: output frames by position, left-justified 32-bit samples.
    std::vector<Slot> slots;
    std::vector<int32_t> line;
    std::deque<uint64_t> pendingPulses;
    uint64_t markerCount = 0, pulseCount = 0;
};

} // namespace TlSim::Usb
