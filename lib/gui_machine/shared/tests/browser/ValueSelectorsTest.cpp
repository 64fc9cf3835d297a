/*
 * Checks the button rows that pick one value from a small set: banks, filter types, waveforms,
 * ratios, trigger modes and bass drum shapes. Most tests click a button, deliver the posted
 * messages, then compare the selection, the toggle states and the readings a Recorder took. The
 * number of readings matters: in a radio group, replacing a lit button gives two messages, one for
 * the button going off and one for the button going on. Layout, texts and tooltips are checked on
 * the same controls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestEnvironment.h"
#include "support/TestUtil.h"
#include "gui_shared/ValueSelectors.h"

namespace
{
/** Records a reading of the selection at every delivered change message. */
template <typename Read>
struct Recorder : SafeChangeListener
{
    // Registers on construction and unregisters on destruction, so the source has to be declared
    // first and outlive the recorder.
    Recorder (SafeChangeBroadcaster& b, Read r) : source (b), read (r) { source.addChangeListener (this); }
    ~Recorder() override { source.removeChangeListener (this); }
    // The reading is taken on delivery, not at the click. Messages still queued when a later click
    // has changed the selection therefore all record the newest value.
    void sourceUpdated (SafeChangeBroadcaster&) override { seen.push_back (read()); }
    SafeChangeBroadcaster& source;
    Read read;
    std::vector<int> seen;
};
// Lets a test write Recorder r (source, lambda), since the type of a lambda cannot be spelled out.
template <typename Read>
Recorder (SafeChangeBroadcaster&, Read) -> Recorder<Read>;
} // namespace

TEST (ValueSelectors, BankButtonsReportTheRadioSwitchThenTheNewBank)
{
    BankButtons b;
    b.setSize (320, 20);
    EXPECT_EQ (b.selectedBank, 0);
    EXPECT_EQ (b.getButton (15).getButtonText(), "P");
    EXPECT_EQ (b.getButton (15).getComponentID(), "15");
    // 320 pixels over 16 banks give cells of 20; each button is 18 wide and leaves a 2 pixel gap.
    EXPECT_EQ (b.getButton (1).getBounds(), juce::Rectangle<int> (20, 0, 18, 20));

    // Lights button 0 before the recorder is attached. The next click then has a lit button to
    // switch off, and this click's own message is not recorded.
    b.getButton (0).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    Recorder r (b, [&b] { return b.selectedBank; });
    b.getButton (2).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (r.seen, (std::vector<int> { 2, 2 })); // two messages, read after the second click
    EXPECT_EQ (b.selectedBank, 2);
    // No other button goes off this time, so the click adds one message, bringing the total from 2
    // to 3.
    b.getButton (2).triggerClick(); // stays on
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (r.seen.size(), 3u);
    EXPECT_EQ (b.selectedBank, 2);
    EXPECT_TRUE (b.getButton (2).getToggleState());
}

TEST (ValueSelectors, FilterTypeFollowsItsList)
{
    // The list assigns a type to each button: button 0 selects type 4 and button 1 selects type 0.
    // getFilterType returns the type, not the button position.
    zandorix::SelectFilterType f ({ 4, 0 });
    ASSERT_EQ (f.getNumButtons(), 2);
    EXPECT_EQ (f.getButton (0).getButtonText(), "i");
    EXPECT_EQ (f.getButton (0).getTooltip(), "Click to select the 2-Pole High Pass filter with 12db/oct.");
    Recorder r (f, [&f] { return f.getFilterType(); });
    // Type 3 is not in the list, so no button can show it and both go dark. A message from this
    // call would appear as an extra reading below.
    f.setFilterType (3, false);
    EXPECT_FALSE (f.getButton (0).getToggleState());
    EXPECT_FALSE (f.getButton (1).getToggleState());
    f.getButton (1).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    // One reading only, because no button was lit that had to go off first. Its value is type 0,
    // although button 1 was clicked.
    EXPECT_EQ (r.seen, (std::vector<int> { 0 }));
    EXPECT_TRUE (f.getButton (1).getToggleState());
    f.getButton (1).triggerClick(); // the selected type stays selected, one more message
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (r.seen, (std::vector<int> { 0, 0 }));
    EXPECT_TRUE (f.getButton (1).getToggleState());

    zandorix::SelectFilterType odd ({ 9, -1 }); // unknown types: no glyph, no tooltip
    EXPECT_TRUE (odd.getButton (0).getButtonText().isEmpty());
    EXPECT_TRUE (odd.getButton (1).getTooltip().isEmpty());

    zandorix::SelectFilterType all ({ 0, 1, 2, 3, 4, 5, 6 });
    all.margin = 1;
    all.setSize (100, 30);
    // 100 / 7 gives whole cells of 14, less the margin of 1, so 13 wide.
    EXPECT_EQ (all.getButton (0).getBounds(), juce::Rectangle<int> (0, 0, 13, 20));
    // The last button starts at 6 * 14 = 84 and runs to the right edge at 100, taking up the
    // rounding remainder and needing no margin.
    EXPECT_EQ (all.getButton (6).getBounds(), juce::Rectangle<int> (84, 0, 16, 20));
}

