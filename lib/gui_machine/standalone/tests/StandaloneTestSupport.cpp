/*
 * Supplies what the standalone tests share: a global environment, a configurable processor and
 * helpers that wait for asynchronous notifications. The environment is registered while static
 * objects are initialised, so GoogleTest sets it up before the first test and tears it down after
 * the last. createPluginFilter builds its processors from processorConfig(), so tests change that
 * before a processor is created.
 */
#include "StandaloneTestSupport.h"

#include "gui_harness/VirtualDisplay.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new standalone_test::TestProcessor (standalone_test::processorConfig()); }

namespace standalone_test
{
namespace
{
// Default-constructed until the environment's SetUp fills it, so testHome() is meaningful only
// while tests run.
juce::File home;

class SizedEditor : public juce::AudioProcessorEditor
{
public:
    SizedEditor (juce::AudioProcessor& p, int w, int h) : juce::AudioProcessorEditor (p) { setSize (w, h); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        temporaryHome = std::make_unique<tltest::TemporaryHome>();
        home = juce::File (temporaryHome->path().string());
        ::setenv ("TANDEMLINK_TEST_AUDIO", "1", 1);
        atoms = std::make_unique<VirtualDisplayAtoms>();
        init = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        lookAndFeel = std::make_unique<LookAndFeelZandorix>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    }

    void TearDown() override
    {
        // Teardown reverses SetUp. JUCE must let go of the look and feel before it is deleted, and
        // the object has to be gone before JUCE itself shuts down.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel.reset();
        init.reset();
        atoms.reset();
        temporaryHome.reset();
    }

private:
    std::unique_ptr<tltest::TemporaryHome> temporaryHome;
    std::unique_ptr<VirtualDisplayAtoms> atoms;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> init;
    std::unique_ptr<LookAndFeelZandorix> lookAndFeel;
};

// GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment (new Environment());
} // namespace

ProcessorConfig& processorConfig()
{
    static ProcessorConfig config;
    return config;
}

// A count of 0 still declares a one-channel bus but leaves it disabled, so the processor reports
// no channels in that direction.
TestProcessor::TestProcessor (const ProcessorConfig& c)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (juce::jmax (1, c.inputs)), c.inputs > 0)
                                .withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (juce::jmax (1, c.outputs)), c.outputs > 0)),
      config (c)
{
}

void TestProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Keeps the highest input peak and the largest block seen so far. Loading and storing are
    // separate steps, which suits a single thread calling this. The buffer is left unchanged.
    float m = 0.0f;
    for (int c = 0; c < getTotalNumInputChannels(); ++c)
        m = juce::jmax (m, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    maxInput.store (juce::jmax (maxInput.load(), m));
    largestBlock.store (juce::jmax (largestBlock.load(), buffer.getNumSamples()));
    ++blocks;
}

juce::AudioProcessorEditor* TestProcessor::createEditor() { return new SizedEditor (*this, config.editorWidth, config.editorHeight); }

bool waitForValueListeners (juce::Value& value, int timeoutMs)
{
    struct Probe : juce::Value::Listener
    {
        void valueChanged (juce::Value&) override { told = true; }
        bool told = false;
    } probe;
    juce::Value watched;
    // A second Value on the same source hears the change as well, so the caller's own object gets
    // no extra listener. Listeners are called from the message loop, hence the wait; a timeout
    // returns false.
    watched.referTo (value);
    watched.addListener (&probe);
    const bool told = tltest::waitUntil ([&] { return probe.told; }, timeoutMs);
    watched.removeListener (&probe);
    return told;
}

bool waitForChangeListeners (juce::ChangeBroadcaster& broadcaster, int timeoutMs)
{
    struct Probe : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { told = true; }
        bool told = false;
    } probe;
    broadcaster.addChangeListener (&probe);
    const bool told = tltest::waitUntil ([&] { return probe.told; }, timeoutMs);
    // The probe lives on this stack frame, so it is removed after a timeout too, before the
    // function returns.
    broadcaster.removeChangeListener (&probe);
    return told;
}

void resetScript() { zandorix::TestAudioIODeviceType::setScript (zandorix::TestAudioScript {}); }

juce::File testHome() { return home; }
} // namespace standalone_test
