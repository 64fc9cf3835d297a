#pragma once

#include <juce_core/juce_core.h>

/** The text form of stored project data: the decimal byte count, ".", then one character per 6 bits of
    the data, least significant bits first, from the alphabet ".A-Za-z0-9+" (the framework's
    memory-block encoding, not RFC 4648). */
namespace ZazozUzaverText
{
juce::String encode (const juce::MemoryBlock& data);

/** Decodes text into out. Characters outside the alphabet are skipped. Refuses (false, out empty) a
    text without ".", a count that is not a plain decimal number, and a count larger than the characters
    after the "." can hold, so a corrupt text never makes it allocate more than the text itself. */
bool decode (const juce::String& text, juce::MemoryBlock& out);
} // namespace ZazozUzaverText
