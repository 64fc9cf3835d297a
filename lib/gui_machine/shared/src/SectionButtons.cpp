/*
 * Rebuilds a tab bar with two buttons, Kit Editor and Sound Browser, which share a radio group so
 * that one is lit at a time.
 */
#include "gui_shared/SectionButtons.h"

#include "gui_machine/CustomTabButton.h"
#include "gui_machine/SeparatedTabs.h"

std::unique_ptr<CustomSectionTabButton> createSectionTabButton (const juce::String& title)
{
    auto button = std::make_unique<CustomSectionTabButton> (title);
    button->setClickingTogglesState (true);
    button->setRadioGroupId (3);
    button->setComponentID ("SectionBtn");
    button->setConnectedEdges (juce::Button::ConnectedOnBottom);
    return button;
}

void createSectionButtons (SeparatedTabButtonBar& bar)
{
    // Read before the old buttons are removed, so that the same tab can be selected again among
    // the new ones.
    const int index = bar.selectedIndex;
    bar.removeAllTabButtons();
    bar.addTabButton (createSectionTabButton ("Kit Editor").release());
    bar.addTabButton (createSectionTabButton ("Sound Browser").release());
    bar.setCurrentTabIndex (index);
    bar.setVisible (true);
    bar.resized();
}
