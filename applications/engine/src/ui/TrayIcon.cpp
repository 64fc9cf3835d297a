/*
 * Turns the device list into a tray icon, tooltip and balloons, and runs the menu, the status
 * window and the periodic update check. The owner calls setDevices to store rows and then refresh
 * to show them, since storing alone leaves the icon unchanged. Native calls go through one
 * interface and timers through two helpers, so both can be replaced. Work that finishes later,
 * such as a menu result or an update notice, first checks a shared flag that the destructor
 * clears.
 */
#include "ui/TrayIcon.h"

#include "app/EngineVersion.h"
#include "ui/EngineAssets.h"

#include "zandorix/ZandorixLogger.h"

namespace
{
/** The tray component's own icon. Linux trays have no balloons: they are logged. */
class SystemTrayNative : public TrayIconIfc
{
public:
    SystemTrayNative (juce::SystemTrayIconComponent& tray, std::function<bool (const juce::String&, const juce::String&)> ask)
        : tray (tray), ask (std::move (ask))
    {
    }

    // An empty image also clears the exists flag, and with it tooltips and balloons until an icon
    // is set again.
    void setIconImage (const juce::Image& image, int) override
    {
        tray.setIconImage (image, image);
        exists = image.isValid();
    }
    bool iconExists() const override { return exists; }
    void setTooltip (const juce::String& text) override { tray.setIconTooltip (text); }
    void showBalloon (const juce::String& title, const juce::String& text) override
    {
#if JUCE_WINDOWS || JUCE_MAC
        tray.showInfoBubble (title, text);
#else
        TL_LOG_INFO ("Tray notice: {}: {}", title.toStdString(), text.replace ("\n", " ").toStdString());
#endif
    }
    void showMenu (const juce::PopupMenu& menu, std::function<void (int)> onResult) override
    {
        // Showing a menu modifies it, so the const argument is copied. The call returns at once
        // and the choice arrives later through onResult.
        juce::PopupMenu copy (menu);
        copy.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), std::move (onResult));
    }
    bool askQuestion (const juce::String& title, const juce::String& text) override { return ask (title, text); }

private:
    juce::SystemTrayIconComponent& tray;
    std::function<bool (const juce::String&, const juce::String&)> ask;
    bool exists = false;
};

// Adds only the quotes that are not there yet: abc becomes "abc", and "abc" stays as it is.
juce::String quoted (const juce::String& name)
{
    juce::String s = name;
    if (!s.startsWithChar ('"'))
        s = "\"" + s;
    // The length test covers an empty name, which is a single quote by now: that one mark must not
    // count as both the opening and the closing one.
    if (s.length() < 2 || !s.endsWithChar ('"'))
        s += "\"";
    return s;
}

const char* faultSentence (EngineDeviceStatus status)
{
    switch (status)
    {
        case EngineDeviceStatus::CommunicationFault: return "A fault occured while communicating with {}";
        case EngineDeviceStatus::LatencyMeasurementTimeout: return "Latency measurement failed for {}";
        case EngineDeviceStatus::LatencyMeasurementInconsistentResults: return "Unreliable latency measurement result for {}";
        case EngineDeviceStatus::LatencyMeasurementResultAboveLimit: return "The measured latency is too high for {}";
        case EngineDeviceStatus::IncompatibleFirmwareVersion:
            return "The firmware in {} is incompatible. Please update to a suitable version";
        default: return "";
    }
}
} // namespace

// A missing key gives an empty string, and trimming makes a value of only spaces count as empty
// too.
std::string readUpdateEndpoint (juce::PropertiesFile& settings) { return settings.getValue ("UpdateEndpoint").trim().toStdString(); }

// Units and characters are counted apart because substring works in characters. With a limit of 3,
// "ab" followed by an emoji reaches 2 + 2 = 4 units, so "ab" is returned.
juce::String cutToUtf16Units (const juce::String& text, int maxUnits)
{
    int units = 0;
    int chars = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const int n = *p >= 0x10000 ? 2 : 1;
        if (units + n > maxUnits)
            return text.substring (0, chars);
        units += n;
        ++chars;
    }
    return text;
}

juce::String buildFaultBalloonText (const std::vector<ConnectedDeviceInfo>& rows)
{
    juce::String text;
    size_t faults = 0;
    bool firmware = false;
    for (const auto& row : rows)
    {
        if (!isFaultStatus (row.status))
            continue;
        ++faults;
        // One firmware fault among the rows is enough to drop the reconnect advice below for all
        // of them.
        firmware = firmware || row.status == EngineDeviceStatus::IncompatibleFirmwareVersion;
        text << juce::String (faultSentence (row.status)).replace ("{}", quoted (row.name)) << ". \n";
    }
    if (faults == 0)
        return {};
    if (!firmware)
    {
        // Two faulty rows give "cables" and "devices", one gives the singular.
        const juce::String s = faults >= 2 ? "s" : "";
        text << "Please reconnect the USB cable" << s << " or restart the device" << s << ".";
    }
    return text;
}

