/*
 * Serves the shared settings from a user file that falls back to a read-only common file, and
 * notices changes made by other processes by rereading both files on a background thread. Setters
 * go through setValue, which merges the disk state, changes one key and saves it. The periodic
 * reload, the setters and the user file's change messages all end in checkWatchedValues, which
 * compares a fresh snapshot with the cache and posts the listener calls to the message thread.
 * Posted calls hold the alive token instead of the object, so they do nothing once it has been
 * destroyed.
 */
#include "zandorix/GlobalPreferences.h"

#include "zandorix/ZandorixLogger.h"

#include "win32/KnownFolders.h"

#include <algorithm>

namespace
{
namespace Keys
{
// These strings are the keys in the file and are matched case-sensitively, so a renamed key no
// longer finds the value stored under its old name.
constexpr const char* TandemlinkBufferSize = "TandemlinkBufferSize";
constexpr const char* TandemlinkBufferSafetyMargin = "TandemlinkBufferSafetyMargin";
constexpr const char* UiScaleFactor = "UiScaleFactor";
constexpr const char* TooltipsEnabled = "TooltipsEnabled";
constexpr const char* SidebarAttached = "SidebarAttached";
constexpr const char* SliderMouseWheel = "SliderMouseWheel";
constexpr const char* ThemeIndex = "ThemeIndex";
constexpr const char* ShowWelcomeScreen = "ShowWelcomeScreen";
constexpr const char* IsShowingWelcomeScreen = "IsShowingWelcomeScreen";
constexpr const char* BufferSizeNotificationDismissed = "BufferSizeNotificationDismissed";
constexpr const char* WindowsPowerPlanNotificationDismissed = "WindowsPowerPlanNotificationDismissed";
constexpr const char* FeatureToggleTotalRecall = "FeatureToggleTotalRecall";
constexpr const char* ServerIpAddress = "ServerIpAddress";
constexpr const char* AudioCaptureFolder = "AudioCaptureFolder";
constexpr const char* CheckForUpdates = "CheckForUpdates";
constexpr const char* AutoStartEngine = "AutoStartEngine";
constexpr const char* LogLevel = "LogLevel";
constexpr const char* LogNumFiles = "LogNumFiles";
constexpr const char* LogFileSize = "LogFileSize";
constexpr const char* LogFlushLevel = "LogFlushLevel";
} // namespace Keys

constexpr const char* folderName = "Zandorix Tandemlink";
constexpr const char* fileName = "Global.settings";

juce::File settingsFileIn (win32::Csidl folder)
{
    auto base = win32::SHGetFolderPath (folder);
    if (!base)
        return {};
    return juce::File (juce::String ((*base / folderName / fileName).string()));
}

juce::PropertiesFile::Options fileOptions (juce::InterProcessLock* processLock, bool readOnly)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Global";
    options.filenameSuffix = "settings";
    options.folderName = folderName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Zero makes PropertiesFile write as soon as a value changes. setValue relies on this to get
    // the write done while it still holds the process lock.
    options.millisecondsBeforeSaving = 0;
    options.processLock = processLock;
    options.doNotSave = readOnly;
    return options;
}

juce::String defaultAudioCaptureFolder() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getFullPathName(); }
} // namespace

bool GlobalPreferences::WatchedValues::operator== (const WatchedValues& o) const
{
    // Decides what counts as a change for the listeners. The server address, the engine
    // auto-start, the log settings and the OS upgrade flag are not compared, so a change to those
    // alone tells no one. A new watched field must be added both here and in readWatchedValues.
    return bufferSize == o.bufferSize && bufferSafetyMargin == o.bufferSafetyMargin && uiScaleFactor == o.uiScaleFactor &&
           tooltipsEnabled == o.tooltipsEnabled && sidebarAttached == o.sidebarAttached && sliderMouseWheel == o.sliderMouseWheel &&
           themeIndex == o.themeIndex && showWelcomeScreen == o.showWelcomeScreen && isShowingWelcomeScreen == o.isShowingWelcomeScreen &&
           checkForUpdates == o.checkForUpdates && bufferSizeNotificationDismissed == o.bufferSizeNotificationDismissed &&
           windowsPowerPlanNotificationDismissed == o.windowsPowerPlanNotificationDismissed && audioCaptureFolder == o.audioCaptureFolder &&
           featureToggleTotalRecall == o.featureToggleTotalRecall;
}

