/*
 * Shows and edits one track's volume envelope together with its overdrive, pan, accent, level and
 * effect sends. Device values come in through onDataChanged, which updates the widgets without
 * notification so that showing a value does not count as an edit. User edits go the other way,
 * through the slider, knob and button callbacks to setValue. A drag in the envelope graph is fed
 * into the number boxes, so it takes the same path as typing. Hold and decay each keep a setting
 * object that their box, bar, graph and toggle share. The panel is bound to parameters by
 * setParameterIds, which has to follow construction.
 */
#include "gui_korrim/AmpEnvelopePanel.h"

#include "gui_korrim/EnvelopePanel.h"
#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
constexpr juce::uint32 barBackground = 0xff2c2222; // darkest shade of hue 13
constexpr juce::uint32 titleColour = 0xffc87474;   // brightest shade of hue 13

int toDevice (double v) noexcept { return static_cast<int> (v) * 256; }

// Sizes computed in resized() can go negative in a small panel; they become 0 here, while the
// position is kept as given.
juce::Rectangle<int> box (int x, int y, int w, int h) { return { x, y, juce::jmax (w, 0), juce::jmax (h, 0) }; }
} // namespace

// The listener base starts with an empty id list because the parameters are not known yet;
// setParameterIds adds them. The sound may be null, in which case no double-click defaults are
// set.
AmpEnvelopePanel::AmpEnvelopePanel (KorrimAudioProcessor& p, Sound* sound, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, sound, {}),
      processor (p),
      menu (&p.getKorrimInterface().getKit(), trackIndex, true),
      trackObject (sound)
{
    auto& wheel = p.getPreferences().getSliderMouseWheelValue();

    setUpSlider (attackBox, "Sets the envelope attack time.", 0.0, 127.0);
    // Hold starts at 1 and decay (below) ends at 126, so the boxes cannot show hold step 0 or
    // decay step 127. A device value can still hold those steps; see showSpecial for how they are
    // displayed.
    setUpSlider (holdBox, "Sets the hold time of the envelope.", 1.0, 127.0);
    setUpSlider (decayBox, "Sets the envelope decay time.", 0.0, 126.0);

    for (auto* bar : { &attackBar, &holdBar, &decayBar })
    {
        addAndMakeVisible (*bar);
        bar->setColour (juce::Slider::backgroundColourId, juce::Colour (barBackground));
    }
    // The bars need the same limits as their boxes, since each bar is given its box's value.
    holdBar.minimum = 1.0;
    decayBar.maximum = 126.0;

    addAndMakeVisible (overdrive);
    overdrive.setTooltip ("Sets the Overdrive value. Non-zero values Introduce distortion into the signal path.");
    overdrive.referToValue (wheel);
    overdrive.addListener (this);

    setUpKnob (pan, "Positions the Sound in the stereo field.", -64.0, 63.0);
    setUpKnob (accent, "Accent impacts the volume and filter envelope behavior when a note is trigged.", 0.0, 127.0);
    setUpKnob (level, "Sets the volume of the sound. This parameter is separate from the Track gain level.", 0.0, 127.0);

    const std::pair<DrawnRotarySlider*, const char*> sends[] = {
        { &delaySend, "Sets the signal level that will be sent to the Delay effect." },
        { &reverbSend, "Sets the signal level that will be sent to the Reverb effect." },
    };
    for (const auto& [send, tip] : sends)
    {
        addAndMakeVisible (*send);
        send->setRange (0.0, 127.0, 1.0);
        send->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        send->setTooltip (tip);
        send->addListener (this);
    }

    for (auto* l : { &attackLabel, &holdLabel, &decayLabel, &overdriveLabel, &panLabel, &accentLabel, &reverbLabel, &delayLabel,
                     &levelLabel, &infiniteLabel, &autoGateLabel })
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification (12));
    }

    addAndMakeVisible (envelopeGraph);
    envelopeGraph.setTooltip ("Click and drag the points to change the envelope settings.");
    envelopeGraph.addChangeListener (this);

    addAndMakeVisible (autoGateToggle);
    autoGateToggle.addListener (this);
    autoGateToggle.setTooltip ("Auto setting means the hold phase lasts as long as the note on event lasts.");
    addAndMakeVisible (infiniteToggle);
    infiniteToggle.addListener (this);
    infiniteToggle.setTooltip ("Infinite setting means there is no decay.");
    autoGateToggle.setButtonText ({});
    infiniteToggle.setButtonText ({});

    addAndMakeVisible (title);
    title.setColour (SmallLabel::textColourId, juce::Colour (titleColour));
    title.setJustificationType (juce::Justification (20));

    // Listening to nested children as well lets a right click on a knob or box reach mouseDown of
    // the panel.
    addMouseListener (this, true);
    // One tick every 33 ms takes 1/30 off a highlight, so a full one fades in about a second.
    startTimer (VoiceScheme::fadeIntervalMs);
}

