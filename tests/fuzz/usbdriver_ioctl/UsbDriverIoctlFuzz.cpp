// Short sequences of client requests on one simulated instrument: device controls of any code, length
// and buffer, attaches and detaches of a client's ring, maps of the driver block, notification fetches
// and closes of a handle, each on one of five handle kinds. Every answer's status must be one its
// code can give, no answer carries more data than the buffer holds, and no bug check happens.
//
// The driver stays loaded from input to input; each input opens its own handles and closes them. It is
// unloaded and loaded again after an input that changed what the instrument is (a port cycle, a
// firmware preparation), every 64 inputs and at the end: each unload must leave nothing.
//
// Input: up to eight requests, each a kind byte, a handle byte and the kind's fields:
//   device control: code (4 bytes; near the driver's grid unless the top bit is set), output length
//   (2), buffer byte (bits 0..2 the alignment, bit 3: the caller's buffer has an address of the
//   client's own, as from the device host), input length (1), payload length (1) and the payload,
//   which fills the input and the caller's buffer in turn;
//   attach: the ring's offset byte (0: the lent ring; else off by that many pages);
//   the others: nothing more.
#include "UsbDriverRig.h"

#include "usbdriver/DeviceControls.h"
#include "usbdriver/XSharedMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
constexpr uint32_t kClient = 6006;
constexpr uint64_t kRingAddress = 0x7F3B00000000ull;
constexpr int kMaxRequests = 8;
unsigned long long gInputs = 0, gRequests = 0; // the statistics printed at the end
const char* const kNames[] = { "", "\\IO_ASIO", "\\IO_SINGLE_INSTANCE", "\\CONTROL", "\\FW_UPDATE" };

[[noreturn]] void fail (const char* what, ULONG code, NTSTATUS status)
{
    std::fprintf (stderr, "usbdriver ioctl fuzz: %s (code %08X, status %08X)\n", what, unsigned (code), unsigned (status));
    std::abort();
}

// The statuses a code answers with. Codes that pass a delegate's status on (control requests, port
// cycle, asynchronous triggers, control channel, dispatch, format and mixer writes) may give any
// status of a completed request.
bool inStatusSet (ULONG code, NTSTATUS s, bool deviceGone)
{
    if (s == STATUS_PENDING || s == STATUS_NOT_IMPLEMENTED)
        return false;
    // After a port cycle the handles belong to a removed device; the system refuses what reaches it.
    if (deviceGone && (s == STATUS_INVALID_DEVICE_REQUEST || s == STATUS_DELETE_PENDING || s == STATUS_INVALID_DEVICE_STATE))
        return true;
    // Every code may refuse a bad size or handle, and a device object that is gone.
    if (s == STATUS_SUCCESS || s == STATUS_INVALID_PARAMETER || s == STATUS_NO_SUCH_DEVICE)
        return true;
    if (code < 0x220000u || code > 0x220100u || (code & 3u))
        return false;
    const uint32_t n = (code - 0x220000u) / 4;
    switch (n)
    {
        case 2:
        case 7:
        case 9:
        case 11:
        case 20:
        case 21:
        case 25:
        case 48:
        case 49:
        case 50:
        case 52:
        case 53: return true;
        case 0:
        case 1:
        case 3:
        case 5: return s == STATUS_INVALID_PARAMETER_3;
        case 4:
            return s == STATUS_INVALID_DEVICE_STATE || s == STATUS_INVALID_HANDLE || s == STATUS_ACCESS_VIOLATION ||
                   s == STATUS_INSUFFICIENT_RESOURCES || s == STATUS_NO_SUCH_DEVICE || s == STATUS_NO_SUCH_FILE;
        case 12:
        case 44:
        case 57:
        case 58:
        case 63:
        case 64: return s == STATUS_INVALID_DEVICE_STATE || s == STATUS_ACCESS_VIOLATION || s == STATUS_INSUFFICIENT_RESOURCES;
        case 13: return s == STATUS_INVALID_DEVICE_STATE;
        case 14:
        case 15:
        case 38:
        case 56:
        case 60: return false;
        case 10:
        case 19:
        case 26:
        case 28:
        case 37:
        case 39:
        case 40:
        case 41:
        case 45:
        case 46:
        case 47:
        case 51:
        case 59:
        case 61:
        case 62: return s == STATUS_INVALID_DEVICE_STATE;
        default: return false; // refused numbers answer STATUS_INVALID_PARAMETER alone
    }
}

