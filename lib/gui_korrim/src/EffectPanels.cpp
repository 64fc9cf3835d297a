/*
 * Builds the compressor, delay, distortion and reverb pages and keeps their knobs, sliders,
 * switches and graphs in step with a MachineDataObject. A page is constructed without parameters
 * and gets them through setParameterIds. Incoming values arrive in onDataChanged, lose their low
 * eight bits and are shown without notification. User actions arrive in knobValueChanged,
 * sourceUpdated and the button or slider callbacks, which update the other widget showing the same
 * parameter and call setValue with the scaled-up number. A timer fades the highlights, and right
 * clicks share one path from a point to a parameter.
 */
#include "gui_korrim/EffectPanels.h"

#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/KorrimInterface.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include <algorithm>
#include <utility>

namespace Korrim
{
namespace
{
// Keeps layout sums from turning into negative widths or heights when a page is smaller than its
// margins.
int nn (int v) { return std::max (0, v); }
// Stored values carry eight bits below the displayed number: 16384 >> 8 is 64, and 16600 >> 8 is
// 64 as well. The write side multiplies by 256 to match.
int shiftDown (int d) { return d >> 8; }

/** The fourth (darkest) shade of the page's hue. */
juce::Colour darkestShade (juce::Component& c, int hue)
{
    // The fixed colour stands in when the component has no LookAndFeelZandorix, so paint gets a
    // colour either way.
    if (auto* lf = LookAndFeelZandorix::from (c))
        return lf->getHueShades (hue).darkest;
    return juce::Colour (0xff262a29);
}

// Grows the rectangle by 8 pixels on each side, the same distance by which resized insets the
// graphs in their cells: 100 by 60 is filled as 116 by 76.
void fillAround (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.fillRect (r.getX() - 8, r.getY() - 8, nn (r.getWidth() + 16), nn (r.getHeight() + 16));
}

/** The first identifier whose widget holds the point, in the order given. */
juce::Identifier firstHit (juce::Component& page, juce::Point<int> p,
                           const std::vector<std::pair<juce::Component*, const juce::Identifier*>>& order)
{
    // getBounds is relative to the parent, so a widget counts just when the page itself is that
    // parent. Where widgets overlap, the earlier entry wins; a miss gives a null identifier, which
    // rightClick takes as no menu.
    for (auto& [c, id] : order)
        if (c != nullptr && c->getParentComponent() == &page && c->getBounds().contains (p))
            return *id;
    return {};
}

/** A right click as the scheme handles it: the right button first, then the control under the point. */
template <typename Page>
void rightClick (Page& page, const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        return;
    // The event may come from a child, since the pages listen to their children's clicks too, so
    // its position is converted to page coordinates before the lookup.
    const auto id = page.findRightClickTarget (e.getEventRelativeTo (&page).getPosition());
    if (id.isNull())
        return;
    VoiceScheme::showModulationMenu (page.modulationMenu, page.trackDataObject, id,
                                     [&page] (const juce::Identifier& i, int v) { page.setValue (i, v); });
}

void setUpPageKnob (juce::Component& page, BaseKnob& knob, const juce::String& tooltip, KorrimAudioProcessor& p, BaseKnob::Listener& l)
{
    page.addAndMakeVisible (knob);
    knob.setTooltip (tooltip);
    knob.referToValue (p.getPreferences().getSliderMouseWheelValue());
    knob.addListener (&l);
}

// The offset moves the stored default onto the knob's own scale: a stored 8192 becomes 32, shown
// as 33 with offset 1 and as -32 with offset -64. Without an object, an identifier or a known
// default, the knob's double-click setting stays as it was.
void setKnobDefault (BaseKnob& knob, const MachineDataObject* object, const juce::Identifier& id, int offset)
{
    int d = 0;
    if (object != nullptr && !id.isNull() && object->getDefaultValue (id, d))
        knob.setDoubleClickReturnValue (true, (d >> 8) + offset, juce::ModifierKeys::altModifier);
}

// Works on the juce slider inside the VerticalSlider. The slider scales start at 0, so no offset
// is needed.
void setSliderDefault (VerticalSlider& slider, const MachineDataObject* object, const juce::Identifier& id)
{
    int d = 0;
    if (object != nullptr && !id.isNull() && object->getDefaultValue (id, d))
        slider.slider->setDoubleClickReturnValue (true, d >> 8, juce::ModifierKeys::altModifier);
}

void setUpSlider (juce::Component& page, VerticalSlider& s, const juce::String& tooltip, KorrimAudioProcessor& p, juce::Slider::Listener& l)
{
    page.addAndMakeVisible (s);
    s.slider->setTooltip (tooltip);
    s.referToValue (p.getPreferences().getSliderMouseWheelValue());
    s.slider->addListener (&l);
}

void fade (std::initializer_list<BaseKnob*> knobs) { VoiceScheme::fadeHighlights (std::vector<BaseKnob*> (knobs)); }

/** The band-pass graph's two edges as the pages write them, both within 0..127. */
std::pair<int, int> bandPassEdges (const BPFilter& g)
{
    // bandwidth holds the position of the upper edge rather than a distance from the lower one,
    // which is why the pages store it unchanged as the low-pass value: edges at 20 and 100 give 20
    // and 100, not 20 and 80. The clamp brings a handle outside the scale back before it is
    // written.
    return { juce::jlimit (0, 127, g.nodes[0].x), juce::jlimit (0, 127, g.bandwidth) };
}

void labelAbove (juce::Component& page, std::initializer_list<SmallLabel*> labels)
{
    for (auto* l : labels)
    {
        page.addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification::centredTop);
    }
}
} // namespace

