/*
 * Shows a drop-down for pairing the plugin with a device, with extra entries to toggle
 * auto-selection and to unpair. rebuild() fills the menu from the device list and the plugin
 * state, and runs again whenever either reports a change. comboBoxChanged() takes the chosen id,
 * writes the result to the state and the device client, and then calls rebuild(), so the menu is
 * derived from the state and not edited in place. itemMap links menu ids to device uids and is
 * valid only until the next rebuild.
 */
#include "gui_shared/YetAnotherDeviceSelector.h"

#include "gui_machine/HouseFonts.h"
#include "plugin_base/CommonAudioProcessor.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>

namespace
{
juce::Font pointFont (const char* typefaceName, float pointHeight)
{
    // withPointHeight() replaces the height given to the constructor, so the size ends up in
    // points.
    return juce::Font (typefaceName, pointHeight, juce::Font::plain).withPointHeight (pointHeight);
}

bool autoSelectOn (CommonAudioProcessor& p) { return p.getPluginState().getBool (StateIds::AutoSelectDeviceEnabled, true); }

// The uid is kept as a signed 64-bit value and cast back here, which preserves its bits even when
// the top one is set. 0 means that nothing is paired.
uint64_t pairedUid (CommonAudioProcessor& p) { return (uint64_t) p.getPluginState().getInt64 (StateIds::SelectedDeviceUID, 0); }
} // namespace

YetAnotherDeviceSelector::AutoSelectOption::AutoSelectOption (CommonAudioProcessor& p)
    : juce::PopupMenu::CustomComponent (true), processor (p)
{
}

void YetAnotherDeviceSelector::AutoSelectOption::getIdealSize (int& width, int& height)
{
    width = 120;
    height = 18;
}

void YetAnotherDeviceSelector::AutoSelectOption::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (isItemHighlighted())
        g.fillAll (juce::Colour (0xff646464));
    // Read from the state at each paint, so the box shows the current setting without keeping a
    // copy.
    const bool on = autoSelectOn (processor);
    g.setColour (on ? juce::Colour (0xfff0f0f0) : juce::Colour (0xffa0a0a0));
    // In the ideal size of 120 by 18 the box is 14 by 14 at (2, 2), and the text starts at x 22
    // with 94 pixels of width.
    const int boxSide = juce::jmin (w, 18);
    const juce::Rectangle<int> box (2, 2, juce::jmax (0, boxSide - 4), juce::jmax (0, h - 4));
    g.drawRect (box, 1);
    if (on)
    {
        g.setFont (getFontAwesome (9.0f));
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0xf00c), box, juce::Justification::centred, false);
        g.setFont (pointFont ("Grotesk Text 75", 10.0f));
    }
    else
    {
        g.setFont (pointFont ("Grotesk Text 55", 10.0f));
    }
    g.drawText ("Auto-Select", boxSide + 4, 0, juce::jmax (0, w - boxSide - 8), h, juce::Justification::centredLeft, true);
}

YetAnotherDeviceSelector::UnpairOption::UnpairOption() : juce::PopupMenu::CustomComponent (true) {}

void YetAnotherDeviceSelector::UnpairOption::getIdealSize (int& width, int& height)
{
    width = 120;
    height = 18;
}

void YetAnotherDeviceSelector::UnpairOption::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colour (0xff646464));
    g.setColour (juce::Colour (0xffa0a0a0));
    g.setFont (pointFont ("Grotesk Text 55", 10.0f));
    g.drawText ("Unpair", 4, 0, juce::jmax (0, getWidth() - 8), getHeight(), juce::Justification::centredLeft, true);
}

// ---------------------------------------------------------------------------------------------

YetAnotherDeviceSelector::YetAnotherDeviceSelector (CommonAudioProcessor& p)
    : processor (p), deviceList (p.getDeviceClient().getDeviceList())
{
    addAndMakeVisible (combo);
    combo.addListener (this);
    // The menu is filled before the listeners are registered, so it is complete by the time the
    // first change arrives.
    rebuild();
    processor.getPluginState().addChangeListener (this);
    if (deviceList != nullptr)
        deviceList->addChangeListener (this);
}

YetAnotherDeviceSelector::~YetAnotherDeviceSelector()
{
    // Detaches from everything the constructor registered with, so no later change calls into a
    // destroyed component.
    processor.getPluginState().removeChangeListener (this);
    if (deviceList != nullptr)
        deviceList->removeChangeListener (this);
    combo.removeListener (this);
}

void YetAnotherDeviceSelector::sourceUpdated (SafeChangeBroadcaster&) { rebuild(); }

void YetAnotherDeviceSelector::resized() { combo.setBounds (getLocalBounds()); }

