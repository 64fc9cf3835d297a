// A streaming owner that records what the audio thread hands it: every input buffer is held against
// the instruments' test pattern (channel in the top five bits, a frame counter below, left-justified
// in the driver's 32-bit container), and the output carries the same pattern, or silence.
#pragma once

#include "asio_client/BufferBlock.h"
#include "asio_client/QVWinDevice.h"
#include "asio_client/StreamingOwner.h"
#include "asio_common/AsioRegistry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace stream_check
{

// The pattern value of one sample at its width, right-justified and sign-extended.
inline int32_t pattern (int channel, uint64_t frame, int bits)
{
    const int low = bits - 5;
    const uint32_t v = (uint32_t (channel & 0x1F) << low) | uint32_t (frame & ((1u << low) - 1));
    return int32_t (v << (32 - bits)) >> (32 - bits);
}

struct Counts
{
    uint64_t frames = 0, bad = 0, breaks = 0, zeros = 0, switches = 0, maxFrames = 0;
    std::string text() const
    {
        char s[200];
        std::snprintf (s, sizeof s, "frames %llu bad %llu breaks %llu zeros %llu switches %llu maxframes %llu", (unsigned long long) frames,
                       (unsigned long long) bad, (unsigned long long) breaks, (unsigned long long) zeros, (unsigned long long) switches,
                       (unsigned long long) maxFrames);
        return s;
    }
};

class RecordingOwner : public asio_client::StreamingOwner
{
public:
    // The output goes `outputOffset` frames ahead in the device's output ring, as the ASIO driver
    // places it (a first-generation device in performance mode 3/3 at 256 frames: 1280). Its pattern
    // is `outputBits` wide, left-justified (0: the format's output resolution); a device whose ring
    // carries 24-bit samples in a 32-bit format gets the 24-bit pattern.
    RecordingOwner (const ::StreamFormat& f, uint32_t bufferFrames, bool outputPattern, int32_t outputOffset = 1280, int outputBits = 0)
        : format (f),
          buffer (bufferFrames),
          outputs (outputPattern),
          offset (outputOffset),
          outBits (outputBits),
          settings ("SOFTWARE\\ASIO\\Tandemlink E2E\\Settings")
    {
    }

    uint32_t getStreamingBufferSize() override { return buffer; }
    const ::StreamFormat& getStreamFormat() override { return format; }
    asio_common::AsioRegistry* settingsRegistry() override { return &settings; }
    bool converterBufferSwitch (asio_client::QVWinDevice*) override { return false; }
    void bufferSwitch (asio_client::QVWinDevice* device, uint32_t frames) override
    {
        if (const int ms = stallMs.exchange (0))
            std::this_thread::sleep_for (std::chrono::milliseconds (ms));
        ++version; // odd while the counts change
        if (frames > maxFrames.load())
            maxFrames = frames;
        const uint32_t ins = uint32_t (device->maxInputs()) > format.inChannels ? uint32_t (device->maxInputs()) : format.inChannels;
        const uint32_t outs = uint32_t (device->maxOutputs()) > format.outChannels ? uint32_t (device->maxOutputs()) : format.outChannels;
        if (input.frames != buffer || input.channels != ins)
            input.allocate (0, ins, buffer, true);
        if (output.frames != buffer || output.channels != outs)
            output.allocate (0, outs, buffer, true);
        device->inputRoutine() (device, &input, half, nullptr, nullptr);
        checkInput();
        fillOutput();
        device->outputRoutine() (device, &output, half, offset, nullptr, nullptr);
        half ^= 1;
        switches++;
        ++version;
    }
    void onCurrentDeviceChanged (int) override {}
    void onDeviceSwitched() override {}
    void onDeviceAdded() override {}
    void onDeviceRemoved() override {}
    void onDeviceSettingsNotice() override {}
    void onBufferSizeSettingsChanged() override {}
    void onSampleRateChanged (asio_client::QVWinDevice*, int) override {}
    void requestReset (bool) override {}
    int start() override { return 0; }

    // What the audio thread saw so far, as of a buffer's end; restart() forgets it (the audio thread
    // keeps running).
    Counts counts() const
    {
        for (;;)
        {
            const uint64_t before = version.load();
            Counts c;
            c.frames = frames.load();
            c.bad = bad.load();
            c.breaks = breaks.load();
            c.zeros = zeros.load();
            c.switches = switches.load();
            c.maxFrames = maxFrames.load();
            if ((before & 1) == 0 && version.load() == before)
                return c;
            std::this_thread::yield();
        }
    }
    void restart() { restartWanted = true; }
    // The next buffer switch first sleeps this long (a host that falls behind).
    void stallOnce (int ms) { stallMs = ms; }

    ::StreamFormat format;

private:
    void checkInput()
    {
        if (restartWanted.exchange (false))
        {
            frames = bad = breaks = zeros = switches = maxFrames = 0;
            expected = -1;
        }
        const int bits = int (format.inRes);
        const uint32_t mask = (1u << (bits - 5)) - 1;
        int32_t* first = nullptr;
        input.getChannel (half, 0, false, &first);
        for (uint32_t f = 0; f < buffer; ++f)
        {
            bool allZero = true;
            for (uint32_t ch = 0; ch < format.inChannels; ++ch)
            {
                int32_t* p = nullptr;
                input.getChannel (half, ch, false, &p);
                allZero = allZero && p && p[f] == 0;
            }
            if (allZero)
            {
                ++zeros;
                expected = -1;
                continue;
            }
            const uint32_t counter = uint32_t (first[f] >> (32 - bits)) & mask;
            if (expected >= 0 && counter != uint32_t (expected))
                ++breaks;
            expected = (counter + 1) & mask;
            for (uint32_t ch = 0; ch < format.inChannels; ++ch)
            {
                int32_t* p = nullptr;
                input.getChannel (half, ch, false, &p);
                if (!p || p[f] != int32_t (uint32_t (pattern (int (ch), counter, bits)) << (32 - bits)))
                    ++bad;
            }
        }
        frames += buffer;
    }
    void fillOutput()
    {
        const int bits = outBits ? outBits : int (format.outRes);
        for (uint32_t ch = 0; ch < output.channels; ++ch)
        {
            int32_t* p = nullptr;
            output.getChannel (half, ch, false, &p);
            if (!p)
                continue;
            for (uint32_t f = 0; f < buffer; ++f)
                p[f] = outputs && ch < format.outChannels ? int32_t (uint32_t (pattern (int (ch), written + f, bits)) << (32 - bits)) : 0;
        }
        written += buffer;
    }

    uint32_t buffer;
    bool outputs;
    int32_t offset;
    int outBits;
    asio_common::AsioRegistry settings;
    asio_client::BufferBlock input, output;
    int half = 0;
    int64_t expected = -1;
    uint64_t written = 0;
    std::atomic<uint64_t> frames { 0 }, bad { 0 }, breaks { 0 }, zeros { 0 }, switches { 0 }, maxFrames { 0 };
    std::atomic<uint64_t> version { 0 };
    std::atomic<bool> restartWanted { false };
    std::atomic<int> stallMs { 0 };
};

} // namespace stream_check
