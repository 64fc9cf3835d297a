/*
 * Checks how the system audio device is stored in the registry, either directly or through a
 * second, elevated process. The fixture redirects the registry to a temporary folder, records
 * dialogs, and lets a test replace the admin check and the program to be started. With rights the
 * setter writes the value itself; without them, or when the check throws, it tries to start the
 * copy and reports how that went. The redirections are process-wide, in environment variables and
 * global hooks, so the fixture undoes them after each test.
 */
#include "PanelTestSupport.h"
#include "control_panel/AudioDeviceSetter.h"
#include "control_panel/PanelDialogs.h"
#include "win32/Elevation.h"
#include "win32/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace
{
bool noRights() { return false; }
bool rights() { return true; }
bool probeFails() { throw win32::AdminCheckError { 5 }; }

struct SetterTest : ::testing::Test
{
    TemporaryRegistry registry;
    Zandorix::LogCapture log;
    std::vector<control_panel::DialogRequest> dialogs;

    SetterTest()
    {
        control_panel::setDialogResponderForTesting ([this] (const control_panel::DialogRequest& r) { dialogs.push_back (r); });
        ::setenv ("TANDEMLINK_REGISTRY_DIR", registry.folder.c_str(), 1);
        // Never this test program itself: started as the elevated copy, it would run every case again,
        // and each of those would start copies of its own.
        const char* exe = std::getenv ("TANDEMLINK_CONTROL_PANEL_EXE");
        win32::setElevatedExecutableForTesting (exe != nullptr ? exe : "/nonexistent/TandemlinkControlPanel");
        ::unsetenv ("TANDEMLINK_ELEVATION");
    }
    ~SetterTest() override
    {
        // The responder holds this fixture's address, so it has to go before the fixture does.
        control_panel::setDialogResponderForTesting ({});
        win32::setAdminProbeForTesting (nullptr);
        win32::setElevatedExecutableForTesting ({});
        ::unsetenv ("TANDEMLINK_ELEVATION");
        ::unsetenv ("TANDEMLINK_REGISTRY_DIR");
    }
    // Reads the value afresh from the files, as another process would see it.
    uint64_t stored (uint32_t productId)
    {
        win32::RegistryStore::shared().setFolder (registry.folder);
        return AudioDeviceSetter::readSystemAudioDeviceUID (productId);
    }
};
} // namespace

TEST_F (SetterTest, KeyNameEndsInTheFourDigitProductId)
{
    // The id is written in hexadecimal: 0x14 gives 0014, where decimal would give 0020.
    EXPECT_EQ (AudioDeviceSetter::parametersKeyPath (0x14),
               "SYSTEM\\CurrentControlSet\\services\\ZANDORIX_TANDEMLINK_USB\\Parameters_1935_0014");
}

TEST_F (SetterTest, WithRightsWritesAQwordInACreatedKeyAndStartsNothing)
{
    win32::setAdminProbeForTesting (&rights);
    // Starting this path would fail, so the true result below also shows that no copy was needed.
    win32::setElevatedExecutableForTesting ("/nonexistent/should-not-run");
    EXPECT_TRUE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234));
    EXPECT_TRUE (dialogs.empty());
    win32::HKEY key = nullptr;
    ASSERT_EQ (
        win32::RegOpenKeyExA (win32::HKEY_LOCAL_MACHINE, AudioDeviceSetter::parametersKeyPath (0x14).c_str(), 0, win32::KEY_READ, &key),
        win32::ERROR_SUCCESS);
    win32::DWORD type = 0, size = 8;
    uint8_t data[8] = {};
    ASSERT_EQ (win32::RegQueryValueExA (key, "SystemAudioDevice", nullptr, &type, data, &size), win32::ERROR_SUCCESS);
    win32::RegCloseKey (key);
    EXPECT_EQ (type, win32::REG_QWORD);
    EXPECT_EQ (size, 8u);
    // Low byte first: 0x1234 is stored as 34 12.
    EXPECT_EQ (data[0], 0x34);
    EXPECT_EQ (data[1], 0x12);
}

TEST_F (SetterTest, WithRightsAFailedWriteIsReportedAsFailure)
{
    // The check says yes while the store says no, so the direct write is attempted and its error
    // has to reach the caller.
    win32::setAdminProbeForTesting (&rights);
    win32::setRegistryElevated (false); // the store refuses HKLM writes
    EXPECT_FALSE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234));
}

TEST_F (SetterTest, WithoutRightsTheElevatedCopyWritesAndItsOutcomeIsReturned)
{
    win32::setAdminProbeForTesting (&noRights);
    // This case needs the real program. If the variable is not set, the fixture falls back to a
    // path that does not exist, so the test stops here with a clear cause.
    ASSERT_NE (std::getenv ("TANDEMLINK_CONTROL_PANEL_EXE"), nullptr);
    EXPECT_TRUE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234));
    EXPECT_TRUE (dialogs.empty());
    EXPECT_EQ (stored (0x14), 0x1234u);
}

