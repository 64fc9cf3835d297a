// The status window's tests run on a virtual display with the house look and feel as default, the
// main thread being the message thread.
#include "gui_harness/VirtualDisplay.h"
#include "gui_machine/LookAndFeelZandorix.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
class UiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        atoms = std::make_unique<VirtualDisplayAtoms>();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        lookAndFeel = std::make_unique<LookAndFeelZandorix>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        juce.reset();
        atoms.reset();
    }

private:
    std::unique_ptr<VirtualDisplayAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new UiEnvironment);
} // namespace