struct Reader
{
    const uint8_t* p;
    size_t n;
    bool has (size_t k) const { return n >= k; }
    uint8_t u8()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return uint16_t (u8() | (u8() << 8)); }
    uint32_t u32() { return uint32_t (u16()) | (uint32_t (u16()) << 16); }
};

// The driver with one instrument and the client's lent ring, kept from input to input.
struct Machine
{
    static constexpr int kInputsPerMachine = 64;
    UsbDriverRig rig;
    int port = 0;
    int inputs = 0;
    std::unique_ptr<uint8_t[]> ring { new uint8_t[XSharedMemory::kBytes]() };

    Machine()
    {
        if (rig.load() != STATUS_SUCCESS)
            std::abort();
        port = rig.attach ("korrim");
    }
    ~Machine()
    {
        if (rig.unload() != 0)
            fail ("the unload left pool blocks or found a bug check", 0, 0);
    }

    static std::unique_ptr<Machine>& current()
    {
        static std::unique_ptr<Machine> machine;
        return machine;
    }
    static Machine& get()
    {
        if (!current())
        {
            current() = std::make_unique<Machine>();
            std::atexit (
                []
                {
                    current().reset();
                    std::fprintf (stderr, "usbdriver ioctl fuzz: %llu inputs, %llu requests, %.1f per input\n", gInputs, gRequests,
                                  gInputs ? double (gRequests) / double (gInputs) : 0.0);
                });
        }
        return *current();
    }
    // The driver unloads (every block back, no bug check) and loads again with the instrument.
    static void restart()
    {
        current().reset();
        current() = std::make_unique<Machine>();
    }
};

// One input's handles on the instrument, closed at its end with everything the client held.
struct Session
{
    Machine& machine = Machine::get();
    UsbDriverRig& rig = machine.rig;
    const uint64_t bugCheckMark = kernel::sim::bugCheckMark();
    PFILE_OBJECT files[5] = {};
    bool deviceGone = false; // a port cycle removed the device the handles were opened on
    bool deviceChanged = false;

    Session()
    {
        if (!kernel::sim::lendUserRange (kClient, kRingAddress, XSharedMemory::kBytes, machine.ring.get(), [] {}))
            std::abort();
        kernel::sim::ScopedProcess p (kClient);
        for (int i = 0; i < 5; ++i)
            if (rig.open (machine.port, kNames[i], &files[i]) != STATUS_SUCCESS)
                std::abort();
    }
    ~Session()
    {
        {
            kernel::sim::ScopedProcess p (kClient);
            for (PFILE_OBJECT file : files)
                if (file)
                    rig.close (file);
        }
        kernel::sim::closeProcessHandles (kClient);
        kernel::sim::withdrawUserRanges (kClient);
        kernel::sim::dropUserMappings (kClient);
        for (auto& m : kernel::sim::takeNewUserMappings (kClient))
            close (m.fd);
        kernel::sim::takeRemovedUserMappings (kClient);
        if (!kernel::sim::reportBugChecks (bugCheckMark).empty())
            fail ("a bug check", 0, 0);
        // An instrument that changed what it is (cycled, prepared for an update) starts afresh, and so
        // does the whole driver now and then: its unload finds what the inputs left behind.
        if (deviceChanged || ++machine.inputs >= Machine::kInputsPerMachine)
            Machine::restart();
    }

