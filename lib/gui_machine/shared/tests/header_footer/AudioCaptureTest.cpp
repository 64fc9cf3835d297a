/*
 * Drives the audio capture panel and its header button against a real processor rig, from the row
 * layout and name field to the WAV files written to disk. FakeDesktop replaces the folder chooser,
 * folder opener, warning box and clocks, so a test can choose the answers and read back what was
 * asked. Clicks and notices of the recorder collection travel as posted messages, so a test
 * delivers them before it looks at the result. The recorder collection belongs to the processor
 * and not to the panel: a capture goes on when its panel is destroyed, and recorders need time
 * after a stop before they are idle.
 */
#include "EditorTestEnvironment.h"

#include "gui_shared/AudioCaptureControlPanel.h"
#include "gui_shared/AudioCaptureControlPanelButton.h"
#include "plugin_base/AudioRecorder.h"
#include "support/FakeSlave.h"
#include "zandorix/LogCapture.h"

#include <unistd.h>

namespace tltest
{
namespace
{
/** A folder of its own under the temporary folder, removed with everything in it. */
struct CaptureFolder
{
    // Without a name the folder gets one from the process id and a random number, so that parallel
    // runs do not share it. A fixed name is for tests whose picture shows the path.
    explicit CaptureFolder (const juce::String& name = {})
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile (name.isNotEmpty() ? name
                                                    : "tl_capture_" + juce::String (getpid()) + "_" +
                                                          juce::String (juce::Random::getSystemRandom().nextInt64())))
    {
        // A fixed name may still hold files of an earlier run that was cut short; they would upset
        // the file counts.
        dir.deleteRecursively();
        dir.createDirectory();
    }
    ~CaptureFolder() { dir.deleteRecursively(); }
    // Lists plain files directly in the folder, without subfolders or their contents.
    juce::Array<juce::File> files() const { return dir.findChildFiles (juce::File::findFiles, false); }
    juce::File dir;
};

/** What the panel asked of the desktop, with a clock the test moves. */
struct FakeDesktop
{
    struct Warning
    {
        juce::String title, message;
    };

    // The callbacks keep a pointer to this object, so it has to outlive any panel or button that
    // may still call them.
    AudioCaptureControlPanel::Services services()
    {
        AudioCaptureControlPanel::Services s;
        s.chooseFolder = [this] (const juce::String& title, const juce::File& start) -> std::optional<juce::File>
        {
            chooserTitles.add (title);
            chooserStarts.add (start);
            return nextChoice;
        };
        s.openFolder = [this] (const juce::File& f) { opened.add (f); };
        s.showWarning = [this] (const juce::String& t, const juce::String& m, juce::Component*) { warnings.push_back ({ t, m }); };
        // Calls the member at the time of use, so a test can put in its own clock even after the
        // services were handed out.
        s.nowNs = [this] { return nowNs(); };
        // JUCE counts months from 0, so month 3 is April: this local time appears in file names as
        // 20260409T101112. It never advances, which makes each start fall in the same second.
        s.nowMs = [] { return juce::Time (2026, 3, 9, 10, 11, 12, 0, true).toMilliseconds(); };
        s.documentsFolder = [this] { return documents.dir; };
        return s;
    }

