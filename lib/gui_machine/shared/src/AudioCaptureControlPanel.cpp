/*
 * Runs the audio capture panel: it builds one row of switches and level meters per recorder, hands
 * the ticked rows to the recorder collection on start, and shows elapsed time and write failures.
 * Clicks, selector choices and knob moves arrive through listener callbacks, and the controls are
 * then set again from the collection's requested mode instead of a flag kept here. While the panel
 * is showing, a timer drives the blinking and the clock text, and the meters are subscribed to
 * their sample sources. Row indices equal recorder indices throughout, so rows must stay in
 * creation order.
 */
#include "gui_shared/AudioCaptureControlPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/AudioRecorder.h"
#include "plugin_base/CommonAudioProcessor.h"
#include "zandorix/SnapshotImage.h"
#include "zandorix/ZandorixLogger.h"

#include <cmath>
#include <mutex>

namespace
{
constexpr int headingTextColourId = PanelHeadingLabel::textColourId;
constexpr int smallTextColourId = SmallLabel::textColourId;
constexpr int actionFillColourId = 0x2002030;
// A 12 pixel meter plus 15 pixels up to the next one. getGroupLabelWidth subtracts the same 15, so
// the numbers have to change together.
constexpr int channelWidth = 27;
constexpr int groupGap = 24;

const char* const overrunText =
    "Warning! Buffer overrun (i.e. audio dropout) occured while recording audio, possibly due to high CPU and/or disk load.";

juce::Font pointFont (const char* typefaceName, float pointHeight)
{
    // withPointHeight replaces the height given to the constructor, so the number counts in points
    // and not in JUCE's own font height unit.
    return juce::Font (typefaceName, pointHeight, juce::Font::plain).withPointHeight (pointHeight);
}

/** Opens a folder in the desktop's file browser. The path goes to the opener as one argument, never
    through a shell, so no character of a folder name can run anything. */
void openFolderInFileBrowser (const juce::File& folder)
{
    if (!folder.isDirectory())
        return;

    // The list outlives the call, so the object of a running opener is kept until a later call
    // finds it finished. The lock is needed because the list is shared by all callers.
    static std::mutex lock;
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    const std::lock_guard<std::mutex> l (lock);

    // isRunning() reaps a finished opener.
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& p) { return !p->isRunning(); }), openers.end());

    auto opener = std::make_unique<juce::ChildProcess>();
    // Stream flags of 0 ask for neither output nor error stream, so there is no pipe that somebody
    // would have to read.
    if (opener->start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0))
        openers.push_back (std::move (opener));
    else
        TL_LOG_WARN ("Could not open the folder {} in the file browser", folder.getFullPathName().toStdString());
}
} // namespace

//==============================================================================
AudioCaptureControlPanel::Services AudioCaptureControlPanel::defaultServices()
{
    Services s;
    // Blocks until the dialog closes; cancelling gives nullopt, which buttonClicked takes as no
    // change.
    s.chooseFolder = [] (const juce::String& title, const juce::File& start) -> std::optional<juce::File>
    {
        juce::FileChooser chooser (title, start);
        if (chooser.browseForDirectory())
            return chooser.getResult();
        return std::nullopt;
    };
    s.openFolder = openFolderInFileBrowser;
    s.showWarning = [] (const juce::String& title, const juce::String& message, juce::Component* associated)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, {}, associated); };
    // A running counter scaled from milliseconds, so 1500.25 ms becomes 1,500,250,000 ns.
    // updateStartStopButton subtracts the collection's start time from it, so a replacement has to
    // use the same clock as the collection. nowMs below is wall clock time instead and goes to the
    // start of a capture.
    s.nowNs = [] { return (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 1.0e6); };
    s.nowMs = [] { return juce::Time::currentTimeMillis(); };
    s.documentsFolder = [] { return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory); };
    return s;
}

//==============================================================================
juce::String AudioCaptureControlPanel::NameRestrictionFilter::filterNewText (juce::TextEditor& editor, const juce::String& newInput)
{
    // Illegal characters go first, so they do not use up any of the length that is counted below.
    const auto legal = juce::File::createLegalFileName (newInput);

    // A limit below 1 means that the length is not limited.
    if (maxLength < 1)
        return legal;

    // Highlighted text is about to be replaced and does not count. With a limit of 10, 8
    // characters present and 3 of them highlighted, 5 are kept and up to 5 new ones fit. The jmax
    // below covers text that is already longer than the limit, where the difference would be
    // negative.
    const int kept = editor.getTotalNumChars() - editor.getHighlightedRegion().getLength();
    return legal.substring (0, juce::jmax (0, maxLength - kept));
}