    NTSTATUS control (int handle, ULONG code, const void* in, ULONG inLength, void* out, ULONG outLength, uint64_t clientAddress = 0)
    {
        PFILE_OBJECT file = files[handle];
        if (!file)
            return STATUS_INVALID_HANDLE; // closed earlier in the sequence: nothing to send
        ULONG_PTR information = 0;
        NTSTATUS s;
        {
            kernel::sim::ScopedProcess p (kClient);
            s = rig.deviceControl (file, code, in, inLength, out, outLength, &information, clientAddress);
        }
        if (!inStatusSet (code, s, deviceGone))
            fail ("a status outside the code's set", code, s);
        if (code == QVIOCTL_CYCLE_PORT && NT_SUCCESS (s))
            deviceGone = true;
        if (code == QVIOCTL_CYCLE_PORT || code == QVIOCTL_PREPARE_FWUPDATE_FIRMWARE || code == QVIOCTL_PREPARE_FWUPDATE_DESCRIPTOR)
            deviceChanged = true;
        if (information > outLength)
            fail ("more data than the buffer holds", code, s);
        return s;
    }

    void deviceControl (int handle, Reader& r)
    {
        uint32_t code = r.u32();
        if (!(code & 0x80000000u))
            code = qvIoctlCode (code % 70);
        const ULONG outLength = r.u16() % 40000;
        const uint8_t buffer = r.u8();
        const size_t align = buffer % 8;
        const uint64_t clientAddress = buffer & 8 ? 0x7F3A00001000ull + align : 0;
        const ULONG inLength = r.u8();
        const size_t payloadLength = std::min<size_t> (r.u8(), r.n);
        const uint8_t* payload = r.p;
        r.p += payloadLength;
        r.n -= payloadLength;

        std::vector<uint8_t> in (inLength);
        for (size_t i = 0; i < in.size() && payloadLength; ++i)
            in[i] = payload[i % payloadLength];
        std::vector<uint8_t> storage (outLength + align + 1);
        uint8_t* out = storage.data() + align;
        for (size_t i = 0; i < outLength && payloadLength; ++i)
            out[i] = payload[(i + inLength) % payloadLength];
        control (handle, code, inLength ? in.data() : nullptr, inLength, outLength ? out : nullptr, outLength, clientAddress);
    }

    void streamInfo (int handle, bool attach, uint8_t pagesOff)
    {
        StreamInfoRecord record {};
        record.mAttach = attach ? 1 : 0;
        record.mAddress = kRingAddress + uint64_t (pagesOff) * 4096;
        control (handle, QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &record, sizeof record);
    }

    void generic (int handle, uint32_t request)
    {
        ZqIOCTL record {};
        record.mSize = sizeof record;
        record.mRequest = request;
        record.mParam1 = ZqIOCTL::kMemoryDriverBlock;
        record.mParam2 = 1577040;
        control (handle, QVIOCTL_GENERIC_REQUEST, nullptr, 0, &record, sizeof record);
    }

    void reopen (int handle)
    {
        kernel::sim::ScopedProcess p (kClient);
        if (files[handle])
            rig.close (files[handle]);
        files[handle] = nullptr;
        // The device may be gone (a port cycle) or refuse the name (firmware-update mode): the slot stays empty.
        if (rig.open (machine.port, kNames[handle], &files[handle]) != STATUS_SUCCESS)
            files[handle] = nullptr;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    Session s;
    Reader r { data, size };
    ++gInputs;
    for (int k = 0; k < kMaxRequests && r.has (2); ++k)
    {
        ++gRequests;
        const uint8_t kind = r.u8();
        const int handle = r.u8() % 5;
        switch (kind % 8)
        {
            case 0:
            case 1:
            case 2: s.deviceControl (handle, r); break;
            case 3: s.streamInfo (handle, true, r.u8()); break;
            case 4: s.streamInfo (handle, false, 0); break;
            case 5: s.generic (handle, ZqIOCTL::kMapSharedMemory); break;
            case 6: s.generic (handle, ZqIOCTL::kFetchNotification); break;
            case 7: s.reopen (handle); break;
        }
    }
    return 0;
}
