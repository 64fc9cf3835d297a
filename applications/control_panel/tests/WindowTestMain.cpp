// The JUCE message manager for the window tests (timers are driven by hand).
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct JuceEnvironment : ::testing::Environment
{
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
const auto* environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace
