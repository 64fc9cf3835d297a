#include "control_panel/DeviceCombo.h"

#include "control_panel/AudioDeviceSetter.h"
#include "control_panel/DriverAccess.h"
#include "control_panel/PanelDialogs.h"
#include "gui_machine/HouseFonts.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>
#include <mutex>

namespace
{
juce::Font houseFont (const char* face, float height, bool italic = false)
{
    auto font = juce::Font (getHouseTypeface (face)).withHeight (height);
    return italic ? font.italicised() : font;
}

const juce::String angleDown = juce::String::charToString (juce::juce_wchar (0xF107));
const juce::String angleUp = juce::String::charToString (juce::juce_wchar (0xF106));

void drawStatusDot (juce::Graphics& g, int columnWidth, int height, bool isOpen, juce::Colour outline)
{
    const juce::Rectangle<float> dot (float (columnWidth - 8) / 2.0f, float (height - 8) / 2.0f, 8.0f, 8.0f);
    if (isOpen)
    {
        g.setColour (juce::Colour (0xff2dbc95));
        g.fillEllipse (dot);
    }
    else
    {
        g.setColour (outline);
        g.drawEllipse (dot.reduced (0.5f), 1.0f);
    }
}

void drawColumn (juce::Graphics& g, const juce::String& text, const juce::Font& font, int& x, int width, int height)
{
    if (width <= 0)
        return;
    g.setFont (font);
    g.drawText (text, x, 0, width, height, juce::Justification::centredLeft, true);
    x += width;
}
} // namespace

juce::String DeviceNameInputFilter::filter (int currentLength, const juce::String& newInput)
{
    const char* utf8 = newInput.toRawUTF8();
    std::string kept;
    for (const char* p = utf8; *p != 0; ++p)
        if (uint8_t (*p) < 0x80)
            kept.push_back (*p);
    if (int (kept.size()) + currentLength >= 32)
        return {};
    return juce::String (kept);
}

juce::String DeviceNameInputFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    return filter (editor.getTotalNumChars(), newInput);
}

DeviceCombo::DeviceEntry::DeviceEntry (DeviceCombo& o) : owner (o)
{
    nameLabel.setText ("-", juce::dontSendNotification);
    nameLabel.setFont (houseFont ("Grotesk Text 75", 11.5f));
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff0f0f0));
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);
}

DeviceCombo::DeviceEntry::~DeviceEntry() { nameLabel.removeListener (this); }

void DeviceCombo::DeviceEntry::setEntry (const DeviceEntryData& row)
{
    data = row;
    nameLabel.setText (row.productId == 0 ? juce::String ("No Tandemlink devices connected") : juce::String (row.name),
                       juce::dontSendNotification);
    resized();
    repaint();
}

void DeviceCombo::DeviceEntry::resized()
{
    if (nameLabel.isBeingEdited())
    {
        nameLabel.setBounds (getLocalBounds());
        return;
    }
    const int status = std::min (20, getWidth());
    nameLabel.setBounds (status, 0, std::min (250, getWidth() - status), getHeight());
}

void DeviceCombo::DeviceEntry::paint (juce::Graphics& g)
{
    if (data.productId == 0)
        return;
    const int w = getWidth(), h = getHeight();
    const int status = std::min (20, w);
    drawStatusDot (g, status, h, data.isOpen, juce::Colour (0xff646464));
    const auto a = houseFont ("Grotesk Text 55", 11.0f, true);
    const auto b = houseFont ("Grotesk Text 65", 10.0f);
    g.setColour (juce::Colour (0xffa0a0a0));
    const int labelEnd = status + std::min (nameLabel.getWidth(), std::max (0, w - status));
    int d = std::max (0, w - labelEnd);
    const int reserved = std::min (60, d);
    if (data.isSystemAudioDevice)
        g.setFont (b), g.drawText ("ASIO default", w - reserved, 0, reserved, h, juce::Justification::centredLeft, true);
    d -= reserved;
    int x = labelEnd;
    const int model = std::min (128, d);
    drawColumn (g, getDeviceTypeName (data.productId), a, x, model, h);
    d -= model;
    drawColumn (g, "OS " + juce::String (data.osName), a, x, std::min (68, d), h);
}