namespace EffectTexts
{
// Looks the time up by step number: 3 gives 1. The test i == v turns down anything between steps,
// so 2.5, cut to 2, gives error, as does a step outside 0 to 6.
juce::String attackText (double v)
{
    static const char* texts[] = { "0.03", "0.1", "0.3", "1", "3", "10", "30" };
    const int i = static_cast<int> (v);
    return (i >= 0 && i < 7 && i == v) ? juce::String (texts[i]) : juce::String ("error");
}

juce::String releaseText (double v)
{
    static const char* texts[] = { "0.1", "0.2", "0.4", "0.6", "1", "2", "A1", "A2" };
    const int i = static_cast<int> (v);
    return (i >= 0 && i < 8 && i == v) ? juce::String (texts[i]) : juce::String ("error");
}

// A percentage with 64 as 100: 32 gives 50, and 127 gives 198 because the fraction of 198.4 is cut
// off. DelayPanel reads the number back out of this text for its ring graph.
juce::String feedbackText (double v) { return juce::String (static_cast<int> (v * 100.0 / 64.0)); }

// Shows the step counted from 1, so 0 reads 1 and 126 reads 127; 127 itself reads Inf.
juce::String decayText (double v)
{
    const int i = static_cast<int> (v);
    return i == 127 ? juce::String ("Inf") : juce::String (i + 1);
}
} // namespace EffectTexts

//==============================================================================
CompressorPanel::CompressorPanel (KorrimAudioProcessor& p, MachineDataObject* object, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, object, {}),
      trackDataObject (object),
      modulationMenu (&p.getKorrimInterface().getKit(), trackIndex, true),
      attack ("Attack (ms)", 6, [] (double v) { return EffectTexts::attackText (v); }),
      release ("Release (s)", 7, [] (double v) { return EffectTexts::releaseText (v); })
{
    // The ranges match the tables of the two text functions, seven attack steps and eight release
    // steps; a wider range would make the knobs show error.
    attack.setRange (0.0, 6.0, 1.0);
    release.setRange (0.0, 7.0, 1.0);
    ratioSelector.setHue (9);
    ratioSelector.selectedIndex = 0;
    ratioSelector.createButtons();

    setUpPageKnob (*this, threshold, "Sets the compressor threshold.", p, *this);
    setUpPageKnob (*this, mix,
                   "Sets the mix of the uncompressed signal and the compressor output signal. The lowest setting results in an "
                   "uncompressed signal. The highest setting lets only the compressed signal pass through.",
                   p, *this);
    setUpPageKnob (
        *this, attack,
        "Sets the time, in milliseconds, of the compressor attack phase. This is how quickly the compressor responds to loud peaks.", p,
        *this);
    setUpPageKnob (*this, release,
                   "Sets the time, in seconds, of the compressor release phase. This is how long it takes for the compression to recover "
                   "in quieter moments. A1 and A2 are two types of auto release phases,  A2 being slightly longer than A1.",
                   p, *this);
    setUpPageKnob (
        *this, makeupGain,
        "Sets the makeup gain of the compressor output, in order to compensate for the reduced signal levels caused by compression.", p,
        *this);
    setUpPageKnob (*this, volume, "Sets the volume of the output signal.", p, *this);

    addAndMakeVisible (kneeGraph);
    kneeGraph.addChangeListener (this);
    kneeGraph.setTooltip ("Click and drag to change the threshold.");
    addAndMakeVisible (ratioSelector);
    ratioSelector.addChangeListener (this);
    addAndMakeVisible (sidechainSelector);
    sidechainSelector.addChangeListener (this);
    labelAbove (*this, { &thresholdLabel, &mixLabel, &attackLabel, &releaseLabel, &makeupLabel, &volumeLabel });

    // With true, clicks on child widgets reach this page's mouseDown as well, which is how a right
    // click on a knob opens the menu.
    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

CompressorPanel::~CompressorPanel()
{
    // Stopped while the knobs that timerCallback fades still exist.
    stopTimer();
    removeMouseListener (this);
}

// The constructor gives the listener an empty identifier list, so this call is what ties the
// widgets to parameters. The members are filled before addIds, since onDataChanged tells the
// parameters apart by comparing with them.
void CompressorPanel::setParameterIds (const juce::Identifier& t, const juce::Identifier& mg, const juce::Identifier& m,
                                       const juce::Identifier& r, const juce::Identifier& sc, const juce::Identifier& a,
                                       const juce::Identifier& rel, const juce::Identifier& vol)
{
    thresholdId = t;
    makeupGainId = mg;
    mixId = m;
    ratioId = r;
    sidechainEqId = sc;
    attackId = a;
    releaseId = rel;
    volumeId = vol;
    addIds ({ t, mg, m, r, sc, a, rel, vol });
    // Pairs each knob with the address of its member identifier, so the loop reads what was
    // assigned above. The ratio and sidechain selectors are left out: they aren't knobs and get no
    // double-click default.
    for (auto [knob, id] : { std::pair<BaseKnob*, const juce::Identifier*> { &threshold, &thresholdId },
                             { &makeupGain, &makeupGainId },
                             { &mix, &mixId },
                             { &attack, &attackId },
                             { &release, &releaseId },
                             { &volume, &volumeId } })
        setKnobDefault (*knob, trackDataObject, *id, 0);
}

// The knee graph isn't in the list, so a right click on it opens no menu, although dragging it
// changes the threshold.
juce::Identifier CompressorPanel::findRightClickTarget (juce::Point<int> p)
{
    return firstHit (*this, p,
                     { { &threshold, &thresholdId },
                       { &makeupGain, &makeupGainId },
                       { &mix, &mixId },
                       { &ratioSelector, &ratioId },
                       { &sidechainSelector, &sidechainEqId },
                       { &attack, &attackId },
                       { &release, &releaseId },
                       { &volume, &volumeId } });
}

void CompressorPanel::mouseDown (const juce::MouseEvent& e) { rightClick (*this, e); }

void CompressorPanel::paint (juce::Graphics& g)
{
    g.setColour (darkestShade (*this, hue));
    // Backs the left column alone, from 8 to 172 at most; on a wide page the knob columns start at
    // 184.
    g.fillRect (8, 8, nn (std::min (getWidth(), 180) - 16), nn (getHeight() - 16));
}

// Hands out the inner width from left to right: the left column, a gap, then two knob columns, so
// a narrow page starves the right-hand column first. At W = 400, w is 384, L 160 and gap 16, and
// both columns get their full 90 at x 184 and 274. At W = 266, w is 250 and 74 remain; c1 takes
// them all and c2 is 0.
void CompressorPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int w = nn (W - 16), h = nn (H - 16);
    const int L = std::min (w, 160);
    ratioSelector.setBounds (16, 16, nn (L - 16), 20);
    sidechainSelector.setBounds (16, H - 36, nn (L - 16), 20);
    kneeGraph.setBounds (24, 44, nn (L - 32), nn (H - 88));

    const int gap = std::min (w - L, 16);
    int left = nn (w - L - gap);
    const int x1 = 8 + L + gap;
    const int c1 = std::min (left, 90);
    left -= c1;
    const int c2 = std::min (left, 90);
    const int x2 = x1 + 90;

    struct Cell
    {
        SmallLabel* label;
        BaseKnob* knob;
    };
    const Cell cells[3][2] = { { { &thresholdLabel, &threshold }, { &makeupLabel, &makeupGain } },
                               { { &attackLabel, &attack }, { &releaseLabel, &release } },
                               { { &mixLabel, &mix }, { &volumeLabel, &volume } } };
    int y = 8, remaining = h;
    for (int row = 0; row < 3; ++row)
    {
        // Each row takes up to 92 pixels of what remains, 20 for the label and the rest for the
        // knob up to its limit. With h = 200 the rows get 92, 92 and 16; in the last one the label
        // shrinks to 16 and the knob to 0.
        const int rh = nn (std::min (remaining, 92));
        const int lh = std::min (rh, 20);
        const int kh = nn (std::min (rh - 20, row == 1 ? 56 : 54));
        for (int col = 0; col < 2; ++col)
        {
            const int x = col == 0 ? x1 : x2, cw = col == 0 ? c1 : c2;
            cells[row][col].label->setBounds (x, y, cw, lh);
            cells[row][col].knob->setBounds (x, y + lh, cw, kh);
        }
        y += rh;
        remaining -= rh;
    }
}

