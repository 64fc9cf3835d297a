/*
 * Edits one of a track's two LFOs and shows its running position and modulation ranges. Stored
 * values come in through onDataChanged, which sets the controls and the shape graph; user edits
 * leave through knobValueChanged, sourceUpdated or the right-click menu to setValue. A timer polls
 * the processor for the marker and the modulation, and fades the highlight of knobs just moved.
 * setParameterIds chooses the parameters and has to be called before values can be shown or
 * stored.
 */
#include "gui_faltrum/LfoPanel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/ValueTexts.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace Faltrum
{
namespace
{
int nn (int v) { return std::max (0, v); }

// The parameter table rows of LFO 1 (LFO 2: nine rows on).
constexpr int speedRow = 47, multiplierRow = 48, fadeRow = 49, destinationRow = 50, waveformRow = 51, startRow = 52, trigRow = 53,
              depthRow = 54;

// Null when the component has a different look-and-feel, so callers test the result before using
// it.
const HueShades* shadesOf (juce::Component& c, int hue)
{
    const auto* lf = LookAndFeelZandorix::from (c);
    return lf != nullptr ? &lf->getHueShades (hue) : nullptr;
}
} // namespace

LfoPanel::LfoPanel (FaltrumAudioProcessor& p, MachineDataObject& soundToEdit, int groupMode, int track, int lfo)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundToEdit, {}),
      multiplier ("Multiplier", 23, lfoMultiplierToText, lfoMultiplierToIcon),
      destination (&p, soundToEdit, Sound_Lfo1Dest),
      processor (p),
      sound (soundToEdit),
      trackIndex (track),
      lfoIndex (juce::jlimit (0, 1, lfo)),
      menu (&p.getKit(), ModulationPopupMenu::sourcesFlag, track)
{
    destination.groupMode = groupMode;
    // With the 16384 offset of the stored value added, the ends become 0 and 32766.72.
    speed.setRange (-16384.0, 16382.72, 0.01);
    start.setRange (0.0, 127.0, 1.0);
    fade.setRange (-64.0, 63.0, 1.0);

    const std::pair<BaseKnob*, const char*> knobs[] = {
        { &speed, "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values." },
        { &multiplier, "Sets LFO sync mode, and multiplies the Speed parameter by an integer factor. Prefix (x) syncs the LFO to the "
                       "tempo, while (.) lets the LFO run free." },
        { &start, "Sets the wave phase where the LFO will start when trigged." },
        { &fade, "Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position results "
                 "in no fade in/out." },
        { &depth, "Sets the amount of effect of the LFO on the targeted parameter." },
    };
    for (const auto& [knob, tip] : knobs)
    {
        knob->setTooltip (tip);
        knob->referToValue (p.getPreferences().getSliderMouseWheelValue());
        knob->addListener (this);
        addAndMakeVisible (knob);
    }
    destination.setTooltip ("Selects LFO destination.");
    addAndMakeVisible (destination);

    shape.markerVisible = true;
    shape.setTooltip (".");
    if (const auto* shades = shadesOf (*this, 12))
        shape.setColour (0x2000100, shades->darkest);
    addAndMakeVisible (shape);
    for (juce::Component* row : { (juce::Component*) &waveform, (juce::Component*) &trig })
        addAndMakeVisible (row);
    for (int i = 0; i < 7; ++i)
        waveform.getButton (i).fixedFontHeight = 15; // the row's own glyphs are 20
    waveform.addChangeListener (this);
    trig.addChangeListener (this);

    for (auto* l : { &waveformLabel, &speedLabel, &multiplierLabel, &startLabel, &fadeLabel, &modeLabel, &destinationLabel, &depthLabel })
    {
        l->setJustificationType (juce::Justification::centredBottom);
        addAndMakeVisible (l);
    }
    if (const auto* shades = shadesOf (*this, 12))
        waveformLabel.setColour (SmallLabel::textColourId, shades->bright);

    // Nested children are included, so mouseDown hears right-clicks on the controls.
    addMouseListener (this, true);
    startTimer (33);
}

