/*
 * Keeps the plug-in's settings as properties of one child of a value tree, behind a lock, and
 * turns the whole tree into chunk bytes and back. Typed getters and setters funnel into
 * getProperty and setProperty, which take the lock. A restored chunk is parsed, checked for its
 * settings child and only then put in place of the current tree, after which upgradeTree fills in
 * what an older state lacks. Changes made through setProperty or addDefault are announced by
 * property id.
 */
#include "plugin_base/State/PluginState.h"

#include "plugin_base/State/ValueTreeChunk.h"

#include "zandorix/ZandorixLogger.h"

// In a fresh state the root and the settings child below it share the type PluginSettings, so a
// property set on the root itself is not seen by the getters.
PluginState::PluginState() : state (StateIds::PluginSettings)
{
    const juce::ScopedLock sl (lock);
    // Virtual dispatch is not yet complete here: this is always the base upgrade.
    PluginState::upgradeTree();
}

PluginState::~PluginState() = default;

juce::ValueTree PluginState::findSettings() const { return state.getChildWithName (StateIds::PluginSettings); }

// The returned tree is a handle on the shared node, not a copy: setting a property on it changes
// the state directly and sends no message of its own.
juce::ValueTree PluginState::getOrCreateSettings()
{
    auto child = state.getChildWithName (StateIds::PluginSettings);

    if (!child.isValid())
    {
        child = juce::ValueTree (StateIds::PluginSettings);
        state.appendChild (child, nullptr);
    }

    return child;
}

// The message goes out even when the property was already there, so after a restore listeners hear
// of each id handled here and can pick up the restored value.
void PluginState::addDefault (const juce::Identifier& id, const juce::var& value)
{
    auto child = getOrCreateSettings();

    if (!child.hasProperty (id))
        child.setProperty (id, value, nullptr);

    sendChangeMessage (id);
}

void PluginState::upgradeTree()
{
    auto child = getOrCreateSettings();

    // Must run before the uid gets its default below. A state without a uid, such as a fresh one,
    // gets true; a state that already names a device gets false. With the uid default added first,
    // the result would be false each time.
    if (!child.hasProperty (StateIds::AutoSelectDeviceEnabled))
        child.setProperty (StateIds::AutoSelectDeviceEnabled, !child.hasProperty (StateIds::SelectedDeviceUID), nullptr);

    sendChangeMessage (StateIds::AutoSelectDeviceEnabled);

    // One width for the uid, default or set, so that a restored state writes the same chunk bytes.
    if (child.hasProperty (StateIds::SelectedDeviceUID) && !child[StateIds::SelectedDeviceUID].isInt64())
        child.setProperty (StateIds::SelectedDeviceUID, (juce::int64) child[StateIds::SelectedDeviceUID], nullptr);
    addDefault (StateIds::SelectedDeviceUID, (juce::int64) 0);
    addDefault (StateIds::SelectedDeviceName, juce::String (noDeviceName));
    addDefault (StateIds::UIScale, 100);
    addDefault (StateIds::ShowKeyboard, false);
}

bool PluginState::setStateTree (juce::ValueTree tree)
{
    const juce::ScopedLock sl (lock);

    // A tree from the host keeps whatever root it brought: only the settings child is required.
    if (!tree.getChildWithName (StateIds::PluginSettings).isValid())
        return false;

    // Shares nodes with the caller's tree, so later edits through either handle show in both. The
    // check above comes first, so a refused tree leaves the current state as it was.
    state = tree;
    upgradeTree();
    restoreMachineState();
    return true;
}

// found tells whether the settings child exists. A property missing from an existing child comes
// back as a void var with found set to true.
juce::var PluginState::getProperty (const juce::Identifier& id, bool& found) const
{
    const juce::ScopedLock sl (lock);
    const auto child = findSettings();
    found = child.isValid();
    return found ? child.getProperty (id) : juce::var();
}

void PluginState::setProperty (const juce::Identifier& id, const juce::var& value)
{
    const juce::ScopedLock sl (lock);
    getOrCreateSettings().setProperty (id, value, nullptr);
    sendChangeMessage (id);
}

int PluginState::getInt (const juce::Identifier& id, int defaultValue) const
{
    bool found = false;
    const auto v = getProperty (id, found);
    return found ? static_cast<int> (v) : defaultValue;
}

bool PluginState::getBool (const juce::Identifier& id, bool defaultValue) const
{
    bool found = false;
    const auto v = getProperty (id, found);
    return found ? static_cast<bool> (v) : defaultValue;
}

juce::int64 PluginState::getInt64 (const juce::Identifier& id, juce::int64 defaultValue) const
{
    bool found = false;
    const auto v = getProperty (id, found);
    return found ? static_cast<juce::int64> (v) : defaultValue;
}

juce::String PluginState::getString (const juce::Identifier& id, const juce::String& defaultValue) const
{
    bool found = false;
    const auto v = getProperty (id, found);
    return found ? v.toString() : defaultValue;
}

void PluginState::setInt (const juce::Identifier& id, int value) { setProperty (id, value); }
void PluginState::setBool (const juce::Identifier& id, bool value) { setProperty (id, value); }
void PluginState::setInt64 (const juce::Identifier& id, juce::int64 value) { setProperty (id, value); }
void PluginState::setString (const juce::Identifier& id, const juce::String& value) { setProperty (id, value); }

juce::String PluginState::getSelectedDeviceName() const { return getString (StateIds::SelectedDeviceName, noDeviceName); }

void PluginState::setSelectedDeviceName (const juce::String& name) { setString (StateIds::SelectedDeviceName, name); }

// The machine state is stored before the tree is serialised, so whatever that call puts into the
// tree is part of the chunk. The block gets its final size when the stream is destroyed at the end
// of the scope.
void PluginState::writeChunk (juce::MemoryBlock& destination)
{
    storeMachineState();
    const juce::ScopedLock sl (lock);
    destination.reset();
    juce::MemoryOutputStream out (destination, false);
    state.writeToStream (out);
}

// The bytes are validated before the framework parses them, and both failure paths return before
// the state is assigned.
bool PluginState::restoreFromChunk (const void* data, size_t size)
{
    juce::String error;
    auto tree = ValueTreeChunk::read (data, size, error);

    if (!tree.isValid())
    {
        TL_LOG_ERROR ("Refused plug-in state chunk of {} bytes ({}); keeping the current state", size, error.toStdString());
        return false;
    }

    if (!setStateTree (tree))
    {
        TL_LOG_ERROR ("Plug-in state chunk has no settings; keeping the current state");
        return false;
    }

    return true;
}

// A deep copy, so the caller can read or edit it without holding the lock.
juce::ValueTree PluginState::copyState() const
{
    const juce::ScopedLock sl (lock);
    return state.createCopy();
}