GlobalPreferences::GlobalPreferences (bool loadNow, int reloadPeriod)
    : juce::Thread ("ReloadGlobalPreferences"), reloadPeriodMs (reloadPeriod), aliveToken (std::make_shared<AliveToken>())
{
    aliveToken->owner = this;
    commonFile = std::make_unique<juce::PropertiesFile> (getCommonSettingsFile(), fileOptions (&processLock, true));
    userFile = std::make_unique<juce::PropertiesFile> (getUserSettingsFile(), fileOptions (&processLock, false));
    userFile->setFallbackPropertySet (commonFile.get());
    userFile->addChangeListener (this);
    sliderMouseWheelValue = false;
    // Filled before the first check, so that values already in the files at start are not
    // announced as changes.
    cache = readWatchedValues();
    if (loadNow)
        reload();
    startThread();
}

GlobalPreferences::~GlobalPreferences()
{
    {
        // Waits for a posted call that is using the object and turns later ones into no-ops. The
        // mutex is not recursive, so the object must not be destroyed from inside
        // onPreferencesChanged.
        std::lock_guard<std::mutex> guard (aliveToken->mutex);
        aliveToken->owner = nullptr;
    }
    // Also wakes the thread from its wait, so this need not last a whole reload period.
    stopThread (1000);
    userFile->removeChangeListener (this);
    // Destroyed before the common file, which it still refers to as its fallback.
    userFile.reset();
    commonFile.reset();
}

juce::File GlobalPreferences::getUserSettingsFile() { return settingsFileIn (win32::Csidl::AppData); }

juce::File GlobalPreferences::getCommonSettingsFile() { return settingsFileIn (win32::Csidl::CommonAppData); }

void GlobalPreferences::run()
{
    while (!threadShouldExit())
    {
        // The wait ends early when the thread is told to stop, hence the second exit check before
        // touching the files.
        wait (reloadPeriodMs);
        if (threadShouldExit())
            break;
        reload();
    }
}

// After a setter this normally finds the cache up to date already, because setValue has run the
// same check itself, and no second listener call is posted.
void GlobalPreferences::changeListenerCallback (juce::ChangeBroadcaster*) { checkWatchedValues(); }

void GlobalPreferences::addListener (Listener* listener)
{
    std::lock_guard<std::mutex> guard (listenerMutex);
    listeners.addIfNotAlreadyThere (listener);
}

void GlobalPreferences::removeListener (Listener* listener)
{
    std::lock_guard<std::mutex> guard (listenerMutex);
    listeners.removeFirstMatchingValue (listener);
}

bool GlobalPreferences::reloadFromDisk()
{
    commonFile->reload();
    const bool ok = userFile->reload();
    // Warns once per run of failures: the first failed read logs, the following ones stay silent,
    // and a successful read arms the warning again. Only the user file counts here; the result for
    // the common file is ignored.
    if (!ok && !lastReadFailed)
        TL_LOG_WARN ("Could not read the preferences file {}: its values are ignored until it is written again.",
                     userFile->getFile().getFullPathName().toStdString());
    lastReadFailed = !ok;
    return ok;
}

void GlobalPreferences::reload()
{
    {
        const juce::ScopedLock sl (lock);
        // Must come before the reread, which could otherwise replace the unsaved value in memory
        // with the older one on disk.
        userFile->saveIfNeeded(); // a change whose write failed earlier
        reloadFromDisk();
    }
    checkWatchedValues();
}

