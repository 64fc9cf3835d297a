// The device host with the test driver as function driver: the host's own end-to-end tests and
// benchmarks run against it.
#include "devhost/DeviceHost.h"

NTSTATUS DevhostTestDriverEntry (PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

int main (int argc, char** argv)
{
    std::vector<devhost::DriverSlot> drivers;
    drivers.push_back ({ "TL_DEVHOST_TEST", DevhostTestDriverEntry });
    return devhost::devhostMain (argc, argv, std::move (drivers));
}
