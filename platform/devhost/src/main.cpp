// tandemlink-devhost: the kernel drivers on the simulated USB bus, serving clients on a Unix socket.
#include "devhost/DeviceHost.h"

#if TL_DEVHOST_TEST_DRIVER
NTSTATUS DevhostTestDriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);
#endif

int main (int argc, char** argv)
{
    std::vector<devhost::DriverSlot> drivers;
#if TL_DEVHOST_TEST_DRIVER
    drivers.push_back ({ "TL_DEVHOST_TEST", DevhostTestDriverEntry });
#endif
    return devhost::devhostMain (argc, argv, std::move (drivers));
}