AmpEnvelopePanel::~AmpEnvelopePanel()
{
    // The timer and the listener registrations all refer to this panel, so they are undone before
    // any member is destroyed.
    stopTimer();
    removeMouseListener (this);
    envelopeGraph.removeChangeListener (this);
    for (auto* b : { &autoGateToggle, &infiniteToggle })
        b->removeListener (this);
    for (juce::Slider* s :
         { static_cast<juce::Slider*> (&attackBox), static_cast<juce::Slider*> (&holdBox), static_cast<juce::Slider*> (&decayBox),
           static_cast<juce::Slider*> (&overdrive), static_cast<juce::Slider*> (&delaySend), static_cast<juce::Slider*> (&reverbSend) })
        s->removeListener (this);
    for (auto* k : { static_cast<BaseKnob*> (&pan), static_cast<BaseKnob*> (&accent), static_cast<BaseKnob*> (&level) })
        k->removeListener (this);
}

void AmpEnvelopePanel::setUpSlider (TextBoxSlider& b, const juce::String& tooltip, double minimum, double maximum)
{
    addAndMakeVisible (b);
    b.setRange (minimum, maximum, 1.0);
    b.setTooltip (tooltip);
    b.addListener (this);
}

void AmpEnvelopePanel::setUpKnob (BaseKnob& knob, const juce::String& tooltip, double minimum, double maximum)
{
    addAndMakeVisible (knob);
    knob.setRange (minimum, maximum, 1.0);
    knob.setTooltip (tooltip);
    knob.referToValue (processor.getPreferences().getSliderMouseWheelValue());
    knob.addListener (this);
}

// Binds the widgets to their parameters and takes the double-click values from the registered
// defaults. Until this has run every id is null, so nothing that arrives is shown and a right
// click finds no target.
void AmpEnvelopePanel::setParameterIds (const juce::Identifier& attack, const juce::Identifier& hold, const juce::Identifier& decay,
                                        const juce::Identifier& overdriveParameter, const juce::Identifier& panParameter,
                                        const juce::Identifier& accentParameter, const juce::Identifier& levelParameter,
                                        const juce::Identifier& reverbParameter, const juce::Identifier& delayParameter)
{
    attackId = attack;
    holdId = hold;
    decayId = decay;
    overdriveId = overdriveParameter;
    panId = panParameter;
    accentId = accentParameter;
    levelId = levelParameter;
    reverbSendId = reverbParameter;
    delaySendId = delayParameter;
    addIds ({ attackId, holdId, decayId, overdriveId, panId, accentId, levelId, reverbSendId, delaySendId });

    if (trackObject == nullptr)
        return;
    const std::pair<juce::Slider*, const juce::Identifier*> plain[] = {
        { &attackBox, &attackId }, { &holdBox, &holdId }, { &decayBox, &decayId },      { &overdrive, &overdriveId },
        { &accent, &accentId },    { &level, &levelId },  { &delaySend, &delaySendId }, { &reverbSend, &reverbSendId },
    };
    // Reused for each lookup and read only when getDefaultValue succeeds; a parameter without a
    // default leaves its widget's double-click value alone.
    int deviceDefault = 0;
    for (const auto& [slider, id] : plain)
        if (!id->isNull() && trackObject->getDefaultValue (*id, deviceDefault))
            slider->setDoubleClickReturnValue (true, VoiceScheme::defaultToKnob (deviceDefault, false), juce::ModifierKeys::altModifier);
    // Pan is handled apart from the others because it is bipolar: a default of 16384 gives 64 - 64
    // = 0, the centre, where a plain control would get 64.
    if (!panId.isNull() && trackObject->getDefaultValue (panId, deviceDefault))
        pan.setDoubleClickReturnValue (true, VoiceScheme::defaultToKnob (deviceDefault, true), juce::ModifierKeys::altModifier);
}

