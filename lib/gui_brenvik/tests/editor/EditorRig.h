#pragma once
// The sampler's whole editor on its rig: a rig that has read the instrument, and a settle step.

#include "GuiTestEnvironment.h"

#include "gui_harness/RenderHarness.h"
#include "support/BrenvikEditorRig.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace tltest
{
/** A read rig without the welcome screen; `prepare` sets the plug-in state before an editor opens. */
inline std::unique_ptr<BrenvikEditorRig> brenvikRig (bool standalone = false, std::function<void (SynthPluginState&)> prepare = {})
{
    setenv ("TL_NO_OPENGL", "1", 1);
    BrenvikEditorRigOptions options;
    options.wrapper = standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    auto rig = std::make_unique<BrenvikEditorRig> (options);
    EXPECT_TRUE (rig->waitUntilRead());
    rig->preferences->showWelcome = false;
    if (prepare)
        prepare (rig->processor().getPluginState());
    return rig;
}

/** Posted messages, two update ticks, posted messages again. */
inline void settle (BrenvikEditorRig& rig)
{
    EXPECT_TRUE (tltest::deliverPostedMessages());
    rig.tick (2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}
} // namespace tltest