// The base class gets an empty URL because the target is a folder that can change while the panel
// is open; setUpDestinationEditor supplies the action. The false keeps the font at 10 points
// instead of scaling it to the button's height.
AudioCaptureControlPanel::HyperlinkButtonExt::HyperlinkButtonExt (const juce::String& text) : juce::HyperlinkButton (text, juce::URL())
{
    setFont (pointFont ("Grotesk Text 55", 10.0f), false, juce::Justification::centredLeft);
}

void AudioCaptureControlPanel::HyperlinkButtonExt::clicked()
{
    if (onClick)
        onClick();
}

//==============================================================================
AudioCaptureControlPanel::AudioCaptureControlPanel (CommonAudioProcessor& p, Services s)
    : processor (p), collection (p.getRecorders()), services (std::move (s))
{
    groups.max_load_factor (1.0f);
    groups.rehash (8);

    // The colours are read once, here. Without the house look and feel they keep their initial
    // member values.
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& own = lf->getHueShades (hue);
        recordColour = lf->getHueShades (0).bright;
        textColour = own.bright;
        // Scales each colour channel to about 71 percent and cuts off the fraction, so 200 becomes
        // 142. The alpha is passed on unscaled.
        const auto dim = [] (juce::uint8 c) { return (juce::uint8) (int) ((float) c * 0.71428573f); };
        dimColour =
            juce::Colour (dim (own.bright.getRed()), dim (own.bright.getGreen()), dim (own.bright.getBlue()), own.bright.getAlpha());
        outlineColour = own.dark;
        meterBackgroundColour = juce::Colour (0xff0a0a0a);
    }

    // Has to follow the colours, which the labels and meters copy, and precede setUpQuickSelector,
    // which counts the groups added here.
    createTrackRows();

    for (auto* heading : { &captureHeading, &monitorHeading })
    {
        heading->setColour (headingTextColourId, dimColour);
        heading->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*heading);
    }

    setUpMonitorSection();
    setUpQuickSelector();

    // A JUCE text editor applies its font to text added afterwards, so this comes before the two
    // set-up calls that fill in the text. The top indent centres one line in the height that
    // resized() leaves after taking the margin off both sides.
    for (auto* editor : { &nameEditor, &destinationEditor })
    {
        editor->setFont (editorFont());
        editor->setIndents (0, (rowHeight - 2 * margin - 2 - (int) editorFont().getHeight()) / 2);
    }

    setUpNameEditor();
    setUpDestinationEditor();

    addAndMakeVisible (startStopButton);
    startStopButton.addListener (this);
    infoLabel.setColour (smallTextColourId, recordColour);
    infoLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (infoLabel);

    updateControlStates();
    updateTrackColours();
    blinkLevel = blinkMinimum;
    blinkDirection = blinkStep;
    // Registered last because a change leads to updateControlStates, which touches the rows and
    // controls built above.
    collection.addChangeListener (this);
}

// The timer and the sample sources are cut off first, while the rows and meters still exist. The
// listener lists hold plain pointers to this panel, so each registration is undone before the
// members go.
AudioCaptureControlPanel::~AudioCaptureControlPanel()
{
    stopTimer();
    setMetersSubscribed (false);
    for (auto& row : rows)
    {
        row.monitorButton->removeListener (this);
        row.captureButton->removeListener (this);
    }
    for (auto* b : std::initializer_list<juce::Button*> { &browseButton, &startStopButton })
        b->removeListener (this);
    quickSelector.removeListener (this);
    monitorGainKnob.removeListener (this);
    collection.removeChangeListener (this);
}

juce::Font AudioCaptureControlPanel::editorFont() const { return pointFont ("Grotesk Text 55", 10.0f); }

// Only the requested mode decides, and each mode other than stopped counts as capturing and locks
// the controls in updateControlStates.
bool AudioCaptureControlPanel::isCapturing() const { return collection.getRequestedMode() != AudioRecorderCollection::stopped; }

