// The attach protocol from real client processes: the device host with TandemlinkUsbDriver and a
// korrim, the streaming client over the client-side device calls only.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "usbdrv_client/StreamingClient.h"
#include "usbdriver/DeviceControls.h"
#include "win32/VirtualMemory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/wait.h>

namespace
{

const win32::GUID kInterface = { 0xF6960B6C, 0x24CC, 0x4323, { 0x88, 0x1B, 0x32, 0x36, 0x41, 0x13, 0xED, 0x92 } };
constexpr win32::NTSTATUS kInvalidParameter = win32::NTSTATUS (0xC000000D);

struct Host
{
    tltest::ScopedTempFolder registry;
    std::unique_ptr<DevhostProcess> process;
    std::string path;
    explicit Host (const std::string& tag) : registry ("tl-usbdrv-clients-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", registry.c_str(), 1);
        process = std::make_unique<DevhostProcess> (std::vector<std::string> { "--instrument", "korrim" }, "usbdrv-clients-" + tag);
        if (!process->ready())
            return;
        for (int i = 0; i < 500 && path.empty(); ++i)
        {
            std::vector<win32::DeviceInterfaceDetail> list;
            if (win32::EnumerateDeviceInterfaces (kInterface, list) && list.size() == 1)
                path = list[0].DevicePath;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
    ~Host()
    {
        process.reset();
        unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }
    std::string lentViews()
    {
        const std::string k = process->control ("kstats");
        const size_t at = k.find ("lent_views=");
        return at == std::string::npos ? std::string() : k.substr (at + 11);
    }
    bool othersGone()
    {
        for (int i = 0; i < 500; ++i)
        {
            if (process->control ("clients") == "1")
                return true;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return false;
    }
};

} // namespace

TEST (UsbDriverClientEndToEnd, AttachAndDetachFromAClientProcess)
{
    Host host ("attach");
    ASSERT_FALSE (host.path.empty());
    usbdrv_client::StreamingClient client;
    ASSERT_TRUE (client.open (host.path)) << std::hex << client.lastStatus();
    ASSERT_TRUE (client.attach (256)) << std::hex << client.lastStatus();
    // The driver laid out the client's ring for the stream: first link generation, 2 extra bytes.
    XSharedMemory* block = client.block();
    EXPECT_EQ (block->mAudio.mExtraBytes, 2u);
    EXPECT_EQ (block->mAudio.mMonoChannels, 0u);
    EXPECT_EQ (block->mAudio.mChannels, client.outputGeometry().channels);
    EXPECT_EQ (block->mAudio.mFrames, client.outputGeometry().frames);
    EXPECT_EQ (block->mCapturePosition, -1);
    EXPECT_EQ (block->mNotificationThreshold, 256);
    EXPECT_EQ (block->mAttachRequest, 1u);
    EXPECT_EQ (host.process->control ("dbgcount QVDevice::incStreamingCounter start streaming"), "1");
    EXPECT_EQ (host.lentViews(), "1");

    // A second attach while the block is held is refused and changes nothing.
    StreamInfoRecord again {};
    again.mAttach = 1;
    again.mAddress = uint64_t (reinterpret_cast<uintptr_t> (block));
    win32::DWORD got = 0;
    EXPECT_FALSE (
        win32::DeviceIoControl (client.asioHandle(), QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &again, sizeof again, &got));
    EXPECT_EQ (win32::lastNtStatus(), kInvalidParameter);
    // A block smaller than 2 MB cannot be attached either.
    void* small = win32::VirtualAlloc (nullptr, 1 << 20, win32::MEM_COMMIT, win32::PAGE_READWRITE);
    ASSERT_NE (small, nullptr);
    again.mAddress = uint64_t (reinterpret_cast<uintptr_t> (small));
    EXPECT_FALSE (
        win32::DeviceIoControl (client.asioHandle(), QVIOCTL_TRANSMIT_STREAM_INFO_STRUCT, nullptr, 0, &again, sizeof again, &got));
    EXPECT_TRUE (win32::VirtualFree (small, 0, win32::MEM_RELEASE));

    // Detached, the block is no longer locked: freeing it gives the view back at once.
    ASSERT_TRUE (client.detach());
    EXPECT_EQ (host.process->control ("dbgcount INFO: QVDevice::decStreamingCounter streaming filecount dropped to zero"), "1");
    EXPECT_EQ (host.lentViews(), "1");
    client.close();
    EXPECT_EQ (host.lentViews(), "0");
    EXPECT_EQ (host.process->control ("dbgcount BUGCHECK"), "0");
}

// A client that ends while attached: its files close, the driver gives its block back and the kernel
// holds what it held before the client came.
TEST (UsbDriverClientEndToEnd, ClientThatEndsWhileAttached)
{
    Host host ("exit");
    ASSERT_FALSE (host.path.empty());
    const std::string baseline = host.process->control ("kstats");
    const std::string path = host.path;
    pid_t child = fork();
    if (child == 0)
    {
        win32::ResetDevhostConnection();
        auto* client = new usbdrv_client::StreamingClient; // left as it is at the exit
        const bool ok = client->open (path) && client->attach (128);
        _exit (ok ? 0 : 1);
    }
    ASSERT_GT (child, 0);
    int status = 0;
    ASSERT_EQ (waitpid (child, &status, 0), child);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    ASSERT_TRUE (host.othersGone());
    EXPECT_EQ (host.process->control ("dbgcount QVDevice::incStreamingCounter start streaming"), "1");
    EXPECT_NE (host.process->control ("dbgcount INFO: QVDevice::decStreamingCounter streaming filecount dropped to zero"), "0");
    EXPECT_EQ (host.lentViews(), "0");
    EXPECT_EQ (host.process->control ("kstats"), baseline);
}
