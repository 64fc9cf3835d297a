// The main window's content on the fake driver: zoom, layout, picker, settings page, device tab and
// channel page.
#include "PanelTestSupport.h"
#include "control_panel/AudioDeviceSetter.h"
#include "control_panel/ControlPanelSettingsComponent.h"
#include "win32/Registry.h"
#include "control_panel/DeviceCombo.h"
#include "control_panel/DeviceTab.h"
#include "control_panel/LookAndFeelWrapperComponent.h"
#include "control_panel/MainContentComponent.h"
#include "control_panel/PanelDialogs.h"
#include "gui_harness/RenderHarness.h"
#include "support/TemporaryHome.h"
#include "support/TestUtil.h"
#include "usbdriver/DispatchRequests.h"
#include "win32/Elevation.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <gtest/gtest.h>

namespace
{
// Builds a fixed 32-byte name. At most 31 bytes are copied into the zeroed array, so the last one
// stays zero and a longer text is cut.
std::array<uint8_t, 32> nameBytes (const char* text)
{
    std::array<uint8_t, 32> bytes {};
    std::memcpy (bytes.data(), text, std::min<size_t> (std::strlen (text), 31));
    return bytes;
}

// Works on its own copy of the instrument, so a call can wrap korrim() or vessik() directly inside
// plug().
FakeUsbControl::Instrument named (FakeUsbControl::Instrument i, const char* name)
{
    i.name = nameBytes (name);
    return i;
}

// A plain function, because the probe is installed by its address and removed by passing null.
bool adminRights() { return true; }

// Preferences files of this test alone.
struct Window : tltest::TemporaryHome, PanelTest
{
    ApplicationPreferences applicationPreferences { "Control Panel" };
    GlobalPreferences globalPreferences { true };
    std::vector<control_panel::DialogRequest> dialogs;

    // Dialog requests are collected in a list instead of being put on screen, where they would
    // wait for an answer.
    Window()
    {
        control_panel::setDialogResponderForTesting ([this] (const control_panel::DialogRequest& r) { dialogs.push_back (r); });
        applicationPreferences.getUserSettings().setValue ("zoom", 100);
    }
    ~Window() override
    {
        // The responder captured this fixture and is held outside it, so it must be removed before
        // the fixture goes. The admin probe is reset too, since a test may have replaced it.
        control_panel::setDialogResponderForTesting ({});
        win32::setAdminProbeForTesting (nullptr);
    }
    // Call this after plugging the instruments that should be present from the start. A uid of 0
    // asks for no particular device.
    std::unique_ptr<MainContentComponent> makeContent (uint64_t uid = 0)
    {
        auto content = std::make_unique<MainContentComponent> (uid, applicationPreferences, globalPreferences);
        content->setSize (970, 624);
        return content;
    }
    // Follows the pointers unchecked, so the content must have its device tab and manager.
    HardwareManagerIfc& hw (MainContentComponent& c) { return *c.deviceTab->manager.hardwareManager; }
};
} // namespace

TEST (MainContentLayout, RectanglesAt970x624AndSmallHeights)
{
    // The vertical parts meet without overlap: the footer takes the last 40 and starts at 584, the
    // separator sits in the 2 above it, and the tab fills 92 to 582. The picker is inset by 15 on
    // the left and 8 on the right, which leaves 947.
    const auto shown = MainContentComponent::layoutFor (970, 624, true);
    EXPECT_EQ (shown.header, juce::Rectangle<int> (0, 0, 970, 28));
    EXPECT_EQ (shown.footer, juce::Rectangle<int> (0, 584, 970, 40));
    EXPECT_EQ (shown.overlay, juce::Rectangle<int> (0, 32, 970, 552));
    EXPECT_EQ (shown.separator, juce::Rectangle<int> (0, 582, 970, 2));
    EXPECT_EQ (shown.caption, juce::Rectangle<int> (15, 36, 947, 24));
    EXPECT_EQ (shown.picker, juce::Rectangle<int> (15, 60, 947, 24));
    EXPECT_EQ (shown.tab, juce::Rectangle<int> (0, 92, 970, 490));
    EXPECT_EQ (shown.settingsButton, juce::Rectangle<int> (940, 2, 28, 28));
    EXPECT_EQ (shown.settings, juce::Rectangle<int> (0, 32, 970, 422));
    // When closed, the settings page is parked above the visible area, with its lower edge at 0.
    EXPECT_EQ (MainContentComponent::layoutFor (970, 624, false).settings, juce::Rectangle<int> (0, -624, 970, 624));

    // At a height of 20 the header is cut from 28 to 20 and the parts below it get no height,
    // never a negative one. The button keeps 2 free above and below, so 16 remain.
    const auto low = MainContentComponent::layoutFor (970, 20, false);
    EXPECT_EQ (low.header, juce::Rectangle<int> (0, 0, 970, 20));
    for (auto r : { low.footer, low.overlay, low.separator, low.tab })
        EXPECT_EQ (r.getHeight(), 0);
    EXPECT_EQ (low.settingsButton, juce::Rectangle<int> (940, 2, 28, 16));

    // At 60 the header's 28 are taken first, which leaves the footer 32 of its 40 and the parts
    // between them nothing.
    const auto sixty = MainContentComponent::layoutFor (970, 60, true);
    EXPECT_EQ (sixty.footer.getHeight(), 32);
    for (auto r : { sixty.overlay, sixty.separator, sixty.tab, sixty.settings })
        EXPECT_EQ (r.getHeight(), 0);
}