//==============================================================================
void AudioCaptureControlPanel::createTrackRows()
{
    // There may be more recorders than output buses. Rows beyond this count start with the default
    // monitor state, and buttonClicked ignores their monitor switch.
    const int numMonitorFlags = processor.getBusLayout().getNumOutputBuses();
    int currentGroup = 0;
    int previousChannels = 0;

    for (int i = 0; i < collection.getNumRecorders(); ++i)
    {
        auto& recorder = collection.getRecorder (i);
        const int n = recorder.getNumChannels();
        juce::String groupText;

        // A stereo recorder opens a group under its own name, and a mono one opens a shared group
        // when it comes first or follows a multichannel recorder. Channel counts 2, 1, 1, 2 give
        // the groups {0}, {1, 2} and {3}.
        if (n == 2)
            groupText = recorder.getName();
        else if (i == 0 || previousChannels > 1)
            groupText = "Individual Tracks";

        if (groupText.isNotEmpty())
        {
            // The id is the group's first row plus one: it avoids 0, which the selector uses for
            // no selection, and lets getGroupLabelWidth find the row with the heading text as id -
            // 1. In the example above the ids are 1, 2 and 4.
            currentGroup = i + 1;
            quickSelector.addItem (groupText, currentGroup);
            groupOrder.push_back (currentGroup);
        }

        TrackRow row;
        row.recorder = &recorder;
        row.groupLabel = std::make_unique<SmallLabel> (groupText);
        row.groupLabel->setJustificationType (juce::Justification::centred);
        row.groupLabel->setColour (smallTextColourId, dimColour);
        // Labels of one group overlap the first one's text: only text, no fill.
        row.groupLabel->setColour (SmallLabel::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*row.groupLabel);

        row.monitorButton = std::make_unique<LabeledOnOffButton> ("");
        row.monitorButton->setHue (4);
        row.monitorButton->vertical = true; // a 16 x 28 switch stands upright
        if (i < numMonitorFlags)
            row.monitorButton->setToggleState (processor.getBusLayout().isMonitored (i), juce::dontSendNotification);
        addAndMakeVisible (*row.monitorButton);
        row.monitorButton->addListener (this);

        row.captureButton = std::make_unique<LabeledOnOffButton> ("");
        row.captureButton->setHue (4);
        row.captureButton->vertical = true;
        // Only the first recorder starts out ticked, so a capture can be started without choosing
        // anything.
        row.captureButton->setToggleState (i == 0, juce::dontSendNotification);
        addAndMakeVisible (*row.captureButton);
        row.captureButton->addListener (this);

        // Still 0 only when the first recorder is stereo and has an empty name. Rows before the
        // first named group can then be reached through the group of all rows alone.
        if (currentGroup != 0)
            groups[currentGroup].insert (i);
        groups[allGroupId].insert (i);

        // The row moves into the vector before its meters are made, so they are appended to the
        // stored row and not to the emptied local one.
        rows.push_back (std::move (row));
        createTrackMeters (rows.back(), n, i);
        previousChannels = n;
    }
}

juce::String AudioCaptureControlPanel::monoChannelLabel (const juce::String& busName, int rowIndex)
{
    // Keeps the digits and slashes of the name and then drops leading slashes, so "BD/SD 3" turns
    // into "/3" and then "3". A name without digits, such as "Main" in row 4, falls back to the
    // row index "4".
    auto text = busName.retainCharacters ("0123456789/");
    while (text.startsWithChar ('/'))
        text = text.substring (1);
    return text.isNotEmpty() ? text : juce::String (rowIndex);
}

void AudioCaptureControlPanel::createTrackMeters (TrackRow& row, int numChannels, int rowIndex)
{
    for (int c = 0; c < numChannels; ++c)
    {
        ChannelMeter m;
        // Added before the meter so that it lies behind it; it is the area that blinks around the
        // meter during a capture.
        m.background = std::make_unique<juce::DrawableRectangle>();
        addAndMakeVisible (*m.background);

        // Shared ownership is needed because setMetersSubscribed hands the sample sources weak
        // pointers to the meter.
        m.meter = std::make_shared<PlainVerticalLevelMeter>();
        m.meter->peakLabel.setJustificationType (juce::Justification::centredTop);
        m.meter->dbScale = true;
        m.meter->minDb = -60.0f;
        m.meter->backgroundColour = meterBackgroundColour;
        m.meter->startMeterTimer();
        addAndMakeVisible (*m.meter);

        const auto text = numChannels == 2 ? juce::String (c == 0 ? "L" : "R") : monoChannelLabel (row.recorder->getName(), rowIndex);
        m.label = std::make_unique<juce::Label> (juce::String(), text);
        m.label->setJustificationType (juce::Justification::centred);
        m.label->setFont (editorFont());
        addAndMakeVisible (*m.label);

        row.meters.push_back (std::move (m));
    }
}

double AudioCaptureControlPanel::gainToKnobValue (float gain)
{
    // Written as a negated comparison so that NaN ends up here too, along with zero and negative
    // gains. -100 is the mark for silence, and smaller results are raised to it: a gain of 1 gives
    // 0 dB and 0.5 gives about -6.
    if (!(gain > 0.0f))
        return -100.0;
    return juce::jmax (-100.0, 20.0 * std::log10 ((double) gain));
}

