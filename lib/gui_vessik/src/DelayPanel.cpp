/*
 * Builds a page of delay controls and keeps two pictures, ring and inputFilter, in step with them.
 * The constructor registers the knobs, sliders and toggle as slots, and EffectPage then carries
 * values both ways: the shown hooks update the pictures when data arrives, the edited hooks when
 * the user moves a control. A change reported by inputFilter takes another path, through
 * sourceUpdated, which writes the two filter slots itself. Ids are matched to slots by position,
 * so setParameterIds depends on the order of the add calls in the constructor.
 */
#include "gui_vessik/DelayPanel.h"

#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

namespace Vessik
{
namespace
{
// Keeps widths and heights from going negative when the panel is smaller than its fixed margins.
int nn (int v) { return juce::jmax (0, v); }

/** v / 256 (integer division) and x << 8. */
EffectPage::Conversion divided (int offset = 0)
{
    // With offset 1, stored 8192 shows as 8192 / 256 + 1 = 33 and 33 goes back as 32 * 256 = 8192.
    // With offset -64, stored 16384 shows as 0. Both lambdas must use the same offset or an edit
    // would not read back as itself.
    return { [offset] (int v) { return (double) (v / 256 + offset); }, [offset] (int x) { return (x - offset) * 256; } };
}

/** A graph's box and its two 8-pixel side lines at height lineY. */
void fillBox (juce::Graphics& g, juce::Rectangle<int> box, int lineY)
{
    g.fillRect (box);
    g.fillRect (box.getX() - 8, lineY - 1, 8, 2);
    g.fillRect (box.getRight(), lineY - 1, 8, 2);
}
} // namespace

// Integer percentage in which 64 reads as 100: 32 gives 50 and 127 gives 12700 / 64 = 198. The
// range limit in truncated also keeps the multiplication by 100 from overflowing.
juce::String DelayPanel::feedbackText (double x) { return juce::String (truncated (x) * 100 / 64); }

DelayPanel::DelayPanel (VessikAudioProcessor& p)
    : EffectPage (p),
      feedback ("Feedback", 127, feedbackText),
      pingPong (std::make_unique<LabeledOnOffButton> ("Ping Pong")),
      volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>())
{
    // The reference stays usable while further slots are added, because EffectPage reserves the
    // slot storage up front.
    auto& t = addKnob (time,
                       "Sets the delay time relative to the current BPM. Measured in 128th notes. A setting of 32 equals a one beat "
                       "delay (four 1/16th notes).",
                       divided (1));
    t.label = &timeLabel;
    time.setRange (1.0, 128.0, 1.0);
    t.shown = [this] (int, double x) { ring.setTime (x); };
    t.edited = [this] (double x) { ring.setTime (x); };
    auto& f = addKnob (feedback,
                       "Sets the amount of delay output that will be fed back into the input of the delay. High values may result in "
                       "rapidly increasing, even infinite delays. Note that high feedback can lead to a very loud signal, and the "
                       "Overdrive parameter can further increase the feedback.",
                       divided());
    f.label = &feedbackLabel;
    // Works from the stored value: 8192 / 256 = 32 gives 50.0. The edited hook below starts from
    // the knob position and rounds, so 33 gives 51.5625 and then 52.
    f.shown = [this] (int v, double) { ring.setFeedback ((v / 256) * 100.0 / 64.0); };
    f.edited = [this] (double x) { ring.setFeedback (std::round (x * 100.0 / 64.0)); };
    auto& w = addKnob (width, "Sets the location in the stereo field of the delay signal.", divided (-64));
    w.label = &widthLabel;
    w.shown = [this] (int, double x) { ring.setWidth (x); };
    w.edited = [this] (double x) { ring.setWidth (x); };
    auto& hp = addKnob (hpFilter, "Sets the highpass filtering of the delay taps.");
    hp.label = &hpFilterLabel;
    hp.edited = [this] (double x) { inputFilter.setHandleX (0, x); };
    // Holds its own copy of the edited hook, so data and user edits move the handle the same way.
    // Assigning a new hp.edited later would not change this copy.
    hp.shown = [edited = hp.edited] (int, double x) { edited (x); };
    auto& lp = addKnob (lpFilter, "Sets the lowpass filtering of the delay taps.");
    lp.label = &lpFilterLabel;
    lp.edited = [this] (double x)
    {
        // The field is set first because the handle update takes no argument and has to find the
        // new width there.
        inputFilter.bandwidth = truncated (x);
        inputFilter.updateBandwidthHandle();
    };
    lp.shown = [edited = lp.edited] (int, double x) { edited (x); };
    auto& o =
        addKnob (overdrive, "Sets the amount of delay signal overdrive. High settings will affect the feedback of the delay.", divided());
    o.label = &overdriveLabel;
    o.shown = [this] (int, double x) { ring.setOverdrive (x); };
    o.edited = [this] (double x) { ring.setOverdrive (x); };

    pingPong->vertical = true;
    // Only stored values 256 to 511 count as on, since v / 256 must equal 1. The way back writes
    // exactly 256 or 0.
    auto& m = addToggle (*pingPong,
                         "Off - manually position the delay signal in the stereo field using the Width parameter. On - make the delay "
                         "signal alternate between left and right stereo positions.",
                         { [] (int v) { return v / 256 == 1 ? 1.0 : 0.0; }, [] (int x) { return x != 0 ? 256 : 0; } });
    m.shown = [this] (int, double x)
    {
        pingPongMode = x != 0.0;
        ring.pingPong = pingPongMode;
        ring.repaint();
    };
    m.edited = [this] (double)
    {
        ring.pingPong = pingPong->getToggleState();
        ring.repaint();
    };
    addDrawnSlider (reverbSend, "Sets the amount of Divedovir Delay signal to send through to the Umbrafold Reverb.", divided()).label =
        &reverbLabel;
    addVerticalSlider (volume, "Adjusts the volume of the Divedovir Delay signal.", divided());
    // Where controls overlap, the first entry that contains the click wins, so the order here
    // matters.
    setRightClickOrder (
        { timeSlot, overdriveSlot, feedbackSlot, widthSlot, reverbSendSlot, sendLevelSlot, hpFilterSlot, lpFilterSlot, modeSlot });

    addLabels ({ &timeLabel, &hpFilterLabel, &lpFilterLabel, &overdriveLabel, &feedbackLabel, &widthLabel, &reverbLabel });
    ring.setTooltip ("Spacing is determined by the Time parameter, gradual decrease or increase depends on the Feedback, and clarity or "
                     "distortion is set using the Overdrive parameter.");
    addAndMakeVisible (ring);
    addAndMakeVisible (inputFilter);
    ring.addChangeListener (this);
    inputFilter.addChangeListener (this);
    // Has to follow every addAndMakeVisible above: it walks the children present now, and one
    // added later would not pass its right clicks to the page.
    listenToMouse();
    // Drives EffectPage::timerCallback, which fades the highlights.
    startTimer (highlightIntervalMs);
}

