#include "ui/ConnectedDevicesComponent.h"

#include "app/EngineVersion.h"
#include "ui/EngineAssets.h"
#include "ui/HttpClient.h"

namespace
{
const juce::Colour panelColour { 0xff1e1e1e };
const juce::Colour bandColour { 0xff2b2b2b };
const juce::Colour tableColour { 0xff1f1f1f };
const juce::Colour captionColour { 0xff646464 };
const juce::Colour headerTextColour { 0xffcaae7f };
const juce::Colour faultColour { 0xffff0000 };

juce::Font houseFont (const char* typeface, float builtHeight, float pointHeight, int style = juce::Font::plain)
{
    return juce::Font (typeface, builtHeight, style).withPointHeight (pointHeight);
}

juce::Rectangle<int> inset (juce::Rectangle<int> r, int left, int top, int right, int bottom)
{
    r.removeFromLeft (left);
    r.removeFromTop (top);
    r.removeFromRight (right);
    r.removeFromBottom (bottom);
    return r;
}

struct PanelLayout
{
    juce::Rectangle<int> header, strip, makerLogo, version, button, notice, tab, topBand, bottomBand;
};

PanelLayout layoutPanel (int w, int h)
{
    PanelLayout l;
    juce::Rectangle<int> all (0, 0, std::max (0, w), std::max (0, h));
    l.header = { 0, 0, std::min (w, 200), std::min (h, 32) };
    l.strip = { w - std::min (w, 250), 0, std::min (w, 250), std::min (h, 32) };
    l.topBand = all.removeFromTop (32);
    l.bottomBand = all.removeFromBottom (40);
    auto bottom = l.bottomBand;
    l.makerLogo = inset (bottom.removeFromRight (150), 8, 2, 12, 2);
    l.version = inset (l.bottomBand.withWidth (std::max (0, std::min (w - 150, 140))), 12, 2, 8, 2);
    auto middle = all;
    middle.removeFromBottom (4);
    auto row = middle.removeFromBottom (40);
    auto rowStart = row.withWidth (std::max (0, w - 8));
    l.button = inset (rowStart.removeFromRight (std::max (0, std::min (w - 8, 196))), 6, 2, 4, 10);
    l.notice = middle.removeFromBottom (104).reduced (32);
    middle.removeFromBottom (8);
    l.tab = middle;
    return l;
}

void postQuit()
{
    juce::MessageManager::callAsync (
        []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
}
} // namespace

StatusPanelActions StatusPanelActions::withDefaults() const
{
    auto a = *this;
    if (!a.askYesNo)
        a.askYesNo = [] (const juce::String& title, const juce::String& text)
        { return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, text, "Yes", "No"); };
    if (!a.requestQuit)
        a.requestQuit = postQuit;
    if (!a.openUrl)
        a.openUrl = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    if (!a.documentsFolder)
        a.documentsFolder = [] { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); };
    return a;
}

const char* getStatusWord (EngineDeviceStatus status)
{
    switch (status)
    {
        case EngineDeviceStatus::Initializing: return "initializing";
        case EngineDeviceStatus::MeasuringLatency: return "measuring";
        case EngineDeviceStatus::Streaming: return "active";
        case EngineDeviceStatus::CommunicationFault:
        case EngineDeviceStatus::LatencyMeasurementTimeout:
        case EngineDeviceStatus::LatencyMeasurementInconsistentResults:
        case EngineDeviceStatus::LatencyMeasurementResultAboveLimit: return "Fault";
        case EngineDeviceStatus::IncompatibleFirmwareVersion: return "incompatible";
        default: return "idle";
    }
}

const char* getStatusSentence (EngineDeviceStatus status)
{
    switch (status)
    {
        case EngineDeviceStatus::Initializing: return "Initializing the device";
        case EngineDeviceStatus::MeasuringLatency: return "Measuring latency for the device";
        case EngineDeviceStatus::Streaming: return "A plugin is connected to the device";
        case EngineDeviceStatus::CommunicationFault:
            return "A fault occured while communicating with the device, please reconnect the USB cable or restart the device";
        case EngineDeviceStatus::LatencyMeasurementTimeout:
            return "Latency measurement failed, please reconnect the USB cable or restart the device";
        case EngineDeviceStatus::LatencyMeasurementInconsistentResults:
            return "Unreliable latency measurement result, please reconnect the USB cable or restart the device";
        case EngineDeviceStatus::LatencyMeasurementResultAboveLimit:
            return "The measured latency is too high, please reconnect the USB cable or restart the device";
        case EngineDeviceStatus::IncompatibleFirmwareVersion: return "The firmware is incompatible, please update to a suitable version";
        default: return "No plugin is connected to the device";
    }
}

// ---------------------------------------------------------------------------------------------------

int ConnectedDevicesListBoxModel::getNumRows() { return (int) rows.size(); }

void ConnectedDevicesListBoxModel::paintRowBackground (juce::Graphics& g, int, int, int, bool)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));
}

