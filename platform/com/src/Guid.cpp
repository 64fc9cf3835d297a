/*
 * Turns GUIDs into braced text and back. Parsing checks the length and punctuation first, which
 * keeps every later index inside the string.
 */
#include "com/Com.h"

#include <cstdio>

namespace com
{
std::string guidToString (const GUID& g)
{
    // The text takes 38 characters and a terminator, 39 of the 40 bytes.
    char text[40];
    std::snprintf (text, sizeof (text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
                   g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace
{
int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The caller makes sure at + digits lies within the text. Each digit shifts the value by four
// bits: "1F" gives 1, then 0x1F.
bool readHex (const std::string& t, size_t at, size_t digits, uint32_t& out)
{
    out = 0;
    for (size_t i = 0; i < digits; ++i)
    {
        int v = hexValue (t[at + i]);
        if (v < 0)
            return false;
        out = (out << 4) | static_cast<uint32_t> (v);
    }
    return true;
}
} // namespace

bool guidFromString (const std::string& t, GUID& g)
{
    if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' || t[24] != '-')
        return false;
    uint32_t a, b, c, d;
    if (!readHex (t, 1, 8, a) || !readHex (t, 10, 4, b) || !readHex (t, 15, 4, c))
        return false;
    GUID out {};
    out.Data1 = a;
    out.Data2 = static_cast<uint16_t> (b);
    out.Data3 = static_cast<uint16_t> (c);
    // Offsets of the eight byte pairs; 22 is followed by 25 to step over the dash at 24.
    const size_t bytes[8] = { 20, 22, 25, 27, 29, 31, 33, 35 };
    for (int i = 0; i < 8; ++i)
    {
        if (!readHex (t, bytes[i], 2, d))
            return false;
        out.Data4[i] = static_cast<uint8_t> (d);
    }
    // Written only after every field parsed, so a failure leaves the caller's GUID as it was.
    g = out;
    return true;
}
} // namespace com
