#pragma once
// The settings every process of the system shares (file "Global.settings"). Components use the
// preferences only through this interface; GlobalPreferences implements it.
#include <juce_data_structures/juce_data_structures.h>

class GlobalPreferencesIfc
{
public:
    /** Told on the message thread that a watched value has changed; read the values through the
        getters. Must not add or remove preference listeners from inside the call. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onPreferencesChanged() = 0;
    };

    virtual ~GlobalPreferencesIfc() = default;

    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;
    virtual void reload() = 0;

    virtual int getTandemlinkBufferSize() = 0;
    virtual void setTandemlinkBufferSize (int frames) = 0;
    virtual int getTandemlinkBufferSafetyMargin() = 0;
    virtual void setTandemlinkBufferSafetyMargin (int margin) = 0;
    virtual int getUiScaleFactor() = 0;
    virtual void setUiScaleFactor (int percent) = 0;
    virtual bool getTooltipsEnabled() = 0;
    virtual void setTooltipsEnabled (bool enabled) = 0;
    virtual bool getSidebarAttached() = 0;
    virtual void setSidebarAttached (bool attached) = 0;
    virtual bool getSliderMouseWheel() = 0;
    virtual void setSliderMouseWheel (bool enabled) = 0;
    /** Always holds the current SliderMouseWheel value. */
    virtual juce::Value& getSliderMouseWheelValue() = 0;
    virtual int getThemeIndex() = 0;
    virtual void setThemeIndex (int index) = 0;
    virtual bool getShowWelcomeScreen() = 0;
    virtual void setShowWelcomeScreen (bool show) = 0;
    virtual void setIsShowingWelcomeScreen (bool showing) = 0;
    virtual bool getIsShowingWelcomeScreen() = 0;
    virtual bool getBufferSizeNotificationDismissed() = 0;
    virtual void setBufferSizeNotificationDismissed (bool dismissed) = 0;
    virtual bool getWindowsPowerPlanNotificationDismissed() = 0;
    virtual void setWindowsPowerPlanNotificationDismissed (bool dismissed) = 0;
    virtual bool getFeatureToggleTotalRecall() = 0;
    /** Sets both dismissed flags to false. */
    virtual void resetDismissedNotifications() = 0;
    virtual juce::String getServerIpAddress() = 0;
    virtual juce::String getAudioCaptureFolder() = 0;
    virtual void setAudioCaptureFolder (const juce::String& folder) = 0;
    virtual bool getCheckForUpdates() = 0;
    virtual void setCheckForUpdates (bool check) = 0;
    virtual bool getAutoStartEngine() = 0;
    virtual void setAutoStartEngine (bool autoStart) = 0;
    virtual juce::String getLogLevel() = 0;
    virtual void setLogLevel (const juce::String& levelName) = 0;
    virtual int getLogNumFiles() = 0;
    virtual void setLogNumFiles (int count) = 0;
    virtual int getLogFileSize() = 0;
    virtual void setLogFileSize (int bytes) = 0;
    virtual juce::String getLogFlushLevel() = 0;
    virtual void setLogFlushLevel (const juce::String& levelName) = 0;
    virtual bool getOSUpgradeNeedsConfirm() = 0;
    virtual void setOSUpgradeNeedsConfirm (bool needsConfirm) = 0;
};
