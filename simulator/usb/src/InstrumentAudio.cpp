// The instruments' audio endpoints: the signal they send and the check of what they receive.
#include "sim_usb/Instrument.h"

#include <algorithm>
#include <cstring>

namespace TlSim::Usb
{

namespace
{
constexpr uint32_t kLinkRate = 48000; // the link generations stream at one rate
constexpr size_t kGen1Header = 104, kGen1SideArea = 98, kGen2Header = 32, kGen2SideArea = 28;

// Index of the first nonzero byte among the first n, or 255.
uint8_t firstNonzero (const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return uint8_t (i);
    return 255;
}

int32_t readSample (const uint8_t* p, int bytes, bool bigEndian)
{
    uint32_t v = 0;
    for (int b = 0; b < bytes; ++b)
        v |= uint32_t (p[b]) << (bigEndian ? 8 * (bytes - 1 - b) : 8 * b);
    const int shift = 32 - 8 * bytes;
    return int32_t (v << shift) >> shift;
}

// Stamps a rising edge of a sample past half of the width's full scale.
void noteEdge (std::vector<Instrument::EdgeStamp>& stamps, bool& high, int32_t sample, int bits, uint64_t position, uint64_t busFrame,
               uint64_t submitted = 0)
{
    const int64_t half = int64_t (1) << (bits - 2);
    const bool now = sample > half || sample < -half;
    if (now && !high && stamps.size() < Instrument::kMaxEdges)
        stamps.push_back ({ position, busFrame, submitted });
    high = now;
}

void writeSample (uint8_t* p, int32_t v, int bytes, bool bigEndian)
{
    for (int b = 0; b < bytes; ++b)
        p[b] = uint8_t (uint32_t (v) >> (bigEndian ? 8 * (bytes - 1 - b) : 8 * b));
}
} // namespace

void Instrument::inputFrame (uint8_t* to, int channels, int bytes, bool bigEndian, uint32_t rate)
{
    int32_t samples[InputSignal::kMaxChannels];
    channels = std::min (channels, InputSignal::kMaxChannels);
    signalPath.inputFrame (frameCounter, samples, channels, 8 * bytes, rate);
    if (channels > 0)
        noteEdge (edges.input, inputHigh, samples[0], 8 * bytes, frameCounter, busFrame);
    for (int ch = 0; ch < channels; ++ch)
        writeSample (to + ch * bytes, samples[ch], bytes, bigEndian);
    ++frameCounter;
}

size_t Instrument::gen1InPacket (uint8_t* data, size_t maxLength)
{
    AlternateFormat f = gen1Alternate (alternates[kAudioInInterfaceGen1]);
    size_t frameBytes = size_t (f.channels * f.bytesPerSample);
    if (maxLength < 6)
        return 0;
    size_t n = 48;
    if (6 + n * frameBytes > maxLength)
        n = frameBytes ? (maxLength - 6) / frameBytes : 0;
    std::memset (data, 0, 6);
    data[0] = uint8_t (n);
    for (size_t i = 0; i < n; ++i)
        inputFrame (data + 6 + i * frameBytes, f.channels, f.bytesPerSample, false, kLinkRate);
    return 6 + n * frameBytes;
}

size_t Instrument::gen2InUnit (uint8_t* data, size_t maxLength)
{
    size_t unit = gen2MaxPacket (info.inputs);
    if (maxLength < unit)
        return 0;
    std::memset (data, 0, unit);
    const size_t n = 6; // 48 frames per millisecond
    data[0] = uint8_t (n);
    for (size_t i = 0; i < n; ++i)
        inputFrame (data + kGen2Header + i * size_t (info.inputs) * 4, info.inputs, 4, true, kLinkRate);
    // The side area after the unit's first word: 4 bytes of private data a frame; an instrument that
    // streams its own adds to what the device host queued.
    if (device)
    {
        privateStream.clear();
        device->streamPrivateData (n, privateStream);
        if (privateIn.size() + privateStream.size() <= kMaxPrivateQueued)
            privateIn.insert (privateIn.end(), privateStream.begin(), privateStream.end());
    }
    for (size_t k = 0; k < 4 * n && !privateIn.empty(); ++k)
    {
        data[4 + k] = privateIn.front();
        privateIn.pop_front();
    }
    return unit; // every unit padded to its full size
}

size_t Instrument::uac1InPacket (uint8_t* data, size_t maxLength)
{
    // Alternate 1: 2 x 16 bit, 2: 2 x 24 bit, little-endian; frames per packet by the rate's pattern.
    const int bytes = alternates[kUac1InInterface] == 1 ? 2 : 3;
    const size_t frameBytes = size_t (2 * bytes);
    const size_t n = std::min (size_t (framesPerPacket (rateIn, uac1InPackets++)), maxLength / frameBytes);
    for (size_t i = 0; i < n; ++i)
        inputFrame (data + i * frameBytes, 2, bytes, false, rateIn);
    return n * frameBytes;
}

void Instrument::frameStarted (uint64_t frame)
{
    std::lock_guard<std::mutex> lock (mutex);
    busFrame = highSpeed() ? frame / 8 : frame;
    signalPath.unitStarted (frameCounter);
}

void Instrument::isochronousOutSubmitted (uint8_t, uint64_t microframe)
{
    std::lock_guard<std::mutex> lock (mutex);
    outSubmitted = microframe / 8;
}

void Instrument::audioStreamSelected (uint8_t number)
{
    const uint8_t inInterface = classCompliant() ? kUac1InInterface : highSpeed() ? kAudioInInterfaceGen2 : kAudioInInterfaceGen1;
    const uint8_t outInterface = classCompliant() ? kUac1OutInterface : highSpeed() ? kAudioOutInterfaceGen2 : kAudioOutInterfaceGen1;
    if (number == inInterface)
        uac1InPackets = 0;
    // A stream that starts in either direction places the output anew on the input's time line.
    if (number == inInterface || number == outInterface)
        signalPath.restartOutput();
}

void Instrument::checkFrames (const uint8_t* audio, int frames, int channels, int bytes, bool bigEndian, int64_t position,
                              const uint8_t* side, size_t sidePerFrame, size_t sideArea)
{
    int32_t samples[PatternCheck::kMaxChannels];
    const size_t frameBytes = size_t (channels) * size_t (bytes);
    for (int f = 0; f < frames; ++f)
    {
        const uint8_t* p = audio + size_t (f) * frameBytes;
        for (int ch = 0; ch < channels; ++ch)
            samples[ch] = readSample (p + ch * bytes, bytes, bigEndian);
        outPattern.frame (samples, channels, 8 * bytes);
        outTone.frame (samples, channels, 8 * bytes);
        if (channels > 0 && position + f >= 0)
            noteEdge (edges.output, outputHigh, samples[0], 8 * bytes, uint64_t (position + f), busFrame, outSubmitted);
        const size_t at = size_t (f) * sidePerFrame;
        const bool hasSide = side && at + sidePerFrame <= sideArea;
        signalPath.outputFrame (position + f, samples, channels, 8 * bytes, hasSide ? side + at : nullptr, hasSide ? sidePerFrame : 0);
    }
}

void Instrument::checkOutput (const uint8_t* data, size_t length)
{
    if (!highSpeed())
    {
        checkGen1Output (data, length);
        return;
    }
    // A second-generation transfer may carry several units.
    const size_t unit = gen2MaxPacket (info.outputs);
    if (length <= unit)
    {
        checkGen2Output (data, length);
        return;
    }
    for (size_t at = 0; at + unit <= length; at += unit)
        checkGen2Output (data + at, unit);
}

// n at byte 0, at byte 1 the index of the first nonzero byte among the first 2 n side-data bytes
// (255: none), the running frame count after the packet big-endian at 2-5, 98 bytes of side data
// (2 a frame) from 6, and from 104 n frames of little-endian samples of the selected alternate.
void Instrument::checkGen1Output (const uint8_t* data, size_t length)
{
    const AlternateFormat f = gen1Alternate (alternates[kAudioOutInterfaceGen1]);
    if (f.channels <= 0 || f.channels > PatternCheck::kMaxChannels)
        return;
    AudioCheck& c = outPattern.counts();
    ++c.packets;
    if (length < kGen1Header)
    {
        ++c.headerErrors;
        return;
    }
    const size_t frameBytes = size_t (f.channels * f.bytesPerSample);
    const size_t declared = data[0];
    bool bad = length != kGen1Header + declared * frameBytes;
    const size_t frames = std::min (declared, (length - kGen1Header) / frameBytes); // never beyond the packet
    const uint8_t* side = data + 6;
    bad = bad || data[1] != firstNonzero (side, std::min (2 * frames, kGen1SideArea));
    if (bad)
        ++c.headerErrors;
    const uint32_t count = uint32_t (data[2]) << 24 | uint32_t (data[3]) << 16 | uint32_t (data[4]) << 8 | data[5];
    bool countBreak = false;
    const int64_t position = signalPath.placeOutput (int (declared), count, 0xFFFFFFFFu, &countBreak);
    if (countBreak)
        ++c.countBreaks;
    checkFrames (data + kGen1Header, int (frames), f.channels, f.bytesPerSample, false, position, side, 2, kGen1SideArea);
}

// A unit: n at byte 0 (7), byte 1 as above over the first 4 n side-data bytes, the running frame
// count after the unit big-endian at 2-3, 28 bytes of side data (4 a frame) from 4, big-endian 32-bit
// samples from 32.
void Instrument::checkGen2Output (const uint8_t* data, size_t length)
{
    const int channels = info.outputs;
    if (channels <= 0 || channels > PatternCheck::kMaxChannels)
        return;
    AudioCheck& c = outPattern.counts();
    ++c.packets;
    if (length < kGen2Header)
    {
        ++c.headerErrors;
        return;
    }
    const size_t frameBytes = size_t (channels) * 4;
    const size_t declared = data[0];
    bool bad = declared > (length - kGen2Header) / frameBytes;
    const size_t frames = std::min (declared, (length - kGen2Header) / frameBytes);
    const uint8_t* side = data + 4;
    bad = bad || data[1] != firstNonzero (side, std::min (4 * frames, kGen2SideArea));
    if (bad)
        ++c.headerErrors;
    const uint32_t count = uint32_t (data[2]) << 8 | data[3];
    bool countBreak = false;
    const int64_t position = signalPath.placeOutput (int (declared), count, 0xFFFFu, &countBreak);
    if (countBreak)
        ++c.countBreaks;
    checkFrames (data + kGen2Header, int (frames), channels, 4, true, position, side, 4, kGen2SideArea);
}

// The class-compliant stream: whole frames only, as many as the host sent.
void Instrument::checkUac1Output (const uint8_t* data, size_t length)
{
    const int bytes = alternates[kUac1OutInterface] == 1 ? 2 : 3;
    const size_t frameBytes = size_t (2 * bytes);
    AudioCheck& c = outPattern.counts();
    ++c.packets;
    if (length % frameBytes)
        ++c.headerErrors;
    const int frames = int (length / frameBytes);
    const int64_t position = signalPath.placeOutput (frames, std::nullopt, 0, nullptr);
    checkFrames (data, frames, 2, bytes, false, position, nullptr, 0, 0);
}

Instrument::OutputCheck Instrument::outputCheck() const
{
    std::lock_guard<std::mutex> lock (mutex);
    const AudioCheck& c = outPattern.counts();
    OutputCheck o;
    o.verified = c.verified;
    o.mismatches = c.badSamples;
    o.silent = c.silent;
    return o;
}

AudioCheck Instrument::audioCheck() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return outPattern.counts();
}

void Instrument::resetOutputCheck()
{
    std::lock_guard<std::mutex> lock (mutex);
    outPattern.reset();
    outTone.reset();
    edges = {};
    outputHigh = inputHigh = false;
}

Instrument::EdgeStamps Instrument::edgeStamps() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return edges;
}

std::vector<ToneCheck::Channel> Instrument::outputTone() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return outTone.measure (classCompliant() ? rateOut : kLinkRate);
}

std::string Instrument::set (const std::string& key, const std::string& value)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (InputSignal::isKey (key))
            return signalPath.set (key, value);
        if (key == "midiout")
        {
            // "hold": the MIDI OUT endpoint takes nothing (NAK) until "drain".
            if (value != "hold" && value != "drain")
                return "midiout takes hold or drain";
            midiOutHeld = value == "hold";
            return {};
        }
    }
    return setIdentity (key, value);
}

Instrument::SignalState Instrument::signal() const
{
    std::lock_guard<std::mutex> lock (mutex);
    SignalState s;
    s.delay = signalPath.delay();
    s.loopBack = signalPath.loopBack();
    s.tone = signalPath.tone();
    s.markers = signalPath.markers();
    s.pulses = signalPath.pulses();
    return s;
}

} // namespace TlSim::Usb
