/*
 * Sends pop-up menus to an installed runner function when there is one, and otherwise to the
 * blocking menu calls of JUCE.
 */
#include "gui_machine/MenuRunner.h"

namespace
{
MenuRunner& currentRunner()
{
    static MenuRunner runner;
    return runner;
}
} // namespace

int runMenu (juce::PopupMenu& menu)
{
    if (auto& runner = currentRunner())
        return runner (menu);
    return menu.show();
}

int runMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    if (auto& runner = currentRunner())
        return runner (menu);
    return menu.showMenu (options);
}

// Scopes must end in reverse order, since each one puts back the runner it displaced.
ScopedMenuRunner::ScopedMenuRunner (MenuRunner runner) : previous (std::move (currentRunner())) { currentRunner() = std::move (runner); }

ScopedMenuRunner::~ScopedMenuRunner() { currentRunner() = std::move (previous); }