// Shows a value without notification, so knobValueChanged doesn't send it straight back. Threshold
// and ratio each have two views, and both are updated here.
void CompressorPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    if (id.isNull())
        return;
    const int v = shiftDown (d);
    if (id == thresholdId)
    {
        threshold.setKnobValue (v, juce::dontSendNotification);
        kneeGraph.setThreshold (static_cast<float> (v));
    }
    else if (id == makeupGainId)
        makeupGain.setKnobValue (v, juce::dontSendNotification);
    else if (id == mixId)
        mix.setKnobValue (v, juce::dontSendNotification);
    else if (id == attackId)
        attack.setKnobValue (v, juce::dontSendNotification);
    else if (id == releaseId)
        release.setKnobValue (v, juce::dontSendNotification);
    else if (id == volumeId)
        volume.setKnobValue (v, juce::dontSendNotification);
    else if (id == ratioId)
    {
        // The selector and the graph show the same ratio: the graph draws only the four it has buttons for.
        const int index = juce::jlimit (0, 3, v);
        kneeGraph.ratioIndex = index;
        kneeGraph.repaint();
        ratioSelector.selectedIndex = index;
        ratioSelector.updateButtonStates();
    }
    else if (id == sidechainEqId)
    {
        sidechainSelector.selectedIndex = juce::jlimit (0, 3, v);
        sidechainSelector.updateButtonStates();
    }
}

// Writes the whole-number part of the knob value times 256, so 100 is stored as 25600 and
// onDataChanged shifts it back to 100. The threshold also moves the knee graph at once.
void CompressorPanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int d = static_cast<int> (v) * 256;
    if (&knob == &threshold)
    {
        kneeGraph.setThreshold (static_cast<float> (v));
        setValue (thresholdId, d);
    }
    else if (&knob == &mix)
        setValue (mixId, d);
    else if (&knob == &attack)
        setValue (attackId, d);
    else if (&knob == &release)
        setValue (releaseId, d);
    else if (&knob == &volume)
        setValue (volumeId, d);
    else if (&knob == &makeupGain)
        setValue (makeupGainId, d);
}

void CompressorPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &ratioSelector)
        setValue (ratioId, ratioSelector.selectedIndex * 256);
    else if (&source == &sidechainSelector)
        setValue (sidechainEqId, sidechainSelector.selectedIndex * 256);
    else if (&source == &kneeGraph)
    {
        // The graph holds its threshold as a float, so it is cut to a whole step within 0 to 127.
        // The knob is set silently; otherwise knobValueChanged would write the same value a second
        // time.
        const int t = juce::jlimit (0, 127, static_cast<int> (kneeGraph.threshold));
        threshold.setKnobValue (t, juce::dontSendNotification);
        setValue (thresholdId, t * 256);
    }
}

void CompressorPanel::timerCallback() { fade ({ &threshold, &mix, &attack, &release, &volume, &makeupGain }); }

