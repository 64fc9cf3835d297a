/*
 * Tests preferences kept in an XML file that several objects, threads and processes share. The
 * fixture gives a temporary home with a user's file and an all-users file, and its helpers write
 * and parse them without going through the tested class, so the tests compare memory with disk.
 * Listener calls are posted to the message thread, so tests wait with waitUntil and then use
 * settledCalls to show that no extra call follows. Tests that need full control over reloads pass
 * a long polling period, and a child program plays the other process.
 */
#include "ChildProcess.h"
#include "TestSupport.h"

#include "zandorix/ApplicationPreferences.h"
#include "zandorix/GlobalPreferences.h"
#include "zandorix/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Counts the calls instead of setting a flag, so that a test can tell one notification from two.
class CountingListener : public GlobalPreferencesIfc::Listener
{
public:
    void onPreferencesChanged() override { ++calls; }
    std::atomic<int> calls { 0 };
};

class GlobalPreferencesTest : public ::testing::Test
{
protected:
    std::filesystem::path userFile() const { return home.tandemlinkFolder() / "Global.settings"; }
    std::filesystem::path commonFile() const { return home.commonFolder() / "Zandorix Tandemlink" / "Global.settings"; }

    // Builds a file in the layout fileValues reads back. Names and values go in unescaped, so they
    // must not hold quotes, ampersands or angle brackets.
    static std::string settingsXml (const std::vector<std::pair<std::string, std::string>>& values)
    {
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
        for (const auto& [k, v] : values)
            xml += "  <VALUE name=\"" + k + "\" val=\"" + v + "\"/>\n";
        return xml + "</PROPERTIES>\n";
    }

    /** The values of the user's file as written on disk. */
    std::map<std::string, std::string> fileValues() const
    {
        // Stays empty when the file is missing, doesn't parse or has another root element. Looking
        // up a key with at() then throws, which fails the test.
        std::map<std::string, std::string> values;
        auto xml = juce::parseXML (juce::File (juce::String (userFile().string())));
        if (xml == nullptr || !xml->hasTagName ("PROPERTIES"))
            return values;
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            values[e->getStringAttribute ("name").toStdString()] = e->getStringAttribute ("val").toStdString();
        return values;
    }

    /** Delivers the posted listener calls; returns the count then. */
    static int settledCalls (CountingListener& l)
    {
        // waitUntil returns as soon as a count is reached; delivering what is still queued shows
        // whether a surplus call was on its way.
        EXPECT_TRUE (deliverPostedMessages());
        return l.calls.load();
    }

    // GoogleTest makes a new fixture for each test, so every test begins with its own home object.
    TempConfigHome home;
};
} // namespace

TEST_F (GlobalPreferencesTest, DefaultsWithNoFileAnywhere)
{
    GlobalPreferences p (true);
    // With neither file present, these values come from the defaults built into the class.
    EXPECT_EQ (p.getTandemlinkBufferSize(), 128);
    EXPECT_EQ (p.getTandemlinkBufferSafetyMargin(), 100);
    EXPECT_EQ (p.getUiScaleFactor(), 100);
    EXPECT_FALSE (p.getTooltipsEnabled());
    EXPECT_FALSE (p.getSidebarAttached());
    EXPECT_FALSE (p.getSliderMouseWheel());
    EXPECT_FALSE (static_cast<bool> (p.getSliderMouseWheelValue().getValue()));
    EXPECT_EQ (p.getThemeIndex(), 0);
    EXPECT_TRUE (p.getShowWelcomeScreen());
    EXPECT_FALSE (p.getIsShowingWelcomeScreen());
    EXPECT_FALSE (p.getBufferSizeNotificationDismissed());
    EXPECT_FALSE (p.getWindowsPowerPlanNotificationDismissed());
    EXPECT_TRUE (p.getFeatureToggleTotalRecall());
    EXPECT_EQ (p.getServerIpAddress(), "127.0.0.1");
    EXPECT_EQ (p.getAudioCaptureFolder(), juce::File::getSpecialLocation (juce::File::userMusicDirectory).getFullPathName());
    EXPECT_TRUE (p.getCheckForUpdates());
    EXPECT_TRUE (p.getAutoStartEngine());
    EXPECT_EQ (p.getLogLevel(), "off");
    EXPECT_EQ (p.getLogNumFiles(), 10);
    EXPECT_EQ (p.getLogFileSize(), 10485760);
    EXPECT_EQ (p.getLogFlushLevel(), "warn");
    EXPECT_TRUE (p.getOSUpgradeNeedsConfirm());
    EXPECT_FALSE (std::filesystem::exists (home.tandemlinkFolder())); // reading creates nothing
    // The writers of every process serialise on the lock of this name.
    EXPECT_STREQ (GlobalPreferences::lockName, "TandemlinkGlobalPreferencesLock");
}

