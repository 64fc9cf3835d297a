// The JUCE message manager for the window tests (timers are driven by hand).
#include "gui_harness/VirtualDisplay.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // A bare virtual display has no window manager: the atoms the framework looks up once, when it
        // first opens the display, must exist before then, whichever case of the program comes first.
        atoms = std::make_unique<VirtualDisplayAtoms>();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override
    {
        initialiser.reset();
        atoms.reset();
    }
    std::unique_ptr<VirtualDisplayAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
const auto* environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace
