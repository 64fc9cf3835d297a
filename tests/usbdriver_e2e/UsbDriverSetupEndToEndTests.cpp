// The device host configures each instrument at its start: what the simulated devices report as
// selected, and what a client reads back from the registry through platform/win32.
#include "DevhostProcess.h"
#include "support/ScopedTempPath.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

// A registry of its own for the host and this client, removed with the fixture.
struct TemporaryRegistry
{
    tltest::ScopedTempFolder folder;
    explicit TemporaryRegistry (const std::string& tag) : folder ("tl-usbdrv-e2e-" + tag + "-")
    {
        setenv ("TANDEMLINK_REGISTRY_DIR", folder.c_str(), 1);
        win32::RegistryStore::shared().setFolder (folder.path());
    }
    ~TemporaryRegistry() { unsetenv ("TANDEMLINK_REGISTRY_DIR"); }
};

const char* const kService = "SYSTEM\\CurrentControlSet\\Services\\ZANDORIX_TANDEMLINK_USB";

bool readDword (const std::string& subKey, const char* name, uint32_t& value)
{
    win32::HKEY key = nullptr;
    std::string path = subKey.empty() ? kService : std::string (kService) + "\\" + subKey;
    if (win32::RegOpenKeyExA (win32::HKEY_LOCAL_MACHINE, path.c_str(), 0, win32::KEY_READ, &key) != 0)
        return false;
    win32::DWORD type = 0, size = sizeof value;
    bool ok = win32::RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<win32::BYTE*> (&value), &size) == 0 &&
              type == win32::REG_DWORD && size == 4;
    win32::RegCloseKey (key);
    return ok;
}

bool readQword (const std::string& subKey, const char* name, uint64_t& value)
{
    win32::HKEY key = nullptr;
    std::string path = std::string (kService) + "\\" + subKey;
    if (win32::RegOpenKeyExA (win32::HKEY_LOCAL_MACHINE, path.c_str(), 0, win32::KEY_READ, &key) != 0)
        return false;
    win32::DWORD type = 0, size = sizeof value;
    bool ok = win32::RegQueryValueExA (key, name, nullptr, &type, reinterpret_cast<win32::BYTE*> (&value), &size) == 0 &&
              type == win32::REG_QWORD && size == 8;
    win32::RegCloseKey (key);
    return ok;
}

int portOf (const std::string& answer) { return answer.rfind ("port ", 0) == 0 ? std::stoi (answer.substr (5)) : -1; }

// The "configuration=... alternates=..." part of a stats answer, once the device was configured.
std::string selection (DevhostProcess& host, int port)
{
    std::string s;
    for (int i = 0; i < 500; ++i)
    {
        s = host.control ("stats " + std::to_string (port));
        size_t at = s.find ("configuration=");
        if (at != std::string::npos && s.compare (at, 16, "configuration=0 ") != 0)
            return s.substr (at);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return s;
}

} // namespace

TEST (UsbDriverSetupEndToEnd, InstrumentsRunTheirConfigurationsAndClientsReadTheKeys)
{
    TemporaryRegistry registry ("setup");
    DevhostProcess host ({}, "usbdrv-setup");
    ASSERT_TRUE (host.ready());

    int korrim = portOf (host.control ("attach korrim,uid=1A2B3C4D5E6F7081"));
    int korrim2 = portOf (host.control ("attach korrim2"));
    int uac1 = portOf (host.control ("attach uac1"));
    ASSERT_GT (korrim, 0);
    ASSERT_GT (korrim2, 0);
    ASSERT_GT (uac1, 0);

    // Generation 1: configuration value 2, input alternate 2 (2 x 16 bit), output alternate 1.
    EXPECT_EQ (selection (host, korrim), "configuration=2 alternates=0:2,1:1");
    EXPECT_EQ (selection (host, korrim2), "configuration=1 alternates=1:1,2:1");
    // The class-compliant interface at its stored default: 2 x 16 bit both ways.
    EXPECT_EQ (selection (host, uac1), "configuration=1 alternates=1:1,2:1");

    uint32_t value = 1;
    ASSERT_TRUE (readDword ("", "LAST_CONFIG_RESULT", value));
    EXPECT_EQ (value, 0u);
    ASSERT_TRUE (readDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "Check", value));
    EXPECT_EQ (value, 0u);
    uint64_t system = 0;
    ASSERT_TRUE (readQword ("Parameters_1935_0008", "SystemAudioDevice", system));
    EXPECT_EQ (system, 0x1A2B3C4D5E6F7081ull);

    // Leaving stores the stream settings of the instance.
    EXPECT_EQ (host.control ("detach " + std::to_string (korrim)), "ok");
    bool stored = false;
    for (int i = 0; i < 500 && !stored; ++i)
    {
        stored = readDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "Frequency", value);
        if (!stored)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ASSERT_TRUE (stored);
    EXPECT_EQ (value, 48000u);
    ASSERT_TRUE (readDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "OutChannels", value));
    EXPECT_EQ (value, 0u);
    ASSERT_TRUE (readDword ("Parameters_1935_0008_1A2B3C4D5E6F7081", "InResolution", value));
    EXPECT_EQ (value, 16u);
}
