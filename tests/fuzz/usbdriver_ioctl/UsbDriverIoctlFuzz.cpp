// Device-control requests from a client process on one simulated instrument. Input: byte 0 the handle
// kind, bytes 1..4 the code (near the driver's grid most of the time), bytes 5..6 the output length,
// byte 7 the buffer alignment (its bit 3: the caller's buffer has an address of the client's own, as
// from the device host), byte 8 the input length; the rest fills the input and the caller's buffer.
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kClient = 6006;

// One rig per input: every request meets a freshly started device, and the rig's registry folder and
// the client's handles and views go with it.
struct Fixture
{
    UsbDriverRig rig;
    int port = 0;
    PFILE_OBJECT files[5] = {};

    Fixture()
    {
        if (rig.load() != STATUS_SUCCESS)
            std::abort();
        port = rig.attach ("korrim");
        kernel::sim::ScopedProcess p (kClient);
        const char* names[] = { "", "\\IO_ASIO", "\\IO_SINGLE_INSTANCE", "\\CONTROL", "\\FW_UPDATE" };
        for (int i = 0; i < 5; ++i)
            if (rig.open (port, names[i], &files[i]) != STATUS_SUCCESS)
                std::abort();
    }
    ~Fixture()
    {
        {
            kernel::sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT file : files)
                rig.close (file);
        }
        kernel::sim::closeProcessHandles (kClient);
        kernel::sim::dropUserMappings (kClient);
        for (auto& m : kernel::sim::takeNewUserMappings (kClient))
            close (m.fd);
        kernel::sim::takeRemovedUserMappings (kClient);
        if (rig.unload() != 0)
            std::abort(); // pool left behind
    }
};

uint32_t readU32 (const uint8_t* p)
{
    uint32_t v;
    std::memcpy (&v, p, 4);
    return v;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    Fixture f;
    uint32_t code = readU32 (data + 1);
    if (!(code & 0x80000000u))
        code = qvIoctlCode (code % 70);
    const ULONG outLength = ULONG (data[5] | (data[6] << 8)) % 40000;
    const size_t align = data[7] % 8;
    const uint64_t clientAddress = data[7] & 8 ? 0x7F3A00001000ull + align : 0;
    const ULONG inLength = data[8];
    const uint8_t* rest = data + 9;
    const size_t restSize = size - 9;

    std::vector<uint8_t> in (inLength);
    for (size_t i = 0; i < in.size() && i < restSize; ++i)
        in[i] = rest[i];
    std::vector<uint8_t> storage (outLength + align + 1);
    uint8_t* out = storage.data() + align;
    for (size_t i = 0; i < outLength && i < restSize; ++i)
        out[i] = rest[i];

    ULONG_PTR information = 0;
    {
        kernel::sim::ScopedProcess p (kClient);
        f.rig.deviceControl (f.files[data[0] % 5], code, inLength ? in.data() : nullptr, inLength, outLength ? out : nullptr, outLength,
                             &information, clientAddress);
    }
    if (information > outLength)
        std::abort();
    return 0;
}