float AudioCaptureControlPanel::knobValueToGain (double decibels)
{
    // Reverses gainToKnobValue: 6 dB gives about 1.995 and -24 dB about 0.063. At -100 or below
    // the result is exactly 0 instead of a tiny remainder.
    return decibels > -100.0 ? (float) std::pow (10.0, decibels * 0.05) : 0.0f;
}

std::shared_ptr<PlainHorizontalLevelMeter> AudioCaptureControlPanel::createHorizontalMeter()
{
    auto m = std::make_shared<PlainHorizontalLevelMeter>();
    m->peakLabel.setJustificationType (juce::Justification::centredLeft);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        m->barColour = lf->getHueShades (9).bright;
        m->clipColour = lf->getHueShades (0).bright;
    }
    m->backgroundColour = meterBackgroundColour;
    m->dbScale = true;
    m->barThickness = 5;
    m->startMeterTimer();
    addAndMakeVisible (*m);
    return m;
}

void AudioCaptureControlPanel::setUpMonitorSection()
{
    monitorGainLabel.setColour (smallTextColourId, dimColour);
    monitorGainLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (monitorGainLabel);

    monitorMeters[0] = createHorizontalMeter();
    monitorMeters[1] = createHorizontalMeter();

    auto& k = monitorGainKnob;
    k.setSizeMode (1);
    k.decimals = 1;
    k.setRange (-24.0, 24.0, 0.1);
    // A double click, or a single click with the alt key, returns to 0 dB, which is a gain of 1.
    k.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    k.referToValue (processor.getPreferences().getSliderMouseWheelValue());
    k.addListener (this);
    // Sent without notification, so showing the processor's gain does not write it back through
    // knobValueChanged.
    k.setKnobValue (gainToKnobValue (processor.getMonitorGain()), juce::dontSendNotification);
    k.setValueLabelPosition (juce::Justification::centredBottom);
    k.setHue (4);
    addAndMakeVisible (k);
}

void AudioCaptureControlPanel::setUpQuickSelector()
{
    quickSelectorHeading.setColour (headingTextColourId, dimColour);
    addAndMakeVisible (quickSelectorHeading);
    // With a single group, "All" would select the same rows again. allGroupId must differ from 0
    // and from each first-row-plus-one id, or two entries would share one set of rows.
    if (quickSelector.getNumItems() > 1)
        quickSelector.addItem ("All", allGroupId);
    quickSelector.setTextWhenNothingSelected ("Select Group...");
    // Id 0 shows the placeholder text; the box works as a menu of actions and does not keep a
    // choice.
    quickSelector.setSelectedId (0, juce::dontSendNotification);
    addAndMakeVisible (quickSelector);
    quickSelector.addListener (this);
}

void AudioCaptureControlPanel::setUpNameEditor()
{
    nameHeading.setColour (headingTextColourId, dimColour);
    addAndMakeVisible (nameHeading);

    nameEditor.setColour (juce::TextEditor::textColourId, textColour);
    // The true hands ownership of the filter to the editor.
    nameEditor.setInputFilter (new NameRestrictionFilter (maxNameLength), true);

    auto& state = processor.getPluginState();
    juce::String deviceName = processor.getName();
    // A stored device id of 0 means that no device was selected, and the processor's name is used.
    // With an id but no name the text says so.
    if (state.getInt64 (StateIds::SelectedDeviceUID, 0) != 0)
    {
        deviceName = state.getSelectedDeviceName();
        if (deviceName.isEmpty())
            deviceName = "No Device Selected";
    }
    // The input filter works on text the user enters, so a name set from code has to be made legal
    // here.
    nameEditor.setText (juce::File::createLegalFileName (deviceName), juce::dontSendNotification);
    addAndMakeVisible (nameEditor);
}

void AudioCaptureControlPanel::setUpDestinationEditor()
{
    // A stored path that is not absolute (a damaged preference) is no folder at all.
    const auto stored = processor.getPreferences().getAudioCaptureFolder();
    destinationFolder = juce::File::isAbsolutePath (stored) ? juce::File (stored) : juce::File();
    // The fallback is not written to the preferences; only a folder picked with the browse button
    // is stored. A folder that is just temporarily absent is therefore found again next time.
    if (destinationFolder == juce::File() || !destinationFolder.isDirectory())
        destinationFolder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    destinationHeading.setColour (headingTextColourId, dimColour);
    addAndMakeVisible (destinationHeading);

    destinationEditor.setReadOnly (true);
    destinationEditor.setCaretVisible (false);
    destinationEditor.setColour (juce::TextEditor::textColourId, textColour);
    destinationEditor.setText (destinationFolder.getFullPathName(), juce::dontSendNotification);
    addAndMakeVisible (destinationEditor);

    addAndMakeVisible (browseButton);
    browseButton.addListener (this);

    openFolderLink.setColour (juce::HyperlinkButton::textColourId, dimColour);
    // Reads the member at the time of the click, so the link follows a folder chosen later.
    openFolderLink.onClick = [this]
    {
        if (services.openFolder)
            services.openFolder (destinationFolder);
    };
    addAndMakeVisible (openFolderLink);
}