    std::function<juce::int64()> nowNs = [] { return (juce::int64) (juce::Time::getMillisecondCounterHiRes() * 1.0e6); };
    // Empty stands for a chooser that was cancelled, and is the answer until a test sets another.
    std::optional<juce::File> nextChoice;
    juce::StringArray chooserTitles;
    juce::Array<juce::File> chooserStarts, opened;
    std::vector<Warning> warnings;
    CaptureFolder documents;
};

// Stores the folder in the preferences before returning, because a panel reads its destination
// when it is constructed.
std::unique_ptr<KorrimEditorRig> captureRig (const juce::File& folder, bool standalone = false)
{
    KorrimEditorRigOptions options;
    if (standalone)
        options.wrapper = juce::AudioProcessor::wrapperType_Standalone;
    auto rig = startedRig (options);
    rig->preferences->setAudioCaptureFolder (folder.getFullPathName());
    return rig;
}

// Makes the selected rows exactly those in the set. Only rows that differ are clicked, since a
// click toggles. triggerClick merely posts the click, so the messages are delivered before
// returning.
void setCaptureRows (AudioCaptureControlPanel& panel, const std::set<int>& on)
{
    for (size_t i = 0; i < panel.rows.size(); ++i)
        if (panel.rows[i].captureButton->getToggleState() != (on.count ((int) i) != 0))
            panel.rows[i].captureButton->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
}

/** Counts the samples of one channel's stream. */
struct SampleCounter : SampleSubscriberIfc
{
    void receiveSamples (const float*, int n) override { count += n; }
    // Atomic because a test polls the count while samples may be arriving on another thread.
    std::atomic<juce::int64> count { 0 };
};

// Tests wait for this after a stop, before they read the files or start again: a stop request
// alone does not mean that each recorder has finished.
bool allRecordersIdle (CommonAudioProcessor& p)
{
    for (int i = 0; i < p.getRecorders().getNumRecorders(); ++i)
        if (!p.getRecorders().getRecorder (i).isIdle())
            return false;
    return true;
}

/** Width and height from a PNG file's header, without decoding the picture. */
juce::Point<int> pngSize (const juce::File& f)
{
    juce::MemoryBlock b;
    // A PNG starts with an 8-byte signature, then the length and type of the header chunk at 4
    // bytes each, so the width is at byte 16 and the height at byte 20. Both need 24 bytes; a
    // shorter or unreadable file gives 0 x 0.
    if (!f.loadFileAsData (b) || b.getSize() < 24)
        return {};
    auto be32 = [&] (size_t at)
    {
        const auto* p = static_cast<const uint8_t*> (b.getData()) + at;
        // PNG numbers have the highest byte first: 00 00 1E 00 is 0x1E x 256 = 7680. The bytes are
        // widened to unsigned before the shift so that a high first byte cannot overflow a signed
        // int.
        return (int) ((uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | p[3]);
    };
    return { be32 (16), be32 (20) };
}

struct WavFile
{
    double rate = 0;
    int bits = 0, channels = 0;
    juce::AudioBuffer<float> samples;
};

WavFile readWav (const juce::File& f)
{
    WavFile w;
    juce::WavAudioFormat format;
    // The stream is released to the format, and the true tells it to delete the stream even if no
    // reader can be made. A missing or damaged file then gives a WavFile with rate 0 and no
    // channels.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (f.createInputStream().release(), true));
    if (reader == nullptr)
        return w;
    w.rate = reader->sampleRate;
    w.bits = (int) reader->bitsPerSample;
    w.channels = (int) reader->numChannels;
    w.samples.setSize (w.channels, (int) reader->lengthInSamples);
    // Reads the whole file from frame 0. The buffer was sized from the header just above, so every
    // frame has its place.
    reader->read (&w.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return w;
}
} // namespace

TEST (AudioCapture, RowsGroupsAndChannelLabelsFollowTheRecorders)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (rig->processor(), desktop.services());

    // Korrim's streams: Main (stereo), eight mono tracks, Input (stereo).
    ASSERT_EQ (panel.rows.size(), 10u);
    struct Item
    {
        int id;
        const char* text;
    };
    // The id of a group is the index of its first row plus 1: Main starts at row 0, the tracks at
    // row 1 and Input at row 9, hence 1, 2 and 10. The entry for all rows has an id well away from
    // these.
    const Item items[] = { { 1, "Main" }, { 2, "Individual Tracks" }, { 10, "Input" }, { 2577, "All" } };
    ASSERT_EQ (panel.quickSelector.getNumItems(), 4);
    int i = 0;
    // The bound on i keeps the loop inside the table, and the check after it shows that the menu
    // really gave four items.
    for (juce::PopupMenu::MenuItemIterator it (panel.quickSelector.getRootMenu()); it.next() && i < 4; ++i)
    {
        EXPECT_EQ (it.getItem().itemID, items[i].id);
        EXPECT_EQ (it.getItem().text, items[i].text);
    }
    EXPECT_EQ (i, 4);
    EXPECT_EQ (panel.quickSelector.getSelectedId(), 0);
    EXPECT_EQ (panel.quickSelector.getTextWhenNothingSelected(), "Select Group...");
    // The groups are keyed by the menu id and hold row indices counted from 0.
    EXPECT_EQ (panel.getGroups().at (2), (std::unordered_set<int> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ (panel.getGroups().at (2577).size(), 10u);

    struct Label
    {
        int row, channel;
        const char* text;
    };
    for (const auto& l : { Label { 0, 0, "L" }, Label { 0, 1, "R" }, Label { 1, 0, "1" }, Label { 3, 0, "3/4" }, Label { 7, 0, "9/10" },
                           Label { 9, 1, "R" } })
        EXPECT_EQ (panel.rows[(size_t) l.row].meters[(size_t) l.channel].label->getText(), l.text) << l.row;
    EXPECT_EQ (panel.rows[0].groupLabel->getText(), "Main");
    EXPECT_EQ (panel.rows[1].groupLabel->getText(), "Individual Tracks");
    EXPECT_EQ (panel.rows[2].groupLabel->getText(), "");

    struct Mono
    {
        const char* bus;
        int row;
        const char* label;
    };
    // The label is the number at the end of the bus name, which may be a pair such as 3/4. A
    // leading slash is dropped, and a name without digits falls back on the row number: Kick in
    // row 5 gives 5.
    for (const auto& m :
         { Mono { "BD 1", 1, "1" }, Mono { "RS/CP 3/4", 3, "3/4" }, Mono { "Kick", 5, "5" }, Mono { "/7", 2, "7" }, Mono { "//", 4, "4" } })
        EXPECT_EQ (AudioCaptureControlPanel::monoChannelLabel (m.bus, m.row), m.label) << m.bus;

    // Only the first stream is selected; monitoring shows the processor's flags.
    for (size_t i = 0; i < panel.rows.size(); ++i)
    {
        EXPECT_EQ (panel.rows[i].captureButton->getToggleState(), i == 0) << i;
        EXPECT_EQ (panel.rows[i].monitorButton->getToggleState(), rig->processor().getBusLayout().isMonitored ((int) i)) << i;
    }
    EXPECT_EQ (panel.textColour.getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (panel.dimColour.getARGB(), 0xffababab); // 0xf0 x 0.71428573, truncated
    EXPECT_EQ (panel.recordColour.getARGB(), 0xffdf575eu);
    // The bar colour shows the selection: row 0 is selected and uses the full text colour, row 1
    // is not and is dimmed.
    EXPECT_EQ (panel.rows[0].meters[0].meter->barColour.getARGB(), 0xfff0f0f0u);
    EXPECT_EQ (panel.rows[1].meters[0].meter->barColour.getARGB(), 0xffababab);
}

TEST (AudioCapture, QuickSelectorSetsExactlyOneGroupAndTheStartButtonFollows)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (rig->processor(), desktop.services());

    struct Case
    {
        int id;
        std::set<int> rows;
    };
    // All rows come just before Main alone, so the last case shows that choosing a group also
    // switches off the rows outside it.
    for (const auto& c :
         { Case { 2, { 1, 2, 3, 4, 5, 6, 7, 8 } }, Case { 10, { 9 } }, Case { 2577, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } }, Case { 1, { 0 } } })
    {
        // The synchronous notification makes the panel react before the call returns, so no
        // messages have to be delivered here.
        panel.quickSelector.setSelectedId (c.id, juce::sendNotificationSync);
        for (size_t i = 0; i < panel.rows.size(); ++i)
        {
            const bool on = c.rows.count ((int) i) != 0;
            EXPECT_EQ (panel.rows[i].captureButton->getToggleState(), on) << c.id << " row " << i;
            EXPECT_EQ (panel.rows[i].meters[0].meter->barColour, on ? panel.textColour : panel.dimColour) << c.id << " row " << i;
        }
        // The selector goes back to no selection after each choice. A combo box reports only a
        // change of id, so otherwise the same group could not be chosen twice in a row.
        EXPECT_EQ (panel.quickSelector.getSelectedId(), 0);
        EXPECT_EQ (panel.quickSelector.getTextWhenNothingSelected(), "Select Group...");
        EXPECT_TRUE (panel.startStopButton.isEnabled());
    }

    setCaptureRows (panel, {});
    EXPECT_FALSE (panel.startStopButton.isEnabled()) << "nothing to capture";
    setCaptureRows (panel, { 4 });
    EXPECT_TRUE (panel.startStopButton.isEnabled());

    // The row starts unmonitored, so one click has to switch it on, both on the button and in the
    // processor's bus layout.
    panel.rows[3].monitorButton->triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (rig->processor().getBusLayout().isMonitored (3), panel.rows[3].monitorButton->getToggleState());
    EXPECT_TRUE (panel.rows[3].monitorButton->getToggleState());
}

TEST (AudioCapture, NameFieldTakesLegalFileNamesOfAtMost64Characters)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& state = rig->processor().getPluginState();

    // The starting name: the paired device's name as a legal file name, else the processor's name.
    struct Start
    {
        juce::int64 uid;
        const char* deviceName;
        const char* expected;
    };
    // An id of 0 means that no device is paired, so the stored name is ignored and the processor's
    // name is used. With an id, characters that a file name cannot hold are dropped, and an empty
    // name gives the placeholder text.
    for (const auto& s : { Start { 0, "Ignored", "Korrim" }, Start { 77, "My:Kit/1?", "MyKit1" }, Start { 77, "", "No Device Selected" } })
    {
        state.setInt64 (StateIds::SelectedDeviceUID, s.uid);
        state.setSelectedDeviceName (s.deviceName);
        AudioCaptureControlPanel panel (rig->processor(), FakeDesktop().services());
        EXPECT_EQ (panel.nameEditor.getText(), s.expected) << s.deviceName;
    }

    AudioCaptureControlPanel panel (rig->processor(), FakeDesktop().services());
    struct Typed
    {
        juce::String before;
        juce::Range<int> selection;
        juce::String typed;
        juce::String after;
    };
    const juce::String sixty = juce::String::repeatedString ("n", 60);
    const juce::String full = juce::String::repeatedString ("m", 64);
    // The limit counts what remains after the selection is replaced. With 60 characters present, 4
    // of the 9 typed ones fit. With 64 present and 10 selected, 54 remain and 10 of the 12 fit.
    // With 64 present and nothing selected, none fit. Forbidden characters are simply left out.
    for (const auto& t :
         { Typed { "", {}, "a\"#@,;:<>*^|?\\/b", "ab" }, Typed { sixty, { 60, 60 }, "123456789", sixty + "1234" },
           Typed { full, { 54, 64 }, "abcdefghijkl", full.substring (0, 54) + "abcdefghij" }, Typed { full, { 64, 64 }, "x", full } })
    {
        panel.nameEditor.setText (t.before, juce::dontSendNotification);
        panel.nameEditor.setHighlightedRegion (t.selection);
        panel.nameEditor.insertTextAtCaret (t.typed);
        EXPECT_EQ (panel.nameEditor.getText(), t.after) << t.typed;
    }

    // A limit of 0 means no limit: the editor already holds 64 characters, yet the text passes,
    // less its forbidden characters.
    AudioCaptureControlPanel::NameRestrictionFilter unlimited (0);
    juce::TextEditor editor;
    editor.setText (full);
    EXPECT_EQ (unlimited.filterNewText (editor, "a<b>c"), "abc");
}

TEST (AudioCapture, MonitorGainKnobInDecibels)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& p = rig->processor();

