/*
 * Checks that a scoped runner stands in for showing a popup menu and that runners nest. The choose
 * helper builds a runner that picks an item by its text, and sampleMenu offers it a repeated text,
 * a disabled item and a submenu.
 */
#include "gui_machine/MenuRunner.h"

#include <gtest/gtest.h>

namespace
{
/** Answers a menu as a user would: the id of the first enabled item with this text, 0 without one. */
MenuRunner choose (juce::String text, std::vector<juce::String>* seen = nullptr)
{
    return [text, seen] (juce::PopupMenu& menu)
    {
        // With true the iterator also walks submenus, visiting "More" before its item "Deep", so
        // an item at any depth can be chosen.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            const auto& item = it.getItem();
            if (seen != nullptr)
                seen->push_back (item.text);
            if (item.text == text && item.isEnabled && item.subMenu == nullptr)
                return item.itemID;
        }
        return 0;
    };
}

juce::PopupMenu sampleMenu()
{
    juce::PopupMenu sub;
    sub.addItem (31, "Deep");
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two", false);
    menu.addSubMenu ("More", sub);
    menu.addItem (4, "Two");
    return menu;
}
} // namespace

TEST (MenuRunner, AScopedRunnerAnswersToolkitMenusAndGivesWayToThePreviousOne)
{
    auto menu = sampleMenu();
    // Declared before the runner that keeps a pointer to it, so it outlives that runner.
    std::vector<juce::String> seen;
    ScopedMenuRunner outer (choose ("Two", &seen));
    EXPECT_EQ (runMenu (menu), 4) << "the disabled item is skipped";
    // The walk stops at the match, and later runs append to the same list, so it is compared here.
    EXPECT_EQ (seen, (std::vector<juce::String> { "One", "Two", "More", "Deep", "Two" }));
    EXPECT_EQ (runMenu (menu, juce::PopupMenu::Options().withMinimumWidth (300)), 4) << "the options' show is replaced too";
    {
        ScopedMenuRunner inner (choose ("Deep"));
        EXPECT_EQ (runMenu (menu), 31);
        // Installed while inner is still alive, so it takes over within the same scope; 0 is a
        // menu closed without a choice.
        ScopedMenuRunner dismissing ([] (juce::PopupMenu&) { return 0; });
        EXPECT_EQ (runMenu (menu), 0);
    }
    EXPECT_EQ (runMenu (menu), 4) << "the outer runner is back";
}
