/*
 * Converts binary blocks to and from the framework's own base64 text, which is a decimal byte
 * count, a dot and then six-bit digits. Decoding checks the count against the digits present
 * before it allocates anything.
 */
#include "plugin_base/State/ZazozUzaverText.h"

#include <cstdint>

namespace ZazozUzaverText
{
namespace
{
// Values run from 0 for the dot through A to Z, a to z and 0 to 9 up to 63 for plus. Other
// characters give -1 and are skipped by decode.
int digitValue (juce::juce_wchar c) noexcept
{
    if (c == '.')
        return 0;
    if (c >= 'A' && c <= 'Z')
        return 1 + (int) (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 27 + (int) (c - 'a');
    if (c >= '0' && c <= '9')
        return 53 + (int) (c - '0');
    if (c == '+')
        return 63;
    return -1;
}
} // namespace

juce::String encode (const juce::MemoryBlock& data) { return data.toBase64Encoding(); }

bool decode (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const int dot = text.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto countText = text.substring (0, dot).trim();

    if (countText.isEmpty() || !countText.containsOnly ("0123456789") || countText.length() > 12)
        return false;

    const auto count = (uint64_t) countText.getLargeIntValue();
    uint64_t numDigits = 0;

    for (auto p = text.getCharPointer() + (dot + 1); !p.isEmpty(); ++p)
        if (digitValue (*p) >= 0)
            ++numDigits;

    // Four digits carry 24 bits, enough for a count of 3 but not 4.
    if (count > numDigits * 6 / 8)
        return false;

    // Zeroed because the loop below only sets bits.
    out.setSize ((size_t) count, true);
    auto* bytes = static_cast<uint8_t*> (out.getData());
    const uint64_t numBits = count * 8;
    uint64_t bit = 0;

    for (auto p = text.getCharPointer() + (dot + 1); !p.isEmpty() && bit < numBits; ++p)
    {
        const int v = digitValue (*p);

        if (v < 0)
            continue;

        // Lowest bit first: in "1.BA", B is 2 and sets bit 1, A is 1 and sets bit 6, giving 0x42.
        for (int i = 0; i < 6 && bit < numBits; ++i, ++bit)
            if ((v >> i) & 1)
                bytes[bit / 8] = (uint8_t) (bytes[bit / 8] | (1u << (bit % 8)));
    }

    return true;
}
} // namespace ZazozUzaverText
