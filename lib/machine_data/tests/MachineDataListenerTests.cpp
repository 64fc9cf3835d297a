/*
 * Checks listeners that learn of value changes by polling a MachineDataObject. A test changes the
 * object, then polls through the timer's callback or the listener's own update, and looks at the
 * reports the listener collected. The listener compares current values with those it last
 * reported, so what matters is the state at each poll and not the number of changes in between.
 */
#include "TestObjects.h"

#include "machine_data/MachineDataListener.h"

#include <gtest/gtest.h>

using namespace testobjects;

namespace
{
struct Provider : MachineDataUpdateTimer::Provider
{
    MachineDataUpdateTimer& getMachineDataUpdateTimer() override { return timer; }
    MachineDataUpdateTimer timer;
};

// Stores a copy of each reported id and value in order of arrival. Tests clear the list between
// polls so that each check sees one poll only.
template <typename T>
struct RecordingListener : MachineDataObject::Listener<T, MachineDataObject>
{
    using MachineDataObject::Listener<T, MachineDataObject>::Listener;
    void onDataChanged (MachineDataObject*, const juce::Identifier& id, T value) override { reports.push_back ({ id, value }); }
    std::vector<std::pair<juce::Identifier, T>> reports;
};

// The JUCE initialiser is declared first, so it outlives the object and the timer. Listeners are
// locals of the tests and are gone before either of them.
class ListenerTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingObject object;
    Provider provider;
};
} // namespace

TEST_F (ListenerTest, FirstPollReportsEveryValueThenOnlyChanges)
{
    RecordingListener<int> listener (&provider, &object, { levelId, tuneId, juce::Identifier ("Missing") });
    // Simulates an open editor, so a tick does not stop the timer. Ticks are made by calling
    // timerCallback directly, without waiting for real time.
    provider.timer.hasActiveEditor = [] { return true; };
    provider.timer.timerCallback();
    ASSERT_EQ (listener.reports.size(), 2u); // zeros included, the missing one not
    listener.reports.clear();

    object.setValueFromMachine (levelId, 5, false);
    object.setValueFromMachine (levelId, 0, false);
    provider.timer.timerCallback();
    EXPECT_TRUE (listener.reports.empty()) << "changed and changed back between two polls";

    // Two changes between polls give one report with the later value: 5 is not seen, 6 is.
    object.setValueFromMachine (levelId, 5, false);
    object.setValueFromMachine (levelId, 6, false);
    provider.timer.timerCallback();
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (listener.reports[0].second, 6);
    listener.reports.clear();

    provider.timer.timerCallback();
    EXPECT_TRUE (listener.reports.empty()) << "reported exactly once";
}

TEST_F (ListenerTest, AddIdsMarksEverythingDirtyOnlyWhenSomethingWasAdded)
{
    RecordingListener<int> listener (&provider, &object, { levelId });
    listener.update();
    listener.reports.clear();

    // The id is already known, so nothing is marked and the update stays silent.
    listener.addIds ({ levelId });
    listener.update();
    EXPECT_TRUE (listener.reports.empty());

    listener.addIds ({ tuneId });
    listener.update();
    // Adding the second id marks the first one too, so the unchanged level is reported again along
    // with the tune.
    EXPECT_EQ (listener.reports.size(), 2u);
}

TEST_F (ListenerTest, TextThatDiffersOnlyInCaseIsReportedAndSetValueReachesTheObject)
{
    RecordingListener<juce::String> listener (&provider, &object, { nameId });
    listener.update();
    listener.reports.clear();

    object.setStringValueFromMachine (nameId, "kick");
    listener.update();
    ASSERT_EQ (listener.reports.size(), 1u);
    EXPECT_EQ (listener.reports[0].second, "KICK");

    listener.setValue (nameId, "snare");
    juce::String s;
    ASSERT_TRUE (object.getStringValue (nameId, s));
    EXPECT_EQ (s, "SNARE");
    // A null identifier has to be tolerated; reaching the end of the test is the whole check.
    listener.setValue (juce::Identifier(), "ignored");
}

TEST_F (ListenerTest, TickWithoutAnEditorPollsOnceAndStops)
{
    RecordingListener<int> listener (&provider, &object, { levelId });
    // The timer must be running first, or the check that the tick stopped it would prove nothing.
    provider.timer.startTimer (33);
    provider.timer.timerCallback(); // no processor, no editor
    EXPECT_EQ (listener.reports.size(), 1u);
    EXPECT_FALSE (provider.timer.isTimerRunning());
}

TEST_F (ListenerTest, DestroyedListenerIsNoLongerPolled)
{
    provider.timer.hasActiveEditor = [] { return true; };
    {
        // The inner scope destroys the listener while the timer lives on, so its destructor has to
        // take it off the polling list.
        RecordingListener<int> listener (&provider, &object, { levelId });
    }
    provider.timer.timerCallback(); // must not touch the destroyed listener
    // A listener without an object can be registered and polled, and reports nothing.
    RecordingListener<int> nullObject (&provider, nullptr, { levelId });
    provider.timer.timerCallback();
    EXPECT_TRUE (nullObject.reports.empty());
}
