#include "control_panel/ControlPanelSettingsComponent.h"

#include "control_panel/PanelDialogs.h"
#include "control_panel/PanelLatency.h"
#include "gui_machine/HouseFonts.h"
#include "zandorix/SystemDescription.h"
#include "zandorix/ZandorixLogger.h"

#include <algorithm>

namespace
{
juce::Font houseFont (const char* face, float height) { return juce::Font (getHouseTypeface (face)).withHeight (height); }

const char* const exitAllText =
    "Please exit all Zandorix Applications and Plugins you have running before continuing. Remember to also exit Tandemlink Engine.";

// Rows of one column: each takes what is asked, limited by the room left.
struct Column
{
    int x, width, y, bottom;
    juce::Rectangle<int> row (int height)
    {
        const int h = std::max (0, std::min (height, bottom - y));
        juce::Rectangle<int> r (x, y, width, h);
        y += h;
        return r;
    }
    void gap (int g) { y = std::min (bottom, y + g); }
};

juce::Rectangle<int> atRight (juce::Rectangle<int> row, int width, int height)
{
    return { row.getRight() - width, row.getY() + (row.getHeight() - height) / 2, width, std::min (height, row.getHeight()) };
}
} // namespace

ControlPanelSettingsComponent::ControlPanelSettingsComponent (GlobalPreferencesIfc& prefs, DriverSettings& settings, TandemlinkManager& m)
    : preferences (&prefs),
      driverSettings (settings),
      manager (&m),
      logFolder (juce::String (Zandorix::ZandorixLogger::defaultFolder().c_str())),
      safetyMarginSlider ({}, std::make_unique<VerticalSlider::ExtendedSlider>())
{
    hue = 9;
    pluginBufferHelp.setText (
        "Smaller buffer size gives lower latency from the plugins, but requires a faster computer.\nThis setting does "
        "not affect the device's latency when used as a sound card.\n** 64 samples will be used for Korrim MK1, "
        "Vessik MK1 and Ombrel when a buffer size of 32 is selected.",
        juce::dontSendNotification);
    safetyMarginHelp.setText (
        "Lower values improve the latency in the plugins, but requires a faster computer and a low-jitter audio interface.",
        juce::dontSendNotification);
    soundCardBufferHelp.setText ("Preferred buffer size in applications that do not select their own sound card buffer size.\nThis "
                                 "setting does not affect the plugins.",
                                 juce::dontSendNotification);
    performanceModeHelp.setText ("A higher value reduces latency, but requires a faster computer.\nAffects both plugin performance and "
                                 "sound card performance.",
                                 juce::dontSendNotification);
    versionLabel.setText (juce::String ("Zandorix Tandemlink\nControl Panel Version ") + "2.0.47.1", juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setFont (houseFont ("Grotesk Text 45", 12.0f));
    versionLabel.setColour (SmallLabel::textColourId, juce::Colour (0xfff0f0f0));

    for (auto* help : { &pluginBufferHelp, &safetyMarginHelp, &soundCardBufferHelp, &performanceModeHelp })
        help->setFont (houseFont ("Grotesk Text 65", 13.0f));
    for (juce::Label* label : std::initializer_list<juce::Label*> {
             &engineHeading, &updateCheckLabel, &autoStartLabel, &pluginHeading, &pluginBufferLabel, &pluginBufferHelp, &safetyMarginLabel,
             &safetyMarginHelp, &loggingHeading, &compressLogsLabel, &loggingLabel, &driverHeading, &soundCardBufferLabel,
             &soundCardBufferHelp, &performanceModeLabel, &performanceModeHelp, &inputLatencyLabel, &outputLatencyLabel })
    {
        label->setColour (SmallLabel::textColourId, juce::Colour (0xffa0a0a0));
        label->setEditable (false);
    }
    for (auto* toggle : { &updateCheckToggle, &autoStartToggle, &loggingToggle })
        toggle->setHue (5);
    for (auto* button : { &safetyMarginResetButton, &compressLogsButton, &clearLogsButton })
        button->setColour (0x2002030, juce::Colour (0xff2b2b2b));

    pluginBufferSelector.addItem ("32**", 32);
    for (int size : { 64, 128, 256, 512 })
    {
        pluginBufferSelector.addItem (juce::String (size), size);
        soundCardBufferSelector.addItem (juce::String (size), size);
    }
    safetyMarginSlider.slider->setRange (30.0, 170.0, 10.0);
    safetyMarginSlider.slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff1e1e1e));

    const juce::String updateTip =
        "Engine will check if there is a new version of Tandemlink available each time it is started when this option is set.";
    updateCheckLabel.setTooltip (updateTip);
    updateCheckToggle.setTooltip (updateTip);
    safetyMarginResetButton.setTooltip ("Reset safety margin to default setting");
    compressLogsButton.setTooltip ("In case you need to send logs to support, click to compress all logs to a zip file.");
    clearLogsButton.setTooltip ("Clears the logs. Doesn't clear logs for currently running applications.");
    inputLatencyLabel.setTooltip ("The expected input latency from the currently selected default buffer size and performance mode. Note "
                                  "that this will be different in applications that select their own buffer size.");
    outputLatencyLabel.setTooltip ("The expected output latency from the currently selected buffer size and performance mode. Note that "
                                   "this will be different in applications that select their own buffer size.");

    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &engineHeading,           &updateCheckLabel,     &updateCheckToggle,
                                                   &autoStartLabel,          &autoStartToggle,      &pluginHeading,
                                                   &pluginBufferLabel,       &pluginBufferSelector, &pluginBufferHelp,
                                                   &safetyMarginLabel,       &safetyMarginSlider,   &safetyMarginResetButton,
                                                   &safetyMarginHelp,        &loggingHeading,       &compressLogsLabel,
                                                   &compressLogsButton,      &loggingLabel,         &loggingToggle,
                                                   &clearLogsButton,         &driverHeading,        &soundCardBufferLabel,
                                                   &soundCardBufferSelector, &soundCardBufferHelp,  &performanceModeLabel,
                                                   &performanceModeSelector, &performanceModeHelp,  &inputLatencyLabel,
                                                   &outputLatencyLabel,      &versionLabel,         &driverSettingsError })
        addAndMakeVisible (c);
    driverSettingsError.setColour (SmallLabel::textColourId, juce::Colour (0xffe05050));
    driverSettingsError.setFont (houseFont ("Grotesk Text 65", 13.0f));
    driverSettingsError.setEditable (false);
    for (auto* combo : { &pluginBufferSelector, &soundCardBufferSelector, &performanceModeSelector })
        combo->addListener (this);
    safetyMarginSlider.slider->addListener (this);
    for (juce::Button* b : std::initializer_list<juce::Button*> { &updateCheckToggle, &autoStartToggle, &loggingToggle,
                                                                  &safetyMarginResetButton, &compressLogsButton, &clearLogsButton })
        b->addListener (this);

    updateCheckToggle.setToggleState (preferences->getCheckForUpdates(), juce::dontSendNotification);
    autoStartToggle.setToggleState (preferences->getAutoStartEngine(), juce::dontSendNotification);
    // Showing the stored size changes nothing: comboBoxChanged writes only a different listed size.
    soundCardBufferSelector.setSelectedId (driverSettings.getPreferredBufferSize(), juce::sendNotificationAsync);
    preferences->addListener (this);
    onPreferencesChanged();
    manager->addListener (this);
    updatePerformanceModes();
}

