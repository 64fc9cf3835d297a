// The sampler's private-data byte streams cut at the fuzzer's points, through the ring, the framing
// and the decoder: every value stays in its range.
#include "plugin_base/Brenvik/BrenvikRealtimeState.h"
#include "plugin_base/PrivateDataFifo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static PrivateDataFifo fifo;
    static uint8_t buffer[PrivateDataFifo::capacity];
    static Brenvik::RealtimeState state;
    state.clear();
    PrivateDataAssembler assembler;
    size_t pos = 0;
    while (pos < size)
    {
        // Each piece's length is its first byte: the records arrive cut anywhere.
        const size_t piece = 1 + (size_t) data[pos];
        const size_t n = piece < size - pos ? piece : size - pos;
        fifo.write (data + pos, (int32_t) n);
        pos += n;
        const int count = fifo.drain (buffer, fifo.getNumReady());
        Brenvik::decodePrivateDataBytes (assembler, buffer, count, state);
        if ((data[pos - 1] & 7) == 0)
            state.decayTrigLevels();
    }
    for (int t = 0; t < Brenvik::RealtimeState::numTracks; ++t)
    {
        const float trig = state.getTrigLevel (t);
        if (!(trig >= 0.0f && trig <= 1.0f))
            __builtin_trap();
        auto& track = state.getTrack (t);
        for (int p = -1; p <= Brenvik::RealtimeTrackData::numParameters; ++p)
        {
            const auto r = track.peekRange (p);
            const float m = track.getModulation (p);
            // Every pair holds 0 and stays within −1..1; the current modulation is back at 0.
            if (!(r.low <= 0.0f && r.high >= 0.0f && r.low >= -1.0f && r.high <= 1.0f) || m != 0.0f)
                __builtin_trap();
        }
    }
    return 0;
}