void GlobalPreferences::setValue (const juce::String& key, const juce::var& value)
{
    {
        const juce::ScopedLock sl (lock);
        // The file is written whole from memory. Merge what other processes wrote since the last
        // reload first, inside the same lock as the write, so that their changes are not lost.
        const juce::InterProcessLock::ScopedLockType ipl (processLock);
        userFile->saveIfNeeded();
        // Example: another process has stored ThemeIndex 2 while this one still holds 0. Without
        // the reread, setting TooltipsEnabled here would write the whole file with ThemeIndex 0
        // again.
        reloadFromDisk();
        userFile->setValue (key, value);
    }
    checkWatchedValues();
}

int GlobalPreferences::getInt (const char* key, int defaultValue)
{
    const juce::ScopedLock sl (lock);
    // Looks in the user file, then in the common file, then takes the default. With UiScaleFactor
    // absent from the user file and 120 in the common one the result is 120; absent from both, it
    // is the caller's 100.
    return userFile->getIntValue (key, defaultValue);
}

bool GlobalPreferences::getBool (const char* key, bool defaultValue)
{
    const juce::ScopedLock sl (lock);
    return userFile->getBoolValue (key, defaultValue);
}

juce::String GlobalPreferences::getString (const char* key, const juce::String& defaultValue)
{
    const juce::ScopedLock sl (lock);
    return userFile->getValue (key, defaultValue);
}

GlobalPreferences::WatchedValues GlobalPreferences::readWatchedValues()
{
    // Held across all the reads so that the snapshot cannot mix values from before and after a
    // reload. The getters lock again, which works because the critical section is re-entrant.
    const juce::ScopedLock sl (lock);
    WatchedValues v;
    v.bufferSize = getTandemlinkBufferSize();
    v.bufferSafetyMargin = getTandemlinkBufferSafetyMargin();
    v.uiScaleFactor = getUiScaleFactor();
    v.tooltipsEnabled = getTooltipsEnabled();
    v.sidebarAttached = getSidebarAttached();
    v.sliderMouseWheel = getSliderMouseWheel();
    v.themeIndex = getThemeIndex();
    v.showWelcomeScreen = getShowWelcomeScreen();
    v.isShowingWelcomeScreen = getIsShowingWelcomeScreen();
    v.checkForUpdates = getCheckForUpdates();
    v.bufferSizeNotificationDismissed = getBufferSizeNotificationDismissed();
    v.windowsPowerPlanNotificationDismissed = getWindowsPowerPlanNotificationDismissed();
    v.audioCaptureFolder = getAudioCaptureFolder();
    v.featureToggleTotalRecall = getFeatureToggleTotalRecall();
    return v;
}

void GlobalPreferences::checkWatchedValues()
{
    bool changed = false;
    bool sliderMouseWheel = false;
    {
        const juce::ScopedLock sl (lock);
        // Reading, comparing and updating the cache share one lock, so when two threads notice the
        // same change only one of them reports it.
        const WatchedValues fresh = readWatchedValues();
        sliderMouseWheel = fresh.sliderMouseWheel;
        if (!(fresh == cache))
        {
            cache = fresh;
            changed = true;
        }
    }

    // juce::Value is a message-thread object: set it there (it notifies its own listeners only
    // when the value really changes).
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        sliderMouseWheelValue = sliderMouseWheel;
    }
    else
    {
        std::shared_ptr<AliveToken> token = aliveToken;
        juce::MessageManager::callAsync (
            [token, sliderMouseWheel]
            {
                // Held until the assignment is done, so the destructor cannot get past clearing
                // owner while the object is in use.
                std::lock_guard<std::mutex> guard (token->mutex);
                if (token->owner != nullptr)
                    token->owner->sliderMouseWheelValue = sliderMouseWheel;
            });
    }

    if (changed)
    {
        // Posted even when already on the message thread: a setter returns before the listeners
        // run, and a listener may call a setter without being re-entered. Listeners see the values
        // current at delivery, which may be newer than the change that caused the call.
        std::shared_ptr<AliveToken> token = aliveToken;
        juce::MessageManager::callAsync (
            [token]
            {
                std::lock_guard<std::mutex> guard (token->mutex);
                if (token->owner != nullptr)
                    token->owner->callListeners();
            });
    }
}

