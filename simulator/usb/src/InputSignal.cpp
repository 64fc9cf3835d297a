#include "sim_usb/InputSignal.h"

#include "sim_usb/Instrument.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace TlSim::Usb
{

namespace
{
constexpr int kLineChannels = 16; // outputs looped back; no instrument has more
constexpr size_t kMaxPendingPulses = 256;

int64_t fullScale (int bits) { return int64_t (1) << (bits - 1); }

bool parseDelay (const std::string& value, int& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol (value.c_str(), &end, 10);
    if (value.empty() || *end != 0 || errno != 0 || v < 0 || v > InputSignal::kMaxDelay)
        return false;
    out = int (v);
    return true;
}
} // namespace

bool InputSignal::isKey (const std::string& key) { return key == "latency" || key == "loopback" || key == "tone"; }

std::string InputSignal::set (const std::string& key, const std::string& value)
{
    const std::string delayRange = "0 to " + std::to_string (kMaxDelay);
    if (key == "latency")
    {
        int d = 0;
        if (!parseDelay (value, d))
            return "latency takes a delay in frames, " + delayRange;
        setDelay (d);
        return {};
    }
    if (key == "loopback")
    {
        if (value == "off")
        {
            setLoopBack (false);
            return {};
        }
        int d = 0;
        if (!parseDelay (value, d))
            return "loopback takes a delay in frames, " + delayRange + ", or off";
        setDelay (d);
        setLoopBack (true);
        return {};
    }
    if (key == "tone")
    {
        if (value == "off")
        {
            setTone (std::nullopt);
            return {};
        }
        char* end = nullptr;
        errno = 0;
        const double hz = std::strtod (value.c_str(), &end);
        if (value.empty() || *end != 0 || errno != 0 || !(hz >= 1.0 && hz <= 24000.0))
            return "tone takes a frequency in Hz, 1 to 24000, or off";
        setTone (hz);
        return {};
    }
    return "unknown";
}

void InputSignal::setDelay (int frames)
{
    const int d = std::clamp (frames, 0, kMaxDelay);
    if (d == delayFrames)
        return;
    delayFrames = d;
    if (looping)
        resizeLine();
}

void InputSignal::setLoopBack (bool on)
{
    if (on == looping)
        return;
    looping = on;
    if (on)
        resizeLine();
    else
    {
        slots.clear();
        slots.shrink_to_fit();
        line.clear();
        line.shrink_to_fit();
    }
}

void InputSignal::resizeLine()
{
    // Room for the delay and a few packets in flight; a power of two so positions index it directly.
    size_t capacity = 1024;
    while (capacity < size_t (delayFrames) + 2048)
        capacity *= 2;
    slots.assign (capacity, Slot {});
    line.assign (capacity * kLineChannels, 0);
}

void InputSignal::restartOutput()
{
    anchored = false;
    lastCount.reset();
}

int64_t InputSignal::placeOutput (int frames, std::optional<uint32_t> countAfter, uint32_t countMask, bool* countBreak)
{
    bool broke = false;
    int64_t position;
    if (!anchored)
    {
        position = int64_t (unitStart);
        anchored = true;
    }
    else if (countAfter && lastCount)
    {
        // The running count is the count after the packet: its first frame follows the last packet's.
        const uint32_t first = (*countAfter - uint32_t (frames)) & countMask;
        const uint32_t gap = (first - *lastCount) & countMask;
        if (gap == 0)
            position = nextOutput;
        else
        {
            broke = true;
            // A few packets lost keep their place on the time line; anything else anchors anew.
            position = gap <= countMask / 2 && gap <= uint32_t (kMaxDelay) ? nextOutput + int64_t (gap) : int64_t (unitStart);
        }
    }
    else
    {
        position = nextOutput;
    }
    lastCount = countAfter;
    nextOutput = position + frames;
    if (countBreak)
        *countBreak = broke;
    return position;
}

void InputSignal::outputFrame (int64_t position, const int32_t* samples, int channels, int bits, const uint8_t* side, size_t sideBytes)
{
    if (sideBytes >= 2 && side[0] == 0xEC && side[1] == 0x40)
    {
        ++markerCount;
        if (position >= 0 && pendingPulses.size() < kMaxPendingPulses)
            pendingPulses.push_back (uint64_t (position) + uint64_t (delayFrames));
    }
    if (!looping || slots.empty() || position < 0 || bits < 8 || bits > 32)
        return;
    const size_t at = size_t (position) & (slots.size() - 1);
    const int n = std::clamp (channels, 0, kLineChannels);
    slots[at].position = position;
    slots[at].channels = n;
    int32_t* to = line.data() + at * kLineChannels;
    for (int ch = 0; ch < n; ++ch)
        to[ch] = int32_t (uint32_t (samples[ch]) << (32 - bits));
}

int32_t InputSignal::pulseValue (int bits) { return int32_t (std::llround (kPulseLevel * double (fullScale (bits)))); }

void InputSignal::inputFrame (uint64_t position, int32_t* samples, int channels, int bits, uint32_t rate)
{
    channels = std::clamp (channels, 0, kMaxChannels);
    if (bits < 8 || bits > 32)
        return;
    const int64_t high = fullScale (bits) - 1, low = -fullScale (bits);
    int64_t tone = 0;
    if (toneHz && rate > 0)
    {
        // Phase from the position alone, so every channel and every stream start agree.
        const double cycles = std::fmod (double (position) * *toneHz, double (rate)) / double (rate);
        tone = std::llround (kToneLevel * double (high) * std::sin (2.0 * M_PI * cycles));
    }
    const Slot* looped = nullptr;
    const int32_t* back = nullptr;
    if (looping && !slots.empty() && position >= uint64_t (delayFrames))
    {
        const uint64_t from = position - uint64_t (delayFrames);
        const size_t at = size_t (from) & (slots.size() - 1);
        if (slots[at].position == int64_t (from))
        {
            looped = &slots[at];
            back = line.data() + at * kLineChannels;
        }
    }
    for (int ch = 0; ch < channels; ++ch)
    {
        int64_t v = (toneHz ? tone : looping ? 0 : testSample (ch, position, bits)) >> levelShift;
        if (looped && ch < looped->channels)
            v += int64_t (back[ch] >> (32 - bits));
        samples[ch] = int32_t (std::clamp (v, low, high));
    }
    bool pulse = false;
    for (auto it = pendingPulses.begin(); it != pendingPulses.end();)
    {
        if (*it <= position)
        {
            pulse = true;
            it = pendingPulses.erase (it);
        }
        else
        {
            ++it;
        }
    }
    if (pulse)
    {
        ++pulseCount;
        const int32_t p = pulseValue (bits);
        for (int ch = 0; ch < channels; ++ch)
            samples[ch] = p;
    }
}

} // namespace TlSim::Usb
