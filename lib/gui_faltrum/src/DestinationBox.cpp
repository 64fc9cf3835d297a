/*
 * Lets the user pick a modulation destination for a sound from a popup menu and shows the choice
 * on a button. A press opens the menu asynchronously, the current mode decides which groups it
 * offers, and the result is written back as a parameter value. Changes in the sound come in
 * through onDataChanged, which refreshes the button text. The destination number sits above the
 * low eight bits of the stored value, and menu item ids are that number plus one, because a JUCE
 * popup menu returns 0 when it is dismissed.
 */
#include "gui_faltrum/DestinationBox.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_machine/MenuRunner.h"

namespace Faltrum
{
//==============================================================================
DestinationBox::ItalicComponent::ItalicComponent (bool isSelected) : juce::PopupMenu::CustomComponent (true), selected (isSelected) {}

void DestinationBox::ItalicComponent::getIdealSize (int& width, int& height)
{
    // A small width is enough here, since showMenu asks for a menu at least as wide as the button.
    width = 20;
    height = 21;
}

juce::Colour DestinationBox::ItalicComponent::textColour() const { return juce::Colour (selected ? 0xfff0f0f0u : 0xffa0a0a0u); }

void DestinationBox::ItalicComponent::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colour (0xff646464));
    g.setColour (textColour());
    const juce::Font font (selected ? "Grotesk Text 75" : "Grotesk Text 56", 20.0f, juce::Font::plain);
    g.setFont (font.withPointHeight (10.0f));
    g.drawText ("None", getLocalBounds().reduced (4, 0), juce::Justification::centredLeft, true);
}

//==============================================================================
DestinationBox::DestinationBox (MachineDataUpdateTimer::Provider* processor, MachineDataObject& soundToEdit,
                                const juce::Identifier& destinationId)
    : MachineDataObject::Listener<int, MachineDataObject> (processor, &soundToEdit, {}), sound (soundToEdit)
{
    addAndMakeVisible (button);
    // Clicks fall through the button to this box, so mouseDown alone decides whether the menu
    // opens.
    button.setInterceptsMouseClicks (false, false);
    {
        const std::lock_guard<std::mutex> l (destinationLock);
        destination = destinationId;
    }
    addIds ({ destinationId });
}

DestinationBox::~DestinationBox() = default;

void DestinationBox::setParameterId (const juce::Identifier& id)
{
    // Held for the whole swap, so that ids, cachedValues and dirty keep one matching slot per
    // parameter. The nested order is listenerMutex first, then destinationLock; taking them the
    // other way round elsewhere could deadlock.
    const std::lock_guard<std::mutex> lock (listenerMutex);
    ids.clear();
    cachedValues.clear();
    dirty.clear();
    {
        const std::lock_guard<std::mutex> l (destinationLock);
        destination = id;
    }
    ids.push_back (id);
    cachedValues.push_back (0);
    // The cached 0 above is a placeholder, so the slot starts out dirty.
    dirty.push_back (true);
}

juce::Identifier DestinationBox::getParameterId() const
{
    const std::lock_guard<std::mutex> l (destinationLock);
    return destination;
}

const std::vector<juce::Identifier>& DestinationBox::getGroupIds (std::uint32_t bit) { return getPageIds (bit); }

juce::String DestinationBox::getGroupName (std::uint32_t bit)
{
    switch (bit)
    {
        case fmGroup: return "Fm";
        case filterGroup: return "Filter";
        case ampGroup: return "Amp";
        case lfoGroup: return "Lfos";
        case noneGroup: return {};
        default: return "Error";
    }
}

std::vector<std::uint32_t> DestinationBox::groupsOfMode (int mode)
{
    if (mode == 0)
        return { fmGroup, filterGroup, ampGroup };
    if (mode == 1)
        return { fmGroup, filterGroup, ampGroup, lfoGroup };
    // An unknown mode gives no groups, which leaves the None row as the whole menu.
    return {};
}

void DestinationBox::onDataChanged (MachineDataObject*, const juce::Identifier&, int value)
{
    // Dropping the low byte gives the destination: 3072 >> 8 is 12. A number without a parameter
    // leaves the old text standing.
    const auto id = sound.findIdByModulationDestination (value >> 8);
    if (id.isValid())
        button.setButtonText (sound.getDisplayName (id));
}

void DestinationBox::resized() { button.setBounds (getLocalBounds()); }

void DestinationBox::mouseDown (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (300);
    if (!isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled()) || e.mods.isPopupMenu() ||
        e.eventComponent != this || menuActive)
        return;
    // Set before the callback is queued, so a second press in the meantime cannot queue another
    // menu.
    menuActive = true;
    button.setOpen (true);
    juce::Component::SafePointer<DestinationBox> safe (this);
    // The menu runs after this mouse handler has returned. The safe pointer covers the box being
    // deleted before the message is delivered.
    juce::MessageManager::callAsync (
        [safe]
        {
            if (safe != nullptr)
                safe->showMenu();
        });
}

bool DestinationBox::addGroup (juce::PopupMenu& menu, std::uint32_t bit, int current)
{
    juce::PopupMenu sub;
    bool anyTicked = false;
    for (const auto& id : getGroupIds (bit))
    {
        int m = -1;
        if (!sound.getModulationDestination (id, m))
            continue;
        const bool ticked = m == current;
        anyTicked = anyTicked || ticked;
        // Destination 0 becomes item 1, which keeps it apart from the 0 of a dismissed menu.
        sub.addItem (m + 1, sound.getDisplayName (id), true, ticked);
    }
    menu.addSubMenu (getGroupName (bit), sub, true, juce::Image(), anyTicked);
    return anyTicked;
}

juce::PopupMenu DestinationBox::buildMenu()
{
    int none = 0;
    sound.getModulationDestination (sound.getNoneId(), none);
    int value = 0;
    // A failed lookup counts as destination 0.
    const int current = sound.getValue (getParameterId(), value) ? value >> 8 : 0;

    juce::PopupMenu menu;
    menu.addCustomItem (none + 1, std::make_unique<ItalicComponent> (current == none), nullptr);
    for (auto bit : groupsOfMode (groupMode))
        addGroup (menu, bit, current);
    return menu;
}

void DestinationBox::showMenu()
{
    int none = 0;
    sound.getModulationDestination (sound.getNoneId(), none);
    int value = 0;
    const int current = sound.getValue (getParameterId(), value) ? value >> 8 : 0;

    auto menu = buildMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&button)
                             .withItemThatMustBeVisible (current + 1)
                             .withMinimumWidth (button.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (button.getHeight());
    repaint();
    juce::Component::SafePointer<DestinationBox> safe (this);
    const int result = runMenu (menu, options);
    // The box may have been deleted while the menu was open, so no member may be touched before
    // this check.
    if (safe == nullptr)
        return;
    if (menuActive)
    {
        menuActive = false;
        button.setOpen (false);
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
    applyResult (result, none);
}

void DestinationBox::applyResult (int result, int none)
{
    if (result == 0)
        return;
    const auto target = getParameterId();
    // Undoes the offset of the item ids: result 13 means destination 12, which is stored as 12 <<
    // 8 = 3072. None is handled first, as it needs no lookup of a parameter.
    if (result - 1 == none)
    {
        setValue (target, none << 8);
        return;
    }
    const auto id = sound.findIdByModulationDestination (result - 1);
    if (id.isNull())
        return;
    button.setButtonText (sound.getDisplayName (id));
    setValue (target, (result - 1) << 8);
}
} // namespace Faltrum
