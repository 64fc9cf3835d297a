/*
 * Lets the user edit one track's filter envelope and filter settings through number boxes, a
 * selector and two draggable graphs. Model changes enter through onDataChanged, which sets the
 * boxes and the restart toggle without notification so that they write nothing back. User edits go
 * the other way: the controls call the panel, which stores the new number with setValue. Boxes
 * work in whole knob steps, while the model holds those steps times 256. The constructor registers
 * no ids, so setParameterIds has to follow it.
 */
#include "gui_korrim/EnvelopePanel.h"

#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "korrim_model/Sound.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

#include <cmath>

namespace Korrim
{
namespace SoundPageLayout
{
// Under the default rounding mode a tie goes to the even number, so 401 gives 200 and 403 gives
// 202. paint and resized share this result, which keeps the bands and the controls on them
// aligned.
int halfHeight (int h) noexcept { return juce::jmin (h, (int) std::lrint (h / 2.0)); }
} // namespace SoundPageLayout

namespace
{
constexpr juce::uint32 barBackground = 0xff2d2825; // darkest shade of hue 11
constexpr juce::uint32 titleColour = 0xffd6ab8b;   // brightest shade of hue 11

// Device to knob units: 25700 becomes 100. The shift rounds a negative number down, not towards
// zero, so -1 stays -1.
int shifted (int d) noexcept { return d >> 8; }
// Knob to device units. The fraction is cut before scaling, so 99.9 gives 99 * 256 = 25344.
int toDevice (double v) noexcept { return static_cast<int> (v) * 256; }

/** A 24 by 8 bar centred under a box ending at boxBottom, moved up by half the shortfall when fewer than 8
    pixels remain above stripBottom. */
juce::Rectangle<int> barUnder (int x, int w, int boxBottom, int stripBottom)
{
    // With 5 pixels of room the shortfall is 3, and integer division lifts the bar by 1, so it
    // ends 2 pixels past stripBottom.
    int y = boxBottom;
    const int room = stripBottom - boxBottom;
    if (room < 8)
        y -= (8 - room) / 2;
    return { x + (w - 24) / 2, y, 24, 8 };
}
} // namespace

EnvelopePanel::EnvelopePanel (KorrimAudioProcessor& p, Sound* sound, int trackIndex)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, sound, {}),
      trackObject (sound),
      menu (&p.getKorrimInterface().getKit(), trackIndex, true)
{
    setUpSlider (attackBox, "Sets the filter envelope attack time.");
    setUpSlider (decayBox, "Sets the filter envelope decay time.");
    setUpSlider (sustainBox, "Sets the filter envelope sustain level.");
    setUpSlider (releaseBox, "Sets the filter envelope release time.");
    setUpSlider (envDepthBox, "Sets the amount of cutoff frequency modulation from the filter envelope. The knob is "
                              "bipolar and allows both negative and positive modulation depth.");
    // Resonance and Frequency are set up like the other boxes, so they show, write and carry tooltips.
    setUpSlider (resonanceBox, "Sets the filter resonance. Resonance produces a peak in the spectrum at the cutoff "
                               "frequency. The bandstop filter mode produces a notch.");
    setUpSlider (frequencyBox, "Sets the cutoff frequency of the multimode filter.");
    for (auto* b : { &attackBox, &decayBox, &sustainBox, &releaseBox, &resonanceBox, &frequencyBox })
        b->setRange (0.0, 127.0, 1.0);
    // Depth is signed: onDataChanged takes 64 off the knob step, so device value 16384 is step 64
    // and shows as 0, while device value 0 shows as -64.
    envDepthBox.setRange (-64.0, 63.0, 1.0);

    addAndMakeVisible (envelopeGraph);
    envelopeGraph.addChangeListener (this);
    envelopeGraph.setTooltip ("Click and drag to edit the control points of the envelope.");
    addAndMakeVisible (filterGraph);
    filterGraph.addChangeListener (this);
    filterGraph.setTooltip ("Click and drag to change cutoff frequency and resonance of the multimode filter.");
    addAndMakeVisible (filterTypeSelector);
    filterTypeSelector.addChangeListener (this);

    for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar, &resonanceBar, &frequencyBar, &envDepthBar })
    {
        addAndMakeVisible (*bar);
        bar->setColour (juce::Slider::backgroundColourId, juce::Colour (barBackground));
    }
    envDepthBar.minimum = -64.0;
    envDepthBar.maximum = 63.0;

    for (auto* l :
         { &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &frequencyLabel, &resonanceLabel, &envDepthLabel, &restartLabel })
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification (12));
    }

    addAndMakeVisible (restartToggle);
    restartToggle.addListener (this);
    restartToggle.setTooltip ("Toggle envelope restart.");
    restartToggle.setButtonText ({});

    for (auto* l : { &filterTitle, &envelopeTitle })
    {
        addAndMakeVisible (*l);
        l->setColour (SmallLabel::textColourId, juce::Colour (titleColour));
        l->setJustificationType (juce::Justification (20));
    }

    // The true flag also delivers clicks on nested children. Without it mouseDown would miss a
    // right-click on a box, which receives that event itself.
    addMouseListener (this, true);
    startTimer (VoiceScheme::fadeIntervalMs);
}

