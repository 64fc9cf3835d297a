// The engine's side of the driver's asynchronous data port, over the client-side device calls only:
// a lent area of two block rings and an event, blocks handed over with one trigger per burst and
// results collected in ring order.
#pragma once

#include "usbdriver/AsyncPortSM.h"
#include "win32/Device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usbdrv_client
{

class DataPortClient
{
public:
    struct Result
    {
        int32_t state;
        uint64_t cookie;
        std::vector<uint8_t> data; // in blocks: the bytes received
    };

    DataPortClient() = default;
    ~DataPortClient() { close(); }
    DataPortClient (const DataPortClient&) = delete;
    DataPortClient& operator= (const DataPortClient&) = delete;

    // Opens the interface's driver file, lends the area with its event and opens the port; the
    // driver's answer is in openStatus().
    bool open (const std::string& interfacePath);
    // Hands the packets over as consecutive out blocks with one count change: at most one trigger.
    bool send (const std::vector<std::vector<uint8_t>>& packets, uint64_t firstCookie = 0);
    // Arms the next in block for at most `room` bytes.
    bool arm (int32_t room, uint64_t cookie = 0);
    // Finished blocks from the collect indexes on, freed for the client again.
    std::vector<Result> collectOut();
    std::vector<Result> collectIn();
    // Waits for the driver's event.
    bool waitForEvent (int ms);
    // Closes the port (code 15); returns the driver's status word, or -1 when the request failed.
    int32_t closePort();
    void close();

    AsyncPort_SM* area() const { return mArea; }
    int32_t openStatus() const { return mOpenStatus; }
    int triggers() const { return mTriggers; }
    win32::NTSTATUS lastStatus() const { return mStatus; }

private:
    bool fail();
    win32::HANDLE mDriverFile = win32::INVALID_HANDLE_VALUE;
    win32::HANDLE mEvent = nullptr;
    AsyncPort_SM* mArea = nullptr;
    int32_t mOpenStatus = -1;
    int mTriggers = 0;
    win32::NTSTATUS mStatus = 0;
};

} // namespace usbdrv_client
