// Text: character classes, lengths, copies, appends, comparisons of 8-, 16- and 32-bit
// strings, UTF-8/UTF-16 codecs, a reader and a writer that convert between four encodings, conversions
// and integer-to-text, shared by both flavours. Strings end with a unit of value 0; memory comes from
// Core::memAlloc.
#pragma once

#include "zqcore/corebase.h"

namespace Core
{

constexpr uint32_t kEncodingLatin1 = 0; // one byte per character, code points 1..255
constexpr uint32_t kEncodingUtf8 = 1;
constexpr uint32_t kEncodingUtf16 = 2;
constexpr uint32_t kEncodingUtf32 = 3;
constexpr uint64_t kUnlimited = ~uint64_t (0);

int digitValue (int c);
int toUpper (int c);
int toLower (int c);
bool isLower (int c);
bool isUpper (int c);

uint64_t strLen (const char* s);
uint64_t utf8Size (const char* s);
uint64_t strLen16 (const char16_t* s);
uint64_t strLen32 (const char32_t* s);
uint64_t strLenMax (const char* s, uint64_t max, uint64_t* n);
uint64_t utf8Length (const char* s, uint64_t maxBytes, uint64_t* n);
uint64_t utf8WellFormedLength (const char* s, uint64_t maxBytes, uint64_t* n); // without a malformed byte
uint64_t utf16Length (const char16_t* s, uint64_t maxUnits, uint64_t* n);
uint64_t utf32Length (const char32_t* s, uint64_t max, uint64_t* n);
uint64_t utf8Offset (const char* s, uint64_t maxBytes, uint64_t chars);
uint64_t utf16Offset (const char16_t* s, uint64_t maxUnits, uint64_t chars);

uint64_t stringCopy (char* dst, const char* src, uint64_t size);
uint64_t utf8Copy (char* dst, const char* src, uint64_t size);
uint64_t stringCopy16 (char16_t* dst, const char16_t* src, uint64_t size);
uint64_t stringCopy32 (char32_t* dst, const char32_t* src, uint64_t size);
void stringAppend (char* dst, const char* src);
void utf8Append (char* dst, const char* src);
void stringAppend16 (char16_t* dst, const char16_t* src);
void stringAppend32 (char32_t* dst, const char32_t* src);
char* strDup (const char* s);
char16_t* strDup16 (const char16_t* s);
char32_t* strDup32 (const char32_t* s);

int stringCompare (const char* a, const char* b);
int stringCompareNoCase (const char* a, const char* b);
int stringCompareN (const char* a, const char* b, uint64_t n);
int stringCompareNoCaseN (const char* a, const char* b, uint64_t n);

bool isLegalUtf8 (const uint8_t* p, uint64_t length);
uint32_t utf8EncodedLength (uint32_t cp);
uint32_t utf8Encode (uint8_t* buffer, uint32_t cp);
uint32_t utf8Decode (const uint8_t** cursor, uint64_t* remaining, bool* ok);
uint32_t utf16Decode (const char16_t** cursor, uint64_t* remaining);
uint64_t convertUtf32ToUtf8 (uint8_t* dst, uint64_t dstSize, const char32_t** src, uint64_t* count);
uint64_t convertUtf16ToUtf32 (char32_t* dst, uint64_t dstCount, const char16_t** src, uint64_t* remaining);

class TextReader
{
public:
    TextReader() { init (nullptr, 0, kEncodingLatin1); }
    TextReader (const void* data, uint64_t length, uint32_t encoding) { init (data, length, encoding); }

    void init (const void* data, uint64_t length, uint32_t encoding);
    void setEncoding (uint32_t encoding);
    void reset() { init (mStart, mLength, mStartEncoding); }
    uint32_t status() const { return mStatus; }
    uint32_t next();
    bool skipUnit();
    void pushBack (uint32_t cp) { mPushedBack = cp; }

private:
    uint64_t mUnitSize = 1;
    uint32_t mEncoding = 0;
    uint32_t mStatus = 0;
    const void* mStart = nullptr;
    uint64_t mLength = 0;
    uint32_t mStartEncoding = 0;
    const uint8_t* mCursor = nullptr;
    uint64_t mRemaining = 0;
    uint32_t mPushedBack = 0;
};

class TextWriter
{
public:
    TextWriter() { init (kEncodingLatin1, 0); }
    TextWriter (void* buffer, uint64_t capacity, uint32_t encoding, uint8_t replacement);

    void init (uint32_t encoding, uint8_t replacement); // a writer that only counts
    void setUnitEncoding (uint32_t encoding);
    bool allocate (uint64_t capacity);
    bool put (uint32_t cp);
    bool count (uint32_t cp);
    bool terminate();
    void* buffer() const { return mBuffer; }
    uint64_t characters() const { return mCharacters; }
    uint64_t units() const { return mUnits; }
    uint64_t remaining() const { return mRemaining; }
    uint32_t status() const { return mStatus; }

private:
    bool unitsFor (uint32_t cp, uint32_t* units, uint32_t* latin1);

    uint64_t mUnitSize = 1;
    uint32_t mEncoding = 0;
    uint32_t mStatus = 0;
    void* mBuffer = nullptr;
    uint64_t mRemaining = kUnlimited;
    uint64_t mUnits = 0;
    uint64_t mCharacters = 0;
    uint8_t mReplacement = 0;
};

uint32_t convertText (TextWriter* writer, TextReader* reader);

uint64_t utf32ToUtf16 (const char32_t* src, char16_t* dst, uint64_t capacity);
uint64_t utf32ToUtf8 (const char32_t* src, char* dst, uint64_t capacity);
uint64_t utf16ToUtf32 (const char16_t* src, char32_t* dst, uint64_t capacity);
uint64_t utf16ToUtf8 (const char16_t* src, char* dst, uint64_t capacity);
uint64_t utf8ToUtf32 (const char* src, char32_t* dst, uint64_t capacity);
uint64_t utf8ToUtf16 (const char* src, char16_t* dst, uint64_t capacity);
char16_t* newUtf16FromUtf32 (const char32_t* src);
char* newUtf8FromUtf32 (const char32_t* src);
char32_t* newUtf32FromUtf16 (const char16_t* src);
char* newUtf8FromUtf16 (const char16_t* src);
char32_t* newUtf32FromUtf8 (const char* src);
char16_t* newUtf16FromUtf8 (const char* src);

// flags: 2 writes '+' for positive values, 4 suppresses any sign. The text is right-aligned in width.
uint64_t intToString (int64_t value, char* buffer, int base, bool upperCase, int width, uint32_t flags);

} // namespace Core