//==============================================================================
void AudioCaptureControlPanel::buttonClicked (juce::Button* button)
{
    if (button == &startStopButton)
    {
        TL_LOG_INFO ("User clicked startStopbutton");
        // One button both starts and stops. After a failed start the controls are left as they
        // were, since nothing has changed in them.
        if (isCapturing())
        {
            collection.stopCapture();
            updateControlStates();
        }
        else if (startCapture())
        {
            updateControlStates();
        }
        return;
    }

    if (button == &browseButton)
    {
        TL_LOG_INFO ("User clicked browseButton");
        if (!services.chooseFolder)
            return;
        const auto result = services.chooseFolder ("Select a folder where the audio files will be stored.", destinationFolder);
        // A cancelled dialog or a result that is not an existing folder keeps the old destination
        // and preference.
        if (result.has_value() && result->isDirectory())
        {
            destinationFolder = *result;
            destinationEditor.setText (destinationFolder.getFullPathName(), juce::dontSendNotification);
            processor.getPreferences().setAudioCaptureFolder (destinationFolder.getFullPathName());
        }
        return;
    }

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        if (button == row.monitorButton.get())
        {
            TL_LOG_INFO ("User clicked a monitor button.");
            if ((int) i < processor.getBusLayout().getNumOutputBuses())
                processor.getBusLayout().setMonitored ((int) i, button->getToggleState());
            return;
        }
        if (button == row.captureButton.get())
        {
            TL_LOG_INFO ("User clicked a capture button.");
            updateTrackColours();
            bool any = false;
            for (const auto& r : rows)
                any = any || r.captureButton->getToggleState();
            // Without a ticked row there is nothing to record. The capture switches are disabled
            // during a capture, so clicking them cannot take away the button that stops it.
            startStopButton.setEnabled (any);
            return;
        }
    }
}

void AudioCaptureControlPanel::comboBoxChanged (juce::CustomComboBox* box)
{
    if (box != &quickSelector)
        return;

    const int id = quickSelector.getSelectedId();
    const auto group = groups.find (id);
    // Ticks the group's rows and unticks the others, with notification, so each changed switch
    // passes through buttonClicked and updates colours and the start button. Going from row 0 to a
    // group holding only row 1 disables the start button for a moment and enables it again when
    // row 1 is set.
    if (group != groups.end())
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].captureButton->setToggleState (group->second.count ((int) i) != 0, juce::sendNotificationSync);

    // Going back to no selection lets the same group be picked twice in a row, and without
    // notification this handler is not entered again.
    quickSelector.setSelectedId (0, juce::dontSendNotification);
}

void AudioCaptureControlPanel::knobValueChanged (BaseKnob& knob, double value)
{
    if (&knob != &monitorGainKnob)
        return;
    processor.setMonitorGain (knobValueToGain (value));
}

void AudioCaptureControlPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // updateControlStates reads the whole state again from the collection, so it does not matter
    // what exactly changed.
    if (&source == &collection)
        updateControlStates();
}

//==============================================================================
bool AudioCaptureControlPanel::startCapture()
{
    TL_LOG_INFO ("start capture");
    // Taken once, so the whole start works with a single time.
    const juce::int64 t = services.nowMs ? services.nowMs() : juce::Time::currentTimeMillis();

    // Entry i belongs to recorder i, since createTrackRows made one row per recorder in the
    // collection's order.
    std::vector<bool> selection (rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (!rows[i].captureButton->getToggleState())
            continue;
        selection[i] = true;
        const auto prefix = nameEditor.getText();
        TL_LOG_INFO ("filename prefix: {}, outputdir: {}", prefix.toStdString(), destinationFolder.getFullPathName().toStdString());
        // The prefix has to be set before the collection starts, because the start is what creates
        // the files. Recorders that are not selected keep their old one.
        rows[i].recorder->setPrefix (prefix);
    }

    // The collection prepares every selected recorder in the folder; on any failure (a folder it
    // refuses, a file it cannot create) it releases them all and removes the files this start made.
    if (!collection.startCapture (destinationFolder, t, selection))
    {
        TL_LOG_ERROR ("Failed to prepare one or more recorder.");
        if (services.showWarning)
            services.showWarning ("Audio Capture", "Failed to create audio file(s)!", this);
        return false;
    }

    // Each capture begins its blinking at the low end. The backgrounds get that colour before
    // buttonClicked calls updateControlStates, which makes them visible.
    blinkLevel = blinkMinimum;
    blinkDirection = blinkStep;
    updateMeterBackgrounds();
    return true;
}