TEST (ValueSelectors, LfoWaveform)
{
    SelectLFOWaveform w;
    w.setSize (140, 30);
    EXPECT_EQ (w.getButton (6).getBounds(), juce::Rectangle<int> (120, 0, 20, 20));
    Recorder r (w, [&w] { return w.getWaveform(); });
    // With false as second argument the button lights but no message is sent; the delivery below
    // would bring out a queued one.
    w.setWaveform (2, false);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_TRUE (r.seen.empty());
    EXPECT_TRUE (w.getButton (2).getToggleState());
    EXPECT_FALSE (w.getButton (0).getToggleState());
    w.getButton (5).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (r.seen, (std::vector<int> { 5, 5 })); // the radio group first switches 2 off
    EXPECT_TRUE (w.getButton (5).getToggleState());
    EXPECT_FALSE (w.getButton (2).getToggleState());
    // The second argument is true here, so the unchanged count of 2 shows that an ignored value
    // notifies nobody either.
    for (int bad : { -1, 7, 1000 }) // not a button: ignored
        w.setWaveform (bad, true);
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (w.getWaveform(), 5);
    EXPECT_EQ (r.seen.size(), 2u);
}

TEST (ValueSelectors, PushButtonRows)
{
    SidechainEQSelector s;
    s.setSize (200, 40);
    // Four cells of 50 with a 2 pixel gap give 48. The height of 24 is centred in 40: (40 - 24) /
    // 2 = 8.
    EXPECT_EQ (s.getButton (1).getBounds(), juce::Rectangle<int> (50, 8, 48, 24));
    Recorder r (s, [&s] { return s.selectedIndex; });
    s.getButton (3).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (r.seen, (std::vector<int> { 3 }));
    EXPECT_TRUE (s.getButton (3).getToggleState());
    EXPECT_FALSE (s.getButton (0).getToggleState());
    s.selectedIndex = 1;
    // Needed after selectedIndex is assigned directly: this call brings the toggle states in line
    // with the index.
    s.updateButtonStates();
    EXPECT_TRUE (s.getButton (1).getToggleState());
    EXPECT_FALSE (s.getButton (3).getToggleState());
    s.selectedIndex = 9; // outside the buttons: nothing lit, nothing broken
    s.updateButtonStates();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (s.getButton (i).getToggleState());

    CompressionRatioSelector c;
    c.setSize (200, 24);
    c.createButtons();
    ASSERT_EQ (c.getNumButtons(), 4);
    EXPECT_EQ (c.getButton (3).getButtonText(), "MAX");
    // No gap in this row: the fourth cell starts at 3 * 50 = 150 and fills its whole 50 pixels.
    EXPECT_EQ (c.getButton (3).getBounds(), juce::Rectangle<int> (150, 0, 50, 24));
    EXPECT_TRUE (c.getButton (0).getToggleState());
    auto* before = &c.getButton (0);
    c.setHue (4);
    // setHue builds new buttons, so both counts must stay at 4. Old buttons left behind as
    // children would raise the second one.
    EXPECT_EQ (c.getNumButtons(), 4);
    EXPECT_EQ (c.getNumChildComponents(), 4);
    // Fetched again after setHue, because references to the earlier buttons are no longer valid.
    EXPECT_EQ (c.getButton (0).hue, 4);
    (void) before; // replaced: not dereferenced
    Recorder rc (c, [&c] { return c.selectedIndex; });
    c.getButton (2).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (rc.seen, (std::vector<int> { 2 }));
}

TEST (ValueSelectors, TriggerModes)
{
    TriggerModeSelector t;
    ASSERT_EQ (t.getNumButtons(), 5);
    EXPECT_EQ (t.getButton (3)->getButtonText(), "ONE");
    EXPECT_EQ (t.gap, 0);
    // Checked without a setSize call, so these bounds hold for a newly built selector.
    EXPECT_EQ (t.getButtonBounds(), juce::Rectangle<int> (0, 0, 34, 24));
    t.setHue (5);
    EXPECT_EQ (t.getButton (4)->hue, 5);
}

