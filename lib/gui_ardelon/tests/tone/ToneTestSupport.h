#pragma once
// The tone sections on the editor rig: the simulated Ardelon's preset, what the instrument receives,
// values arriving as the instrument reports them, and the parameter menu answered headless.

#include "support/ArdelonEditorRig.h"
#include "support/TestUtil.h"

#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonParameterTable.h"

#include "gui_machine/MenuRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tonetest
{
/** The object id a preset parameter travels under. */
inline int objectIdOf (const juce::Identifier& id, const MachineDataObject& object)
{
    int logical = 0;
    return object.getParameterNumber (id, logical) ? Ardelon::getParameter (logical).getTlId() : -1;
}

inline int storageIndexOf (const juce::Identifier& id, const MachineDataObject& object)
{
    int logical = 0;
    return object.getParameterNumber (id, logical) ? Ardelon::getParameter (logical).getStorageIndex() : -1;
}

/** The rig with a preset prepared before the processor reads it. */
struct ToneRig
{
    explicit ToneRig (std::function<void (SimArdelon::Preset&)> prepare = {},
                      std::function<void (SimArdelon::Settings&)> prepareSettings = {})
        : rig ({ juce::AudioProcessor::wrapperType_VST,
                 [prepare, prepareSettings] (SimArdelon::ArdelonDevice& d)
                 {
                     auto preset = d.currentPreset();
                     if (prepare)
                         prepare (preset);
                     d.setCurrentPreset (preset, d.currentVersion());
                     if (prepareSettings)
                     {
                         auto globals = d.settings();
                         prepareSettings (globals);
                         d.setSettings (globals);
                     }
                 },
                 {} })
    {
        ready = rig.waitUntilRead();
    }

    MachineDataObject& sound() { return rig.model().getSound(); }
    MachineDataObject& settings() { return rig.model().getSettings(); }

    /** A value as the instrument reports it, seen by the pages on the next poll. */
    void fromInstrument (const juce::Identifier& id, int raw)
    {
        ASSERT_TRUE (sound().setValueFromMachine (id, raw, false)) << id.toString() << " " << raw;
        rig.tick();
    }

    /** The first value the instrument receives for the parameter at or after `from`, pumping the
        message loop meanwhile; nothing when none comes. */
    std::optional<int> written (std::size_t from, const juce::Identifier& id, int timeoutMs = 5000)
    {
        return writtenTo (from, id, sound(), 4, timeoutMs);
    }

    /** The same for a settings value (realtime items of data type 7). */
    std::optional<int> writtenSetting (std::size_t from, const juce::Identifier& id, int timeoutMs = 5000)
    {
        return writtenTo (from, id, settings(), 7, timeoutMs);
    }

    std::optional<int> writtenTo (std::size_t from, const juce::Identifier& id, MachineDataObject& owner, int dataType, int timeoutMs)
    {
        const int object = objectIdOf (id, owner);
        std::optional<int> value;
        tltest::waitUntil (
            [&]
            {
                for (const auto& w : rig.realtimeWrites (from))
                    if (w.dataType == dataType && w.parameter == object)
                    {
                        value = w.value;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return value;
    }

    /** Waits until the instrument's newest item for the parameter carries the value the model holds
        (an edit's own write has arrived), then as settledWrites. */
    std::size_t settledWritesOf (const juce::Identifier& id)
    {
        const int object = objectIdOf (id, sound());
        EXPECT_TRUE (tltest::waitUntil (
            [&]
            {
                int held = 0;
                if (!sound().getValue (id, held))
                    return false;
                std::optional<int> newest;
                for (const auto& w : rig.realtimeWrites())
                    if (w.dataType == 4 && w.parameter == object)
                        newest = w.value;
                return newest == held;
            }))
            << id.toString() << ": the edit's own write did not arrive";
        return settledWrites();
    }

    /** Waits until every edit made so far has reached the instrument (the posted messages delivered,
        the data objects' queues handed on, the realtime queue sent), then the number of realtime items
        so far. */
    std::size_t settledWrites()
    {
        EXPECT_TRUE (rig.waitUntilIdle (10000, [&] { return sound().getNumUnsentUpdates() == 0 && settings().getNumUnsentUpdates() == 0; }))
            << "writes still on their way";
        return rig.numRealtimeWrites();
    }

    tltest::ArdelonEditorRig rig;
    bool ready = false;
};

/** Answers every parameter menu with its reset item and counts the menus. */
struct ResetAnsweringMenus
{
    ResetAnsweringMenus()
        : runner (
              [this] (juce::PopupMenu&)
              {
                  ++shown;
                  return 1; // the reset item
              })
    {
    }
    int shown = 0;
    ScopedMenuRunner runner;
};
} // namespace tonetest
