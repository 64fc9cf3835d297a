/*
 * Translates text between juce::String and the one-byte characters of the device. Both directions
 * share one Converter, built on first use, and both check every character with
 * isAllowedDeviceByte, so whatever the device's set lacks becomes a question mark. fromFixedLength
 * cuts the raw bytes out of a record field, in the form fromDevice takes.
 */
#include "machine_data/DeviceString.h"

#include "zandorix/ZandorixLogger.h"

#include <array>
#include <vector>

namespace
{
// Windows-1252 at 0x80..0x9F; its five undefined positions give U+0007.
constexpr std::array<juce::juce_wchar, 32> kCp1252High = {
    0x20AC, 0x0007, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0007, 0x017D, 0x0007,
    0x0007, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0007, 0x017E, 0x0178,
};

constexpr uint8_t kQuestionMark = 0x3F;
} // namespace

// The question mark itself is refused, yet toDevice and fromDevice put it in as the replacement,
// so a typed one still comes out unchanged.
bool DeviceString::isAllowedDeviceByte (uint8_t b)
{
    if (b >= 0x20 && b <= 0x7E)
    {
        switch (b)
        {
            case 0x22:
            case 0x2A:
            case 0x3A:
            case 0x3C:
            case 0x3E:
            case 0x3F:
            case 0x5C:
            case 0x7C: return false;
            default: return true;
        }
    }
    switch (b)
    {
        case 0xC4:
        case 0xC5:
        case 0xC6:
        case 0xC7:
        case 0xD1:
        case 0xD6:
        case 0xD8:
        case 0xDC:
        case 0xDF:
        case 0xE4:
        case 0xE5:
        case 0xE6:
        case 0xE7:
        case 0xF1:
        case 0xF6:
        case 0xF8:
        case 0xFC: return true;
        default: return false;
    }
}

DeviceString::Converter::Converter()
{
    TL_LOG_INFO ("Building character encoding conversion maps");
    for (int b = 0; b <= 254; ++b)
    {
        juce::juce_wchar cp = static_cast<juce::juce_wchar> (b);
        if (b >= 0x80 && b <= 0x9F)
            cp = kCp1252High[static_cast<size_t> (b - 0x80)];
        deviceToUnicode.set (static_cast<uint8_t> (b), cp);
        unicodeToDevice.set (cp, static_cast<uint8_t> (b));
    }
    // Has to follow the loop, which mapped U+2013 and U+2014 to 0x96 and 0x97. Those bytes are not
    // allowed, so without this step both dashes would become question marks instead of hyphens.
    for (juce::juce_wchar dash : { 0x2012, 0x2013, 0x2014, 0x2015 })
        unicodeToDevice.set (dash, 0x2D);
    unicodeToDevice.set (0x2053, 0x7E);
}

const DeviceString::Converter& DeviceString::converter()
{
    static const Converter instance;
    return instance;
}

std::string DeviceString::toDevice (const juce::String& text)
{
    const Converter& c = converter();
    std::string out;
    out.reserve (static_cast<size_t> (text.length()));
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar cp = p.getAndAdvance();
        uint8_t byte = kQuestionMark;
        if (c.unicodeToDevice.contains (cp))
        {
            const uint8_t found = c.unicodeToDevice[cp];
            if (isAllowedDeviceByte (found))
                byte = found;
        }
        out.push_back (static_cast<char> (byte));
    }
    return out;
}

juce::String DeviceString::fromDevice (const std::string& bytes)
{
    const Converter& c = converter();
    std::vector<juce::juce_wchar> chars;
    chars.reserve (bytes.size() + 1);
    for (char ch : bytes)
    {
        const auto b = static_cast<uint8_t> (ch);
        chars.push_back (c.deviceToUnicode[isAllowedDeviceByte (b) ? b : kQuestionMark]);
    }
    // A zero byte in the input has already become a question mark, so this terminator is the one
    // zero in the buffer.
    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

// A field filled to its last byte has no terminator, so fieldSize bounds the scan: eight letters
// in an eight-byte field give all eight.
std::string DeviceString::fromFixedLength (const uint8_t* field, size_t fieldSize)
{
    if (field == nullptr)
        return {};
    size_t n = 0;
    while (n < fieldSize && field[n] != 0)
        ++n;
    return std::string (reinterpret_cast<const char*> (field), n);
}