TEST_F (GlobalPreferencesTest, FirstSetterCreatesFolderAndXmlFile)
{
    GlobalPreferences p (true);
    p.setTooltipsEnabled (true);
    p.setThemeIndex (3);
    p.setLogLevel ("debug");
    p.setAudioCaptureFolder ("/music/captures");
    // Read straight after the setters with no waiting: a setter has to finish its write before it
    // returns.
    const std::string text = readFile (userFile());
    EXPECT_NE (text.find ("<PROPERTIES>"), std::string::npos) << text;
    const auto values = fileValues();
    EXPECT_EQ (values.at ("TooltipsEnabled"), "1");
    EXPECT_EQ (values.at ("ThemeIndex"), "3");
    EXPECT_EQ (values.at ("LogLevel"), "debug");
    EXPECT_EQ (values.at ("AudioCaptureFolder"), "/music/captures");

    p.setTooltipsEnabled (false);
    EXPECT_EQ (fileValues().at ("TooltipsEnabled"), "0");

    // A second object has nothing in memory to draw on, so the values it returns must have come
    // from the file.
    GlobalPreferences again (true);
    EXPECT_EQ (again.getThemeIndex(), 3);
    EXPECT_EQ (again.getAudioCaptureFolder(), "/music/captures");
}

// The keys the editors read and write, under their names in the file.
TEST_F (GlobalPreferencesTest, EditorKeysAreStoredUnderTheirNames)
{
    GlobalPreferences p (true);
    p.setShowWelcomeScreen (false);
    p.setIsShowingWelcomeScreen (true);
    p.setSliderMouseWheel (true);
    const auto values = fileValues();
    EXPECT_EQ (values.at ("ShowWelcomeScreen"), "0");
    EXPECT_EQ (values.at ("IsShowingWelcomeScreen"), "1");
    EXPECT_EQ (values.at ("SliderMouseWheel"), "1");

    // Changes the file behind the object's back; p learns of it through the reload.
    writeFile (userFile(), settingsXml ({ { "FeatureToggleTotalRecall", "0" }, { "ShowWelcomeScreen", "1" } }));
    p.reload();
    EXPECT_FALSE (p.getFeatureToggleTotalRecall());
    EXPECT_TRUE (p.getShowWelcomeScreen());
}

TEST_F (GlobalPreferencesTest, UiScaleFactorIsClampedAndRounded)
{
    GlobalPreferences p (true);
    // The stored value lies between 50 and 150 and is a multiple of 5, rounded to the nearest: 112
    // becomes 110, 113 becomes 115. Out-of-range values end at a bound, so -5 becomes 50 and 152
    // becomes 150.
    const std::pair<int, int> setCases[] = { { 37, 50 },   { 152, 150 }, { 112, 110 },    { 113, 115 },
                                             { 100, 100 }, { -5, 50 },   { 1 << 30, 150 } };
    for (const auto& [given, stored] : setCases)
    {
        p.setUiScaleFactor (given);
        EXPECT_EQ (fileValues().at ("UiScaleFactor"), std::to_string (stored)) << given;
        EXPECT_EQ (p.getUiScaleFactor(), stored) << given;
    }
    // Reading applies the same rule to whatever the file holds, since it may have been edited by
    // hand: "73" reads as 75 and "500" as 150. Text without a number ends at the lower bound, 50,
    // not at the default of 100.
    const std::pair<const char*, int> storedCases[] = { { "73", 75 },   { "72", 70 }, { "149", 150 },
                                                        { "500", 150 }, { "10", 50 }, { "x", 50 } };
    for (const auto& [stored, read] : storedCases)
    {
        writeFile (userFile(), settingsXml ({ { "UiScaleFactor", stored } }));
        p.reload();
        EXPECT_EQ (p.getUiScaleFactor(), read) << stored;
    }
}

