/*
 * Edits the polyphony settings of a Kit: which of the four voices take part, how they are
 * allocated, whether track sounds are used, and the unison detune and spread. Clicks and knob
 * moves go out through setValue, while changes of the data come back in onDataChanged, which sets
 * the controls without notification. The info text is worked out afresh from the kit after each
 * such change. A timer fades the highlight that a knob move lights up.
 */
#include "gui_vessik/PolyConfig.h"

#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int highlightIntervalMs = 33;
// Thirty steps of 33 ms take a highlight from 1 to about 0, roughly one second.
constexpr float highlightStep = 1.0f / 30.0f;
const juce::Colour captionGrey { 0xff646464 };
const juce::Colour infoBackground { 0xff1e1e1e };

juce::Font captionFont() { return juce::Font ("Grotesk Text 65", 22.0f, juce::Font::plain).withPointHeight (10.0f); }

// Cuts a strip off the area and shortens it once space runs out: with 10 pixels left, a request
// for 32 returns 10 and the next one 0.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int h) { return area.removeFromTop (juce::jlimit (0, area.getHeight(), h)); }

/** Cell `column` of a row split into four columns of `cw`, reduced by 2 on every side. */
juce::Rectangle<int> cell (const juce::Rectangle<int>& row, int column, int cw)
{
    // With a row at x 8 and cw 100, column 2 starts at 8 + 200 + 2 = 210 and is 96 wide.
    return { row.getX() + column * cw + 2, row.getY() + 2, juce::jmax (0, cw - 4), juce::jmax (0, row.getHeight() - 4) };
}
} // namespace

PolyConfig::PolyButton::PolyButton (const juce::String& text) : juce::Button (text)
{
    // The toggle flips before the click is reported, so buttonClicked reads the new state.
    setClickingTogglesState (true);
    setOpaque (true);
}

void PolyConfig::PolyButton::setHue (int newHue)
{
    HasHue::setHue (newHue);
    repaint();
}

// Draws a two-state button: on is a block in the hue's shade with a thin frame, off a dark block
// with a 2-pixel frame in offFrame. Nothing is drawn when the button has no LookAndFeelZandorix,
// since the shades and the font come from it.
void paintToggleBlock (juce::Graphics& g, juce::Button& button, int hue, juce::Colour offFrame, int textInset)
{
    auto* lf = LookAndFeelZandorix::from (button);
    if (lf == nullptr)
        return;
    // A hue above 15 falls back to 14, so 16 gives 14 while 15 stays as it is.
    const auto& shades = lf->getHueShades (hue > 15 ? 14 : hue);
    const auto bounds = button.getLocalBounds();
    if (button.getToggleState())
    {
        g.setColour (shades.medium);
        g.fillRect (bounds);
        g.setColour (shades.darkest);
        g.drawRect (bounds, 1);
    }
    else
    {
        g.setColour (juce::Colour (0xff1e1e1e));
        g.fillRect (bounds);
        g.setColour (offFrame);
        g.drawRect (bounds, 2);
    }
    g.setColour (juce::Colour (0xfff0f0f0));
    g.setFont (lf->houseFont ("Grotesk Text 65"));
    g.drawText (button.getButtonText(), bounds.reduced (textInset), juce::Justification::centred, true);
}

// The hover and pressed flags are ignored, so pointing at the button does not change its look.
void PolyConfig::PolyButton::paintButton (juce::Graphics& g, bool, bool) { paintToggleBlock (g, *this, hue, juce::Colour (0xff404040), 0); }