// Shows a hold or decay value that may lie outside the range of its box. The setting keeps the
// true step while the box limits it: hold value 0 leaves current at 0, but the box and bar show 1;
// decay value 32512 is step 127, shown as 126. The box is disabled while the setting is special,
// so the number cannot be edited until the toggle is switched off.
void AmpEnvelopePanel::showSpecial (SpecialStageSetting& setting, TextBoxSlider& b, ModulationSlider& bar, LabeledOnOffButton& toggle,
                                    int d)
{
    // Must come first, as isSpecial() below is asked about the new step.
    setting.current = d >> 8;
    b.setValue (setting.current, juce::dontSendNotification);
    bar.setValue (b.getValue());
    b.setEnabled (!setting.isSpecial());
    toggle.setToggleState (setting.isSpecial(), juce::dontSendNotification);
}

void AmpEnvelopePanel::showDrawn (DrawnRotarySlider& slider, int d)
{
    const int v = d >> 8;
    // Compared before setValue, since afterwards the two would be equal and no change would light
    // up. A repeated value therefore causes no highlight.
    if ((double) v != slider.getValue())
        slider.highlight = 1.0f;
    slider.setValue (v, juce::dontSendNotification);
}

void AmpEnvelopePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    // Ids that have not been set are null too, so without this check a null id would match
    // attackId and move the attack controls.
    if (id.isNull())
        return;
    if (id == attackId)
    {
        attackBox.setValue (d >> 8, juce::dontSendNotification);
        attackBar.setValue (attackBox.getValue());
        envelopeGraph.setAttack ((float) (d >> 8));
    }
    else if (id == holdId)
    {
        showSpecial (holdSetting, holdBox, holdBar, autoGateToggle, d);
        // The graph gets the true step, not the limited one of the box: for hold value 0 it
        // receives 0 while the box shows 1. Decay does the same.
        envelopeGraph.setHold ((float) holdSetting.current);
    }
    else if (id == decayId)
    {
        showSpecial (decaySetting, decayBox, decayBar, infiniteToggle, d);
        envelopeGraph.setDecay ((float) decaySetting.current);
    }
    else if (id == overdriveId)
        showDrawn (overdrive, d);
    else if (id == panId)
        pan.setKnobValue ((d >> 8) - 64, juce::dontSendNotification);
    else if (id == accentId)
        accent.setKnobValue (d >> 8, juce::dontSendNotification);
    else if (id == levelId)
        level.setKnobValue (d >> 8, juce::dontSendNotification);
    else if (id == reverbSendId)
        showDrawn (reverbSend, d);
    else if (id == delaySendId)
        showDrawn (delaySend, d);
}

// Writes a knob edit to the device. Pan is shifted by 64 before scaling, so -64 gives 0, 0 gives
// 16384 and 63 gives 32512; this is the inverse of the subtraction in onDataChanged.
void AmpEnvelopePanel::knobValueChanged (BaseKnob& knob, double v)
{
    knob.highlight = 1.0f;
    knob.repaint();
    if (&knob == &pan)
        setValue (panId, static_cast<int> (v + 64) * 256);
    else if (&knob == &accent)
        setValue (accentId, toDevice (v));
    else if (&knob == &level)
        setValue (levelId, toDevice (v));
}

