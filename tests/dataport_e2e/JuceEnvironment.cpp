// Every test of this program runs with JUCE set up, the main thread being the message thread. Shut
// down after the last test, so that the framework's timer thread, which the editor's connections
// start, ends before the program's statics go.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>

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
