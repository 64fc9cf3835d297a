#pragma once

#include "gui_harness/RenderHarness.h"
#include "support/TestUtil.h"
#include "support/VessikEditorRig.h"
#include "vessik_model/Kit.h"

#include <gtest/gtest.h>

#include <memory>

namespace tltest
{
/** A started rig with the synthesizer's records read. */
std::unique_ptr<VessikEditorRig> startedVessikRig();

/** Compares a rendered page with its golden PNG (the actual image and a diff written beside). */
void expectMatchesGolden (const juce::Image& image, const juce::String& name);

/** A press of the given buttons at a component's centre, delivered to it. */
void pressOn (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

/** A mouse event at a component's centre with that many clicks and no buttons (for double clicks). */
juce::MouseEvent mouseEventAt (juce::Component& c, int clicks);
/** A double click at a component's centre, delivered to it. */
void doubleClickOn (juce::Component& c);

/** A menu as text: "text" per item, "-" a separator, "text>" a submenu; "*" ends a ticked entry and
    "(text)" marks a greyed one. */
juce::StringArray menuLines (const juce::PopupMenu& menu);
/** The submenu titled `title` (null when there is none). */
const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& title);
/** "id text" for each item of a menu. */
juce::StringArray itemsWithIds (const juce::PopupMenu& menu);

/** A value of the object, -99999 when it holds none. */
int valueOf (const MachineDataObject& object, const juce::Identifier& id);
} // namespace tltest