void DeviceCombo::DeviceEntry::labelTextChanged (juce::Label*)
{
    std::shared_ptr<TandemlinkDevice> device;
    {
        auto& hw = *owner.manager.hardwareManager;
        std::lock_guard<std::recursive_mutex> guard (hw.lock);
        device = hw.getDeviceAt (owner.selectedIndex);
    }
    if (device != nullptr)
    {
        if (device->settings.isValid())
        {
            device->settings.setProperty (device->nameId, nameLabel.getText(), nullptr);
            device->sendDeviceChanged();
        }
        if (!device->writeName())
            TL_LOG_ERROR ("Could not set new name on device.");
        else
            device->reload();
    }
    resized();
}

void DeviceCombo::DeviceEntry::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setInputFilter (new DeviceNameInputFilter(), true);
    resized();
}

void DeviceCombo::DeviceEntry::editorHidden (juce::Label*, juce::TextEditor&) { resized(); }

DeviceCombo::DeviceMenuItem::DeviceMenuItem (const DeviceEntryData& row, bool selected)
    : juce::PopupMenu::CustomComponent (true), data (row), isSelected (selected)
{
    setTooltip ("Select " + juce::String (row.name));
}

void DeviceCombo::DeviceMenuItem::mouseEnter (const juce::MouseEvent&)
{
    isHighlighted = true;
    repaint();
}

void DeviceCombo::DeviceMenuItem::mouseExit (const juce::MouseEvent&)
{
    isHighlighted = false;
    repaint();
}

void DeviceCombo::DeviceMenuItem::getIdealSize (int& width, int& height)
{
    width = 384;
    height = 28;
}

void DeviceCombo::DeviceMenuItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (isHighlighted ? 0xfff0f0f0 : 0xff1e1e1e));
    const int status = std::min (20, w);
    drawStatusDot (g, status, h, data.isOpen, juce::Colour (0xffa0a0a0));
    const auto a = isSelected ? houseFont ("Grotesk Text 75", 11.0f, true) : houseFont ("Grotesk Text 55", 11.0f);
    const auto b = isSelected ? houseFont ("Grotesk Text 75", 9.0f) : houseFont ("Grotesk Text 65", 9.0f);
    int rest = std::max (0, w - status);
    const int reserved = std::min (80, rest);
    rest -= reserved;
    int x = status;
    g.setColour (juce::Colour (isHighlighted ? 0xff1e1e1e : 0xfff0f0f0));
    const int nameWidth = std::min (250, rest);
    drawColumn (g, data.name, a, x, nameWidth, h);
    rest -= nameWidth;
    g.setColour (juce::Colour (0xffa0a0a0));
    if (data.isSystemAudioDevice)
        g.setFont (b), g.drawText ("ASIO default", w - reserved, 0, reserved, h, juce::Justification::centredLeft, true);
    const int model = std::min (128, rest);
    drawColumn (g, getDeviceTypeName (data.productId), a, x, model, h);
    rest -= model;
    drawColumn (g, "OS " + juce::String (data.osName), a, x, std::min (68, rest), h);
}

DeviceCombo::DeviceCombo (TandemlinkManager& m, uint64_t uid)
    : manager (m), commandLineUid (uid), entry (*this), menuButton (angleDown, [] (float height) { return getFontAwesome (height); })
{
    menuButton.setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
    menuButton.setColour (FontButton::backgroundOnColourId, juce::Colours::transparentBlack);
    menuButton.setColour (FontButton::textColourId, juce::Colour (0xffa0a0a0));
    menuButton.setColour (FontButton::textOnColourId, juce::Colour (0xfff0f0f0));
    menuButton.setOpaque (false); // its background is transparent
    setOpaque (true);
    addAndMakeVisible (menuButton);
    menuButton.addListener (this);
    addAndMakeVisible (entry);
    manager.addListener (this);
    entry.setTooltip ("Select device.");
    renameButton.setTooltip ("Rename the device. Only connected devices can be renamed, since the name is stored in device memory.");
    asioDefaultButton.setTooltip (
        "Use this device as the default ASIO device. If multiple devices of the same product-type are connected simultaneously, the "
        "default device will be used for ASIO. When the default device is unavailable, the ASIO driver is free to use any of the "
        "connected devices.");
    addAndMakeVisible (renameButton);
    addAndMakeVisible (asioDefaultButton);
    renameButton.addListener (this);
    asioDefaultButton.addListener (this);
    addMouseListener (this, true);
    rebuildEntries();
    ensureSelection (true);
    updateSelectedEntry();
    resized();
    startTimer (refreshMilliseconds);
}