// The glyph or text and the tooltip of every button of the filter type, LFO waveform, trigger mode and
// sidechain selectors.
TEST (ValueSelectors, ButtonTextsAndTooltips)
{
    // Expected text and tooltip of one button; the position in each table below is the button
    // number.
    struct Row
    {
        const char* text;
        const char* tooltip;
    };
    const Row filters[] = {
        { "k", "Click to select the 2-Pole Low Pass filter with 12db/oct." },
        { "j", "Click to select the 1-Pole Low Pass filter with 6db/oct." },
        { "f", "Click to select the 1-Pole Band Pass filter with 6db/oct." },
        { "h", "Click to select the 1-Pole High Pass filter with 6db/oct." },
        { "i", "Click to select the 2-Pole High Pass filter with 12db/oct." },
        { "e", "Click to select the 1-Pole Band Stop filter." },
        { "l", "Click to select the 1-Pole Peak filter." },
    };
    // Types are listed in ascending order, so button i shows type i and the table can be read by
    // type.
    zandorix::SelectFilterType f ({ 0, 1, 2, 3, 4, 5, 6 });
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (f.getButton (i).getButtonText(), filters[i].text) << i;
        EXPECT_EQ (f.getButton (i).getTooltip(), filters[i].tooltip) << i;
    }
    const Row waveforms[] = {
        { "y", "Click to select the Triangle waveform for the LFO." },
        { "X", "Click to select the Sine waveform for the LFO." },
        { "[", "Click to select the Square waveform for the LFO." },
        { "~", "Click to select the Saw waveform for the LFO." },
        { "z", "Click to select the Exponential waveform for the LFO." },
        { "{", "Click to select the Ramp waveform for the LFO." },
        { "B", "Click to select the Random waveform for the LFO. (Start phase has no effect)" },
    };
    SelectLFOWaveform w;
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (w.getButton (i).getButtonText(), waveforms[i].text) << i;
        EXPECT_EQ (w.getButton (i).getTooltip(), waveforms[i].tooltip) << i;
    }
    const Row modes[] = {
        { "FREE", "The default free-running mode. It makes the LFO run continuously, never restarting or stopping." },
        { "TRIG", "Makes the LFO restart when triggered." },
        { "HOLD", "Makes the LFO run free in the background, but when triggered the LFO output level is latched and held still until "
                  "the next trigger." },
        { "ONE", "Makes the LFO start from the beginning when triggered, run for one cycle and then stop, similar to an envelope." },
        { "HALF", "Makes the LFO start from the beginning when triggered, run for half a cycle and then stop." },
    };
    TriggerModeSelector t;
    for (int i = 0; i < 5; ++i)
    {
        // getButton returns a pointer in this selector, and a reference in the others checked
        // here.
        EXPECT_EQ (t.getButton (i)->getButtonText(), modes[i].text) << i;
        EXPECT_EQ (t.getButton (i)->getTooltip(), modes[i].tooltip) << i;
    }
    const Row sidechain[] = {
        { "OFF", "OFF lets the sidechain signal remain unchanged." },
        { "LPF", "Lowpass filters the signal prior to analysis, making the compressor react mostly to the bass." },
        { "HPF", "Passes the signal through a highpass filter before it is analyzed, making the compressor react less to the bass." },
        { "HIT", "Results in a balanced equalization of the sidechain signal, making the compressor react similarly to all frequencies "
                 "of the signal." },
    };
    SidechainEQSelector e;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (e.getButton (i).getButtonText(), sidechain[i].text) << i;
        EXPECT_EQ (e.getButton (i).getTooltip(), sidechain[i].tooltip) << i;
    }
}

TEST (ValueSelectors, BassDrumSelectors)
{
    BassDrumWaveformSelector plain;
    // Nothing is selected before the first click, which is reported as -1 and not as button 0.
    EXPECT_EQ (plain.getSelectedIndex(), -1);
    plain.setTooltip ("tip");
    // A tooltip set on the selector is passed on to its buttons.
    EXPECT_EQ (plain.getButton (2).getTooltip(), "tip");
    plain.setSize (99, 60);
    EXPECT_EQ (plain.title.getBounds(), juce::Rectangle<int> (0, 2, 99, 20));
    // 99 / 3 gives cells of 33, so button 1 starts at 33 and is 31 wide with a 2 pixel gap.
    EXPECT_EQ (plain.getButton (1).getBounds(), juce::Rectangle<int> (33, 29, 31, 24));

    BassDrumSharpWaveformSelector sharp;
    sharp.setSize (90, 40);
    EXPECT_EQ (sharp.getButton (2).getBounds(), juce::Rectangle<int> (56, 0, 26, 20));
    // Rows hold three buttons, so button 4 is column 1 of row 1. Steps of 26 + 2 across and 20 + 2
    // down put it at 28, 22.
    EXPECT_EQ (sharp.getButton (4).getBounds(), juce::Rectangle<int> (28, 22, 26, 20));
    Recorder r (sharp, [&sharp] { return sharp.getSelectedIndex(); });
    sharp.getButton (1).triggerClick();
    // Delivered between the clicks so that the first reading is still 1; with both clicks queued,
    // the readings would show the later selection.
    EXPECT_TRUE (tltest::deliverPostedMessages());
    sharp.getButton (3).triggerClick();
    EXPECT_TRUE (tltest::deliverPostedMessages());
    // The first click finds nothing lit and sends one message. The second switches button 1 off
    // and button 3 on, which gives two, both read as 3.
    EXPECT_EQ (r.seen, (std::vector<int> { 1, 3, 3 }));
}