//==============================================================================
DelayPanel::DelayPanel (KorrimAudioProcessor& p, MachineDataObject* object, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, object, {}),
      trackDataObject (object),
      modulationMenu (&p.getKorrimInterface().getKit(), trackIndex, true),
      feedback ("Feedback", 127, [] (double v) { return EffectTexts::feedbackText (v); }),
      reverbSend ("Reverb", std::make_unique<VerticalSlider::ExtendedSlider>()),
      volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>())
{
    ringGraph.setHue (9);
    for (auto* s : { &reverbSend, &volume })
        s->slider->setRange (0.0, 127.0, 1.0);

    setUpPageKnob (*this, time,
                   "Sets the delay time relative to the current BPM. Measured in 128th notes. A setting of 32 equals a one beat delay "
                   "(four 1/16th notes).",
                   p, *this);
    setUpPageKnob (*this, feedback,
                   "Sets the amount of delay output that will be fed back into the input of the delay. High values may result in rapidly "
                   "increasing, even infinite delays. Note that high feedback can lead to a very loud signal, and the Overdrive parameter "
                   "can further increase the feedback.",
                   p, *this);
    setUpPageKnob (*this, highPass, "Sets the highpass filtering of the delay.", p, *this);
    setUpPageKnob (*this, lowPass, "Sets the lowpass filtering of the delay.", p, *this);
    setUpPageKnob (*this, width, "Sets the location in the stereo field of the delay signal.", p, *this);
    setUpPageKnob (*this, overdrive, "Sets the amount of delay signal overdrive. High settings will affect the feedback of the delay.", p,
                   *this);
    // The knob counts from 1 while the stored value counts from 0; onDataChanged adds the 1 and
    // knobValueChanged takes it off again.
    time.setRange (1.0, 128.0, 1.0);
    lowPass.setSizeMode (1);
    highPass.setSizeMode (1);

    addAndMakeVisible (pingPong);
    pingPong.setTooltip ("Sets the delay signal to alternate, \"ping pong\", across the stereo field.");
    // The button flips its own state before it calls its listeners, so buttonClicked can read the
    // new state straight from it.
    pingPong.setClickingTogglesState (true);
    pingPong.addListener (this);

    setUpSlider (*this, reverbSend, "Sets the amount of delay signal to send through to the reverb.", p, *this);
    setUpSlider (*this, volume, "Adjusts the volume of the delay signal.", p, *this);

    addAndMakeVisible (ringGraph);
    ringGraph.setTooltip ("Spacing is determined by the Time parameter, gradual decrease or increase depends on the Feedback, and clarity "
                          "or distortion is set using the Overdrive parameter.");
    labelAbove (*this, { &timeLabel, &hpLabel, &lpLabel, &overdriveLabel, &feedbackLabel, &widthLabel });
    addAndMakeVisible (bandPass);
    bandPass.addChangeListener (this);

    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

DelayPanel::~DelayPanel()
{
    // The timer and the listeners are detached while the widgets they refer to still exist.
    stopTimer();
    removeMouseListener (this);
    pingPong.removeListener (this);
    reverbSend.slider->removeListener (this);
    volume.slider->removeListener (this);
}

void DelayPanel::setParameterIds (const juce::Identifier& t, const juce::Identifier& fb, const juce::Identifier& hp,
                                  const juce::Identifier& lp, const juce::Identifier& w, const juce::Identifier& pp,
                                  const juce::Identifier& rs, const juce::Identifier& vol, const juce::Identifier& od)
{
    timeId = t;
    feedbackId = fb;
    highPassId = hp;
    lowPassId = lp;
    widthId = w;
    pingPongId = pp;
    reverbSendId = rs;
    volumeId = vol;
    overdriveId = od;
    addIds ({ t, fb, hp, lp, w, pp, rs, vol, od });
    // The offsets repeat the conversions of onDataChanged: time is shown one higher than stored,
    // width 64 lower. They have to change together, or a double click would land on a value other
    // than the default.
    setKnobDefault (time, trackDataObject, timeId, 1);
    setKnobDefault (feedback, trackDataObject, feedbackId, 0);
    setKnobDefault (highPass, trackDataObject, highPassId, 0);
    setKnobDefault (lowPass, trackDataObject, lowPassId, 0);
    setKnobDefault (width, trackDataObject, widthId, -64);
    setSliderDefault (reverbSend, trackDataObject, reverbSendId);
    setSliderDefault (volume, trackDataObject, volumeId);
    setKnobDefault (overdrive, trackDataObject, overdriveId, 0);
    int current = 0;
    // Ping-pong has no double-click default; its stored state is read directly instead. A value of
    // 0, a null identifier or a missing object leaves the button as it is.
    if (trackDataObject != nullptr && !pingPongId.isNull() && trackDataObject->getValue (pingPongId, current) && current != 0)
        pingPong.setToggleState (true, juce::dontSendNotification);
}

// Each of the nine parameters has its widget in this list; the two graphs aren't in it and open no
// menu.
juce::Identifier DelayPanel::findRightClickTarget (juce::Point<int> p)
{
    return firstHit (*this, p,
                     { { &time, &timeId },
                       { &feedback, &feedbackId },
                       { &highPass, &highPassId },
                       { &lowPass, &lowPassId },
                       { &width, &widthId },
                       { &reverbSend, &reverbSendId },
                       { &volume, &volumeId },
                       { &pingPong, &pingPongId },
                       { &overdrive, &overdriveId } });
}

void DelayPanel::mouseDown (const juce::MouseEvent& e) { rightClick (*this, e); }

void DelayPanel::paint (juce::Graphics& g)
{
    g.setColour (darkestShade (*this, hue));
    fillAround (g, bandPass.getBounds());
    fillAround (g, ringGraph.getBounds());
}

// The two sliders are pinned to the right edge, and five columns share the rest from left to
// right. At W = 800 left starts at 660, exactly the sum of the widths and gaps requested below. At
// W = 700 it starts at 560: the width column gets 52 and the overdrive column nothing.
void DelayPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    volume.setBounds (W - 70, 4, 62, nn (H - 8));
    reverbSend.setBounds (W - 132, 4, 62, nn (H - 8));

    int left = nn (W - 16 - 124);
    // Gives at most what is left and at least 0, and reduces left by that amount, so the order of
    // the calls decides which column gets space first.
    auto take = [&left] (int want)
    {
        const int got = nn (std::min (left, want));
        left -= got;
        return got;
    };
    const int upperKnob = nn (std::min (H - 24, 54)), lowerKnob = nn (std::min (H - 112, 54));

    int x = 8;
    int cw = take (64);
    timeLabel.setBounds (x, 4, cw, 20);
    time.setBounds (x, 24, cw, upperKnob);
    x += cw + take (31);

    cw = take (64);
    feedbackLabel.setBounds (x, 4, cw, 20);
    feedback.setBounds (x, 24, cw, upperKnob);
    hpLabel.setBounds (x, 92, cw, 20);
    highPass.setBounds (x, 112, cw, lowerKnob);
    x += cw + take (28);

    const int T = take (293);
    // The two graphs are stacked in one cell. With H = 180, B is 80 and below is 7, so the ring
    // graph covers 16 to 76 and the band-pass graph 99 to 164. With the 8 pixels that paint adds
    // around each, the first background ends at 84 and the second starts at 91.
    const int B = std::min (H - 8, 80);
    const int below = std::min (H - 8 - B, 7);
    ringGraph.setBounds (x + 8, 16, nn (T - 16), nn (B - 20));
    bandPass.setBounds (x + 8, B + 12 + below, nn (T - 16), nn (H - 8 - B - below - 20));
    x += T + take (28);

    cw = take (64);
    widthLabel.setBounds (x - 4, 4, cw + 8, 20);
    width.setBounds (x, 24, cw, upperKnob);
    lpLabel.setBounds (x, 92, cw, 20);
    lowPass.setBounds (x, 112, cw, lowerKnob);
    x += cw + take (24);

    cw = take (64);
    overdriveLabel.setBounds (x, 4, cw, 20);
    overdrive.setBounds (x, 24, cw, upperKnob);
    pingPong.setBounds (x, 92, cw, nn (std::min (H - 96, 52)));
}

void DelayPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    if (id.isNull())
        return;
    const int v = shiftDown (d);
    if (id == timeId)
    {
        ringGraph.setTime (v + 1);
        time.setKnobValue (v + 1, juce::dontSendNotification);
    }
    else if (id == feedbackId)
    {
        feedback.setKnobValue (v, juce::dontSendNotification);
        // Goes through the label text so that the graph gets the same truncated percentage the
        // knob shows: 127 becomes 198.
        ringGraph.setFeedback (EffectTexts::feedbackText (v).getIntValue());
    }
    else if (id == highPassId)
    {
        highPass.setKnobValue (v, juce::dontSendNotification);
        // The knob takes the value as stored, while the graph gets it limited to 0 to 127. The
        // high-pass is the graph's handle 0, the low-pass its bandwidth.
        bandPass.setHandleX (0, juce::jlimit (0, 127, v));
        bandPass.repaint();
    }
    else if (id == lowPassId)
    {
        lowPass.setKnobValue (v, juce::dontSendNotification);
        bandPass.bandwidth = juce::jlimit (0, 127, v);
        bandPass.updateBandwidthHandle();
    }
    else if (id == widthId)
    {
        // A stored 64 is the centre and becomes 0; 0 becomes -64 and 127 becomes 63.
        ringGraph.setWidth (v - 64);
        width.setKnobValue (v - 64, juce::dontSendNotification);
    }
    else if (id == pingPongId)
    {
        ringGraph.pingPong = v != 0;
        ringGraph.repaint();
        pingPong.setToggleState (v != 0, juce::dontSendNotification);
    }
    else if (id == reverbSendId)
        reverbSend.setValue (v, juce::dontSendNotification);
    else if (id == volumeId)
        volume.setValue (v, juce::dontSendNotification);
    else if (id == overdriveId)
    {
        ringGraph.setOverdrive (v);
        overdrive.setKnobValue (v, juce::dontSendNotification);
    }
}

// Lights the knob for the timer to fade, updates the graph that shows the same parameter and
// writes the value back in stored form.
void DelayPanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int i = static_cast<int> (v);
    if (&knob == &time)
    {
        ringGraph.setTime (v);
        // Undoes the + 1 of onDataChanged: 32 is written as 31 * 256 = 7936 and comes back as 32.
        setValue (timeId, (i - 1) * 256);
    }
    else if (&knob == &feedback)
    {
        ringGraph.setFeedback (EffectTexts::feedbackText (v).getIntValue());
        setValue (feedbackId, i * 256);
    }
    else if (&knob == &highPass)
    {
        bandPass.setHandleX (0, i);
        setValue (highPassId, i * 256);
    }
    else if (&knob == &lowPass)
    {
        bandPass.bandwidth = i;
        bandPass.updateBandwidthHandle();
        setValue (lowPassId, i * 256);
    }
    else if (&knob == &width)
    {
        ringGraph.setWidth (width.getValue());
        setValue (widthId, VoiceScheme::bipolarToDevice (v));
    }
    else if (&knob == &overdrive)
    {
        ringGraph.setOverdrive (overdrive.getValue());
        setValue (overdriveId, i * 256);
    }
}

void DelayPanel::buttonClicked (juce::Button* b)
{
    if (b != &pingPong)
        return;
    const bool on = pingPong.getToggleState();
    // On is written as 256, not 1, because onDataChanged drops the low eight bits and would read a
    // 1 as off.
    setValue (pingPongId, on ? 256 : 0);
    ringGraph.pingPong = on;
    ringGraph.repaint();
}

void DelayPanel::sliderValueChanged (juce::Slider* s)
{
    // s is the inner juce slider, so it is matched against the pointer each VerticalSlider holds;
    // the pair then names the parameter to write.
    for (auto [slider, id] : { std::pair<VerticalSlider*, const juce::Identifier*> { &reverbSend, &reverbSendId }, { &volume, &volumeId } })
        if (s == slider->slider.get())
        {
            slider->decayHighlight (-1.0f);
            setValue (*id, static_cast<int> (s->getValue()) * 256);
        }
}

void DelayPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &bandPass)
        return;
    // The notification doesn't say which edge was moved, so both are shown on the knobs and
    // written. Silent knob updates keep each edge to a single write.
    const auto [hp, lp] = bandPassEdges (bandPass);
    lowPass.setKnobValue (lp, juce::dontSendNotification);
    setValue (lowPassId, lp * 256);
    highPass.setKnobValue (hp, juce::dontSendNotification);
    setValue (highPassId, hp * 256);
}

void DelayPanel::timerCallback()
{
    fade ({ &time, &highPass, &lowPass, &overdrive, &feedback, &width });
    reverbSend.decayHighlight (VoiceScheme::fadeStep);
    volume.decayHighlight (VoiceScheme::fadeStep);
}

