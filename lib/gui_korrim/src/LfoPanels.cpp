/*
 * Runs the LFO page in two forms, one for a track's sound and one for the effects, which share all
 * code and differ by a Variant and a layout. Values from the data object enter through
 * onDataChanged(), which sets the controls and the graph; user changes leave through
 * knobValueChanged() and sourceUpdated(), which convert them to device units and call setValue().
 * Most device values hold the displayed number times 256, while depth is used at full resolution.
 * setParameterIds() must be called before the page reacts to data, since the constructor registers
 * no ids.
 */
#include "gui_korrim/LfoPanels.h"

#include "gui_korrim/VoicePanelScheme.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "korrim_model/Kit.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
// Takes the displayed number out of a device value by dropping the low eight bits: 1280 gives 5,
// and so does 1400.
int shifted (int d) noexcept { return d >> 8; }

// Clamps the size but not the position, so the layouts below may subtract freely and a control
// without room ends up with size 0.
juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, juce::jmax (0, w), juce::jmax (0, h) }; }
} // namespace

// The depth maximum is in device units, as the depth knob is not scaled by 256. The last two
// fields choose a knob size mode and a destination group set; a negative number means that the
// control is left as it is.
const LfoPage::Variant LfoPage::effectVariant { false, 32762.88, "", "FX_LfoDest", -1, 2 };
const LfoPage::Variant LfoPage::trackVariant { true, 32767.9744, "Sets the modulation depth of the destination parameter.", "Sound_LfoDest",
                                               1,    -1 };

juce::String LfoPage::multiplierText (double value)
{
    // The clamp keeps the shift count from going negative. The twelve factors repeat: 5 gives 32,
    // 10 gives "1k", 11 gives "2k", 12 starts again at 1 and 17 gives 32 once more.
    // multiplierIcon() shows the sync mode beside the number.
    const int v = juce::jmax (0, static_cast<int> (value));
    const int factor = 1 << (v % 12);
    if (factor == 1024)
        return "1k";
    if (factor == 2048)
        return "2k";
    return juce::String (factor);
}

juce::Path LfoPage::multiplierIcon (double value)
{
    juce::Path p;
    if (multiplierIsSynced (value))
    {
        p.startNewSubPath (0.0f, 0.0f);
        p.lineTo (5.0f, 5.0f);
        p.startNewSubPath (5.0f, 0.0f);
        p.lineTo (0.0f, 5.0f);
        // The cross consists of open lines, which enclose no area. Stroking them into an outline
        // gives a shape that can be filled like the dot below.
        juce::Path stroked;
        juce::PathStrokeType (1.2f).createStrokedPath (stroked, p);
        return stroked;
    }
    p.addEllipse (1.0f, 3.0f, 2.0f, 2.0f);
    return p;
}

