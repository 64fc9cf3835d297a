// The FM synthesizer's private-data byte streams cut at the fuzzer's points, through the ring and the
// decoder; every realtime value must stay in its range.
#include "../tests/Faltrum/RealtimeRig.h"

#include "faltrum_storage/FaltrumParameterIds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto* rig = []
    {
        auto* r = new faltrumtest::RealtimeRig();
        // Full depths on every slot, so the input records reach the clamps.
        for (int t = 0; t < 4; ++t)
            for (std::uint64_t slot = 0; slot < 4; ++slot)
            {
                r->link.set (t, Faltrum::getVelocityDepthId (slot), slot % 2 == 0 ? 32512 : -32768);
                r->link.set (t, Faltrum::getVelocityDestinationId (slot), 55 * 256);
                r->link.set (t, Faltrum::getModWheelDepthId (slot), 32512);
                r->link.set (t, Faltrum::getModWheelDestinationId (slot), (int) (slot * 20 + 3) * 256);
                r->link.set (t, Faltrum::getPitchBendDepthId (slot), -32768);
                r->link.set (t, Faltrum::getPitchBendDestinationId (slot), 79 * 256);
            }
        return r;
    }();

    size_t pos = 0;
    while (pos < size)
    {
        // Each piece's length is its first byte (times 16): the records arrive cut anywhere, and
        // some pieces do not fit in the ring.
        const size_t piece = 1 + (size_t) data[pos] * 16;
        const size_t n = piece < size - pos ? piece : size - pos;
        rig->link.ring.write (data + pos, (int32_t) n);
        pos += n;
        if ((data[pos - 1] & 3) != 0)
            rig->decoder.runPass();
        if ((data[pos - 1] & 8) != 0)
            rig->states.timerCallback();
        if ((data[pos - 1] & 16) != 0)
            rig->states.tracks[data[pos - 1] & 3].getParameterModulation ((int) data[pos - 1] - 30);
    }
    rig->decoder.runPass();
    if (!faltrumtest::withinBounds (rig->states))
        __builtin_trap();
    return 0;
}