void GlobalPreferences::callListeners()
{
    // Stays locked during the callbacks, which is why a listener that adds or removes listeners
    // from inside the call would block itself. In return, once removeListener has returned on
    // another thread, no call to that listener is still running.
    std::lock_guard<std::mutex> guard (listenerMutex);
    for (int i = listeners.size(); --i >= 0;)
    {
        i = std::min (i, listeners.size() - 1);
        if (i < 0)
            break;
        listeners.getUnchecked (i)->onPreferencesChanged();
    }
}

int GlobalPreferences::normaliseUiScaleFactor (juce::int64 percent)
{
    const juce::int64 clamped = std::clamp<juce::int64> (percent, -1000, 1000);
    // Rounds to the nearest multiple of 5, then limits to 50..150: 112 gives 114 / 5 * 5 = 110,
    // 113 gives 115, and 152 gives 150. Negative input is rounded by magnitude because integer
    // division truncates towards zero; it ends at 50 anyway.
    const juce::int64 rounded = clamped >= 0 ? (clamped + 2) / 5 * 5 : -((-clamped + 2) / 5 * 5);
    return static_cast<int> (std::clamp<juce::int64> (rounded, 50, 150));
}

// clang-format off
int GlobalPreferences::getTandemlinkBufferSize() { return getInt(Keys::TandemlinkBufferSize, 128); }
// The setters in this block go through setValue, so each call reads and may write files on the
// calling thread.
void GlobalPreferences::setTandemlinkBufferSize(int frames) { setValue(Keys::TandemlinkBufferSize, frames); }
int GlobalPreferences::getTandemlinkBufferSafetyMargin() { return getInt(Keys::TandemlinkBufferSafetyMargin, 100); }
void GlobalPreferences::setTandemlinkBufferSafetyMargin(int margin) { setValue(Keys::TandemlinkBufferSafetyMargin, margin); }
// Normalised on reading too, since the file may hold any number: a stored 37 is reported as 50.
int GlobalPreferences::getUiScaleFactor() { return normaliseUiScaleFactor(getInt(Keys::UiScaleFactor, 100)); }
void GlobalPreferences::setUiScaleFactor(int percent) { setValue(Keys::UiScaleFactor, normaliseUiScaleFactor(std::clamp(percent, 50, 150))); }
bool GlobalPreferences::getTooltipsEnabled() { return getBool(Keys::TooltipsEnabled, false); }
void GlobalPreferences::setTooltipsEnabled(bool enabled) { setValue(Keys::TooltipsEnabled, enabled); }
bool GlobalPreferences::getSidebarAttached() { return getBool(Keys::SidebarAttached, false); }
void GlobalPreferences::setSidebarAttached(bool attached) { setValue(Keys::SidebarAttached, attached); }
bool GlobalPreferences::getSliderMouseWheel() { return getBool(Keys::SliderMouseWheel, false); }
void GlobalPreferences::setSliderMouseWheel(bool enabled) { setValue(Keys::SliderMouseWheel, enabled); }
// Handed out without the lock, so use it on the message thread, where it is also updated.
juce::Value& GlobalPreferences::getSliderMouseWheelValue() { return sliderMouseWheelValue; }
int GlobalPreferences::getThemeIndex() { return getInt(Keys::ThemeIndex, 0); }
void GlobalPreferences::setThemeIndex(int index) { setValue(Keys::ThemeIndex, index); }
bool GlobalPreferences::getShowWelcomeScreen() { return getBool(Keys::ShowWelcomeScreen, true); }
void GlobalPreferences::setShowWelcomeScreen(bool show) { setValue(Keys::ShowWelcomeScreen, show); }
void GlobalPreferences::setIsShowingWelcomeScreen(bool showing) { setValue(Keys::IsShowingWelcomeScreen, showing); }
bool GlobalPreferences::getIsShowingWelcomeScreen() { return getBool(Keys::IsShowingWelcomeScreen, false); }
bool GlobalPreferences::getBufferSizeNotificationDismissed() { return getBool(Keys::BufferSizeNotificationDismissed, false); }
void GlobalPreferences::setBufferSizeNotificationDismissed(bool dismissed) { setValue(Keys::BufferSizeNotificationDismissed, dismissed); }
bool GlobalPreferences::getWindowsPowerPlanNotificationDismissed() { return getBool(Keys::WindowsPowerPlanNotificationDismissed, false); }
void GlobalPreferences::setWindowsPowerPlanNotificationDismissed(bool dismissed) { setValue(Keys::WindowsPowerPlanNotificationDismissed, dismissed); }
// The interface offers no setter for this value or for the server address; they come from the
// files or the default.
bool GlobalPreferences::getFeatureToggleTotalRecall() { return getBool(Keys::FeatureToggleTotalRecall, true); }
juce::String GlobalPreferences::getServerIpAddress() { return getString(Keys::ServerIpAddress, "127.0.0.1"); }
// The default is looked up on each call and not stored, so an unset key follows the user's current
// music folder.
juce::String GlobalPreferences::getAudioCaptureFolder() { return getString(Keys::AudioCaptureFolder, defaultAudioCaptureFolder()); }
void GlobalPreferences::setAudioCaptureFolder(const juce::String& folder) { setValue(Keys::AudioCaptureFolder, folder); }
bool GlobalPreferences::getCheckForUpdates() { return getBool(Keys::CheckForUpdates, true); }
void GlobalPreferences::setCheckForUpdates(bool check) { setValue(Keys::CheckForUpdates, check); }
bool GlobalPreferences::getAutoStartEngine() { return getBool(Keys::AutoStartEngine, true); }
void GlobalPreferences::setAutoStartEngine(bool autoStart) { setValue(Keys::AutoStartEngine, autoStart); }
juce::String GlobalPreferences::getLogLevel() { return getString(Keys::LogLevel, defaultLogLevel); }
// The name is stored without being checked against the known level names.
void GlobalPreferences::setLogLevel(const juce::String& levelName) { setValue(Keys::LogLevel, levelName); }
int GlobalPreferences::getLogNumFiles() { return getInt(Keys::LogNumFiles, 10); }
void GlobalPreferences::setLogNumFiles(int count) { setValue(Keys::LogNumFiles, count); }
int GlobalPreferences::getLogFileSize() { return getInt(Keys::LogFileSize, 10485760); }
void GlobalPreferences::setLogFileSize(int bytes) { setValue(Keys::LogFileSize, bytes); }
juce::String GlobalPreferences::getLogFlushLevel() { return getString(Keys::LogFlushLevel, defaultLogFlushLevel); }
void GlobalPreferences::setLogFlushLevel(const juce::String& levelName) { setValue(Keys::LogFlushLevel, levelName); }
bool GlobalPreferences::getOSUpgradeNeedsConfirm() { return getBool(osUpgradeNeedsConfirmKey.toRawUTF8(), osUpgradeNeedsConfirmDefault); }
void GlobalPreferences::setOSUpgradeNeedsConfirm(bool needsConfirm) { setValue(osUpgradeNeedsConfirmKey, needsConfirm); }
// clang-format on

void GlobalPreferences::resetDismissedNotifications()
{
    // Two separate read-merge-write passes. If both flags were true, listeners can be called
    // twice; if both were false already, nothing is announced.
    setBufferSizeNotificationDismissed (false);
    setWindowsPowerPlanNotificationDismissed (false);
}