LfoPage::LfoPage (KorrimAudioProcessor& p, MachineDataObject* dataObject, int trackIndex, const Variant& v)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, dataObject, {}),
      variant (v),
      trackObject (dataObject),
      multiplierKnob ("Multiplier", 23, &LfoPage::multiplierText, &LfoPage::multiplierIcon),
      destinationBox (p, dataObject, juce::Identifier (v.destinationName), !v.track),
      menu (&p.getKorrimInterface().getKit(), trackIndex, v.track)
{
    auto& wheel = p.getPreferences().getSliderMouseWheelValue();
    setUpKnob (speedKnob, "Sets the speed of the LFO. The control is bipolar: LFO shape can be played backwards by using negative values.",
               wheel);
    setUpKnob (multiplierKnob,
               "Sets LFO sync mode, and multiplies the Speed parameter by an integer factor. Prefix (x) syncs the LFO to the tempo, "
               "while (.) lets the LFO run free.",
               wheel);
    setUpKnob (startKnob, "Sets the wave phase where the LFO will start when trigged.", wheel);
    setUpKnob (fadeSlider,
               "Fades the LFO modulation in or out. Positive values for fade-out, negative values for fade-in. Mid position results in no "
               "fade in/out.",
               wheel);

    addAndMakeVisible (display);
    display.setTooltip ("Click and drag to change the start phase of the LFO.");
    display.graph.showGrid = false;

    addAndMakeVisible (waveformSelector);
    waveformSelector.addChangeListener (this);
    addAndMakeVisible (triggerSelector);
    triggerSelector.layoutMode = RadioButtonSelector::rowLayout;
    triggerSelector.titlePosition = RadioButtonSelector::titleHidden;
    triggerSelector.addChangeListener (this);

    setUpKnob (depthKnob, variant.depthTooltip, wheel);
    depthKnob.setRange (0.0, variant.depthMaximum, 0.01);

    for (auto* l : { &speedLabel, &multiplierLabel, &startLabel, &fadeLabel, &depthLabel, &destinationLabel })
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification (12));
    }

    addAndMakeVisible (destinationBox);
    destinationBox.setTooltip ("Selects LFO destination.");
    if (variant.destinationGroupSet >= 0)
    {
        // The group set is changed after the box was constructed, so its items have to be rebuilt.
        destinationBox.groupSet = variant.destinationGroupSet;
        destinationBox.updateItems();
    }

    // Listens to nested children as well, so a right click on a knob or on the display also
    // reaches mouseDown().
    addMouseListener (this, true);
    // Drives the fading of the highlights that knobValueChanged() sets.
    startTimer (VoiceScheme::fadeIntervalMs);
}

LfoPage::~LfoPage()
{
    // The timer is stopped and the listeners removed first, so nothing calls back while the
    // members are going away.
    stopTimer();
    removeMouseListener (this);
    waveformSelector.removeChangeListener (this);
    triggerSelector.removeChangeListener (this);
    for (auto* k : std::initializer_list<BaseKnob*> { &speedKnob, &multiplierKnob, &startKnob, &fadeSlider, &depthKnob })
        k->removeListener (this);
}

void LfoPage::setUpKnob (BaseKnob& knob, const juce::String& tooltip, juce::Value& wheel)
{
    addAndMakeVisible (knob);
    // An empty tooltip is skipped; the effect variant passes one for the depth knob.
    if (tooltip.isNotEmpty())
        knob.setTooltip (tooltip);
    knob.referToValue (wheel);
    knob.addListener (this);
    if (variant.knobSizeMode >= 0)
        knob.setSizeMode (variant.knobSizeMode);
}

void LfoPage::setParameterIds (const juce::Identifier& speed, const juce::Identifier& multiplier, const juce::Identifier& fade,
                               const juce::Identifier& trigger, const juce::Identifier& start, const juce::Identifier& waveform,
                               const juce::Identifier& destination, const juce::Identifier& depth)
{
    // The ids are stored before addIds() at the end, because onDataChanged() finds the control by
    // comparing against them. A value that arrived earlier would match nothing and be lost.
    speedId = speed;
    multiplierId = multiplier;
    fadeId = fade;
    triggerId = trigger;
    startId = start;
    waveformId = waveform;
    destinationId = destination;
    depthId = depth;

    // The flag is true for speed and fade, the two whose shown value is centred on 0, and false
    // for the others.
    VoiceScheme::setDoubleClickDefault (speedKnob, trackObject, speedId, true);
    VoiceScheme::setDoubleClickDefault (multiplierKnob, trackObject, multiplierId, false);
    VoiceScheme::setDoubleClickDefault (fadeSlider, trackObject, fadeId, true);
    VoiceScheme::setDoubleClickDefault (startKnob, trackObject, startId, false);
    // The default is used as it comes, without dividing by 256, because the depth knob works in
    // device units. Without a data object, an id or a default, the knob's double click is left
    // unchanged.
    int depthDefault = 0;
    if (trackObject != nullptr && !depthId.isNull() && trackObject->getDefaultValue (depthId, depthDefault))
        depthKnob.setDoubleClickReturnValue (true, depthDefault);

    addIds ({ speedId, multiplierId, fadeId, triggerId, startId, waveformId, destinationId, depthId });
}