// Writes a slider or box edit to the device. Envelope boxes also bring their bar and the graph
// along. It runs for typed values and, through sourceUpdated, for graph drags.
void AmpEnvelopePanel::sliderValueChanged (juce::Slider* s)
{
    if (s == nullptr)
        return;
    const double v = s->getValue();
    if (s == &delaySend)
    {
        delaySend.decayHighlight (-1.0f);
        setValue (delaySendId, toDevice (v));
    }
    else if (s == &reverbSend)
    {
        reverbSend.decayHighlight (-1.0f);
        setValue (reverbSendId, toDevice (v));
    }
    else if (s == &overdrive)
    {
        overdrive.decayHighlight (-1.0f);
        setValue (overdriveId, toDevice (v));
    }
    else if (s == &attackBox)
    {
        setValue (attackId, toDevice (v));
        attackBar.setValue ((int) v);
        envelopeGraph.setAttack ((float) v);
    }
    else if (s == &holdBox)
    {
        // The setting is updated before the write, so the toggle later works from the step last
        // entered. A box value of 20 is stored as 20 and written as 5120.
        holdSetting.current = (int) v;
        setValue (holdId, holdSetting.current * 256);
        holdBar.setValue (holdSetting.current);
        envelopeGraph.setHold ((float) holdSetting.current);
    }
    else if (s == &decayBox)
    {
        decaySetting.current = (int) v;
        setValue (decayId, decaySetting.current * 256);
        decayBar.setValue (decaySetting.current);
        envelopeGraph.setDecay ((float) decaySetting.current);
    }
}

void AmpEnvelopePanel::buttonClicked (juce::Button* b)
{
    // The result of toggle() goes to setValue unscaled, unlike current, which counts in steps of
    // 256. The box, bar and graph are not touched here; they follow when onDataChanged delivers
    // the value.
    if (b == &autoGateToggle)
        setValue (holdId, holdSetting.toggle (autoGateToggle.getToggleState()));
    else if (b == &infiniteToggle)
        setValue (decayId, decaySetting.toggle (infiniteToggle.getToggleState()));
}

// Turns a graph drag into box edits. The synchronous notification makes sliderValueChanged run
// inside each setValue call, and that is what writes to the device. A box whose value does not
// change sends nothing, so dragging one point does not rewrite the other stages.
void AmpEnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &envelopeGraph)
        return;
    attackBox.setValue ((int) envelopeGraph.attack, juce::sendNotificationSync);
    holdSetting.current = (int) envelopeGraph.hold;
    holdBox.setValue (holdSetting.current, juce::sendNotificationSync);
    decaySetting.current = (int) envelopeGraph.decay;
    decayBox.setValue (decaySetting.current, juce::sendNotificationSync);
}

void AmpEnvelopePanel::timerCallback()
{
    // A generic lambda, because the drawn sliders and the knobs are different types that merely
    // share highlight, decayHighlight and repaint.
    const auto fade = [] (auto& c)
    {
        // Once a highlight has dropped below 0 the control is skipped, so an idle panel repaints
        // nothing.
        if (c.highlight >= 0.0f)
        {
            c.decayHighlight (VoiceScheme::fadeStep);
            c.repaint();
        }
    };
    fade (overdrive);
    fade (pan);
    fade (accent);
    fade (level);
    fade (delaySend);
    fade (reverbSend);
}

// Takes a position in panel coordinates, the same ones the children's bounds use. The first
// visible match in list order wins. Toggles, bars and the graph are not listed, so a right click
// there gives an empty identifier and no menu.
juce::Identifier AmpEnvelopePanel::findRightClickTarget (juce::Point<int> pos)
{
    const std::pair<juce::Component*, const juce::Identifier*> order[] = {
        { &attackBox, &attackId }, { &holdBox, &holdId }, { &decayBox, &decayId },      { &overdrive, &overdriveId },   { &pan, &panId },
        { &accent, &accentId },    { &level, &levelId },  { &delaySend, &delaySendId }, { &reverbSend, &reverbSendId },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getBounds().contains (pos))
            return *id;
    return {};
}

void AmpEnvelopePanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    // The event may come from a child and carry that child's coordinates, so it is converted to
    // the panel's before the search.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (!id.isNull())
        VoiceScheme::showModulationMenu (menu, trackObject, id, [this] (const juce::Identifier& i, int v) { setValue (i, v); });
}

void AmpEnvelopePanel::paint (juce::Graphics& g)
{
    juce::Colour fill (barBackground);
    // Without the matching look and feel the fixed bar colour stays. A hue of 16 or more falls
    // back to shade 14.
    if (auto* lf = LookAndFeelZandorix::from (*this))
        fill = lf->getHueShades (hue >= 16 ? 14 : hue).darkest;
    g.setColour (fill);
    const int hh = SoundPageLayout::halfHeight (getHeight());
    // Fills the upper half only, behind the envelope: for a half height of 166 it runs from y = 8
    // to 162.
    g.fillRect (8, 8, getWidth() - 16, juce::jmax (hh - 16, 0) + 4);
}