    struct Gain
    {
        float stored;
        double shown;
    };
    // The knob shows 20 log10 of the gain, held to its range. A gain of 2 is 6.02 dB, shown as 6.0
    // in steps of 0.1; a gain of 100 is 40 dB, shown as 24. Zero and negative gains have no
    // logarithm and show the minimum.
    for (const auto& g : { Gain { 1.0f, 0.0 }, Gain { 0.0f, -24.0 }, Gain { -1.0f, -24.0 }, Gain { 2.0f, 6.0 }, Gain { 100.0f, 24.0 } })
    {
        p.setMonitorGain (g.stored);
        // A new panel for each gain, because this checks the value that the knob takes from the
        // processor at construction.
        AudioCaptureControlPanel panel (p, FakeDesktop().services());
        EXPECT_NEAR (panel.monitorGainKnob.getValue(), g.shown, 0.05) << g.stored;
    }

    AudioCaptureControlPanel panel (p, FakeDesktop().services());
    EXPECT_EQ (panel.monitorGainKnob.getMinimum(), -24.0);
    EXPECT_EQ (panel.monitorGainKnob.getMaximum(), 24.0);
    EXPECT_EQ (panel.monitorGainKnob.getInterval(), 0.1);
    struct Turn
    {
        double db;
        float gain;
    };
    // The way back is 10 to the power dB / 20, so the lowest position still lets sound through:
    // -24 dB is a gain of 0.0631, not silence.
    for (const auto& t : { Turn { -24.0, 0.0631f }, Turn { 0.0, 1.0f }, Turn { 6.0, 1.9953f }, Turn { 24.0, 15.849f } })
    {
        panel.monitorGainKnob.setValue (t.db, juce::sendNotificationSync);
        EXPECT_NEAR (p.getMonitorGain(), t.gain, 0.0005) << t.db;
    }
    // The conversions reach further than the knob: -100 dB is treated as silence and gives exactly
    // 0, and 1e-9, which would be -180 dB, is held at -100.
    EXPECT_EQ (AudioCaptureControlPanel::knobValueToGain (-100.0), 0.0f);
    EXPECT_EQ (AudioCaptureControlPanel::gainToKnobValue (1.0e-9f), -100.0);
}

TEST (AudioCapture, LayoutOfThePanel)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    AudioCaptureControlPanel panel (rig->processor(), FakeDesktop().services());
    panel.setSize (620, 564);

    using R = juce::Rectangle<int>;
    struct Box
    {
        const char* what;
        juce::Component* c;
        R bounds;
    };
    // A meter column is 27 pixels wide, with 24 more between groups. Main has its meters at 159
    // and 186, so BD starts at 159 + 2 x 27 + 24 = 237, SD at 264, and Input lies eight columns
    // and another gap after BD. A button is centred under its mono meter: 237 + 6 and 235 + 8 are
    // both 243.
    const Box boxes[] = {
        { "quick selector heading", &panel.quickSelectorHeading, R (14, 20, 580, 18) },
        { "quick selector", &panel.quickSelector, R (24, 42, 140, 28) },
        { "info", &panel.infoLabel, R (24, 512, 572, 28) },
        { "start/stop", &panel.startStopButton, R (260, 476, 100, 28) },
        { "browse", &panel.browseButton, R (516, 404, 80, 28) },
        { "destination", &panel.destinationEditor, R (24, 404, 480, 28) },
        { "destination heading", &panel.destinationHeading, R (14, 382, 580, 18) },
        { "name", &panel.nameEditor, R (24, 332, 572, 28) },
        { "name heading", &panel.nameHeading, R (14, 310, 580, 18) },
        { "capture heading", &panel.captureHeading, R (14, 264, 120, 24) },
        { "monitor heading", &panel.monitorHeading, R (14, 232, 120, 24) },
        { "gain label", &panel.monitorGainLabel, R (14, 98, 120, 24) },
        { "gain knob", &panel.monitorGainKnob, R (14, 130, 120, 60) },
        { "left meter", panel.monitorMeters[0].get(), R (44, 200, 60, 12) },
        { "right meter", panel.monitorMeters[1].get(), R (44, 212, 60, 12) },
        { "Main capture", panel.rows[0].captureButton.get(), R (172, 262, 16, 28) },
        { "Main monitor", panel.rows[0].monitorButton.get(), R (172, 230, 16, 28) },
        { "Main L meter", panel.rows[0].meters[0].meter.get(), R (159, 126, 12, 74) },
        { "Main R meter", panel.rows[0].meters[1].meter.get(), R (186, 126, 12, 74) },
        { "Main R label", panel.rows[0].meters[1].label.get(), R (174, 200, 36, 24) },
        { "BD capture", panel.rows[1].captureButton.get(), R (235, 262, 16, 28) },
        { "BD meter", panel.rows[1].meters[0].meter.get(), R (237, 126, 12, 74) },
        { "SD meter", panel.rows[2].meters[0].meter.get(), R (264, 126, 12, 74) },
        { "Input capture", panel.rows[9].captureButton.get(), R (490, 262, 16, 28) },
    };
    for (const auto& b : boxes)
        EXPECT_EQ (b.c->getBounds(), b.bounds) << b.what;

    EXPECT_EQ (panel.outlines[0], R (-1, 94, 621, 198));
    EXPECT_EQ (panel.outlines[1], R (0, 260, 620, 1));
    EXPECT_EQ (panel.outlines[2], R (144, 94, 476, 134));
    EXPECT_EQ (panel.openFolderLink.getPosition(), juce::Point<int> (24, 436));
    EXPECT_LT (panel.openFolderLink.getWidth(), 572) << "shrunk to its text";
    EXPECT_EQ (panel.rows[0].groupLabel->getBounds(), R (159, 98, 39, 24)); // 2 x 27 - 15
    // Comparing the width with the larger of 201 and itself is a check for at least 201 pixels, so
    // a label that needs more room for its text also passes.
    EXPECT_EQ (panel.rows[1].groupLabel->getWidth(), juce::jmax (8 * 27 - 15, panel.rows[1].groupLabel->getWidth()));
    EXPECT_EQ (panel.rows[0].meters[0].meter->barThickness, 12);
}

