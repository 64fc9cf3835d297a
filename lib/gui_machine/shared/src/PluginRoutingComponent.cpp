/*
 * Lets the user route sidechain inputs to hardware channels: PluginRoutingComponent is the panel
 * with the selectors, and SidechainBtn opens it in a modal overlay. A selection goes through
 * comboBoxChanged into the plugin state, and a change of the state comes back through
 * sourceUpdated to updateSelector. A stored routing is a channel index counted from 0, or negative
 * for disabled; the combo box id is that index plus firstChannelId, or disabledId.
 */
#include "gui_shared/PluginRoutingComponent.h"

#include "gui_machine/HouseFonts.h"
#include "gui_machine/QuickModal.h"
#include "plugin_base/SynthAudioProcessor.h"

namespace
{
const juce::String sidechainGlyph = juce::String::charToString ((juce::juce_wchar) 0xf126);

std::unique_ptr<FontButton> makeGlyphButton()
{
    auto b = std::make_unique<FontButton> (sidechainGlyph, [] (float h) { return getFontAwesome (h); });
    b->setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
    return b;
}
} // namespace

PluginRoutingComponent::PluginRoutingComponent (SynthAudioProcessor& p, std::unique_ptr<juce::Button> close)
    : processor (p), closeButton (std::move (close))
{
    // One row is shown for each input bus, at most four. Row 1, for example, is labelled 3/4 and
    // uses selectors 2 and 3.
    const int buses = juce::jmin (4, processor.getBusCount (true));
    if (buses >= 1)
        addAndMakeVisible (heading);
    for (int r = 0; r < buses; ++r)
    {
        const juce::String pair = juce::String (2 * r + 1) + "/" + juce::String (2 * r + 2);
        auto& label = pairLabels[(size_t) r];
        label.setText (pair, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.setTooltip ("Sidechain routing for input pair " + pair);
        addAndMakeVisible (label);
        addAndMakeVisible (selectors[(size_t) (2 * r)]);
        addAndMakeVisible (selectors[(size_t) (2 * r + 1)]);
    }

    const auto names = processor.getInputChannelNames();
    // Selectors that were not made visible are filled too, since updateSelector runs for the
    // inputs regardless of the bus count.
    for (auto& s : selectors)
    {
        s.addItem ("Disabled", disabledId);
        for (int i = 0; i < names.size(); ++i)
            s.addItem (names[i], firstChannelId + i);
        s.setTooltip ("Select which hardware channel each sidechain input shall be routed through.");
        s.addListener (this);
    }

    if (closeButton == nullptr)
        closeButton = makeGlyphButton();
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);
    closeButton->setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
    closeButton->setOpaque (false);
    closeButton->setTooltip ("Click to close sidechain routing window.");

    processor.getPluginState().addChangeListener (this);
    // The items must be in the boxes before this, because a box can select just an id that it
    // holds.
    for (int j = 0; j < numInputs; ++j)
        updateSelector (j);
    setHue (4);
}

PluginRoutingComponent::~PluginRoutingComponent()
{
    processor.getPluginState().removeChangeListener (this);
    for (auto& s : selectors)
        s.removeListener (this);
    closeButton->removeListener (this);
}

void PluginRoutingComponent::updateSelector (int input)
{
    const int stored = processor.getPluginState().getAudioInputRouting (input);
    // A channel the list does not name shows no selection rather than a wrong one.
    selectors[(size_t) input].setSelectedId (stored < 0 ? disabledId : stored + firstChannelId, juce::sendNotificationAsync);
}

void PluginRoutingComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Colour fill (0xff303030), outline (0xff646464);
    // The tab at the top right lies behind the close button and overlaps the body by one pixel
    // row.
    const juce::Rectangle<int> tab (w - 28, 0, 28, 29), body (0, 28, w, juce::jmax (0, h - 28));
    g.setColour (fill);
    g.fillRect (tab);
    g.setColour (outline);
    g.drawRect (tab, 1);
    g.setColour (fill);
    g.fillRect (body);
    g.setColour (outline);
    g.drawRect (body, 1);
    g.setColour (fill);
    // Paints over the outline between tab and body so that the two read as one shape; the left,
    // top and right lines of the tab stay.
    g.fillRect (w - 27, 1, 26, 29);
}

void PluginRoutingComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    closeButton->setBounds (w - 28, 0, 28, 28);
    auto content = juce::Rectangle<int> (4, 28, juce::jmax (0, w - 8), juce::jmax (0, h - 32)).reduced (20);
    heading.setBounds (content.removeFromTop (24));
    content.removeFromTop (8);
    // At a panel width of 332 the content is 284 wide, which gives 124 for the left selectors and
    // 118 for the right ones.
    const int cw = content.getWidth();
    const int leftWidth = juce::jmax (0, (cw - 32) / 2 - 2);
    const int rightWidth = juce::jmax (0, cw - 32 - 126 - 8);
    for (int r = 0; r < 4; ++r)
    {
        auto row = content.removeFromTop (26).withHeight (22);
        pairLabels[(size_t) r].setBounds (row.getX(), row.getY(), 32, row.getHeight());
        selectors[(size_t) (2 * r)].setBounds (row.getX() + 32, row.getY(), leftWidth, row.getHeight());
        selectors[(size_t) (2 * r + 1)].setBounds (row.getX() + 32 + 126 + 2, row.getY(), rightWidth, row.getHeight());
    }
}

void PluginRoutingComponent::buttonClicked (juce::Button* b)
{
    if (b != closeButton.get())
        return;
    // The panel holds no pointer to its overlay, so it searches its parents for one. Without a
    // QuickModal above it the click does nothing.
    for (auto* c = getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<QuickModal*> (c) != nullptr)
        {
            c->exitModalState (closeResult);
            return;
        }
}

void PluginRoutingComponent::sourceUpdated (SafeChangeBroadcaster& source)
{
    if (&source != &processor.getPluginState())
        return;
    for (int j = 0; j < numInputs; ++j)
        if (source.changedId == StateIds::audioInputRouting (j))
            updateSelector (j);
}

void PluginRoutingComponent::comboBoxChanged (juce::ComboBox* box)
{
    for (int j = 0; j < numInputs; ++j)
        if (box == &selectors[(size_t) j])
        {
            const int id = box->getSelectedId();
            // The box reports id 0 when the stored channel has no item. Returning here keeps that
            // routing instead of overwriting it.
            if (id == 0)
                return;
            processor.getPluginState().setAudioInputRouting (j, id == disabledId ? -1 : id - firstChannelId);
            return;
        }
}

// ---------------------------------------------------------------------------------------------

SidechainBtn::SidechainBtn (SynthAudioProcessor& p)
    : FontButton (sidechainGlyph, [] (float h) { return getFontAwesome (h); }), processor (p)
{
    setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
    setTooltip ("Show sidechain routing setup");
}

// The offsets are in unzoomed pixels and grow with the scale: a button at 1000, 50 with a scale of
// 2 gives an overlay at 384, 42 of 684 by 440.
juce::Rectangle<int> SidechainBtn::overlayBounds (juce::Point<int> topLeft, float s)
{
    return { juce::roundToInt ((float) topLeft.x - 308.0f * s), juce::roundToInt ((float) topLeft.y - 4.0f * s),
             juce::roundToInt (342.0f * s), juce::roundToInt (220.0f * s) };
}

void SidechainBtn::clicked()
{
    auto close = makeGlyphButton();
    close->setSize (getWidth(), getHeight());
    auto panel = std::make_unique<PluginRoutingComponent> (processor, std::move (close));
    panel->setSize (332, 210);

    const auto screen = getScreenBounds();
    const auto transform = getParentComponent() != nullptr ? getParentComponent()->getTransform() : juce::AffineTransform();
    // For a uniform zoom the square root of the determinant is the zoom factor: 1.5 in both
    // directions has the determinant 2.25. The panel gets the whole transform, the overlay bounds
    // just this factor.
    const float s = std::sqrt (std::abs (transform.getDeterminant()));
    panel->setTransform (transform);
    // The modal manager owns the callback, and with it the panel, once the overlay is modal.
    new QuickModalCallback (std::move (panel), overlayBounds (screen.getPosition(), s));
}
