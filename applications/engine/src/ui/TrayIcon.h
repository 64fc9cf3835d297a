#pragma once
// The master's notification-area icon: state image and tooltip, fault and update balloons, the
// device menu with Quit, the status window and the weekly update check.
#include "app/EngineTrayIfc.h"
#include "ui/ConnectedDevicesComponent.h"
#include "ui/UpdateChecker.h"

#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

/** The native side of the tray icon. */
class TrayIconIfc
{
public:
    virtual ~TrayIconIfc() = default;
    /** An empty image removes the icon; variant is the built-in image shown, -1 for none. */
    virtual void setIconImage (const juce::Image& image, int variant) = 0;
    virtual bool iconExists() const = 0;
    virtual void setTooltip (const juce::String& text) = 0;
    virtual void showBalloon (const juce::String& title, const juce::String& text) = 0;
    /** Shows the menu at the mouse; the callback gets the chosen id (0 for none). */
    virtual void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) = 0;
    /** A blocking yes/no question; true for Yes. */
    virtual bool askQuestion (const juce::String& title, const juce::String& text) = 0;
};

class MyDialogWindow : public juce::DialogWindow
{
public:
    MyDialogWindow (const juce::String& title, juce::Colour background);
    ~MyDialogWindow() override;
    /** Only hides the window. */
    void closeButtonPressed() override;

private:
    juce::TooltipWindow tooltipWindow { this };
};

/** Draws image data (PNG or SVG) centred into a cleared 256 x 256 image. */
void renderIconImage (const void* data, size_t size, const std::function<void (juce::Image)>& callback);

class TrayIcon : public juce::SystemTrayIconComponent, public juce::MultiTimer, public UpdateChecker::Subscriber, public EngineTrayIfc
{
public:
    enum TimerIds
    {
        openWindowTimer = 1,
        updateCheckTimer = 2,
        disposeCheckerTimer = 3
    };
    static constexpr int firstCheckMilliseconds = 60000;
    static constexpr int checkPeriodMilliseconds = 604800000;
    static constexpr int quitItemId = 4919;
    static constexpr int firstDeviceItemId = 10;

    struct Seams
    {
        /** Default: this component's own notification-area icon. */
        TrayIconIfc* native = nullptr;
        /** Default: the multi-timer. */
        std::function<void (int id, int milliseconds)> startTimer;
        std::function<void (int id)> stopTimer;
        /** Default: HttpClient. */
        std::function<std::unique_ptr<HttpClientIfc>()> makeHttpClient;
        /** Default: the application's systemRequestedQuit, posted. */
        std::function<void()> requestQuit;
        /** Also the tray's own shut-down question. */
        StatusPanelActions panelActions;
    };

    /** endpoint: the update endpoint's products.json; empty makes no request. */
    TrayIcon (GlobalPreferencesIfc& preferences, std::string endpoint, Seams seams);
    TrayIcon (GlobalPreferencesIfc& preferences, std::string endpoint);
    ~TrayIcon() override;

    void setUseLightIcon (bool light) override { useLightIcon = light; }
    /** Replaces the rows of the tray and of the status panel. */
    void setDevices (const std::vector<ConnectedDeviceInfo>& rows) override;
    void refresh() override;

    void setIconVariant (int variant);
    void showNewVersionNotice (const juce::String& link);

    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;
    void onNewVersionAvailable (UpdateInfo info) override;
    void onUpdateCheckFinished() override;

    /** Builds the right-click menu of the current rows. */
    juce::PopupMenu buildMenu() const;
    /** What a closed menu does with its result. */
    void handleMenuResult (int itemId);
    void openStatusWindow();

    ConnectedDevicesComponent& getStatusPanel() { return *statusPanel; }
    MyDialogWindow* getStatusWindow() const { return statusWindow.get(); }
    bool hasUpdateChecker() const { return updateChecker != nullptr; }

private:
    void startTimerFor (int id, int ms);
    void stopTimerFor (int id);
    void applyBalloon (const juce::String& title, const juce::String& text);

    std::unique_ptr<TrayIconIfc> ownNative;
    TrayIconIfc* native = nullptr;
    Seams seams;
    std::string endpoint;

    bool useLightIcon = false;
    std::unique_ptr<MyDialogWindow> statusWindow;
    std::unique_ptr<ConnectedDevicesComponent> statusPanel;
    size_t lastFaultCount = 0;
    std::unique_ptr<UpdateChecker> updateChecker;
    std::vector<ConnectedDeviceInfo> devices;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

/** The update endpoint setting ("UpdateEndpoint", empty by default), trimmed. */
std::string readUpdateEndpoint (juce::PropertiesFile& settings);

/** Text cut to at most maxUnits UTF-16 code units, never inside a surrogate pair. */
juce::String cutToUtf16Units (const juce::String& text, int maxUnits);
/** The fault balloon's text for the rows (statuses 4 to 8); empty when none is faulty. */
juce::String buildFaultBalloonText (const std::vector<ConnectedDeviceInfo>& rows);
