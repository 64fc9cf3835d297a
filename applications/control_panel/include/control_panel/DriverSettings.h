// The driver's buffer size and USB performance mode, shared by every instrument, with their allowed
// values; read from the first instrument that answers or from the driver's registry parameters.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class DriverSettings
{
public:
    DriverSettings();

    void reload();
    int getPreferredBufferSize() const;
    bool isPreferredBufferSizeForced() const;
    int getUsbBufferLength() const;
    int getUsbBufferCount() const;
    juce::String getPerformanceModeName (int index) const;
    int getPerformanceModeValue (int index) const;
    // False when the values could not be stored: no instrument took them and the registry refused
    // them (writing there needs administrator rights); getLastError() then says so.
    bool setPreferredBufferSize (int size);
    bool setPerformanceMode (int mode);
    // Why the last setter failed; empty after one that succeeded.
    const juce::String& getLastError() const { return lastError; }

    // The mode of a (length, count) pair; a pair no mode has gives 0.
    static int modeOf (int length, int count);

    const juce::Identifier settingsType { "settings" };
    const juce::Identifier preferredBufferSizeId { "preferredBufferSize" };
    const juce::Identifier preferredBufferSizeForcedId { "preferredBufferSizeForced" };
    const juce::Identifier usbBufferLengthId { "usbBufferLength" };
    const juce::Identifier usbBufferCountId { "usbBufferCount" };
    const juce::Identifier performanceModeId { "performanceMode" };
    const juce::Identifier capabilitiesType { "capabilities" };
    const juce::Identifier bufferSizeListId { "bufferSizeList" };
    const juce::Identifier usbBufferLengthListId { "usbBufferLengthList" };
    const juce::Identifier usbBufferCountListId { "usbBufferCountList" };
    const juce::Identifier performanceModeListId { "performanceModeList" };
    const juce::Identifier entryId { "entry" };
    const juce::Identifier valueId { "value" };
    const juce::Identifier entryNameId { "entryName" };

    juce::ValueTree settings;
    juce::ValueTree capabilities;

private:
    bool apply();
    juce::ValueTree modeEntry (int index) const;

    juce::String lastError;
};