TEST_F (SetterTest, ElevatedCopyThatCannotWriteIsAFailureNotASuccess)
{
    win32::setAdminProbeForTesting (&noRights);
    // A registry folder that is a file: the elevated copy cannot store anything.
    const auto blocked = registry.folder / "blocked";
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the copy starts.
        std::ofstream (blocked) << "x";
    }
    ::setenv ("TANDEMLINK_REGISTRY_DIR", blocked.c_str(), 1);
    EXPECT_FALSE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234));
}

TEST_F (SetterTest, DeclinedElevationShowsTheDialogAndFails)
{
    win32::setAdminProbeForTesting (&noRights);
    ::setenv ("TANDEMLINK_ELEVATION", "decline", 1);
    EXPECT_FALSE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234));
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Administrator rights not obtained!");
    EXPECT_EQ (dialogs[0].message, "We could not obtain administrative rights!\n\nPlease ask the computer administrator for help.");
    EXPECT_TRUE (log.contains ("Tried to set system audio device without Administrator rights."));
    // The read gives 0 when nothing has been stored.
    EXPECT_EQ (stored (0x14), 0u);
}

TEST_F (SetterTest, FailingAdminTestIsCaughtAndTheRelaunchDecides)
{
    win32::setAdminProbeForTesting (&probeFails);
    ::setenv ("TANDEMLINK_ELEVATION", "decline", 1);
    EXPECT_NO_THROW (EXPECT_FALSE (AudioDeviceSetter::setSystemAudioDeviceUID (0x14, 0x1234)));
    EXPECT_TRUE (log.contains ("Could not test for Administrator rights"));
    // The dialog shows that the failed check led on to the relaunch, which was then declined.
    EXPECT_EQ (dialogs.size(), 1u);
}

// The picker's call: the message thread goes on while the elevated copy runs. The copy here ends only
// once a message posted after the call has been handled, so its completion proves that.
TEST_F (SetterTest, TheMessageThreadAnswersWhileTheElevatedCopyRuns)
{
    win32::setAdminProbeForTesting (&noRights);
    const auto script = registry.folder / "copy.sh";
    const auto marker = registry.folder / "answered";
    {
        std::ofstream out (script);
        // The script stores nothing; its exit status of 0 is what makes the outcome count as
        // written.
        out << "#!/bin/sh\nwhile [ ! -e '" << marker.string() << "' ]; do sleep 0.01; done\nexit 0\n";
    }
    std::filesystem::permissions (script, std::filesystem::perms::owner_all);
    win32::setElevatedExecutableForTesting (script.string());

    int outcome = -1;
    AudioDeviceSetter::setSystemAudioDeviceUIDAsync (0x14, 0x1234, [&] (bool written) { outcome = written ? 1 : 0; });
    EXPECT_EQ (outcome, -1); // not awaited here
    // Posted after the call and handled by the loop below. If the call waited for the copy, the
    // marker would not appear and the copy would not end.
    juce::MessageManager::callAsync ([&] { std::ofstream (marker) << "x"; });
    auto* mm = juce::MessageManager::getInstance();
    for (int i = 0; i < 1000 && outcome < 0; ++i)
        mm->runDispatchLoopUntil (10);
    EXPECT_EQ (outcome, 1);
    EXPECT_TRUE (dialogs.empty());
}

TEST_F (SetterTest, TheAsyncCallAnswersAtOnceWithoutACopy)
{
    struct Case
    {
        win32::AdminProbe probe;
        const char* elevation;
        bool written;
        size_t dialogs;
    };
    // The order matters: the variable set for the second case stays set, the dialogs are counted
    // from the start of the test, and the final read expects the 0x99 of the first case to outlive
    // the declined one.
    const Case cases[] = { { &rights, nullptr, true, 0 }, { &noRights, "decline", false, 1 } };
    for (const Case& c : cases)
    {
        win32::setAdminProbeForTesting (c.probe);
        if (c.elevation)
            ::setenv ("TANDEMLINK_ELEVATION", c.elevation, 1);
        int outcome = -1;
        AudioDeviceSetter::setSystemAudioDeviceUIDAsync (0x14, 0x99, [&] (bool written) { outcome = written ? 1 : 0; });
        // Checked with no dispatch loop in between: with no copy to wait for, the callback has run
        // before the call returns.
        EXPECT_EQ (outcome, c.written ? 1 : 0);
        EXPECT_EQ (dialogs.size(), c.dialogs);
    }
    EXPECT_EQ (stored (0x14), 0x99u);
}
