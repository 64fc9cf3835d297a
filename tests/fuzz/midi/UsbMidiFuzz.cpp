// The first byte picks which events and sends fail; the rest is input. The capture side must never
// produce an event longer than three bytes, and an encoder run broken by failing sends and resumed
// must give exactly the packets of an unbroken run.
#include "midi/UsbMidiCoding.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

void check (bool ok)
{
    if (!ok)
        std::abort();
}

struct Capture : MidiCaptureTarget
{
    Capture (const uint8_t* d, size_t n, uint8_t failMask) : data (d), size (n), mask (failMask) { resetMidiParser (&state); }
    MidiParserState& parserState() override { return state; }
    uint32_t readInput (uint8_t* destination, uint32_t wanted) override
    {
        const uint32_t n = uint32_t (std::min<size_t> (wanted, size - pos));
        std::memcpy (destination, data + pos, n);
        pos += n;
        return n;
    }
    bool sendEvent (uint32_t count, uint16_t group, uint8_t, uint8_t, uint8_t) override
    {
        check (count >= 1 && count <= 3);
        check (group <= 15);
        return ((mask >> (events++ & 7)) & 1) == 0;
    }
    MidiParserState state;
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t mask;
    uint32_t events = 0;
};

struct Encoder : ZqMidiMsgData
{
    explicit Encoder (uint32_t port) { setupMidiMsgData (this, port, nullptr, nullptr, &Encoder::record, nullptr); }
    static bool record (ZqMidiMsgData* m)
    {
        auto* self = static_cast<Encoder*> (m);
        if (self->failing && ((self->attempts++ * 7 + self->seed) % 5) == 0)
            return false;
        self->packets.insert (self->packets.end(), m->header.packet, m->header.packet + 4);
        return true;
    }
    std::vector<uint8_t> packets;
    bool failing = false;
    uint32_t attempts = 0;
    uint32_t seed = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const uint8_t* in = data + 1;
    const size_t n = size - 1;

    // Capture reader, resumed after every failure until the input is used up.
    Capture cap (in, n, control);
    for (size_t guard = 0; cap.pos < n && guard <= n; ++guard)
        readCapturePackets (&cap);
    check (cap.pos == n);

    // Byte parser on its own.
    Capture parser (in, 0, uint8_t (control >> 3));
    for (size_t i = 0; i < n; ++i)
    {
        parseMidiByte (&parser, in[i]);
        check (parser.state.sysExCount < 3 && parser.state.msgCount <= 3);
    }

    // Encoder: unbroken, and broken by failing sends with every unconsumed byte handed in again.
    Encoder whole (control & 1);
    check (onMidiMsg (&whole, in, uint32_t (n)) == n);
    Encoder broken (control & 1);
    broken.failing = true;
    broken.seed = control;
    size_t done = 0;
    for (size_t rounds = 0; done < n; ++rounds)
    {
        check (rounds <= 4 * n + 4);
        done += onMidiMsg (&broken, in + done, uint32_t (n - done));
        check (broken.channelDataCount <= 2 && broken.systemDataCount <= 2 && broken.sysExState <= 2);
    }
    check (broken.packets == whole.packets);
    for (size_t i = 0; i < whole.packets.size(); i += 4)
        check ((whole.packets[i] >> 4) == (control & 1));
    return 0;
}