TEST (AudioCapture, CaptureLocksTheControlsAndCountsWholeSeconds)
{
    // The path is shown in the destination field and so is part of the golden pictures; a random
    // folder name would change them on each run.
    CaptureFolder folder ("tl_audio_capture_golden");
    auto rig = captureRig (folder.dir);
    auto& recorders = rig->processor().getRecorders();
    FakeDesktop desktop;
    juce::int64 elapsedNs = 0;
    // The clock is tied to the recorded start, so the time shown depends on elapsedNs alone and
    // not on how long the test takes.
    desktop.nowNs = [&] { return recorders.getCaptureStartNs() + elapsedNs; };
    AudioCaptureControlPanel panel (rig->processor(), desktop.services());
    panel.setSize (620, 564);
    // Row 2 is left out between two captured rows, to show below that a row outside the capture is
    // locked as well but gets no meter background.
    setCaptureRows (panel, { 0, 1, 3 });
    EXPECT_EQ (panel.startStopButton.getButtonText(), "Start Capture");
    expectMatchesGolden (RenderHarness::snapshot (panel, 620, 564), "AudioCaptureControlPanel-idle");

    panel.startStopButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (panel.isCapturing());
    EXPECT_TRUE (desktop.warnings.empty());
    // One file per selected row, and already there once the start is done, before any audio has
    // been passed in by this test.
    EXPECT_EQ (folder.files().size(), 3);
    for (auto* c : std::initializer_list<juce::Component*> { &panel.quickSelector, &panel.browseButton, panel.rows[0].captureButton.get(),
                                                             panel.rows[2].captureButton.get() })
        EXPECT_FALSE (c->isEnabled());
    // Monitoring stays available during a capture; only what would change the set of streams, the
    // destination or the name is locked.
    EXPECT_TRUE (panel.rows[2].monitorButton->isEnabled());
    EXPECT_TRUE (panel.nameEditor.isReadOnly());
    EXPECT_TRUE (panel.rows[1].meters[0].background->isVisible());
    EXPECT_FALSE (panel.rows[2].meters[0].background->isVisible()) << "not captured";

    struct Tick
    {
        juce::int64 seconds;
        const char* text;
    };
    for (const auto& t : { Tick { 0, "Stop (00:00)" }, Tick { 59, "Stop (00:59)" }, Tick { 61, "Stop (01:01)" },
                           Tick { 187, "Stop (03:07)" }, Tick { 600, "Stop (10:00)" }, Tick { 6000, "Stop (100:00)" } })
    {
        // Adding one nanosecond less than a second shows that the time is cut and not rounded:
        // 59.999999999 s still reads 00:59. Minutes are not turned into hours, so 6000 s reads
        // 100:00.
        elapsedNs = t.seconds * 1000000000 + 999999999;
        panel.timerCallback();
        EXPECT_EQ (panel.startStopButton.getButtonText(), t.text);
    }

    // The pulse runs between 0 and 1 in steps of 0.026, turning at either end.
    float highest = 0.0f;
    // At 0.026 per tick the whole way from 0 to 1 takes 39 ticks, so 40 are enough from any point
    // on the way up, and the bound ends the loop if the pulse never arrives.
    for (int i = 0; i < 40 && highest < 1.0f; ++i)
    {
        const float before = panel.getBlinkLevel();
        panel.timerCallback();
        highest = juce::jmax (highest, panel.getBlinkLevel());
        // The last step is cut short so that it ends exactly on 1, so its size is not compared
        // with 0.026.
        if (panel.getBlinkLevel() < 1.0f)
        {
            EXPECT_NEAR (panel.getBlinkLevel() - before, 0.026f, 1.0e-4f);
        }
    }
    EXPECT_EQ (highest, 1.0f);
    panel.timerCallback();
    EXPECT_NEAR (panel.getBlinkLevel(), 1.0f - 0.026f, 1.0e-4f);
    // The level becomes the alpha of a button colour: after the turn it is 0.974, and 0.974 x 255
    // = 248.4 gives 248.
    EXPECT_EQ (panel.startStopButton.findColour (0x2002030).getAlpha(), (juce::uint8) std::lround (panel.getBlinkLevel() * 255.0f));

    // A fixed picture while capturing: 1:23 elapsed, the pulse where these ticks left it.
    elapsedNs = 83LL * 1000000000;
    // This tick brings the button text to the new time and also moves the pulse one step. The
    // number of ticks so far is the same on each run, so the picture is repeatable.
    panel.timerCallback();
    expectMatchesGolden (RenderHarness::snapshot (panel, 620, 564), "AudioCaptureControlPanel-capturing");

    panel.startStopButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (panel.isCapturing());
    EXPECT_EQ (panel.startStopButton.getButtonText(), "Start Capture");
    EXPECT_TRUE (panel.browseButton.isEnabled());
    EXPECT_FALSE (panel.nameEditor.isReadOnly());
    EXPECT_FALSE (panel.rows[1].meters[0].background->isVisible());
}

