// The control panel's model of one instrument: a settings tree read from the driver, a snapshot of
// it that tells unapplied edits, the model's channel table and its level meters.
#pragma once

#include "control_panel/ChannelTable.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>
#include <string>

class TandemlinkDevice
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void deviceChanged() = 0;
    };

    TandemlinkDevice();
    virtual ~TandemlinkDevice();

    virtual void refresh() = 0;
    virtual bool writeChannelConfig() = 0;
    virtual bool writeName() = 0;
    virtual bool isOpen() = 0;
    virtual float getInputLevel (int channel) = 0;
    virtual float getOutputLevel (int channel) = 0;
    virtual bool validateChannelConfig (juce::String& message);

    std::string getName() const;
    juce::String getAsciiName() const;
    uint64_t getUid() const;
    std::string getUidString() const;
    int getOsVersion() const;
    std::string getOsName() const;
    int getInputBitDepth() const;
    int getOutputBitDepth() const;
    int getInputConfig() const;
    int getOutputConfig() const;

    std::string getInputChannelName (int index) const;
    std::string getOutputChannelName (int index) const;
    bool hasFixedChannels() const;
    bool hasSelectableChannels() const;

    // refresh(), then the snapshot, then every listener hears deviceChanged().
    void reload();

    // Null and duplicates are ignored.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    // deviceChanged() of every listener, last added first; a listener may remove itself meanwhile.
    void sendDeviceChanged();
    int getNumListeners() const { return listeners.size(); }

    juce::ValueTree settings;
    juce::ValueTree snapshot;

    const juce::Identifier settingsType { "settings" };
    const juce::Identifier nameId { "name" };
    const juce::Identifier idId { "id" };
    const juce::Identifier osVersionId { "osVersion" };
    const juce::Identifier osNameId { "osName" };
    const juce::Identifier driverVersionId { "driverVersion" };
    const juce::Identifier inputBitDepthId { "inputBitDepth" };
    const juce::Identifier outputBitDepthId { "outputBitDepth" };
    const juce::Identifier inputConfigId { "inputConfig" };
    const juce::Identifier outputConfigId { "outputConfig" };

    uint32_t productId = 0;
    bool valid = true;

protected:
    juce::Array<Listener*> listeners;
};

// A text field of the driver or the instrument read as ASCII: it ends at the first zero byte or at the
// field's end, and is empty when a byte of 0x80 or above comes before that end.
std::string readAsciiField (const uint8_t* bytes, size_t width);
