// The device model over the USB driver: every request goes to the "\CONTROL" file of the instrument's
// USBDevice record.
#pragma once

#include "control_panel/DeviceRecords.h"
#include "control_panel/DriverAccess.h"
#include "control_panel/TandemlinkDevice.h"

#include <juce_events/juce_events.h>

class DurnavelTandemlinkDevice : public TandemlinkDevice, private juce::Timer
{
public:
    DurnavelTandemlinkDevice (USBDevice* record, bool startLevelTimer);
    ~DurnavelTandemlinkDevice() override;

    void refresh() override;
    bool writeChannelConfig() override;
    bool writeName() override;
    bool isOpen() override { return usbDevice != nullptr; }
    float getInputLevel (int channel) override;
    float getOutputLevel (int channel) override;
    bool validateChannelConfig (juce::String& message) override;

    // The record the device was made for; compared only, never used when the device could not open it.
    USBDevice* getAttachedRecord() const { return attachedRecord; }
    USBDevice* getUsbDevice() const { return usbDevice; }

    bool readConfig (ConfigRecord& out);
    bool readChannelMap (ChannelMapRecord& out);
    bool readOsVersion (int& version, juce::String& name);
    bool readDriverVersion (juce::String& text);
    void checkConnection();
    // One level read (what the 100 ms timer does).
    void updateLevels();

private:
    void timerCallback() override { updateLevels(); }
    bool writeConfigAndChannelMap (ConfigAndChannelMapRecord& record);
    bool dispatch (uint32_t code, const void* payload, size_t payloadLength, void* reply, size_t replyLength);

    USBDevice* usbDevice = nullptr;
    USBDevice* attachedRecord = nullptr;
    int32_t levels[64] = {};
    juce::CriticalSection levelLock;
    bool refreshComplete = false; // the last refresh() read everything
};
