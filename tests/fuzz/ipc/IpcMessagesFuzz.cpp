// Every engine-message decoder gets outside payloads three ways: as they are, behind a message type
// picked by the first byte, and as damage laid over a well-formed device list (the first two bytes
// cut it short, the rest are XORed onto it). An accepted device list must survive its own
// re-encoding unchanged.
#include "ipc/IpcMessages.h"

#include <cstdint>
#include <cstring>

using namespace ZandorixIpcMessages;

namespace
{
void decodeAll (const Bytes& in)
{
    (void) peekType (in);
    (void) decodeProtocolVersion (in);
    (void) decodeUidNotice (in);
    (void) decodeBufferSize (in);
    (void) decodeDeviceConnectionResponse (in);
    (void) decodeNumberOfClients (in);
    (void) decodeTandemlinkProtocolVersion (in);
    (void) decodeDeviceOsVersion (in);
    (void) decodeDeviceName (in);
    (void) decodeSlaveProcessStatus (in);
    if (auto list = decodeDeviceList (in))
    {
        const auto again = decodeDeviceList (encodeDeviceList (*list));
        if (!again || *again != *list)
            __builtin_trap();
    }
}

const Bytes& wellFormedList()
{
    static const Bytes list =
        encodeDeviceList ({ { 0x1a2b3c4d5e6f7081ull, 8, "Korrim", 112, 1, 1 }, { 0x42ull, 16, "Korrim MKII", 110, 0, 2 } });
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    decodeAll (Bytes (data, data + size));

    if (size > 0)
    {
        Bytes typed (size + 3);
        const uint32_t type = data[0] % 16;
        std::memcpy (typed.data(), &type, 4);
        std::memcpy (typed.data() + 4, data + 1, size - 1);
        decodeAll (typed);
    }

    Bytes damaged = wellFormedList();
    if (size >= 2)
    {
        const size_t cut = (size_t (data[0]) << 8 | data[1]) % (damaged.size() + 1);
        if (cut > 0)
            damaged.resize (cut);
        for (size_t i = 2; i < size; ++i)
            damaged[(i * 7919) % damaged.size()] ^= data[i];
    }
    decodeAll (damaged);
    return 0;
}
