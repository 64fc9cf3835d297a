// The main window, the main content's texts and colours, and the settings page's texts, styles and
// rows, on the fake driver.
#include "PanelTestSupport.h"
#include "control_panel/ControlPanelSettingsComponent.h"
#include "control_panel/DeviceCombo.h"
#include "control_panel/DeviceTab.h"
#include "control_panel/LookAndFeelWrapperComponent.h"
#include "control_panel/MainContentComponent.h"
#include "control_panel/TandemlinkControlPanelApplication.h"
#include "gui_harness/RenderHarness.h"
#include "gui_machine/HouseFonts.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// Preferences files of this test alone.
struct Panel : tltest::TemporaryHome, PanelTest
{
    // Bases are constructed before members and destroyed after them, so the temporary home is in
    // place for the whole life of both preference objects.
    ApplicationPreferences applicationPreferences { "Control Panel" };
    GlobalPreferences globalPreferences { true };

    // Fixes the zoom before a test builds any component.
    Panel() { applicationPreferences.getUserSettings().setValue ("zoom", 100); }
};

using Rect = juce::Rectangle<int>;
} // namespace

TEST_F (Panel, MainWindowTitleColourButtonsAndContent)
{
    // The argument string has the form the program gets on its command line. The digits after /i
    // are hexadecimal, so the UID expected further down is 0x1234 and not decimal 1234.
    TandemlinkControlPanelApplication::MainWindow window (" /w0 /i0000000000001234", applicationPreferences, globalPreferences);
    EXPECT_EQ (window.getName(), "Zandorix TandemlinkControlPanel");
    EXPECT_EQ (window.getBackgroundColour().getARGB(), 0xffd3d3d3u);
    // Each mask picks one bit of the style flags: minimise and close must be set, maximise and
    // resizable must be clear.
    const int flags = window.getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_EQ (flags & juce::ComponentPeer::windowIsResizable, 0);
    EXPECT_FALSE (window.isResizable());
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isOnDesktop());
    EXPECT_TRUE (window.isVisible());
    // The cast gives null both for a missing content component and for one of another type, so
    // this one check covers both.
    EXPECT_NE (dynamic_cast<LookAndFeelWrapperComponent*> (window.getContentComponent()), nullptr);
    EXPECT_EQ (window.selectedUid, 0x1234u);
    // The log line carries the UID padded to 16 digits, in the same form as the command line.
    EXPECT_TRUE (log.contains (spdlog::level::info, "Select UID 0000000000001234 send from command line"));
}

