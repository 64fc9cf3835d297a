// The simulated USB host controller and root hub: the lower device a function driver attaches to.
// Ports take UsbDeviceModels; a frame clock (1 ms full speed, 125 us microframes for high-speed
// devices) serves the queued transfers, in real time on a thread of its own or stepped by hand.
#pragma once

#include "usb/Usb.h"
#include "usb/UsbDeviceModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace usb
{

// Faults a test can inject per port.
enum class Fault
{
    none,
    stallEndpoint,       // the next transfer on the endpoint stalls and halts the pipe
    dropInPackets,       // IN transactions on the endpoint return nothing (late data)
    corruptInPackets,    // IN transactions on the endpoint succeed with their bytes garbled (iso, bulk and interrupt)
    holdControlRequests, // control requests stay pending until released or cancelled
    haltControlRequests, // class and vendor requests fail with USBD_STATUS_HALTED until cleared
    overlongControlIn,   // IN class and vendor requests report one byte more than asked (nothing is written past)
};

class UsbBus
{
public:
    // Called when a device is plugged in (the PnP manager should start it) or leaves (after removal).
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void deviceArrived (int port, PDEVICE_OBJECT physicalDevice, const std::string& instanceId) = 0;
        virtual void deviceLeft (int /*port*/, PDEVICE_OBJECT /*physicalDevice*/) {}
    };

    UsbBus();
    ~UsbBus();
    UsbBus (const UsbBus&) = delete;
    UsbBus& operator= (const UsbBus&) = delete;

    // A driver that starts plugged-in devices itself (startDevice with this function driver);
    // null leaves that to the listener.
    void setFunctionDriver (PDRIVER_OBJECT functionDriver);
    void setListener (Listener* listener);

    // Plugs a device into a free port (returned, from 1) and lets the PnP manager start it.
    int attach (std::shared_ptr<UsbDeviceModel> model, const std::string& serial = {});
    // Unplugs it: pending requests fail with "device gone", then surprise removal.
    bool detach (int port);
    std::vector<int> ports() const;
    PDEVICE_OBJECT physicalDevice (int port) const;
    // The port's physical device with a reference taken while the port still holds it (null when the
    // port is empty); the caller drops it with ObDereferenceObject. A cycle or detach of the port may
    // delete the device meanwhile, but its memory stays the device's until the reference is dropped.
    PDEVICE_OBJECT referencePhysicalDevice (int port) const;
    std::shared_ptr<UsbDeviceModel> model (int port) const;

    // Frame clock.
    // The real-time clock's step when it wakes `late` past its tick: the frames it serves, and
    // whether it goes on from the wake-up instead of its own grid. Up to 50 ms late it catches up
    // every whole frame and stays on its grid, so a loaded machine's late wake-ups cost it no
    // time; after a longer stall it serves 50 ms and goes on from there.
    struct CatchUp
    {
        uint64_t frames;
        bool fromWakeUp;
    };
    static CatchUp catchUp (std::chrono::nanoseconds late);
    void startRealTime();
    void stopRealTime();
    bool realTime() const;
    // Moves the clock by `microframes` (eight per millisecond frame), serving transfers on the way.
    void step (uint64_t microframes);
    void stepFrames (uint64_t frames) { step (frames * 8); }
    uint64_t microframe() const;
    uint32_t frame() const { return uint32_t (microframe() / 8); }

    void injectFault (int port, Fault fault, uint8_t endpoint = 0);
    void clearFaults (int port);
    // Completes the held control requests of a port (Fault::holdControlRequests) with success.
    void releaseHeldControlRequests (int port);

    // Counters for tests.
    struct Stats
    {
        uint64_t urbs = 0;
        uint64_t isoPacketsIn = 0;
        uint64_t isoPacketsOut = 0;
        uint64_t interruptIn = 0;
        uint64_t bulkIn = 0;
        uint64_t bulkOut = 0;
        uint64_t lateIsoRequests = 0;
        uint64_t portResets = 0;
        uint64_t portCycles = 0;
        uint64_t controlRequests = 0; // class and vendor requests that reached the port
        uint64_t clearFeatures = 0;   // clear-feature requests to the device
    };
    Stats stats (int port) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

} // namespace usb