// Stops the timer before the teardown, then withdraws the panel from each child it registered
// with. A listener added in the constructor needs its counterpart here, since JUCE sliders and
// buttons keep plain pointers to their listeners.
EnvelopePanel::~EnvelopePanel()
{
    stopTimer();
    removeMouseListener (this);
    envelopeGraph.removeChangeListener (this);
    filterGraph.removeChangeListener (this);
    filterTypeSelector.removeChangeListener (this);
    restartToggle.removeListener (this);
    for (auto* b : { &attackBox, &decayBox, &sustainBox, &releaseBox, &resonanceBox, &frequencyBox, &envDepthBox })
        b->removeListener (this);
}

void EnvelopePanel::setUpSlider (TextBoxSlider& slider, const juce::String& tooltip)
{
    addAndMakeVisible (slider);
    slider.addListener (this);
    slider.setTooltip (tooltip);
}

// The members must be filled before addIds and the defaults table, as both read them. Until this
// has run, onDataChanged has no ids to match and edits have no parameter to go to.
void EnvelopePanel::setParameterIds (const juce::Identifier& attack, const juce::Identifier& decay, const juce::Identifier& sustain,
                                     const juce::Identifier& release, const juce::Identifier& restart, const juce::Identifier& resonance,
                                     const juce::Identifier& frequency, const juce::Identifier& envDepth,
                                     const juce::Identifier& filterType)
{
    attackId = attack;
    decayId = decay;
    sustainId = sustain;
    releaseId = release;
    restartId = restart;
    resonanceId = resonance;
    frequencyId = frequency;
    envDepthId = envDepth;
    filterTypeId = filterType;
    addIds ({ attackId, decayId, sustainId, releaseId, restartId, frequencyId, resonanceId, envDepthId, filterTypeId });

    const struct
    {
        TextBoxSlider* box;
        const juce::Identifier* id;
        bool bipolar;
    } defaults[] = { { &attackBox, &attackId, false },   { &decayBox, &decayId, false },         { &sustainBox, &sustainId, false },
                     { &releaseBox, &releaseId, false }, { &frequencyBox, &frequencyId, false }, { &resonanceBox, &resonanceId, false },
                     { &envDepthBox, &envDepthId, true } };
    for (const auto& d : defaults)
    {
        // Without a sound, an id or a known default, the box keeps its earlier double-click
        // behaviour. Depth is the one entry flagged bipolar.
        int deviceDefault = 0;
        if (trackObject != nullptr && !d.id->isNull() && trackObject->getDefaultValue (*d.id, deviceDefault))
            d.box->setDoubleClickReturnValue (true, VoiceScheme::defaultToKnob (deviceDefault, d.bipolar));
    }
}