LfoPanel::~LfoPanel()
{
    // Stopped first, so that timerCallback can't run during teardown.
    stopTimer();
    removeMouseListener (this);
    waveform.removeChangeListener (this);
    trig.removeChangeListener (this);
    for (BaseKnob* k : { (BaseKnob*) &speed, (BaseKnob*) &multiplier, (BaseKnob*) &start, (BaseKnob*) &fade, (BaseKnob*) &depth })
        k->removeListener (this);
}

// Points the panel at one LFO's parameters. The modulation rows are picked by lfoIndex instead, so
// the ids passed here must belong to the same LFO as the index given to the constructor.
void LfoPanel::setParameterIds (const juce::Identifier& speedParam, const juce::Identifier& multiplierParam,
                                const juce::Identifier& fadeParam, const juce::Identifier& trigParam, const juce::Identifier& startParam,
                                const juce::Identifier& waveformParam, const juce::Identifier& destinationParam,
                                const juce::Identifier& depthParam)
{
    speedId = speedParam;
    multiplierId = multiplierParam;
    fadeId = fadeParam;
    trigId = trigParam;
    startId = startParam;
    waveformId = waveformParam;
    destinationId = destinationParam;
    depthId = depthParam;
    // Replaces the LFO 1 destination given in the constructor. onDataChanged has no branch for
    // this id, so the control must be told it directly.
    destination.setParameterId (destinationId);

    auto defaultOf = [this] (const juce::Identifier& id)
    {
        // Stays 0 if the lookup writes nothing, and 0 is then the default used.
        int d = 0;
        sound.getDefaultValue (id, d);
        return d;
    };
    // The conversions match those in onDataChanged. A default of 16384 gives 0 for speed, 64 for
    // start and 64 - 64 = 0 for fade, while depth keeps the device value.
    speed.setDoubleClickReturnValue (true, defaultOf (speedId) - 16384);
    multiplier.setDoubleClickReturnValue (true, defaultOf (multiplierId) >> 8);
    start.setDoubleClickReturnValue (true, defaultOf (startId) >> 8);
    fade.setDoubleClickReturnValue (true, (defaultOf (fadeId) >> 8) - 64);
    depth.setDoubleClickReturnValue (true, defaultOf (depthId));
    // Comes last, as onDataChanged compares incoming ids with the members filled above.
    addIds ({ speedId, multiplierId, fadeId, trigId, startId, waveformId, destinationId, depthId });
}

// Converts a stored value to its control's scale and shows it. The knobs are set without
// notification, so the value isn't stored again through knobValueChanged.
void LfoPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int raw)
{
    if (id.isNull())
        return;
    if (id == speedId)
        speed.setKnobValue (raw - 16384, juce::dontSendNotification);
    else if (id == multiplierId)
        multiplier.setKnobValue (raw >> 8, juce::dontSendNotification);
    else if (id == fadeId)
    {
        fade.setKnobValue ((raw >> 8) - 64, juce::dontSendNotification);
        // Reads the value back from the knob, so it must follow setKnobValue.
        fade.updateCurve ((int) fade.getValue());
    }
    else if (id == trigId)
    {
        // A stored 512 selects button 2. An index that has no button leaves them all off.
        const int i = raw >> 8;
        trig.selectedIndex = i;
        for (int j = 0; j < trig.getNumButtons(); ++j)
            if (auto* b = trig.getChoice (j))
                b->setToggleState (j == i, juce::dontSendNotification);
        shape.graph.triggerMode = i;
        // The graph's fields are plain data, so its path has to be rebuilt after each change to
        // them.
        shape.graph.updatePath();
    }
    else if (id == startId)
    {
        start.setKnobValue (raw >> 8, juce::dontSendNotification);
        shape.graph.startPhase = juce::jlimit (0, 127, raw >> 8);
        shape.graph.updatePath();
    }
    else if (id == waveformId)
    {
        waveform.setWaveform (raw >> 8, false);
        shape.graph.waveform = raw >> 8;
        shape.graph.updatePath();
    }
    else if (id == depthId)
        depth.setHighResValue (raw);
}

