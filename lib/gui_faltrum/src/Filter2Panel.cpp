/*
 * Shows and edits the base and width of a filter with two sliders, two modulation bars and a graph
 * that all display the same pair of values. Whichever side changes, a slider, the graph or the
 * stored sound, updates the others, and user edits are also written to the sound in steps of 256
 * per unit. A timer refreshes the modulation ranges on the bars, and a right click on a slider
 * opens a parameter menu. The parameter ids must be set before edits can reach the sound.
 */
#include "gui_faltrum/Filter2Panel.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/ModulationRanges.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

#include <algorithm>

namespace Faltrum
{
namespace
{
// Keeps sizes at zero or above when the panel is smaller than its margins.
int nn (int v) { return std::max (0, v); }

// The labels and bars take these colours whatever hue the track tab hands down.
constexpr int labelHue = 11;

// The clamp holds out-of-range data inside the 0 to 127 scale: 33000 >> 8 is 128 and becomes 127.
int unitsOf (int deviceValue) { return juce::jlimit (0, 127, deviceValue >> 8); }
} // namespace

// The menu is built from trackIndex, so that member must be declared before it in the class.
Filter2Panel::Filter2Panel (FaltrumAudioProcessor& p, MachineDataObject& soundToEdit, int track)
    : MachineDataObject::Listener<int, MachineDataObject> (&p, &soundToEdit, {}),
      processor (p),
      trackIndex (juce::jlimit (0, numTracks - 1, track)),
      sound (soundToEdit),
      menu (&p.getKit(), 0xffff, trackIndex)
{
    base.setTooltip ("Sets the base frequency of the bandpass");
    width.setTooltip ("Sets the width of the bandpass.");
    for (juce::Component* c :
         std::initializer_list<juce::Component*> { &heading, &baseLabel, &widthLabel, &base, &width, &baseBar, &widthBar, &graph })
        addAndMakeVisible (c);
    for (auto* s : { &base, &width })
        s->addListener (this);
    graph.addChangeListener (this);
    baseLabel.setJustificationType (juce::Justification::centredTop);
    widthLabel.setJustificationType (juce::Justification::centredTop);
    heading.setJustificationType (juce::Justification::centredBottom);
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        const auto& shades = lf->getHueShades (labelHue);
        heading.setColour (SmallLabel::textColourId, shades.bright);
        baseBar.setMarkerColour (shades.darkest);
        widthBar.setMarkerColour (shades.darkest);
    }
    // Listening to nested children is what lets mouseDown here see presses on the sliders.
    addMouseListener (this, true);
    startTimer (33);
}

Filter2Panel::~Filter2Panel()
{
    // The timer and listeners are stopped while the widgets they refer to still exist.
    stopTimer();
    removeMouseListener (this);
    graph.removeChangeListener (this);
    for (auto* s : { &base, &width })
        s->removeListener (this);
}

void Filter2Panel::setParameterIds()
{
    baseId = Sound_Filter2Base;
    widthId = Sound_Filter2Width;
    addIds ({ baseId, widthId });
    applyDefaultValues();
}

void Filter2Panel::applyDefaultValues()
{
    int d = 0;
    for (const auto& [s, id] : { std::pair<juce::Slider*, juce::Identifier> { &base, baseId }, { &width, widthId } })
        if (!id.isNull() && sound.getDefaultValue (id, d))
            s->setDoubleClickReturnValue (true, d >> 8, juce::ModifierKeys::altModifier);
}

void Filter2Panel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    // The first change to arrive gives the defaults one more try, in case they could not be read
    // when the ids were set.
    if (!defaultsApplied)
    {
        defaultsApplied = true;
        applyDefaultValues();
    }
    const int units = unitsOf (v);
    if (id == baseId)
    {
        // Sent without a notification, otherwise sliderValueChanged would write the value back
        // with its low byte cleared.
        base.setValue (units, juce::dontSendNotification);
        baseBar.setValue (units);
        graph.setHandleX (0, units);
    }
    else if (id == widthId)
    {
        width.setValue (units, juce::dontSendNotification);
        widthBar.setValue (units);
        graph.bandwidth = units;
        graph.updateBandwidthHandle();
    }
}