TEST (AudioCapture, FailedStartsWarnStayIdleAndLeaveNoFiles)
{
    struct Case
    {
        const char* what;
        std::function<void (KorrimEditorRig&, CaptureFolder&)> arrange;
    };
    // Each case breaks the destination in another way. In the last one the folder is good, but a
    // stream name of 300 characters exceeds what common file systems allow for a file name; rows 0
    // and 1 come first, so files already made have to be removed again.
    const Case cases[] = {
        { "destination removed after the panel was made", [] (KorrimEditorRig&, CaptureFolder& f) { f.dir.deleteRecursively(); } },
        { "destination replaced by a plain file",
          [] (KorrimEditorRig&, CaptureFolder& f)
          {
              f.dir.deleteRecursively();
              f.dir.replaceWithText ("not a folder");
          } },
        { "the third stream's file cannot be made", [] (KorrimEditorRig& rig, CaptureFolder&)
          { rig.processor().getRecorders().getRecorder (3).setName (juce::String::repeatedString ("x", 300)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CaptureFolder folder;
        auto rig = captureRig (folder.dir);
        FakeDesktop desktop;
        AudioCaptureControlPanel panel (rig->processor(), desktop.services());
        setCaptureRows (panel, { 0, 1, 3 });
        // Runs after the panel exists and its rows are set, so the fault is first met by the start
        // itself and not by the constructor.
        c.arrange (*rig, folder);

        panel.startStopButton.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_FALSE (panel.isCapturing());
        ASSERT_EQ (desktop.warnings.size(), 1u);
        EXPECT_EQ (desktop.warnings[0].title, "Audio Capture");
        EXPECT_EQ (desktop.warnings[0].message, "Failed to create audio file(s)!");
        EXPECT_EQ (panel.startStopButton.getButtonText(), "Start Capture");
        EXPECT_TRUE (panel.browseButton.isEnabled());
        // In the first two cases the folder is gone or is a plain file, so there may be nothing to
        // list.
        if (folder.dir.isDirectory())
        {
            EXPECT_EQ (folder.files().size(), 0) << "the files this start made are removed";
        }
        // A start that fails partway must not leave the recorders of the earlier streams running.
        EXPECT_TRUE (allRecordersIdle (rig->processor()));
        folder.dir.deleteRecursively();
    }
}

TEST (AudioCapture, AnOverrunWhileCapturingShowsTheWarningUntilTheNextStart)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& p = rig->processor();
    auto& recorders = p.getRecorders();
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (p, desktop.services());
    Zandorix::LogCapture log;
    const juce::String warning =
        "Warning! Buffer overrun (i.e. audio dropout) occured while recording audio, possibly due to high CPU and/or disk load.";

    // Calls the panel directly instead of clicking; the result tells whether the files could be
    // made.
    ASSERT_TRUE (panel.startCapture());
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (panel.infoLabel.getText(), "");

    // The device's block, as the standalone audio callback hands it over, larger than a recorder's
    // 65,536-sample buffer: the captured row's write fails.
    std::vector<float> silence (70000, 0.0f);
    // Both channels may point to the same samples, as they are only read.
    const float* channels[] = { silence.data(), silence.data() };
    recorders.processBlock (channels, 2, 70000);
    ASSERT_TRUE (recorders.hasWriteFailed());
    // The panel is not showing (no timer of its own): the collection's own notice brings the warning.
    ASSERT_FALSE (panel.isShowing());
    // The notice does not arrive within processBlock, so the label is polled for up to 5 seconds.
    EXPECT_TRUE (waitUntil ([&] { return panel.infoLabel.getText() == warning; }, 5000));
    EXPECT_TRUE (log.contains (spdlog::level::warn, warning.toStdString()));
    EXPECT_TRUE (panel.isCapturing()) << "capturing goes on";

    // Stopping keeps the warning; the next start clears it.
    panel.startStopButton.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (panel.isCapturing());
    EXPECT_EQ (panel.infoLabel.getText(), warning);
    // A block without frames adds no audio but gives the recorders a turn after the stop. They
    // must be idle before the next start.
    recorders.processBlock (channels, 2, 0);
    ASSERT_TRUE (waitUntil ([&] { return allRecordersIdle (p); }, 10000));
    ASSERT_TRUE (panel.startCapture());
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (panel.infoLabel.getText(), "");

    // Empty blocks before and after the stop take the recorders through the start and the stop
    // without adding audio, and the wait lets them finish before the rig and folder are destroyed.
    recorders.processBlock (channels, 2, 0);
    recorders.stopCapture();
    recorders.processBlock (channels, 2, 0);
    EXPECT_TRUE (waitUntil ([&] { return allRecordersIdle (p); }, 10000));
}

TEST (AudioCapture, StreamsWithEqualOrEmptyNamesKeepAFileEach)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& recorders = rig->processor().getRecorders();
    // Two pairs collide: rows 1 and 2 share a name, and rows 4 and 5 have none, which leaves the
    // stream part out of the file name altogether.
    recorders.getRecorder (1).setName ("Same");
    recorders.getRecorder (2).setName ("Same");
    recorders.getRecorder (4).setName ({});
    recorders.getRecorder (5).setName ({});
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (rig->processor(), desktop.services());
    setCaptureRows (panel, { 1, 2, 4, 5 });

    ASSERT_TRUE (panel.startCapture());
    juce::StringArray names;
    for (const auto& f : folder.files())
        names.add (f.getFileName());
    // A folder listing has no fixed order. After sorting, a name with (2) comes before the plain
    // one, because a space sorts before the dot of .wav.
    names.sort (false);
    const juce::StringArray expected { "Korrim - 20260409T101112 (2).wav", "Korrim - 20260409T101112.wav",
                                       "Korrim - Same - 20260409T101112 (2).wav", "Korrim - Same - 20260409T101112.wav" };
    EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));

    // A second start in the same second (after a stop) overwrites none of them.
    recorders.stopCapture();
    // The fake clock stands still, so this start wants the same four names again and has to find
    // free ones: 4 + 4 = 8 files.
    ASSERT_TRUE (panel.startCapture());
    EXPECT_EQ (folder.files().size(), 8);
    recorders.stopCapture();
}