// Setting the toggle without notification keeps buttonClicked from running, so a state that came
// from the model is not stored again.
void EnvelopePanel::showRestart (bool on)
{
    restartToggle.setToggleState (on, juce::dontSendNotification);
    envelopeGraph.restart = on;
    envelopeGraph.repaint();
}

void EnvelopePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    // Ids that were never set are null too and would compare equal to a null id, so the value
    // would land in the wrong control.
    if (id.isNull())
        return;
    const auto showBox = [] (TextBoxSlider& box, ModulationSlider& bar, int v)
    {
        box.setValue (v, juce::dontSendNotification);
        // Reading back from the box gives the bar the number after the box has clamped it: 200
        // shows as 127 in both.
        bar.setValue (box.getValue());
    };
    if (id == attackId)
    {
        envelopeGraph.setAttack (shifted (d));
        showBox (attackBox, attackBar, shifted (d));
    }
    else if (id == decayId)
    {
        envelopeGraph.setDecay (shifted (d));
        showBox (decayBox, decayBar, shifted (d));
    }
    else if (id == sustainId)
    {
        envelopeGraph.setSustain (shifted (d));
        showBox (sustainBox, sustainBar, shifted (d));
    }
    else if (id == releaseId)
    {
        envelopeGraph.setRelease (shifted (d));
        showBox (releaseBox, releaseBar, shifted (d));
    }
    else if (id == restartId)
        showRestart (d == 1);
    else if (id == frequencyId)
    {
        showBox (frequencyBox, frequencyBar, shifted (d));
        filterGraph.setFrequency ((float) d);
    }
    else if (id == resonanceId)
    {
        filterGraph.setResonance ((float) shifted (d));
        showBox (resonanceBox, resonanceBar, shifted (d));
    }
    else if (id == envDepthId)
        showBox (envDepthBox, envDepthBar, shifted (d) - 64);
    else if (id == filterTypeId)
    {
        // Clamped so that an out-of-range value from the instrument never indexes past the buttons.
        const int type = juce::jlimit (0, filterTypeSelector.getNumButtons() - 1, shifted (d));
        // Selector and graph both get the clamped type. With four buttons, device value 2560 is
        // type 10 and is cut to 3.
        filterTypeSelector.setFilterType (type, false);
        filterGraph.setFilterType (type);
    }
}

void EnvelopePanel::sliderValueChanged (juce::Slider* s)
{
    const int iv = s != nullptr ? static_cast<int> (s->getValue()) : 0;
    if (s == &attackBox)
    {
        envelopeGraph.setAttack (iv);
        attackBar.setValue (iv);
        setValue (attackId, toDevice (iv));
    }
    else if (s == &decayBox)
    {
        envelopeGraph.setDecay (iv);
        decayBar.setValue (iv);
        setValue (decayId, toDevice (iv));
    }
    else if (s == &sustainBox)
    {
        envelopeGraph.setSustain (iv);
        sustainBar.setValue (iv);
        setValue (sustainId, toDevice (iv));
    }
    else if (s == &releaseBox)
    {
        envelopeGraph.setRelease (iv);
        releaseBar.setValue (iv);
        setValue (releaseId, toDevice (iv));
    }
    else if (s == &resonanceBox)
    {
        filterGraph.setResonance ((float) s->getValue());
        setValue (resonanceId, toDevice (iv));
    }
    else if (s == &frequencyBox)
    {
        filterGraph.setFrequency ((float) toDevice (iv));
        setValue (frequencyId, toDevice (iv));
    }
    else if (s == &envDepthBox)
        setValue (envDepthId, VoiceScheme::bipolarToDevice (iv));
}