TEST_F (GlobalPreferencesTest, AllUsersFileStandsBehindTheUsersFile)
{
    writeFile (commonFile(), settingsXml ({ { "ServerIpAddress", "10.0.0.7" }, { "ThemeIndex", "2" } }));
    writeFile (userFile(), settingsXml ({ { "ThemeIndex", "5" } }));
    GlobalPreferences p (true);
    // The lookup goes key by key: the address exists only in the all-users file, the theme index
    // is in both and the user's 5 beats 2, and the buffer size is in neither, so the default of
    // 128 applies.
    EXPECT_EQ (p.getServerIpAddress(), "10.0.0.7");
    EXPECT_EQ (p.getThemeIndex(), 5);
    EXPECT_EQ (p.getTandemlinkBufferSize(), 128);
    // A write must go to the user's file alone; the next line compares the all-users file with its
    // original text byte for byte.
    p.setTandemlinkBufferSize (256);
    EXPECT_EQ (readFile (commonFile()), settingsXml ({ { "ServerIpAddress", "10.0.0.7" }, { "ThemeIndex", "2" } })); // only read
}

TEST_F (GlobalPreferencesTest, WatchedChangesNotifyOnceAndUnchangedOrUnwatchedNobody)
{
    GlobalPreferences p (true);
    CountingListener a, b;
    p.addListener (&a);
    p.addListener (&a); // once only
    p.addListener (&b);

    p.setThemeIndex (2);
    EXPECT_EQ (a.calls, 0); // delivered on the message thread, not inside the setter
    // Reaching 1 alone would not rule out a second call from the double registration; the settled
    // count on the next line does.
    ASSERT_TRUE (waitUntil ([&] { return a.calls == 1; }));
    EXPECT_EQ (settledCalls (a), 1);
    EXPECT_EQ (b.calls, 1);

    // Setting the value already held is no change, and the keys after it are not watched, so the
    // count must stay at 1.
    p.setThemeIndex (2);
    p.setLogLevel ("trace");
    p.setLogNumFiles (3);
    p.setLogFileSize (1000);
    p.setLogFlushLevel ("err");
    p.setAutoStartEngine (false);
    p.setOSUpgradeNeedsConfirm (false);
    EXPECT_EQ (settledCalls (a), 1);

    p.removeListener (&b);
    // b was removed before this change, so it stays at 1 while a moves on to 2.
    p.setUiScaleFactor (120);
    ASSERT_TRUE (waitUntil ([&] { return a.calls == 2; }));
    EXPECT_EQ (settledCalls (b), 1);
    p.removeListener (&a);
}

