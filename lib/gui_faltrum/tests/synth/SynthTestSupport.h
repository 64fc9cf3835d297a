#pragma once
// The FM editor's page tests: a started rig and readers of menus as the user would see them.

#include "support/FaltrumEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tltest
{
/** A started FM rig with the instrument's records read and the pages' first poll done. */
inline std::unique_ptr<FaltrumEditorRig> startedFaltrumRig()
{
    auto rig = std::make_unique<FaltrumEditorRig>();
    EXPECT_TRUE (rig->waitUntilRead());
    rig->tick();
    return rig;
}

/** "text" per item, "-" for a separator, "text>" for a submenu; a ticked entry gets a leading "*". */
inline juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const juce::String tick = item.isTicked ? "*" : "";
        if (item.isSeparator)
            out.add ("-");
        else if (item.subMenu != nullptr)
            out.add (tick + item.text + ">");
        else if (item.customComponent != nullptr)
            out.add (tick + "[custom " + juce::String (item.itemID) + "]");
        else
            out.add (tick + item.text);
    }
    return out;
}

/** The submenu of that title, or nullptr. */
inline const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

/** "id text" per item of a submenu, "*" before a ticked one. */
inline juce::StringArray subItems (const juce::PopupMenu& menu, const juce::String& title)
{
    juce::StringArray out;
    if (const auto* sub = submenu (menu, title))
        for (juce::PopupMenu::MenuItemIterator it (*sub); it.next();)
            out.add ((it.getItem().isTicked ? "*" : "") + juce::String (it.getItem().itemID) + " " + it.getItem().text);
    return out;
}

inline int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}
} // namespace tltest
