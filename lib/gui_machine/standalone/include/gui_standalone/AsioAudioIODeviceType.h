#pragma once
// The ASIO device type: the drivers registered under HKEY_LOCAL_MACHINE\SOFTWARE\ASIO, created by
// their CLSID and driven through IASIO. One ASIO device runs at a time: the driver's callbacks carry
// no context, so they go to the device that created its buffers last.

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdint>

namespace zandorix
{
class AsioAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "ASIO";

    AsioAudioIODeviceType();
    ~AsioAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The braced CLSID text registered for a scanned driver, empty when unknown. */
    juce::String getClassIdOf (const juce::String& deviceName) const;

    /** Sample conversion between a driver's buffer and the framework's floats. Only the little-endian
        32-bit integer and float types are handled; false for any other type (nothing is written). */
    static bool supportsSampleType (int32_t sampleType);
    static bool convertToFloat (int32_t sampleType, const void* source, float* destination, int numSamples) noexcept;
    static bool convertFromFloat (int32_t sampleType, const float* source, void* destination, int numSamples) noexcept;

private:
    juce::StringArray names, classIds;
    bool hasScanned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsioAudioIODeviceType)
};
} // namespace zandorix
