// tandemlink-devhost: the kernel drivers on the simulated USB bus, serving clients on a Unix socket.
#include "devhost/DeviceHost.h"

namespace UsbDriver
{
NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
}
namespace MidiDriver
{
NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
}

int main (int argc, char** argv)
{
    // TandemlinkUsbDriver is the function driver of every instrument plugged into the bus.
    std::vector<devhost::DriverSlot> drivers;
    drivers.push_back ({ "ZANDORIX_TANDEMLINK_USB", UsbDriver::DriverEntry });
    // TandemlinkMidiDriver serves the USB driver's MIDI children; without one it stays idle.
    drivers.push_back ({ "ZANDORIX_TANDEMLINK_MIDI", MidiDriver::DriverEntry, { "USB\\VID_*" } });
    return devhost::devhostMain (argc, argv, std::move (drivers));
}