DeviceCombo::~DeviceCombo()
{
    stopTimer();
    juce::PopupMenu::dismissAllActiveMenus();
    menu.clear();
    manager.removeListener (this);
    // The devices may outlive the picker: none may call it afterwards.
    for (auto& weak : registeredDevices)
        if (auto device = weak.lock())
            device->removeListener (this);
    removeMouseListener (this);
    masterReference.clear();
}

bool DeviceCombo::compareDevices (uint64_t a, uint64_t b)
{
    auto& hw = *manager.hardwareManager;
    auto da = hw.getDevice (a), db = hw.getDevice (b);
    if (da == nullptr || db == nullptr)
        return false;
    const std::string ma = getDeviceTypeName (da->productId), mb = getDeviceTypeName (db->productId);
    if (ma != mb)
        return ma < mb;
    return da->getName() < db->getName();
}

uint64_t DeviceCombo::readSystemAudioDeviceUid (uint32_t productId) { return AudioDeviceSetter::readSystemAudioDeviceUID (productId); }

void DeviceCombo::rebuildEntries()
{
    entries.clear();
    auto& hw = *manager.hardwareManager;
    auto uids = hw.getDeviceUids();
    std::vector<uint64_t> sorted (uids.begin(), uids.end());
    std::sort (sorted.begin(), sorted.end(), [this] (uint64_t a, uint64_t b) { return compareDevices (a, b); });
    for (auto uid : sorted)
    {
        auto device = hw.getDevice (uid);
        if (device == nullptr)
            continue;
        DeviceEntryData row;
        row.uid = uid;
        row.name = device->getName();
        row.productId = device->productId;
        row.osName = device->getOsName();
        row.isOpen = device->isOpen();
        row.isSystemAudioDevice = readSystemAudioDeviceUid (device->productId) == uid;
        entries.push_back (row);
        device->addListener (this);
        const bool known = std::any_of (registeredDevices.begin(), registeredDevices.end(),
                                        [&] (const std::weak_ptr<TandemlinkDevice>& w) { return w.lock() == device; });
        if (!known)
            registeredDevices.push_back (device);
    }
    registeredDevices.erase (std::remove_if (registeredDevices.begin(), registeredDevices.end(),
                                             [] (const std::weak_ptr<TandemlinkDevice>& w) { return w.expired(); }),
                             registeredDevices.end());
}

void DeviceCombo::updateSelectedEntry()
{
    auto& hw = *manager.hardwareManager;
    if (hw.getDeviceUids().isEmpty())
    {
        renameButton.setEnabled (false);
        entry.setEntry (DeviceEntryData());
        return;
    }
    const uint64_t selected = hw.getSelectedDeviceUid();
    selectedIndex = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].uid == selected)
        {
            selectedIndex = int (i);
            break;
        }
    if (entries.empty())
    {
        renameButton.setEnabled (false);
        entry.setEntry (DeviceEntryData());
        return;
    }
    const int j = juce::jlimit (0, int (entries.size()) - 1, selectedIndex);
    entry.setEntry (entries[size_t (j)]);
    renameButton.setEnabled (entries[size_t (j)].isOpen);
}

void DeviceCombo::ensureSelection (bool initial)
{
    auto& hw = *manager.hardwareManager;
    const int listed = hw.getDeviceUids().size();
    if (listed == 0)
        return;
    if (initial)
    {
        if (commandLineUid == 0 || !hw.selectDevice (commandLineUid))
            manager.selectFirstAvailableDevice();
        return;
    }
    if (entries.empty() || int (entries.size()) != listed)
        if (manager.selectFirstAvailableDevice())
            TL_LOG_DEBUG ("Automatically selected a device.");
}

void DeviceCombo::refresh()
{
    rebuildEntries();
    ensureSelection (false);
    updateSelectedEntry();
    resized();
    repaint();
}

bool DeviceCombo::isSelectedDeviceSystemAudioDevice()
{
    std::shared_ptr<TandemlinkDevice> device;
    {
        auto& hw = *manager.hardwareManager;
        std::lock_guard<std::recursive_mutex> guard (hw.lock);
        device = hw.getDeviceAt (selectedIndex);
    }
    return device != nullptr && readSystemAudioDeviceUid (device->productId) == device->getUid();
}

