#pragma once
// The settings page: engine and plug-in options from the shared preferences, the driver's buffer size
// and performance mode with the latencies to expect, and the log options.
#include "control_panel/DriverSettings.h"
#include "control_panel/PanelWidgets.h"
#include "control_panel/TandemlinkManager.h"
#include "gui_machine/ActionButton.h"
#include "gui_machine/HasHue.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "zandorix/GlobalPreferencesIfc.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ControlPanelSettingsComponent : public juce::Component,
                                      public HasHue,
                                      public juce::Button::Listener,
                                      public juce::ComboBox::Listener,
                                      public juce::Slider::Listener,
                                      public GlobalPreferencesIfc::Listener,
                                      public TandemlinkManager::Listener
{
public:
    ControlPanelSettingsComponent (GlobalPreferencesIfc& preferences, DriverSettings& driverSettings, TandemlinkManager& manager);
    ~ControlPanelSettingsComponent() override;

    void onPreferencesChanged() override;
    void devicesChanged() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    void updatePerformanceModes();
    void updateLatencies();
    // Shows the driver settings' error when the last setter did not store its values.
    void showDriverSettingsResult (bool stored);
    juce::Array<juce::File> getLogFiles() const;
    /** Deletes (or else truncates) every log; the names of those it could not even open. */
    juce::StringArray clearLogFiles();

    GlobalPreferencesIfc* preferences;
    DriverSettings& driverSettings;
    TandemlinkManager* manager;
    juce::File logFolder;

    LinedSmallLabel engineHeading { "Engine Options" };
    SmallLabel updateCheckLabel { "Check for Tandemlink updates on Engine startup" };
    LabeledOnOffButton updateCheckToggle;
    SmallLabel autoStartLabel { "Automatically start Engine when you log into your computer" };
    LabeledOnOffButton autoStartToggle;
    LinedSmallLabel pluginHeading { "Plugin Options" };
    SmallLabel pluginBufferLabel { "Plugin buffer size" };
    juce::ComboBox pluginBufferSelector;
    SmallLabel pluginBufferHelp;
    SmallLabel safetyMarginLabel { "Buffer safety margin" };
    HorizontalSlider safetyMarginSlider;
    ActionButton safetyMarginResetButton { "Reset" };
    SmallLabel safetyMarginHelp;
    LinedSmallLabel loggingHeading { "Logging Options" };
    SmallLabel compressLogsLabel { "Compress logs to a zip" };
    ActionButton compressLogsButton { "Compress logs" };
    SmallLabel loggingLabel { "Enable logging" };
    LabeledOnOffButton loggingToggle;
    ActionButton clearLogsButton { "Clear logs" };
    LinedSmallLabel driverHeading { "Driver Options" };
    SmallLabel soundCardBufferLabel { "Sound card buffer size\n(Change effective after device re-plug)" };
    juce::ComboBox soundCardBufferSelector;
    SmallLabel soundCardBufferHelp;
    SmallLabel performanceModeLabel { "Driver performance mode" };
    juce::ComboBox performanceModeSelector;
    SmallLabel performanceModeHelp;
    SmallLabel inputLatencyLabel { "Expected input latency: ..." };
    SmallLabel outputLatencyLabel { "Expected output latency: ..." };
    // Why the last driver setting was not stored; empty while all is well.
    SmallLabel driverSettingsError;
    const int rowGap = 4;
    SmallLabel versionLabel;
};