// The callback runs before this function returns, so it may capture locals. Data that cannot be
// decoded still yields a valid, fully transparent image.
void renderIconImage (const void* data, size_t size, const std::function<void (juce::Image)>& callback)
{
    juce::Image image (juce::Image::ARGB, 256, 256, true);
    if (auto drawable = juce::Drawable::createFromImageData (data, size))
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    callback (image);
}

// ---------------------------------------------------------------------------------------------------

MyDialogWindow::MyDialogWindow (const juce::String& title, juce::Colour background) : juce::DialogWindow (title, background, true, true) {}

MyDialogWindow::~MyDialogWindow() = default;

void MyDialogWindow::closeButtonPressed() { setVisible (false); }

// ---------------------------------------------------------------------------------------------------

TrayIcon::TrayIcon (GlobalPreferencesIfc& preferences, std::string endpoint_, Seams seams_)
    : seams (std::move (seams_)), endpoint (std::move (endpoint_))
{
    // withDefaults returns a filled copy, so the tray has a working question even when the caller
    // supplied none.
    if (seams.native == nullptr)
        ownNative = std::make_unique<SystemTrayNative> (*this, seams.panelActions.withDefaults().askYesNo);
    native = seams.native != nullptr ? seams.native : ownNative.get();
    if (!seams.makeHttpClient)
        seams.makeHttpClient = [] { return std::make_unique<HttpClient>(); };
    if (!seams.requestQuit)
        seams.requestQuit = []
        {
            juce::MessageManager::callAsync (
                []
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
        };
    // Must precede the panel's construction, which receives the actions, so that the panel's
    // button and the tray menu quit the same way.
    if (!seams.panelActions.requestQuit)
        seams.panelActions.requestQuit = seams.requestQuit;
    statusPanel = std::make_unique<ConnectedDevicesComponent> (seams.panelActions);
    // The preference is read only here; changing it later neither starts nor stops the checks.
    if (preferences.getCheckForUpdates())
        startTimerFor (updateCheckTimer, firstCheckMilliseconds);
}

TrayIcon::TrayIcon (GlobalPreferencesIfc& preferences, std::string endpoint_) : TrayIcon (preferences, std::move (endpoint_), Seams {}) {}

// The order matters. The flag is cleared first so that pending callbacks do nothing, and the
// window lets go of the panel before the panel is deleted, because it does not own it. Timers stop
// after the checker is gone, since onUpdateCheckFinished can start one.
TrayIcon::~TrayIcon()
{
    *alive = false;
    devices.clear();
    updateChecker.reset();
    if (statusWindow != nullptr)
        statusWindow->clearContentComponent();
    statusPanel.reset();
    statusWindow.reset();
    for (int id : { openWindowTimer, updateCheckTimer, disposeCheckerTimer })
        stopTimerFor (id);
    if (native->iconExists())
        native->setIconImage ({}, -1);
}

// With a replacement set, the built-in timer never runs, so whoever supplies it must call
// timerCallback.
void TrayIcon::startTimerFor (int id, int ms)
{
    if (seams.startTimer)
        seams.startTimer (id, ms);
    else
        startTimer (id, ms);
}

void TrayIcon::stopTimerFor (int id)
{
    if (seams.stopTimer)
        seams.stopTimer (id);
    else
        stopTimer (id);
}

void TrayIcon::setDevices (const std::vector<ConnectedDeviceInfo>& rows)
{
    devices = rows;
    statusPanel->setRows (rows);
}

void TrayIcon::setIconVariant (int variant)
{
    const auto asset = getTrayIconVariant (variant);
    renderIconImage (asset.data, asset.size, [this, variant] (juce::Image image) { native->setIconImage (image, variant); });
}

// Any faulty device outweighs streaming. The light or dark choice matters only without faults and
// takes effect at the next call here.
void TrayIcon::refresh()
{
    size_t faults = 0;
    bool streaming = false;
    for (const auto& d : devices)
    {
        faults += isFaultStatus (d.status) ? 1 : 0;
        streaming = streaming || d.status == EngineDeviceStatus::Streaming;
    }
    // A changed count removes the icon, and setIconVariant below adds it again. The tooltip
    // therefore has to come after that.
    if (faults != lastFaultCount)
        native->setIconImage ({}, -1);
    juce::String tooltip = juce::String (kEngineApplicationName) + ": ";
    if (faults == 0)
    {
        tooltip << (streaming ? "Active" : "Idle");
        setIconVariant (useLightIcon ? 1 : 0);
    }
    else
    {
        tooltip << "Fault";
        setIconVariant (3);
    }
    if (native->iconExists())
        native->setTooltip (cutToUtf16Units (tooltip, 126));
    // Only the count is compared: going from 0 to 1 or from 2 to 1 shows a balloon, while 1 to 1
    // or 1 to 0 does not. lastFaultCount must be updated after this test.
    if (faults != 0 && faults != lastFaultCount)
        applyBalloon ("Tandemlink Engine notification", buildFaultBalloonText (devices));
    lastFaultCount = faults;
}

void TrayIcon::applyBalloon (const juce::String& title, const juce::String& text)
{
    if (native->iconExists())
        native->showBalloon (cutToUtf16Units (title, 62), cutToUtf16Units (text, 254));
}

// Without an icon the balloon is skipped, but the panel's strip still gets the link and slides in.
void TrayIcon::showNewVersionNotice (const juce::String& link)
{
    applyBalloon ("A new version of Tandemlink is available!", "Open Tandemlink Engine to download the installer.");
    statusPanel->updateNotification.setUrl (link);
    statusPanel->updateNotification.slideIn();
}

juce::PopupMenu TrayIcon::buildMenu() const
{
    juce::PopupMenu menu;
    const auto& rows = statusPanel->devicesTab.model.rows;
    // Device entries are disabled and only inform. Their ids start at 10, so the third row gets
    // 12, clear of the 0 that means nothing was chosen.
    for (size_t i = 0; i < rows.size(); ++i)
        menu.addItem (firstDeviceItemId + (int) i, rows[i].name, false);
    if (!rows.empty())
        menu.addSeparator();
    menu.addItem (quitItemId, "Quit", true);
    return menu;
}

void TrayIcon::handleMenuResult (int itemId)
{
    if (itemId != quitItemId)
        return;
    if (native->askQuestion (ConnectedDevicesComponent::shutdownTitle, ConnectedDevicesComponent::shutdownQuestion))
        seams.requestQuit();
}

void TrayIcon::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // The menu may close after this object is gone, so the callback holds a weak reference and
        // tests it before touching any member.
        std::weak_ptr<bool> weak = alive;
        native->showMenu (buildMenu(),
                          [this, weak] (int result)
                          {
                              if (weak.lock() != nullptr && *weak.lock())
                                  handleMenuResult (result);
                          });
    }
    else
        startTimerFor (openWindowTimer, 50);
}