DelayPanel::~DelayPanel()
{
    stopTimer();
    ring.removeChangeListener (this);
    inputFilter.removeChangeListener (this);
}

// Same order as the add calls in the constructor. Swapping two ids here would tie a control to the
// wrong parameter without any error.
void DelayPanel::setParameterIds (const juce::Identifier& timeId, const juce::Identifier& feedbackId, const juce::Identifier& widthId,
                                  const juce::Identifier& hpFilterId, const juce::Identifier& lpFilterId,
                                  const juce::Identifier& overdriveId, const juce::Identifier& modeId, const juce::Identifier& reverbSendId,
                                  const juce::Identifier& sendLevelId)
{
    bind ({ timeId, feedbackId, widthId, hpFilterId, lpFilterId, overdriveId, modeId, reverbSendId, sendLevelId });
}

void DelayPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The constructor also registers the page with ring, but ring's changes write nothing here.
    if (&source != &inputFilter)
        return;
    // Node 0 carries the highpass position, the same handle that the hpFilter hooks move. A
    // position of 40 is stored as 10240.
    const int h = inputFilter.nodes[0].x;
    writeSlot (hpFilterSlot, h * 256);
    // No notification, as the value was written just above and a listener call would send it
    // through userEdit again.
    hpFilter.setKnobValue (h, juce::dontSendNotification);
    // Limited to 0..127, so the stored value is at most 127 * 256 = 32512.
    const int b = juce::jlimit (0, 127, inputFilter.bandwidth);
    writeSlot (lpFilterSlot, b * 256);
    lpFilter.setKnobValue (b, juce::dontSendNotification);
}

