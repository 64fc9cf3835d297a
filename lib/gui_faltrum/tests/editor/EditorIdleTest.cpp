// A settled FM editor stays still: ticks of the update timer and of every page timer, hidden tabs
// included, repaint nothing and allocate nothing on the message thread. Own program: it counts the
// allocations through the replaced operator new.

#include "gui_faltrum/MainContentComponent.h"
#include "gui_faltrum/PluginAudioProcessorEditor.h"
#include "gui_faltrum/SoundEditor.h"
#include "synth/SynthTestSupport.h"

#include "AllocationCounter.h"

#include <cstdlib>

using namespace Faltrum;
using namespace tltest;

namespace
{
[[maybe_unused]] const bool softwareRendering = [] { return setenv (OpenGLRendererParent::noOpenGlVariable, "1", 1) == 0; }();

/** Counts what reaches the editor's top level as repaints of its shown descendants. */
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;
};

void collectTimers (juce::Component& c, std::vector<juce::Timer*>& out)
{
    if (auto* t = dynamic_cast<juce::Timer*> (&c))
        out.push_back (t);
    for (auto* child : c.getChildren())
        collectTimers (*child, out);
}

struct Counts
{
    int allocations = 0;
    int repaints = 0;
};

Counts tick (FaltrumEditorRig& rig, juce::Component& editor, RepaintRecorder& recorder, const std::vector<juce::Timer*>& timers, int n)
{
    auto& update = rig.processor().getMachineDataUpdateTimer();
    recorder.count = 0;
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    for (int i = 0; i < n; ++i)
    {
        update.timerCallback();
        for (auto* t : timers)
            t->timerCallback();
    }
    AllocationCounter::setCounting (false);
    juce::ignoreUnused (editor);
    return { AllocationCounter::count(), recorder.count };
}
} // namespace

TEST (FaltrumEditorIdle, SettledTicksRepaintAndAllocateNothing)
{
    AllocationCounter::reset();
    AllocationCounter::setCounting (true);
    auto probe = std::make_unique<juce::String> ("counted");
    AllocationCounter::setCounting (false);
    ASSERT_GE (AllocationCounter::count(), 1) << "the counter sees this thread's allocations";
    probe.reset();

    for (const auto wrapper : { juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE ((int) wrapper);
        FaltrumEditorRigOptions options;
        options.wrapper = wrapper;
        auto rig = std::make_unique<FaltrumEditorRig> (options);
        ASSERT_TRUE (rig->waitUntilRead());
        rig->preferences->showWelcome = false;
        rig->processor().getRealtimeStates().stopTimer(); // nothing decays while the editor settles
        PluginAudioProcessorEditor editor (rig->processor());
        EXPECT_TRUE (deliverPostedMessages());
        rig->tick (2);
        for (int tab : { 2, SoundEditor::fxTab, 0 }) // every tab once shown
        {
            editor.getMainContent().getSoundEditor().tabs.setCurrentTabIndex (tab);
            EXPECT_TRUE (deliverPostedMessages());
        }

        std::vector<juce::Timer*> timers;
        collectTimers (editor, timers);
        EXPECT_GT (timers.size(), 8u);
        auto recorder = std::make_unique<RepaintRecorder>();
        auto* seen = recorder.get();
        editor.setCachedComponentImage (recorder.release());

        // Change highlights fade out within 30 ticks; then the editor is still.
        tick (*rig, editor, *seen, timers, 60);
        EXPECT_TRUE (deliverPostedMessages());
        const auto idle = tick (*rig, editor, *seen, timers, 20);
        EXPECT_EQ (idle.repaints, 0);
        EXPECT_EQ (idle.allocations, 0);

        // The check itself sees a change: a trigger level lights a dot.
        rig->processor().getRealtimeStates().trackActivity[0].store (0.9f);
        const auto lit = tick (*rig, editor, *seen, timers, 1);
        EXPECT_GT (lit.repaints, 0);
        editor.setCachedComponentImage (nullptr);
    }
}
