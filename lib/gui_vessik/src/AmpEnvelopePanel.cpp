/*
 * Keeps a draggable envelope graph, four number boxes, four small bars and a shape row in step
 * with five parameters of one data object. A change enters through onDataChanged from the object,
 * sliderValueChanged from a box, the graph callbacks from a drag, or sourceUpdated from the shape
 * row. The entry point brings the other views along, and the last three normally write the
 * parameter too. The graph's envelope and release.storedRelease are the shared record of what is
 * already shown, so that a repeated value ends early. setParameterIds has to run before there is a
 * parameter to watch or write.
 */
#include "gui_vessik/AmpEnvelopePanel.h"

#include "gui_machine/LookAndFeelZandorix.h"

namespace Vessik
{
namespace
{
constexpr int graphHue = 7;
constexpr int barHue = 11;
// A shape value packs two things: the curve type times two, plus one when the envelope restarts.
// With n types the largest value is therefore 2 * (n - 1) + 1 = 2n - 1.
constexpr int largestShape = 2 * SelectEnvelopeShape::numShapes - 1;
} // namespace

AmpEnvelopePanel::AmpEnvelopePanel (VessikAudioProcessor& p, MachineDataObject* dataObject, int trackNumber, int menuMask)
    : SoundPage (p, dataObject, trackNumber, menuMask)
{
    addAndMakeVisible (graph);
    graph.setHue (graphHue);
    graph.setTooltip ("Click and drag to edit the control points of the envelope.");
    graph.addListener (this);

    addAndMakeVisible (shapeRow);
    shapeRow.addChangeListener (this);

    const std::pair<TextBoxSlider*, const char*> boxes[] = {
        { &attackBox, "Sets the envelope attack time." },
        { &decayBox, "Sets the envelope decay time." },
        { &sustainBox, "Sets the envelope sustain level." },
        { &releaseBox, "Sets the envelope release time." },
    };
    for (const auto& [b, tooltip] : boxes)
    {
        addAndMakeVisible (*b);
        b->setRange (0.0, 127.0, 1.0);
        b->setTooltip (tooltip);
        b->addListener (this);
    }
    // Replaces the 0..127 range set in the loop, so that the release box ends at 126. Infinite
    // release is not dialled in here: the box is disabled for it and shows "INF" instead of a
    // number.
    releaseBox.setRange (0.0, 126.0, 1.0);
    releaseBox.setDisabledText ("INF");

    for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar })
        addAndMakeVisible (*bar);
    // The bars take their background from the look and feel, so the callback is run once by hand
    // here, after they have been added, rather than waiting for a later change of look.
    lookAndFeelChanged();

    for (auto* caption : { &attackCaption, &decayCaption, &sustainCaption, &releaseCaption })
        setUpCaption (*caption);
}

AmpEnvelopePanel::~AmpEnvelopePanel()
{
    graph.removeListener (this);
    shapeRow.removeChangeListener (this);
    for (auto* b : { &attackBox, &decayBox, &sustainBox, &releaseBox })
        b->removeListener (this);
}

// The page hue reaches neither the graph nor the bars: their fixed hues are set again after the
// base class has run, so this order matters.
void AmpEnvelopePanel::setHue (int newHue)
{
    SoundPage::setHue (newHue);
    graph.setHue (graphHue);
    for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar })
        bar->setHue (barHue);
}

void AmpEnvelopePanel::lookAndFeelChanged()
{
    // Under a look and feel of another class there are no hue shades to ask for, and the bars keep
    // the colour they had.
    if (auto* lf = LookAndFeelZandorix::from (*this))
        for (auto* bar : { &attackBar, &decayBar, &sustainBar, &releaseBar })
            bar->setColour (juce::Slider::backgroundColourId, lf->getHueShades (barHue).darkest);
}

// The identifiers are stored before addIds, because onDataChanged recognises a parameter by
// comparing against these members.
void AmpEnvelopePanel::setParameterIds (const juce::Identifier& attack, const juce::Identifier& decay, const juce::Identifier& sustain,
                                        const juce::Identifier& releaseParameter, const juce::Identifier& shape)
{
    attackId = attack;
    decayId = decay;
    sustainId = sustain;
    releaseId = releaseParameter;
    shapeId = shape;
    addIds ({ attackId, decayId, sustainId, releaseId, shapeId });
    setDoubleClickDefault (attackBox, attackId, Encoding::unipolar);
    setDoubleClickDefault (decayBox, decayId, Encoding::unipolar);
    setDoubleClickDefault (sustainBox, sustainId, Encoding::unipolar);
    setDoubleClickDefault (releaseBox, releaseId, Encoding::unipolar);
}

void AmpEnvelopePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int v)
{
    if (id.isNull())
        return;
    // A device value carries the control value in its upper byte, for example 25600 >> 8 = 100.
    const int b = fromDevice (Encoding::unipolar, v);
    const auto stage = [b] (int current, TextBoxSlider& box, ModulationSlider& bar, const std::function<void (int)>& toGraph)
    {
        // The graph's envelope serves as the record of the shown value. An echo of an edit made on
        // this page finds it equal and stops here.
        if (b == current)
            return;
        toGraph (b);
        box.setValue (b, juce::dontSendNotification);
        bar.setValue (b);
    };
    if (id == attackId)
        stage (graph.envelope.attack, attackBox, attackBar, [this] (int x) { graph.setAttack (x); });
    else if (id == decayId)
        stage (graph.envelope.decay, decayBox, decayBar, [this] (int x) { graph.setDecay (x); });
    else if (id == sustainId)
        stage (graph.envelope.sustain, sustainBox, sustainBar, [this] (int x) { graph.setSustain (x); });
    else if (id == releaseId)
    {
        // Release is compared with storedRelease instead of the graph, since that member also
        // decides in releaseChanged whether a drag is allowed. The box and the infinite button
        // follow the same value.
        if (b == release.storedRelease)
            return;
        release.storedRelease = b;
        graph.setRelease (b);
        releaseBox.setValue (b, juce::dontSendNotification);
        releaseBar.setValue (b);
        releaseBox.setEnabled (b != InfiniteRelease::infiniteValue);
        shapeRow.infiniteButton.setToggleState (b == InfiniteRelease::infiniteValue, juce::dontSendNotification);
    }
    else if (id == shapeId)
    {
        // Clamped first, then unpacked: 5 gives curve type 5 / 2 = 2 with restart on, and 4 gives
        // the same type with restart off.
        const int s = juce::jlimit (0, largestShape, b);
        graph.restart = (s & 1) != 0;
        graph.repaint();
        graph.setShape (s / 2);
        shapeRow.setValue (s);
    }
}

// The path of a number typed or dragged in a box. The box already shows the value, so the graph
// and the bar are updated and the parameter is written as value << 8.
void AmpEnvelopePanel::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    const int b = static_cast<int> (slider->getValue());
    const auto stage = [this, b] (int current, ModulationSlider& bar, const juce::Identifier& id, const std::function<void (int)>& toGraph)
    {
        if (b == current)
            return;
        toGraph (b);
        bar.setValue (b);
        setValue (id, toDevice (Encoding::unipolar, b));
    };
    if (slider == &attackBox)
        stage (graph.envelope.attack, attackBar, attackId, [this] (int x) { graph.setAttack (x); });
    else if (slider == &decayBox)
        stage (graph.envelope.decay, decayBar, decayId, [this] (int x) { graph.setDecay (x); });
    else if (slider == &sustainBox)
        stage (graph.envelope.sustain, sustainBar, sustainId, [this] (int x) { graph.setSustain (x); });
    else if (slider == &releaseBox)
    {
        if (b == release.storedRelease)
            return;
        release.storedRelease = b;
        graph.setRelease (b);
        releaseBar.setValue (b);
        setValue (releaseId, toDevice (Encoding::unipolar, b));
    }
}

// Common end of the graph callbacks. The box is set without notification, otherwise
// sliderValueChanged would handle the same step a second time.
void AmpEnvelopePanel::dragged (TextBoxSlider& box, ModulationSlider& bar, const juce::Identifier& id, int a)
{
    box.setValue (a, juce::dontSendNotification);
    if (bar.value != a)
    {
        bar.setValue (a);
        bar.repaint();
    }
    setValue (id, toDevice (Encoding::unipolar, a));
}