void EnvelopePanel::buttonClicked (juce::Button* b)
{
    if (b != &restartToggle)
        return;
    // Restart is stored as a bare 1 or 0, not times 256, to match the test for exactly 1 in
    // onDataChanged.
    setValue (restartId, restartToggle.getToggleState() ? 1 : 0);
    envelopeGraph.restart = restartToggle.getToggleState();
    envelopeGraph.repaint();
}

void EnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &filterTypeSelector)
    {
        const int t = filterTypeSelector.getFilterType();
        filterGraph.setFilterType (t);
        filterGraph.updateResponseFunction();
        filterGraph.recalculateCurve();
        filterGraph.repaint();
        setValue (filterTypeId, t * 256);
    }
    else if (&source == &filterGraph)
    {
        // A drag can move cutoff and resonance together, so both are taken over. Fractions are
        // cut: 63.8 becomes 63 and is stored as 16128.
        const int f = static_cast<int> (filterGraph.frequency);
        frequencyBox.setValue (f, juce::dontSendNotification);
        frequencyBar.setValue (f);
        setValue (frequencyId, f * 256);
        const int r = static_cast<int> (filterGraph.resonance);
        resonanceBox.setValue (r, juce::dontSendNotification);
        resonanceBar.setValue (r);
        setValue (resonanceId, r * 256);
    }
    else if (&source == &envelopeGraph)
    {
        const auto& env = envelopeGraph.envelope;
        // The numbers are copied before the first write. env refers to the graph's live envelope,
        // so if a write led back to the graph, the remaining writes would still use this snapshot.
        const int values[] = { env.attack, env.decay, env.sustain, env.release };
        TextBoxSlider* boxes[] = { &attackBox, &decayBox, &sustainBox, &releaseBox };
        ModulationSlider* bars[] = { &attackBar, &decayBar, &sustainBar, &releaseBar };
        const juce::Identifier* ids[] = { &attackId, &decayId, &sustainId, &releaseId };
        for (int i = 0; i < 4; ++i)
        {
            boxes[i]->setValue (values[i], juce::dontSendNotification);
            bars[i]->setValue (values[i]);
        }
        for (int i = 0; i < 4; ++i)
            setValue (*ids[i], values[i] * 256);
    }
}

// Expects a point in this panel's coordinates, as getBounds is relative to the parent. The first
// visible match wins. The restart toggle and both graphs are not listed, so they yield a null id
// and no menu.
juce::Identifier EnvelopePanel::findRightClickTarget (juce::Point<int> pos)
{
    const std::pair<juce::Component*, const juce::Identifier*> order[] = {
        { &attackBox, &attackId },       { &decayBox, &decayId },
        { &sustainBox, &sustainId },     { &releaseBox, &releaseId },
        { &resonanceBox, &resonanceId }, { &frequencyBox, &frequencyId },
        { &envDepthBox, &envDepthId },   { &filterTypeSelector, &filterTypeId },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getBounds().contains (pos))
            return *id;
    return {};
}

void EnvelopePanel::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    // An event from a child carries that child's coordinates. A click at 5, 5 in a box placed at
    // 8, 160 has to become 13, 165 before it is compared with the bounds.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    VoiceScheme::showModulationMenu (menu, trackObject, id, [this] (const juce::Identifier& i, int v) { setValue (i, v); });
}

void EnvelopePanel::paint (juce::Graphics& g)
{
    // Stays in use when the look and feel is not a LookAndFeelZandorix. Hues from 16 up are drawn
    // as hue 14.
    juce::Colour fill (barBackground);
    if (auto* lf = LookAndFeelZandorix::from (*this))
        fill = lf->getHueShades (hue >= 16 ? 14 : hue).darkest;
    g.setColour (fill);
    const int w = getWidth(), h = getHeight(), hh = SoundPageLayout::halfHeight (h);
    const int ph = juce::jmax (hh - 16, 0) + 4;
    g.fillRect (8, 8, w - 16, ph);
    g.fillRect (8, h - hh + 4, w - 16, ph);
}