void AudioCaptureControlPanel::updateControlStates()
{
    // Everything below follows from this one value, so the method can be called repeatedly and in
    // either state. The folder, the name and the selection are locked during a capture.
    const bool idle = !isCapturing();

    quickSelector.setEnabled (idle);
    browseButton.setEnabled (idle);
    for (auto& row : rows)
        row.captureButton->setEnabled (idle);

    nameEditor.setReadOnly (!idle);
    nameEditor.setCaretVisible (idle);

    // Only ticked rows blink, and only while capturing; updateMeterBackgrounds colours them all
    // and leaves the visibility to this loop.
    for (auto& row : rows)
        for (auto& m : row.meters)
            m.background->setVisible (!idle && row.captureButton->getToggleState());

    updateStartStopButton();
    updateInfoText();
}

void AudioCaptureControlPanel::updateTrackColours()
{
    for (auto& row : rows)
    {
        const auto colour = row.captureButton->getToggleState() ? textColour : dimColour;
        for (auto& m : row.meters)
        {
            // The bar colour is a plain member of the meter, so it shows only after the repaints
            // below.
            m.meter->barColour = colour;
            m.meter->repaint();
            m.meter->meter->repaint();
            m.label->setColour (smallTextColourId, colour);
            m.label->setColour (juce::Label::textColourId, colour);
        }
    }
}

void AudioCaptureControlPanel::updateMeterBackgrounds()
{
    // A level of 0 gives the plain window background and 1 the full record colour, so the blinking
    // is a fade between the two.
    const auto colour = findColour (juce::ResizableWindow::backgroundColourId).interpolatedWith (recordColour, blinkLevel);
    for (auto& row : rows)
        for (auto& m : row.meters)
        {
            m.background->setFill (juce::FillType (colour));
            m.background->repaint();
        }
}

juce::String AudioCaptureControlPanel::stopText (juce::int64 seconds)
{
    // A start time ahead of the clock would give negative seconds and is shown as 00:00. 75
    // seconds give "Stop (01:15)" and 3725 give "Stop (62:05)", as minutes run on past 59 without
    // hours.
    seconds = juce::jmax<juce::int64> (0, seconds);
    const auto minutes = seconds / 60;
    return "Stop (" + (minutes < 10 ? juce::String ("0") : juce::String()) + juce::String (minutes) + ":" +
           juce::String (seconds % 60).paddedLeft ('0', 2) + ")";
}

void AudioCaptureControlPanel::updateStartStopButton()
{
    if (!isCapturing())
    {
        startStopButton.setButtonText ("Start Capture");
        // The browse button is never tinted, so its colours serve as the normal ones that undo the
        // blinking fill. Both colour ids are restored because the capturing branch sets both.
        startStopButton.setColour (actionFillColourId, browseButton.findColour (actionFillColourId));
        startStopButton.setColour (juce::TextButton::buttonColourId, browseButton.findColour (juce::TextButton::buttonColourId));
        return;
    }

    const auto now = services.nowNs ? services.nowNs() : (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 1.0e6);
    // Whole division cuts off the fraction, so the display moves on only when a full second has
    // passed: 1,999,999,999 ns still count as 1.
    const auto seconds = (now - collection.getCaptureStartNs()) / 1000000000;
    startStopButton.setButtonText (stopText (seconds));
    // Limited before the cast to 8 bits, where a value above 255 would wrap round to a faint one.
    // A level of 0.5 gives 127.5, which is rounded to 128.
    const int alpha = juce::jlimit (0, 255, (int) std::lround (blinkLevel * 255.0f));
    const auto fill = recordColour.withAlpha ((juce::uint8) alpha);
    startStopButton.setColour (actionFillColourId, fill);
    startStopButton.setColour (juce::TextButton::buttonColourId, fill);
}

void AudioCaptureControlPanel::updateInfoText()
{
    if (collection.hasWriteFailed())
    {
        // This method is reached through updateControlStates and not through the timer, so the log
        // does not get this line at each blink step.
        TL_LOG_WARN ("{}", overrunText);
        infoLabel.setText (overrunText, juce::dontSendNotification);
    }
    else
    {
        infoLabel.setText ({}, juce::dontSendNotification);
    }
}