//==============================================================================
DistortionPanel::DistortionPanel (KorrimAudioProcessor& p, MachineDataObject* object, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, object, {}),
      trackDataObject (object),
      delayOption (&p, object, "Delay"),
      reverbOption (&p, object, "Reverb"),
      modulationMenu (&p.getKorrimInterface().getKit(), trackIndex, true)
{
    labelAbove (*this, { &amountLabel, &symmetryLabel });
    setUpPageKnob (*this, amount, "Sets the amount of distortion applied to the signal.", p, *this);
    setUpPageKnob (*this, symmetry,
                   "Offsets the whole signal before applying distortion. This makes asymmetric distortion of the signal possible.", p,
                   *this);
    addAndMakeVisible (delayOption);
    addAndMakeVisible (reverbOption);
    // Declaring the graph opaque lets JUCE skip painting the page behind it, so the graph's own
    // paint has to cover its whole area.
    graph.setOpaque (true);
    graph.setTooltip ("A representation of the distortion.");
    addAndMakeVisible (graph);
    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

DistortionPanel::~DistortionPanel()
{
    stopTimer();
    removeMouseListener (this);
}

void DistortionPanel::setParameterIds (const juce::Identifier& a, const juce::Identifier& s, const juce::Identifier& dr,
                                       const juce::Identifier& rr)
{
    amountId = a;
    symmetryId = s;
    delayRoutingId = dr;
    reverbRoutingId = rr;
    // The two routing options got the data object in the constructor and now get their
    // identifiers. The page keeps copies for the right-click lookup and registers them with its
    // own listener.
    delayOption.setParameter (dr);
    reverbOption.setParameter (rr);
    addIds ({ a, s, dr, rr });
    setKnobDefault (amount, trackDataObject, amountId, 0);
    setKnobDefault (symmetry, trackDataObject, symmetryId, -64);
}

juce::Identifier DistortionPanel::findRightClickTarget (juce::Point<int> p)
{
    return firstHit (
        *this, p,
        { { &amount, &amountId }, { &symmetry, &symmetryId }, { &delayOption, &delayRoutingId }, { &reverbOption, &reverbRoutingId } });
}

void DistortionPanel::mouseDown (const juce::MouseEvent& e) { rightClick (*this, e); }

// Fills from left to right with the routing options (195), a gap (51), the graph (174), a gap (88)
// and the knob pair (150, two of 64 with 22 between). At W = 674, w is 658, the exact sum, and the
// knobs run from 516 to 666. A narrower page shrinks the later parts first; extra width stays
// empty on the right.
void DistortionPanel::resized()
{
    const int w = nn (getWidth() - 16), h = nn (getHeight() - 16);
    // Centres an 80-pixel block vertically: with h = 164 it starts at 8 + 42 = 50.
    const int yb = 8 + (h - 80) / 2;
    const int c1 = std::min (w, 195);
    // The options keep their width and slide left by half the shortage instead: with w = 155, the
    // 40 missing pixels move xd from 35 to 15.
    const int xd = w >= 195 ? 35 : 35 - (195 - w) / 2;
    delayOption.setBounds (xd, yb + 6, 140, 28);
    reverbOption.setBounds (xd, yb + 46, 140, 28);
    const int g1 = nn (std::min (w - c1, 51));
    const int cg = nn (std::min (w - c1 - g1, 174));
    graph.setBounds (8 + c1 + g1, 8, cg, h);
    const int rest = w - c1 - g1 - cg;
    const int g2 = nn (std::min (rest, 88));
    const int r = rest - g2;
    // Half of what the knob pair lacks: r = 110 gives -20, so the pair overhangs its space equally
    // on both sides.
    const int s = r >= 150 ? 0 : (r - 150) / 2;
    const int xk = 8 + c1 + g1 + cg + g2 + s;
    amountLabel.setBounds (xk, yb, 64, 20);
    amount.setBounds (xk, yb + 20, 64, 54);
    symmetryLabel.setBounds (xk + 86, yb, 64, 20);
    symmetry.setBounds (xk + 86, yb + 20, 64, 54);
}

// Handles amount and symmetry alone. The two routing identifiers are registered as well but match
// no branch, since setParameterIds gave them to the option components.
void DistortionPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    if (id.isNull())
        return;
    const float v = static_cast<float> (shiftDown (d));
    if (id == amountId)
    {
        amount.setKnobValue (v, juce::dontSendNotification);
        graph.amount = v;
        graph.repaint();
    }
    else if (id == symmetryId)
    {
        // Symmetry is stored around 64 and shown around 0, the same shift as in its double-click
        // default.
        graph.setSymmetry (v - 64.0f);
        symmetry.setKnobValue (v - 64.0f, juce::dontSendNotification);
    }
}

void DistortionPanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &amount)
    {
        graph.amount = static_cast<float> (v);
        graph.repaint();
        setValue (amountId, static_cast<int> (v) * 256);
    }
    else if (&knob == &symmetry)
    {
        graph.setSymmetry (static_cast<float> (v));
        setValue (symmetryId, VoiceScheme::bipolarToDevice (v));
    }
}

void DistortionPanel::timerCallback() { fade ({ &amount, &symmetry }); }

