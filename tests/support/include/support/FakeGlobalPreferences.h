/*
 * Answers the whole preferences interface from constants and a few public fields, so a test shapes
 * a case by writing a field before or while the code under test runs. Only the buffer size and
 * safety margin setters store their argument; the other setters discard it, and the matching
 * getters keep their fixed answers. A test that needs more of the settings to stick derives from
 * this class, as EditorRigPreferences does.
 */
#pragma once
// In-memory preferences with the system's defaults, for tests that need a GlobalPreferencesIfc.

#include "zandorix/GlobalPreferencesIfc.h"

#include <atomic>

namespace tltest
{
class FakeGlobalPreferences : public GlobalPreferencesIfc
{
public:
    // Listeners are not kept, so no change is ever announced: code under test sees a new value
    // only when it calls the getter again.
    void addListener (Listener*) override {}
    void removeListener (Listener*) override {}
    void reload() override {}
    int getTandemlinkBufferSize() override { return bufferSize; }
    void setTandemlinkBufferSize (int f) override { bufferSize = f; }
    int getTandemlinkBufferSafetyMargin() override { return margin; }
    void setTandemlinkBufferSafetyMargin (int m) override { margin = m; }
    int getUiScaleFactor() override { return 100; }
    void setUiScaleFactor (int) override {}
    bool getTooltipsEnabled() override { return false; }
    void setTooltipsEnabled (bool) override {}
    bool getSidebarAttached() override { return false; }
    void setSidebarAttached (bool) override {}
    // Stays false whatever sliderMouseWheel holds, so a control bound to the Value below can
    // change it without this answer following.
    bool getSliderMouseWheel() override { return false; }
    void setSliderMouseWheel (bool) override {}
    juce::Value& getSliderMouseWheelValue() override { return sliderMouseWheel; }
    int getThemeIndex() override { return 0; }
    void setThemeIndex (int) override {}
    bool getShowWelcomeScreen() override { return true; }
    void setShowWelcomeScreen (bool) override {}
    void setIsShowingWelcomeScreen (bool) override {}
    bool getIsShowingWelcomeScreen() override { return false; }
    bool getBufferSizeNotificationDismissed() override { return false; }
    void setBufferSizeNotificationDismissed (bool) override {}
    bool getWindowsPowerPlanNotificationDismissed() override { return false; }
    void setWindowsPowerPlanNotificationDismissed (bool) override {}
    bool getFeatureToggleTotalRecall() override { return totalRecall.load(); }
    void resetDismissedNotifications() override {}
    juce::String getServerIpAddress() override { return serverIpAddress; }
    juce::String getAudioCaptureFolder() override { return {}; }
    void setAudioCaptureFolder (const juce::String&) override {}
    bool getCheckForUpdates() override { return false; }
    void setCheckForUpdates (bool) override {}
    bool getAutoStartEngine() override { return false; }
    void setAutoStartEngine (bool) override {}
    juce::String getLogLevel() override { return "off"; }
    void setLogLevel (const juce::String&) override {}
    int getLogNumFiles() override { return 10; }
    void setLogNumFiles (int) override {}
    int getLogFileSize() override { return 10485760; }
    void setLogFileSize (int) override {}
    juce::String getLogFlushLevel() override { return "warn"; }
    void setLogFlushLevel (const juce::String&) override {}
    bool getOSUpgradeNeedsConfirm() override { return true; }
    void setOSUpgradeNeedsConfirm (bool) override {}

    // Plain ints without a lock: set them before another thread reads them. totalRecall is atomic
    // and may be flipped meanwhile.
    int bufferSize = 128;
    int margin = 100;
    std::atomic<bool> totalRecall { true };
    juce::String serverIpAddress = "127.0.0.1";
    // Starts as a void var, which JUCE converts to false.
    juce::Value sliderMouseWheel;
};
} // namespace tltest
