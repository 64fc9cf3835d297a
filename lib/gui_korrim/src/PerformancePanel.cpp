/*
 * Shows twelve performance macros as pads with a slider and an edit button, beside a table of the
 * entries that make up the macros. Slider moves are written to the kit as parameters, and kit
 * changes come back and move the sliders silently. The edit buttons act as a group with at most
 * one left on after a click; that choice filters the table and decides which macro receives a new
 * empty entry. Changes to the setup itself are made in the kit and then transmitted.
 */
#include "gui_korrim/PerformancePanel.h"

#include "gui_korrim/ModulationPopupMenu.h"
#include "gui_korrim/VoiceIds.h"
#include "korrim_model/Kit.h"
#include "plugin_base/Korrim/KorrimAudioProcessor.h"

namespace Korrim
{
PerformancePanel::PerformanceButton::PerformanceSlider::PerformanceSlider()
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
    // An interval of 0 makes the slider continuous, so fractions of a step reach
    // sliderValueChanged() and survive in the low byte of the parameter.
    setRange (0.0, 127.0, 0.0);
    setTooltip ("Change to edit the performance value.");
}

void PerformancePanel::PerformanceButton::PerformanceSlider::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The test on the maximum avoids a division by zero.
    const double f = getMaximum() > 0.0 ? getValue() / getMaximum() : 0.0;
    g.setColour (juce::Colour (0xff787878));
    g.fillRect ((w - 4) / 2, 0, 4, h);
    // The 8 pixel thumb travels over h - 8 and sits at the top for the maximum: with h = 108 and
    // half the range, y is 100 - 50 = 50.
    const int y = (h - 8) - static_cast<int> ((h - 8) * f);
    const int x = (w - 8) / 2;
    g.setColour (juce::Colour (0xff1f1f1f));
    // The dark square reaches 2 pixels past the thumb on each side, which separates it from the
    // track of the same grey.
    g.fillRect (x - 2, y - 2, 12, 12);
    g.setColour (juce::Colour (0xff787878));
    g.fillRect (x, y, 8, 8);
}

PerformancePanel::PerformanceButton::PerformanceButton (KorrimAudioProcessor& processor)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &processor.getKorrimInterface().getKit(), {})
{
    slider.addListener (this);
    addAndMakeVisible (slider);
    setRepaintsOnMouseActivity (false);
    setOpaque (true);
}

PerformancePanel::PerformanceButton::~PerformanceButton() { slider.removeListener (this); }

void PerformancePanel::PerformanceButton::setParameterId (const juce::Identifier& id)
{
    // Stored before registering, so a change that arrives for this id already matches in
    // onDataChanged().
    parameterId = id;
    addIds ({ id });
}

void PerformancePanel::PerformanceButton::sliderValueChanged (juce::Slider*)
{
    // A pad without an id writes nothing. Otherwise the fraction is kept: 100.5 becomes 25728.
    if (parameterId.isValid())
        setValue (parameterId, static_cast<int> (slider.getValue() * 256.0));
}

void PerformancePanel::PerformanceButton::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    // The shift drops the low byte, so 25728 sets the slider to 100. Without the silent flag this
    // would write 25600 back and lose the fraction in the kit.
    if (id == parameterId)
        slider.setValue (juce::jlimit (0, 127, value >> 8), juce::dontSendNotification);
}

void PerformancePanel::PerformanceButton::paint (juce::Graphics& g)
{
    g.fillAll (findColour (0x23a9338));
    g.setColour (juce::Colour (0xff656565));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (2.0f), 4.0f, 2.0f);
}

void PerformancePanel::PerformanceButton::resized()
{
    slider.setBounds (8, 8, juce::jmax (0, juce::jmin (getWidth(), 20)), juce::jmax (0, getHeight() - 16));
}

PerformancePanel::PerformancePanel (KorrimAudioProcessor& processor)
    : MachineDataObject::Listener<int, MachineDataObject> (&processor, &processor.getKorrimInterface().getKit(), {}),
      kit (&processor.getKorrimInterface().getKit())
{
    table = std::make_unique<PerformanceTable> (processor);
    addAndMakeVisible (*table);
    clearAllButton = std::make_unique<ActionButton> ("Clear All", "Click here to clear all Performance macros.");
    addEmptyButton = std::make_unique<ActionButton> ("Add Empty", "Click here to add an assignable Performance parameter.");
    for (auto* b : { clearAllButton.get(), addEmptyButton.get() })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    std::vector<juce::Identifier> ids;
    for (int i = 0; i < 12; ++i)
    {
        auto& pad = performanceButtons[static_cast<size_t> (i)];
        pad = std::make_unique<PerformanceButton> (processor);
        addAndMakeVisible (*pad);
        pad->setTooltip ("Sets Performance macro depth.");
        pad->slider.referToValue (processor.getPreferences().getSliderMouseWheelValue());
        pad->setParameterId (getPerformanceValueId (i));
        ids.push_back (getPerformanceValueId (i));

        // Added after its pad, the edit button lies in front of it and receives the clicks in the
        // corner they share.
        auto& edit = editButtons[static_cast<size_t> (i)];
        edit = std::make_unique<EditButton> (i + 1);
        edit->setOpaque (false);
        edit->setTooltip ("Click to edit the parameters this Performance macro is composed of.");
        addAndMakeVisible (*edit);
        edit->addListener (this);
    }
    // The panel registers for the same ids as the pads. Both handlers set the slider to the same
    // limited value, so the order in which they run does not matter.
    addIds (ids);
    // No macro is picked yet, so there is nothing to add an entry to; updateAddEmpty() enables the
    // button later.
    addEmptyButton->setEnabled (false);
    kit->performanceSetup.addChangeListener (this);
}

