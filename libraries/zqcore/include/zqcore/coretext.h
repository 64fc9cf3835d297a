// The text layer under its user-flavour names: sources and sinks that move code points between
// encodings, the conversions, the UTF primitives and the text functions (all over corestring.h), and
// the Unicode 10.0 character table with simple case mappings and general categories.
#pragma once

#include "zqcore/corestream.h"
#include "zqcore/corestring.h"

namespace Core
{

enum TextEncoding : int32_t
{
    kText8Bit = 0,
    kTextUtf8 = 1,
    kTextUtf16 = 2,
    kTextUtf32 = 3,
};

// Status after next(): 0 ok, 1 exhausted or malformed UTF-8, 2 a NUL ended the text, 3 a code point
// above 0x10FFFF, a surrogate or a broken UTF-16 pair. A length of kUnlimited reads up to the NUL.
class TextSource : public TextReader
{
public:
    TextSource() = default;
    TextSource (const uint8_t* text, uint64_t length) : TextReader (text, length, kText8Bit) {}
    TextSource (const char* utf8, uint64_t length) : TextReader (utf8, length, kTextUtf8) {}
    TextSource (const char16_t* utf16, uint64_t length) : TextReader (utf16, length, kTextUtf16) {}
    TextSource (const char32_t* utf32, uint64_t length) : TextReader (utf32, length, kTextUtf32) {}
    TextSource (const void* data, uint64_t length, int32_t encoding) : TextReader (data, length, uint32_t (encoding)) {}
    // Over a buffer object's bytes, in the given encoding.
    TextSource (const Writer& buffer, int32_t encoding);

    void rewind() { reset(); }
};

// Status after put(): 0 ok, 4 the buffer is full, 5 the code point is 0, above 0x10FFFF or a surrogate.
class TextSink : public TextWriter
{
public:
    TextSink() = default;
    TextSink (uint8_t* buffer, uint64_t capacity, uint8_t replacement) : TextWriter (buffer, capacity, kText8Bit, replacement) {}
    TextSink (char* buffer, uint64_t capacity) : TextWriter (buffer, capacity, kTextUtf8, 0) {}
    TextSink (char16_t* buffer, uint64_t capacity) : TextWriter (buffer, capacity, kTextUtf16, 0) {}
    TextSink (char32_t* buffer, uint64_t capacity) : TextWriter (buffer, capacity, kTextUtf32, 0) {}
    // Counts only.
    TextSink (int32_t encoding, uint8_t replacement) { init (uint32_t (encoding), replacement); }

    bool measure (uint32_t cp) { return count (cp); }
    void setEncoding (int32_t encoding) { setUnitEncoding (uint32_t (encoding)); }
};

inline uint32_t convertText (TextSink* sink, TextSource* source)
{
    return convertText (static_cast<TextWriter*> (sink), static_cast<TextReader*> (source));
}

// UTF primitives.
inline uint32_t utf8Length (uint32_t cp) { return utf8EncodedLength (cp); }
inline bool utf8IsLegal (const uint8_t* bytes, uint64_t length) { return isLegalUtf8 (bytes, length); }
inline uint64_t utf16ToUtf32Block (char32_t* out, uint64_t outCount, const char16_t** cursor, uint64_t* remaining)
{
    return convertUtf16ToUtf32 (out, outCount, cursor, remaining);
}
inline uint64_t utf32ToUtf8Block (uint8_t* out, uint64_t outSize, const char32_t** cursor, uint64_t* remaining)
{
    return convertUtf32ToUtf8 (out, outSize, cursor, remaining);
}

// Text functions.
inline uint64_t strLength (const char* s) { return strLen (s); }
inline uint64_t strLength16 (const char16_t* s) { return strLen16 (s); }
inline uint64_t strLength32 (const char32_t* s) { return strLen32 (s); }
inline uint64_t strLengthMax (const char* s, uint64_t max, uint64_t* n = nullptr) { return strLenMax (s, max, n); }
inline uint64_t utf8ValidLength (const char* s, uint64_t max, uint64_t* n = nullptr) { return utf8WellFormedLength (s, max, n); }
inline uint64_t utf16ValidLength (const char16_t* s, uint64_t max, uint64_t* n = nullptr) { return utf16Length (s, max, n); }
inline uint64_t utf32ValidLength (const char32_t* s, uint64_t max, uint64_t* n = nullptr) { return utf32Length (s, max, n); }
inline uint64_t utf8PrefixBytes (const char* s, uint64_t maxBytes, uint64_t maxChars) { return utf8Offset (s, maxBytes, maxChars); }
inline uint64_t utf16PrefixUnits (const char16_t* s, uint64_t maxUnits, uint64_t maxChars) { return utf16Offset (s, maxUnits, maxChars); }
inline void strAppend (char* dst, const char* src) { stringAppend (dst, src); }
inline void utf16Append (char16_t* dst, const char16_t* src) { stringAppend16 (dst, src); }
inline void utf32Append (char32_t* dst, const char32_t* src) { stringAppend32 (dst, src); }
inline int strCompare (const char* a, const char* b) { return stringCompare (a, b); }
inline int strCompareN (const char* a, const char* b, uint64_t n) { return stringCompareN (a, b, n); }
inline int strCompareNoCase (const char* a, const char* b) { return stringCompareNoCase (a, b); }
inline int strCompareNoCaseN (const char* a, const char* b, uint64_t n) { return stringCompareNoCaseN (a, b, n); }
inline int charToLower (int c) { return toLower (c); }
inline int charToUpper (int c) { return toUpper (c); }
inline bool isLowerAscii (int c) { return isLower (c); }
inline bool isUpperAscii (int c) { return isUpper (c); }
inline uint64_t integerToText (int64_t value, char* buffer, int base, bool upperCase, int width, uint32_t flags)
{
    return intToString (value, buffer, base, upperCase, width, flags);
}

// Character table -----------------------------------------------------------------------------------

struct CharInfo
{
    uint32_t codePoint;
    uint32_t lower;
    uint32_t upper;
    uint32_t category; // 1 Lu, 2 Ll, 3 Lt, 4 Lm, 5 Lo ... 29 Co in the standard's order; 0 not listed
};

extern const CharInfo kCharTable[];
extern const uint32_t kCharTableSize;

// Counts the leading entries whose code point is their index; ZqCore::init calls it.
void unicodeInit();
uint32_t unicodeDirectCount();
// Code points not listed (also those inside ranges listed by their ends) give {cp, cp, cp, 0}.
CharInfo charInfo (uint32_t cp);
bool isCasedLetter (uint32_t cp);
bool isLowerCase (uint32_t cp);
bool isUpperOrTitleCase (uint32_t cp);
uint32_t toUpperCase (uint32_t cp);
uint32_t toLowerCase (uint32_t cp);

} // namespace Core
