/*
 * Draws the control panel window against a fake USB driver, a temporary registry folder and
 * dialogs that nobody has to answer. The renderer plugs in the instruments a page calls for,
 * builds the window, applies the page's change (unplugging, opening settings or editing channels)
 * and finishes the animations by hand so that the image doesn't depend on timing. Nested scopes
 * set the teardown order: window, preferences, device detection, fake driver, and last the
 * temporary folder.
 */
#include "ControlPanelPages.h"

#include "control_panel/ChannelConfig.h"
#include "control_panel/DeviceTab.h"
#include "control_panel/DriverAccess.h"
#include "control_panel/LookAndFeelWrapperComponent.h"
#include "control_panel/MainContentComponent.h"
#include "control_panel/PanelDialogs.h"
#include "control_panel_fake/FakeUsbControl.h"
#include "gui_harness/RenderHarness.h"
#include "win32/Registry.h"

#include <filesystem>
#include <unistd.h>

namespace ControlPanelPages
{
namespace
{
// Replaces the default instrument name by one of at most 31 bytes. The array is cleared first, so
// nothing of the old name remains behind a shorter one.
FakeUsbControl::Instrument named (uint32_t productId, const char* productName, uint64_t uid, const char* name)
{
    auto i = FakeUsbControl::makeInstrument (productName, productId, uid);
    i.name = {};
    for (size_t n = 0; name[n] != 0 && n < 31; ++n)
        i.name[n] = uint8_t (name[n]);
    return i;
}

void finishAnimations (MainContentComponent& content)
{
    // Passing true moves the animated components to their final places instead of leaving them
    // halfway.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    content.changeListenerCallback (nullptr);
    auto& bandwidth = content.deviceTab->channelConfigTab->bandwidth;
    // Steps each animator by hand until it stops its own timer. The limit of 400 steps keeps one
    // that doesn't settle from hanging the tool.
    for (auto* animator : { &bandwidth.slider, &bandwidth.meter.inputAnimator, &bandwidth.meter.outputAnimator })
        for (int i = 0; i < 400 && animator->isTimerRunning(); ++i)
            animator->timerCallback();
}

// Working input and output masks and bit depth on the selected instrument.
void editChannels (MainContentComponent& content, int bits, int inputs, int outputs)
{
    // The tab holds a weak reference, so with no instrument selected there is nothing to edit.
    auto device = content.deviceTab->channelConfigTab->device.lock();
    if (device == nullptr)
        return;
    device->settings.setProperty (device->inputBitDepthId, bits, nullptr);
    device->settings.setProperty (device->outputBitDepthId, bits, nullptr);
    // The lowest bits are set, one for each channel: 6 inputs give 63, 9 give 511 and 0 gives an
    // empty mask.
    device->settings.setProperty (device->inputConfigId, (1 << inputs) - 1, nullptr);
    device->settings.setProperty (device->outputConfigId, (1 << outputs) - 1, nullptr);
    // Called directly so the tab takes in the new values now, not at a later turn of the message
    // loop.
    content.deviceTab->handleAsyncUpdate();
}
} // namespace

const std::vector<Page>& pages()
{
    static const std::vector<Page> p {
        { "ControlPanelDevices", 970, 624, "control panel: Korrim and Vessik MKII attached" },
        { "ControlPanelNone", 970, 624, "control panel: no instrument attached" },
        { "ControlPanelDisconnected", 970, 624, "control panel: the selected instrument unplugged" },
        { "ControlPanelSettings", 970, 624, "control panel: the settings page shown" },
        { "ControlPanelBandwidth1", 970, 624, "control panel: 6 inputs at 24 bits (state 1)" },
        { "ControlPanelBandwidth2", 970, 624, "control panel: 8 inputs and 1 output at 16 bits (state 2)" },
        { "ControlPanelBandwidth4", 970, 624, "control panel: 9 inputs at 16 bits (state 4)" },
    };
    return p;
}

const Page* find (const juce::String& name)
{
    for (const auto& p : pages())
        if (name == p.name)
            return &p;
    return nullptr;
}

juce::Image render (const Page& page, int width, int height, float scale)
{
    // The process id keeps runs at the same time apart; leftovers from an earlier process with the
    // same id are removed before use.
    const auto registryFolder = std::filesystem::temp_directory_path() / ("tl-cpanel-snapshot-" + std::to_string (::getpid()));
    std::filesystem::remove_all (registryFolder);
    std::filesystem::create_directories (registryFolder);
    win32::RegistryStore::shared().setFolder (registryFolder);
    win32::setRegistryElevated (true);
    control_panel::setDialogResponderForTesting ([] (const control_panel::DialogRequest&) {});

    juce::Image image;
    {
        FakeUsbControl fake;
        const juce::String name (page.name);
        uint32_t korrimId = 0;
        if (name != "ControlPanelNone")
        {
            // The unique id 0x1111 is also given to the window below, which is how this instrument
            // becomes the selected one.
            korrimId = fake.plug (named (8, "Zandorix Korrim", 0x1111, "Studio Korrim"));
            if (name == "ControlPanelDevices" || name == "ControlPanelSettings")
                fake.plug (named (14, "Zandorix Vessik MKII", 0x2222, "Live Vessik"));
        }
        ApplicationPreferences applicationPreferences ("Control Panel");
        applicationPreferences.getUserSettings().setValue ("zoom", 100);
        GlobalPreferences globalPreferences (true);
        {
            LookAndFeelWrapperComponent wrapper (0x1111, applicationPreferences, globalPreferences);
            auto& content = *wrapper.getContent();
            // Settles the window once before the change, so that the page's own transition starts
            // from a finished state.
            finishAnimations (content);
            if (name == "ControlPanelDisconnected")
            {
                fake.unplug (korrimId);
                // Sends the device change message and then the poll timer's message by hand, so
                // the loss is noticed without waiting for a real timer.
                win32::SendMessageA (getDeviceListenerWindow(), win32::WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
                win32::SendMessageA (getDeviceListenerWindow(), win32::WM_TIMER, kPollTimerId, 0);
            }
            else if (name == "ControlPanelSettings")
                content.settingsButton.setToggleState (true, juce::sendNotificationSync);
            else if (name == "ControlPanelBandwidth1")
                editChannels (content, 24, 6, 0);
            else if (name == "ControlPanelBandwidth2")
                editChannels (content, 16, 8, 1);
            else if (name == "ControlPanelBandwidth4")
                editChannels (content, 16, 9, 0);
            finishAnimations (content);
            wrapper.setSize (width, height);
            image = RenderHarness::snapshot (wrapper, width, height, scale);
        }
        // Detection stops after the window has gone but while the fake driver still exists.
        stopDeviceDetection();
    }
    control_panel::setDialogResponderForTesting ({});
    std::error_code ignored;
    // The error code overload doesn't throw, so a failed cleanup can't cost the finished image.
    std::filesystem::remove_all (registryFolder, ignored);
    return image;
}
} // namespace ControlPanelPages
