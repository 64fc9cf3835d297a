// The device host as the streaming end-to-end tests start it: a temporary registry, one instrument,
// and the path of the USB driver's device interface once it appears.
#pragma once

#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "usbdriver/StreamRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace usbdrv_e2e
{

inline const win32::GUID kDriverInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };

// The frames a streaming client keeps its output ahead of the device: 128 ms, so that a busy machine's
// stall of the client's thread does not leave the device frames to read that were never written.
constexpr uint32_t kOutputLead = 6144;

// The instruments' pattern: the channel in the top five bits, a wrapping frame counter below.
inline int32_t pattern (int channel, uint64_t frame, int bits)
{
    const int low = bits - 5;
    const uint32_t v = (uint32_t (channel & 0x1F) << low) | uint32_t (frame & ((1u << low) - 1));
    return int32_t (v << (32 - bits)) >> (32 - bits);
}

// "key value key value ..." as the device host's audio counts print.
inline std::map<std::string, uint64_t> parseCounts (const std::string& text)
{
    std::map<std::string, uint64_t> m;
    std::istringstream in (text);
    std::string key;
    uint64_t value;
    while (in >> key >> value)
        m[key] = value;
    return m;
}

// Asks the driver for a stream format through the client's handle (code 9), keeping the stored
// settings' other fields.
inline bool setStreamFormat (usbdrv_client::StreamingClient& client, uint32_t rate, uint32_t in, uint32_t out, uint32_t bits)
{
    StreamSettings state {};
    win32::DWORD got = 0;
    if (!win32::DeviceIoControl (client.asioHandle(), QVIOCTL_READ_STREAM_STATE, nullptr, 0, &state, sizeof state, &got))
        return false;
    StreamFormat wanted = state.channels;
    wanted.rate = rate;
    wanted.inChannels = in;
    wanted.outChannels = out;
    wanted.inRes = wanted.outRes = bits;
    return win32::DeviceIoControl (client.asioHandle(), QVIOCTL_SET_CHANNELS, nullptr, 0, &wanted, sizeof wanted, &got);
}

struct StreamingHost
{
    tltest::ScopedTempFolder registry;
    std::unique_ptr<DevhostProcess> process;
    std::string path;

    // `kind` names the test program's temporary folders, `tag` the case.
    StreamingHost (const std::string& kind, const std::string& instrument, const std::string& tag)
        : registry ("tl-usbdrv-" + kind + "-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
        process = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", instrument }, "usbdrv-" + kind + "-" + tag);
        if (!process->ready())
            return;
        for (int i = 0; i < 500 && path.empty(); ++i)
        {
            std::vector<win32::DeviceInterfaceDetail> list;
            if (win32::EnumerateDeviceInterfaces (kDriverInterface, list) && list.size() == 1)
                path = list[0].DevicePath;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~StreamingHost()
    {
        // A bug check in the host fails the case that ran on it.
        if (process && process->pid > 0)
        {
            EXPECT_EQ (process->control ("dbgcount *** BUGCHECK"), "0") << "the device host bug-checked";
        }
        process.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }
    StreamingHost (const StreamingHost&) = delete;
    StreamingHost& operator= (const StreamingHost&) = delete;
};

} // namespace usbdrv_e2e
