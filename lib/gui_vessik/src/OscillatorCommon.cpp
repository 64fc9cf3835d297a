/*
 * Page with the vibrato, slide, sync and noise controls of one sound. Values travel both ways:
 * onDataChanged turns a stored value into a control position, and the listener callbacks turn a
 * user's move back into a stored value through setValue. The two directions must use matching
 * encodings, and these differ between parameters: some keep their number in the high byte, others
 * use the plain value. The constructor registers the page as listener on its controls, and the
 * destructor undoes this.
 */
#include "gui_vessik/OscillatorCommon.h"

#include "vessik_model/Sound.h"
#include "vessik_model/VessikParameterIds.h"

#include <cmath>

namespace Vessik
{
namespace
{
constexpr int menuMask = 0x3e00;
// Track numbers count from one; without a sound the page falls back to track 1.
int trackNumberOf (const Sound* sound) { return sound != nullptr ? sound->getTrackIndex() + 1 : 1; }
} // namespace

// Neither the title nor its children take mouse clicks, so clicks reach what lies beneath.
OscillatorCommon::Title::Title (const juce::String& t) : text (t) { setInterceptsMouseClicks (false, false); }

juce::Font OscillatorCommon::Title::titleFont() { return juce::Font ("Grotesk Text 75", 11.0f, juce::Font::plain).withPointHeight (11.0f); }

juce::Rectangle<int> OscillatorCommon::Title::textArea() const
{
    // Rounded up, so that a fraction of a pixel does not cut off the text.
    const int t = (int) std::ceil (titleFont().getStringWidthFloat (text));
    return { (getWidth() - t) / 2, 0, t, getHeight() };
}

void OscillatorCommon::Title::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff787878));
    g.setFont (titleFont());
    const auto area = textArea();
    g.drawText (text, area, juce::Justification::centred, false);
    // Centres a rule two pixels thick: at height 20 it covers rows 9 and 10.
    const int y = getHeight() / 2 - 1;
    const int d = area.getX(), t = area.getWidth();
    // Each rule keeps 4 pixels from the edge and from the text, and is left out when no length
    // remains. With width 158 and text 51 wide, the text starts at 53, the left rule runs from 4
    // to 49 and the right one from 108 to 154.
    if (d - 4 > 4)
        g.fillRect (4, y, d - 8, 2);
    if (getWidth() - 4 > d + t + 4)
        g.fillRect (d + t + 4, y, getWidth() - 8 - d - t, 2);
}

