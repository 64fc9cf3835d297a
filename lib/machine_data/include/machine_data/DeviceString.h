#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Conversion between juce::String and the instruments' 8-bit names. The instruments show a subset of
    104 characters of Windows-1252; every other character becomes '?'. */
class DeviceString
{
public:
    /** One device byte per character of text, in order; refused characters become 0x3F. */
    static std::string toDevice (const juce::String& text);
    /** One character per device byte, in order; bytes the instrument cannot hold become '?'. */
    static juce::String fromDevice (const std::string& bytes);
    /** The bytes of a fixed-length field up to its first NUL, or all of them when there is none. */
    static std::string fromFixedLength (const uint8_t* field, size_t fieldSize);

    /** Whether the instrument accepts this device byte in a name. */
    static bool isAllowedDeviceByte (uint8_t byte);

    /** The two lookup tables, built once per process on first use. */
    class Converter
    {
    public:
        Converter();
        juce::HashMap<uint8_t, juce::juce_wchar> deviceToUnicode;
        juce::HashMap<juce::juce_wchar, uint8_t> unicodeToDevice;
    };

private:
    static const Converter& converter();
};