void AudioCaptureControlPanel::timerCallback()
{
    blinkLevel += blinkDirection;
    // The level runs up and down between the two limits. Setting it exactly to the limit while
    // turning round means the next step leads back inside, so the direction cannot flip twice in a
    // row.
    if (blinkLevel <= blinkMinimum)
    {
        blinkDirection = -blinkDirection;
        blinkLevel = blinkMinimum;
    }
    else if (blinkLevel >= blinkMaximum)
    {
        blinkDirection = -blinkDirection;
        blinkLevel = blinkMaximum;
    }
    updateMeterBackgrounds();
    updateStartStopButton();
}

//==============================================================================
void AudioCaptureControlPanel::setMetersSubscribed (bool on)
{
    // Subscribes and unsubscribes strictly in turn, so repeated hierarchy changes add no meter
    // twice, and the destructor may call this whatever the state.
    if (on == metersSubscribed)
        return;
    metersSubscribed = on;

    for (auto& row : rows)
        for (size_t c = 0; c < row.meters.size(); ++c)
        {
            // The sources get weak pointers, so a subscription does not keep a meter alive. Adding
            // names the channel, while removing needs only the meter.
            std::weak_ptr<SampleSubscriberIfc> meter = row.meters[c].meter;
            if (on)
                row.recorder->addListener ((int) c, meter);
            else
                row.recorder->removeListener (meter);
        }

    auto& publisher = processor.getSamplePublisher();
    for (int c = 0; c < 2; ++c)
    {
        std::weak_ptr<SampleSubscriberIfc> meter = monitorMeters[c];
        if (on)
            publisher.subscribe (1, 0, c, meter);
        else
            publisher.unsubscribe (meter);
    }
}

void AudioCaptureControlPanel::parentHierarchyChanged()
{
    // Showing requires the parents to be visible as well. Off screen the panel needs neither timer
    // nor samples; on screen 33 ms give about 30 blink steps a second.
    const bool showing = isShowing();
    setMetersSubscribed (showing);
    if (showing)
        startTimer (33);
    else
        stopTimer();
}

void AudioCaptureControlPanel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (outlineColour);
    // The rectangles come from resized(); the one that is a single pixel high appears as a line.
    for (const auto& r : outlines)
        g.drawRect (r, 1);
}

bool AudioCaptureControlPanel::keyPressed (const juce::KeyPress& key)
{
    // Ctrl, Shift and End together save a picture of the panel. For other keys the false lets the
    // key travel on to the parents.
    if (key.getKeyCode() == juce::KeyPress::endKey && key.getModifiers().isCtrlDown() && key.getModifiers().isShiftDown())
    {
        const auto folder =
            services.documentsFolder ? services.documentsFolder() : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        saveImageAsPng (*this, folder, "Tandemlink Standalone Recording", 7680.0f);
        return true;
    }
    return false;
}

//==============================================================================
void AudioCaptureControlPanel::resized()
{
    // Fixed strips are cut off the top and then, from the lowest upwards, off the bottom; what
    // remains goes to the tracks. Insets and strips take 186 pixels plus five times rowHeight, so
    // that is the height at which nothing is left for the middle.
    auto area = getLocalBounds().reduced (20);
    const int areaWidth = area.getWidth();

    quickSelectorHeading.setBounds (area.removeFromTop (18).withX (14).withWidth (areaWidth));
    {
        auto row = area.removeFromTop (rowHeight).reduced (margin);
        quickSelector.setBounds (row.withWidth (juce::jmin (140, row.getWidth())));
    }
    area.removeFromTop (20);

    infoLabel.setBounds (area.removeFromBottom (rowHeight).reduced (margin));
    startStopButton.setBounds (area.removeFromBottom (rowHeight).reduced (margin).withSizeKeepingCentre (100, 28));
    area.removeFromBottom (18);
    openFolderLink.setBounds (area.removeFromBottom (18).withX (24).withWidth (areaWidth - 8));
    openFolderLink.changeWidthToFitText();
    {
        auto row = area.removeFromBottom (rowHeight).reduced (margin);
        browseButton.setBounds (row.removeFromRight (80));
        row.removeFromRight (12);
        destinationEditor.setBounds (row);
    }
    destinationHeading.setBounds (area.removeFromBottom (18).withX (14).withWidth (areaWidth));
    area.removeFromBottom (18);
    nameEditor.setBounds (area.removeFromBottom (rowHeight).reduced (margin));
    nameHeading.setBounds (area.removeFromBottom (18).withX (14).withWidth (areaWidth));
    area.removeFromBottom (18);

    const int y0 = area.getY(), h = area.getHeight();
    // Starts one pixel outside the panel, so its left edge is clipped.
    outlines[0] = { -1, y0, getWidth() + 1, h };

    const int columnWidth = juce::jmin (areaWidth, 120);
    // Stacked from the bottom so that the two headings line up with the switch strips of
    // layoutTrackRows: the capture heading starts at y0 + h - 28 and the monitor heading at y0 + h
    // - 60, the same values as stripTop and monitorStripTop there.
    auto column = juce::Rectangle<int> (14, y0, columnWidth, h).withTrimmedBottom (4);
    captureHeading.setBounds (column.removeFromBottom (24));
    outlines[1] = { 0, column.removeFromBottom (4).getY(), getWidth(), 1 };
    column.removeFromBottom (4);
    monitorHeading.setBounds (column.removeFromBottom (24));
    column.removeFromBottom (8);
    column.removeFromTop (4);
    monitorGainLabel.setBounds (column.removeFromTop (24));
    column.removeFromTop (8);
    monitorGainKnob.setBounds (column.removeFromTop (60));
    // Placed from the bottom up, so meter 1 comes first and meter 0 ends above it.
    monitorMeters[1]->setBounds (column.removeFromBottom (12).withX (44).withWidth (columnWidth - 60));
    monitorMeters[0]->setBounds (column.removeFromBottom (12).withX (44).withWidth (columnWidth - 60));

    outlines[2] = { 144, y0, getWidth() - 144, h - 64 };
    // The width makes the area end at the panel's 20 pixel inset: a panel 600 wide has an
    // areaWidth of 560, and 144 + 436 is 580.
    layoutTrackRows ({ 144, y0, areaWidth - 124, h - 4 });
}