juce::String ConnectedDevicesListBoxModel::getCellText (int row, int column) const
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& r = rows[(size_t) row];
    switch (column)
    {
        case 1: return r.status == EngineDeviceStatus::Initializing ? juce::String() : r.name;
        case 2: return getDeviceTypeName (r.productId);
        case 3: return r.osVersion;
        case 4: return getStatusWord (r.status);
        default: return {};
    }
}

juce::Colour ConnectedDevicesListBoxModel::getCellColour (int row) const
{
    if (row >= 0 && row < (int) rows.size() && isFaultStatus (rows[(size_t) row].status))
        return faultColour;
    return findColour (juce::ListBox::textColourId);
}

void ConnectedDevicesListBoxModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const char* typeface = column == 1 ? "Grotesk Text 65" : (column == 4 ? "Grotesk Text 56" : "Grotesk Text 55");
    g.setColour (getCellColour (row));
    g.setFont (houseFont (typeface, 20.0f, 12.0f));
    g.drawText (getCellText (row, column), 4, 0, width, height, juce::Justification::centredLeft, true);
}

juce::String ConnectedDevicesListBoxModel::getCellTooltip (int row, int column)
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& r = rows[(size_t) row];
    switch (column)
    {
        case 1: return r.name;
        case 3: return r.osVersion;
        case 4: return getStatusSentence (r.status);
        default: return {};
    }
}

// ---------------------------------------------------------------------------------------------------

DevicesTab::DevicesTab()
{
    table.getHeader().setColour (juce::TableHeaderComponent::outlineColourId, tableColour);
    const int flags = juce::TableHeaderComponent::visible;
    table.getHeader().addColumn ("Device name", 1, 130, 130, 130, flags);
    table.getHeader().addColumn ("Device type", 2, 110, 110, 110, flags);
    table.getHeader().addColumn ("Version", 3, 90, 90, 90, flags);
    table.getHeader().addColumn ("Status", 4, 80, 80, 80, flags);
    table.setHeaderHeight (24);
    table.setModel (&model);
    addAndMakeVisible (table);
    table.setColour (juce::ListBox::backgroundColourId, tableColour);
}

void DevicesTab::resized() { table.setBounds (inset (getLocalBounds(), 16, 8, 16, 8)); }

void DevicesTab::setRows (const std::vector<ConnectedDeviceInfo>& rows)
{
    model.rows = rows;
    resized();
    table.updateContent();
    table.repaint();
}

// ---------------------------------------------------------------------------------------------------

UpdateNotificationComponent::UpdateNotificationComponent (std::function<void (const juce::URL&)> openUrl_)
    : text (TRANS ("New version available! Click to open in browser")), url (juce::String (defaultUrl)), openUrl (std::move (openUrl_))
{
    // The strip has no children, so its own mouseUp sees every click; listening to itself as well
    // would deliver each click twice.
}

void UpdateNotificationComponent::setUrl (const juce::String& address) { url = juce::URL (address); }

void UpdateNotificationComponent::slideIn()
{
    juce::Desktop::getInstance().getAnimator().animateComponent (this, shownBounds, 1.0f, slideMilliseconds, false, 1.0, 1.0);
    hidden = false;
}

void UpdateNotificationComponent::mouseUp (const juce::MouseEvent&)
{
    // The address comes from the downloaded document: only a web page over https is opened.
    if (!hidden && HttpClient::isHttpsUrl (url.toString (true).toStdString()) && openUrl)
        openUrl (url);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    if (animator.isAnimating (this))
        return;
    if (hidden)
    {
        setVisible (true);
        slideIn();
    }
    else
    {
        animator.animateComponent (this, shownBounds.translated (getWidth() + 50, 0), 1.0f, slideMilliseconds, false, 1.0, 1.0);
        hidden = true;
    }
}

void UpdateNotificationComponent::visibilityChanged() { hidden = !isVisible(); }

void UpdateNotificationComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Rectangle<float> body (0.0f, 4.0f, (float) (w - std::min (20, w)), (float) std::max (0, h - 8));
    juce::Path arrow;
    arrow.addTriangle (body.getRight(), 4.0f, (float) w, 4.0f + body.getHeight() / 2.0f, body.getRight(), 4.0f + body.getHeight());
    g.setColour (juce::Colour (0xff505050));
    g.fillPath (arrow);
    g.setColour (captionColour);
    g.fillRect (body);
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (houseFont ("Grotesk Text 55", 20.0f, 10.0f));
    g.drawText (text, body, juce::Justification::centred, true);
}

void UpdateNotificationComponent::resized() { shownBounds = getBounds(); }

void UpdateNotificationComponent::sourceUpdated (SafeChangeBroadcaster&)
{
    setVisible (true);
    slideIn();
}

// ---------------------------------------------------------------------------------------------------

ConnectedDevicesComponent::TLLogo::TLLogo()
{
    const auto svg = getProductIconSvg();
    icon = juce::Drawable::createFromImageData (svg.data, svg.size);
}