ControlPanelSettingsComponent::~ControlPanelSettingsComponent()
{
    preferences->removeListener (this);
    manager->removeListener (this);
    for (auto* combo : { &pluginBufferSelector, &soundCardBufferSelector, &performanceModeSelector })
        combo->removeListener (this);
    safetyMarginSlider.slider->removeListener (this);
}

void ControlPanelSettingsComponent::onPreferencesChanged()
{
    pluginBufferSelector.setSelectedId (preferences->getTandemlinkBufferSize(), juce::dontSendNotification);
    loggingToggle.setToggleState (preferences->getLogLevel() != "off", juce::dontSendNotification);
    const int margin = preferences->getTandemlinkBufferSafetyMargin();
    safetyMarginSlider.setValue (margin, juce::dontSendNotification);
    safetyMarginResetButton.setEnabled (margin != 100);
}

void ControlPanelSettingsComponent::devicesChanged() { updatePerformanceModes(); }

void ControlPanelSettingsComponent::updatePerformanceModes()
{
    performanceModeSelector.clear (juce::dontSendNotification);
    for (int i = 0; i < 16; ++i)
    {
        const auto name = driverSettings.getPerformanceModeName (i);
        const int value = driverSettings.getPerformanceModeValue (i);
        if (name.isEmpty() || value == -1)
            continue;
        performanceModeSelector.addItem (name, value + 1);
    }
    const bool any = !manager->hardwareManager->getDeviceUids().isEmpty();
    performanceModeSelector.setEnabled (any);
    soundCardBufferSelector.setEnabled (any);
    updateLatencies();
}