TEST_F (Window, ZoomSizesTheTopLevelAndIsStoredOnClose)
{
    // Sizes are rounded up: 80% of 624 is 499.2 and becomes 500, and 120% is 748.8 and becomes
    // 749. Zero and negative zooms count as 100.
    struct Case
    {
        int zoom, w, h;
    } cases[] = { { 100, 970, 624 }, { 80, 776, 500 }, { 120, 1164, 749 }, { 140, 1358, 874 }, { 0, 970, 624 }, { -5, 970, 624 } };
    auto wrapper = std::make_unique<LookAndFeelWrapperComponent> (0, applicationPreferences, globalPreferences);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.zoom);
        applicationPreferences.getUserSettings().setValue ("zoom", c.zoom);
        wrapper->applyZoom();
        EXPECT_EQ (wrapper->getWidth(), c.w);
        EXPECT_EQ (wrapper->getHeight(), c.h);
        EXPECT_EQ (wrapper->getContent()->getWidth(), 970);
        // The content is laid out in unscaled units, so the rounding can add one: 500 / 0.8 is
        // 625, while 749 / 1.2 stays at 624.
        EXPECT_GE (wrapper->getContent()->getHeight(), 624);
        EXPECT_LE (wrapper->getContent()->getHeight(), 625);
    }
    applicationPreferences.getUserSettings().setValue ("zoom", 120);
    wrapper->applyZoom();
    wrapper.reset();
    applicationPreferences.getUserSettings().setValue ("zoom", 0);
    EXPECT_EQ (LookAndFeelWrapperComponent::zoomedBounds (0), juce::Rectangle<int> (0, 0, 970, 624));
}

TEST_F (Window, ClosingStoresTheZoomInEffect)
{
    {
        // The inner block destroys the wrapper, which counts as closing it, before the preference
        // is read.
        LookAndFeelWrapperComponent wrapper (0, applicationPreferences, globalPreferences);
        applicationPreferences.getUserSettings().setValue ("zoom", 80);
        wrapper.applyZoom();
    }
    EXPECT_EQ (applicationPreferences.getUserSettings().getIntValue ("zoom"), 80);
}

