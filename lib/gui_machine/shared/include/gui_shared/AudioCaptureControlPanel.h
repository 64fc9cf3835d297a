#pragma once

#include "gui_machine/BaseKnob.h"
#include "gui_machine/CustomComboBox.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/Panel.h"
#include "gui_machine/PlainLevelMeter.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CommonAudioProcessor;
class AudioRecorder;
class AudioRecorderCollection;

/** The audio capture window's content: records the instrument's streams (the processor's recorders) to
    WAV files, picks the streams played on the standalone's output, sets the monitor gain and meters
    every stream channel and the monitored output.

    The capture state lives in the recorder collection, so a panel built while a capture runs shows it.
    Everything runs on the message thread. */
class AudioCaptureControlPanel : public zandorix::Panel,
                                 public juce::Button::Listener,
                                 public juce::CustomComboBox::Listener,
                                 public BaseKnob::Listener,
                                 public SafeChangeListener,
                                 public juce::Timer
{
public:
    static constexpr int allGroupId = 2577;
    static constexpr int rowHeight = 36;
    static constexpr int margin = 4;
    static constexpr int maxNameLength = 64;
    static constexpr float blinkMinimum = 0.0f, blinkMaximum = 1.0f, blinkStep = -0.026f;

    /** What the panel asks of the desktop; the defaults are the framework's own. Tests replace them. */
    struct Services
    {
        /** A modal folder browser; no value when the user cancelled. */
        std::function<std::optional<juce::File> (const juce::String& title, const juce::File& start)> chooseFolder;
        /** Opens a folder in the system's file browser. */
        std::function<void (const juce::File& folder)> openFolder;
        /** An asynchronous warning box. */
        std::function<void (const juce::String& title, const juce::String& message, juce::Component* associated)> showWarning;
        /** High-resolution clock in nanoseconds, on the base of the collection's start time. */
        std::function<juce::int64()> nowNs;
        /** Wall clock, milliseconds since 1970 (names the files). */
        std::function<juce::int64()> nowMs;
        /** Where the snapshot key writes its picture. */
        std::function<juce::File()> documentsFolder;
    };
    static Services defaultServices();

    /** Legal file-name characters only, and at most maxLength characters in the editor. */
    class NameRestrictionFilter : public juce::TextEditor::InputFilter
    {
    public:
        explicit NameRestrictionFilter (int maximumLength) : maxLength (maximumLength) {}
        juce::String filterNewText (juce::TextEditor& editor, const juce::String& newInput) override;

        int maxLength;
    };

    /** A link that runs its callback and opens no address. */
    class HyperlinkButtonExt : public juce::HyperlinkButton
    {
    public:
        explicit HyperlinkButtonExt (const juce::String& text);
        void clicked() override;

        std::function<void()> onClick;
    };

    struct ChannelMeter
    {
        std::unique_ptr<juce::DrawableRectangle> background;
        std::shared_ptr<PlainVerticalLevelMeter> meter;
        std::unique_ptr<juce::Label> label;
    };

    struct TrackRow
    {
        AudioRecorder* recorder = nullptr;
        std::unique_ptr<SmallLabel> groupLabel;
        std::vector<ChannelMeter> meters;
        std::unique_ptr<LabeledOnOffButton> monitorButton;
        std::unique_ptr<LabeledOnOffButton> captureButton;
    };

    explicit AudioCaptureControlPanel (CommonAudioProcessor& processor, Services services = defaultServices());
    ~AudioCaptureControlPanel() override;

    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::CustomComboBox*) override;
    void knobValueChanged (BaseKnob&, double newValue) override;
    void sourceUpdated (SafeChangeBroadcaster&) override;
    void timerCallback() override;

    /** True when every selected recorder is prepared and the capture has started. */
    bool startCapture();
    /** Shows or clears the buffer-overrun warning. */
    void updateInfoText();

    bool isCapturing() const;
    bool areMetersSubscribed() const noexcept { return metersSubscribed; }
    const juce::File& getDestinationFolder() const noexcept { return destinationFolder; }
    const std::unordered_map<int, std::unordered_set<int>>& getGroups() const noexcept { return groups; }
    float getBlinkLevel() const noexcept { return blinkLevel; }
    /** The stop text for a capture running for the given whole seconds. */
    static juce::String stopText (juce::int64 seconds);
    /** The meter label of a mono stream: the bus name's digits and "/", or the row index. */
    static juce::String monoChannelLabel (const juce::String& busName, int rowIndex);
    static double gainToKnobValue (float gain);
    static float knobValueToGain (double decibels);

    // The children, in the order they are laid out; readable by tests.
    PanelHeadingLabel quickSelectorHeading { "QUICK SELECTOR" };
    juce::CustomComboBox quickSelector;
    std::vector<TrackRow> rows;
    juce::Rectangle<int> outlines[3];
    PanelHeadingLabel captureHeading { "CAPTURE" };
    PanelHeadingLabel monitorHeading { "MONITOR" };
    std::shared_ptr<PlainHorizontalLevelMeter> monitorMeters[2];
    SmallLabel monitorGainLabel { "Monitor Gain (dB)" };
    DuodirectionalKnob monitorGainKnob { {} };
    PanelHeadingLabel nameHeading { "NAME" };
    TextBox nameEditor;
    PanelHeadingLabel destinationHeading { "DESTINATION" };
    TextBox destinationEditor;
    juce::TextButton browseButton { "Browse..." };
    HyperlinkButtonExt openFolderLink { "Open destination folder" };
    juce::TextButton startStopButton;
    SmallLabel infoLabel;

    juce::Colour recordColour { 0x00000000 }, textColour { 0xffffffff }, dimColour { 0xff808080 }, outlineColour { 0xff555555 },
        meterBackgroundColour { 0xff555555 };

private:
    void createTrackRows();
    void createTrackMeters (TrackRow& row, int numChannels, int rowIndex);
    void setUpMonitorSection();
    std::shared_ptr<PlainHorizontalLevelMeter> createHorizontalMeter();
    void setUpQuickSelector();
    void setUpNameEditor();
    void setUpDestinationEditor();
    void setMetersSubscribed (bool on);
    void updateControlStates();
    void updateTrackColours();
    void updateMeterBackgrounds();
    void updateStartStopButton();
    void layoutTrackRows (juce::Rectangle<int> area);
    int getGroupLabelWidth (int rowIndex) const;
    juce::Font editorFont() const;

    CommonAudioProcessor& processor;
    AudioRecorderCollection& collection;
    Services services;
    juce::File destinationFolder;
    std::unordered_map<int, std::unordered_set<int>> groups;
    std::vector<int> groupOrder; // group ids other than "All", in the order they were made
    float blinkLevel = blinkMinimum;
    float blinkDirection = blinkStep;
    bool metersSubscribed = false;

    /** Tells the panel when it starts or stops showing (its window hidden, shown or re-parented). */
    struct ShowingWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowingWatcher (AudioCaptureControlPanel& p) : juce::ComponentMovementWatcher (&p), panel (p) {}
        using juce::ComponentMovementWatcher::componentMovedOrResized;
        using juce::ComponentMovementWatcher::componentVisibilityChanged;
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override { panel.parentHierarchyChanged(); }
        void componentVisibilityChanged() override { panel.parentHierarchyChanged(); }
        AudioCaptureControlPanel& panel;
    };
    ShowingWatcher showingWatcher { *this };
};