void ConnectedDevicesComponent::TLLogo::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    const auto iconArea = area.removeFromLeft (std::min (38, area.getWidth())).reduced (2);
    if (icon != nullptr)
        icon->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    area.removeFromLeft (std::min (4, area.getWidth()));
    const auto nameArea = area.removeFromLeft (std::min (80, area.getWidth()));
    g.setColour (headerTextColour);
    g.setFont (juce::Font ("Grotesk Text 75", "Bold", 16.0f).withPointHeight (14.0f));
    g.drawText ("Tandemlink ", nameArea, juce::Justification::centredLeft, true);
    g.setFont (houseFont ("Grotesk Text 55", 16.0f, 14.0f));
    g.drawText ("/ Engine", area, juce::Justification::centredLeft, true);
}

ConnectedDevicesComponent::ConnectedDevicesComponent (StatusPanelActions actions_)
    : updateNotification (actions_.withDefaults().openUrl), actions (actions_.withDefaults())
{
    shutdownButton.setName ({});
    shutdownButton.setTooltip ({});
    shutdownButton.setButtonText ("Shut down Tandemlink Engine");
    shutdownButton.addListener (this);

    noticeLabel.setText (
        TRANS ("Important! All Tandemlink VST/AU require that Tandemlink Engine is running in order to communicate with the "
               "devices. If you shut down the Engine, you need to start it again before Tandemlink plugins can operate."),
        juce::dontSendNotification);
    noticeLabel.setColour (SmallLabel::textColourId, captionColour);
    noticeLabel.setFont (juce::Font ("Grotesk Text 65", 13.0f, juce::Font::plain));

    versionLabel.setText (juce::String ("Version: ") + kEngineVersion, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centredLeft);
    versionLabel.setColour (SmallLabel::textColourId, captionColour);

    makerLogo = std::make_unique<zandorix::ZandorixImageLogoComponent>();

    addAndMakeVisible (shutdownButton);
    addAndMakeVisible (devicesTab);
    addAndMakeVisible (noticeLabel);
    addAndMakeVisible (versionLabel);
    addAndMakeVisible (*makerLogo);
    addAndMakeVisible (header);
    addChildComponent (updateNotification);
    setWantsKeyboardFocus (true);
    setSize (panelWidth, panelHeight);
}

ConnectedDevicesComponent::~ConnectedDevicesComponent()
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>(); dialog != nullptr && dialog->isCurrentlyModal())
        dialog->exitModalState (0);
}

void ConnectedDevicesComponent::setRows (const std::vector<ConnectedDeviceInfo>& rows) { devicesTab.setRows (rows); }

void ConnectedDevicesComponent::paint (juce::Graphics& g)
{
    const auto l = layoutPanel (getWidth(), getHeight());
    g.fillAll (panelColour);
    g.setColour (bandColour);
    g.fillRect (getLocalBounds().removeFromBottom (40));
    g.drawRect (l.notice.expanded (20).toFloat(), 1.0f);
    g.fillRect (getLocalBounds().removeFromTop (32));
}

void ConnectedDevicesComponent::resized()
{
    const auto l = layoutPanel (getWidth(), getHeight());
    header.setBounds (l.header);
    updateNotification.setBounds (l.strip);
    makerLogo->setBounds (l.makerLogo);
    versionLabel.setBounds (l.version);
    shutdownButton.setBounds (l.button);
    noticeLabel.setBounds (l.notice);
    devicesTab.setBounds (l.tab);
}

void ConnectedDevicesComponent::buttonClicked (juce::Button* button)
{
    if (button != &shutdownButton)
        return;
    if (!actions.askYesNo (shutdownTitle, shutdownQuestion))
        return;
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>(); dialog != nullptr && dialog->isCurrentlyModal())
        dialog->exitModalState (0);
    actions.requestQuit();
}

bool ConnectedDevicesComponent::keyPressed (const juce::KeyPress& key)
{
    const auto wanted = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    const auto held = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    if (key.getKeyCode() != juce::KeyPress::endKey || held != wanted)
        return false;
    writeSnapshot();
    return true;
}

juce::File ConnectedDevicesComponent::nextSnapshotFile (const juce::File& folder)
{
    auto file = folder.getChildFile (juce::String (snapshotName) + ".png");
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (juce::String (snapshotName) + "(" + juce::String (n) + ").png");
    return file;
}

juce::File ConnectedDevicesComponent::writeSnapshot()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return {};
    const float scale = snapshotWidth / (float) getWidth();
    const int w = (int) std::ceil ((float) getWidth() * scale - 1.0e-3f);
    const int h = (int) std::ceil ((float) getHeight() * scale - 1.0e-3f);
    juce::Image image (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        paintEntireComponent (g, true);
    }
    const auto file = nextSnapshotFile (actions.documentsFolder());
    juce::FileOutputStream stream (file, 16384);
    if (!stream.openedOk())
        return {};
    juce::PNGImageFormat png;
    if (!png.writeImageToStream (image, stream))
        return {};
    return file;
}