// In each half the title and graph hang from the top, and the strip of labels, boxes and bars
// stands on the bottom. When height runs short, the graph shrinks to nothing before the strip
// loses any of its 44 pixels.
void EnvelopePanel::resized()
{
    const int wi = juce::jmax (getWidth() - 16, 0);
    const int hh = SoundPageLayout::halfHeight (getHeight());
    const int a = juce::jmax (hh - 16, 0);
    const int ds = juce::jmin (a, 44);

    // Upper half.
    {
        // With height 400, a is 184 and ds is 44, so the strip starts at 148. The graph runs from
        // 36 to 140, leaving 8 pixels above the labels.
        const int s = 8 + a - ds;
        const int e = wi / 5;
        SmallLabel* labels[] = { &attackLabel, &decayLabel, &sustainLabel, &releaseLabel, &restartLabel };
        TextBoxSlider* boxes[] = { &attackBox, &decayBox, &sustainBox, &releaseBox };
        ModulationSlider* bars[] = { &attackBar, &decayBar, &sustainBar, &releaseBar };
        for (int i = 0; i < 5; ++i)
        {
            const int x = 8 + i * e;
            const int cw = juce::jmax (0, juce::jmin (wi - i * e, e));
            if (i == 3)
                labels[i]->setBounds (x - 4, s, cw + 8, juce::jmin (12, ds));
            else
                labels[i]->setBounds (x, s, cw, juce::jmin (12, ds));
            if (i < 4)
            {
                boxes[i]->setBounds (x, s + 12, cw, juce::jlimit (0, 20, ds - 12));
                bars[i]->setBounds (barUnder (x, cw, s + 32, s + ds));
            }
            else
                restartToggle.setBounds (x + (cw - 16) / 2, s + 20, 16, 8);
        }
        envelopeTitle.setBounds (8, 8, wi, juce::jmin (a, 20));
        envelopeGraph.setBounds (16, 36, juce::jmax (wi - 16, 0), juce::jmax (a - ds - 36, 0));
    }

    // Lower half.
    {
        // Measured up from the bottom edge, so rounding in hh shows between the halves, not below
        // them: height 401 gives hh 200 and yb 209.
        const int yb = getHeight() - hh + 8;
        const int sb = yb + a - ds;
        const int g = wi / 3;
        SmallLabel* labels[] = { &frequencyLabel, &resonanceLabel, &envDepthLabel };
        TextBoxSlider* boxes[] = { &frequencyBox, &resonanceBox, &envDepthBox };
        ModulationSlider* bars[] = { &frequencyBar, &resonanceBar, &envDepthBar };
        for (int i = 0; i < 3; ++i)
        {
            const int x = 8 + i * g;
            labels[i]->setBounds (x, sb, g, juce::jmin (12, ds));
            boxes[i]->setBounds (x, sb + 12, g, juce::jlimit (0, 20, ds - 12));
            bars[i]->setBounds (barUnder (x, g, sb + 32, sb + ds));
        }
        int rest = a - ds;
        // Hands out height from the top down. The full request is deducted even when less is left,
        // so rest can go negative and later requests get 0: starting from 26, the title gets 20,
        // the gap 6 and the selector nothing.
        const auto take = [&rest] (int want)
        {
            const int got = juce::jlimit (0, juce::jmax (rest, 0), want);
            rest -= want;
            return got;
        };
        filterTitle.setBounds (8, yb, wi, take (20));
        take (8);
        filterTypeSelector.setBounds (8, yb + 28, wi, take (12));
        take (8);
        // The 56 is the 48 pixels placed above plus 8 kept free over the labels.
        filterGraph.setBounds (16, yb + 48, juce::jmax (wi - 16, 0), juce::jmax (a - ds - 56, 0));
    }
}
} // namespace Korrim
