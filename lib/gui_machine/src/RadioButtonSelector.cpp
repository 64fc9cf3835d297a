/*
 * Lays out a titled set of mutually exclusive buttons in a row or in columns and reports the
 * chosen index through change messages. Text and icon buttons are owned by separate vectors, while
 * choices keeps plain pointers to both kinds in the order they were added, and that order defines
 * the index. A click updates selectedIndex, which also anchors the modulation strip painted over
 * the buttons.
 */
#include "gui_machine/RadioButtonSelector.h"

#include "gui_machine/LookAndFeelZandorix.h"

#include <cmath>

RadioButtonSelector::RadioButtonSelector (const juce::String& titleText) : title (titleText)
{
    title.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (title);
}

RadioButtonSelector::RadioButtonSelector (const juce::String& titleText, int numColumns) : RadioButtonSelector (titleText)
{
    layoutMode = columnLayout;
    columns = numColumns;
}

RadioButtonSelector::~RadioButtonSelector()
{
    // Detach the listener while the pointers in choices still refer to live buttons; the owning
    // vectors are emptied only afterwards.
    for (auto it = choices.rbegin(); it != choices.rend(); ++it)
        (*it)->removeListener (this);
    choices.clear();
    while (!iconButtons.empty())
        iconButtons.pop_back();
    while (!buttons.empty())
        buttons.pop_back();
}

void RadioButtonSelector::addButton (const juce::String& text)
{
    auto button = std::make_unique<ColorfulActionButton> (text, juce::String());
    // The stored pointer stays valid when the unique_ptr is moved into the vector, since the
    // button itself does not move.
    addChoice (*button);
    buttons.push_back (std::move (button));
}

void RadioButtonSelector::addIconButton (const juce::String& glyph, FontButton::FontFunction font)
{
    auto button = std::make_unique<ColourfulFontButton> (glyph, std::move (font));
    button->margin = 4;
    button->bottomInset = 0;
    addChoice (*button);
    iconButtons.push_back (std::move (button));
}

void RadioButtonSelector::addChoice (juce::Button& button)
{
    button.setClickingTogglesState (true);
    button.setRadioGroupId (radioGroup, juce::sendNotification);
    button.setComponentID ("selectorbtn");
    button.addListener (this);
    addAndMakeVisible (button);
    choices.push_back (&button);
}

// Gives null for an index out of range and also for a choice of another button type.
ColorfulActionButton* RadioButtonSelector::getButton (int index) const { return dynamic_cast<ColorfulActionButton*> (getChoice (index)); }

juce::Button* RadioButtonSelector::getChoice (int index) const
{
    return juce::isPositiveAndBelow (index, (int) choices.size()) ? choices[(size_t) index] : nullptr;
}

void RadioButtonSelector::buttonClicked (juce::Button* clicked)
{
    int index = -1;
    for (int i = 0; i < (int) choices.size(); ++i)
        if (choices[(size_t) i] == clicked)
            index = i;
    if (index < 0)
        return;

    // The index is stored before the message goes out, so listeners can read the new choice.
    // Clicking the button that is already selected sends a message too.
    selectedIndex = index;
    sendChangeMessage();
    // Force the toggles to match selectedIndex without notification, so that this does not trigger
    // further clicks.
    for (int i = 0; i < (int) choices.size(); ++i)
        choices[(size_t) i]->setToggleState (i == selectedIndex, juce::dontSendNotification);
}

void RadioButtonSelector::setButtonGap (int newGap)
{
    gap = newGap;
    resized();
    repaint();
}

void RadioButtonSelector::setModulationRange (std::pair<float, float> range)
{
    if (range == modulationRange)
        return;
    modulationRange = range;
    repaint();
}

bool RadioButtonSelector::isCoveredByModulation (int index) const
{
    return rangeCovers (selectedIndex, (int) choices.size(), modulationRange, index);
}

// The range is an offset from the selected index, as a fraction of the distance from first to last
// button. With 5 buttons, selection 2 and range (-0.25, 0.5), span is 4, low is 1 and high is 4,
// so indices 1 to 4 are covered. A range of (0, 0) covers nothing, not even the selection.
bool RadioButtonSelector::rangeCovers (int selected, int count, std::pair<float, float> range, int index)
{
    if (count < 1 || !juce::isPositiveAndBelow (index, count) || (range.first == 0.0f && range.second == 0.0f))
        return false;
    // At least 1, so a single button still has a usable span.
    const float span = (float) juce::jmax (1, count - 1);
    const float low = (float) selected + range.first * span;
    const float high = (float) selected + range.second * span;
    return (float) index >= std::floor (low + 0.5f) && (float) index <= std::floor (high + 0.5f);
}

void RadioButtonSelector::paintOverChildren (juce::Graphics& g)
{
    // A 2-pixel strip along the bottom of every button the range covers.
    g.setColour (hueColour.isTransparent() ? juce::Colour (0xfff0f0f0) : hueColour);
    // Painting after the children is what keeps the strip visible on top of the buttons.
    for (int i = 0; i < (int) choices.size(); ++i)
        if (isCoveredByModulation (i))
        {
            const auto b = choices[(size_t) i]->getBounds();
            g.fillRect (b.getX(), b.getBottom() - 2, b.getWidth(), 2);
        }
}

