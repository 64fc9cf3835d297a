#pragma once
// The editors' one way of showing a popup menu, replaceable so that tests answer menus headless.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shows a popup menu and returns the chosen item's id, 0 when dismissed. */
using MenuRunner = std::function<int (juce::PopupMenu&)>;

/** Runs a menu through the current runner: the framework's synchronous show unless replaced. */
int runMenu (juce::PopupMenu& menu);
/** The same, shown with these options (placement, widths, item height) by the framework's show. */
int runMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options);

/** Replaces the menu runner while it lives (message thread only); the previous one comes back after. */
class ScopedMenuRunner
{
public:
    explicit ScopedMenuRunner (MenuRunner runner);
    ~ScopedMenuRunner();

    ScopedMenuRunner (const ScopedMenuRunner&) = delete;
    ScopedMenuRunner& operator= (const ScopedMenuRunner&) = delete;

private:
    MenuRunner previous;
};