void AudioCaptureControlPanel::layoutTrackRows (juce::Rectangle<int> area)
{
    area.removeFromLeft (15);
    const int stripTop = area.getBottom() - 24;
    const int monitorStripTop = stripTop - 8 - 24;
    int previous = 0;

    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        const int n = (int) row.meters.size();
        // Neighbouring mono rows stay together; a multichannel row, or a change of channel count,
        // gets a gap. For channels 2, 1, 1 and an area starting at 144, the columns start at 159,
        // 237 and 264.
        if (i > 0 && (n > 1 || n != previous))
            area.removeFromLeft (groupGap);
        const auto column = area.removeFromLeft (n * channelWidth);
        // The 16 pixel switch is centred on the 12 pixel meter of a mono row, hence the 2 to the
        // left. With more channels it sits roughly midway between the first two meters.
        const int buttonX = n > 1 ? column.getX() + 13 : column.getX() - 2;

        row.captureButton->setBounds (buttonX, stripTop - 2, 16, 28);
        row.monitorButton->setBounds (buttonX, monitorStripTop - 2, 16, 28);

        auto region = juce::Rectangle<int>::leftTopRightBottom (column.getX(), area.getY() + 4, column.getRight(), monitorStripTop - 8);
        row.groupLabel->setBounds (region.removeFromTop (24).withWidth (getGroupLabelWidth ((int) i)));
        region.removeFromTop (4);

        for (int c = 0; c < n; ++c)
        {
            auto& m = row.meters[(size_t) c];
            const int x = column.getX() + c * channelWidth;
            // In a very low panel the region is shorter than the label strip, and the jmax keeps
            // the height from going negative.
            const juce::Rectangle<int> meterBounds (x, region.getY(), 12, juce::jmax (0, region.getHeight() - 24));
            m.meter->barThickness = 12;
            m.meter->setBounds (meterBounds);
            // 36 pixels wide and starting 12 to the left, the label is centred on its meter and
            // has room for text wider than the bar.
            m.label->setBounds (x - 12, region.getBottom() - 24, 36, 24);
            // Reaches 2 pixels beyond the meter on each side, which leaves a blinking frame
            // visible around it.
            m.background->setRectangle (juce::Parallelogram<float> (meterBounds.expanded (2).toFloat()));
        }
        previous = n;
    }
}

int AudioCaptureControlPanel::getGroupLabelWidth (int rowIndex) const
{
    // The group of all rows is not in groupOrder, so the search finds the group under whose
    // heading the row stands.
    for (int id : groupOrder)
    {
        const auto found = groups.find (id);
        if (found == groups.end() || found->second.count (rowIndex) == 0)
            continue;

        // Takes the width of the group's columns without the 15 pixels after the last meter: two
        // mono rows give 54 - 15 = 39. A heading text wider than that wins, so it is not cut off.
        int sum = 0;
        for (int member : found->second)
            sum += channelWidth * (int) rows[(size_t) member].meters.size();
        const auto& label = *rows[(size_t) id - 1].groupLabel;
        const int textWidth = (int) std::ceil (label.getFont().getStringWidthFloat (label.getText()));
        return juce::jmax (textWidth, sum - 15);
    }
    // A row outside the named groups has no heading and gets a label without width.
    return 0;
}