void DeviceCombo::showMenu()
{
    if (entries.empty() || menuShown)
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    menu.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        menu.addCustomItem (int (i) + 1, std::make_unique<DeviceMenuItem> (entries[i], int (i) == selectedIndex));
    menuShown = true;
    menuButton.setButtonText (angleUp);
    juce::WeakReference<DeviceCombo> self (this);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (entry.getWidth() + 21).withStandardItemHeight (30),
        [self] (int result)
        {
            if (auto* combo = self.get())
                combo->menuClosed (result);
        });
}

void DeviceCombo::menuClosed (int result)
{
    menuButton.setButtonText (angleDown);
    menuShown = false;
    if (result == 0 || entries.empty())
        return;
    const int i = juce::jlimit (0, int (entries.size()) - 1, result - 1);
    selectedIndex = i;
    entry.setEntry (entries[size_t (i)]);
    manager.hardwareManager->selectDevice (entries[size_t (i)].uid);
}

void DeviceCombo::systemAudioDeviceSet()
{
    const size_t rowsBefore = entries.size();
    const size_t listed = size_t (manager.hardwareManager->getDeviceUids().size());
    if (rowsBefore != listed)
    {
        rebuildEntries();
        if (rowsBefore > listed)
            manager.selectFirstAvailableDevice();
    }
    resized();
}

void DeviceCombo::buttonClicked (juce::Button* button)
{
    if (button == &menuButton)
        showMenu();
    else if (button == &renameButton)
    {
        entry.nameLabel.showEditor();
        entry.resized();
    }
    else if (button == &asioDefaultButton)
    {
        std::shared_ptr<TandemlinkDevice> device;
        {
            auto& hw = *manager.hardwareManager;
            std::lock_guard<std::recursive_mutex> guard (hw.lock);
            device = hw.getDeviceAt (selectedIndex);
        }
        if (device == nullptr)
            TL_LOG_ERROR ("Unable to set a device as sound card.");
        else
        {
            TL_LOG_INFO ("Setting \"{}\" to be the ASIO sound card device.", device->getName());
            // An elevated copy may do the write; the picker goes on answering meanwhile.
            AudioDeviceSetter::setSystemAudioDeviceUIDAsync (
                device->productId, device->getUid(),
                [self = juce::Component::SafePointer<DeviceCombo> (this), name = device->getName()] (bool written)
                {
                    if (!written)
                        TL_LOG_ERROR ("There was an error when trying to set {} as sound card.", name);
                    else if (self != nullptr)
                        self->systemAudioDeviceSet();
                });
        }
    }
    resized();
    repaint();
}

void DeviceCombo::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &entry || event.eventComponent == &entry.nameLabel)
        if (!menuShown && !entry.nameLabel.isBeingEdited())
            showMenu();
}

void DeviceCombo::timerCallback()
{
    if (!entry.nameLabel.isBeingEdited())
        refresh();
}

void DeviceCombo::resized()
{
    const auto inner = getLocalBounds().reduced (1);
    const int W = inner.getWidth(), H = inner.getHeight();
    const bool rows = !entries.empty();
    int right = 1 + W;
    const int buttonY = 1 + (H - 24) / 2;
    right -= 84;
    asioDefaultButton.setBounds (right + 2, buttonY, 80, 24);
    asioDefaultButton.setVisible (rows && !isSelectedDeviceSystemAudioDevice());
    right -= 84;
    renameButton.setBounds (right + 2, buttonY, 80, 24);
    renameButton.setVisible (rows);
    right -= 2 + 20;
    menuButton.setBounds (right, 3, 20, std::max (0, H - 4));
    menuButton.setVisible (rows);
    entry.setBounds (1, buttonY, std::max (0, right - 1), 24);
}

void DeviceCombo::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff646464));
    g.drawRect (entry.getBounds().withWidth (entry.getWidth() + 20), 1);
}

void DeviceCombo::devicesChanged()
{
    juce::PopupMenu::dismissAllActiveMenus();
    refresh();
}

void DeviceCombo::invalidDeviceAttached()
{
    control_panel::showWarningBox ("Control Panel", "Error when connecting the device. Please try a different USB port.");
    juce::PopupMenu::dismissAllActiveMenus();
    refresh();
}

void DeviceCombo::deviceChanged() { refresh(); }