// Builds the whole menu again. Devices get ids from 1 upwards in list order, and a paired device
// that is absent from the list gets the id after the last one: with two devices listed, it is 3.
void YetAnotherDeviceSelector::rebuild()
{
    const auto uids = deviceList != nullptr ? deviceList->getDeviceUids() : std::vector<uint64_t>();
    const uint64_t paired = pairedUid (processor);

    // Cleared without notification, since this runs inside comboBoxChanged() as well. itemMap is
    // emptied along with the menu because the ids are handed out afresh.
    combo.clear (juce::dontSendNotification);
    itemMap.clear();
    auto* menu = combo.getRootMenu();

    juce::PopupMenu::Item autoItem;
    autoItem.itemID = autoSelectId;
    // The item holds its component through a reference-counted pointer, so there is no delete for
    // this new.
    autoItem.customComponent = new AutoSelectOption (processor);
    menu->addItem (autoItem);
    if (paired != 0)
    {
        juce::PopupMenu::Item unpair;
        unpair.itemID = unpairId;
        unpair.customComponent = new UnpairOption();
        menu->addItem (unpair);
    }
    if (paired != 0 || !uids.empty())
        menu->addSeparator();

    int id = 1;
    for (const auto uid : uids)
    {
        itemMap[id] = uid;
        // deviceList cannot be null here: without it uids is empty and the loop body does not run.
        const auto name = deviceList->getDeviceName (uid);
        const juce::String text = name.has_value() && !name->empty() ? juce::String (*name) : juce::String ("UNKNOWN NAME");
        // A device can be picked only while no audio client uses it and nothing is paired. To
        // change devices the user therefore unpairs first; until then the paired entry is ticked
        // but disabled like the rest.
        const bool enabled = deviceList->getNumberOfAudioClients (uid) == 0 && paired == 0;
        menu->addItem (id, text, enabled, uid == paired);
        if (uid == paired)
            combo.setSelectedId (id, juce::dontSendNotification);
        ++id;
    }

    if (paired != 0 && std::find (uids.begin(), uids.end(), paired) == uids.end())
    {
        // The paired instrument is unplugged: it stays in the list under the name stored for it.
        const int extra = (int) uids.size() + 1;
        itemMap[extra] = paired;
        menu->addItem (extra, processor.getPluginState().getSelectedDeviceName(), false, true);
        combo.setSelectedId (extra, juce::dontSendNotification);
    }

    // The text matches no item, so the combo's selected id becomes 0. The asynchronous
    // notification then reaches comboBoxChanged(), which returns early for ids below 1; without
    // that check each rebuild would cause another one.
    if (paired == 0)
        combo.setText (autoSelectOn (processor) ? "No device selected!" : "Please select device!", juce::sendNotificationAsync);
}

void YetAnotherDeviceSelector::comboBoxChanged (juce::ComboBox*)
{
    const int id = combo.getSelectedId();
    TL_LOG_INFO ("Selected id is {}", id);
    if (id < 1)
        return;

    auto& state = processor.getPluginState();
    auto& client = processor.getDeviceClient();
    if (id == autoSelectId)
    {
        state.setBool (StateIds::AutoSelectDeviceEnabled, !autoSelectOn (processor));
    }
    else if (id == unpairId)
    {
        if (autoSelectOn (processor))
        {
            // Both the stored uid and the client's uid are 0 before autoSelectDevice() runs, so it
            // starts with no pairing in place.
            state.setInt64 (StateIds::SelectedDeviceUID, 0);
            client.setSelectedDeviceUID (0);
            processor.autoSelectDevice();
        }
        else
        {
            client.setSelectedDeviceUID (0);
            state.setInt64 (StateIds::SelectedDeviceUID, 0);
            state.setSelectedDeviceName ({});
        }
    }
    else if (const auto found = itemMap.find (id); found == itemMap.end())
    {
        TL_LOG_ERROR ("Could not find device uid for selected id {}", id);
    }
    else
    {
        // Copied out of the map before the state is touched: rebuild() clears itemMap, and found
        // would dangle if a state change triggered it.
        const uint64_t uid = found->second;
        TL_LOG_DEBUG ("Found device uid {:x}", uid);
        if (client.getSelectedDeviceUID() != uid)
        {
            // The name goes with the uid, so an unplugged paired device keeps showing it.
            if (deviceList != nullptr)
                if (const auto name = deviceList->getDeviceName (uid); name.has_value() && !name->empty())
                    state.setSelectedDeviceName (*name);
            state.setInt64 (StateIds::SelectedDeviceUID, (juce::int64) uid);
            client.setSelectedDeviceUID (uid);
        }
    }

    // Also needed when nothing was paired: the click has selected an item such as the auto-select
    // entry, and the rebuild puts the right text or device back.
    rebuild();
    repaint();
}
