// Every test of these programs runs with JUCE set up, the main thread being the message thread.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment);
} // namespace