// Puts the envelope in the upper half and two rows of three controls in the lower. With width 316
// and half height 166, wi is 300, a is 150, the strip of boxes takes ds = 44 from s = 114, and
// each of its five columns is e = 60 wide.
void AmpEnvelopePanel::resized()
{
    const int wi = juce::jmax (getWidth() - 16, 0);
    const int hh = SoundPageLayout::halfHeight (getHeight());
    const int a = juce::jmax (hh - 16, 0);
    const int ds = juce::jmin (a, 44);
    const int s = 8 + a - ds;
    const int e = wi / 5;

    // Each entry has either a box with a bar or a toggle; the loop tests only the box pointer, so
    // an entry with neither would dereference null.
    const struct
    {
        SmallLabel* label;
        TextBoxSlider* box;
        ModulationSlider* bar;
        LabeledOnOffButton* toggle;
    } columns[] = {
        { &attackLabel, &attackBox, &attackBar, nullptr },     { &holdLabel, &holdBox, &holdBar, nullptr },
        { &autoGateLabel, nullptr, nullptr, &autoGateToggle }, { &decayLabel, &decayBox, &decayBar, nullptr },
        { &infiniteLabel, nullptr, nullptr, &infiniteToggle },
    };
    for (int i = 0; i < 5; ++i)
    {
        const int x = 8 + i * e;
        const auto& c = columns[i];
        c.label->setBounds (box (x, s, e, juce::jmin (12, ds)));
        if (c.box != nullptr)
        {
            c.box->setBounds (box (x, s + 12, e, juce::jmin (20, ds - 12)));
            int y = s + 32;
            const int room = ds - 32;
            // The bar is 8 high. When less is left under the box, it moves up by half of what is
            // missing: with ds = 36 there is room for 4, so it rises by 2.
            if (room < 8)
                y -= (8 - room) / 2;
            c.bar->setBounds (x + (e - 24) / 2, y, 24, 8);
        }
        else
            c.toggle->setBounds (x + (e - 16) / 2, s + 20, 16, 8);
    }
    title.setBounds (box (8, 8, wi, juce::jmin (a, 20)));
    // Ends 8 pixels above the strip: 150 - 44 - 36 gives a height of 70, from y = 36 to 106. In a
    // low panel the height becomes 0.
    envelopeGraph.setBounds (box (16, 36, wi - 20, a - ds - 36));

    const int y1 = getHeight() - hh + 8 + juce::jmin (a, 30);
    const int cw = wi / 3;
    // A knob row wants 80 pixels, of which the label takes 20 and the knob up to 54; it shrinks to
    // 0 when the half is too low.
    const int rowHeight = juce::jmax (juce::jmin (a - 30, 80), 0);
    SmallLabel* row1Labels[] = { &panLabel, &accentLabel, &levelLabel };
    BaseKnob* knobs[] = { &pan, &accent, &level };
    for (int i = 0; i < 3; ++i)
    {
        const int x = 8 + i * cw;
        row1Labels[i]->setBounds (box (x, y1, cw, juce::jmin (20, rowHeight)));
        knobs[i]->setBounds (box (x, y1 + 20, cw, juce::jmin (54, rowHeight - 20)));
    }
    SmallLabel* row2Labels[] = { &overdriveLabel, &delayLabel, &reverbLabel };
    for (int i = 0; i < 3; ++i)
        row2Labels[i]->setBounds (box (8 + i * cw, y1 + rowHeight + 3, cw, 20));
    // What is left for the second row's controls after its 20 pixel label; it can be negative.
    // With a = 130 it is 16 - 20 = -4: overdrive then gets height 0 through box(), while the sends
    // keep at least 2.
    const int r = juce::jmin (a - 34 - rowHeight, 80) - 20;
    overdrive.setBounds (box (8, y1 + rowHeight + 24, cw, juce::jmin (r, 54) + 2));
    delaySend.setBounds (box (8 + cw + 4, y1 + rowHeight + 22, cw - 8, juce::jmax (r - 2, 2)));
    reverbSend.setBounds (box (8 + 2 * cw + 12, y1 + rowHeight + 22, cw - 22, juce::jmax (r - 2, 2)));
}
} // namespace Korrim