// The setup belongs to the kit rather than to this panel, so the registration has to be withdrawn
// here.
PerformancePanel::~PerformancePanel() { kit->performanceSetup.removeChangeListener (this); }

void PerformancePanel::resized()
{
    auto inner = getLocalBounds().reduced (8);
    // Space is cut from the right edge inwards, so the order of the cuts sets the layout: Add
    // Empty takes the outer 80 pixels and Clear All the next 80.
    auto right = inner.removeFromRight (juce::jmin (302, inner.getWidth()));
    auto strip = right.removeFromBottom (juce::jmin (24, right.getHeight()));
    addEmptyButton->setBounds (strip.removeFromRight (juce::jmin (80, strip.getWidth())).reduced (2));
    clearAllButton->setBounds (strip.removeFromRight (juce::jmin (80, strip.getWidth())).reduced (2));
    table->setBounds (right);

    const juce::Rectangle<int> area (6, 5, juce::jmax (0, inner.getWidth() + 6), juce::jmax (0, inner.getHeight() + 6));
    const int cellW = area.getWidth() / 4, cellH = area.getHeight() / 3;
    for (int i = 0; i < 12; ++i)
    {
        const int column = i % 4, row = i / 4;
        // Rows count up from the bottom: pad 0 is bottom left, pad 4 starts the middle row and pad
        // 11 is top right.
        const juce::Rectangle<int> cell (area.getX() + column * cellW, area.getBottom() - (row + 1) * cellH, cellW, cellH);
        const auto bounds = cell.reduced (2);
        performanceButtons[static_cast<size_t> (i)]->setBounds (bounds);
        const int side = juce::jmin (28, bounds.getWidth(), bounds.getHeight());
        editButtons[static_cast<size_t> (i)]->setBounds (bounds.getRight() - side, bounds.getY(), side, side);
    }
}

void PerformancePanel::updateAddEmpty()
{
    // The last toggled button wins, which agrees with the downward search in buttonClicked().
    int edited = -1;
    for (int i = 0; i < 12; ++i)
        if (editButtons[static_cast<size_t> (i)]->getToggleState())
            edited = i;
    // The instrument keeps 48 entries: a further empty one is refused rather than lost.
    const bool room = edited >= 0 && (kit->performanceSetup.findEntry (edited, 0, 0).has_value() ||
                                      static_cast<int> (kit->performanceSetup.getEntries().size()) < ModulationPopupMenu::maxEntries);
    addEmptyButton->setEnabled (room);
}

void PerformancePanel::sourceUpdated (SafeChangeBroadcaster&) { updateAddEmpty(); }

void PerformancePanel::buttonClicked (juce::Button* button)
{
    if (button == clearAllButton.get())
    {
        kit->performanceSetup.clear();
        kit->transmitPerformanceSetup();
        return;
    }
    if (button == addEmptyButton.get())
    {
        // Room is checked again at the click, so the decision rests on the current number of
        // entries and not on an earlier button state.
        updateAddEmpty();
        if (!addEmptyButton->isEnabled())
            return;
        for (int i = 11; i >= 0; --i)
            if (editButtons[static_cast<size_t> (i)]->getToggleState())
            {
                // The zeros make this the empty entry that findEntry (edited, 0, 0) looks for in
                // updateAddEmpty().
                kit->performanceSetup.addEntry ({ i, 0, 0, 0 });
                kit->transmitPerformanceSetup();
                return;
            }
        return;
    }
    for (int i = 0; i < 12; ++i)
        if (button == editButtons[static_cast<size_t> (i)].get())
        {
            // Clicking the active button can switch it off, which leaves no macro chosen; a plain
            // radio group would not allow that.
            const bool on = button->getToggleState();
            for (auto& b : editButtons)
                if (b.get() != button)
                    b->setToggleState (false, juce::dontSendNotification);
            // The filter is set before the table is refreshed, so the rebuilt entries use it; -1
            // stands for no macro chosen.
            table->filter = on ? i : -1;
            table->refreshEntries();
            table->updateContent();
            updateAddEmpty();
            return;
        }
}

void PerformancePanel::onDataChanged (MachineDataObject*, const juce::Identifier& id, int value)
{
    for (int i = 0; i < 12; ++i)
        if (id == getPerformanceValueId (i))
            performanceButtons[static_cast<size_t> (i)]->slider.setValue (juce::jlimit (0, 127, value >> 8), juce::dontSendNotification);
}
} // namespace Korrim