TEST_F (GlobalPreferencesTest, EachWatchedSetterNotifies)
{
    GlobalPreferences p (true);
    CountingListener l;
    p.addListener (&l);
    // Each value differs from its default, for instance 64 against 128 or 90 against 100, because
    // setting an unchanged value notifies nobody.
    const std::function<void()> setters[] = {
        [&] { p.setTandemlinkBufferSize (64); },
        [&] { p.setTandemlinkBufferSafetyMargin (150); },
        [&] { p.setUiScaleFactor (90); },
        [&] { p.setTooltipsEnabled (true); },
        [&] { p.setSidebarAttached (true); },
        [&] { p.setSliderMouseWheel (true); },
        [&] { p.setThemeIndex (1); },
        [&] { p.setShowWelcomeScreen (false); },
        [&] { p.setIsShowingWelcomeScreen (true); },
        [&] { p.setBufferSizeNotificationDismissed (true); },
        [&] { p.setWindowsPowerPlanNotificationDismissed (true); },
        [&] { p.setAudioCaptureFolder ("/elsewhere"); },
        [&] { p.setCheckForUpdates (false); },
    };
    int expected = 0;
    for (const auto& set : setters)
    {
        set();
        ++expected;
        // Waiting after every setter gives each change a call of its own, and the number in the
        // message tells which setter failed to notify.
        ASSERT_TRUE (waitUntil ([&] { return l.calls == expected; })) << "setter " << expected;
    }
    EXPECT_TRUE (static_cast<bool> (p.getSliderMouseWheelValue().getValue()));
    p.removeListener (&l);
}

TEST_F (GlobalPreferencesTest, ResetDismissedNotifications)
{
    GlobalPreferences p (true);
    CountingListener l;
    p.addListener (&l);
    // The keys are written even though nothing changed, but no listener is called: the file and
    // the notification follow different rules.
    p.resetDismissedNotifications(); // both false already
    EXPECT_EQ (fileValues().at ("BufferSizeNotificationDismissed"), "0");
    EXPECT_EQ (fileValues().at ("WindowsPowerPlanNotificationDismissed"), "0");
    EXPECT_EQ (settledCalls (l), 0);

    p.setWindowsPowerPlanNotificationDismissed (true);
    ASSERT_TRUE (waitUntil ([&] { return l.calls == 1; }));
    // Two keys are reset but only one of them changes, so the count goes from 1 to 2.
    p.resetDismissedNotifications();
    ASSERT_TRUE (waitUntil ([&] { return l.calls == 2; }));
    EXPECT_FALSE (p.getWindowsPowerPlanNotificationDismissed());
    EXPECT_EQ (fileValues().at ("WindowsPowerPlanNotificationDismissed"), "0");
    p.removeListener (&l);
}

TEST_F (GlobalPreferencesTest, CorruptOrTruncatedFileIsReportedAndDefaultsApply)
{
    const std::string valid = settingsXml ({ { "ThemeIndex", "4" }, { "TandemlinkBufferSize", "512" } });
    // Four kinds of damage: a file cut off inside its first VALUE tag, plain text, raw bytes, and
    // sound XML with the wrong root element. The raw bytes need an explicit length of 5, as a C
    // string would end at the first zero.
    const std::string cases[] = {
        valid.substr (0, valid.size() / 2),
        "this is not xml at all",
        std::string ("\0\0\0\xff\xfe", 5),
        "<OTHER><VALUE name=\"ThemeIndex\" val=\"4\"/></OTHER>",
    };
    for (const auto& content : cases)
    {
        writeFile (userFile(), content);
        // The capture has to exist before the preferences object, whose constructor reads the file
        // and logs the warning.
        Zandorix::LogCapture capture;
        GlobalPreferences p (true);
        EXPECT_TRUE (capture.contains (spdlog::level::warn, "Could not read the preferences file")) << content;
        // The last case does contain a ThemeIndex of 4, yet 0 is expected: a file with a foreign
        // root is ignored as a whole.
        EXPECT_EQ (p.getThemeIndex(), 0);
        EXPECT_EQ (p.getTandemlinkBufferSize(), 128);
        p.setSidebarAttached (true); // the next write replaces the damaged file
        EXPECT_EQ (fileValues().at ("SidebarAttached"), "1");
    }
}