OscillatorCommon::OscillatorCommon (VessikAudioProcessor& p, Sound* sound) : SoundPage (p, sound, trackNumberOf (sound), menuMask)
{
    for (auto* title : { &vibratoTitle, &slideTitle, &syncTitle, &noiseTitle })
        addAndMakeVisible (*title);

    setUpOwnKnob (vibratoSpeedKnob, "Sets the frequency of the LFO vibrato that affects both oscillators.");
    setUpOwnKnob (vibratoDepthKnob, "Sets the amount of vibrato, ranging from subtle variations to wild sweeps.");
    setUpOwnKnob (vibratoFadeSlider,
                  "Sets the fade-in or fade-out of the vibrato. The center position gives a constant vibrato. Positive values give a "
                  "fade-out, negative values give a fade-in.",
                  false);
    setUpOwnKnob (bendDepthKnob,
                  "Sets the amount of autobend. The higher the setting, the more the pitch of a trigged note will be offset. The sound "
                  "will then glide towards its right pitch. If oscillator sync is engaged, only the synced oscillator will bend.");
    setUpOwnKnob (slideTimeKnob, "Sets the time of note slides and the autobend time.");
    setUpOwnKnob (syncAmountKnob,
                  "Sets the amount of oscillator sync, i.e. how hard the synced oscillator will lock to the syncing oscillator's "
                  "frequency. Maximum value gives so-called \"hard sync\" with the strongest sync sound. Lower values gives \"soft "
                  "sync\" where the synced oscillator can lock also to subharmonics of the syncing oscillator.");
    setUpOwnKnob (sampleAndHoldKnob, "Sets the tuning of the noise spectrum.");
    setUpOwnKnob (colorKnob, "Change the colour of the noise.");
    setUpOwnKnob (noiseFadeSlider,
                  "Sets the fade-in or fade-out of the noise. The center position gives a constant noise output. Positive values give "
                  "a fade-out, negative values give a fade-in.",
                  false);
    setUpOwnKnob (noiseLevelKnob, "Sets the level of noise.");

    const std::pair<LabeledOnOffButton*, const char*> buttons[] = {
        { &legatoButton, "When the mode is activated, envelopes are retrigged for overlapping notes played manually on the [KEYBOARD] "
                         "keys or incoming MIDI notes.. Note that notes on the sequencer are not affected." },
        { &restartButton, "Lets the two oscillators start each note in phase with each other. This can give a stronger and more "
                          "consistent bass punch, and can also change the character of the sound in other ways." },
        { &driftButton, "Introduces a subtle pitch drift to the oscillators, which can increase their perceived \"warmth.\"" },
    };
    for (const auto& [b, tooltip] : buttons)
    {
        addAndMakeVisible (*b);
        b->vertical = true;
        b->setTooltip (tooltip);
        b->addListener (this);
    }

    // Ids start at 1 because a JUCE combo box uses 0 for no selection. Stored choices start at 0,
    // so reading adds one and writing subtracts one.
    portamentoCombo.addItemList ({ "OFF", "ON", "LEGATO" }, 1);
    portamentoCombo.setTooltip ("Portamento: OFF - Turns off the portamento. ON - Turns on the portamento. LEGATO - Turns on the "
                                "portamento and uses legato for sliding between notes.\n");
    syncCombo.addItemList ({ "OFF", "1->2", "2->1", "METAL" }, 1);
    syncCombo.setTooltip ("Enables oscillator sync between the two oscillators. OFF - No oscillator sync. 1->2 - Oscillator 2 is "
                          "synchronized to Oscillator 1. 2->1 - Oscillator 1 is synchronized to Oscillator 2 METAL - Both oscillators "
                          "are synchronized to each other and both oscillators reset each other.");
    for (auto* combo : { &portamentoCombo, &syncCombo })
    {
        addAndMakeVisible (*combo);
        // The first entry is selected silently and before the listener is added, so building the
        // page writes nothing to the sound.
        combo->setSelectedId (1, juce::dontSendNotification);
        combo->addListener (this);
    }

    for (auto* caption :
         { &vibratoSpeedCaption, &vibratoDepthCaption, &vibratoFadeCaption, &bendDepthCaption, &slideTimeCaption, &portamentoCaption,
           &syncAmountCaption, &syncModeCaption, &sampleAndHoldCaption, &colorCaption, &noiseFadeCaption, &noiseLevelCaption })
        setUpCaption (*caption);

    // The same fifteen parameters appear in onDataChanged, in the change callbacks and in
    // rightClickTargets. A new control has to be added in each of these places.
    addIds ({ Sound_NoiseSampleAndHold, Sound_NoiseFade, Sound_NoiseLevel, Sound_NoiseColor, Sound_OscVibratoSpeed, Sound_OscVibratoDepth,
              Sound_OscBendDepth, Sound_OscSlideTime, Sound_OscillatorDrift, Sound_OscSyncMode, Sound_OscSyncAmount, Sound_OscNoteSync,
              Sound_OscVibratoFade, Sound_LegatoMode, Sound_PortamentoMode });
    // Started last, once the controls are set up.
    startTimer (timerIntervalMs);
}

OscillatorCommon::~OscillatorCommon()
{
    // Stopped first, so that no timer callback arrives while the page is being taken apart.
    stopTimer();
    for (auto* combo : { &portamentoCombo, &syncCombo })
        combo->removeListener (this);
    for (auto* b : { &legatoButton, &restartButton, &driftButton })
        b->removeListener (this);
    for (auto* knob : fadingKnobs)
        knob->removeListener (this);
}