TEST_F (Window, ScreenshotsAre6208x3994WithNumberedNames)
{
    // createTempFile only chooses an unused name; the folder itself has to be created.
    const auto folder = juce::File::createTempFile ("shots");
    folder.createDirectory();
    LookAndFeelWrapperComponent wrapper (0, applicationPreferences, globalPreferences);
    const auto first = wrapper.takeScreenshot (folder);
    // The first picture is already in the folder, so the second gets a number instead of replacing
    // it.
    const auto second = wrapper.takeScreenshot (folder);
    EXPECT_EQ (first.getFileName(), "TandemlinkControlPanel.png");
    EXPECT_EQ (second.getFileName(), "TandemlinkControlPanel(2).png");
    const auto image = juce::ImageFileFormat::loadFrom (first);
    // The picture is drawn at 6.4 times the normal size: 970 * 6.4 is 6208, and 624 * 6.4 is
    // 3993.6, rounded to 3994.
    EXPECT_EQ (image.getWidth(), 6208);
    EXPECT_EQ (image.getHeight(), 3994);
    // A false result means the key was not used and stays available to others. The cases are the
    // End key with too few or too many modifiers, and an unrelated function key.
    EXPECT_FALSE (wrapper.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (wrapper.keyPressed (
        juce::KeyPress (juce::KeyPress::endKey,
                        juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (wrapper.keyPressed (juce::KeyPress (juce::KeyPress::F6Key)));
    folder.deleteRecursively();
}

TEST_F (Window, FadedOutOverlayTakesNoClicks)
{
    auto content = makeContent();
    // The notification is synchronous, so the opening animation has been started when this
    // returns.
    content->settingsButton.setToggleState (true, juce::sendNotificationSync);
    content->changeListenerCallback (nullptr);
    // Passing true moves the components to their final positions at once, so the test waits for no
    // animation. The animator's change message would arrive later through the message loop, and
    // the callback is therefore called by hand.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    content->changeListenerCallback (nullptr);
    EXPECT_TRUE (content->overlay.isVisible());
    EXPECT_EQ (content->settingsPanel->getBounds(), juce::Rectangle<int> (0, 32, 970, 422));
    content->settingsButton.setToggleState (false, juce::sendNotificationSync);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    content->changeListenerCallback (nullptr);
    // Fading alone is not enough: an invisible component receives no mouse events, whereas one
    // that is merely transparent would still take the clicks meant for the page below.
    EXPECT_FALSE (content->overlay.isVisible());
    // The closed page rests 624 above its open position of 32.
    EXPECT_EQ (content->settingsPanel->getY(), 32 - 624);
}

TEST_F (Window, PickerRowsByModelThenNameAndTheEmptyRow)
{
    {
        // This content lives in its own block, so it is gone before any instrument is plugged in.
        auto content = makeContent();
        EXPECT_EQ (content->deviceCombo->entry.nameLabel.getText(), "No Tandemlink devices connected");
        EXPECT_FALSE (content->deviceCombo->menuButton.isVisible());
        EXPECT_FALSE (content->deviceCombo->renameButton.isVisible());
        // With no rows to offer, the call has to return without marking a menu as open.
        content->deviceCombo->showMenu();
        EXPECT_FALSE (content->deviceCombo->menuShown);
        EXPECT_TRUE (content->deviceTab->noDeviceLabel.getHeight() > 0);
        // An empty rectangle is how the tab puts its channel page away when there is no device.
        EXPECT_TRUE (content->deviceTab->channelConfigTab->getBounds().isEmpty());
    }
    // Plugged in the reverse of the expected order, so rows left in order of arrival would fail.
    fake.plug (named (vessik (0x22), "Zed"));
    fake.plug (named (korrim (0x11), "Beta"));
    fake.plug (named (korrim (0x12), "Alpha"));
    auto content = makeContent();
    auto& rows = content->deviceCombo->entries;
    ASSERT_EQ (rows.size(), 3u);
    // "Korrim" sorts before "Vessik"; the two Korrims by name.
    EXPECT_EQ (rows[0].name, "Alpha");
    EXPECT_EQ (rows[1].name, "Beta");
    EXPECT_EQ (rows[2].name, "Zed");
    EXPECT_TRUE (content->deviceCombo->menuButton.isVisible());
}

TEST_F (Window, PickerPreselectsTheCommandLineUid)
{
    // Two instruments of one model differ only in their UID, so the match cannot come from the
    // model or the name.
    fake.plug (korrim (0x11));
    fake.plug (korrim (0x12));
    auto content = makeContent (0x12);
    EXPECT_EQ (hw (*content).getSelectedDeviceUid(), 0x12u);
    EXPECT_EQ (content->deviceCombo->entry.data.uid, 0x12u);
    // A UID that is not connected must not be reported as selected; which device is chosen instead
    // is left open.
    auto other = makeContent (0x9999);
    EXPECT_NE (hw (*other).getSelectedDeviceUid(), 0x9999u);
}

TEST (DeviceNameInputFilter, AccentsStrippedAnd32ndCharacterRefused)
{
    // An accented letter is dropped whole and not reduced to its base letter. It takes two bytes
    // in UTF-8, so the input has to be decoded as such first.
    EXPECT_EQ (DeviceNameInputFilter::filter (0, juce::String::fromUTF8 ("Caf\xc3\xa9 K\xc3\xb6rrim")), "Caf Krrim");
    // The first argument is the length already in the field. 30 + 1 gives 31, the longest name
    // allowed, which with its terminator fills the 32 bytes of a device name.
    EXPECT_EQ (DeviceNameInputFilter::filter (30, "a"), "a");
    EXPECT_EQ (DeviceNameInputFilter::filter (31, "a"), "");
    // Input that would go past the limit is refused as a whole: 28 + 4 is 32, and the three
    // characters that would fit are not taken either.
    EXPECT_EQ (DeviceNameInputFilter::filter (28, "abcd"), "");
    EXPECT_EQ (DeviceNameInputFilter::filter (28, juce::String::fromUTF8 ("ab\xc3\xa9")), "ab");
}

TEST_F (Window, AsioDefaultHidesItsButtonAndMarksTheRow)
{
    // The probe is installed before the content is built, so the picker finds admin rights from
    // its first look.
    win32::setAdminProbeForTesting (&adminRights);
    fake.plug (korrim (0x11));
    auto content = makeContent();
    auto& combo = *content->deviceCombo;
    EXPECT_TRUE (combo.asioDefaultButton.isVisible());
    EXPECT_FALSE (combo.entry.data.isSystemAudioDevice);
    combo.buttonClicked (&combo.asioDefaultButton);
    // The 8 is the product number korrim() is built with; the default device is stored per
    // product.
    EXPECT_EQ (AudioDeviceSetter::readSystemAudioDeviceUID (8), 0x11u);
    EXPECT_FALSE (combo.asioDefaultButton.isVisible());
    // The row is marked on the picker's next timer run and not by the click itself, so that run is
    // made by hand.
    combo.timerCallback();
    EXPECT_TRUE (combo.entry.data.isSystemAudioDevice);
}

TEST_F (Window, PickerAndTabLeaveNoListenerOnTheDevices)
{
    fake.plug (korrim (0x11));
    DriverSettings settings;
    auto tab = std::make_unique<DeviceTab> (settings);
    // This shared pointer keeps the device alive after the tab is gone, so its listener count can
    // still be read.
    std::shared_ptr<TandemlinkDevice> device = tab->manager.hardwareManager->getDevice (0x11);
    ASSERT_NE (device, nullptr);
    // The tab's own listeners are the baseline, against which those added by the picker can be
    // told apart.
    const int withTab = device->getNumListeners();
    EXPECT_GT (withTab, 0);
    {
        DeviceCombo combo (tab->manager, 0);
        EXPECT_EQ (combo.entries.size(), 1u);
        EXPECT_GT (device->getNumListeners(), withTab);
    }
    // Back at the baseline: the picker took away what it added and nothing that belongs to the
    // tab.
    EXPECT_EQ (device->getNumListeners(), withTab);
    tab.reset();
    EXPECT_EQ (device->getNumListeners(), 0);
    device->sendDeviceChanged(); // neither the picker nor the tab may be called now
}

TEST_F (Window, SettingsPageStoresPreferences)
{
    fake.plug (korrim (0x11));
    auto content = makeContent();
    auto& page = *content->settingsPanel;
    // The id is the buffer size itself, while the text carries the asterisks that refer to the
    // page's help note.
    page.pluginBufferSelector.setSelectedId (32, juce::sendNotificationSync);
    EXPECT_EQ (page.pluginBufferSelector.getText(), "32**");
    EXPECT_EQ (globalPreferences.getTandemlinkBufferSize(), 32);

    // The slider is moved silently and the end of the drag is then reported, since that is when
    // the margin is stored.
    page.safetyMarginSlider.slider->setValue (170, juce::dontSendNotification);
    page.sliderDragEnded (page.safetyMarginSlider.slider.get());
    EXPECT_EQ (globalPreferences.getTandemlinkBufferSafetyMargin(), 170);
    // The button follows the stored preference and not the slider. It is enabled at 170 and
    // disabled once the default of 100 is back.
    page.onPreferencesChanged();
    EXPECT_TRUE (page.safetyMarginResetButton.isEnabled());
    page.buttonClicked (&page.safetyMarginResetButton);
    EXPECT_EQ (globalPreferences.getTandemlinkBufferSafetyMargin(), 100);
    page.onPreferencesChanged();
    EXPECT_FALSE (page.safetyMarginResetButton.isEnabled());
}

TEST_F (Window, SettingsPageLatenciesAndDriverSelectors)
{
    {
        // With no instrument connected the driver selectors are disabled, but the latency text is
        // still shown.
        auto content = makeContent();
        auto& page = *content->settingsPanel;
        EXPECT_FALSE (page.performanceModeSelector.isEnabled());
        EXPECT_FALSE (page.soundCardBufferSelector.isEnabled());
        EXPECT_TRUE (page.inputLatencyLabel.getText().startsWith ("Expected input latency: "));
    }
    auto instrument = korrim (0x11);
    instrument.buffer[0] = 256;
    instrument.performance[0] = 1;
    instrument.performance[1] = 2;
    fake.plug (instrument);
    auto content = makeContent();
    auto& page = *content->settingsPanel;
    EXPECT_TRUE (page.performanceModeSelector.isEnabled());
    auto& ds = *content->driverSettings;
    // The values are set straight on the settings' properties, with no undo manager, and the
    // labels are refreshed by hand. 256 with length 1 and count 2 gives 544 and 480 samples, hence
    // 11.3ms and 10.0ms.
    ds.settings.setProperty (ds.preferredBufferSizeId, 256, nullptr);
    ds.settings.setProperty (ds.usbBufferLengthId, 1, nullptr);
    ds.settings.setProperty (ds.usbBufferCountId, 2, nullptr);
    page.updateLatencies();
    EXPECT_EQ (page.inputLatencyLabel.getText(), "Expected input latency: 11.3ms");
    EXPECT_EQ (page.outputLatencyLabel.getText(), "Expected output latency: 10.0ms");
    // Changing all three values shows that the labels are computed anew: 848 and 912 samples give
    // 17.7ms and 19.0ms.
    ds.settings.setProperty (ds.preferredBufferSizeId, 512, nullptr);
    ds.settings.setProperty (ds.usbBufferLengthId, 2, nullptr);
    ds.settings.setProperty (ds.usbBufferCountId, 3, nullptr);
    page.updateLatencies();
    EXPECT_EQ (page.inputLatencyLabel.getText(), "Expected input latency: 17.7ms");
    EXPECT_EQ (page.outputLatencyLabel.getText(), "Expected output latency: 19.0ms");
}

// A refused write shows its error in place of the latencies; a stored one takes it away.
TEST_F (Window, SettingsPageShowsARefusedDriverWrite)
{
    auto content = makeContent(); // no instrument: the registry takes the driver settings
    auto& page = *content->settingsPanel;
    auto& ds = *content->driverSettings;
    // A known starting value is needed, or the later check that it stayed at 256 would prove
    // nothing.
    ASSERT_EQ (ds.getPreferredBufferSize(), 256);
    win32::setRegistryElevated (false);
    // The selection is made silently and the handler called directly, so that the write is tried
    // while elevation is off. A queued notification could arrive after it has been restored.
    page.soundCardBufferSelector.setSelectedId (512, juce::dontSendNotification);
    page.comboBoxChanged (&page.soundCardBufferSelector);
    // Restored before the checks, because the registry's elevation is shared and the second write
    // below needs it.
    win32::setRegistryElevated (true);
    EXPECT_EQ (ds.getPreferredBufferSize(), 256);
    EXPECT_EQ (page.driverSettingsError.getText(), ds.getLastError());
    EXPECT_FALSE (page.driverSettingsError.getText().isEmpty());
    EXPECT_FALSE (page.inputLatencyLabel.isVisible());
    // The error takes the space of both latency labels together, so nothing else on the page has
    // to move.
    EXPECT_EQ (page.driverSettingsError.getBounds(), page.inputLatencyLabel.getBounds().getUnion (page.outputLatencyLabel.getBounds()));
    // A size other than the current one makes this a real write, whose success has to clear the
    // error.
    page.soundCardBufferSelector.setSelectedId (128, juce::dontSendNotification);
    page.comboBoxChanged (&page.soundCardBufferSelector);
    EXPECT_EQ (ds.getPreferredBufferSize(), 128);
    EXPECT_TRUE (page.driverSettingsError.getText().isEmpty());
    EXPECT_TRUE (page.inputLatencyLabel.isVisible());
}

TEST_F (Window, BuildingTheSettingsPageWritesNothing)
{
    // A stored size in the driver's range, listed or not, reaches no instrument; one out of range is
    // replaced once by the default.
    struct Case
    {
        // kept is the size the settings must report afterwards, dispatches the number of size
        // changes sent to the instrument. 1024 and 4096 are not offered by the selector but are
        // still kept; 8192 and 0 become 256 with one dispatch.
        int stored, kept, dispatches;
    } cases[] = { { 32, 32, 0 }, { 128, 128, 0 }, { 1024, 1024, 0 }, { 4096, 4096, 0 }, { 8192, 256, 1 }, { 0, 256, 1 } };
    const auto instance = fake.plug (korrim (0x11));
    // Collects the sizes sent to the instrument and passes over other requests. The payload is raw
    // bytes, so its length is checked before the first four are copied into an integer.
    const auto bufferSizesSent = [&]
    {
        std::vector<uint32_t> sizes;
        for (const auto& [code, payload] : fake.instrument (instance)->dispatched)
            if (code == EPT_SetBufferSizeSettings && payload.size() >= sizeof (uint32_t))
            {
                uint32_t size = 0;
                std::memcpy (&size, payload.data(), sizeof size);
                sizes.push_back (size);
            }
        return sizes;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        DriverSettings settings;
        // The stored size is in place before the tab and the page are built, as it would be at
        // program start.
        settings.settings.setProperty (settings.preferredBufferSizeId, c.stored, nullptr);
        auto tab = std::make_unique<DeviceTab> (settings);
        // Cleared after the tab is built, so only what the page sends is counted.
        fake.instrument (instance)->dispatched.clear();
        {
            ControlPanelSettingsComponent page (globalPreferences, settings, tab->manager);
            // Combo boxes report changes through the message queue, so the queue is emptied before
            // the result is read.
            ASSERT_TRUE (tltest::deliverPostedMessages());
            page.comboBoxChanged (&page.soundCardBufferSelector); // the notification the selection queued
            EXPECT_EQ (settings.getPreferredBufferSize(), c.kept);
        }
        const auto sent = bufferSizesSent();
        EXPECT_EQ ((int) sent.size(), c.dispatches);
        // Whatever was sent must equal the size that was kept, or the instrument and the settings
        // would disagree.
        for (auto size : sent)
            EXPECT_EQ ((int) size, c.kept);
    }
}

TEST_F (Window, ClearingLogsTruncatesWhatItCannotDeleteAndNamesWhatItCannotOpen)
{
    fake.plug (korrim (0x11));
    DriverSettings settings;
    DeviceTab tab (settings);
    ControlPanelSettingsComponent page (globalPreferences, settings, tab.manager);
    // The page is redirected to a folder of its own, so the user's real logs are left alone.
    page.logFolder = juce::File::createTempFile ("logs");
    page.logFolder.createDirectory();
    page.logFolder.getChildFile ("a.log").replaceWithText ("x");
    page.logFolder.getChildFile ("b.log").replaceWithText ("y");
    EXPECT_TRUE (page.clearLogFiles().isEmpty());
    EXPECT_FALSE (page.logFolder.getChildFile ("a.log").exists());
    // A folder that refuses deletes: files are truncated instead; unreadable ones are named.
    page.logFolder.getChildFile ("c.log").replaceWithText ("keep me");
    page.logFolder.getChildFile ("d.log").replaceWithText ("locked");
    // This file refuses to be opened for writing, so it can be neither deleted nor truncated once
    // the folder is locked as well.
    page.logFolder.getChildFile ("d.log").setReadOnly (true);
    // On POSIX systems deleting needs write permission on the folder and not on the file, so c.log
    // can still be emptied although it cannot be removed.
    page.logFolder.setReadOnly (true);
    const auto failed = page.clearLogFiles();
    // Made writable again before the checks, so that a failed one does not hinder the clean-up.
    page.logFolder.setReadOnly (false);
    EXPECT_EQ (page.logFolder.getChildFile ("c.log").getSize(), 0);
    if (::geteuid() != 0) // root opens read-only files all the same
    {
        EXPECT_EQ (failed, juce::StringArray ("d.log"));
    }
    // Both locks have to be gone before the folder and its files are removed.
    page.logFolder.getChildFile ("d.log").setReadOnly (false);
    page.logFolder.deleteRecursively();
}

TEST_F (Window, DeviceTabFollowsUnplugAndClosedDevices)
{
    const uint32_t id = fake.plug (korrim (0x11));
    auto content = makeContent();
    auto& tab = *content->deviceTab;
    EXPECT_FALSE (tab.disconnectedLabel.isVisible());
    EXPECT_FALSE (tab.channelConfigTab->getBounds().isEmpty());
    EXPECT_TRUE (tab.noDeviceLabel.getBounds().isEmpty());
    // Unplugging changes only the fake. The panel learns of it from the change message and the
    // timer tick that follow, in that order.
    fake.unplug (id);
    deviceChange (DBT_DEVNODES_CHANGED);
    tick();
    // The hardware manager drops an unplugged instrument: the picture and the hint take over.
    EXPECT_TRUE (hw (*content).getDeviceUids().isEmpty());
    // The tab is 970 by 490, so the hint fills its last 100 rows from 390 on. The picture is inset
    // by 100 at the sides and 40 above and below, which gives 770 by 410.
    EXPECT_EQ (tab.noDeviceLabel.getBounds(), juce::Rectangle<int> (0, 390, 970, 100));
    EXPECT_EQ (tab.illustration->getBounds(), juce::Rectangle<int> (100, 40, 770, 410));
    EXPECT_TRUE (tab.channelConfigTab->getBounds().isEmpty());
    EXPECT_EQ (content->deviceCombo->entry.nameLabel.getText(), "No Tandemlink devices connected");
}

TEST_F (Window, ChannelPageBitDepthsMasksAndMeters)
{
    auto instrument = korrim (0x11);
    instrument.config[2] = 32;
    fake.plug (instrument);
    auto content = makeContent();
    auto& page = *content->deviceTab->channelConfigTab;
    // The title is dereferenced next, so a null pointer has to end the test here.
    ASSERT_NE (page.inputList.title, nullptr);
    EXPECT_EQ (page.inputList.title->detailLabel.getText(), "(24 Bit)");
    ASSERT_NE (page.inputList.bitRate, nullptr);
    EXPECT_TRUE (page.bandwidth.isVisible());
    EXPECT_TRUE (page.separator.isVisible());

    // The page holds the device weakly; the lock keeps it alive while its settings are changed
    // below.
    auto device = page.device.lock();
    ASSERT_NE (device, nullptr);
    // Eight set bits mean that eight inputs are active, one bit for each strip. The property is
    // changed directly, so the list has to be refreshed by hand.
    device->settings.setProperty (device->inputConfigId, 0xff, nullptr);
    page.inputList.refresh();
    ASSERT_GT (page.inputList.strips.size(), 3u);
    auto& button = page.inputList.strips[3]->activeButton->button;
    ASSERT_TRUE (button.getToggleState());
    button.setToggleState (false, juce::sendNotificationSync);
    // Switching off the strip at index 3 clears bit 3, which is worth 8: 0xff - 0x08 is 0xf7.
    EXPECT_EQ (device->getInputConfig(), 0xf7);

    auto& strip = *page.inputList.strips[0];
    strip.meter.setBounds (0, 0, 6, 300);
    // The meter shows decibels over a range of 60: 0.1 is -20 dB, and (60 - 20) / 60 is two
    // thirds. 0.001 is -60 dB, the bottom, and silence has no finite decibel value and must also
    // give 0.
    struct Level
    {
        float linear, expected;
    } levels[] = { { 1.0f, 1.0f }, { 0.1f, 2.0f / 3.0f }, { 0.001f, 0.0f }, { 0.0f, 0.0f } };
    for (auto l : levels)
    {
        strip.setLevel (l.linear);
        EXPECT_NEAR (strip.meter.level, l.expected, 1e-4f) << l.linear;
    }
}

TEST_F (Window, FixedModelsShowNoChoices)
{
    fake.plug (faltrum (0x33));
    auto content = makeContent();
    auto& page = *content->deviceTab->channelConfigTab;
    // For a model without choices the selector is not created at all, so code that uses bitRate or
    // an activeButton has to allow for null.
    EXPECT_EQ (page.inputList.bitRate, nullptr);
    EXPECT_FALSE (page.bandwidth.isVisible());
    EXPECT_FALSE (page.separator.isVisible());
    for (auto& s : page.inputList.strips)
        EXPECT_EQ (s->activeButton, nullptr);
    ASSERT_NE (page.inputList.title, nullptr);
    // The hint about the buttons must go along with the buttons.
    EXPECT_FALSE (page.inputList.title->titleLabel.getTooltip().contains ("Use buttons"));
}

TEST_F (Window, FooterZoomSelectorAndLogoArea)
{
    // 90 is not among the selector's 80, 100 and 120.
    applicationPreferences.getUserSettings().setValue ("zoom", 90);
    {
        HelpArea footer (applicationPreferences);
        // A stored zoom the selector does not list shows no item and stays stored: the selector is
        // set without a change notice, so nothing writes its empty selection back.
        ASSERT_TRUE (tltest::deliverPostedMessages());
        EXPECT_EQ (footer.zoomSelector.getSelectedId(), 0);
        EXPECT_EQ (footer.zoomSelector.getText(), "");
        EXPECT_EQ (applicationPreferences.getUserSettings().getIntValue ("zoom"), 90);
        // A choice made with a notification is stored at once, unlike the silent selection made on
        // construction.
        footer.zoomSelector.setSelectedId (120, juce::sendNotificationSync);
        EXPECT_EQ (applicationPreferences.getUserSettings().getIntValue ("zoom"), 120);
        footer.setSize (970, 40);
        // Placed from the right with gaps of 16: the logo ends at 954 of 970, and the selector
        // ends at 814 where the logo starts at 830.
        EXPECT_EQ (footer.zoomSelector.getBounds(), juce::Rectangle<int> (734, 7, 80, 24));
        EXPECT_EQ (footer.logo->getBounds(), juce::Rectangle<int> (830, 0, 124, 38));
        EXPECT_TRUE (footer.logo->hasLogo());
        EXPECT_TRUE (footer.logo->getSite().isEmpty()) << "the footer's own active area opens the link";
        EXPECT_EQ (footer.logoLink.toString (false), zandorix::ZandorixImageLogoComponent::websiteUrl);
        EXPECT_TRUE (footer.logo->getTooltip().endsWith (". Click logo to open the Zandorix website."));
    }
    // The active area leaves out 12 rows at the top and at the bottom. For a height of 38 it runs
    // from 12 to 25, and for a height of 24 nothing is left. Across, it runs from 0 to 123 for a
    // width of 124.
    struct Case
    {
        int x, y, w, h;
        bool on;
    } cases[] = { { 0, 12, 124, 38, true },   { 123, 25, 124, 38, true }, { 124, 20, 124, 38, false }, { 10, 11, 124, 38, false },
                  { 10, 26, 124, 38, false }, { -1, 20, 124, 38, false }, { 10, 12, 124, 24, false } };
    for (const auto& c : cases)
        EXPECT_EQ (HelpArea::isOnLogoLink ({ c.x, c.y }, c.w, c.h), c.on) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
}

namespace
{
// The window as the wrapper draws it at zoom 100, against its golden picture; pages that differ from
// another in a few labels and strips only allow fewer differing pixels.
void expectGolden (LookAndFeelWrapperComponent& wrapper, const char* name, float maxDifferingFraction = 0.01f)
{
    auto& content = *wrapper.getContent();
    // The picture must show a settled state, so running animations are taken to their end and the
    // content is told about it.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    content.changeListenerCallback (nullptr);
    auto& bandwidth = content.deviceTab->channelConfigTab->bandwidth;
    // The bandwidth display moves by timers of its own. They are stepped by hand until they stop,
    // with a limit of 400 so that one that never settles cannot hang the test.
    for (auto* animator : { &bandwidth.slider, &bandwidth.meter.inputAnimator, &bandwidth.meter.outputAnimator })
        for (int i = 0; i < 400 && animator->isTimerRunning(); ++i)
            animator->timerCallback();
    // At a scale of 1 the picture has 605280 pixels, so the default fraction of 0.01 lets about
    // 6050 of them differ.
    const auto image = RenderHarness::snapshot (wrapper, 970, 624, 1.0f);
    const auto out = juce::File (TL_CONTROL_PANEL_OUT_DIR);
    out.createDirectory();
    // The comparison is given a file name for a difference picture in the output folder, kept
    // apart from the golden pictures.
    const auto result =
        RenderHarness::compareWithGolden (image, juce::File (TL_CONTROL_PANEL_GOLDEN_DIR).getChildFile (juce::String (name) + ".png"),
                                          out.getChildFile (juce::String (name) + "-diff.png"), 24, maxDifferingFraction);
    EXPECT_TRUE (result.matches) << name << ": " << result.message;
}
} // namespace

TEST_F (Window, GoldenPages)
{
    {
        // The wrapper of the empty page is destroyed before the instrument is plugged in, so it
        // cannot react to it.
        LookAndFeelWrapperComponent wrapper (0, applicationPreferences, globalPreferences);
        expectGolden (wrapper, "none");
    }
    fake.plug (named (korrim (0x11), "Studio Korrim"));
    LookAndFeelWrapperComponent wrapper (0x11, applicationPreferences, globalPreferences);
    expectGolden (wrapper, "korrim");
    auto& content = *wrapper.getContent();
    auto device = content.deviceTab->channelConfigTab->device.lock();
    ASSERT_NE (device, nullptr);
    device->settings.setProperty (device->inputConfigId, 0x1ff, nullptr); // 9 inputs at 16 bits: over the limit
    device->settings.setProperty (device->inputBitDepthId, 16, nullptr);
    // Runs the tab's pending update directly instead of waiting for the message loop, so the
    // picture shows the new settings.
    content.deviceTab->handleAsyncUpdate();
    expectGolden (wrapper, "bandwidth4");
    // Starts the opening of the settings page; expectGolden then takes it to its end.
    content.settingsButton.setToggleState (true, juce::sendNotificationSync);
    expectGolden (wrapper, "settings");
}

// The pages the snapshot tool shows besides those above: two more bandwidth states and the picked
// instrument unplugged.
TEST_F (Window, GoldenBandwidthStatesAndUnpluggedPage)
{
    const uint32_t id = fake.plug (named (korrim (0x11), "Studio Korrim"));
    LookAndFeelWrapperComponent wrapper (0x11, applicationPreferences, globalPreferences);
    auto& content = *wrapper.getContent();
    // inputs and outputs are numbers of channels, turned into masks below by setting that many low
    // bits: 6 gives 0x3f, 8 gives 0xff and 0 gives no channel at all.
    const struct
    {
        const char* golden;
        int bits, inputs, outputs;
    } states[] = { { "bandwidth1", 24, 6, 0 }, { "bandwidth2", 16, 8, 1 } };
    for (const auto& s : states)
    {
        // Locked anew in each pass and released at its end, so the test itself keeps no hold on
        // the device when it is unplugged.
        auto device = content.deviceTab->channelConfigTab->device.lock();
        ASSERT_NE (device, nullptr);
        device->settings.setProperty (device->inputBitDepthId, s.bits, nullptr);
        device->settings.setProperty (device->outputBitDepthId, s.bits, nullptr);
        device->settings.setProperty (device->inputConfigId, (1 << s.inputs) - 1, nullptr);
        device->settings.setProperty (device->outputConfigId, (1 << s.outputs) - 1, nullptr);
        content.deviceTab->handleAsyncUpdate();
        // These pages differ in small details only, so the limit is ten times stricter, about 605
        // pixels; with the default, one state could pass for the other.
        expectGolden (wrapper, s.golden, 0.001f);
    }
    fake.unplug (id);
    deviceChange (DBT_DEVNODES_CHANGED);
    tick();
    expectGolden (wrapper, "disconnected");
}

// The settings page's buffer choices (text and id), the performance modes and the margin's range.
TEST_F (Window, SettingsPageSelectorItemsAndMarginRange)
{
    fake.plug (korrim (0x11));
    auto content = makeContent();
    auto& page = *content->settingsPanel;
    // Lists the items in display order as text and id, so that one comparison covers the number,
    // the order, the wording and the ids.
    auto items = [] (const juce::ComboBox& box)
    {
        std::vector<std::pair<juce::String, int>> out;
        for (int i = 0; i < box.getNumItems(); ++i)
            out.push_back ({ box.getItemText (i), box.getItemId (i) });
        return out;
    };
    using Items = std::vector<std::pair<juce::String, int>>;
    // Only the plugin buffer offers 32, and its text differs from its id by the asterisks.
    EXPECT_EQ (items (page.pluginBufferSelector), (Items { { "32**", 32 }, { "64", 64 }, { "128", 128 }, { "256", 256 }, { "512", 512 } }));
    EXPECT_EQ (items (page.soundCardBufferSelector), (Items { { "64", 64 }, { "128", 128 }, { "256", 256 }, { "512", 512 } }));
    // Ids start at 1 because a combo box reserves 0 for no selection.
    EXPECT_EQ (
        items (page.performanceModeSelector),
        (Items { { "Highest speed", 1 }, { "High speed", 2 }, { "Rapid", 3 }, { "Fast", 4 }, { "Normal", 5 }, { "Relaxed normal", 6 } }));
    auto& slider = *page.safetyMarginSlider.slider;
    // The range has 15 steps from 30 to 170. The default of 100 lies exactly on one, so resetting
    // needs no rounding.
    EXPECT_EQ (slider.getMinimum(), 30.0);
    EXPECT_EQ (slider.getMaximum(), 170.0);
    EXPECT_EQ (slider.getInterval(), 10.0);
}