TEST_F (Panel, MainContentTextsAndColours)
{
    // The content is built without a window, which keeps this test free of title bar and desktop
    // handling.
    MainContentComponent content (0, applicationPreferences, globalPreferences);
    content.setSize (970, 624);
    EXPECT_EQ (content.deviceLabel.getText(), "DEVICE");
    EXPECT_EQ (content.deviceLabel.findColour (juce::Label::textColourId).getARGB(), 0xffa0a0a0u);
    // Typefaces are compared as pointers: the label and the test must get the same object from
    // getHouseTypeface, and a second instance of the same face would fail.
    EXPECT_EQ (content.deviceLabel.getFont().getTypefacePtr(), getHouseTypeface ("Grotesk Text 75"));
    EXPECT_EQ (content.deviceCombo->getTooltip(), "Select active device.");
    EXPECT_EQ (content.settingsButton.getTooltip(), "Show settings.");
    // The caption is a single character from Unicode's private use area, so it shows as an icon
    // only in a font that supplies a glyph for it.
    EXPECT_EQ (content.settingsButton.getButtonText(), juce::String::charToString (juce::juce_wchar (0xF013)));
    // Switched off, the icon has the colour of the switched-on state at 34% opacity. The expected
    // value goes through withAlpha so that the rounding to 8 bits is the library's own.
    EXPECT_EQ (content.settingsButton.findColour (FontButton::textColourId), juce::Colour (0xffcdae7f).withAlpha (0.34f));
    EXPECT_EQ (content.settingsButton.findColour (FontButton::textOnColourId).getARGB(), 0xffcdae7fu);
    EXPECT_EQ (content.settingsButton.findColour (FontButton::backgroundColourId).getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (content.settingsButton.findColour (FontButton::backgroundOnColourId).getARGB(), 0xff2b2b2bu);
    // The settings page opens and closes with this button's toggle state, so a click has to flip
    // it.
    EXPECT_TRUE (content.settingsButton.getClickingTogglesState());

    auto& zoom = content.helpArea.zoomSelector;
    // A wrong count ends the test here, because the loop below reads exactly three items.
    ASSERT_EQ (zoom.getNumItems(), 3);
    const std::pair<const char*, int> items[] = { { "80%", 80 }, { "100%", 100 }, { "120%", 120 } };
    // The id of an item is the zoom percentage itself, so the stored preference can be used as the
    // id to select, with no table between them.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (zoom.getItemText (i), items[i].first);
        EXPECT_EQ (zoom.getItemId (i), items[i].second);
    }
    EXPECT_EQ (zoom.getTooltip(), "Change the UI zoom level of the Control Panel.");
    EXPECT_TRUE (content.helpArea.logo->getTooltip().startsWith ("Zandorix - "));

    // The content's own paint: the whole area, then the top 32 rows; the overlay's black at 0xCC.
    const auto painted = RenderHarness::recordComponent (content).fills();
    // Both fills are read by index below, so a shorter recording must stop the test. The order
    // matters too: the strip at the top is painted over the general background.
    ASSERT_GE (painted.size(), 2u);
    EXPECT_EQ (painted[0].colour.getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (painted[0].bounds.getTopLeft(), juce::Point<float> (0, 0)) << "the footer's opaque area is left out";
    // Only the corner and the width of the first fill are checked, as its height depends on how
    // much the footer covers.
    EXPECT_EQ (painted[0].bounds.getWidth(), 970.0f);
    EXPECT_EQ (painted[1].colour.getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (painted[1].bounds, juce::Rectangle<float> (0, 0, 970, 32));
    // The overlay is created on its own, so the recording holds its paint and nothing of the
    // content beneath. An alpha of 0xcc is 204 / 255, or 80% black.
    MainContentComponent::Overlay overlay;
    overlay.setSize (10, 10);
    const auto dimmed = RenderHarness::recordComponent (overlay).fills();
    ASSERT_FALSE (dimmed.empty());
    EXPECT_EQ (dimmed[0].colour.getARGB(), 0xcc000000u);
}

TEST_F (Panel, SettingsPageTextsTooltipsAndStyles)
{
    // The order of these three matters: the page is given the tab's manager and the tab is given
    // the settings. Locals are destroyed in reverse, so the page goes first and the settings last.
    DriverSettings settings;
    DeviceTab tab (settings);
    ControlPanelSettingsComponent page (globalPreferences, settings, tab.manager);
    page.setSize (970, 422);

    // The pointers lead into the page above, so the table is valid only as long as that page
    // lives.
    struct Text
    {
        const juce::Label* label;
        const char* text;
    };
    const Text texts[] = {
        { &page.engineHeading, "Engine Options" },
        { &page.updateCheckLabel, "Check for Tandemlink updates on Engine startup" },
        { &page.autoStartLabel, "Automatically start Engine when you log into your computer" },
        { &page.pluginHeading, "Plugin Options" },
        { &page.pluginBufferLabel, "Plugin buffer size" },
        { &page.pluginBufferHelp,
          "Smaller buffer size gives lower latency from the plugins, but requires a faster computer.\nThis setting does not affect the "
          "device's latency when used as a sound card.\n** 64 samples will be used for Korrim MK1, Vessik MK1 and Ombrel when a buffer "
          "size of 32 is selected." },
        { &page.safetyMarginLabel, "Buffer safety margin" },
        { &page.safetyMarginHelp,
          "Lower values improve the latency in the plugins, but requires a faster computer and a low-jitter audio interface." },
        { &page.loggingHeading, "Logging Options" },
        { &page.compressLogsLabel, "Compress logs to a zip" },
        { &page.loggingLabel, "Enable logging" },
        { &page.driverHeading, "Driver Options" },
        { &page.soundCardBufferLabel, "Sound card buffer size\n(Change effective after device re-plug)" },
        { &page.soundCardBufferHelp,
          "Preferred buffer size in applications that do not select their own sound card buffer size.\nThis setting does not affect the "
          "plugins." },
        { &page.performanceModeLabel, "Driver performance mode" },
        { &page.performanceModeHelp,
          "A higher value reduces latency, but requires a faster computer.\nAffects both plugin performance and sound card performance." },
        { &page.versionLabel, "Zandorix Tandemlink\nControl Panel Version 2.0.47.1" },
    };
    // One pass checks wording and colour. The version label is left out of the colour check
    // because it is brighter, 0xfff0f0f0, and is tested separately below.
    for (const auto& t : texts)
    {
        EXPECT_EQ (t.label->getText(), t.text);
        if (t.label != &page.versionLabel)
        {
            EXPECT_EQ (t.label->findColour (SmallLabel::textColourId).getARGB(), 0xffa0a0a0u) << t.text;
        }
    }
    // The latency labels have no row in the table because their text changes with the driver
    // settings; their colour is fixed and can be checked here.
    for (const auto* latency : { &page.inputLatencyLabel, &page.outputLatencyLabel })
        EXPECT_EQ (latency->findColour (SmallLabel::textColourId).getARGB(), 0xffa0a0a0u);
    EXPECT_EQ (page.safetyMarginResetButton.getButtonText(), "Reset");
    EXPECT_EQ (page.compressLogsButton.getButtonText(), "Compress logs");
    EXPECT_EQ (page.clearLogsButton.getButtonText(), "Clear logs");

    // The label and its toggle share one tooltip, so the hint appears wherever the pointer rests
    // on the row.
    const juce::String updateTip =
        "Engine will check if there is a new version of Tandemlink available each time it is started when this option is set.";
    EXPECT_EQ (page.updateCheckLabel.getTooltip(), updateTip);
    EXPECT_EQ (page.updateCheckToggle.getTooltip(), updateTip);
    EXPECT_EQ (page.safetyMarginResetButton.getTooltip(), "Reset safety margin to default setting");
    EXPECT_EQ (page.compressLogsButton.getTooltip(), "In case you need to send logs to support, click to compress all logs to a zip file.");
    EXPECT_EQ (page.clearLogsButton.getTooltip(), "Clears the logs. Doesn't clear logs for currently running applications.");
    EXPECT_EQ (page.inputLatencyLabel.getTooltip(),
               "The expected input latency from the currently selected default buffer size and performance mode. Note that this will be "
               "different in applications that select their own buffer size.");
    EXPECT_EQ (page.outputLatencyLabel.getTooltip(),
               "The expected output latency from the currently selected buffer size and performance mode. Note that this will be "
               "different in applications that select their own buffer size.");

    // The four help texts use a smaller common style; a help label added to the page belongs in
    // this list as well as in the text table.
    for (const auto* help : { &page.pluginBufferHelp, &page.safetyMarginHelp, &page.soundCardBufferHelp, &page.performanceModeHelp })
    {
        EXPECT_EQ (help->getFont().getTypefacePtr(), getHouseTypeface ("Grotesk Text 65"));
        EXPECT_FLOAT_EQ (help->getFont().getHeight(), 13.0f);
    }
    EXPECT_EQ (page.versionLabel.getFont().getTypefacePtr(), getHouseTypeface ("Grotesk Text 45"));
    EXPECT_FLOAT_EQ (page.versionLabel.getFont().getHeight(), 12.0f);
    // Centred text suits this label's bounds, which span both columns.
    EXPECT_EQ (page.versionLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (page.versionLabel.findColour (SmallLabel::textColourId).getARGB(), 0xfff0f0f0u);
    for (const auto* toggle : { &page.updateCheckToggle, &page.autoStartToggle, &page.loggingToggle })
        EXPECT_EQ (toggle->hue, 5);
    for (const auto* button : { &page.safetyMarginResetButton, &page.compressLogsButton, &page.clearLogsButton })
        EXPECT_EQ (button->findColour (0x2002030).getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (page.safetyMarginSlider.slider->findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0xff1e1e1eu);
    EXPECT_EQ (page.hue, 9);

    const auto painted = RenderHarness::recordComponent (page).fills();
    // The first fill has to cover the whole page, since anything painted before it would be
    // hidden.
    ASSERT_FALSE (painted.empty());
    EXPECT_EQ (painted[0].colour.getARGB(), 0xff2b2b2bu);
    EXPECT_EQ (painted[0].bounds, juce::Rectangle<float> (0, 0, 970, 422));
}

// The rows of both columns as the page is shown in the window (970 x 422), and a page too low for
// all of them.
TEST_F (Panel, SettingsPageRowsOfBothColumns)
{
    // Built in the same order as in the previous test, for the same reason of lifetime.
    DriverSettings settings;
    DeviceTab tab (settings);
    ControlPanelSettingsComponent page (globalPreferences, settings, tab.manager);
    page.setSize (970, 422);

    // The name is there for the failure message alone; without it a wrong rectangle could not be
    // matched to its widget.
    struct Row
    {
        const char* name;
        const juce::Component* widget;
        Rect bounds;
    };
    // Both columns are 437 wide: 970 less 44 at each side leaves 882, and a gap of 8 leaves 874
    // for two. The left one runs from 44 to 481, the right one from 489 to 926. A selector takes
    // the last 172 of its column, which leaves 265 for the label; a toggle takes 24 and leaves
    // 413. Lower controls are centred in their row: a toggle 9 high in a row of 24 starts 7 down,
    // at 59 for the row at 52. The latency labels split an odd width, 218 and 219.
    const Row rows[] = {
        { "engineHeading", &page.engineHeading, Rect (44, 20, 437, 28) },
        { "updateCheckLabel", &page.updateCheckLabel, Rect (44, 52, 413, 24) },
        { "updateCheckToggle", &page.updateCheckToggle, Rect (457, 59, 24, 9) },
        { "autoStartLabel", &page.autoStartLabel, Rect (44, 80, 413, 24) },
        { "autoStartToggle", &page.autoStartToggle, Rect (457, 87, 24, 9) },
        { "pluginHeading", &page.pluginHeading, Rect (44, 120, 437, 28) },
        { "pluginBufferLabel", &page.pluginBufferLabel, Rect (44, 148, 265, 24) },
        { "pluginBufferSelector", &page.pluginBufferSelector, Rect (309, 148, 172, 24) },
        { "pluginBufferHelp", &page.pluginBufferHelp, Rect (52, 172, 421, 100) },
        { "safetyMarginLabel", &page.safetyMarginLabel, Rect (44, 276, 150, 32) },
        { "safetyMarginSlider", &page.safetyMarginSlider, Rect (194, 276, 227, 32) },
        { "safetyMarginResetButton", &page.safetyMarginResetButton, Rect (431, 281, 50, 22) },
        { "safetyMarginHelp", &page.safetyMarginHelp, Rect (52, 308, 421, 40) },
        { "driverHeading", &page.driverHeading, Rect (489, 20, 437, 28) },
        { "performanceModeLabel", &page.performanceModeLabel, Rect (489, 52, 265, 24) },
        { "performanceModeSelector", &page.performanceModeSelector, Rect (754, 52, 172, 24) },
        { "performanceModeHelp", &page.performanceModeHelp, Rect (497, 76, 421, 40) },
        { "soundCardBufferLabel", &page.soundCardBufferLabel, Rect (489, 120, 265, 48) },
        { "soundCardBufferSelector", &page.soundCardBufferSelector, Rect (754, 132, 172, 24) },
        { "soundCardBufferHelp", &page.soundCardBufferHelp, Rect (497, 168, 421, 40) },
        { "inputLatencyLabel", &page.inputLatencyLabel, Rect (489, 212, 218, 24) },
        { "outputLatencyLabel", &page.outputLatencyLabel, Rect (707, 212, 219, 24) },
        { "loggingHeading", &page.loggingHeading, Rect (489, 248, 437, 28) },
        { "loggingLabel", &page.loggingLabel, Rect (489, 276, 413, 24) },
        { "loggingToggle", &page.loggingToggle, Rect (902, 283, 24, 9) },
        { "compressLogsLabel", &page.compressLogsLabel, Rect (489, 304, 265, 24) },
        { "compressLogsButton", &page.compressLogsButton, Rect (754, 304, 172, 24) },
        { "clearLogsButton", &page.clearLogsButton, Rect (754, 332, 172, 24) },
        { "versionLabel", &page.versionLabel, Rect (44, 366, 882, 32) },
    };
    // Naming the row in the message lets one run report every misplaced widget.
    for (const auto& r : rows)
        EXPECT_EQ (r.widget->getBounds(), r.bounds) << r.name;

    // 200 high: the columns end at 144; a row is cut there and the rows below it get no height.
    page.setSize (970, 200);
    // The version label is tied to the bottom edge and not to the rows: 200 less 24 less 32 gives
    // 144, just as 422 gave 366. It therefore keeps its full height when the columns run out of
    // room.
    EXPECT_EQ (page.versionLabel.getBounds(), Rect (44, 144, 882, 32));
    // This row starts at 120 and wants 28, but only 24 remain before 144.
    EXPECT_EQ (page.pluginHeading.getBounds(), Rect (44, 120, 437, 24));
    // Only the height is checked for rows that no longer fit, which leaves their position open.
    EXPECT_EQ (page.pluginBufferSelector.getHeight(), 0);
    EXPECT_EQ (page.safetyMarginHelp.getHeight(), 0);
    // The right column is cut at the same limit: a label of 48 starting at 120 keeps 24.
    EXPECT_EQ (page.soundCardBufferLabel.getBounds(), Rect (489, 120, 265, 24));
    EXPECT_EQ (page.soundCardBufferHelp.getHeight(), 0);
    EXPECT_EQ (page.clearLogsButton.getHeight(), 0);
}
