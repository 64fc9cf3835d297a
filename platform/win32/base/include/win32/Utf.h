#pragma once
// UTF-8 and UTF-16 text conversion for the stand-ins: the kernel's 16-bit strings, the registry's
// UTF-16LE values. A malformed sequence becomes U+FFFD; nothing is read past the given length.
#include <cstddef>
#include <string>
#include <string_view>

namespace win32
{
/** UTF-8 text as UTF-16. */
std::u16string toUtf16 (const std::string& utf8);

/** Every unit as UTF-8, NULs included. */
std::string toUtf8 (std::u16string_view text);

/** At most `length` UTF-16 units as UTF-8, stopping at a NUL; null text gives an empty string. */
std::string toUtf8 (const char16_t* text, std::size_t length = std::size_t (-1));
} // namespace win32