void TrayIcon::openStatusWindow()
{
    // The window is built at the first opening and then reused, as closing only hides it.
    if (statusWindow == nullptr)
    {
        statusWindow = std::make_unique<MyDialogWindow> ("Engine", juce::Colour (0xff1f1f1f));
        statusWindow->setUsingNativeTitleBar (true);
        statusWindow->setResizable (false, false);
        // Passing true sizes the window to the panel, so centreWithSize on the next line reads the
        // final size.
        statusWindow->setContentNonOwned (statusPanel.get(), true);
        statusWindow->centreWithSize (statusWindow->getWidth(), statusWindow->getHeight());
    }
    statusWindow->setVisible (true);
    statusWindow->toFront (true);
    // Only a component that is showing can take the focus, so this follows setVisible.
    statusPanel->grabKeyboardFocus(); // the snapshot key
    if (statusWindow->getPeer() != nullptr)
    {
        const auto asset = getTrayIconVariant (2);
        renderIconImage (asset.data, asset.size,
                         [this] (juce::Image image)
                         {
                             if (auto* peer = statusWindow->getPeer())
                                 peer->setIcon (image);
                         });
    }
}

void TrayIcon::timerCallback (int timerId)
{
    switch (timerId)
    {
        case openWindowTimer:
            // Timers repeat until stopped, so a one-time job stops its own first.
            stopTimerFor (openWindowTimer);
            openStatusWindow();
            break;
        case updateCheckTimer:
            // Replaces the first 60-second interval with 604800000 ms, which is 7 days; otherwise
            // the check would repeat every minute.
            startTimerFor (updateCheckTimer, checkPeriodMilliseconds);
            // Deletes the previous checker before the next is built; assignment alone would let
            // both exist for a moment.
            updateChecker.reset();
            updateChecker = std::make_unique<UpdateChecker> (seams.makeHttpClient(), *this, endpoint);
            updateChecker->check ("Tandemlink", kEngineVersion);
            break;
        case disposeCheckerTimer:
            stopTimerFor (disposeCheckerTimer);
            updateChecker.reset();
            break;
        default: break;
    }
}

void TrayIcon::onNewVersionAvailable (UpdateInfo info)
{
    const auto link = juce::String::fromUTF8 (info.link.c_str());
    // The notice changes components, so it is posted to the message thread. The link is captured
    // as a copy because info ends with this call.
    std::weak_ptr<bool> weak = alive;
    juce::MessageManager::callAsync (
        [this, weak, link]
        {
            if (auto a = weak.lock(); a != nullptr && *a)
                showNewVersionNotice (link);
        });
}

// The checker is still inside this call, so deleting it here would destroy it under its own feet.
// The timer deletes it afterwards.
void TrayIcon::onUpdateCheckFinished() { startTimerFor (disposeCheckerTimer, 1); }