// Registers a knob with the page. The two fade sliders pass false for sizeModeOne and so keep the
// size mode they were built with.
void OscillatorCommon::setUpOwnKnob (BaseKnob& knob, const juce::String& tooltip, bool sizeModeOne)
{
    // Unlike the other pages' knobs these keep their own mouse-wheel setting.
    addAndMakeVisible (knob);
    knob.setTooltip (tooltip);
    knob.addListener (this);
    if (sizeModeOne)
        knob.setSizeMode (1);
    // The pointer is not owned. The destructor goes through this list to remove the listener, so a
    // knob set up elsewhere would not be unregistered by it.
    fadingKnobs.push_back (&knob);
}

// Shows a stored value on its control. Updates are sent without notification, because a notified
// change would come back through the callbacks below and be written again.
void OscillatorCommon::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    // Knob parameters and the sync mode keep their number in the high byte: 0x4000 gives 64.
    // Portamento and the buttons read v itself.
    const int b = v >> 8;
    const std::pair<const juce::Identifier*, BaseKnob*> unipolar[] = {
        { &Sound_NoiseSampleAndHold, &sampleAndHoldKnob }, { &Sound_NoiseLevel, &noiseLevelKnob },
        { &Sound_OscVibratoSpeed, &vibratoSpeedKnob },     { &Sound_OscVibratoDepth, &vibratoDepthKnob },
        { &Sound_OscSyncAmount, &syncAmountKnob },         { &Sound_OscSlideTime, &slideTimeKnob },
    };
    // These are stored with an offset of 64 so that the centre is zero: a high byte of 0 shows as
    // -64, 64 as 0 and 127 as 63.
    const std::pair<const juce::Identifier*, BaseKnob*> bipolar[] = {
        { &Sound_NoiseFade, &noiseFadeSlider },
        { &Sound_NoiseColor, &colorKnob },
        { &Sound_OscBendDepth, &bendDepthKnob },
        { &Sound_OscVibratoFade, &vibratoFadeSlider },
    };
    for (const auto& [knobId, knob] : unipolar)
        if (id == *knobId)
            return knob->setKnobValue (b, juce::dontSendNotification);
    for (const auto& [knobId, knob] : bipolar)
        if (id == *knobId)
            return knob->setKnobValue (b - 64, juce::dontSendNotification);

    // A value of 512 gives b = 2 and so id 3, the entry 2->1. Portamento has no shift: there the
    // plain value 2 selects id 3, LEGATO.
    if (id == Sound_OscSyncMode)
        syncCombo.setSelectedId (b + 1, juce::dontSendNotification);
    else if (id == Sound_PortamentoMode)
        portamentoCombo.setSelectedId (v + 1, juce::dontSendNotification);
    else if (id == Sound_OscNoteSync)
        restartButton.setToggleState (v != 0, juce::dontSendNotification);
    else if (id == Sound_OscillatorDrift)
        driftButton.setToggleState (v != 0, juce::dontSendNotification);
    else if (id == Sound_LegatoMode)
        legatoButton.setToggleState (v != 0, juce::dontSendNotification);
}

void OscillatorCommon::comboBoxChanged (juce::ComboBox* combo)
{
    // No item selected (id 0) is no choice to write.
    if (combo == nullptr || combo->getSelectedId() < 1)
        return;
    // The reverse of the mapping in onDataChanged. METAL has id 4 and is written as 3 << 8 = 768,
    // while LEGATO is written as plain 2.
    if (combo == &portamentoCombo)
        setValue (Sound_PortamentoMode, portamentoCombo.getSelectedId() - 1);
    else if (combo == &syncCombo)
        setValue (Sound_OscSyncMode, (syncCombo.getSelectedId() - 1) << 8);
}

void OscillatorCommon::knobValueChanged (BaseKnob& knob, double x)
{
    raiseHighlight (knob);
    // The cast drops the fraction towards zero, so -3.7 becomes -3.
    const int a = static_cast<int> (x);
    // Must hold the same four knobs as the bipolar table in onDataChanged; a knob listed
    // differently would be written in one encoding and read in the other.
    const std::pair<BaseKnob*, const juce::Identifier*> bipolar[] = {
        { &vibratoFadeSlider, &Sound_OscVibratoFade },
        { &bendDepthKnob, &Sound_OscBendDepth },
        { &colorKnob, &Sound_NoiseColor },
        { &noiseFadeSlider, &Sound_NoiseFade },
    };
    const std::pair<BaseKnob*, const juce::Identifier*> unipolar[] = {
        { &vibratoSpeedKnob, &Sound_OscVibratoSpeed },     { &vibratoDepthKnob, &Sound_OscVibratoDepth },
        { &slideTimeKnob, &Sound_OscSlideTime },           { &syncAmountKnob, &Sound_OscSyncAmount },
        { &sampleAndHoldKnob, &Sound_NoiseSampleAndHold }, { &noiseLevelKnob, &Sound_NoiseLevel },
    };
    for (const auto& [k, id] : bipolar)
        if (&knob == k)
            return setValue (*id, toDevice (Encoding::bipolar, a));
    for (const auto& [k, id] : unipolar)
        if (&knob == k)
            return setValue (*id, toDevice (Encoding::unipolar, a));
}