void LfoPage::setParameterIds (const std::vector<juce::Identifier>& list)
{
    // A short list leaves the remaining ids null and extra entries are ignored. With five entries,
    // waveform, destination and depth stay unset.
    const auto at = [&list] (size_t i) { return i < list.size() ? list[i] : juce::Identifier(); };
    setParameterIds (at (0), at (1), at (2), at (3), at (4), at (5), at (6), at (7));
}

std::vector<juce::Identifier> LfoPage::getParameterIds() const
{
    // Same order as setParameterIds() takes, so the result can be passed straight back to it.
    return { speedId, multiplierId, fadeId, triggerId, startId, waveformId, destinationId, depthId };
}

void LfoPage::showTrigger (int index)
{
    // Sets the index and all buttons by hand without notification, so that a value from the device
    // is not written back as if the user had clicked.
    triggerSelector.selectedIndex = index;
    for (int i = 0; i < triggerSelector.getNumButtons(); ++i)
        if (auto* b = triggerSelector.getButton (i))
            b->setToggleState (i == index, juce::dontSendNotification);
}

void LfoPage::onDataChanged (MachineDataObject*, const juce::Identifier& id, int d)
{
    // An id that was never set is null too, so a null id would match it and move the wrong
    // control.
    if (id.isNull())
        return;
    // Speed and fade are shown around 0: a device value of 16384 shifts to 64 and shows 0, and a
    // device value of 0 shows -64. The destination has no branch here; destinationBox was given
    // the data object and the parameter's name itself.
    const int v = shifted (d);
    if (id == speedId)
        speedKnob.setKnobValue (v - 64, juce::dontSendNotification);
    else if (id == multiplierId)
        multiplierKnob.setKnobValue (v, juce::dontSendNotification);
    else if (id == fadeId)
        fadeSlider.setKnobValue (v - 64, juce::dontSendNotification);
    else if (id == triggerId)
    {
        // Clamped: a value the buttons do not have never indexes past them.
        const int mode = VoiceScheme::choiceFromDevice (d, numTriggerModes);
        showTrigger (mode);
        display.graph.triggerMode = mode;
        display.graph.updatePath();
    }
    else if (id == startId)
    {
        startKnob.setKnobValue (v, juce::dontSendNotification);
        // The graph's phase is held to 0..127 even if the device value lies outside.
        display.graph.startPhase = juce::jlimit (0, 127, v);
        display.graph.updatePath();
    }
    else if (id == waveformId)
    {
        const int w = VoiceScheme::choiceFromDevice (d, numWaveforms);
        waveformSelector.setWaveform (w, false);
        display.graph.waveform = w;
        display.graph.updatePath();
    }
    else if (id == depthId)
        depthKnob.setHighResValue (d);
}

void LfoPage::knobValueChanged (BaseKnob& knob, double v)
{
    // Full highlight on each change; the timer then fades it.
    knob.highlight = 1.0f;
    knob.repaint();
    // The fraction is cut off before scaling, so a multiplier of 5 is sent as 1280. Depth is sent
    // unscaled, and with the track variant's maximum of 32767.9744 the largest value sent is
    // 32767.
    const int iv = static_cast<int> (v);
    if (&knob == &fadeSlider)
        setValue (fadeId, VoiceScheme::bipolarToDevice (iv));
    else if (&knob == &speedKnob)
        setValue (speedId, VoiceScheme::bipolarToDevice (iv));
    else if (&knob == &multiplierKnob)
        setValue (multiplierId, iv * 256);
    else if (&knob == &startKnob)
    {
        // The graph is updated here at once and does not wait for the value to return through
        // onDataChanged().
        display.graph.startPhase = juce::jlimit (0, 127, iv);
        display.graph.updatePath();
        setValue (startId, iv * 256);
    }
    else if (&knob == &depthKnob)
        setValue (depthId, iv);
}

