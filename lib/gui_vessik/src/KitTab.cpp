/*
 * Shows the kit page: a name row with load, save, reload and clear buttons above four panels for
 * mixer, routing, poly setup and performance. KitName listens to the kit's name, writes edits back
 * to it and sends button commands to the interface object it asks the kit for. That object may be
 * null, so it is fetched and tested at each use. Slots are zero-based in the model, while the load
 * menu numbers them from one. KitTab itself only builds the panels and places them.
 */
#include "gui_vessik/KitTab.h"

#include "gui_machine/MenuRunner.h"
#include "gui_vessik/MixerPanel.h"
#include "gui_vessik/PerformancePanel.h"
#include "gui_vessik/PolyConfig.h"
#include "gui_vessik/VoiceRouting.h"
#include "plugin_base/Vessik/VessikAudioProcessor.h"
#include "vessik_model/Kit.h"
#include "vessik_model/VessikInterface.h"
#include "vessik_model/VessikParameterIds.h"

namespace Vessik
{
namespace
{
constexpr int numSlots = VessikInterface::numKitSlots;
constexpr int slotsPerMenu = 16;
const char* const freeSlotName = "--";

/** Takes a band of `size` off the left of `row` (less when less remains). */
juce::Rectangle<int> takeLeft (juce::Rectangle<int>& row, int size) { return row.removeFromLeft (juce::jlimit (0, row.getWidth(), size)); }
} // namespace

KitName::KitName (VessikAudioProcessor& p)
    : MachineDataObject::Listener<juce::String, Kit> (&p, &p.getVessikInterface().getKit(), { Kit_Name }),
      processor (p),
      kit (p.getVessikInterface().getKit())
{
    // Fills the editor before the listener is attached, and without notification, so showing the
    // stored name is not taken for an edit.
    juce::String name;
    if (kit.getStringValue (Kit_Name, name))
        nameEditor.setText (name, juce::dontSendNotification);
    nameEditor.setTooltip ("Enter the name of your kit. ENTER to save. ESCAPE to cancel.");
    if (nameEditor.getBorderSize() != juce::BorderSize<int> (4))
    {
        nameEditor.setBorderSize (juce::BorderSize<int> (4));
        nameEditor.repaint();
    }
    nameEditor.addListener (this);
    addAndMakeVisible (nameEditor);

    caption.setFont (juce::Font ("Grotesk Text 65", 22.0f, juce::Font::plain).withPointHeight (10.0f));
    caption.setColour (SmallLabel::textColourId, juce::Colour (0xff7c7c7c));
    addAndMakeVisible (caption);

    for (auto* b : { &reloadButton, &saveButton, &clearButton, &loadButton, &saveToEmptyButton })
    {
        b->addListener (this);
        addAndMakeVisible (*b);
    }
}

KitName::~KitName()
{
    nameEditor.removeListener (this);
    for (auto* b : { &reloadButton, &saveButton, &clearButton, &loadButton, &saveToEmptyButton })
        b->removeListener (this);
}

void KitName::onDataChanged (Kit*, const juce::Identifier& id, juce::String value)
{
    // Set without notification; otherwise labelTextChanged would write the name straight back to
    // the kit it came from.
    if (id == Kit_Name)
        nameEditor.setText (value, juce::dontSendNotification);
}

void KitName::labelTextChanged (juce::Label* label)
{
    if (label == &nameEditor)
        setValue (Kit_Name, nameEditor.getText());
}

void KitName::buttonClicked (juce::Button* b)
{
    auto* model = kit.getInterface();
    // Loading comes before the null test because showLoadMenu makes its own: without a model the
    // menu still opens, listing empty slots, and a choice has no effect.
    if (b == &loadButton)
        showLoadMenu();
    else if (model == nullptr)
        return;
    else if (b == &reloadButton)
        model->reloadKit();
    else if (b == &saveButton)
    {
        model->saveKit();
        // Requested after the save so that the refreshed listing can include the name just stored.
        model->updateKitNameListingAsync();
    }
    else if (b == &clearButton)
        model->clearKit();
    else if (b == &saveToEmptyButton)
        saveToEmptySlot();
}

int KitName::firstFreeSlot (const juce::StringArray& names)
{
    // Returns the lowest slot whose name is empty or "--", or -1 when none is free. StringArray
    // yields an empty string for an index past its end, so a slot missing from a short list counts
    // as free.
    for (int i = 0; i < numSlots; ++i)
        if (names[i].isEmpty() || names[i] == freeSlotName)
            return i;
    return -1;
}

juce::StringArray KitName::listedNames() const
{
    juce::StringArray names;
    if (auto* model = kit.getInterface())
        names = model->getKitNames();
    // Pads the list to numSlots, so callers can index each slot even when there is no model or its
    // listing is short.
    while (names.size() < numSlots)
        names.add ({});
    return names;
}

void KitName::saveToEmptySlot()
{
    auto* model = kit.getInterface();
    const int slot = firstFreeSlot (listedNames());
    // The model test matters here: without a model the padded list is all empty, and firstFreeSlot
    // would answer 0 as if that slot could be used.
    if (model == nullptr || slot < 0)
        return;
    model->saveKitToSlot (slot);
    model->updateKitNameListingAsync();
}

juce::PopupMenu KitName::buildLoadMenu() const
{
    const auto names = listedNames();
    auto* model = kit.getInterface();
    const int active = model != nullptr ? model->getActiveKitIndex() : -1;
    // An index the instrument cannot hold ticks nothing.
    const bool activeValid = active >= 0 && active < numSlots;

    juce::PopupMenu top;
    // Each submenu covers 16 slots, so numSlots has to be a multiple of 16 for the last ones to be
    // listed. Block 2 holds indices 32 to 47 under the title "33 - 48"; active index 37 ticks item
    // 38 there, and 37 / 16 = 2 ticks the submenu as well.
    for (int block = 0; block < numSlots / slotsPerMenu; ++block)
    {
        juce::PopupMenu sub;
        // Item ids are i + 1 because JUCE menus use 0 for "nothing chosen"; showLoadMenu subtracts
        // the one again.
        for (int i = block * slotsPerMenu; i < (block + 1) * slotsPerMenu; ++i)
            sub.addItem (i + 1, names[i].isEmpty() ? juce::String ("empty") : names[i], true, activeValid && i == active);
        const auto title = juce::String (block * slotsPerMenu + 1) + " - " + juce::String ((block + 1) * slotsPerMenu);
        top.addSubMenu (title, sub, true, nullptr, activeValid && active / slotsPerMenu == block);
    }
    return top;
}

void KitName::showLoadMenu()
{
    auto menu = buildLoadMenu();
    // The button is shown as pressed while the menu runs. Neither toggle notifies, so they do not
    // act as clicks.
    loadButton.setToggleState (true, juce::dontSendNotification);
    const auto options = juce::PopupMenu::Options()
                             .withTargetScreenArea (loadButton.getScreenBounds())
                             .withMinimumWidth (loadButton.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (28);
    const int result = runMenu (menu, options);
    loadButton.setToggleState (false, juce::dontSendNotification);
    // A dismissed menu gives 0 and loads nothing; result 38 loads slot 37.
    if (result > 0 && result <= numSlots)
        if (auto* model = kit.getInterface())
            model->loadKit (result - 1);
}

void KitName::resized()
{
    // Centres a 28 pixel row: at the height of 64 that KitTab assigns, rowY is 8 + 20 / 2 = 18,
    // leaving 18 above and below.
    const int rowY = 8 + (getHeight() - 16 - 28) / 2;
    juce::Rectangle<int> row (8, rowY, juce::jmax (0, getWidth() - 16), 28);
    caption.setBounds (takeLeft (row, 26));
    nameEditor.setBounds (takeLeft (row, 200));
    takeLeft (row, 8);
    // Cuts 80 pixels per button and draws 76 of them. The full row needs 26 + 200 + 8 + 5 * 80 =
    // 634 pixels; when there is less, the rightmost buttons shrink first, down to zero width.
    for (auto* b : { &loadButton, &saveButton, &reloadButton, &clearButton, &saveToEmptyButton })
    {
        auto slot = takeLeft (row, 80);
        b->setBounds (slot.reduced (2, 0));
    }
}

//==============================================================================
KitTab::KitTab (VessikAudioProcessor& p) : kitName (p), kit (p.getVessikInterface().getKit())
{
    addAndMakeVisible (kitName);
    auto polyPage = std::make_unique<PolyConfig> (p, kit);
    auto routingPage = std::make_unique<VoiceRouting> (p);
    auto mixerPage = std::make_unique<MixerPanel> (p);
    auto performancePage = std::make_unique<PerformancePanel> (p);

    // Moves a page into its section and returns a plain pointer to it. The pointer is taken before
    // release() empties the unique_ptr, and it does not own the page, so it must not be deleted or
    // used once the page is gone.
    auto setUp = [this] (Zandorix::StaticPanel& section, auto page, int hue, const char* title)
    {
        page->setHue (hue);
        auto* raw = page.get();
        section.setContentComponent (page.release());
        section.setTitle (title);
        addAndMakeVisible (section);
        return raw;
    };
    poly = setUp (polySection, std::move (polyPage), 10, "POLY CONFIG");
    mixer = setUp (mixerSection, std::move (mixerPage), 10, "LEVEL MIXER");
    routing = setUp (routingSection, std::move (routingPage), 10, "VOICE ROUTING");
    performance = setUp (performanceSection, std::move (performancePage), 12, "PERFORMANCE");
}

KitTab::~KitTab() = default;

void KitTab::paint (juce::Graphics& g) { g.fillAll (findColour (Zandorix::StaticPanel::backgroundColourId)); }

void KitTab::resized()
{
    const int W = getWidth(), H = getHeight();
    // Clamps sizes only, so a small tab gives empty boxes at their usual positions.
    auto box = [] (int x, int y, int w, int h) { return juce::Rectangle<int> (x, y, juce::jmax (0, w), juce::jmax (0, h)); };
    kitName.setBounds (box (6, 12, W - 12, 64));
    // The left columns have fixed maximum widths and the performance panel takes what remains. At
    // 1000 x 700 the mixer ends at x 338, poly spans 346 to 658 and performance 666 to 994.
    // Routing starts 8 below a full-height mixer, at 404, and ends at 688 like the taller columns.
    mixerSection.setBounds (box (6, 84, juce::jmin (332, W - 12), juce::jmin (312, H - 96)));
    routingSection.setBounds (box (6, 404, juce::jmin (332, W - 12), H - 416));
    polySection.setBounds (box (346, 84, juce::jmin (312, W - 352), H - 96));
    performanceSection.setBounds (box (666, 84, W - 672, H - 96));
}
} // namespace Vessik