void OscillatorCommon::buttonClicked (juce::Button* b)
{
    // The toggle state is read after the click has changed it. Restart is written as 256, a one in
    // the high byte, and the other two as 1; onDataChanged takes any value but zero as on.
    if (b == &legatoButton)
        setValue (Sound_LegatoMode, legatoButton.getToggleState() ? 1 : 0);
    else if (b == &restartButton)
        setValue (Sound_OscNoteSync, restartButton.getToggleState() ? 256 : 0);
    else if (b == &driftButton)
        setValue (Sound_OscillatorDrift, driftButton.getToggleState() ? 1 : 0);
}

// Pairs each control's area with the parameter that the callbacks write for it. The list is built
// anew at each call.
std::vector<RightClickTarget> OscillatorCommon::rightClickTargets() const
{
    return {
        { targetArea (vibratoFadeSlider), Sound_OscVibratoFade },
        { targetArea (bendDepthKnob), Sound_OscBendDepth },
        { targetArea (vibratoSpeedKnob), Sound_OscVibratoSpeed },
        { targetArea (vibratoDepthKnob), Sound_OscVibratoDepth },
        { targetArea (slideTimeKnob), Sound_OscSlideTime },
        { targetArea (legatoButton), Sound_LegatoMode },
        { targetArea (restartButton), Sound_OscNoteSync },
        { targetArea (driftButton), Sound_OscillatorDrift },
        { targetArea (syncAmountKnob), Sound_OscSyncAmount },
        { targetArea (sampleAndHoldKnob), Sound_NoiseSampleAndHold },
        { targetArea (colorKnob), Sound_NoiseColor },
        { targetArea (noiseLevelKnob), Sound_NoiseLevel },
        { targetArea (noiseFadeSlider), Sound_NoiseFade },
        { targetArea (portamentoCombo), Sound_PortamentoMode },
        { targetArea (syncCombo), Sound_OscSyncMode },
    };
}