// Stores a knob moved by the user, on the device scale. Fade, for instance, goes from -64 to -64 *
// 256 + 16384 = 0 and from 63 to 32512.
void LfoPanel::knobValueChanged (BaseKnob& knob, double value)
{
    // Full highlight; timerCallback fades it out.
    knob.highlight = 1.0f;
    knob.repaint();
    // The cast drops the fraction of the finer knob: 0.75 becomes 16384.75 and is stored as 16384.
    if (&knob == &speed)
        setValue (speedId, (int) (value + 16384.0));
    else if (&knob == &multiplier)
        setValue (multiplierId, (int) value << 8);
    else if (&knob == &start)
    {
        shape.graph.startPhase = juce::jlimit (0, 127, (int) value);
        shape.graph.updatePath();
        setValue (startId, (int) value * 256);
    }
    else if (&knob == &fade)
        setValue (fadeId, (int) value * 256 + 16384);
    else if (&knob == &depth)
        setValue (depthId, (int) value);
}

// A new waveform is drawn at once. A new trigger mode is just stored here, and the graph takes it
// in onDataChanged.
void LfoPanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &waveform)
    {
        const int i = waveform.getWaveform();
        shape.graph.waveform = i;
        shape.graph.updatePath();
        setValue (waveformId, i << 8);
    }
    else if (&source == &trig)
        setValue (trigId, trig.selectedIndex << 8);
}

// Reads a parameter's modulation range, limited to -1..1. An unusable track or a value that isn't
// finite gives an empty range at 0.
std::pair<float, float> LfoPanel::readModulation (int row)
{
    // The constructor limits lfoIndex but not trackIndex, so the track is tested here before it is
    // used.
    if (trackIndex < 0 || trackIndex >= numTracks)
        return { 0.0f, 0.0f };
    // The rows of LFO 2 lie nine further on: its speed is row 47 + 9 = 56.
    const auto p = processor.getParameterModulation (trackIndex, row + 9 * lfoIndex);
    // Tested before the limits below, since clamping wouldn't remove a NaN.
    if (!std::isfinite (p.first) || !std::isfinite (p.second))
        return { 0.0f, 0.0f };
    const float low = juce::jlimit (-1.0f, 1.0f, p.first), high = juce::jlimit (-1.0f, 1.0f, p.second);
    // The end never lies below the start: 0.5 and 0.2 become 0.5 and 0.5.
    return { low, std::max (low, high) };
}

void LfoPanel::showModulation (BaseKnob& knob, std::pair<float, float> range)
{
    // The timer asks about 30 times a second, so an unchanged range returns without a repaint.
    if (knob.modulationStart == range.first && knob.modulationEnd == range.second)
        return;
    knob.modulationStart = range.first;
    knob.modulationEnd = range.second;
    knob.repaint();
}

void LfoPanel::timerCallback()
{
    if (trackIndex >= 0 && trackIndex < numTracks)
    {
        const int raw = processor.getRealtimeStates().lfoValue[(size_t) trackIndex][(size_t) lfoIndex].load();
        // Scales the value to -1..1 for the marker: 127 becomes 1 and -127 becomes -1.
        const float position = (float) juce::jlimit (-127, 127, raw) / 127.0f;
        if (position != shape.markerPosition)
        {
            shape.markerPosition = position;
            if (shape.markerVisible)
                shape.repaint();
        }
    }
    showModulation (start, readModulation (startRow));
    showModulation (speed, readModulation (speedRow));
    showModulation (multiplier, readModulation (multiplierRow));
    showModulation (fade, readModulation (fadeRow));
    showModulation (depth, readModulation (depthRow));
    waveform.setModulationRange (readModulation (waveformRow));
    trig.setModulationRange (readModulation (trigRow));
    // Each tick takes off a thirtieth, so a highlight lasts about a second. Once it is below zero
    // the knob is no longer repainted for it.
    for (BaseKnob* k : { (BaseKnob*) &start, (BaseKnob*) &speed, (BaseKnob*) &multiplier, (BaseKnob*) &fade, (BaseKnob*) &depth })
        if (k->highlight >= 0.0f)
        {
            k->highlight -= 1.0f / 30.0f;
            k->repaint();
        }
}

