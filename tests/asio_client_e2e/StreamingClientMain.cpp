// A client process of the library's engine or ASIO build for the end-to-end tests: opens the
// instrument at the given interface path, streams with a recording owner and prints what it saw.
//
//   <program> <path> <devinst> <milliseconds> <pattern|silence> [claim] [hold]
//
// A path of "auto" takes the first instrument listed.
// Prints "open 1", "second 0|1" (whether a second device of this process opened its streaming handle
// too), "started 1", then after the time the recording owner's counts. "claim" takes exclusive input
// first and gives it up after the counts; "hold" keeps the device mutex while it reads one line from stdin. Exit code 0 when streaming ran.
#include "StreamCheck.h"

#include "asio_client/DeviceIo.h"
#include "asio_client/QVWinDevice.h"
#include "zqcore/userthread.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using namespace asio_client;

int main (int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: %s path devinst milliseconds pattern|silence [claim] [hold]\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    uint32_t devInst = uint32_t (std::strtoul (argv[2], nullptr, 10));
    if (path == "auto")
    {
        std::vector<InterfaceEntry> list;
        Win32DeviceIo io;
        if (io.enumerate (DeviceInterfaceGuid, list) && !list.empty())
        {
            path = list[0].path;
            devInst = list[0].devInst;
        }
    }
    const int ms = std::atoi (argv[3]);
    const bool pattern = std::strcmp (argv[4], "pattern") == 0;
    bool claim = false, hold = false;
    for (int i = 5; i < argc; ++i)
    {
        claim = claim || std::strcmp (argv[i], "claim") == 0;
        hold = hold || std::strcmp (argv[i], "hold") == 0;
    }
    setvbuf (stdout, nullptr, _IOLBF, 0);

    if (hold)
    {
        // The device mutex every build of the library takes around its device operations.
        char name[64];
        std::snprintf (name, sizeof name, "QVDeviceMutex_%d", int (devInst));
        Mutex m;
        if (!m.create (name, false, false) || m.lock (5000) != 0)
        {
            std::printf ("held 0\n");
            return 1;
        }
        std::printf ("held 1\n");
        std::string line;
        std::getline (std::cin, line);
        m.unlock();
        return 0;
    }

    auto* device = new QVWinDevice (nullptr, QVString (path.c_str()), devInst, true);
    device->retain();
    const bool opened = device->initialize() && device->open();
    std::printf ("open %d\n", opened ? 1 : 0);
    if (!opened)
    {
        device->QVObject::release();
        return 1;
    }
    {
        auto* second = new QVWinDevice (nullptr, QVString (path.c_str()), devInst, true);
        second->retain();
        const bool both = second->initialize() && second->open();
        std::printf ("second %d\n", both ? 1 : 0);
        second->release (true);
        second->QVObject::release();
    }
    // The stream runs in the format the device has now.
    StreamSettings state {};
    device->readStreamState (reinterpret_cast<uint8_t*> (&state));
    device->setStreamFormat (state.channels);
    stream_check::RecordingOwner owner (state.channels, 256, pattern);
    if (claim && !device->claimExclusiveInput (true))
        std::printf ("claim 0\n");
    const bool started = device->start (&owner, true);
    std::printf ("started %d\n", started ? 1 : 0);
    if (started)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        owner.restart();
        std::this_thread::sleep_for (std::chrono::milliseconds (ms));
        std::printf ("%s\n", owner.counts().text().c_str());
        std::printf ("exclusive %d\n", int (device->isExclusiveInputOwner()));
        if (claim)
        {
            // Given up while still streaming: the other clients hear the input again.
            device->claimExclusiveInput (false);
            std::this_thread::sleep_for (std::chrono::milliseconds (1500));
        }
        device->stopStreaming();
    }
    device->release (true);
    device->QVObject::release();
    return started ? 0 : 1;
}
