// tandemlink-devhost: the kernel drivers on the simulated USB bus, serving clients on a Unix socket.
#include "devhost/DeviceHost.h"

namespace UsbDriver
{
NTSTATUS DriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
}

int main (int argc, char** argv)
{
    // TandemlinkUsbDriver is the function driver of every instrument plugged into the bus.
    std::vector<devhost::DriverSlot> drivers;
    drivers.push_back ({ "ZANDORIX_TANDEMLINK_USB", UsbDriver::DriverEntry });
    return devhost::devhostMain (argc, argv, std::move (drivers));
}