TEST_F (GlobalPreferencesTest, ReloadTakesOtherWritersValuesAndNotifies)
{
    GlobalPreferences p (true, 60000); // the polling thread stays out of this test
    CountingListener l;
    p.addListener (&l);
    GlobalPreferences other (true, 60000);
    other.setThemeIndex (7);
    other.setLogLevel ("info");
    // Another object's write isn't visible here until this one reads the file again.
    EXPECT_EQ (p.getThemeIndex(), 0);
    p.reload();
    EXPECT_EQ (p.getThemeIndex(), 7);
    EXPECT_EQ (p.getLogLevel(), "info");
    // Both keys changed, but LogLevel isn't watched, so the reload leads to one call.
    ASSERT_TRUE (waitUntil ([&] { return l.calls == 1; }));
    p.removeListener (&l);
}

TEST_F (GlobalPreferencesTest, AWriteAfterAnotherWritersChangeKeepsBothChanges)
{
    // Another writer changes one key after this object read the file; this object's next write of
    // another key must not write its older copy of the file over that change. The other writer is a
    // second object in this process, or another process.
    for (const bool otherProcess : { false, true })
    {
        SCOPED_TRACE (otherProcess ? "another process" : "another object");
        // The second round must not find the values of the first, or its checks could pass without
        // the writes under test.
        std::filesystem::remove (userFile());
        GlobalPreferences p (true, 60000); // no polling reload comes between
        p.setLogNumFiles (3);

        if (otherProcess)
        {
            ChildProcess child (testChildProgram(), { "prefs-set", home.userFolder().string(), "ThemeIndex", "6" });
            ASSERT_TRUE (child.started());
            // The child has to be done before p writes again; only then is p's copy certain to be
            // older than the file.
            ASSERT_EQ (child.wait(), 0);
        }
        else
        {
            GlobalPreferences other (true, 60000);
            other.setThemeIndex (6);
        }

        EXPECT_EQ (p.getThemeIndex(), 0) << "read before the other writer";
        // This setter must merge its key into the file as it now stands. Writing out p's own copy
        // would put the old theme index back in place of 6.
        p.setLogLevel ("info");
        const auto values = fileValues();
        // Falls back to an empty string so that a lost key shows up as a failed comparison rather
        // than an exception from at().
        EXPECT_EQ (values.count ("ThemeIndex") ? values.at ("ThemeIndex") : "", "6");
        EXPECT_EQ (values.count ("LogLevel") ? values.at ("LogLevel") : "", "info");
        EXPECT_EQ (values.count ("LogNumFiles") ? values.at ("LogNumFiles") : "", "3");
        // The write also brought the other writer's value into memory, with no call to reload.
        EXPECT_EQ (p.getThemeIndex(), 6);
    }
}

TEST_F (GlobalPreferencesTest, ListenerCallPostedByADestroyedObjectDoesNothing)
{
    CountingListener l;
    {
        // No messages are delivered inside this block, so the posted call is still queued when p
        // is destroyed. When it runs later it must notice that its object is gone and leave the
        // listener alone.
        GlobalPreferences p (true);
        p.addListener (&l);
        p.setThemeIndex (9); // posts a call
    }
    EXPECT_EQ (settledCalls (l), 0);
}

TEST_F (GlobalPreferencesTest, ChangeInAnotherProcessReachesListenerWithinTheReloadPeriod)
{
    // A short period lets the polling do the work: this test never calls reload itself, and the
    // wait of 5000 leaves room for many rounds.
    GlobalPreferences p (true, 100);
    CountingListener l;
    p.addListener (&l);
    ChildProcess child (testChildProgram(), { "prefs-set", home.userFolder().string(), "ThemeIndex", "6" });
    ASSERT_TRUE (child.started());
    EXPECT_EQ (child.wait(), 0);
    // At least one call is enough here, since the point is that the change arrives, not how often
    // it is announced.
    ASSERT_TRUE (waitUntil ([&] { return l.calls >= 1; }, 5000));
    EXPECT_EQ (p.getThemeIndex(), 6);
    p.removeListener (&l);
}