// Lays out four sections from left to right inside an 8 pixel margin. Each takes its full width
// while there is room, and later ones shrink first. All columns fit from an inner width of 882:
// 158 + 254 + 252 for the first three sections and 218 for the noise.
void OscillatorCommon::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16), h = nonNegative (getHeight() - 16);
    const int bottom = 8 + h;
    // The 40 pixels are the title row and the caption row, 20 each, so knobs start at y = 48.
    const int knobHeight = nonNegative (h - 40);
    // Buttons have no caption above them and start in the caption row at y = 28.
    const int buttonHeight = juce::jlimit (0, 54, bottom - 28);
    // Centres the 21 pixel combo in the knob area, then raises it by 5. With h = 124 this is 48 +
    // 31 - 5 = 74.
    const int comboTop = 48 + (h - 40 - 21) / 2 - 5;

    // Columns of a section from its left edge, each at most what remains of the section.
    struct Columns
    {
        int x, end;
        std::pair<int, int> take (int want)
        {
            // The lower limit of 0 also covers a section whose start lies past its end. With 100
            // pixels left, three requests for 52 give 52, 48 and 0.
            const int got = juce::jlimit (0, want, end - x);
            const int at = x;
            x += got;
            return { at, got };
        }
    };
    const auto knobColumn = [&] (Columns& c, int want, juce::Label& caption, BaseKnob& knob, int captionShift = 0, int captionGrow = 0)
    {
        const auto [at, width] = c.take (want);
        // A caption may reach beyond its column to fit its text, but not when the column has
        // shrunk to nothing, where the extra width would leave a stray piece of text.
        const bool wider = width > 0;
        caption.setBounds (box (at - (wider ? captionShift : 0), 28, width + (wider ? captionGrow : 0), juce::jlimit (0, 20, bottom - 28)));
        knob.setBounds (box (at, 48, width, knobHeight));
    };
    const auto buttonColumn = [&] (Columns& c, int want, juce::Button& b)
    {
        const auto [at, width] = c.take (want);
        // A column may be wider than its button: the 58 pixel restart column leaves a gap of 4.
        b.setBounds (box (at, 28, juce::jmin (width, 54), buttonHeight));
    };
    const auto comboColumn = [&] (Columns& c, int want, juce::Label& caption, juce::ComboBox& combo)
    {
        const auto [at, width] = c.take (want);
        caption.setBounds (box (at, 28, width, juce::jlimit (0, 20, bottom - 28)));
        // The combo keeps its 70 pixels whatever the column gets. In the 72 pixel portamento
        // column it sits 1 pixel in; in the 54 pixel sync column the offset is -8, so it overhangs
        // by 8 on both sides.
        combo.setBounds (box (at + (width - 70) / 2, comboTop, 70, 21));
    };

    const int vibratoWidth = juce::jmin (w, 158);
    vibratoTitle.setBounds (box (8, 8, vibratoWidth, 20));
    Columns vibrato { 8, 8 + vibratoWidth };
    knobColumn (vibrato, 52, vibratoSpeedCaption, vibratoSpeedKnob);
    knobColumn (vibrato, 52, vibratoDepthCaption, vibratoDepthKnob);
    knobColumn (vibrato, 52, vibratoFadeCaption, vibratoFadeSlider);

    const int slideSlot = juce::jmin (w - vibratoWidth, 254);
    // The gap of 2 pixels after the vibrato section comes out of the slide section's own slot, so
    // syncX below needs no correction for it.
    const int slideX = 10 + vibratoWidth, slideWidth = nonNegative (slideSlot - 2);
    slideTitle.setBounds (box (slideX, 8, slideWidth, 20));
    Columns slide { slideX, slideX + slideWidth };
    knobColumn (slide, 62, bendDepthCaption, bendDepthKnob);
    knobColumn (slide, 54, slideTimeCaption, slideTimeKnob);
    buttonColumn (slide, 54, legatoButton);
    comboColumn (slide, 72, portamentoCaption, portamentoCombo);

    const int syncX = 8 + vibratoWidth + slideSlot;
    // Limited to what is left up to the right margin, and at least 0. With w = 900, syncX is 420,
    // the width is 252 and the noise section starts at 672.
    const int syncWidth = juce::jmin (nonNegative (8 + w - syncX), 252);
    syncTitle.setBounds (box (syncX, 8, syncWidth, 20));
    Columns sync { syncX, syncX + syncWidth };
    knobColumn (sync, 68, syncAmountCaption, syncAmountKnob, 2, 4);
    buttonColumn (sync, 58, restartButton);
    buttonColumn (sync, 54, driftButton);
    comboColumn (sync, 54, syncModeCaption, syncCombo);

    const int noiseX = syncX + syncWidth;
    // Takes all that remains, without an upper limit, so on a wide page this title's rules grow
    // while the knobs keep their widths.
    const int noiseWidth = nonNegative (8 + w - noiseX);
    noiseTitle.setBounds (box (noiseX, 8, noiseWidth, 20));
    // In a section narrower than 2 pixels the start lies past the end, and take then hands out
    // columns of width 0.
    Columns noise { noiseX + 2, noiseX + noiseWidth };
    // Shifting by 10 and growing by 20 widens the caption equally on both sides: with the column
    // at 674, it runs from 664 to 738.
    knobColumn (noise, 54, sampleAndHoldCaption, sampleAndHoldKnob, 10, 20);
    knobColumn (noise, 54, colorCaption, colorKnob);
    knobColumn (noise, 54, noiseFadeCaption, noiseFadeSlider);
    knobColumn (noise, 54, noiseLevelCaption, noiseLevelKnob);
}
} // namespace Vessik