void LfoPage::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source == &triggerSelector)
    {
        const int mode = triggerSelector.selectedIndex;
        setValue (triggerId, mode * 256);
        // The track variant redraws the graph straight away. The effect variant leaves that to
        // onDataChanged(), so there the graph changes when the data object reports the new value.
        if (variant.track)
        {
            display.graph.triggerMode = mode;
            display.graph.updatePath();
        }
    }
    else if (&source == &waveformSelector)
    {
        const int w = waveformSelector.getWaveform();
        if (variant.track)
        {
            display.graph.waveform = w;
            display.graph.updatePath();
        }
        setValue (waveformId, w * 256);
    }
}

void LfoPage::timerCallback() { VoiceScheme::fadeHighlights ({ &depthKnob, &speedKnob, &multiplierKnob, &startKnob, &fadeSlider }); }

juce::Identifier LfoPage::findRightClickTarget (juce::Point<int> pos)
{
    // Positions are relative to this page, like the bounds of its children, so the two compare
    // directly.
    const auto hits = [pos] (const juce::Component& c) { return c.isVisible() && c.getBounds().contains (pos); };
    if (hits (speedKnob))
        return speedId;
    if (hits (multiplierKnob))
        return multiplierId;
    if (hits (startKnob))
        return startId;
    if (hits (fadeSlider))
        return fadeId;
    // The destination box stands for the depth parameter here, so its menu acts on depth and not
    // on the choice of destination.
    if (hits (destinationBox))
        return depthId;
    if (hits (display))
    {
        if (variant.track)
            return waveformId;
        // On the effect page the display serves two parameters: its top 20 pixels are the waveform
        // and the rest is depth. With the display at y = 32, a click at 51 gives the waveform and
        // one at 52 gives depth.
        const auto b = display.getBounds();
        return pos.y < b.getY() + juce::jmin (b.getHeight(), 20) ? waveformId : depthId;
    }
    if (hits (triggerSelector))
        return triggerId;
    return {};
}

void LfoPage::mouseDown (const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        return;
    // The event may come from a nested child in that child's coordinates, so it is converted to
    // this page first. A null id means that there is nothing under the mouse to offer a menu for.
    const auto id = findRightClickTarget (e.getEventRelativeTo (this).getPosition());
    if (id.isNull())
        return;
    VoiceScheme::showModulationMenu (menu, trackObject, id, [this] (const juce::Identifier& i, int value) { setValue (i, value); });
}

void LfoPage::paint (juce::Graphics& g)
{
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    // Hues of 16 and above fall back to 14 before the shades are looked up.
    g.setColour (lf->getHueShades (hue >= 16 ? 14 : hue).darkest);
    const auto b = display.getBounds();
    // The backdrop reaches 8 past the display on each side and 28 above and below, so it also lies
    // behind the waveform selector and the trigger buttons.
    g.fillRect (rect (b.getX() - 8, b.getY() - 28, b.getWidth() + 16, b.getHeight() + 56));
}

void LfoPage::resized()
{
    if (variant.track)
        resizedTrack();
    else
        resizedEffect();
}

void LfoPage::resizedEffect()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 16), h = juce::jmax (0, H - 8);

    // The left block is at most 188 by 148 and holds the selectors and the display.
    const int L = juce::jmin (w, 188), e = juce::jmin (h, 148);
    waveformSelector.setBounds (rect (16, 4, L - 16, juce::jmin (e, 20)));
    triggerSelector.setBounds (rect (8, e - 16, L - 10, 20));
    display.setBounds (rect (16, 32, L - 16, e - 56));

    fadeLabel.setBounds (rect (W - 98, 4, 90, 20));
    fadeSlider.setBounds (rect (W - 98, 24, 90, 55));
    startLabel.setBounds (rect (W - 179, 4, 86, 20));
    startKnob.setBounds (rect (W - 179, 24, 86, juce::jmin (e - 20, 54)));

    // The second knob row overlaps the height of the left block. With H = 248, h is 240 and e is
    // 148, so y is 88 and the row is 80 high, which ends at 168, exactly where the destination
    // band starts (H - 80).
    const int y = e - 64 + juce::jmin (h - e, 4);
    const int row = juce::jmax (0, juce::jmin (h - e - 4, 80));
    multiplierLabel.setBounds (rect (W - 98, y, 90, juce::jmin (row, 20)));
    multiplierKnob.setBounds (rect (W - 98, y + 20, 90, juce::jmin (row - 20, 56)));
    speedLabel.setBounds (rect (W - 179, y, 86, juce::jmin (row, 20)));
    speedKnob.setBounds (rect (W - 179, y + 20, 86, juce::jmin (row - 20, 54)));

    const int y0 = H - 80;
    const int band = juce::jmax (0, juce::jmin (H - 16, 72));
    // The box keeps its width of 296 even if the column is narrower; the halved difference then
    // turns negative and keeps it centred. For w = 256 it starts at -12.
    const int boxColumn = juce::jmin (w, 296);
    destinationLabel.setBounds (rect (8, y0, boxColumn, juce::jmin (band, 20)));
    destinationBox.setBounds (rect (8 + (boxColumn - 296) / 2, y0 + 28, 296, 28));
    // Depth gets only what is left beside the destination column, and rect() reduces it to nothing
    // when w is 296 or less.
    const int depthW = juce::jmin (w - 296, 54);
    depthLabel.setBounds (rect (304, y0, depthW, juce::jmin (band, 20)));
    depthKnob.setBounds (rect (304, y0 + 20, depthW, juce::jmin (band - 20, 52)));
}