// Gives the parameter of the first visible control under the point, or a null id if there is none.
// The test is in screen coordinates because presses come from different children.
juce::Identifier LfoPanel::controlAt (juce::Point<int> screenPoint) const
{
    const std::pair<const juce::Component*, const juce::Identifier*> order[] = {
        { &speed, &speedId }, { &multiplier, &multiplierId }, { &start, &startId }, { &fade, &fadeId }, { &destination, &destinationId },
        { &depth, &depthId }, { &waveform, &waveformId },     { &trig, &trigId },
    };
    for (const auto& [c, id] : order)
        if (c->isVisible() && c->getScreenBounds().contains (screenPoint))
            return *id;
    return {};
}

void LfoPanel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    const auto id = controlAt (e.getScreenPosition());
    if (id.isNull())
        return;
    // Nothing is stored when the menu returns no value; otherwise the value goes to setValue
    // unconverted, on the device scale.
    if (const auto d = menu.showForParameter (sound, id))
        setValue (id, *d);
}

void LfoPanel::paint (juce::Graphics& g)
{
    const auto* shades = shadesOf (*this, 12);
    if (shades == nullptr)
        return;
    const auto b = shape.getBoundsInParent();
    g.setColour (shades->darkest);
    // Derives the left panel from the shape's place in resized, so the offsets must change with
    // that layout. At full size the shape is at (16, 60), 144 by 40, which gives a panel at (8,
    // 8), 160 by 100.
    g.fillRect (b.getX() - 8, b.getY() - 52, b.getWidth() + 16, b.getHeight() + 60);
}

void LfoPanel::resized()
{
    const int W = nn (getWidth() - 16), H = nn (getHeight() - 16);
    // The upper part takes up to 100 pixels, with the waveform in a left column of up to 160. The
    // knob row gets the rest.
    const int L = std::min (W, 160), d = std::min (H, 100), l = std::min (d, 20);
    waveformLabel.setBounds (8, 8, L, l);
    const int g = std::min (d - l, 2), e = d - l - g, b = std::min (e, 20);
    waveform.setBounds (10, l + g + 9, nn (L - 2), b);
    shape.setBounds (16, l + g + b + 18, nn (L - 16), nn (e - b - 18));

    // xc centres the 164 pixel wide destination and trigger rows in the right column.
    const int m = std::min (W - L, 4), x = L + 8 + m, w = W - L - m, xc = x + (w - 164) / 2;
    const int s = std::min (d, 52), t = std::min (s, 12);
    destinationLabel.setBounds (x, 8, w, t);
    // Space to share above and below the 24 pixel control, held at 16 when there is room. At full
    // size s - t is 40, so the control starts 8 below its label.
    const int k = s - t < 40 ? s - t - 24 : 16;
    destination.setBounds (xc, t + 8 + k / 2, 164, 24);
    const int o = std::min (d - s, 12), r = d - s - o, u = std::min (r, 12);
    modeLabel.setBounds (x, s + 8 + o, w, u);
    // The same rule for the trigger row: at full size r - u is 24, so k2 is 0 and the buttons sit
    // directly under their label.
    const int k2 = r - u < 40 ? r - u - 24 : 16;
    trig.setBounds (xc, s + 8 + o + u + k2 / 2, 164, 24);

    // The knob row is up to 72 high and keeps to the bottom edge, with 16 pixels of it for the
    // labels.
    const int h = std::min (H - d, 72), y = 8 + H - h, v = W / 5, a = std::min (h, 16), knobs = h - a;
    int cx = 8, left = W;
    const std::tuple<juce::Label*, juce::Component*, int> columns[] = {
        { &depthLabel, &depth, 60 }, { &startLabel, &start, 54 },           { &fadeLabel, &fade, 60 },
        { &speedLabel, &speed, 61 }, { &multiplierLabel, &multiplier, 61 },
    };
    for (const auto& [label, control, tallest] : columns)
    {
        // Five equal columns. The division drops the remainder, so a W of 403 gives 80 each and
        // leaves 3 pixels free at the right.
        const int cw = std::min (left, v);
        label->setBounds (cx, y, cw, a);
        // A knob takes the row's height up to its own limit, so a taller row doesn't stretch it.
        control->setBounds (cx, y + a, cw, std::min (knobs, tallest));
        cx += cw;
        left -= cw;
    }
}
} // namespace Faltrum
