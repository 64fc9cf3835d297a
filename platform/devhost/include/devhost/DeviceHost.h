// The device host: the simulated kernel with its drivers on the simulated USB bus, serving user-mode
// clients on a Unix socket (requests become IRPs in the client's name) and taking control commands.
#pragma once

#include "kernel/Wdm.h"
#include "usb/UsbBus.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace devhost
{

// A driver linked into the host, entered through its DriverEntry.
struct DriverSlot
{
    std::string serviceName;
    PDRIVER_INITIALIZE entry;
    // Child devices this driver serves, by hardware id (a trailing '*' matches any rest).
    std::vector<std::string> childHardwareIds = {};
};

struct Options
{
    std::string socketPath;               // empty: socketPath() of the protocol
    std::vector<std::string> instruments; // "korrim,uid=0x..." each
    bool stepped = false;                 // the frame clock moves only on "step" commands
};

class DeviceHost
{
public:
    // The first driver is the function driver of the instruments plugged into the bus.
    explicit DeviceHost (std::vector<DriverSlot> drivers);
    ~DeviceHost();
    DeviceHost (const DeviceHost&) = delete;
    DeviceHost& operator= (const DeviceHost&) = delete;

    // Loads the drivers, plugs in the instruments, listens. False with *error on failure.
    bool start (const Options& options, std::string* error);
    // Serves until stop() or a "quit" command.
    void run();
    void stop();

    // A control command ("attach korrim", "detach 1", "list", "fault 1 stall 0x81", "clear 1",
    // "stats 1", "step 8", "dbgcount text", "kstats", "set 1 osversion 0125 OS 1.25", "set 1 loopback 96",
    // "audio 1", "midiin 1 09 90 3c 40", "midiout 1", "quit"): the answer,
    // or a text starting "error".
    std::string control (const std::string& command);

    usb::UsbBus& bus();
    int clientCount() const;

    struct Impl;

private:
    std::string audioCommand (std::istream& in);
    std::unique_ptr<Impl> impl;
};

// The program: parses --socket PATH, --instrument NAME[,uid=HEX][,bcd=HEX] (repeatable), --stepped; runs until
// SIGTERM or "quit", then reports on standard error the pool blocks the drivers left ("POOL LEAK ...").
int devhostMain (int argc, char** argv, std::vector<DriverSlot> drivers);

} // namespace devhost
