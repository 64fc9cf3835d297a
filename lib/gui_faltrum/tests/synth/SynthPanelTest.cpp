#include "SynthTestSupport.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "gui_faltrum/SynthPanel.h"
#include "gui_machine/MenuRunner.h"

namespace tltest
{
using namespace Faltrum;
using juce::Rectangle;

namespace
{
/** Counts the change messages of a broadcaster and remembers the selection they carried. */
struct PhaseResetWatcher : SafeChangeListener
{
    explicit PhaseResetWatcher (SynthPanel::PhaseReset& p) : selector (p) { selector.addChangeListener (this); }
    ~PhaseResetWatcher() override { selector.removeChangeListener (this); }
    void sourceUpdated (SafeChangeBroadcaster&) override { seen.push_back (selector.selectedIndex); }

    SynthPanel::PhaseReset& selector;
    std::vector<int> seen;
};

void drainPosted()
{
    bool done = false;
    juce::MessageManager::callAsync ([&done] { done = true; });
    EXPECT_TRUE (waitUntil ([&] { return done; }));
}
} // namespace

TEST (FaltrumPhaseReset, ChoicesLayoutAndMessages)
{
    SynthPanel::PhaseReset p;
    const char* texts[] = { "OFF", "ALL", "C", "A+B", "A+B2" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (p.getButton (i).getButtonText(), texts[i]);
        EXPECT_EQ (p.getButton (i).getRadioGroupId(), 1);
        EXPECT_EQ (p.getButton (i).hue, 10);
        EXPECT_EQ (p.getButton (i).getToggleState(), i == 0);
    }
    PhaseResetWatcher watcher (p);
    drainPosted();
    EXPECT_TRUE (watcher.seen.empty()); // built showing "OFF" without a message

    p.setBounds (0, 0, 142, 40);
    EXPECT_EQ (p.getButton (0).getBounds(), Rectangle<int> (0, 0, 142, 20));
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (p.getButton (i).getBounds(), Rectangle<int> (7 + 32 * (i - 1), 20, 32, 20)) << i;
    p.setSize (142, 60);
    EXPECT_EQ (p.getButton (1).getY(), 30);

    p.getButton (3).triggerClick();
    drainPosted();
    p.getButton (3).triggerClick(); // the selected one again: the same index once more
    drainPosted();
    EXPECT_EQ (watcher.seen, (std::vector<int> { 3, 3 }));
    EXPECT_TRUE (p.getButton (3).getToggleState());

    // From data: the selection changes nothing, outside 0..4 is ignored, no message either way.
    for (int n : { 3, -1, 5, 256 })
    {
        p.selectFromData (n);
        EXPECT_EQ (p.selectedIndex, 3) << n;
        EXPECT_TRUE (p.getButton (3).getToggleState()) << n;
    }
    p.selectFromData (1);
    EXPECT_EQ (p.selectedIndex, 1);
    EXPECT_TRUE (p.getButton (1).getToggleState());
    EXPECT_FALSE (p.getButton (3).getToggleState());
    drainPosted();
    EXPECT_EQ (watcher.seen.size(), 2u);
}
} // namespace tltest
