#include "UiTestSupport.h"

#include "master/ThreadedKeyValueSender.h"
#include "ui/TrayIcon.h"

#include "zandorix/ApplicationPreferences.h"

#include "support/TemporaryHome.h"
#include "support/TestUtil.h"
#include "win32/Registry.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{
constexpr const char* endpoint = "https://updates.test/products.json";

/** A registry of its own for the test, removed afterwards. */
class TemporaryRegistry
{
public:
    TemporaryRegistry() : saved (win32::RegistryStore::shared().folder())
    {
        win32::RegistryStore::shared().setFolder (home.path() / "Registry");
    }
    ~TemporaryRegistry() { win32::RegistryStore::shared().setFolder (saved); }

    void setMachineGuid (win32::DWORD type, const std::vector<uint8_t>& data)
    {
        using namespace win32;
        HKEY key = nullptr;
        ASSERT_EQ (RegCreateKeyExA (HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                    nullptr),
                   (LONG) ERROR_SUCCESS);
        RegSetValueExA (key, "MachineGuid", 0, type, data.data(), (DWORD) data.size());
        RegCloseKey (key);
    }

private:
    tltest::TemporaryHome home;
    std::filesystem::path saved;
};

std::vector<uint8_t> bytes (const std::string& s) { return std::vector<uint8_t> (s.begin(), s.end()); }
} // namespace

TEST (KeyValueSender, QueryIsBuiltInKeyOrderWithoutEscaping)
{
    EXPECT_EQ (buildQueryUrl (endpoint, buildUsageEventKeys ("")), std::string (endpoint) + "?a=tl&h=na&v=2.0.47.1");
    EXPECT_EQ (buildQueryUrl (endpoint, buildUpdateCheckKeys ("abc", false)),
               std::string (endpoint) + "?a=tl&h=ba7816bf8f01cfea&t=0&v=2.0.47.1");
    EXPECT_EQ (buildQueryUrl (endpoint, buildUpdateCheckKeys ("abc", true)),
               std::string (endpoint) + "?a=tl&h=ba7816bf8f01cfea&t=1&v=2.0.47.1");
    EXPECT_EQ (buildQueryUrl ("https://x/p", { { "k y", "a&b=c" }, { "b", "" } }), "https://x/p?b=&k y=a&b=c");
    EXPECT_EQ (buildQueryUrl ("https://x/p", {}), "https://x/p");
}

TEST (KeyValueSender, MachineGuidFromTheRegistry)
{
    TemporaryRegistry registry;
    EXPECT_EQ (readMachineGuid(), ""); // nothing writes it
    registry.setMachineGuid (win32::REG_SZ, bytes ("abc"));
    EXPECT_EQ (readMachineGuid(), "abc");
    EXPECT_EQ (hashedHostIdentifier (readMachineGuid()), "ba7816bf8f01cfea");
    registry.setMachineGuid (win32::REG_DWORD, { 0x39, 0x30, 0, 0 });
    EXPECT_EQ (readMachineGuid(), "12345");
    registry.setMachineGuid (win32::REG_BINARY, bytes ("abc"));
    EXPECT_EQ (readMachineGuid(), "");
}

TEST (KeyValueSender, EventsBehindABlockedRequestGoOnceEachInOrder)
{
    auto shared = std::make_shared<RecordingHttpClient::Shared>();
    shared->blocked = true;
    ThreadedKeyValueSender sender (std::make_unique<RecordingHttpClient> (shared), endpoint);
    sender.send ({ { "n", "0" } }); // queued before the thread runs
    sender.startThread();
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            std::lock_guard<std::mutex> lock (shared->mutex);
            return shared->inFlight == 1;
        }));
    for (const char* n : { "1", "2", "3" })
        sender.send ({ { "n", n } });
    shared->release();
    ASSERT_TRUE (tltest::waitUntil ([&] { return shared->snapshot().size() == 4; }));
    tltest::pumpMessages (50);
    const std::string base = std::string (endpoint) + "?n=";
    EXPECT_EQ (shared->snapshot(), (std::vector<std::string> { base + "0", base + "1", base + "2", base + "3" }));
    sender.stop();
}

TEST (KeyValueSender, StopDropsTheQueueAndWaitsAtMostThreeSeconds)
{
    auto shared = std::make_shared<RecordingHttpClient::Shared>();
    shared->blocked = true;
    auto sender = std::make_unique<ThreadedKeyValueSender> (std::make_unique<RecordingHttpClient> (shared), endpoint);
    sender->startThread();
    sender->send ({ { "n", "hanging" } });
    ASSERT_TRUE (tltest::waitUntil (
        [&]
        {
            std::lock_guard<std::mutex> lock (shared->mutex);
            return shared->inFlight == 1;
        }));
    sender->send ({ { "n", "dropped" } });
    const auto start = juce::Time::getMillisecondCounter();
    sender->stop();
    const auto waited = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE (waited, 2900u);
    EXPECT_LT (waited, 4000u);
    shared->release(); // the hanging request may finish; destruction waits for it
    sender.reset();
    EXPECT_EQ (shared->snapshot(), (std::vector<std::string> { std::string (endpoint) + "?n=hanging" }));
}

TEST (KeyValueSender, NothingIsSentWithoutEndpointOrAfterStop)
{
    auto shared = std::make_shared<RecordingHttpClient::Shared>();
    {
        ThreadedKeyValueSender sender (std::make_unique<RecordingHttpClient> (shared), "");
        sender.startThread();
        sender.send (buildUsageEventKeys ("abc"));
        tltest::pumpMessages (50);
        sender.stop();
    }
    {
        ThreadedKeyValueSender sender (std::make_unique<RecordingHttpClient> (shared), endpoint);
        sender.startThread();
        sender.stop();
        sender.send (buildUsageEventKeys ("abc"));
        tltest::pumpMessages (50);
    }
    EXPECT_TRUE (shared->snapshot().empty());
}

TEST (UpdateEndpoint, EmptyUntilTheEngineSettingIsSet)
{
    tltest::TemporaryHome home;
    ApplicationPreferences preferences ("Engine");
    EXPECT_EQ (readUpdateEndpoint (preferences.getUserSettings()), "");
    preferences.getUserSettings().setValue ("UpdateEndpoint", " https://updates.test/products.json ");
    EXPECT_EQ (readUpdateEndpoint (preferences.getUserSettings()), "https://updates.test/products.json");
}