TEST (AudioCapture, TheFolderOpensThroughTheDesktopOpenerAsOneArgumentWithoutAShell)
{
    // A stand-in "xdg-open" first on the search path writes the count and the arguments it was given.
    CaptureFolder bin, root;
    const auto log = bin.dir.getChildFile ("arguments.txt");
    const auto opener = bin.dir.getChildFile ("xdg-open");
    // The script writes to a .part file and then renames it, so the wait below cannot see the log
    // before it is complete. The first line is the number of arguments, and each argument follows
    // on its own line.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$@\"; } > \"" + log.getFullPathName() +
                                             ".part\"\n"
                                             "mv \"" +
                                             log.getFullPathName() + ".part\" \"" + log.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    // Kept so that the search path can be put back; the environment belongs to the whole process
    // and would affect later tests.
    const juce::String oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    ::setenv ("PATH", (bin.dir.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    // A folder name a shell would run parts of.
    const auto folder = root.dir.getChildFile ("takes; $(touch ran) `touch ran` 'quoted'");
    ASSERT_TRUE (folder.createDirectory());
    // The real service this time, not the one of FakeDesktop, because the launching itself is
    // under test.
    const auto openFolder = AudioCaptureControlPanel::defaultServices().openFolder;
    openFolder (root.dir.getChildFile ("missing"));
    openFolder (folder);
    // The result is kept and checked only after the search path is restored, since a failed
    // assertion leaves the test at once and would skip that step.
    const bool opened = waitUntil ([&] { return log.existsAsFile(); }, 5000);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (opened);

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    lines.removeEmptyStrings();
    // One argument that equals the full path shows that spaces and quotes did not split it.
    EXPECT_EQ (lines.joinIntoString ("|"), "1|" + folder.getFullPathName()) << "the missing folder opens nothing";
    // A shell would have run touch in its working directory, so both likely places are searched
    // for the file. It is deleted afterwards so that it cannot fail a later run.
    for (const auto& dir : { root.dir, juce::File::getCurrentWorkingDirectory() })
    {
        const auto ran = dir.getChildFile ("ran");
        EXPECT_FALSE (ran.exists()) << "a shell ran part of the name in " << dir.getFullPathName();
        ran.deleteFile();
    }
}

TEST (AudioCapture, BrowseOpenFolderAndSnapshotKey)
{
    CaptureFolder folder, other;
    auto rig = captureRig (folder.dir);
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (rig->processor(), desktop.services());
    EXPECT_EQ (panel.getDestinationFolder(), folder.dir);
    EXPECT_EQ (panel.destinationEditor.getText(), folder.dir.getFullPathName());
    EXPECT_TRUE (panel.destinationEditor.isReadOnly());

    struct Choice
    {
        std::optional<juce::File> result;
        juce::File expected;
    };
    const auto plainFile = other.dir.getChildFile ("plain.txt");
    plainFile.replaceWithText ("x");
    // A cancelled chooser, a plain file and a missing folder each leave the destination as it was.
    // The valid choice comes last because the cases share one panel and build on each other.
    for (const auto& c : { Choice { std::nullopt, folder.dir }, Choice { plainFile, folder.dir },
                           Choice { other.dir.getChildFile ("missing"), folder.dir }, Choice { other.dir, other.dir } })
    {
        desktop.nextChoice = c.result;
        panel.browseButton.triggerClick();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (panel.getDestinationFolder(), c.expected);
        EXPECT_EQ (panel.destinationEditor.getText(), c.expected.getFullPathName());
        EXPECT_EQ (rig->preferences->getAudioCaptureFolder(), c.expected.getFullPathName());
    }
    EXPECT_EQ (desktop.chooserTitles[0], "Select a folder where the audio files will be stored.");
    EXPECT_EQ (desktop.chooserStarts[0], folder.dir);

    // A hyperlink button with a URL would open it by itself; with an empty one, the click reaches
    // only the service for opening folders.
    EXPECT_TRUE (panel.openFolderLink.getURL().isEmpty());
    panel.openFolderLink.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_EQ (desktop.opened.size(), 1);
    EXPECT_EQ (desktop.opened[0], other.dir);

    // A stored folder that is gone, or a stored text that is no absolute path: the music folder.
    for (const juce::String& stored :
         { folder.dir.getChildFile ("gone").getFullPathName(), juce::String ("relative/path"), juce::String() })
    {
        rig->preferences->setAudioCaptureFolder (stored);
        AudioCaptureControlPanel fresh (rig->processor(), desktop.services());
        EXPECT_EQ (fresh.getDestinationFolder(), juce::File::getSpecialLocation (juce::File::userMusicDirectory)) << stored;
        // The fallback is used without being stored, so a folder that is away for a while, such as
        // one on a removable disk, is found again later.
        EXPECT_EQ (rig->preferences->getAudioCaptureFolder(), stored) << "not written back";
    }

    // The snapshot needs a size, and its height follows from the proportions of the panel.
    panel.setSize (620, 564);
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::ctrlModifier, 0)));
    // Both modifiers are needed: Ctrl with End alone was refused just above.
    EXPECT_TRUE (panel.keyPressed (
        juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    const auto png = desktop.documents.dir.getChildFile ("Tandemlink Standalone Recording.png");
    ASSERT_TRUE (png.existsAsFile());
    EXPECT_EQ (pngSize (png).x, 7680);
    // 564 x 7680 / 620 is 6986.3, so a pixel of tolerance covers either way of rounding.
    EXPECT_NEAR (pngSize (png).y, 564.0 * 7680.0 / 620.0, 1.0);
}

TEST (AudioCapture, WindowFromTheHeaderButton)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& p = rig->processor();
    // With no paired device, the window title is built from the processor's name.
    p.getPluginState().setInt64 (StateIds::SelectedDeviceUID, 0);
    FakeDesktop desktop;
    AudioCaptureControlPanelButton button (p, juce::Colour (0xff0078a8), desktop.services());
    EXPECT_EQ (button.getTooltip(), "Show/hide audio capture window");
    EXPECT_EQ (button.getButtonText(), "A");
    EXPECT_EQ (button.findColour (FontButton::textColourId).getARGB(), 0x57f0f0f0u);
    EXPECT_EQ (button.findColour (FontButton::textOnColourId).getARGB(), 0xfff0f0f0u);

    // Zoom changes before the first click do nothing.
    p.getPluginState().setInt (StateIds::UIScale, 120);
    // No window exists yet, so this delivery shows that the button copes with a zoom change while
    // it has nothing to resize.
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (button.getWindow(), nullptr);
    p.getPluginState().setInt (StateIds::UIScale, 100);

    button.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    auto* window = button.getWindow();
    auto* panel = button.getPanel();
    ASSERT_NE (window, nullptr);
    ASSERT_NE (panel, nullptr);
    // The window appears through the desktop, which can take a while after the click was handled.
    ASSERT_TRUE (waitUntil ([&] { return window->isShowing(); }, 5000));
    EXPECT_EQ (window->getName(), "Korrim Audio Capture");
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (window->isResizable());
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getBackgroundColour().getARGB(), 0xff0078a8u);
    const int titleBar = window->getTitleBarHeight();
    EXPECT_EQ (window->getWidth(), 620);
    EXPECT_EQ (window->getHeight(), 564 + titleBar);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 620, 564));
    // Meters and timer run only while the window is visible; the same three values are checked the
    // other way round after it is closed.
    EXPECT_TRUE (panel->areMetersSubscribed());
    EXPECT_TRUE (panel->isTimerRunning());
    EXPECT_EQ (panel->getTimerInterval(), 33);

    // Zoom 140 %: the window grows, the panel keeps its size under a transform.
    const auto topLeft = window->getPosition();
    p.getPluginState().setInt (StateIds::UIScale, 140);
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (window->getWidth(), 868);
    // 564 x 1.4 is 789.6, rounded to 790. The title bar is not scaled, so it is added afterwards;
    // the width is exactly 620 x 1.4 = 868.
    EXPECT_EQ (window->getHeight(), 790 + titleBar);
    EXPECT_EQ (window->getPosition(), topLeft);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 620, 564));
    EXPECT_EQ (panel->getTransform(), juce::AffineTransform::scale (1.4f));
    // A damaged zoom does not make a singular transform.
    p.getPluginState().setInt (StateIds::UIScale, 0);
    EXPECT_TRUE (deliverPostedMessages());
    // A stored zoom of 0 counts as 100 %, so the width returns to 620.
    EXPECT_EQ (window->getWidth(), 620);

    // Capturing turns the glyph red; stopping turns it back.
    ASSERT_TRUE (panel->startCapture());
    EXPECT_TRUE (deliverPostedMessages());
    // Only the red differs between idle and capturing; the toggled-off glyph is translucent and
    // the toggled-on one opaque in both states.
    EXPECT_EQ (button.findColour (FontButton::textColourId).getARGB(), 0xaddf575eu);
    EXPECT_EQ (button.findColour (FontButton::textOnColourId).getARGB(), 0xffdf575eu);
    // Stops the collection directly and not through the panel, so the button has to learn of it
    // from the collection's notice.
    p.getRecorders().stopCapture();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (button.findColour (FontButton::textColourId).getARGB(), 0x57f0f0f0u);

    // The close button hides the window and releases the header button; meters stop while hidden.
    window->closeButtonPressed();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (panel->areMetersSubscribed());
    EXPECT_FALSE (panel->isTimerRunning());

    // Changes the selection while the window is hidden. Finding it again after the next click
    // shows that closing hides the panel and does not rebuild it.
    setCaptureRows (*panel, { 2 });
    button.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_EQ (button.getWindow(), window) << "the same window";
    EXPECT_EQ (button.getPanel(), panel) << "the same panel, in the same state";
    EXPECT_TRUE (panel->rows[2].captureButton->getToggleState());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (panel->areMetersSubscribed());

    // The window's snapshot key.
    EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::F6Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (window->keyPressed (
        juce::KeyPress (juce::KeyPress::F6Key, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
    const auto png = desktop.documents.dir.getChildFile ("Tandemlink Audio Capture.png");
    ASSERT_TRUE (png.existsAsFile());
    // The picture is ten times the width of the window, title bar and zoom included, unlike the
    // fixed width of the panel's own snapshot.
    EXPECT_EQ (pngSize (png).x, window->getWidth() * 10);

    // A click while the window is minimised but visible hides it.
    window->setMinimised (true);
    EXPECT_TRUE (deliverPostedMessages());
    button.triggerClick();
    EXPECT_TRUE (deliverPostedMessages());
    // A minimised window still counts as visible, so the click hides it instead of bringing it
    // back.
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (button.getToggleState());
}

TEST (AudioCapture, TitleNamesThePairedDevice)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& state = rig->processor().getPluginState();
    struct Title
    {
        juce::int64 uid;
        const char* name;
        const char* title;
    };
    // The name counts only with a nonzero id: the last case has a name stored but no device, and
    // the title falls back on the processor's name.
    for (const auto& t : { Title { 5, "Studio Korrim", "Studio Korrim Audio Capture" }, Title { 5, "", "No Device Selected Audio Capture" },
                           Title { 0, "Unused", "Korrim Audio Capture" } })
    {
        state.setInt64 (StateIds::SelectedDeviceUID, t.uid);
        state.setSelectedDeviceName (t.name);
        // A new button for each case, because the title is taken when the first click creates the
        // window.
        AudioCaptureControlPanelButton button (rig->processor(), juce::Colour (0xff0078a8), FakeDesktop().services());
        button.clicked(); // at once: the processor may re-pair once messages run
        ASSERT_NE (button.getWindow(), nullptr);
        EXPECT_EQ (button.getWindow()->getName(), t.title);
    }
}

TEST (AudioCapture, StandaloneOneSecondCaptureWritesEachSelectedStream)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir, true);
    auto& p = rig->processor();
    ASSERT_TRUE (p.isStandaloneWrapper());
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (p, desktop.services());
    setCaptureRows (panel, { 0, 1, 3 });

    // Audio must be flowing before the capture starts.
    auto meter = std::make_shared<PlainVerticalLevelMeter>();
    p.getRecorders().getRecorder (1).addListener (0, meter);
    ASSERT_TRUE (waitUntil ([&] { return meter->pendingPeak.load() > 0.0f; }, 10000)) << "no device audio";
    p.getRecorders().getRecorder (1).removeListener (meter);

    // About one second of device audio, counted from the start.
    panel.startStopButton.triggerClick();
    ASSERT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (panel.isCapturing());
    auto counter = std::make_shared<SampleCounter>();
    // Added after the start, so it counts only samples that arrive during the capture; 48000 of
    // them are one second at the device rate.
    p.getRecorders().getRecorder (1).addListener (0, counter);
    ASSERT_TRUE (waitUntil ([&] { return counter->count.load() >= 48000; }, 10000)) << "no device audio";
    p.getRecorders().getRecorder (1).removeListener (counter);
    panel.startStopButton.triggerClick();
    ASSERT_TRUE (deliverPostedMessages());
    ASSERT_FALSE (panel.isCapturing());
    // The files are read next, and they are finished only when the recorders are idle.
    ASSERT_TRUE (waitUntil ([&] { return allRecordersIdle (p); }, 10000));

    struct Stream
    {
        const char* file;
        int channels;
        int firstDeviceChannel;
    };
    // Main takes device channels 0 and 1, so the mono row n reads channel n + 1: row 1 is channel
    // 2 and row 3 is channel 4. The slashes of the stream name become dashes in the file name.
    const Stream streams[] = { { "Korrim - Main - 20260409T101112.wav", 2, 0 },
                               { "Korrim - BD 1 - 20260409T101112.wav", 1, 2 },
                               { "Korrim - RS-CP 3-4 - 20260409T101112.wav", 1, 4 } };
    juce::StringArray names;
    for (const auto& f : folder.files())
        names.add (f.getFileName());
    EXPECT_EQ (folder.files().size(), 3) << names.joinIntoString ("|");
    for (const auto& s : streams)
    {
        SCOPED_TRACE (s.file);
        const auto f = folder.dir.getChildFile (s.file);
        ASSERT_TRUE (f.existsAsFile());
        const auto w = readWav (f);
        EXPECT_EQ (w.rate, 48000.0);
        EXPECT_EQ (w.bits, 24);
        ASSERT_EQ (w.channels, s.channels);
        const int n = w.samples.getNumSamples();
        // The stop falls somewhere after the first second, so the length is only bounded: between
        // 0.8 and 1.6 seconds, or 38400 and 76800 frames.
        EXPECT_GT (n, 48000 * 8 / 10);
        EXPECT_LT (n, 48000 * 16 / 10);
        // A remainder would mean a block cut at the start or end. The comparison below reads every
        // seventh frame; 7 and 128 share no factor, so over the file it still reaches every
        // position within a block.
        EXPECT_EQ (n % 128, 0) << "whole device blocks";
        // The capture starts on a block boundary: frame k holds the device's frame k % 128.
        for (int ch = 0; ch < s.channels; ++ch)
            for (int k = 0; k < n; k += 7)
                ASSERT_NEAR (w.samples.getSample (ch, k), FakeSlave::inputSample (s.firstDeviceChannel + ch, k % 128), 1.0e-5)
                    << "channel " << ch << " frame " << k;
    }
}
TEST (AudioCapture, ARunningCaptureOutlivesItsPanelAndTheNextPanelShowsIt)
{
    CaptureFolder folder;
    auto rig = captureRig (folder.dir);
    auto& p = rig->processor();
    FakeDesktop desktop;
    juce::int64 elapsedNs = 0;
    // Reads the start time and elapsedNs at each call, so the clock holds for both panels and for
    // the capture they share.
    desktop.nowNs = [&] { return p.getRecorders().getCaptureStartNs() + elapsedNs; };
    {
        AudioCaptureControlPanel first (p, desktop.services());
        setCaptureRows (first, { 1, 2 });
        // The panel is destroyed at the end of this block while its capture is running.
        ASSERT_TRUE (first.startCapture());
    }
    EXPECT_TRUE (deliverPostedMessages());
    ASSERT_TRUE (p.getRecorders().getRequestedMode() != AudioRecorderCollection::stopped) << "closing the panel does not stop";

    // A header button made now shows the idle glyph until the collection's next notice.
    AudioCaptureControlPanelButton button (p, juce::Colour (0xff0078a8), desktop.services());
    EXPECT_EQ (button.findColour (FontButton::textColourId).getARGB(), 0x57f0f0f0u);

    elapsedNs = 125LL * 1000000000;
    AudioCaptureControlPanel second (p, desktop.services());
    EXPECT_TRUE (second.isCapturing());
    // 125 seconds are 2 minutes and 5. The new panel takes the running state in its constructor,
    // before any timer tick or message.
    EXPECT_EQ (second.startStopButton.getButtonText(), "Stop (02:05)");
    EXPECT_FALSE (second.browseButton.isEnabled());
    EXPECT_TRUE (second.rows[0].captureButton->getToggleState()) << "a new panel selects row 0 again";
    EXPECT_FALSE (second.rows[1].captureButton->getToggleState());

    // The stop comes from outside both the panel and the button, so the panel has to follow the
    // collection's notice.
    p.getRecorders().stopCapture();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_FALSE (second.isCapturing());
    EXPECT_EQ (second.startStopButton.getButtonText(), "Start Capture");
    EXPECT_TRUE (second.browseButton.isEnabled()) << "a stop from elsewhere reaches the panel";
    EXPECT_EQ (button.findColour (FontButton::textColourId).getARGB(), 0x57f0f0f0u);
}

