#include "win32/Utf.h"

#include <cstdint>

namespace win32
{
std::u16string toUtf16 (const std::string& utf8)
{
    std::u16string out;
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n)
    {
        const auto c = static_cast<unsigned char> (utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        for (std::size_t k = 1; k < len; ++k)
        {
            const auto next = i + k < n ? static_cast<unsigned char> (utf8[i + k]) : 0;
            if ((next & 0xC0) != 0x80)
            {
                len = 0; // cut off or not a continuation byte
                break;
            }
            cp = (cp << 6) | (next & 0x3Fu);
        }
        const uint32_t smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (len == 0 || cp < smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out += char16_t (0xFFFD); // one replacement per byte that starts no valid sequence
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            out += char16_t (0xD800 + (cp >> 10));
            out += char16_t (0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += char16_t (cp);
        }
    }
    return out;
}

std::string toUtf8 (std::u16string_view s)
{
    std::string out;
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            cp = 0xFFFD;
        }
        if (cp < 0x80)
        {
            out += char (cp);
        }
        else if (cp < 0x800)
        {
            out += char (0xC0 | (cp >> 6));
            out += char (0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += char (0xE0 | (cp >> 12));
            out += char (0x80 | ((cp >> 6) & 0x3F));
            out += char (0x80 | (cp & 0x3F));
        }
        else
        {
            out += char (0xF0 | (cp >> 18));
            out += char (0x80 | ((cp >> 12) & 0x3F));
            out += char (0x80 | ((cp >> 6) & 0x3F));
            out += char (0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string toUtf8 (const char16_t* s, std::size_t n)
{
    if (s == nullptr)
        return {};
    std::size_t length = 0;
    while (length < n && s[length] != 0)
        ++length;
    return toUtf8 (std::u16string_view (s, length));
}
} // namespace win32
