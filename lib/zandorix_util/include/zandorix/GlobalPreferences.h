#pragma once
// The shared preferences file "Global.settings" in the user's "Zandorix Tandemlink" folder, with
// the same file in the folder common to all users behind it (read only). Every read and write of
// the file holds the interprocess lock "TandemlinkGlobalPreferencesLock"; every change is written
// at once; a thread "ReloadGlobalPreferences" re-reads the file every 5 seconds, so changes made by
// other processes arrive, and listeners hear on the message thread when a watched value changed.
#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

class GlobalPreferences : public juce::ChangeListener, public juce::Thread, public GlobalPreferencesIfc
{
public:
    using Listener = GlobalPreferencesIfc::Listener;

    static constexpr int reloadPeriodMilliseconds = 5000;
    static constexpr const char* lockName = "TandemlinkGlobalPreferencesLock";

    /** loadNow: reload at once (editors and the standalone application always ask for it).
        reloadPeriodMs: the polling period (tests shorten it). */
    explicit GlobalPreferences (bool loadNow, int reloadPeriodMs = reloadPeriodMilliseconds);
    ~GlobalPreferences() override;

    /** The user's file and the all-users file behind it. */
    static juce::File getUserSettingsFile();
    static juce::File getCommonSettingsFile();

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;
    void reload() override;

    int getTandemlinkBufferSize() override;
    void setTandemlinkBufferSize (int frames) override;
    int getTandemlinkBufferSafetyMargin() override;
    void setTandemlinkBufferSafetyMargin (int margin) override;
    int getUiScaleFactor() override;
    void setUiScaleFactor (int percent) override;
    bool getTooltipsEnabled() override;
    void setTooltipsEnabled (bool enabled) override;
    bool getSidebarAttached() override;
    void setSidebarAttached (bool attached) override;
    bool getSliderMouseWheel() override;
    void setSliderMouseWheel (bool enabled) override;
    juce::Value& getSliderMouseWheelValue() override;
    int getThemeIndex() override;
    void setThemeIndex (int index) override;
    bool getShowWelcomeScreen() override;
    void setShowWelcomeScreen (bool show) override;
    void setIsShowingWelcomeScreen (bool showing) override;
    bool getIsShowingWelcomeScreen() override;
    bool getBufferSizeNotificationDismissed() override;
    void setBufferSizeNotificationDismissed (bool dismissed) override;
    bool getWindowsPowerPlanNotificationDismissed() override;
    void setWindowsPowerPlanNotificationDismissed (bool dismissed) override;
    bool getFeatureToggleTotalRecall() override;
    void resetDismissedNotifications() override;
    juce::String getServerIpAddress() override;
    juce::String getAudioCaptureFolder() override;
    void setAudioCaptureFolder (const juce::String& folder) override;
    bool getCheckForUpdates() override;
    void setCheckForUpdates (bool check) override;
    bool getAutoStartEngine() override;
    void setAutoStartEngine (bool autoStart) override;
    juce::String getLogLevel() override;
    void setLogLevel (const juce::String& levelName) override;
    int getLogNumFiles() override;
    void setLogNumFiles (int count) override;
    int getLogFileSize() override;
    void setLogFileSize (int bytes) override;
    juce::String getLogFlushLevel() override;
    void setLogFlushLevel (const juce::String& levelName) override;
    bool getOSUpgradeNeedsConfirm() override;
    void setOSUpgradeNeedsConfirm (bool needsConfirm) override;

    /** UiScaleFactor's rule: nearest multiple of 5, within 50..150. */
    static int normaliseUiScaleFactor (juce::int64 percent);

private:
    struct WatchedValues
    {
        int bufferSize = 0;
        int bufferSafetyMargin = 0;
        int uiScaleFactor = 0;
        bool tooltipsEnabled = false;
        bool sidebarAttached = false;
        bool sliderMouseWheel = false;
        int themeIndex = 0;
        bool showWelcomeScreen = false;
        bool isShowingWelcomeScreen = false;
        bool checkForUpdates = false;
        bool bufferSizeNotificationDismissed = false;
        bool windowsPowerPlanNotificationDismissed = false;
        juce::String audioCaptureFolder;
        bool featureToggleTotalRecall = false;

        bool operator== (const WatchedValues& other) const;
    };

    // Holds the alive flag that a posted listener call checks, so that a call posted by an
    // object destroyed meanwhile does nothing.
    struct AliveToken
    {
        std::mutex mutex;
        GlobalPreferences* owner = nullptr;
    };

    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void setValue (const juce::String& key, const juce::var& value);
    int getInt (const char* key, int defaultValue);
    bool getBool (const char* key, bool defaultValue);
    juce::String getString (const char* key, const juce::String& defaultValue);
    bool reloadFromDisk();
    WatchedValues readWatchedValues();
    void checkWatchedValues();
    void callListeners();

    const int reloadPeriodMs;
    juce::InterProcessLock processLock { lockName };
    juce::CriticalSection lock;
    std::unique_ptr<juce::PropertiesFile> commonFile;
    std::unique_ptr<juce::PropertiesFile> userFile;
    bool lastReadFailed = false;
    WatchedValues cache;
    juce::Value sliderMouseWheelValue;
    const juce::String defaultLogLevel { "off" };
    const juce::String defaultLogFlushLevel { "warn" };
    const juce::String osUpgradeNeedsConfirmKey { "OSUpgradeNeedsConfirm" };
    const bool osUpgradeNeedsConfirmDefault = true;
    std::mutex listenerMutex;
    juce::Array<Listener*> listeners;
    std::shared_ptr<AliveToken> aliveToken;
};