void ControlPanelSettingsComponent::updateLatencies()
{
    performanceModeSelector.setSelectedId (int (driverSettings.settings.getProperty (driverSettings.performanceModeId, 0)) + 1,
                                           juce::dontSendNotification);
    int b = driverSettings.getPreferredBufferSize();
    if (b < 32 || b > 4096)
    {
        showDriverSettingsResult (driverSettings.setPreferredBufferSize (256));
        b = 256;
    }
    const auto latencies = control_panel::computeLatencies (b, driverSettings.getUsbBufferLength(), driverSettings.getUsbBufferCount());
    inputLatencyLabel.setText (latencies.inputText, juce::dontSendNotification);
    outputLatencyLabel.setText (latencies.outputText, juce::dontSendNotification);
    soundCardBufferSelector.setSelectedId (b, juce::sendNotificationAsync);
}

void ControlPanelSettingsComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &pluginBufferSelector)
        preferences->setTandemlinkBufferSize (pluginBufferSelector.getSelectedId());
    else if (box == &performanceModeSelector)
    {
        if (performanceModeSelector.getSelectedId() != 0)
            showDriverSettingsResult (driverSettings.setPerformanceMode (performanceModeSelector.getSelectedId() - 1));
    }
    else if (box == &soundCardBufferSelector)
    {
        // A size the selector does not list shows as no item: that is no choice of the user.
        const int id = soundCardBufferSelector.getSelectedId();
        if (id != 0 && id != driverSettings.getPreferredBufferSize())
            showDriverSettingsResult (driverSettings.setPreferredBufferSize (id));
    }
    else
        return;
    updateLatencies();
}

void ControlPanelSettingsComponent::showDriverSettingsResult (bool stored)
{
    driverSettingsError.setText (stored ? juce::String() : driverSettings.getLastError(), juce::dontSendNotification);
    inputLatencyLabel.setVisible (stored);
    outputLatencyLabel.setVisible (stored);
}

void ControlPanelSettingsComponent::sliderDragEnded (juce::Slider* slider)
{
    if (slider == safetyMarginSlider.slider.get())
        preferences->setTandemlinkBufferSafetyMargin (juce::roundToInt (slider->getValue()));
}

juce::Array<juce::File> ControlPanelSettingsComponent::getLogFiles() const
{
    auto files = logFolder.findChildFiles (juce::File::findFiles, false, "*.log");
    const auto install =
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("tandemlink_install_log.txt");
    if (install.existsAsFile())
        files.add (install);
    return files;
}

juce::StringArray ControlPanelSettingsComponent::clearLogFiles()
{
    juce::StringArray failed;
    for (const auto& file : logFolder.findChildFiles (juce::File::findFiles, false, "*.log"))
    {
        if (file.deleteFile())
            continue;
        juce::FileOutputStream stream (file);
        if (stream.openedOk())
        {
            stream.setPosition (0);
            stream.truncate();
        }
        else
            failed.add (file.getFileName());
    }
    return failed;
}

void ControlPanelSettingsComponent::buttonClicked (juce::Button* button)
{
    if (button == &updateCheckToggle)
        preferences->setCheckForUpdates (updateCheckToggle.getToggleState());
    else if (button == &autoStartToggle)
        preferences->setAutoStartEngine (autoStartToggle.getToggleState());
    else if (button == &safetyMarginResetButton)
        preferences->setTandemlinkBufferSafetyMargin (100);
    else if (button == &loggingToggle)
        preferences->setLogLevel (loggingToggle.getToggleState() ? "debug" : "off");
    else if (button == &compressLogsButton)
    {
        control_panel::showWarningBox ("Compress logs", exitAllText);
        const auto target = control_panel::chooseSaveFile ("Select where you want to save the logs");
        if (target == juce::File())
            return;
        juce::ZipFile::Builder builder;
        for (const auto& file : getLogFiles())
            builder.addFile (file, 0, file.getFileName());
        bool ok = false;
        {
            target.deleteFile();
            juce::FileOutputStream stream (target, 16384);
            ok = stream.openedOk() && builder.writeToStream (stream, nullptr);
        }
        const auto name = target.getFileName().toStdString();
        if (ok)
            TL_LOG_INFO ("Saved zip file: {}", name);
        else
            TL_LOG_ERROR ("Failed to create zip: {}", name);
    }
    else if (button == &clearLogsButton)
    {
        control_panel::showWarningBox ("Clear logs", exitAllText);
        Zandorix::ZandorixLogger::shutdown();
        const auto failed = clearLogFiles();
        if (!failed.isEmpty())
            control_panel::showWarningBox (
                "Clear logs error", "Couldn't remove all the logs. Please exit all Zandorix Applications and Plugins you have running "
                                    "and try again. The logs that couldn't be removed are: \n" +
                                        failed.joinIntoString (", "));
        Zandorix::ZandorixLogger logger;
        logger.readSettings (*preferences);
        try
        {
            logger.createLogger (std::wstring (logFolder.getFullPathName().toWideCharPointer()), "TandemlinkControlPanel.log");
        }
        catch (const Zandorix::ZandorixLogger::Exception&)
        {
            Zandorix::ZandorixLogger::createNullLogger();
        }
        TL_LOG_INFO ("{}", getSystemDescription().toStdString());
    }
}

void ControlPanelSettingsComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    const int areaWidth = std::max (0, std::max (0, w - 8) - 80);
    const int bottom = h - 24;
    const int versionHeight = std::max (0, std::min (32, h - 44));
    versionLabel.setBounds (44, bottom - versionHeight, areaWidth, versionHeight);
    const int half = areaWidth / 2;
    const int g = rowGap;

    Column left { 44, half - 4, 20, bottom - versionHeight };
    engineHeading.setBounds (left.row (28));
    left.gap (g);
    auto r = left.row (24);
    updateCheckLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 24)));
    updateCheckToggle.setBounds (atRight (r, 24, 9));
    left.gap (g);
    r = left.row (24);
    autoStartLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 24)));
    autoStartToggle.setBounds (atRight (r, 24, 9));
    left.gap (4 * g);
    pluginHeading.setBounds (left.row (28));
    r = left.row (24);
    pluginBufferLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 172)));
    pluginBufferSelector.setBounds (atRight (r, 172, 24));
    pluginBufferHelp.setBounds (left.row (100).reduced (8, 0));
    left.gap (g);
    r = left.row (32);
    const int labelWidth = std::min (150, r.getWidth());
    safetyMarginLabel.setBounds (r.withWidth (labelWidth));
    const int buttonWidth = std::min (50, r.getWidth() - labelWidth);
    safetyMarginResetButton.setBounds (r.getRight() - buttonWidth, r.getY() + 5, buttonWidth, std::max (0, r.getHeight() - 10));
    safetyMarginSlider.setBounds (r.getX() + labelWidth, r.getY(), std::max (0, r.getWidth() - labelWidth - buttonWidth - 10),
                                  r.getHeight());
    safetyMarginHelp.setBounds (left.row (40).reduced (8, 0));

    Column right { 44 + half + 4, std::max (0, 44 + areaWidth - (44 + half + 4)), 20, bottom - versionHeight };
    driverHeading.setBounds (right.row (28));
    right.gap (g);
    r = right.row (24);
    performanceModeLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 172)));
    performanceModeSelector.setBounds (atRight (r, 172, 24));
    performanceModeHelp.setBounds (right.row (40).reduced (8, 0));
    right.gap (g);
    r = right.row (48);
    soundCardBufferLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 172)));
    soundCardBufferSelector.setBounds (atRight (r, 172, 24));
    soundCardBufferHelp.setBounds (right.row (40).reduced (8, 0));
    right.gap (g);
    r = right.row (24);
    inputLatencyLabel.setBounds (r.withWidth (r.getWidth() / 2));
    outputLatencyLabel.setBounds (r.withTrimmedLeft (r.getWidth() / 2));
    driverSettingsError.setBounds (r); // in place of the latencies while it shows
    right.gap (3 * g);
    loggingHeading.setBounds (right.row (28));
    r = right.row (24);
    loggingLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 24)));
    loggingToggle.setBounds (atRight (r, 24, 9));
    right.gap (g);
    r = right.row (24);
    compressLogsLabel.setBounds (r.withWidth (std::max (0, r.getWidth() - 172)));
    compressLogsButton.setBounds (atRight (r, 172, 24));
    right.gap (g);
    r = right.row (24);
    clearLogsButton.setBounds (atRight (r, 172, 24));
}

void ControlPanelSettingsComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff2b2b2b)); }