//==============================================================================
PolyConfig::PolyConfig (VessikAudioProcessor& p, Kit& k) : MachineDataObject::Listener<int, Kit> (&p, &k, {}), kit (k)
{
    auto caption = [this] (SmallLabel& l)
    {
        l.setFont (captionFont());
        l.setColour (SmallLabel::textColourId, captionGrey);
    };
    heading.setJustificationType (juce::Justification::centredLeft);
    caption (heading);
    info.setJustificationType (juce::Justification::topLeft);
    info.setOpaque (true);
    info.setColour (SmallLabel::backgroundColourId, infoBackground);
    caption (infoCaption);
    allocationHeading.setJustificationType (juce::Justification::centredLeft);
    allocationHeading.setTooltip ("Sets the allocation cycle of the four voices, or sets all four voices to play simultaneously.");
    caption (allocationHeading);
    allocationHeading.setOpaque (true);
    allocationHeading.setColour (SmallLabel::backgroundColourId, infoBackground);
    trackSoundsCaption.setJustificationType (juce::Justification::centredLeft);
    trackSoundsCaption.setTooltip (
        "Forces the selected voices to use the sounds assigned to the four tracks, instead of letting the voices "
        "use the sound of one active track in a dynamic way.");
    detuneCaption.setJustificationType (juce::Justification::centredTop);
    spreadCaption.setJustificationType (juce::Justification::centredTop);
    for (auto* l : { &heading, &info, &infoCaption, &allocationHeading, &trackSoundsCaption, &detuneCaption, &spreadCaption })
        addAndMakeVisible (*l);

    for (int k = 0; k < 4; ++k)
    {
        // In this loop k is an index and hides the Kit parameter. It is also the bit number in
        // Kit_PolyGroup, so Voice 3 is bit 2, value 4.
        auto& b = voiceButtons[static_cast<std::size_t> (k)];
        b = std::make_unique<PolyButton> ("Voice " + juce::String (k + 1));
        b->setTooltip ("Enable polyphony on Track " + juce::String (k + 1) + ".");
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    trackSounds.setComponentID ("LabeledOnOffButton");
    trackSounds.setName ("UseTrackSounds");
    trackSounds.setTooltip ("USE TRK SOUNDS forces the selected voices to use the Sounds of the four tracks, instead of letting the voices "
                            "use the played Sound in a dynamic way. Tick/untick box to activate/deactivate.");
    trackSounds.addListener (this);
    addAndMakeVisible (trackSounds);

    // The position in this list is the Kit_PolyMode value, so Rotate is 1 and Unison 3; the tips
    // and edges follow the same order.
    static const char* const modes[] = { "Reset", "Rotate", "Reassign", "Unison" };
    static const char* const tips[] = {
        "Picks the first available voice in increasing order, starting from track voice 1, for every new overlapping note played.",
        "For every new coinciding note played the voices are allocated in a cyclic manner.",
        "Uses the same voice as last time for every note played as long as its unused. Otherwise, the least recently used voice is used "
        "for the new note.",
        "Uses all voices to play the same note. Employs the adjustable parameters Detune and Pan Spread below.",
    };
    static const int edges[] = { juce::Button::ConnectedOnRight, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                 juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, juce::Button::ConnectedOnLeft };
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto& b = allocationButtons[i];
        b = std::make_unique<PolyButton> (modes[i]);
        b->setRadioGroupId (1);
        b->setConnectedEdges (edges[i]);
        b->setTooltip (tips[i]);
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    detune.setTooltip ("Sets the offset by which the selected unison voices will be detuned.");
    spread.setTooltip ("Sets the width of the pan spread around the center point.");
    for (auto* knob : { &detune, &spread })
    {
        knob->referToValue (p.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        addAndMakeVisible (*knob);
    }

    updateInfoText();
    // If getValue finds no mode, the buttons are left as they are.
    int mode = 0;
    if (kit.getValue (Kit_PolyMode, mode))
        for (int i = 0; i < 4; ++i)
            allocationButtons[static_cast<std::size_t> (i)]->setToggleState (mode == i, juce::dontSendNotification);
    // The ids are registered last because onDataChanged dereferences the voice and allocation
    // buttons, which must exist by the time a change can arrive.
    addIds ({ Kit_PolyGroup, Kit_PolyMode, Kit_PolyUseTrackSounds, Kit_PolyUnisonDetune, Kit_PolyUnisonPanSpread });
    startTimer (highlightIntervalMs);
}

PolyConfig::~PolyConfig()
{
    stopTimer();
    for (auto& b : voiceButtons)
        b->removeListener (this);
    for (auto& b : allocationButtons)
        b->removeListener (this);
    trackSounds.removeListener (this);
    detune.removeListener (this);
    spread.removeListener (this);
}

int PolyConfig::currentValue (const juce::Identifier& id, int fallback) const
{
    int v = fallback;
    // The fallback is returned even if a failed getValue has changed v.
    return kit.getValue (id, v) ? v : fallback;
}

// Turns the low four bits of polyGroup into a sentence, bit 0 being track 1. For 5 and false,
// tracks 1 and 3 are polyphonic: the text says that tracks 2, 4 play monophonic notes only and
// that tracks 1, 3 play up to 2-note chords with the sound of the triggered source track.
juce::String PolyConfig::infoText (int polyGroup, bool useTrackSounds)
{
    juce::StringArray poly, mono;
    for (int t = 0; t < 4; ++t)
        ((polyGroup >> t) & 1 ? poly : mono).add (juce::String (t + 1));
    const int p = poly.size(), m = mono.size();
    const juce::String ending = useTrackSounds ? "(borrowed) track voices." : "triggered source track.";
    // A single voice cannot form a chord, so one set bit reads the same as none.
    if (p <= 1)
        return "All tracks play monophonic notes only.";
    if (p == 4)
        return "All tracks play up to 4-note poly chords. \n\nPoly notes will play with the sound from the " + ending;
    // Here p is 2 or 3, so mono is never empty. With polyGroup 7, m is 1 and the singular form
    // gives "Track 4 plays".
    return juce::String ("Track") + (m == 1 ? " " : "s ") + mono.joinIntoString (", ") + " play" + (m == 1 ? "s " : " ") +
           "monophonic notes only.\n\nTracks " + poly.joinIntoString (", ") + " can play up to " + juce::String (p) +
           "-note poly chords. Poly notes will play with the sound from the " + ending;
}

void PolyConfig::updateInfoText()
{
    // Reads the kit rather than the value just reported; a track-sounds value other than 1 counts
    // as off.
    info.setText (infoText (currentValue (Kit_PolyGroup, 0), currentValue (Kit_PolyUseTrackSounds, 0) == 1), juce::dontSendNotification);
}

void PolyConfig::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    // The setters here use dontSendNotification, as a change coming from the kit could otherwise
    // run the click or knob handler and be written again. A mode outside 0 to 3 leaves all four
    // allocation buttons off.
    if (id == Kit_PolyMode)
        for (int i = 0; i < 4; ++i)
            allocationButtons[static_cast<std::size_t> (i)]->setToggleState (value == i, juce::dontSendNotification);
    else if (id == Kit_PolyUseTrackSounds)
        trackSounds.setToggleState (value == 1, juce::dontSendNotification);
    else if (id == Kit_PolyGroup)
        for (int k = 0; k < 4; ++k)
            voiceButtons[static_cast<std::size_t> (k)]->setToggleState (((value >> k) & 1) != 0, juce::dontSendNotification);
    else if (id == Kit_PolyUnisonDetune)
        detune.setKnobValue (value, juce::dontSendNotification);
    else if (id == Kit_PolyUnisonPanSpread)
        spread.setKnobValue (value, juce::dontSendNotification);
    updateInfoText();
}

void PolyConfig::buttonClicked (juce::Button* b)
{
    for (int k = 0; k < 4; ++k)
        if (b == voiceButtons[static_cast<std::size_t> (k)].get())
        {
            // Only the four voice bits: bits the instrument should never report are not written back.
            int group = currentValue (Kit_PolyGroup, 0) & 0xF;
            // With group 5, switching Voice 2 on sets bit 1 and gives 7; switching Voice 1 off
            // after that clears bit 0 and gives 6.
            group = b->getToggleState() ? (group | (1 << k)) : (group & ~(1 << k));
            setValue (Kit_PolyGroup, group);
            return;
        }
    for (int i = 0; i < 4; ++i)
        if (b == allocationButtons[static_cast<std::size_t> (i)].get())
        {
            // The radio group reports the buttons it switches off as clicks too: only the one on writes.
            if (b->getToggleState())
                setValue (Kit_PolyMode, i);
            return;
        }
    if (b == &trackSounds)
        setValue (Kit_PolyUseTrackSounds, trackSounds.getToggleState() ? 1 : 0);
}

void PolyConfig::knobValueChanged (BaseKnob& knob, double value)
{
    knob.highlight = 1.0f;
    knob.repaint();
    // The casts drop the fraction, so 12.9 is written as 12.
    if (&knob == &detune)
        setValue (Kit_PolyUnisonDetune, static_cast<int> (value));
    else if (&knob == &spread)
        setValue (Kit_PolyUnisonPanSpread, static_cast<int> (value));
}

void PolyConfig::timerCallback()
{
    // Once its highlight is below zero a knob is left alone, which ends the repaints until the
    // next move.
    for (auto* knob : { &detune, &spread })
        if (knob->highlight >= 0.0f)
        {
            knob->highlight -= highlightStep;
            knob->repaint();
        }
}

void PolyConfig::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.setColour (captionGrey);
    // H / 2 is the same integer half that resized uses to split the panel, so the line follows the
    // split.
    g.drawLine (8.0f, (float) (H / 2), (float) (W - 8), (float) (H / 2), 2.0f);
}