void DelayPanel::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    const auto& shades = lf->getHueShades (hue);
    const auto f = inputFilter.getBounds(), r = ring.getBounds();
    g.setColour (shades.darkest);
    // The box reaches 8 pixels past the filter on both sides, 20 above it for the title and 16
    // below. The side lines stick out another 8 pixels. The margins left in resized are matched to
    // these numbers.
    fillBox (g, { f.getX() - 8, f.getY() - 20, f.getWidth() + 16, f.getHeight() + 36 }, f.getY() - 16 + (f.getHeight() + 24) / 2);
    const juce::Rectangle<int> ringBox (r.getX() - 8, r.getY() - 8, r.getWidth() + 16, r.getHeight() + 16);
    fillBox (g, ringBox, ringBox.getY() + ringBox.getHeight() / 4);
    g.setColour (shades.bright);
    g.drawText ("Input Filtering", f.getX() - 8, f.getY() - 16, f.getWidth() + 16, f.getHeight() + 24, juce::Justification::centredTop,
                true);
}

// Splits the area inside an 8-pixel border into eight columns and two halves. At width 816, iw is
// 800, col is 100 and column 2 starts at 108. The ring spans columns 2 and 3, inputFilter columns
// 5 and 6.
void DelayPanel::resized()
{
    const int iw = nn (getWidth() - 16), ih = nn (getHeight() - 16), col = iw / 8, half = ih / 2;
    auto left = [col] (int column) { return 8 + (column - 1) * col; };
    // Placed from the right edge, so the pixels lost in iw / 8 fall to its left and not at the
    // border.
    volume.setBounds (8 + iw - col, 8, col, ih + 4);

    // The label gets its height first and the knob takes what is left, up to 54: with half at 60
    // the knob is 44 high, and with half at 16 or less it vanishes.
    const int topLabelH = juce::jmin (16, half), topKnobH = nn (juce::jmin (54, half - 16));
    const int lowY = half + 13, lowLabelH = nn (juce::jmin (16, ih - half - 5)), lowKnobH = nn (juce::jmin (54, ih - half - 5 - 16));
    timeLabel.setBounds (left (1), 8, col, topLabelH);
    time.setBounds (left (1), 8 + topLabelH, col, topKnobH);
    const int feedbackLabelH = nn (juce::jmin (16, half - 5));
    feedbackLabel.setBounds (left (1), lowY, col, feedbackLabelH);
    feedback.setBounds (left (1), lowY + feedbackLabelH, col, nn (juce::jmin (56, half - 21)));

    ring.setBounds (left (2) + 8, 16, nn (2 * col - 16), nn (ih - 16));

    widthLabel.setBounds (left (4), 8, col, topLabelH);
    width.setBounds (left (4), 8 + topLabelH, col, topKnobH);
    hpFilterLabel.setBounds (left (4), lowY, col, lowLabelH);
    hpFilter.setBounds (left (4), lowY + lowLabelH, col, lowKnobH);

    pingPong->setBounds (left (5), 8, col, juce::jmin (52, half));
    overdriveLabel.setBounds (left (6), 8, col, topLabelH);
    overdrive.setBounds (left (6), 8 + topLabelH, col, topKnobH);
    reverbLabel.setBounds (left (7), 8, col, topLabelH);
    // Keeps a fixed 56 by 58 size, centred in the column. In a low panel it moves up instead of
    // shrinking: with half at 54 the offset is (38 - 58) / 2 = -10, so y is 14.
    reverbSend.setBounds (left (7) + (col - 56) / 2, 24 + (juce::jmin (58, half - 16) - 58) / 2, 56, 58);

    // With ih at 200, y is 132 and the height 60, so the filter ends at 192 and the box drawn in
    // paint ends at 208, the inner edge of the border.
    inputFilter.setBounds (left (5) + 8, half + 32, nn (2 * col - 16), nn (ih - half - 40));
    lpFilterLabel.setBounds (left (7), lowY, col, lowLabelH);
    lpFilter.setBounds (left (7), lowY + lowLabelH, col, lowKnobH);
}
} // namespace Vessik