void AmpEnvelopePanel::attackChanged (Graph*, int a) { dragged (attackBox, attackBar, attackId, a); }
void AmpEnvelopePanel::decayChanged (Graph*, int a) { dragged (decayBox, decayBar, decayId, a); }
void AmpEnvelopePanel::sustainChanged (Graph*, int a) { dragged (sustainBox, sustainBar, sustainId, a); }

void AmpEnvelopePanel::releaseChanged (Graph*, int a)
{
    // While release is infinite a drag of its handle is undone by putting the graph back to the
    // infinite value, and nothing is written.
    if (release.isInfinite())
    {
        graph.setRelease (InfiniteRelease::infiniteValue);
        return;
    }
    // Stored before dragged() writes, so that an echo through onDataChanged compares equal.
    release.storedRelease = a;
    dragged (releaseBox, releaseBar, releaseId, a);
}

void AmpEnvelopePanel::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &shapeRow)
        return;
    // The row's value has the restart flag in bit 0 and the curve type above it, the same packing
    // that onDataChanged takes apart.
    const int s = shapeRow.getValue();
    if (s / 2 != graph.envelope.type)
        graph.setShape (s / 2);
    graph.restart = (s & 1) != 0;
    graph.repaint();
    setValue (shapeId, toDevice (Encoding::unipolar, s));

    // The row also holds the infinite button, and its broadcast does not say which part changed.
    // Shape and release are therefore both brought up to date and written on every broadcast.
    const int r = release.follow (shapeRow.infiniteButton.getToggleState());
    if (r != graph.envelope.release)
        graph.setRelease (r);
    releaseBox.setValue (r, juce::dontSendNotification);
    releaseBox.setEnabled (r != InfiniteRelease::infiniteValue);
    releaseBar.setValue (r);
    setValue (releaseId, toDevice (Encoding::unipolar, r));
}

std::vector<RightClickTarget> AmpEnvelopePanel::rightClickTargets() const
{
    return {
        { targetArea (attackBox), attackId },   { targetArea (decayBox), decayId }, { targetArea (releaseBox), releaseId },
        { targetArea (sustainBox), sustainId }, { targetArea (shapeRow), shapeId },
    };
}

juce::Rectangle<int> AmpEnvelopePanel::backdropArea() const { return PageLayout::box (8, 8, getWidth() - 16, getHeight() - 16); }

void AmpEnvelopePanel::resized()
{
    using PageLayout::box;
    using PageLayout::nonNegative;
    const int w = nonNegative (getWidth() - 16), h = nonNegative (getHeight() - 16);
    // The lowest 44 pixels hold captions, boxes and bars, less when the page is lower. At 216 x
    // 216, w and h are 200, the block starts at 164 and a column is 50 wide.
    const int blockTop = 8 + h - juce::jmin (h, 44);
    const int blockHeight = 8 + h - blockTop;
    const int column = w / 4;
    SmallLabel* captions[] = { &attackCaption, &decayCaption, &sustainCaption, &releaseCaption };
    TextBoxSlider* boxes[] = { &attackBox, &decayBox, &sustainBox, &releaseBox };
    ModulationSlider* bars[] = { &attackBar, &decayBar, &sustainBar, &releaseBar };
    for (int i = 0; i < 4; ++i)
    {
        const int x = 8 + i * column;
        const int cw = juce::jlimit (0, column, w - i * column);
        captions[i]->setBounds (box (x, blockTop, cw, juce::jmin (12, blockHeight)));
        boxes[i]->setBounds (box (x, blockTop + 12, cw, juce::jlimit (0, 20, blockHeight - 12)));
        // The 24 pixel bar is centred in its column and starts at 28, while the box reaches down
        // to 12 + 20 = 32, so it overlaps the box's lower edge by 4 pixels.
        bars[i]->setBounds (box (x + (cw - 24) / 2, blockTop + 28, 24, juce::jlimit (0, 8, blockHeight - 28)));
    }
    const int rest = blockTop - 8;
    shapeRow.setBounds (box (8, 8, w, juce::jmin (20, rest)));
    // At 216 x 216 rest is 156, which gives a graph 120 high from 36 to 156 and leaves 8 pixels
    // free above the block.
    graph.setBounds (box (16, 36, w - 16, rest - 20 - 16));
}
} // namespace Vessik
