/*
 * Opens a combo box's list through runMenu, so an installed runner can choose the item in place of
 * the on-screen menu.
 */
#include "gui_machine/MenuSeamComboBox.h"

#include "gui_machine/MenuRunner.h"

void MenuSeamComboBox::showPopup()
{
    // Ticks are set on a copy, leaving the box's own menu unchanged.
    auto menu = *getRootMenu();
    const int selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (auto& item = it.getItem(); item.itemID != 0)
            item.isTicked = item.itemID == selected;
    menu.setLookAndFeel (&getLookAndFeel());
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withItemThatMustBeVisible (selected)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (getHeight());
    // The menu call can outlast this box, so no member may be touched until the pointer has been
    // checked.
    juce::Component::SafePointer<MenuSeamComboBox> alive (this);
    const int result = runMenu (menu, options);
    if (alive == nullptr)
        return;  // deleted while the list was open
    hidePopup(); // the framework's open flag, set when the click asked for the list
    if (result != 0)
        setSelectedId (result, juce::sendNotificationSync);
}
