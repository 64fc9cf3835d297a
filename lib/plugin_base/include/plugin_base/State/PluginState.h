#pragma once

#include "zandorix/SafeChangeBroadcaster.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** Property names of the plug-in state. */
namespace StateIds
{
inline const juce::Identifier PluginSettings { "PluginSettings" };
inline const juce::Identifier AutoSelectDeviceEnabled { "AutoSelectDeviceEnabled" };
inline const juce::Identifier SelectedDeviceUID { "SelectedDeviceUID" };
inline const juce::Identifier SelectedDeviceName { "SelectedDeviceName" };
inline const juce::Identifier UIScale { "UIScale" };
inline const juce::Identifier ShowKeyboard { "ShowKeyboard" };
} // namespace StateIds

/** The settings the DAW stores with its project: one value tree of typed properties behind a lock.

    The root tree "PluginSettings" holds one child "PluginSettings" with every setting. Every setter
    announces the identifier it wrote through SafeChangeBroadcaster (also when the value did not
    change). All accessors may be called from any thread.
*/
class PluginState : public SafeChangeBroadcaster
{
public:
    static constexpr const char* noDeviceName = "No Device Selected";

    PluginState();
    ~PluginState() override;

    /** Called just before the tree is written for the host; empty here. */
    virtual void storeMachineState() {}
    /** Called after a tree from the host has replaced the state; empty here. */
    virtual void restoreMachineState() {}

    /** Makes the state refer to tree (shared, not copied), upgrades it and restores the machine state.
        False, leaving the state as it was, when the tree has no "PluginSettings" child. */
    virtual bool setStateTree (juce::ValueTree tree);

    /** Writes every setting the tree lacks and announces each known identifier. The caller holds lock. */
    virtual void upgradeTree();

    int getInt (const juce::Identifier& id, int defaultValue) const;
    bool getBool (const juce::Identifier& id, bool defaultValue) const;
    juce::int64 getInt64 (const juce::Identifier& id, juce::int64 defaultValue) const;
    juce::String getString (const juce::Identifier& id, const juce::String& defaultValue) const;

    void setInt (const juce::Identifier& id, int value);
    void setBool (const juce::Identifier& id, bool value);
    void setInt64 (const juce::Identifier& id, juce::int64 value);
    void setString (const juce::Identifier& id, const juce::String& value);

    juce::String getSelectedDeviceName() const;
    void setSelectedDeviceName (const juce::String& name);

    /** The plug-in state chunk: storeMachineState, then the whole tree in the framework's value-tree
        stream format, written under lock. */
    void writeChunk (juce::MemoryBlock& destination);

    /** Restores a chunk from the host. A corrupt, truncated or oversized chunk, or one without settings,
        is refused with an error log; the current state then stays as it is. */
    bool restoreFromChunk (const void* data, size_t size);

    /** A deep copy of the tree, for inspection. */
    juce::ValueTree copyState() const;

    juce::CriticalSection& getLock() noexcept { return lock; }

protected:
    /** The settings child, or an invalid tree; caller holds lock. */
    juce::ValueTree findSettings() const;
    /** The settings child, created when missing; caller holds lock. */
    juce::ValueTree getOrCreateSettings();
    /** Writes value when the settings child lacks id, then announces id; caller holds lock. */
    void addDefault (const juce::Identifier& id, const juce::var& value);

    void setProperty (const juce::Identifier& id, const juce::var& value);
    juce::var getProperty (const juce::Identifier& id, bool& found) const;

    juce::CriticalSection lock;
    juce::ValueTree state;
};

/** Editor state that the chunk does not carry: the selected track (0 to 11, or -1 for a page that is
    not a track's). */
class PluginVolatileState : public SafeChangeBroadcaster
{
public:
    void setSelectedTrack (int track)
    {
        selectedTrack.store (track);
        sendChangeMessage ({});
    }

    int getSelectedTrack() const noexcept { return selectedTrack.load(); }

    /** The kit editor's tab: 0 kit, 1 to 12 the track tabs, 13 the effects. Its owner stores it and
        then sends a change message. */
    std::atomic<int> kitEditorTab { 0 };

private:
    std::atomic<int> selectedTrack { 0 };
};
