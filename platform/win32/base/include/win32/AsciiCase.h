#pragma once
// ASCII case folding for the case-insensitive names of the stand-ins (registry keys and values,
// device paths); other characters stay as they are.
#include <string>

namespace win32
{
template <typename Char>
constexpr Char asciiToLower (Char c)
{
    return c >= Char ('A') && c <= Char ('Z') ? Char (c + ('a' - 'A')) : c;
}

template <typename Char>
constexpr Char asciiToUpper (Char c)
{
    return c >= Char ('a') && c <= Char ('z') ? Char (c - ('a' - 'A')) : c;
}

/** The text with A to Z folded to a to z. */
inline std::string asciiLower (std::string s)
{
    for (char& c : s)
        c = asciiToLower (c);
    return s;
}

inline bool asciiEqualNoCase (const std::string& a, const std::string& b) { return asciiLower (a) == asciiLower (b); }
} // namespace win32
