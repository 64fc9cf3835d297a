// Device-control requests of a client on a started MIDI port's pins. Input: byte 0 picks the pin
// (bits 0-1: render pin 0, render pin 1, capture pin 4, or a pin named by the input) and the request
// (bits 2-4), bytes 1..2 the output length; the rest is the input, and for the capture pin also what
// the instrument sends first. Every input meets a freshly loaded driver that must give back every
// pool block at unload.
#include "kernel/Simulation.h"
#include "midi/MidiDriver.h"
#include "portcls/PinRequests.h"
#include "FakeMidiChild.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kClient = 6007;

std::string portPath()
{
    for (auto& i : kernel::sim::enabledDeviceInterfaces (KSCATEGORY_AUDIO))
        return i.path;
    return {};
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint64_t mark = kernel::sim::poolMark();
    PDRIVER_OBJECT driver = nullptr;
    if (kernel::sim::loadDriver ("TandemlinkMidiDriver", &MidiDriver::DriverEntry, &driver) != STATUS_SUCCESS)
        std::abort();
    {
        midi_test::FakeMidiChild child (0x2A1B, 8);
        if (kernel::sim::startDevice (driver, child.device(), "USB\\VID_2A1B&PID_0008&MI_01\\1") != STATUS_SUCCESS)
            std::abort();
        const uint8_t choice = data[0];
        const ULONG outLength = ULONG (data[1] | (data[2] << 8)) % 40000;
        const uint8_t* input = data + 3;
        const ULONG inLength = ULONG (size - 3);
        std::string name;
        switch (choice & 3)
        {
            case 0: name = "\\pin0"; break;
            case 1: name = "\\pin1"; break;
            case 2: name = "\\pin4"; break;
            default: name = std::string (reinterpret_cast<const char*> (input), std::min<size_t> (inLength, 24)); break;
        }
        std::string rest;
        PDEVICE_OBJECT device = kernel::sim::findInterfaceDevice (portPath() + name, &rest);
        PFILE_OBJECT file = nullptr;
        kernel::sim::ScopedProcess client (kClient);
        if (device && kernel::sim::createFile (device, rest, UserMode, &file) == STATUS_SUCCESS)
        {
            const uint32_t run = 3;
            ULONG_PTR got = 0;
            std::vector<uint8_t> out (outLength);
            kernel::sim::deviceControl (file, tlks::IOCTL_TLKS_SET_STATE, &run, 4, nullptr, 0, &got, UserMode);
            if ((choice & 3) == 2)
                child.sendPackets (std::vector<uint8_t> (input, input + inLength));
            static const ULONG codes[] = { tlks::IOCTL_TLKS_GET_STATE,    tlks::IOCTL_TLKS_SET_STATE,   tlks::IOCTL_TLKS_ENABLE_EVENT,
                                           tlks::IOCTL_TLKS_WRITE_STREAM, tlks::IOCTL_TLKS_READ_STREAM, 0 };
            ULONG code = codes[(choice >> 2) % 6];
            if (code == 0 && inLength >= 4)
                std::memcpy (&code, input, 4);
            KeFlushQueuedDpcs();
            kernel::sim::deviceControl (file, code, input, inLength, out.data(), outLength, &got, UserMode);
            if (got > outLength)
                std::abort();
            kernel::sim::closeFile (file);
        }
        kernel::sim::closeProcessHandles (kClient);
        kernel::sim::removeDevice (child.device());
    }
    kernel::sim::unloadDriver (driver);
    if (!kernel::sim::poolLiveBlocks (mark).empty() || !kernel::sim::bugChecks().empty())
        std::abort();
    return 0;
}
