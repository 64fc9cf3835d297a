// The instruments' inputs: test tone, outputs looped back after the delay D, and the latency pulse
// D frames after a marker in the outgoing side data.
#include "StreamRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using namespace TlSim::Usb;
using namespace TlSim::Usb::testing;

namespace
{

// Drives one instrument unit by unit the way the bus does (unit start, then its endpoints), sending
// the pattern from output frame 0 and recording every input frame.
struct Loop
{
    std::shared_ptr<Instrument> instrument;
    bool gen2 = false;
    int inChannels = 0, inBytes = 0, outChannels = 0, outBytes = 0;
    uint64_t unit = 0;
    uint32_t outFrame = 0, count = 0;
    std::vector<std::vector<int32_t>> inputs;
    std::optional<uint32_t> markerAt; // output frame that carries the marker
    std::vector<uint32_t> pulsesAt;   // first-generation output frames whose channel 0 is set near full scale
    std::array<uint8_t, 2> marker { 0xEC, 0x40 };
    std::vector<uint8_t> pending; // a unit refused by the instrument's flow control, offered again
    uint64_t submitLead = 0;      // first generation: frames between a packet's submission and its frame

    explicit Loop (const std::string& name, int inAlt = 6, int outAlt = 2)
    {
        instrument = createInstrument (name, nullptr);
        gen2 = instrument->highSpeed();
        if (gen2)
        {
            instrument->interfaceSelected (kAudioInInterfaceGen2, 1);
            instrument->interfaceSelected (kAudioOutInterfaceGen2, 1);
            inChannels = instrument->kind().inputs;
            outChannels = instrument->kind().outputs;
            inBytes = outBytes = 4;
        }
        else
        {
            instrument->interfaceSelected (kAudioInInterfaceGen1, uint8_t (inAlt));
            instrument->interfaceSelected (kAudioOutInterfaceGen1, uint8_t (outAlt));
            inChannels = gen1Alternate (inAlt).channels;
            inBytes = gen1Alternate (inAlt).bytesPerSample;
            outChannels = gen1Alternate (outAlt).channels;
            outBytes = gen1Alternate (outAlt).bytesPerSample;
        }
    }
    std::vector<uint8_t> gen2Unit()
    {
        std::vector<uint8_t> u (Instrument::gen2MaxPacket (outChannels), 0);
        u[0] = 7;
        u[1] = 255;
        const auto after = uint16_t (count + 7);
        u[2] = uint8_t (after >> 8);
        u[3] = uint8_t (after);
        for (int f = 0; f < 7; ++f)
        {
            if (markerAt && *markerAt == outFrame + uint32_t (f))
            {
                u[4 + 4 * f] = marker[0];
                u[5 + 4 * f] = marker[1];
                if (u[1] == 255)
                    u[1] = uint8_t (marker[0] ? 4 * f : 4 * f + 1);
            }
            for (int ch = 0; ch < outChannels; ++ch)
                putSample (u.data() + 32 + (f * outChannels + ch) * 4, testSample (ch, outFrame + uint32_t (f), 32), 4, true);
        }
        return u;
    }
    void output()
    {
        if (gen2)
        {
            if (pending.empty())
                pending = gen2Unit();
            if (instrument->out (kAudioOutEndpoint, unit, pending.data(), pending.size()))
            {
                pending.clear();
                outFrame += 7;
                count += 7;
            }
            return;
        }
        std::vector<uint8_t> side (98, 0);
        if (markerAt && *markerAt >= outFrame && *markerAt < outFrame + 48)
        {
            side[2 * (*markerAt - outFrame)] = marker[0];
            side[2 * (*markerAt - outFrame) + 1] = marker[1];
        }
        count += 48;
        auto p = gen1Packet (outChannels, outBytes, outFrame, 48, count, false, side);
        for (uint32_t at : pulsesAt)
            if (at >= outFrame && at < outFrame + 48)
                putSample (p.data() + 104 + size_t (at - outFrame) * size_t (outChannels * outBytes), 0x7000 << (8 * outBytes - 16),
                           outBytes, false);
        if (submitLead > 0 && unit >= submitLead)
            instrument->isochronousOutSubmitted (kAudioOutEndpoint, (unit - submitLead) * 8);
        ASSERT_TRUE (instrument->out (kAudioOutEndpoint, unit, p.data(), p.size()));
        outFrame += 48;
    }
    void input()
    {
        std::vector<uint8_t> data (2048);
        auto n = instrument->in (kAudioInEndpoint, unit, data.data(), data.size());
        ASSERT_TRUE (n);
        const size_t header = gen2 ? 32 : 6, frameBytes = size_t (inChannels * inBytes);
        for (int f = 0; f < data[0]; ++f)
        {
            std::vector<int32_t> frame (static_cast<size_t> (inChannels));
            for (int ch = 0; ch < inChannels; ++ch)
                frame[size_t (ch)] = sampleAt (data.data() + header + size_t (f) * frameBytes + size_t (ch * inBytes), inBytes, gen2);
            inputs.push_back (frame);
        }
    }
    void run (int units, bool outputFirst = true)
    {
        for (int i = 0; i < units; ++i, ++unit)
        {
            instrument->frameStarted (unit);
            if (outputFirst)
                output();
            input();
            if (!outputFirst)
                output();
        }
    }
    // Input frames that carry the pulse on every channel.
    std::vector<size_t> pulseFrames() const
    {
        std::vector<size_t> at;
        const int32_t pulse = InputSignal::pulseValue (8 * inBytes);
        for (size_t p = 0; p < inputs.size(); ++p)
        {
            bool all = true;
            for (int32_t v : inputs[p])
                all = all && v == pulse;
            if (all)
                at.push_back (p);
        }
        return at;
    }
};

TEST (InputSignal, SettingsByKey)
{
    auto korrim = createInstrument ("korrim", nullptr);
    struct Case
    {
        const char* key;
        const char* value;
        const char* problem; // start of the answer; empty: accepted
    };
    const Case cases[] = {
        { "latency", "0", "" },
        { "latency", "48000", "" },
        { "latency", "48001", "latency takes a delay in frames, 0 to 48000" },
        { "latency", "-1", "latency takes" },
        { "latency", "12ms", "latency takes" },
        { "loopback", "250", "" },
        { "loopback", "off", "" },
        { "loopback", "on", "loopback takes a delay in frames, 0 to 48000, or off" },
        { "tone", "997.5", "" },
        { "tone", "off", "" },
        { "tone", "0", "tone takes a frequency in Hz, 1 to 24000, or off" },
        { "tone", "nan", "tone takes" },
        { "tone", "440Hz", "tone takes" },
        { "protocol", "113", "" }, // the identity keys answer through the same call
        { "colour", "red", "unknown setting \"colour\"" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (std::string (c.key) + " " + c.value);
        const std::string answer = korrim->set (c.key, c.value);
        if (*c.problem == 0)
            EXPECT_EQ (answer, "");
        else
            EXPECT_EQ (answer.rfind (c.problem, 0), 0u) << answer;
    }
    EXPECT_EQ (korrim->identity().protocol, std::optional<uint16_t> (113));
    // One delay for the loop-back and the pulse; a refused value leaves it as it was.
    ASSERT_EQ (korrim->set ("loopback", "300"), "");
    ASSERT_NE (korrim->set ("latency", "x"), "");
    EXPECT_EQ (korrim->signal().delay, 300);
    EXPECT_TRUE (korrim->signal().loopBack);
    ASSERT_EQ (korrim->set ("latency", "120"), "");
    EXPECT_EQ (korrim->signal().delay, 120);
    EXPECT_TRUE (korrim->signal().loopBack);
    EXPECT_EQ (createInstrument ("korrim", nullptr)->signal().delay, InputSignal::kDefaultDelay);
}

// Outputs 0 and 1 (16 bit) come back on inputs 0 and 1 (24 bit) D frames later; the other inputs are
// silent; with the loop-back off the pattern returns.
TEST (InputSignal, LoopBackDelaysTheOutputsByD)
{
    for (bool outputFirst : { true, false })
    {
        SCOPED_TRACE (outputFirst ? "output served first" : "input served first");
        Loop loop ("korrim", 7, 2);
        ASSERT_EQ (loop.instrument->set ("loopback", "100"), "");
        loop.run (40, outputFirst);
        ASSERT_EQ (loop.inputs.size(), 40u * 48);
        int wrong = 0;
        for (size_t p = 0; p < loop.inputs.size(); ++p)
            for (int ch = 0; ch < 6; ++ch)
            {
                const int32_t expected = ch < 2 && p >= 100 ? testSample (ch, p - 100, 16) * 256 : 0;
                wrong += loop.inputs[p][size_t (ch)] != expected ? 1 : 0;
            }
        EXPECT_EQ (wrong, 0);
        ASSERT_EQ (loop.instrument->set ("loopback", "off"), "");
        const size_t from = loop.inputs.size();
        loop.run (2, outputFirst);
        EXPECT_EQ (loop.inputs[from][3], testSample (3, from, 24));
    }
}

// The frame-stamped check: a rising edge on channel 0 of what the computer sent, stamped with its place
// on the time line and the bus frame it came in; its loop-back D frames later on the inputs, stamped
// with the bus frame it left in. What the computer sent also carries the frame its transfer was
// submitted in (microframes on the bus, 1 ms frames in the stamp). A pulse three frames long is one
// edge; a reset clears the stamps.
TEST (InputSignal, EdgesAreStampedWithTheirPositionAndBusFrame)
{
    Loop loop ("korrim", 7, 2);
    ASSERT_EQ (loop.instrument->set ("loopback", "100"), "");
    loop.pulsesAt = { 500, 501, 502, 1000 };
    loop.submitLead = 3;
    loop.run (30);
    auto e = loop.instrument->edgeStamps();
    ASSERT_EQ (e.output.size(), 2u);
    EXPECT_EQ (e.output[0].position, 500u);
    EXPECT_EQ (e.output[0].busFrame, 500u / 48);
    EXPECT_EQ (e.output[0].submittedBusFrame, 500u / 48 - 3);
    EXPECT_EQ (e.output[1].position, 1000u);
    EXPECT_EQ (e.output[1].busFrame, 1000u / 48);
    EXPECT_EQ (e.output[1].submittedBusFrame, 1000u / 48 - 3);
    ASSERT_EQ (e.input.size(), 2u);
    EXPECT_EQ (e.input[0].position, 600u);
    EXPECT_EQ (e.input[0].busFrame, 600u / 48);
    EXPECT_EQ (e.input[1].position, 1100u);
    EXPECT_EQ (e.input[1].busFrame, 1100u / 48);
    loop.instrument->resetOutputCheck();
    e = loop.instrument->edgeStamps();
    EXPECT_TRUE (e.output.empty() && e.input.empty());
}

// A marker in the side data of output frame 500: one pulse on every input, on the input frame where
// the loop-back puts output frame 500, so one D drives both; and D frames after the marker, so the
// answer moves by exactly the change of D.
TEST (InputSignal, LatencyPulseFollowsTheMarkerByD)
{
    for (const char* name : { "korrim", "korrim2" })
    {
        std::optional<int64_t> anchor; // input position of output frame 0, less D: the same for every D
        for (int d : { 96, 97, 300, 1000 })
        {
            SCOPED_TRACE (std::string (name) + " D=" + std::to_string (d));
            Loop looped (name);
            ASSERT_EQ (looped.instrument->set ("loopback", std::to_string (d)), "");
            looped.markerAt = 500;
            const bool gen2 = looped.gen2;
            looped.run (gen2 ? 8 * 60 : 60);
            // Where output frame j comes back: channel 1 carries j.
            const int bits = 8 * looped.inBytes;
            std::optional<int64_t> offset;
            for (size_t p = 0; p < looped.inputs.size() && !offset; ++p)
                if (looped.inputs[p][1] != 0)
                    offset = int64_t (p) - int64_t (looped.inputs[p][1] & ((1 << (bits - 5)) - 1));
            ASSERT_TRUE (offset);
            auto pulses = looped.pulseFrames();
            ASSERT_EQ (pulses.size(), 1u);
            EXPECT_EQ (int64_t (pulses[0]), 500 + *offset);
            if (!anchor)
                anchor = *offset - d;
            EXPECT_EQ (*offset - d, *anchor);
            EXPECT_EQ (looped.instrument->signal().markers, 1u);
            EXPECT_EQ (looped.instrument->signal().pulses, 1u);

            // Without the loop-back the pattern carries the pulse on the same frame.
            Loop plain (name);
            ASSERT_EQ (plain.instrument->set ("latency", std::to_string (d)), "");
            plain.markerAt = 500;
            plain.run (gen2 ? 8 * 60 : 60);
            EXPECT_EQ (plain.pulseFrames(), pulses);
            const size_t at = pulses[0];
            for (size_t p : { at - 1, at + 1 })
                for (int ch = 0; ch < plain.inChannels; ++ch)
                    EXPECT_EQ (plain.inputs[p][size_t (ch)], testSample (ch, p, bits)) << p << " " << ch;
            EXPECT_EQ (InputSignal::pulseValue (bits), int32_t (std::llround (0.985 * std::ldexp (1.0, bits - 1))));
        }
    }
}

TEST (InputSignal, OnlyAFrameThatBeginsTheMarkerAnswers)
{
    struct Case
    {
        const char* name;
        std::array<uint8_t, 2> side;
        uint64_t pulses;
    };
    const Case cases[] = {
        { "EC 40", { 0xEC, 0x40 }, 1 },
        { "40 EC", { 0x40, 0xEC }, 0 },
        { "EC 41", { 0xEC, 0x41 }, 0 },
        { "00 EC", { 0x00, 0xEC }, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        Loop loop ("korrim");
        loop.marker = c.side;
        loop.markerAt = 200;
        loop.run (20);
        EXPECT_EQ (loop.instrument->signal().pulses, c.pulses);
        EXPECT_EQ (loop.pulseFrames().size(), c.pulses);
    }
}

// A delay shorter than a packet can name an input frame already sent: the pulse is not lost, it
// goes out with the next frame.
TEST (InputSignal, PulseForAFrameAlreadySentGoesOutNext)
{
    Loop loop ("korrim");
    ASSERT_EQ (loop.instrument->set ("latency", "0"), "");
    loop.markerAt = 48 * 5 + 3;
    loop.run (10, false);
    auto pulses = loop.pulseFrames();
    ASSERT_EQ (pulses.size(), 1u);
    EXPECT_EQ (pulses[0], 48u * 6);
}

TEST (InputSignal, ToneOnEveryInput)
{
    struct Case
    {
        const char* name;
        uint32_t rate;
        double hz;
    };
    for (const Case& c : { Case { "korrim", 48000, 1000.0 }, Case { "uac1", 44100, 441.0 } })
    {
        SCOPED_TRACE (c.name);
        auto i = createInstrument (c.name, nullptr);
        const bool uac1 = i->classCompliant();
        i->interfaceSelected (uac1 ? kUac1InInterface : kAudioInInterfaceGen1, uac1 ? 1 : 6);
        ASSERT_EQ (i->set ("tone", std::to_string (c.hz)), "");
        const int channels = uac1 ? 2 : 8;
        const size_t header = uac1 ? 0 : 6;
        std::vector<int32_t> first;
        int32_t peak = 0;
        int crossings = 0, unequal = 0;
        std::vector<uint8_t> data (1024);
        while (first.size() < c.rate)
        {
            auto n = i->in (kAudioInEndpoint, 0, data.data(), data.size());
            ASSERT_TRUE (n);
            for (size_t at = header; at + size_t (channels * 2) <= *n; at += size_t (channels * 2))
            {
                const int32_t v = sampleAt (data.data() + at, 2);
                for (int ch = 1; ch < channels; ++ch)
                    unequal += sampleAt (data.data() + at + size_t (ch * 2), 2) != v ? 1 : 0;
                if (!first.empty() && first.back() < 0 && v >= 0)
                    ++crossings;
                peak = std::max (peak, v);
                first.push_back (v);
            }
        }
        EXPECT_EQ (unequal, 0);
        EXPECT_NEAR (crossings, c.hz, 1);
        EXPECT_NEAR (peak, 0.5 * 32767, 2);
        ASSERT_EQ (i->set ("tone", "off"), "");
        auto n = i->in (kAudioInEndpoint, 0, data.data(), data.size());
        ASSERT_TRUE (n);
        EXPECT_EQ (sampleAt (data.data() + header + 2, 2), testSample (1, first.size(), 16));
    }
}

// The effects processor sends its return 1/32 of what it plays (the processor raises it by its monitor
// gain of 32): the pattern and the tone arrive five bits down on every input; the outputs looped back
// and the latency pulse arrive whole. Every other instrument sends them at full level.
TEST (InputSignal, TheEffectsProcessorsReturnArrivesOneThirtySecondDown)
{
    struct Case
    {
        const char* name;
        int shift;
    };
    for (const Case& c : { Case { "ardelon", 5 }, Case { "ardelon2", 5 }, Case { "faltrum", 0 }, Case { "brenvik", 0 } })
    {
        SCOPED_TRACE (c.name);
        Loop pattern (c.name);
        pattern.run (20);
        ASSERT_FALSE (pattern.inputs.empty());
        int wrong = 0;
        for (size_t p = 0; p < pattern.inputs.size(); ++p)
            for (int ch = 0; ch < pattern.inChannels; ++ch)
                wrong += pattern.inputs[p][size_t (ch)] != (testSample (ch, p, 32) >> c.shift) ? 1 : 0;
        EXPECT_EQ (wrong, 0);

        Loop tone (c.name);
        ASSERT_EQ (tone.instrument->set ("tone", "1000"), "");
        tone.run (7000);
        int64_t peak = 0;
        for (const auto& frame : tone.inputs)
            peak = std::max (peak, int64_t (frame[0]));
        EXPECT_NEAR (double (peak) / 2147483648.0, 0.5 / double (1 << c.shift), 1.0e-4);

        Loop looped (c.name);
        ASSERT_EQ (looped.instrument->set ("loopback", "100"), "");
        looped.markerAt = 700;
        looped.run (200);
        // Output 1 comes back with its channel number in the top five bits, as it was sent.
        int whole = 0;
        wrong = 0;
        const auto pulses = looped.pulseFrames();
        for (size_t p = 0; p < looped.inputs.size(); ++p)
            if (const int32_t v = looped.inputs[p][1]; v != 0 && std::find (pulses.begin(), pulses.end(), p) == pulses.end())
                (uint32_t (v) >> 27 == 1u ? whole : wrong) += 1;
        EXPECT_GT (whole, 1000);
        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (looped.pulseFrames().size(), 1u);
    }
}

} // namespace
