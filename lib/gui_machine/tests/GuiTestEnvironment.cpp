/*
 * Builds the GUI state the tests share, display atoms, then JUCE, then the default look-and-feel,
 * and dismantles it in reverse after the last test.
 */
#include "GuiTestEnvironment.h"

#include "gui_harness/VirtualDisplay.h"

#include <memory>

#include <gtest/gtest.h>

namespace
{
class GuiEnvironment : public ::testing::Environment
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
        // Cleared first so that JUCE is not left holding a pointer to a deleted object.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        juce.reset();
        atoms.reset();
    }

    std::unique_ptr<VirtualDisplayAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
};

GuiEnvironment* const environment = static_cast<GuiEnvironment*> (::testing::AddGlobalTestEnvironment (new GuiEnvironment()));
} // namespace

// Valid only between SetUp and TearDown; outside them the pointer is null.
LookAndFeelZandorix& houseLookAndFeel() { return *environment->lookAndFeel; }
