/*
 * Shows for twelve tracks whether each is sent to the main out and to the FX track, as two grids
 * of toggle buttons backed by two mute masks in which a set bit means "not routed". A click
 * rebuilds the mask from the buttons of its grid and writes it with setValue. A value that comes
 * in through onDataChanged replaces the stored mask and is drawn back onto the buttons without
 * notifying. A kit also has a switch that writes -1 to both masks to follow the global routing and
 * hides the grids. The global variant drops that switch and stacks the grids.
 */
#include "gui_korrim/VoiceRoutingPanel.h"

#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
namespace
{
constexpr int gridWidth = 159;
constexpr int gridHeight = 120;
constexpr int gridStrip = 118;
constexpr int labelStrip = 38;
constexpr int switchStrip = 24;
constexpr juce::uint32 onColour = 0xff2fbc93;
constexpr juce::uint32 offColour = 0xff414141;

// Takes no more than is left, so in a small panel the later strips come out empty instead of
// negative.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height) { return area.removeFromTop (juce::jmin (height, area.getHeight())); }
} // namespace

VoiceRoutingPanel::VoiceRoutingButton::VoiceRoutingButton (const juce::String& text, const juce::String& grid) : juce::Button (text)
{
    setButtonText (text);
    // Opaque holds because paintButton fills the whole bounds first.
    setOpaque (true);
    setClickingTogglesState (true);
    // buttonClicked reads this ID to tell which of the two masks a click belongs to.
    setComponentID (grid);
}

void VoiceRoutingPanel::VoiceRoutingButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (on ? onColour : offColour));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 4.0f, 2.0f);
    g.setColour (juce::Colour (on ? 0xfff0f0f0 : offColour));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

VoiceRoutingPanel::VoiceRoutingPanel (KorrimAudioProcessor& processor, MachineDataObject& object)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &object, {})
{
    useGlobal.setTooltip ("ON - Use the Global Routing Settings of the machine.\nOFF - Setup the voice routing for this kit.");
    addAndMakeVisible (useGlobal);
    useGlobal.addListener (this);
    // No notification here: buttonClicked would write to the mask ids, which setParameterIds fills
    // in later.
    useGlobal.setToggleState (true, juce::dontSendNotification);
    for (auto* l : { &fxLabel, &mainLabel })
    {
        addAndMakeVisible (*l);
        l->setJustificationType (juce::Justification::centredLeft);
    }
    for (int i = 0; i < 12; ++i)
    {
        auto& b = mainButtons[(size_t) i];
        b = std::make_unique<VoiceRoutingButton> (juce::String (i + 1), "Main");
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setTooltip ("ON - Routes the track audio to main out.\nOFF - No routing to main out.");
    }
    for (int i = 0; i < 12; ++i)
    {
        auto& b = fxButtons[(size_t) i];
        b = std::make_unique<VoiceRoutingButton> (juce::String (i + 1), "FX");
        addAndMakeVisible (*b);
        b->addListener (this);
        b->setTooltip ("ON - Routes the track audio to the FX track.\nOFF - No routing to the FX track.");
    }
}

VoiceRoutingPanel::~VoiceRoutingPanel()
{
    useGlobal.removeListener (this);
    for (auto* grid : { &mainButtons, &fxButtons })
        for (auto& b : *grid)
            b->removeListener (this);
}

void VoiceRoutingPanel::setParameterIds (const juce::Identifier& mainMask, const juce::Identifier& fxMask)
{
    // onDataChanged compares incoming ids with these two, and buttonClicked writes to them.
    mainMaskId = mainMask;
    fxMaskId = fxMask;
    addIds ({ mainMaskId, fxMaskId });
}

void VoiceRoutingPanel::makeGlobalVariant (bool editable)
{
    globalVariant = true;
    writable = editable;
    hideUseGlobalButton = true;
    useGlobal.setVisible (false);
    // A layout made before this may have hidden the grids behind the switch.
    for (auto* grid : { &mainButtons, &fxButtons })
        for (auto& b : *grid)
            b->setVisible (true);
    mainLabel.setVisible (true);
    fxLabel.setVisible (true);
    resized();
    verticalLayout = true;
    resized();
    if (!editable)
        for (auto* grid : { &mainButtons, &fxButtons })
            for (auto& b : *grid)
            {
                b->setEnabled (false);
                b->setTooltip (displayOnlyTooltip);
            }
    updateButtons();
}

// Builds the mute mask from what the buttons show, with bit i set when button i is off. Tracks 1
// and 3 off give 1 | 4 = 5. The result lies between 0 and 4095, so it can't be mistaken for the
// kit's -1.
int VoiceRoutingPanel::maskOf (const std::array<std::unique_ptr<VoiceRoutingButton>, 12>& grid) const
{
    int mask = 0;
    for (int i = 0; i < 12; ++i)
        if (!grid[(size_t) i]->getToggleState())
            mask |= 1 << i;
    return mask;
}

void VoiceRoutingPanel::buttonClicked (juce::Button* b)
{
    if (!writable)
    {
        updateButtons(); // a display-only grid takes back any change of state
        return;
    }
    if (b == &useGlobal)
    {
        // Switching off writes 0, which routes all twelve tracks to both outputs. The mask fields
        // are not set here; they change when onDataChanged gets the values.
        const int value = useGlobal.getToggleState() ? -1 : 0;
        setValue (fxMaskId, value);
        setValue (mainMaskId, value);
        return;
    }
    if (b->getComponentID() == "FX")
    {
        fxMuteMask = maskOf (fxButtons);
        setValue (fxMaskId, fxMuteMask);
    }
    else if (b->getComponentID() == "Main")
    {
        mainMuteMask = maskOf (mainButtons);
        setValue (mainMaskId, mainMuteMask);
    }
    else
    {
        return;
    }
    resized();
    updateButtons();
}

void VoiceRoutingPanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    if (id == fxMaskId)
        fxMuteMask = value;
    else if (id == mainMaskId)
        mainMuteMask = value;
    // The buttons come first because resized() reads the state of the switch to show or hide the
    // grids.
    updateButtons();
    resized();
}

void VoiceRoutingPanel::updateButtons()
{
    // Reflecting a value must not notify, or it would come back through buttonClicked as a write.
    // The switch follows the main mask alone.
    useGlobal.setToggleState (mainMuteMask < 0, juce::dontSendNotification);
    // In the global settings every bit is a track's own; only a kit's -1 means "follow the global routing".
    const bool allRouted = !globalVariant && mainMuteMask == -1;
    for (int i = 0; i < 12; ++i)
    {
        // Mask 5 (binary 101) turns buttons 1 and 3 off and leaves the others on. Bits above the
        // twelfth are ignored.
        mainButtons[(size_t) i]->setToggleState (allRouted || (mainMuteMask & (1 << i)) == 0, juce::dontSendNotification);
        fxButtons[(size_t) i]->setToggleState (allRouted || (fxMuteMask & (1 << i)) == 0, juce::dontSendNotification);
    }
}

// Centres a grid of four columns and three rows across the column and down the strip. Button 1
// sits bottom left and button 12 top right, as i = 11 gives col 3 and row 2, at y = by + 120 - 38
// - 80 = by + 2. Cells are 38 wide at a pitch of 40, and reducing them by 4 leaves 30 by 30
// buttons.
void VoiceRoutingPanel::layoutGrid (const std::array<std::unique_ptr<VoiceRoutingButton>, 12>& grid, juce::Rectangle<int> column,
                                    juce::Rectangle<int> strip)
{
    const int bx = column.getX() + (column.getWidth() - gridWidth) / 2;
    const int by = strip.getY() + (strip.getHeight() - gridHeight) / 2;
    for (int i = 0; i < 12; ++i)
    {
        const int col = i % 4, row = i / 4; // row 0 is the bottom row
        const juce::Rectangle<int> cell (bx + col * 40, by + gridHeight - 38 - row * 40, 38, 38);
        grid[(size_t) i]->setBounds (cell.reduced (4));
    }
}

void VoiceRoutingPanel::resized()
{
    // The margin is at most half the size, so a width of 10 gives a margin of 5 and an empty area,
    // not a negative one.
    auto area = getLocalBounds().reduced (juce::jmin (8, getWidth() / 2), juce::jmin (8, getHeight() / 2));
    auto placeLabel = [] (SmallLabel& l, juce::Rectangle<int> column, juce::Rectangle<int> strip)
    { l.setBounds (column.getX() + (column.getWidth() - 152) / 2, strip.getY() + (strip.getHeight() - 36) / 2, 152, 36); };

    if (!verticalLayout)
    {
        const auto top = takeTop (area, switchStrip);
        if (!hideUseGlobalButton)
        {
            useGlobal.setBounds (top);
            // While the switch is on the grids have no say, so buttons and labels are hidden
            // together; paint() relies on that.
            const bool gridsShown = !useGlobal.getToggleState();
            for (auto* grid : { &mainButtons, &fxButtons })
                for (auto& b : *grid)
                    b->setVisible (gridsShown);
            mainLabel.setVisible (gridsShown);
            fxLabel.setVisible (gridsShown);
        }
        takeTop (area, 8);
        const auto left = area.withWidth (area.getWidth() / 2);
        const auto right = area.withTrimmedLeft (area.getWidth() / 2);
        // A copy is cut into strips, while left and right keep the horizontal extent; the placing
        // code takes x from the column and y from the strip.
        auto rows = area;
        const auto labels = takeTop (rows, labelStrip);
        const auto grids = takeTop (rows, gridStrip);
        placeLabel (mainLabel, left, labels);
        placeLabel (fxLabel, right, labels);
        layoutGrid (mainButtons, left, grids);
        layoutGrid (fxButtons, right, grids);
        return;
    }

    const auto mainLabelStrip = takeTop (area, labelStrip);
    const auto mainGrid = takeTop (area, gridStrip);
    takeTop (area, 24);
    const auto fxLabelStrip = takeTop (area, labelStrip);
    const auto fxGrid = takeTop (area, gridStrip);
    // Only the x and width of area are used from here on, and cutting strips off the top has left
    // both unchanged.
    placeLabel (mainLabel, area, mainLabelStrip);
    layoutGrid (mainButtons, area, mainGrid);
    placeLabel (fxLabel, area, fxLabelStrip);
    layoutGrid (fxButtons, area, fxGrid);
}

void VoiceRoutingPanel::paint (juce::Graphics& g)
{
    // The labels are shown and hidden together, so the main label speaks for both rules.
    if (!mainLabel.isVisible())
        return;
    g.setColour (juce::Colour (0xfff0f0f0));
    auto rule = [&] (const SmallLabel& l, int indent)
    {
        const int y = l.getY() + l.getHeight() / 2;
        const int x0 = l.getX() + indent, x1 = l.getRight() - 2;
        // A label that has no size yet would give a negative width.
        if (x0 < x1)
            g.fillRect (x0, y, x1 - x0, 1);
    };
    // The indent leaves room for the label's text: in a label 152 wide the rule runs from 88 to
    // 150, 62 pixels.
    rule (mainLabel, 88);
    rule (fxLabel, 80);
}
} // namespace Korrim
