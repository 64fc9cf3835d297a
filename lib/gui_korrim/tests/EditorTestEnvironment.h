#pragma once

#include "gui_harness/RenderHarness.h"
#include "support/KorrimEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace tltest
{
/** A started rig with the instrument's records read. */
std::unique_ptr<KorrimEditorRig> startedRig (KorrimEditorRigOptions options = {});

/** Compares a rendered page with its golden PNG (diff and actual image written on a mismatch). */
void expectMatchesGolden (const juce::Image& image, const juce::String& name);

/** A left click at a component's centre, through the framework's mouse dispatch. */
void clickOn (juce::Component& c, juce::ModifierKeys mods = {}, int clicks = 1);
/** A double click at a component's centre. */
void doubleClick (juce::Component& c);
} // namespace tltest