void PolyConfig::resized()
{
    const int W = getWidth(), H = getHeight();
    // The integer division leaves up to 3 pixels free at the right: w 403 gives cw 100.
    const int w = juce::jmax (0, W - 16), cw = w / 4;

    // The strips cut from this half add up to 194 pixels, so with H under 388 the last of them
    // shrink.
    juce::Rectangle<int> upper (8, 8, w, juce::jmax (0, H / 2));
    trackSounds.setBounds (takeTop (upper, 16));
    takeTop (upper, 8);
    heading.setBounds (takeTop (upper, 32));
    const auto voices = takeTop (upper, 32);
    for (int k = 0; k < 4; ++k)
        voiceButtons[static_cast<std::size_t> (k)]->setBounds (cell (voices, k, cw));
    takeTop (upper, 24);
    infoCaption.setBounds (takeTop (upper, 32));
    info.setBounds (takeTop (upper, 50));
    trackSoundsCaption.setBounds ({});

    // The rows above the knobs take 132 pixels, and a knob with its caption and gap 72. An H of
    // 440 leaves 440 - 16 - 220 = 204, just enough for both.
    juce::Rectangle<int> lower (8, 8 + H / 2, w, juce::jmax (0, H - 16 - H / 2));
    takeTop (lower, 20);
    allocationHeading.setBounds (takeTop (lower, 24));
    takeTop (lower, 4);
    const auto modes = takeTop (lower, 32);
    for (int i = 0; i < 4; ++i)
        allocationButtons[static_cast<std::size_t> (i)]->setBounds (cell (modes, i, cw));
    takeTop (lower, 4);
    takeTop (lower, 48);
    auto knobs = lower.reduced (16, 0);
    auto left = knobs.removeFromLeft (knobs.getWidth() / 2);
    auto right = knobs;
    detuneCaption.setBounds (takeTop (left, 16));
    takeTop (left, 4);
    detune.setBounds (takeTop (left, 52));
    spreadCaption.setBounds (takeTop (right, 16));
    takeTop (right, 4);
    spread.setBounds (takeTop (right, 52));
}
} // namespace Vessik
