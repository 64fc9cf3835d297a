/*
 * Shows a parameter's four-bit layer mask and lets the user pick another from a pop-up of
 * two-by-two grids. optionsFor lists the masks a track may use, rebuildMenu wraps them in
 * LayerOption items, and clicked runs the menu and stores the choice. Stored values return through
 * onDataChanged to the face. setParameterId has to name the parameter before either direction
 * works.
 */
#include "gui_faltrum/LayerCombo.h"

#include <algorithm>

#include "gui_machine/HouseFonts.h"
#include "gui_machine/MenuRunner.h"
#include "plugin_base/Faltrum/FaltrumAudioProcessor.h"

namespace Faltrum
{

// True lets the menu trigger the item on a click, so the class needs no mouse code.
LayerOption::LayerOption (int m) : juce::PopupMenu::CustomComponent (true), mask ((juce::uint8) m) {}

void LayerOption::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 32;
    idealHeight = 32;
}

// Bit 0 of the cell number picks the right column and bit 1 the lower row. In a 32 by 32 item s is
// 28 and k is 14, so cell 0 starts at (3, 3), cell 3 at (17, 17), and both are 12 pixels square.
juce::Rectangle<int> LayerOption::cellBounds (int bit, int width, int height)
{
    const int w = juce::jmax (width - 4, 0), h = juce::jmax (height - 4, 0);
    const int s = juce::jmin (w, h);
    const int x0 = (w - s) / 2 + 2, y0 = (h - s) / 2 + 2, k = s / 2;
    const bool right = (bit & 1) != 0, bottom = (bit & 2) != 0;
    const int x = x0 + (right ? k : 0) + 1, y = y0 + (bottom ? k : 0) + 1;
    // The right and lower cells take the odd pixel: s of 27 splits into 13 and 14, less the 2
    // pixel gap.
    const int cw = (right ? s - k : k) - 2, ch = (bottom ? s - k : k) - 2;
    return { x, y, juce::jmax (0, cw), juce::jmax (0, ch) };
}

void LayerOption::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colour (0xff646464));
    g.setColour (juce::Colour (cellColour));
    for (int bit = 0; bit < 4; ++bit)
    {
        const auto cell = cellBounds (bit, getWidth(), getHeight());
        if ((mask & (1 << bit)) != 0)
            g.fillRect (cell);
        else
            g.drawRect (cell, 1);
    }
}

//==============================================================================
std::vector<int> LayerCombo::optionsFor (int track)
{
    // Masks with the track's own bit are left out, which leaves eight. Track 0 gets 0, 2, 4, 8, 6,
    // 10, 12, 14.
    const int own = 1 << juce::jlimit (0, 3, track);
    std::vector<int> masks;
    for (int m = 0; m < 16; ++m)
        if ((m & own) == 0)
            masks.push_back (m);
    // Fewest layers first; the stable sort keeps masks with equal counts in numeric order.
    std::stable_sort (masks.begin(), masks.end(),
                      [] (int a, int b)
                      { return juce::countNumberOfBits ((juce::uint32) a) < juce::countNumberOfBits ((juce::uint32) b); });
    return masks;
}

LayerCombo::LayerCombo (FaltrumAudioProcessor& p)
    : juce::Button ("Layer ComboBox"), MachineDataObject::Listener<int, Kit> (&p, &p.getKit(), {})
{
    setName ("Layer ComboBox");
    for (int t = 0; t < 4; ++t)
        options[(std::size_t) t] = optionsFor (t);
    rebuildMenu();
    addAndMakeVisible (face);
    face.setInterceptsMouseClicks (false, false);
    setOpaque (true);
}

LayerCombo::~LayerCombo() = default;

void LayerCombo::setParameterId (const juce::Identifier& id)
{
    {
        // Held just for the string that getParameterId reads, and released before the listener's
        // ids change.
        const juce::ScopedLock l (idLock);
        parameterId = id.toString();
    }
    clearIds();
    addIds ({ id });
}

juce::Identifier LayerCombo::getParameterId() const
{
    const juce::ScopedLock l (idLock);
    // An Identifier can't be built from empty text, so an unset id is returned as a null one.
    return parameterId.isEmpty() ? juce::Identifier() : juce::Identifier (parameterId);
}

void LayerCombo::setLayerMask (int mask)
{
    face.setMask (mask);
    face.repaint();
    repaint();
}

void LayerCombo::onDataChanged (Kit*, const juce::Identifier& id, int value)
{
    if (id.isNull() || id != getParameterId())
        return;
    setLayerMask (value);
}

void LayerCombo::rebuildMenu()
{
    menu.clear();
    // Item ids are the mask plus one, because a result of 0 means the menu was dismissed and mask
    // 0 must stay selectable.
    for (const int m : options[(std::size_t) juce::jlimit (0, 3, track)])
        menu.addCustomItem (m + 1, std::make_unique<LayerOption> (m), nullptr, juce::String (m));
}

void LayerCombo::clicked()
{
    const auto opts = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());
    // Rebuilt at each click, so the items fit the track set at that moment.
    rebuildMenu();
    menuOpen = true;
    repaint();
    // The combo can be deleted while the menu runs, so no member may be touched until this pointer
    // has been checked.
    juce::Component::SafePointer<LayerCombo> alive (this);
    const int result = runMenu (menu, opts);
    if (alive == nullptr)
        return; // deleted while the menu ran
    menuOpen = false;
    if (result > 0)
    {
        face.setMask (result - 1);
        face.repaint();
        setValue (getParameterId(), result - 1);
    }
    repaint();
}

void LayerCombo::paintButton (juce::Graphics& g, bool, bool)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (findColour (juce::ComboBox::outlineColourId));
    g.drawRect (getLocalBounds(), 1);
    auto arrow = findColour (juce::ComboBox::arrowColourId);
    if (!isEnabled())
        arrow = arrow.withMultipliedAlpha (0.3f);
    g.setColour (arrow);
    g.setFont (getFontAwesome (12.0f));
    const int w = juce::jmin (getWidth(), 26);
    g.drawText (juce::String::charToString ((juce::juce_wchar) (menuOpen ? 0xf106 : 0xf107)), getWidth() - w, 0, w, getHeight(),
                juce::Justification::centred, false);
}

// The 16 pixels at the right stay free of the face for the arrow.
void LayerCombo::resized() { face.setBounds (0, 0, juce::jmax (getWidth() - 16, 0), getHeight()); }

} // namespace Faltrum
