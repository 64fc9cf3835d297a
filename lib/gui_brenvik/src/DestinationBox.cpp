/*
 * Lets the user pick a modulation destination for one parameter of a sound, from a popup menu with
 * a "None" row and grouped submenus. The parameter stores the destination number in its high byte,
 * and menu ids are that number plus one. A click marks the menu as open and posts showMenu, which
 * builds the menu, runs it and hands the chosen id to applyResult to store. Changes from the model
 * come back through onDataChanged, which renames the button.
 */
#include "gui_brenvik/DestinationBox.h"

#include "brenvik_storage/BrenvikParameterIds.h"
#include "gui_machine/MenuRunner.h"

namespace Brenvik
{
// Passing true makes the menu treat a click on this row as choosing the item, so the component
// needs no mouse code.
DestinationBox::ItalicComponent::ItalicComponent (bool isCurrent) : juce::PopupMenu::CustomComponent (true), current (isCurrent) {}

void DestinationBox::ItalicComponent::getIdealSize (int& width, int& height)
{
    width = 20;
    height = 21;
}

juce::Colour DestinationBox::ItalicComponent::textColour() const { return juce::Colour (current ? 0xfff0f0f0u : 0xffa0a0a0u); }

juce::String DestinationBox::ItalicComponent::fontName() const { return current ? "Grotesk Text 75" : "Grotesk Text 56"; }

void DestinationBox::ItalicComponent::paint (juce::Graphics& g)
{
    if (isItemHighlighted())
        g.fillAll (juce::Colour (0xff646464));
    g.setColour (textColour());
    g.setFont (juce::Font (fontName(), 10.0f, juce::Font::plain).withPointHeight (10.0f));
    g.drawText ("None", juce::Rectangle<int> (4, 0, juce::jmax (0, getWidth() - 8), getHeight()), juce::Justification::centredLeft, true);
}

//==============================================================================
DestinationBox::DestinationBox (MachineDataUpdateTimer::Provider* processor, MachineDataObject& soundToEdit,
                                const juce::Identifier& destinationId)
    : MachineDataObject::Listener<int, MachineDataObject> (processor, &soundToEdit, {}), sound (soundToEdit)
{
    hue = 9;
    addAndMakeVisible (button);
    // The button lets clicks fall through to this component; mouseDown relies on that when it
    // checks that eventComponent is this.
    button.setInterceptsMouseClicks (false, false);
    setParameterId (destinationId);
}

DestinationBox::~DestinationBox() = default;

void DestinationBox::setParameterId (const juce::Identifier& id)
{
    // Old ids go first so that the box follows a single parameter. An invalid id leaves it
    // following none.
    clearIds();
    destination = id;
    if (id.isValid())
        addIds ({ id });
}

const std::vector<DestinationBox::Group>& DestinationBox::groupsOf (int set)
{
    static const std::vector<Group> sound {
        { "Sample",
          { Sound_SampleTune, Sound_SamplePlayMode, Sound_SampleBitReduction, Sound_SampleSlot, Sound_SampleStart, Sound_SampleLength,
            Sound_SampleLoopPos, Sound_SampleLevel } },
        { "Filter",
          { Sound_FilterEnvDepth, Sound_FilterAttack, Sound_FilterDecay, Sound_FilterSustain, Sound_FilterType, Sound_FilterRelease,
            Sound_FilterFrequency, Sound_FilterResonance } },
        { "Amp",
          { Sound_AmpAttack, Sound_AmpHold, Sound_AmpDecay, Sound_AmpOverdrive, Sound_AmpVolume, Sound_AmpPan, Sound_AmpDelaySend,
            Sound_AmpReverbSend } },
    };
    static const std::vector<Group> none;
    // Both lists are static, so the returned reference stays valid. A set other than 0 gives an
    // empty list and so no submenus.
    return set == 0 ? sound : none;
}

int DestinationBox::noneDestination() const
{
    int n = -1;
    if (!sound.getModulationDestination (sound.getNoneId(), n))
        return -1;
    return n;
}

int DestinationBox::currentDestination() const
{
    int v = 0;
    // The destination is the high byte: a stored 1298 (5 * 256 + 18) gives 5. A failed read gives
    // 0, the same answer as destination 0.
    return sound.getValue (destination, v) ? v >> 8 : 0;
}

juce::Identifier DestinationBox::findDestination (int d) const
{
    // The lookup answers the none identifier when nothing matches: only an exact match counts.
    const auto id = sound.findIdByModulationDestination (d);
    int m = -1;
    if (id.isNull() || !sound.getModulationDestination (id, m) || m != d)
        return {};
    return id;
}

void DestinationBox::onDataChanged (MachineDataObject*, const juce::Identifier&, int value)
{
    const auto id = findDestination (value >> 8);
    // A number that matches no parameter leaves the previous text on the button.
    if (id.isValid())
        button.setButtonText (sound.getDisplayName (id));
}

void DestinationBox::resized() { button.setBounds (getLocalBounds()); }

void DestinationBox::mouseDown (const juce::MouseEvent& e)
{
    juce::Desktop::getInstance().beginDragAutoRepeat (300);
    if (!isEnabled() || e.mods.isPopupMenu() || e.eventComponent != this || menuOpen)
        return;
    // Set before the callback is posted, so a second click arriving before the menu appears is
    // turned away by the test above.
    menuOpen = true;
    buttonDown = true;
    button.setOpen (true);
    // The callback runs later from the message queue, when this box may already be deleted.
    juce::WeakReference<DestinationBox> weak (this);
    juce::MessageManager::callAsync (
        [weak]
        {
            if (auto* box = weak.get())
                box->showMenu();
        });
}

juce::PopupMenu DestinationBox::buildMenu()
{
    // Ids are shifted up by one because a popup menu returns 0 when nothing is chosen; destination
    // 0 becomes id 1.
    const int none = noneDestination(), current = currentDestination();
    juce::PopupMenu menu;
    // A sound without a none destination gets no "None" row: its id would be 0, the id of no choice.
    if (none >= 0)
        menu.addCustomItem (none + 1, std::make_unique<ItalicComponent> (current == none), nullptr);
    for (const auto& group : groupsOf (groupSet))
    {
        juce::PopupMenu sub;
        bool anyTicked = false;
        for (const auto& id : group.ids)
        {
            int m = -1;
            if (!sound.getModulationDestination (id, m))
                continue;
            const bool ticked = m == current;
            // Carried up to the submenu's own row, so the group holding the current destination is
            // ticked too.
            anyTicked = anyTicked || ticked;
            sub.addItem (m + 1, sound.getDisplayName (id), true, ticked);
        }
        menu.addSubMenu (group.name, sub, true, juce::Image(), anyTicked);
    }
    return menu;
}

void DestinationBox::showMenu()
{
    auto menu = buildMenu();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&button)
                             .withItemThatMustBeVisible (currentDestination() + 1)
                             .withMinimumWidth (button.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (button.getHeight());
    juce::WeakReference<DestinationBox> weak (this);
    const int result = runMenu (menu, options);
    // The box can be destroyed while the menu is up, so no member may be touched before this test.
    if (weak == nullptr)
        return;
    if (menuOpen)
    {
        menuOpen = false;
        buttonDown = false;
        button.setOpen (false);
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
    applyResult (result);
}

void DestinationBox::applyResult (int result)
{
    if (result == 0)
        return;
    const int none = noneDestination();
    if (none >= 0 && result == none + 1)
    {
        setValue (destination, none << 8);
        return;
    }
    // Undoes the shift from buildMenu: id 6 looks up destination 5 and stores 5 << 8 = 1280.
    const auto id = findDestination (result - 1);
    if (id.isNull())
        return;
    button.setButtonText (sound.getDisplayName (id));
    setValue (destination, (result - 1) << 8);
}
} // namespace Brenvik
