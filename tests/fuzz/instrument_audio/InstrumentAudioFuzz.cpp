// Arbitrary host traffic on a simulated instrument's audio endpoints. Byte 0 picks the instrument,
// byte 1 the alternates; then records of one op byte and a length byte: an output packet of that
// many bytes (times 8), an input request with that much room (times 8), a unit start, or a change of
// delay, loop-back or tone. Nothing may be written past the room given, and the counters must agree.
#include "sim_usb/Instrument.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void check (bool ok)
{
    if (!ok)
        std::abort();
}

constexpr uint8_t kGuard = 0xA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace TlSim::Usb;
    if (size < 2)
        return 0;
    // Instruments without a drum machine behind the data interface: that one is slow to build.
    static const char* const kinds[] = { "vessik", "vessik2", "uac1", "ombrel" };
    auto instrument = createInstrument (kinds[data[0] % 4], nullptr);
    check (instrument != nullptr);
    const bool uac1 = instrument->classCompliant(), gen2 = instrument->highSpeed();
    const uint8_t inInterface = uac1 ? kUac1InInterface : gen2 ? kAudioInInterfaceGen2 : kAudioInInterfaceGen1;
    const uint8_t outInterface = uac1 ? kUac1OutInterface : gen2 ? kAudioOutInterfaceGen2 : kAudioOutInterfaceGen1;
    instrument->interfaceSelected (inInterface, uint8_t (data[1] & 7));
    instrument->interfaceSelected (outInterface, uint8_t (data[1] >> 4));
    size_t at = 2;
    uint64_t unit = 0;
    std::vector<uint8_t> buffer;
    while (at + 2 <= size)
    {
        const uint8_t op = data[at] % 8, length = data[at + 1];
        at += 2;
        switch (op)
        {
            case 0:
            case 1:
            {
                const size_t n = std::min (size_t (length) * 8, size - at);
                instrument->out (kAudioOutEndpoint, unit, data + at, n);
                at += n;
                break;
            }
            case 2:
            case 3:
            {
                const size_t room = size_t (length) * 8;
                buffer.assign (room + 64, kGuard);
                auto n = instrument->in (kAudioInEndpoint, unit, buffer.data(), room);
                check (!n || *n <= room);
                for (size_t i = room; i < buffer.size(); ++i)
                    check (buffer[i] == kGuard);
                break;
            }
            case 4: instrument->frameStarted (++unit); break;
            case 5: instrument->set ("latency", std::to_string (length * 8)); break;
            case 6: instrument->set ("loopback", length & 1 ? "off" : std::to_string (length * 8)); break;
            default: instrument->set ("tone", length ? std::to_string (length * 90) : "off"); break;
        }
    }
    const AudioCheck c = instrument->audioCheck();
    check (c.verified + c.silent <= c.frames);
    return 0;
}
