/*
 * Answers questions about one device from a settings tree and from tables looked up by product id,
 * supplying defaults where a property is missing. reload refreshes the settings, takes a separate
 * snapshot for later comparison and then tells the listeners.
 */
#include "control_panel/TandemlinkDevice.h"

#include "control_panel/DriverAccess.h"

#include <cstdio>

// Reads a fixed-width field that may fill its width without a terminating zero. One byte of 0x80
// or above before the end rejects the whole field, so the result is empty rather than partial.
std::string readAsciiField (const uint8_t* bytes, size_t width)
{
    std::string text;
    for (size_t i = 0; i < width && bytes[i] != 0; ++i)
    {
        if (bytes[i] >= 0x80)
            return {};
        text.push_back (char (bytes[i]));
    }
    return text;
}

TandemlinkDevice::TandemlinkDevice() = default;

TandemlinkDevice::~TandemlinkDevice() = default;

bool TandemlinkDevice::validateChannelConfig (juce::String&) { return true; }

std::string TandemlinkDevice::getName() const
{
    const juce::String name = settings.getProperty (nameId, "N/A").toString();
    // A missing name yields N/A from the default above, while a name that is present but empty
    // falls back to the device type name.
    if (name.isEmpty())
        return getDeviceTypeName (productId);
    return name.toStdString();
}

juce::String TandemlinkDevice::getAsciiName() const
{
    std::string name = settings.getProperty (nameId, juce::String()).toString().toStdString();
    if (name.empty())
        name = getDeviceTypeName (productId);
    std::string ascii;
    for (char c : name)
        if (uint8_t (c) < 0x80)
            ascii.push_back (c);
    return juce::String (ascii).trim();
}

// The property is held as a signed 64-bit number; the cast keeps the bit pattern, so ids with the
// top bit set survive.
uint64_t TandemlinkDevice::getUid() const { return uint64_t (juce::int64 (settings.getProperty (idId, juce::int64 (0)))); }

std::string TandemlinkDevice::getUidString() const
{
    char text[24];
    // Zero-padded to 16 digits, so 255 gives 0x00000000000000FF. That is 18 characters plus the
    // terminator, which fits the buffer.
    std::snprintf (text, sizeof text, "0x%016llX", static_cast<unsigned long long> (getUid()));
    return text;
}

int TandemlinkDevice::getOsVersion() const { return settings.getProperty (osVersionId, 0); }

std::string TandemlinkDevice::getOsName() const { return settings.getProperty (osNameId, "N/A").toString().toStdString(); }

int TandemlinkDevice::getInputBitDepth() const { return settings.getProperty (inputBitDepthId, 24); }

int TandemlinkDevice::getOutputBitDepth() const { return settings.getProperty (outputBitDepthId, 16); }

int TandemlinkDevice::getInputConfig() const { return settings.getProperty (inputConfigId, 0); }

int TandemlinkDevice::getOutputConfig() const { return settings.getProperty (outputConfigId, 0); }

std::string TandemlinkDevice::getInputChannelName (int index) const
{
    const ChannelTable t = getChannelTable (productId);
    // Negative indexes are rejected before the conversion to size_t, which would turn them into
    // huge values. An index outside the table gives an empty name.
    return index >= 0 && size_t (index) < t.inputs.size() ? t.inputs[size_t (index)].name : std::string();
}

std::string TandemlinkDevice::getOutputChannelName (int index) const
{
    const ChannelTable t = getChannelTable (productId);
    return index >= 0 && size_t (index) < t.outputs.size() ? t.outputs[size_t (index)].name : std::string();
}

bool TandemlinkDevice::hasFixedChannels() const { return getChannelTable (productId).fixedChannels; }

bool TandemlinkDevice::hasSelectableChannels() const { return getChannelTable (productId).selectableChannels; }

void TandemlinkDevice::reload()
{
    refresh();
    // A ValueTree is a handle to shared data, so plain assignment would make later edits show up
    // in the snapshot too. The copy follows refresh so that listeners find settings and snapshot
    // equal.
    snapshot = settings.createCopy();
    sendDeviceChanged();
}

void TandemlinkDevice::addListener (Listener* listener)
{
    if (listener)
        listeners.addIfNotAlreadyThere (listener);
}

void TandemlinkDevice::removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

void TandemlinkDevice::sendDeviceChanged()
{
    for (int i = listeners.size(); --i >= 0;)
    {
        // A callback may remove listeners, so the index is pulled back into range before use. If
        // three shrink to one during the first call, the next index of 1 becomes 0; an empty list
        // ends the loop.
        if (i >= listeners.size())
        {
            i = listeners.size() - 1;
            if (i < 0)
                break;
        }
        listeners.getUnchecked (i)->deviceChanged();
    }
}