//==============================================================================
ReverbPanel::ReverbPanel (KorrimAudioProcessor& p, MachineDataObject* object, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, object, {}),
      trackDataObject (object),
      modulationMenu (&p.getKorrimInterface().getKit(), trackIndex, true),
      volume ("Volume", std::make_unique<VerticalSlider::ExtendedSlider>()),
      decayTime ("Decay Time", 127, [] (double v) { return EffectTexts::decayText (v); })
{
    volume.slider->setRange (0.0, 127.0, 1.0);
    shelvingGraph.setHandleY (0, 127);

    setUpPageKnob (*this, preDelay, "Sets the predelay time of the Reverb.", p, *this);
    setUpPageKnob (*this, decayTime, "Sets the decay time of the reverberated signal.", p, *this);
    // Stops one step below the 127 that decayText shows as Inf, so turning the knob can't reach
    // it; infinite decay has its own switch.
    decayTime.setRange (0.0, 126.0, 1.0);
    setUpPageKnob (*this, shelvingFrequency,
                   "Sets the filter shelving frequency. Use together with the Gain parameter to control the damping of the reverberating "
                   "signal at the set frequency.",
                   p, *this);
    setUpPageKnob (*this, shelvingGain,
                   "Affects the damping of the reverberating signal at the shelving frequency. At its highest value, the treble is "
                   "included in the reverberations. Lowering the value gradually dampens it.",
                   p, *this);
    setUpPageKnob (*this, highPass, "Sets the highpass filtering of the input to the reverb.", p, *this);
    highPass.setSizeMode (1);
    setUpPageKnob (*this, lowPass, "Sets the lowpass filtering of the input to the reverb.", p, *this);
    lowPass.setSizeMode (1);

    setUpSlider (*this, volume, "Adjusts the volume of the Reverb.", p, *this);

    addAndMakeVisible (inf);
    inf.setClickingTogglesState (true);
    inf.setTooltip ("Infinite setting means there is an endless decay.");
    inf.addListener (this);
    inf.setAlwaysOnTop (true);

    addAndMakeVisible (reverbGraph);
    reverbGraph.setTooltip ("Click and drag to change the pre-delay and decay of the reverb.");
    addAndMakeVisible (shelvingGraph);
    shelvingGraph.setTooltip ("Click and drag to change the shelving cutoff frequency and gain.");
    shelvingGraph.setHandleY (0, 127);

    labelAbove (*this, { &preDelayLabel, &decayLabel, &frequencyLabel, &gainLabel, &lpLabel, &hpLabel });
    reverbGraph.addChangeListener (this);
    shelvingGraph.addChangeListener (this);
    addAndMakeVisible (bandPass);
    bandPass.addChangeListener (this);

    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

ReverbPanel::~ReverbPanel()
{
    stopTimer();
    removeMouseListener (this);
    inf.removeListener (this);
    volume.slider->removeListener (this);
}

void ReverbPanel::setParameterIds (const juce::Identifier& pd, const juce::Identifier& dt, const juce::Identifier& sf,
                                   const juce::Identifier& sg, const juce::Identifier& lp, const juce::Identifier& hp,
                                   const juce::Identifier& vol)
{
    preDelayId = pd;
    decayTimeId = dt;
    shelvingFrequencyId = sf;
    shelvingGainId = sg;
    lowPassId = lp;
    highPassId = hp;
    volumeId = vol;
    addIds ({ pd, dt, sf, sg, lp, hp, vol });
    // No offsets here: each reverb knob shows the stored step as it is.
    setKnobDefault (preDelay, trackDataObject, preDelayId, 0);
    setKnobDefault (decayTime, trackDataObject, decayTimeId, 0);
    setKnobDefault (shelvingFrequency, trackDataObject, shelvingFrequencyId, 0);
    setKnobDefault (shelvingGain, trackDataObject, shelvingGainId, 0);
    setKnobDefault (lowPass, trackDataObject, lowPassId, 0);
    setKnobDefault (highPass, trackDataObject, highPassId, 0);
    setSliderDefault (volume, trackDataObject, volumeId);
}

juce::Identifier ReverbPanel::findRightClickTarget (juce::Point<int> p)
{
    if (inf.getBounds().contains (p))
        return {}; // the switch lies over the decay knob's cell and opens no menu
    return firstHit (*this, p,
                     { { &preDelay, &preDelayId },
                       { &decayTime, &decayTimeId },
                       { &shelvingFrequency, &shelvingFrequencyId },
                       { &shelvingGain, &shelvingGainId },
                       { &lowPass, &lowPassId },
                       { &highPass, &highPassId },
                       { &volume, &volumeId } });
}

void ReverbPanel::mouseDown (const juce::MouseEvent& e) { rightClick (*this, e); }

void ReverbPanel::paint (juce::Graphics& g)
{
    g.setColour (darkestShade (*this, hue));
    fillAround (g, bandPass.getBounds());
    fillAround (g, reverbGraph.getBounds());
    fillAround (g, shelvingGraph.getBounds());
}

// Same scheme as the delay page, with one slider: at W = 737 left starts at 659, the sum of the
// widths and gaps requested below. On a narrower page the gain column on the far right loses space
// first.
void ReverbPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    volume.setBounds (W - 70, 4, 62, nn (H - 8));

    int left = nn (W - 16 - 62);
    auto take = [&left] (int want)
    {
        const int got = nn (std::min (left, want));
        left -= got;
        return got;
    };
    const int upperKnob = nn (std::min (H - 24, 54)), lowerKnob = nn (std::min (H - 112, 54));

    int x = 8;
    int cw = take (64);
    preDelayLabel.setBounds (x, 4, cw, 20);
    preDelay.setBounds (x, 24, cw, upperKnob);
    x += cw + take (31);

    cw = take (64);
    decayLabel.setBounds (x, 4, cw, 20);
    decayTime.setBounds (x, 24, cw, upperKnob);
    // Starts at the right edge of a full 64-pixel column and takes 20 pixels of the 28-pixel gap
    // that follows. The width shrinks with the column and is 0 once cw is 44 or less.
    inf.setBounds (x + 64, 4, nn (cw - 44), nn (std::min (H - 8, 50)));
    hpLabel.setBounds (x, 92, cw, 20);
    highPass.setBounds (x, 112, cw, lowerKnob);
    x += cw + take (28);

    const int T = take (293);
    // The top row holds two graphs: T = 293 splits into 143, a gap of 7 and 143, and each graph is
    // 127 wide after its 8-pixel insets. When T shrinks, the shelving graph loses its width first,
    // then the gap closes, and then the reverb graph narrows.
    const int U = std::min (T, 143);
    const int B = std::min (H - 8, 76);
    reverbGraph.setBounds (x + 8, 12, nn (U - 16), nn (B - 16));
    const int gap = std::min (T - U, 7);
    const int restT = T - U - gap;
    shelvingGraph.setBounds (x + U + gap + 8, 12, restT >= 143 ? 127 : nn (restT - 16), nn (B - 16));
    // With H = 180, B is 76, so the upper graphs cover 12 to 72 and the band-pass graph 95 to 164,
    // which leaves 7 pixels between the painted backgrounds.
    const int below = std::min (H - 8 - B, 7);
    bandPass.setBounds (x + 8, B + 12 + below, nn (T - 16), nn (H - 8 - B - below - 20));
    x += T + take (28);

    cw = take (64);
    frequencyLabel.setBounds (x - 18, 4, cw + 36, 20);
    shelvingFrequency.setBounds (x, 24, cw, upperKnob);
    lpLabel.setBounds (x, 92, cw, 20);
    lowPass.setBounds (x, 112, cw, lowerKnob);
    x += cw + take (23);

    cw = take (64);
    gainLabel.setBounds (x - 10, 4, cw + 20, 20);
    shelvingGain.setBounds (x, 24, cw, upperKnob);
}

void ReverbPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    if (id.isNull())
        return;
    const int v = shiftDown (d);
    if (id == preDelayId)
    {
        reverbGraph.setPreDelay (v);
        preDelay.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == decayTimeId)
    {
        // decayValue is the page's copy of the stored decay, which buttonClicked compares and
        // remembers; it has to be set before the two comparisons below.
        decayValue = v;
        reverbGraph.setDecay (v);
        decayTime.setKnobValue (v, juce::dontSendNotification);
        decayTime.setEnabled (decayValue != infiniteDecayValue);
        inf.setToggleState (decayValue == infiniteDecayValue, juce::dontSendNotification);
    }
    else if (id == shelvingFrequencyId)
    {
        shelvingGraph.setHandlePosition (v);
        shelvingFrequency.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == shelvingGainId)
    {
        shelvingGraph.setHandleY (0, v);
        shelvingGain.setKnobValue (v, juce::dontSendNotification);
    }
    else if (id == lowPassId)
    {
        lowPass.setKnobValue (v, juce::dontSendNotification);
        bandPass.bandwidth = juce::jlimit (0, 127, v);
        bandPass.updateBandwidthHandle();
    }
    else if (id == highPassId)
    {
        highPass.setKnobValue (v, juce::dontSendNotification);
        bandPass.setHandleX (0, juce::jlimit (0, 127, v));
        bandPass.repaint();
    }
    else if (id == volumeId)
        volume.setValue (v, juce::dontSendNotification);
}

void ReverbPanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    const int i = static_cast<int> (v);
    if (&knob == &preDelay)
    {
        reverbGraph.setPreDelay (i);
        setValue (preDelayId, i * 256);
    }
    else if (&knob == &decayTime)
    {
        // Keeps decayValue current, so that a later click on inf remembers the decay the user has
        // just dialled in.
        decayValue = i;
        reverbGraph.setDecay (i);
        setValue (decayTimeId, i * 256);
    }
    else if (&knob == &shelvingFrequency)
    {
        shelvingGraph.setHandlePosition (i);
        setValue (shelvingFrequencyId, i * 256);
    }
    else if (&knob == &shelvingGain)
    {
        shelvingGraph.setHandleY (0, i);
        setValue (shelvingGainId, i * 256);
    }
    else if (&knob == &lowPass)
    {
        bandPass.bandwidth = i;
        bandPass.updateBandwidthHandle();
        setValue (lowPassId, i * 256);
    }
    else if (&knob == &highPass)
    {
        bandPass.setHandleX (0, i);
        setValue (highPassId, i * 256);
    }
}

void ReverbPanel::buttonClicked (juce::Button* b)
{
    if (b != &inf)
        return;
    const bool on = inf.getToggleState();
    // Acts when the switch and decayValue disagree. If both already say infinite, remembering the
    // value again would overwrite decayBeforeInfinite with the infinite value itself.
    if ((decayValue == infiniteDecayValue) != on)
    {
        if (on)
        {
            // With a decay of 40, switching on remembers 40 and writes the infinite value times
            // 256; switching off writes 40 * 256 = 10240. Infinity that arrives through
            // onDataChanged or the reverb graph doesn't touch this memory.
            decayBeforeInfinite = decayValue;
            decayValue = infiniteDecayValue;
        }
        else
            decayValue = decayBeforeInfinite;
    }
    // Knob, graph and enabled state aren't touched here; onDataChanged sets them.
    setValue (decayTimeId, decayValue * 256);
}

void ReverbPanel::sliderValueChanged (juce::Slider* s)
{
    if (s != volume.slider.get())
        return;
    volume.decayHighlight (-1.0f);
    setValue (volumeId, static_cast<int> (s->getValue()) * 256);
}

void ReverbPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &shelvingGraph)
    {
        // Frequency comes from the first node, gain from the second. Both knobs are set silently
        // and then read back, so what is written is what the knobs took on.
        shelvingFrequency.setKnobValue (shelvingGraph.nodes[0].x, juce::dontSendNotification);
        shelvingGain.setKnobValue (shelvingGraph.nodes[1].level, juce::dontSendNotification);
        setValue (shelvingFrequencyId, static_cast<int> (shelvingFrequency.getValue()) * 256);
        setValue (shelvingGainId, static_cast<int> (shelvingGain.getValue()) * 256);
    }
    else if (&source == &bandPass)
    {
        const auto [hp, lp] = bandPassEdges (bandPass);
        lowPass.setKnobValue (lp, juce::dontSendNotification);
        setValue (lowPassId, lp * 256);
        highPass.setKnobValue (hp, juce::dontSendNotification);
        setValue (highPassId, hp * 256);
    }
    else if (&source == &reverbGraph)
    {
        // One drag can change pre-delay and decay together, so both are taken over. decayValue is
        // updated as well, since buttonClicked relies on it.
        preDelay.setKnobValue (reverbGraph.preDelay, juce::dontSendNotification);
        decayValue = reverbGraph.decay;
        decayTime.setKnobValue (decayValue, juce::dontSendNotification);
        setValue (preDelayId, reverbGraph.preDelay * 256);
        setValue (decayTimeId, decayValue * 256);
    }
}

void ReverbPanel::timerCallback()
{
    fade ({ &preDelay, &highPass, &lowPass, &shelvingFrequency, &shelvingGain, &decayTime });
    volume.decayHighlight (VoiceScheme::fadeStep);
}
} // namespace Korrim