void LfoPage::resizedTrack()
{
    const int W = getWidth(), H = getHeight();
    const int w = juce::jmax (0, W - 16);

    const int L = juce::jmin (w, 168);
    waveformSelector.setBounds (rect (8, 8, L, 20));
    display.setBounds (rect (16, 36, L - 16, H - 76));
    triggerSelector.setBounds (rect (8, H - 32, L, 24));

    // What remains right of the display loses a gap of 8 and then up to 124 for the destination
    // column. The knobs share the rest.
    int rest = w - L;
    rest -= juce::jmin (rest, 8);
    const int G = juce::jmax (0, juce::jmin (rest, 124));
    destinationLabel.setBounds (rect (184, 20, G, 20));
    destinationBox.setBounds (rect (184 + (G - 120) / 2, 40 + (juce::jmax (0, H - 76) - 28) / 2, 120, 28));

    // For W = 600, w is 584, G is 124 and R is 284, so each column is 56 wide and they start at
    // 308, 364, 420, 476 and 532. The 4 pixels lost in the division stay empty at the right.
    const int R = juce::jmax (0, w - L - 8 - G);
    const int m = R / 5;
    // Labels and controls are paired by index, so both arrays must be kept in the same order,
    // which is also the order on screen.
    SmallLabel* labels[] = { &depthLabel, &startLabel, &fadeLabel, &multiplierLabel, &speedLabel };
    BaseKnob* controls[] = { &depthKnob, &startKnob, &fadeSlider, &multiplierKnob, &speedKnob };
    const int labelH = juce::jmin (H - 28, 20), controlH = juce::jmin (H - 48, 56);
    int left = R;
    for (int i = 0; i < 5; ++i)
    {
        const int x = 184 + G + i * m;
        const int cw = juce::jmax (0, juce::jmin (m, left));
        left -= m;
        // The start label reaches 4 past its column on both sides, and the speed knob is limited
        // to 54 in height where the others may have 56.
        if (labels[i] == &startLabel)
            labels[i]->setBounds (rect (x - 4, 20, cw + 8, labelH));
        else
            labels[i]->setBounds (rect (x, 20, cw, labelH));
        controls[i]->setBounds (rect (x, 40, cw, controls[i] == &speedKnob ? juce::jmin (controlH, 54) : controlH));
    }
}

// Both subclasses just choose a variant; behaviour that should differ between track and effects
// belongs in LfoPage, behind a variant field.
LfoFxPanel::LfoFxPanel (KorrimAudioProcessor& p, MachineDataObject* dataObject, int trackIndex)
    : LfoPage (p, dataObject, trackIndex, effectVariant)
{
}

LfoPanel::LfoPanel (KorrimAudioProcessor& p, MachineDataObject* dataObject, int trackIndex)
    : LfoPage (p, dataObject, trackIndex, trackVariant)
{
}
} // namespace Korrim