void RadioButtonSelector::setHue (int newHue)
{
    HasHue::setHue (newHue);
    // Without the expected look-and-feel the hue number is stored but no colours change and no
    // button is told.
    auto* lf = LookAndFeelZandorix::from (*this);
    if (lf == nullptr)
        return;
    hueColour = lf->getHueShades (hue).bright;
    for (auto* b : choices)
    {
        b->setColour (ActionButton::textOnColourId, hueColour);
        b->setColour (0x20206205, hueColour);
        if (auto* h = dynamic_cast<HasHue*> (b))
            h->setHue (newHue);
    }
}

void RadioButtonSelector::resized()
{
    if (layoutMode == rowLayout)
        layOutRow();
    else if (layoutMode == columnLayout)
        layOutColumns();
}

// Buttons are packed from the right edge leftwards, so whatever width is left over ends up on the
// left. With an area 100 wide, buttons 40 wide and a gap of 4, two buttons land at x = 60 and x =
// 16, and 12 pixels remain.
void RadioButtonSelector::layOutRow()
{
    const auto size = getButtonBounds();
    const int bw = size.getWidth(), bh = size.getHeight();
    const int n = (int) choices.size(), g = gap;
    const int W = getWidth(), H = getHeight();

    juce::Rectangle<int> area (0, 0, W, H);
    if (titlePosition == titleHidden)
        title.setBounds (0, 0, 0, 0);
    else if (titlePosition == titleAbove)
    {
        const int blockW = (bw + g) * n, blockH = bh + 20;
        juce::Rectangle<int> block ((W - blockW) / 2, (H - blockH) / 2, blockW, blockH);
        title.setBounds (block.removeFromTop (juce::jmin (20, blockH)));
        area = block;
    }
    else if (titlePosition == titleAboveLeft)
    {
        // No gap is counted after the last button, so the title spans exactly the width of the
        // row.
        const int blockW = (bw + g) * n - g;
        const int titleH = juce::jmin (20, bh + 20);
        title.setBounds (0, 0, blockW, titleH);
        area = { 0, titleH, blockW, bh + 20 - titleH };
    }

    int r = area.getWidth();
    for (auto it = choices.rbegin(); it != choices.rend(); ++it)
    {
        // When space runs out the slice s shrinks but the button keeps its full width and is
        // centred on the slice, so it overhangs instead of being squeezed.
        const int s = juce::jmin (r, bw);
        (*it)->setBounds (area.getX() + r - s + (s - bw) / 2, area.getY() + (area.getHeight() - bh) / 2, bw, bh);
        r -= s;
        r -= juce::jmin (r, g);
    }

    // A title on the left can only be placed now, because its width is what the buttons did not
    // use.
    if (titlePosition == titleLeft)
        title.setBounds (area.getX(), area.getY(), r, area.getHeight());
}

void RadioButtonSelector::layOutColumns()
{
    const auto size = getButtonBounds();
    const int bw = size.getWidth(), bh = size.getHeight();
    const int n = (int) choices.size(), g = gap;
    const int W = getWidth(), H = getHeight();

    juce::Rectangle<int> area (0, 0, W, H);
    // An empty title takes no space here, whatever titlePosition says.
    if (title.getText().isNotEmpty())
    {
        if (titlePosition == titleAbove)
        {
            title.setBounds (0, 0, W, juce::jmin (H, 20));
            area = { 0, juce::jmin (H, 20), W, H - juce::jmin (H, 20) };
        }
        else if (titlePosition == titleLeft)
        {
            // 80 pixels of title plus one gap, limited to the full width.
            const int t = juce::jmin (W, g + 80);
            title.setBounds (0, 0, juce::jmin (t, 80), H);
            area = { t, 0, W - t, H };
        }
    }

    const int cols = juce::jmax (1, columns);
    // With fewer buttons than columns every button starts a column of its own.
    const int perColumn = juce::jmax (1, n / cols);
    if (n < 1)
        return;

    int x = area.getX(), remaining = area.getWidth();
    juce::Rectangle<int> cell;
    for (int i = 0; i < n; ++i)
    {
        if (i % perColumn == 0)
        {
            const int cw = juce::roundToInt ((float) W / (float) cols);
            // Limiting the slice to the remaining width stops columns from running past the area.
            const int take = juce::jmax (0, juce::jmin (remaining, cw));
            cell = { x, area.getY(), juce::jmax (0, take - g), area.getHeight() };
            x += take;
            remaining -= take;
        }
        else
        {
            // The gap goes above every button except the first in its column, and is cut to the
            // height left so that the cell never turns negative.
            const int step = juce::jmin (cell.getHeight(), g);
            cell.setTop (cell.getY() + step);
        }
        const int h = juce::jmin (cell.getHeight(), bh);
        choices[(size_t) i]->setBounds (cell.getX() + (cell.getWidth() - bw) / 2, cell.getY() + (h - bh) / 2, bw, bh);
        cell.setTop (cell.getY() + h);
    }
}