TEST_F (GlobalPreferencesTest, ConcurrentWritersNeverLeaveAHalfWrittenFileNorLoseAChange)
{
    constexpr int count = 60;
    GlobalPreferences p (true, 60000);
    ChildProcess child (testChildProgram(), { "prefs-hammer", home.userFolder().string(), std::to_string (count) });
    std::string line;
    // The child's first line is the starting signal; without it this loop could be over before the
    // child begins to write.
    ASSERT_TRUE (child.readLine (line));
    int unreadable = 0;
    for (int i = 1; i <= count; ++i)
    {
        p.setLogNumFiles (i);
        // The file is read here without the preferences lock, in the middle of the child's writes.
        // An existing file that yields no values would have been caught half written.
        if (std::filesystem::exists (userFile()) && fileValues().empty())
            ++unreadable;
    }
    EXPECT_EQ (child.wait(), 0);
    EXPECT_EQ (unreadable, 0);
    // Read only after the child has ended. Each writer counts up to 60 in its own key, so a lost
    // last update from either side shows as a smaller number.
    const auto values = fileValues();
    EXPECT_EQ (values.at ("LogNumFiles"), std::to_string (count));
    EXPECT_EQ (values.at ("ThemeIndex"), std::to_string (count));
}

TEST_F (GlobalPreferencesTest, ApplicationPreferencesAnnounceChanges)
{
    // Keeps the ids of the changes. It is declared outside the inner block so that it outlives the
    // preferences that call it.
    struct Recorder : SafeChangeListener
    {
        void sourceUpdated (SafeChangeBroadcaster& b) override { ids.push_back (b.changedId.toString().toStdString()); }
        std::vector<std::string> ids;
    } recorder;
    {
        ApplicationPreferences prefs ("Korrim");
        prefs.addChangeListener (&recorder);
        prefs.getUserSettings().setValue ("audioDeviceState", "x");
        ASSERT_TRUE (waitUntil ([&] { return !recorder.ids.empty(); }));
        EXPECT_EQ (recorder.ids.front(), "ApplicationPreferences");
        EXPECT_EQ (prefs.getUserSettings().getFile().getFullPathName().toStdString(),
                   (home.tandemlinkFolder() / "Korrim.settings").string());
        EXPECT_FALSE (std::filesystem::exists (home.tandemlinkFolder() / "Korrim.settings")); // written 3 s later
    }
    // Freed before the delay ran out: the pending change is written then.
    EXPECT_TRUE (std::filesystem::exists (home.tandemlinkFolder() / "Korrim.settings"));
}

TEST_F (GlobalPreferencesTest, SliderValueObjectFollowsOnTheMessageThread)
{
    GlobalPreferences p (true, 60000);
    juce::Value& value = p.getSliderMouseWheelValue();
    // Joining the thread ends the setter, so the getter is right at once. The juce::Value may be
    // touched on the message thread only, so its update is posted and has to be waited for.
    std::thread ([&] { p.setSliderMouseWheel (true); }).join();
    EXPECT_TRUE (p.getSliderMouseWheel());
    ASSERT_TRUE (waitUntil ([&] { return static_cast<bool> (value.getValue()); }));

    GlobalPreferences other (true, 60000);
    other.setSliderMouseWheel (false);
    // The same path for a change that came from another writer: a reload on a worker thread must
    // reach the Value object too.
    std::thread ([&] { p.reload(); }).join();
    ASSERT_TRUE (waitUntil ([&] { return !static_cast<bool> (value.getValue()); }));
}

TEST_F (GlobalPreferencesTest, FailedWriteStaysPendingUntilTheNextReload)
{
    // A plain file in the folder's place makes the write fail, because the settings file can't be
    // created below it.
    writeFile (home.tandemlinkFolder(), "a file where the folder should be");
    GlobalPreferences p (true, 60000);
    p.setThemeIndex (4);
    EXPECT_EQ (p.getThemeIndex(), 4); // kept in memory
    std::filesystem::remove (home.tandemlinkFolder());
    // The reload must write the pending 4 instead of just reading: there is no file now, so
    // reading alone would bring back the default of 0.
    p.reload();
    EXPECT_EQ (fileValues().at ("ThemeIndex"), "4");
    EXPECT_EQ (p.getThemeIndex(), 4);
}
