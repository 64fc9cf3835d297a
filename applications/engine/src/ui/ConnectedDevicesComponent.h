#pragma once
// The status window's panel: header, device table, notice, shut-down button, version, maker's logo
// and the strip that announces a newer version.
#include "app/DeviceModels.h"

#include "gui_machine/ActionButton.h"
#include "gui_machine/Labels.h"
#include "gui_machine/ZandorixImageLogoComponent.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** What the panel does outside itself; each has a working default. */
struct StatusPanelActions
{
    /** The shut-down question; true for Yes. Default: a native yes/no box. */
    std::function<bool (const juce::String& title, const juce::String& text)> askYesNo;
    /** Default: posts the application's systemRequestedQuit. */
    std::function<void()> requestQuit;
    /** Default: the default web browser. */
    std::function<void (const juce::URL&)> openUrl;
    /** Where snapshots go. Default: the user's Documents folder. */
    std::function<juce::File()> documentsFolder;

    /** Fills every empty action with its default. */
    StatusPanelActions withDefaults() const;
};

const char* getStatusWord (EngineDeviceStatus status);
const char* getStatusSentence (EngineDeviceStatus status);

class ConnectedDevicesListBoxModel : public juce::Component, public juce::TableListBoxModel
{
public:
    std::vector<ConnectedDeviceInfo> rows;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    juce::String getCellTooltip (int row, int column) override;

    /** The text cell (row, column) shows. */
    juce::String getCellText (int row, int column) const;
    juce::Colour getCellColour (int row) const;
};

class DevicesTab : public juce::Component
{
public:
    DevicesTab();
    void resized() override;
    void setRows (const std::vector<ConnectedDeviceInfo>& rows);

    juce::TableListBox table;
    ConnectedDevicesListBoxModel model;
};

class UpdateNotificationComponent : public juce::Component, public SafeChangeListener
{
public:
    static constexpr int slideMilliseconds = 150;
    /** The page shown before an update check has found one. */
    static constexpr const char* defaultUrl = "https://www.zandorix.com/support/tandemlink";

    UpdateNotificationComponent (std::function<void (const juce::URL&)> openUrl);

    void setUrl (const juce::String& address);
    void slideIn();
    bool isHidden() const { return hidden; }
    const juce::URL& getUrl() const { return url; }
    const juce::String& getText() const { return text; }

    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void sourceUpdated (SafeChangeBroadcaster&) override;

private:
    juce::Rectangle<int> shownBounds;
    bool hidden = true;
    juce::String text;
    juce::URL url;
    std::function<void (const juce::URL&)> openUrl;
};

class ConnectedDevicesComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int panelWidth = 446;
    static constexpr int panelHeight = 550;
    static constexpr float snapshotWidth = 7680.0f;
    static constexpr const char* snapshotName = "Tandemlink engine screenshot";
    static constexpr const char* shutdownTitle = "Shut down";
    static constexpr const char* shutdownQuestion = "Are you sure you want to shut down the Tandemlink Engine?";

    class TLLogo : public juce::Component
    {
    public:
        TLLogo();
        void paint (juce::Graphics&) override;

    private:
        std::unique_ptr<juce::Drawable> icon;
    };

    explicit ConnectedDevicesComponent (StatusPanelActions actions = {});
    ~ConnectedDevicesComponent() override;

    void setRows (const std::vector<ConnectedDeviceInfo>& rows);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The first free "Tandemlink engine screenshot[(n)].png" in the folder. */
    static juce::File nextSnapshotFile (const juce::File& folder);
    /** Paints the panel at 7680 px width into the next snapshot file; the file, or none on failure. */
    juce::File writeSnapshot();

    TLLogo header;
    DevicesTab devicesTab;
    ActionButton shutdownButton;
    SmallLabel noticeLabel;
    SmallLabel versionLabel;
    std::unique_ptr<zandorix::ZandorixImageLogoComponent> makerLogo;
    UpdateNotificationComponent updateNotification;

private:
    StatusPanelActions actions;
};