void Filter2Panel::sliderValueChanged (juce::Slider* s)
{
    const int v = (int) s->getValue();
    if (s == &base)
    {
        baseBar.setValue (v);
        graph.setHandleX (0, v);
        // The slider is already right, so the bar and graph are updated and the value is stored:
        // 40 becomes 10240.
        setValue (baseId, v << 8);
    }
    else if (s == &width)
    {
        widthBar.setValue (v);
        graph.bandwidth = v;
        graph.updateBandwidthHandle();
        setValue (widthId, v << 8);
    }
}

void Filter2Panel::sourceUpdated (SafeChangeBroadcaster& source)
{
    // The base is read from the first node, so an empty graph has nothing to pass on.
    if (&source != &graph || graph.nodes.empty())
        return;
    const int b = juce::jlimit (0, 127, graph.nodes[0].x), w = juce::jlimit (0, 127, graph.bandwidth);
    base.setValue (b, juce::dontSendNotification);
    width.setValue (w, juce::dontSendNotification);
    baseBar.setValue (b);
    widthBar.setValue (w);
    // Both parameters are written on each graph change, whichever of them moved.
    setValue (baseId, b << 8);
    setValue (widthId, w << 8);
}

juce::Identifier Filter2Panel::controlAt (juce::Point<int> screenPoint) const
{
    // Screen coordinates make the test independent of which child received the press.
    if (base.isVisible() && base.getScreenBounds().contains (screenPoint))
        return baseId;
    if (width.isVisible() && width.getScreenBounds().contains (screenPoint))
        return widthId;
    return {};
}

void Filter2Panel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on children arrive through the nested listener; one on the page itself would come twice.
    if (!e.mods.isRightButtonDown() || e.originalComponent == this)
        return;
    const auto id = controlAt (e.getScreenPosition());
    if (id.isNull())
        return;
    // An empty result means nothing was chosen. A chosen value is stored unshifted, unlike the
    // slider units above.
    if (const auto d = menu.showForParameter (sound, id))
        setValue (id, *d);
}

void Filter2Panel::timerCallback()
{
    baseBar.setModulationRange (readModulationRange (processor, trackIndex, baseModulationNumber));
    widthBar.setModulationRange (readModulationRange (processor, trackIndex, widthModulationNumber));
}

void Filter2Panel::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
    {
        g.setColour (lf->getHueShades (hue).darkest);
        g.fillRect (8, 8, nn (getWidth() - 16), nn (getHeight() - 16));
    }
}

void Filter2Panel::resized()
{
    const int w = nn (getWidth() - 16), h = nn (getHeight() - 16);
    heading.setBounds (8, 8, w, std::min (h, 20));
    const int rowH = std::min (h, 40), rowY = 8 + h - rowH;
    // The label takes its height first, then the box, then the bar, so the bar vanishes first in a
    // low panel. A row of 20 pixels gives 12, 8 and 0.
    const int lh = std::min (12, rowH), sh = std::min (16, rowH - lh), bh = std::min (8, rowH - lh - sh);
    const auto cell = [&] (int x, int cw, juce::Label& label, juce::Slider& box, ModulationSlider& bar)
    {
        label.setBounds (x, rowY, cw, lh);
        box.setBounds (x, rowY + lh, cw, sh);
        const int bw = std::min (28, cw);
        bar.setBounds (x + (cw - bw) / 2, rowY + lh + sh, bw, bh);
    };
    cell (8, w / 2, baseLabel, base, baseBar);
    // The second cell takes the remainder of an odd width: 101 splits into 50 and 51.
    cell (8 + w / 2, w - w / 2, widthLabel, width, widthBar);
    // With h at 164 the graph ends at 32 + 96 = 128, 4 pixels above the row, which starts at 132.
    graph.setBounds (12, 32, nn (w - 8), nn (h - 68));
}
} // namespace Faltrum