TEST (AudioCapture, RandomUseKeepsThePanelConsistent)
{
    CaptureFolder folder, other;
    auto rig = captureRig (folder.dir);
    auto& p = rig->processor();
    FakeDesktop desktop;
    AudioCaptureControlPanel panel (p, desktop.services());
    panel.setSize (620, 564);
    // A fixed seed repeats the same steps on each run, so the step number printed with a failure
    // leads back to the same situation.
    juce::Random random (20261219);
    const juce::String alphabet = "abcXYZ019 _-.\"#@,;:<>*^|?\\/\u00e9";

    int starts = 0, stops = 0;
    for (int step = 0; step < 400; ++step)
    {
        switch (random.nextInt (9))
        {
            case 0: panel.rows[(size_t) random.nextInt ((int) panel.rows.size())].captureButton->triggerClick(); break;
            case 1: panel.rows[(size_t) random.nextInt ((int) panel.rows.size())].monitorButton->triggerClick(); break;
            case 2:
            {
                // Four ids exist in the menu and four do not; an unknown one must leave the
                // selector without a selection as well.
                const int ids[] = { 1, 2, 10, 2577, 3, 0, -5, 99999 };
                panel.quickSelector.setSelectedId (ids[random.nextInt (8)], juce::sendNotificationSync);
                break;
            }
            case 3:
            {
                juce::String typed;
                for (int n = random.nextInt (40); --n >= 0;)
                    typed += alphabet[random.nextInt (alphabet.length())];
                // The two ends are drawn independently. A JUCE range whose end lies before its
                // start becomes empty, and positions past the text are possible too, so this tries
                // plain insertion as well as replacement.
                panel.nameEditor.setHighlightedRegion ({ random.nextInt (70), random.nextInt (70) });
                panel.nameEditor.insertTextAtCaret (typed);
                break;
            }
            case 4:
            {
                // Read before the click, since the click changes it; it decides which of the two
                // counters goes up.
                const bool wasCapturing = panel.isCapturing();
                panel.startStopButton.triggerClick();
                EXPECT_TRUE (deliverPostedMessages());
                (wasCapturing ? stops : starts) += 1;
                break;
            }
            case 5:
            {
                // The last choice does not exist, so the panel must keep the folder it has.
                const std::optional<juce::File> choices[] = { std::nullopt, folder.dir, other.dir, other.dir.getChildFile ("no") };
                desktop.nextChoice = choices[random.nextInt (4)];
                panel.browseButton.triggerClick();
                break;
            }
            // From -30 to 30, and so past both ends of the knob's range of 24 dB either way.
            case 6: panel.monitorGainKnob.setValue (random.nextDouble() * 60.0 - 30.0, juce::sendNotificationSync); break;
            case 7:
                // Up to 49 ticks in a row, more than the 39 that the pulse needs from one end to
                // the other, so it can turn within one step.
                for (int n = random.nextInt (50); --n >= 0;)
                    panel.timerCallback();
                break;
            // Sizes start at 0, so the layout also has to cope with less room than its margins
            // take.
            default: panel.setSize (random.nextInt (900), random.nextInt (900)); break;
        }
        EXPECT_TRUE (deliverPostedMessages());

        const auto name = panel.nameEditor.getText();
        ASSERT_LE (name.length(), AudioCaptureControlPanel::maxNameLength) << step;
        // A legal name stays as it is when it is made legal again, so equality shows that no
        // forbidden character got in by typing or pasting.
        ASSERT_EQ (name, juce::File::createLegalFileName (name)) << step;
        ASSERT_TRUE (panel.getDestinationFolder().isDirectory()) << step;
        // Holds after each step because the messages were delivered just before: browsing is open
        // exactly when no capture runs.
        ASSERT_EQ (panel.browseButton.isEnabled(), !panel.isCapturing()) << step;
        ASSERT_EQ (panel.quickSelector.getSelectedId(), 0) << step;
        ASSERT_GE (p.getMonitorGain(), 0.0f) << step;
    }
    // The steps may end during a capture; it is stopped before the panel, the rig and the folders
    // are destroyed.
    if (panel.isCapturing())
        p.getRecorders().stopCapture();
    EXPECT_TRUE (deliverPostedMessages());
    EXPECT_GT (starts, 0);
    // The destination stays an existing folder throughout, so no start should have failed and
    // asked for a warning.
    EXPECT_TRUE (desktop.warnings.empty());
}
} // namespace tltest
