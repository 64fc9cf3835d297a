#include "zqcore/corestring.h"

namespace Core
{

namespace
{

constexpr const char* kSource = "libraries/zqcore/corestring";

bool isSurrogate (uint32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

uint64_t unitSizeOf (uint32_t encoding)
{
    switch (encoding)
    {
        case kEncodingUtf16: return 2;
        case kEncodingUtf32: return 4;
        default: return 1;
    }
}

uint32_t normalEncoding (uint32_t e) { return e <= kEncodingUtf32 ? e : kEncodingLatin1; }

uint32_t sequenceLength (uint8_t lead)
{
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    if (lead < 0xFC)
        return 5;
    return 6;
}

template <typename T>
uint64_t unitLength (const T* s)
{
    uint64_t n = 0;
    while (s[n])
        ++n;
    return n;
}

template <typename T>
uint64_t copyUnits (T* dst, const T* src, uint64_t size)
{
    if (!dst || !src || size == 0)
        return 0;
    uint64_t n = 0;
    while (n < size - 1 && src[n])
        ++n;
    for (uint64_t i = 0; i < n; ++i)
        dst[i] = src[i];
    if (n < size)
        dst[n] = 0;
    return n;
}

template <typename T>
void appendAt (T* end, const T* src)
{
    uint64_t i = 0;
    do
        end[i] = src[i];
    while (src[i++]);
}

template <typename T>
T* duplicate (const T* s)
{
    if (!s)
        return nullptr;
    uint64_t n = unitLength (s);
    auto* d = static_cast<T*> (memAlloc ((n + 1) * sizeof (T)));
    if (!d)
        return nullptr;
    for (uint64_t i = 0; i <= n; ++i)
        d[i] = s[i];
    return d;
}

int foldUnsigned (uint8_t c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

} // namespace

int digitValue (int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

int toUpper (int c) { return isLower (c) ? c - 32 : c; }
int toLower (int c) { return isUpper (c) ? c + 32 : c; }
bool isLower (int c) { return c >= 'a' && c <= 'z'; }
bool isUpper (int c) { return c >= 'A' && c <= 'Z'; }

uint64_t strLen (const char* s) { return unitLength (s); }
uint64_t utf8Size (const char* s) { return unitLength (s); }
uint64_t strLen16 (const char16_t* s) { return unitLength (s); }
uint64_t strLen32 (const char32_t* s) { return unitLength (s); }

uint64_t strLenMax (const char* s, uint64_t max, uint64_t* n)
{
    uint64_t len = 0;
    if (s)
        while (len < max && s[len])
            ++len;
    if (n)
        *n = len;
    return len;
}

bool isLegalUtf8 (const uint8_t* p, uint64_t length)
{
    if (!p || length < 1 || length > 4)
        return false;
    uint8_t lead = p[0];
    for (uint64_t i = 1; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return false;
    if (length > 1)
    {
        uint8_t second = p[1];
        if (lead == 0xE0 && second < 0xA0)
            return false;
        if (lead == 0xED && second > 0x9F)
            return false;
        if (lead == 0xF0 && second < 0x90)
            return false;
        if (lead == 0xF4 && second > 0x8F)
            return false;
    }
    if ((lead >= 0x80 && lead <= 0xC1) || lead > 0xF4)
        return false;
    return sequenceLength (lead) == length;
}

uint64_t utf8Length (const char* s, uint64_t maxBytes, uint64_t* n)
{
    uint64_t pos = 0, chars = 0;
    if (s)
    {
        auto* p = reinterpret_cast<const uint8_t*> (s);
        while (pos < maxBytes && p[pos])
        {
            uint32_t len = sequenceLength (p[pos]);
            if (len > maxBytes - pos || !isLegalUtf8 (p + pos, len))
            {
                ++pos; // the first byte of a malformed sequence counts
                break;
            }
            pos += len;
            ++chars;
        }
    }
    if (n)
        *n = chars;
    return pos;
}

uint64_t utf8WellFormedLength (const char* s, uint64_t maxBytes, uint64_t* n)
{
    uint64_t chars = 0;
    uint64_t pos = utf8Length (s, maxBytes, &chars);
    // utf8Length counts the first byte of a malformed sequence; the well-formed prefix ends before it.
    if (s)
    {
        auto* p = reinterpret_cast<const uint8_t*> (s);
        uint64_t good = 0;
        for (uint64_t c = 0; c < chars; ++c)
            good += sequenceLength (p[good]);
        pos = good;
    }
    if (n)
        *n = chars;
    return pos;
}

uint64_t utf16Length (const char16_t* s, uint64_t maxUnits, uint64_t* n)
{
    uint64_t pos = 0, chars = 0;
    if (s)
    {
        while (pos < maxUnits && s[pos])
        {
            char16_t u = s[pos];
            if (u >= 0xDC00 && u <= 0xDFFF)
                break;
            if (u >= 0xD800 && u <= 0xDBFF)
            {
                if (pos + 1 >= maxUnits || s[pos + 1] < 0xDC00 || s[pos + 1] > 0xDFFF)
                    break;
                pos += 2;
            }
            else
            {
                ++pos;
            }
            ++chars;
        }
    }
    if (n)
        *n = chars;
    return pos;
}

uint64_t utf32Length (const char32_t* s, uint64_t max, uint64_t* n)
{
    uint64_t pos = 0;
    if (s)
        while (pos < max && s[pos] && s[pos] <= 0x10FFFF && !isSurrogate (s[pos]))
            ++pos;
    if (n)
        *n = pos;
    return pos;
}

uint64_t utf8Offset (const char* s, uint64_t maxBytes, uint64_t chars)
{
    if (!s)
        return 0;
    auto* p = reinterpret_cast<const uint8_t*> (s);
    uint64_t pos = 0;
    for (uint64_t c = 0; c < chars && pos < maxBytes && p[pos]; ++c)
    {
        uint32_t len = sequenceLength (p[pos]);
        if (len > maxBytes - pos || !isLegalUtf8 (p + pos, len))
            break;
        pos += len;
    }
    return pos;
}

uint64_t utf16Offset (const char16_t* s, uint64_t maxUnits, uint64_t chars)
{
    if (!s)
        return 0;
    uint64_t pos = 0;
    for (uint64_t c = 0; c < chars && pos < maxUnits && s[pos]; ++c)
    {
        char16_t u = s[pos];
        if (u >= 0xDC00 && u <= 0xDFFF)
            break;
        if (u >= 0xD800 && u <= 0xDBFF)
        {
            if (pos + 1 >= maxUnits || s[pos + 1] < 0xDC00 || s[pos + 1] > 0xDFFF)
                break;
            pos += 2;
        }
        else
        {
            ++pos;
        }
    }
    return pos;
}

uint64_t stringCopy (char* dst, const char* src, uint64_t size) { return copyUnits (dst, src, size); }
uint64_t utf8Copy (char* dst, const char* src, uint64_t size) { return copyUnits (dst, src, size); }
uint64_t stringCopy16 (char16_t* dst, const char16_t* src, uint64_t size) { return copyUnits (dst, src, size); }
uint64_t stringCopy32 (char32_t* dst, const char32_t* src, uint64_t size) { return copyUnits (dst, src, size); }

void stringAppend (char* dst, const char* src)
{
    if (dst && src)
        appendAt (dst + strLenMax (dst, kUnlimited, nullptr), src);
}

void utf8Append (char* dst, const char* src)
{
    if (dst && src)
#if ZQCORE_USER_FLAVOUR
        appendAt (dst + utf8WellFormedLength (dst, kUnlimited, nullptr), src); // overwrites from the first invalid byte
#else
        appendAt (dst + utf8Length (dst, kUnlimited, nullptr), src);
#endif
}

void stringAppend16 (char16_t* dst, const char16_t* src)
{
    if (dst && src)
        appendAt (dst + utf16Length (dst, kUnlimited, nullptr), src);
}

void stringAppend32 (char32_t* dst, const char32_t* src)
{
    if (dst && src)
        appendAt (dst + utf32Length (dst, kUnlimited, nullptr), src);
}

char* strDup (const char* s) { return duplicate (s); }
char16_t* strDup16 (const char16_t* s) { return duplicate (s); }
char32_t* strDup32 (const char32_t* s) { return duplicate (s); }

int stringCompareN (const char* a, const char* b, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
    {
        auto x = static_cast<signed char> (a[i]), y = static_cast<signed char> (b[i]);
        if (x != y)
            return x - y;
        if (!x)
            return 0;
    }
    return 0;
}

int stringCompare (const char* a, const char* b) { return stringCompareN (a, b, kUnlimited); }

int stringCompareNoCaseN (const char* a, const char* b, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
    {
        int x = foldUnsigned (uint8_t (a[i])), y = foldUnsigned (uint8_t (b[i]));
        if (x != y)
            return x - y;
        if (!x)
            return 0;
    }
    return 0;
}

int stringCompareNoCase (const char* a, const char* b) { return stringCompareNoCaseN (a, b, kUnlimited); }

uint32_t utf8EncodedLength (uint32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    if (cp <= 0xFFFF)
        return 3;
    if (cp <= 0x10FFFF)
        return 4;
    return 0;
}

uint32_t utf8Encode (uint8_t* buffer, uint32_t cp)
{
    uint32_t len = utf8EncodedLength (cp);
    if (!buffer || len == 0)
        return len;
    static const uint8_t kLead[5] = { 0, 0x00, 0xC0, 0xE0, 0xF0 };
    for (uint32_t i = len - 1; i > 0; --i)
    {
        buffer[i] = uint8_t (0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    buffer[0] = uint8_t (kLead[len] | cp);
    return len;
}

uint32_t utf8Decode (const uint8_t** cursor, uint64_t* remaining, bool* ok)
{
    *ok = false;
    if (*remaining == 0)
        return 0xEE00;
    const uint8_t* p = *cursor;
    uint32_t len = sequenceLength (p[0]);
    if (len <= *remaining && isLegalUtf8 (p, len))
    {
        uint32_t cp;
        if (len == 1)
            cp = p[0];
        else
            cp = p[0] & (0x7Fu >> len);
        for (uint32_t i = 1; i < len; ++i)
            cp = (cp << 6) | (p[i] & 0x3Fu);
        *cursor += len;
        *remaining -= len;
        *ok = true;
        return cp;
    }
    uint8_t b = p[0];
    *cursor += 1;
    *remaining -= 1;
    return 0xEE00 + b;
}

uint32_t utf16Decode (const char16_t** cursor, uint64_t* remaining)
{
    if (*remaining == 0)
        return 0;
    const char16_t* p = *cursor;
    uint32_t u = p[0];
    if (!isSurrogate (u))
    {
        *cursor += 1;
        *remaining -= 1;
        return u;
    }
    if (u <= 0xDBFF && *remaining >= 2 && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
    {
        uint32_t cp = (u - 0xD800) * 0x400 + (p[1] - 0xDC00u) + 0x10000;
        *cursor += 2;
        *remaining -= 2;
        return cp;
    }
    return 0;
}

uint64_t convertUtf32ToUtf8 (uint8_t* dst, uint64_t dstSize, const char32_t** src, uint64_t* count)
{
    uint64_t bytes = 0;
    while (*count > 0)
    {
        uint32_t cp = **src;
        uint32_t len = utf8EncodedLength (cp);
        if (len == 0)
            break;
        if (dst)
        {
            if (bytes + len > dstSize)
                break;
            utf8Encode (dst + bytes, cp);
        }
        bytes += len;
        ++*src;
        --*count;
    }
    return bytes;
}

uint64_t convertUtf16ToUtf32 (char32_t* dst, uint64_t dstCount, const char16_t** src, uint64_t* remaining)
{
    const char16_t* cursor = *src;
    uint64_t left = *remaining;
    uint64_t chars = 0;
    while (left > 0 && (!dst || chars < dstCount))
    {
        if (*cursor == 0) // a terminator ends the text
            break;
        uint32_t cp = utf16Decode (&cursor, &left);
        if (cp == 0)
        {
            // A broken unit is skipped; a high surrogate in the last unit can be neither decoded nor skipped.
            if (left > 1)
            {
                ++cursor;
                --left;
                continue;
            }
            break;
        }
        if (dst)
            dst[chars] = char32_t (cp);
        ++chars;
    }
    if (dst)
    {
        *src = cursor;
        *remaining = left;
    }
    return chars;
}

// Reader ----------------------------------------------------------------------------------------

void TextReader::init (const void* data, uint64_t length, uint32_t encoding)
{
    mEncoding = normalEncoding (encoding);
    mUnitSize = unitSizeOf (mEncoding);
    mStatus = 0;
    mPushedBack = 0;
    mStart = data;
    mLength = length;
    mStartEncoding = encoding;
    mCursor = static_cast<const uint8_t*> (data);
    mRemaining = data ? length : 0;
}

void TextReader::setEncoding (uint32_t encoding)
{
    mEncoding = normalEncoding (encoding);
    mUnitSize = unitSizeOf (mEncoding);
}

uint32_t TextReader::next()
{
    if (mPushedBack)
    {
        uint32_t cp = mPushedBack;
        mPushedBack = 0;
        return cp;
    }
    if (mRemaining == 0)
    {
        mStatus = 1;
        return 0;
    }
    const uint8_t* savedCursor = mCursor;
    uint64_t savedRemaining = mRemaining;
    uint32_t cp = 0;
    switch (mEncoding)
    {
        case kEncodingUtf8:
        {
            bool ok = false;
            cp = utf8Decode (&mCursor, &mRemaining, &ok);
            if (!ok && *savedCursor != 0)
            {
                ZQ_ASSERT (0, kSource);
                mStatus = 1;
                mCursor = savedCursor;
                mRemaining = savedRemaining;
                return 0;
            }
            if (!ok)
                cp = 0;
            break;
        }
        case kEncodingUtf16:
        {
            auto* c = reinterpret_cast<const char16_t*> (mCursor);
            if (*c == 0)
            { // the terminator, not a malformed unit
                cp = 0;
                break;
            }
            cp = utf16Decode (&c, &mRemaining);
            mCursor = reinterpret_cast<const uint8_t*> (c);
            if (cp == 0)
            {
                mStatus = 3;
                mCursor = savedCursor;
                mRemaining = savedRemaining;
                return 0;
            }
            break;
        }
        case kEncodingUtf32:
            cp = *reinterpret_cast<const uint32_t*> (mCursor);
            mCursor += 4;
            --mRemaining;
            break;
        default:
            cp = *mCursor;
            ++mCursor;
            --mRemaining;
            break;
    }
    if (cp == 0)
    {
        mRemaining = 0;
        mStatus = 2;
        return 0;
    }
    if (cp > 0x10FFFF || isSurrogate (cp))
    {
        mStatus = 3;
        mCursor = savedCursor;
        mRemaining = savedRemaining;
        return 0;
    }
    return cp;
}

bool TextReader::skipUnit()
{
    if (mPushedBack)
    {
        mPushedBack = 0;
        return true;
    }
    if (mRemaining == 0)
    {
        mStatus = 1;
        return false;
    }
    mCursor += mUnitSize;
    --mRemaining;
    return true;
}

// Writer ----------------------------------------------------------------------------------------

TextWriter::TextWriter (void* buffer, uint64_t capacity, uint32_t encoding, uint8_t replacement)
{
    init (encoding, replacement);
    if (buffer)
    {
        mBuffer = buffer;
        mRemaining = capacity;
    }
}

void TextWriter::init (uint32_t encoding, uint8_t replacement)
{
    mEncoding = normalEncoding (encoding);
    mUnitSize = unitSizeOf (mEncoding);
    mStatus = 0;
    mBuffer = nullptr;
    mRemaining = kUnlimited;
    mUnits = 0;
    mCharacters = 0;
    mReplacement = replacement;
}

void TextWriter::setUnitEncoding (uint32_t encoding)
{
    mEncoding = normalEncoding (encoding);
    mUnitSize = unitSizeOf (mEncoding);
}

bool TextWriter::allocate (uint64_t capacity)
{
    mStatus = 0;
    if (capacity == 0)
        capacity = mUnits + 1;
    if (capacity > kUnlimited / mUnitSize)
        return false;
    void* b = memAlloc (capacity * mUnitSize);
    if (!b)
        return false;
    mBuffer = b;
    mRemaining = capacity;
    mUnits = 0;
    mCharacters = 0;
    return true;
}

bool TextWriter::unitsFor (uint32_t cp, uint32_t* units, uint32_t* latin1)
{
    if (cp == 0 || cp > 0x10FFFF || isSurrogate (cp))
    {
        mStatus = 5;
        return false;
    }
    switch (mEncoding)
    {
        case kEncodingUtf8:
            *units = utf8EncodedLength (cp);
            if (*units == 0)
            {
                mStatus = 5;
                return false;
            }
            break;
        case kEncodingUtf16: *units = cp > 0xFFFF ? 2 : 1; break;
        case kEncodingUtf32: *units = 1; break;
        default:
            *latin1 = cp < 256 ? cp : mReplacement;
            *units = *latin1 ? 1 : 0;
            break;
    }
    return true;
}

bool TextWriter::put (uint32_t cp)
{
    uint32_t units = 0, latin1 = 0;
    if (!unitsFor (cp, &units, &latin1))
        return false;
    if (units == 0)
    { // dropped: no replacement character
        mStatus = 0;
        return true;
    }
    if (mRemaining < units)
    {
        mStatus = 4;
        return false;
    }
    if (mBuffer)
    {
        switch (mEncoding)
        {
            case kEncodingUtf8: utf8Encode (static_cast<uint8_t*> (mBuffer) + mUnits, cp); break;
            case kEncodingUtf16:
            {
                auto* b = static_cast<char16_t*> (mBuffer) + mUnits;
                if (cp > 0xFFFF)
                {
                    b[0] = char16_t ((cp - 0x10000) / 0x400 + 0xD800);
                    b[1] = char16_t ((cp - 0x10000) % 0x400 + 0xDC00);
                }
                else
                {
                    b[0] = char16_t (cp);
                }
                break;
            }
            case kEncodingUtf32: static_cast<char32_t*> (mBuffer)[mUnits] = char32_t (cp); break;
            default: static_cast<uint8_t*> (mBuffer)[mUnits] = uint8_t (latin1); break;
        }
    }
    mUnits += units;
    mCharacters += 1;
    if (mRemaining != kUnlimited)
        mRemaining -= units;
    mStatus = 0;
    return true;
}

bool TextWriter::count (uint32_t cp)
{
    uint32_t units = 0, latin1 = 0;
    if (!unitsFor (cp, &units, &latin1))
        return false;
    if (units)
    {
        mUnits += units;
        mCharacters += 1;
    }
    mStatus = 0;
    return true;
}

bool TextWriter::terminate()
{
    if (!mBuffer || mRemaining == 0)
        return false;
    mRemaining = 0;
    switch (mEncoding)
    {
        case kEncodingUtf16: static_cast<char16_t*> (mBuffer)[mUnits] = 0; break;
        case kEncodingUtf32: static_cast<char32_t*> (mBuffer)[mUnits] = 0; break;
        default: static_cast<uint8_t*> (mBuffer)[mUnits] = 0; break;
    }
    mUnits += 1;
    return true;
}

uint32_t convertText (TextWriter* writer, TextReader* reader)
{
    bool counting = writer->buffer() == nullptr;
    for (;;)
    {
        uint32_t cp = reader->next();
        if (cp == 0)
            return reader->status();
        if (!(counting ? writer->count (cp) : writer->put (cp)))
            return writer->status();
    }
}

// Conversions -----------------------------------------------------------------------------------

namespace
{

uint64_t convertInto (const void* src, uint32_t from, void* dst, uint64_t capacity, uint32_t to)
{
    TextReader reader (src, kUnlimited, from);
    if (!dst)
    { // only counts
        TextWriter counter;
        counter.init (to, 0);
        convertText (&counter, &reader);
        return counter.characters();
    }
    if (capacity == 0)
        return 0;
    TextWriter writer (dst, capacity, to, 0);
    convertText (&writer, &reader);
    writer.terminate();
    return writer.characters();
}

void* convertNew (const void* src, uint32_t from, uint32_t to)
{
    if (!src)
        return nullptr;
    TextReader reader (src, kUnlimited, from);
    TextWriter counter;
    counter.init (to, 0);
    convertText (&counter, &reader);
    uint64_t n = counter.units();
    if (n == 0)
        return nullptr;
    uint64_t unit = unitSizeOf (to);
    void* buffer = memAlloc ((n + 1) * unit);
    if (!buffer)
        return nullptr;
    reader.reset();
    TextWriter writer (buffer, n + 1, to, 0);
    convertText (&writer, &reader);
    switch (to)
    {
        case kEncodingUtf16: static_cast<char16_t*> (buffer)[n] = 0; break;
        case kEncodingUtf32: static_cast<char32_t*> (buffer)[n] = 0; break;
        default: static_cast<char*> (buffer)[n] = 0; break;
    }
    return buffer;
}

} // namespace

uint64_t utf32ToUtf16 (const char32_t* s, char16_t* d, uint64_t c) { return convertInto (s, kEncodingUtf32, d, c, kEncodingUtf16); }
uint64_t utf32ToUtf8 (const char32_t* s, char* d, uint64_t c) { return convertInto (s, kEncodingUtf32, d, c, kEncodingUtf8); }
uint64_t utf16ToUtf32 (const char16_t* s, char32_t* d, uint64_t c) { return convertInto (s, kEncodingUtf16, d, c, kEncodingUtf32); }
uint64_t utf16ToUtf8 (const char16_t* s, char* d, uint64_t c) { return convertInto (s, kEncodingUtf16, d, c, kEncodingUtf8); }
uint64_t utf8ToUtf32 (const char* s, char32_t* d, uint64_t c) { return convertInto (s, kEncodingUtf8, d, c, kEncodingUtf32); }
uint64_t utf8ToUtf16 (const char* s, char16_t* d, uint64_t c) { return convertInto (s, kEncodingUtf8, d, c, kEncodingUtf16); }

char16_t* newUtf16FromUtf32 (const char32_t* s) { return static_cast<char16_t*> (convertNew (s, kEncodingUtf32, kEncodingUtf16)); }
char* newUtf8FromUtf32 (const char32_t* s) { return static_cast<char*> (convertNew (s, kEncodingUtf32, kEncodingUtf8)); }
char32_t* newUtf32FromUtf16 (const char16_t* s) { return static_cast<char32_t*> (convertNew (s, kEncodingUtf16, kEncodingUtf32)); }
char* newUtf8FromUtf16 (const char16_t* s) { return static_cast<char*> (convertNew (s, kEncodingUtf16, kEncodingUtf8)); }
char32_t* newUtf32FromUtf8 (const char* s) { return static_cast<char32_t*> (convertNew (s, kEncodingUtf8, kEncodingUtf32)); }
char16_t* newUtf16FromUtf8 (const char* s) { return static_cast<char16_t*> (convertNew (s, kEncodingUtf8, kEncodingUtf16)); }

uint64_t intToString (int64_t value, char* buffer, int base, bool upperCase, int width, uint32_t flags)
{
    if (value == 0)
    {
        if (width == 0)
        {
            if (buffer)
                buffer[0] = 0;
            return 0;
        }
        if (buffer)
        {
            buffer[0] = '0';
            buffer[1] = 0;
        }
        return 1;
    }
    if (base < 2 || base > 16)
        base = 10;
    char sign = 0;
    uint64_t magnitude;
    if (value < 0)
    {
        sign = '-';
        magnitude = uint64_t (0) - uint64_t (value);
    }
    else
    {
        magnitude = uint64_t (value);
        if (flags & 2)
            sign = '+';
    }
    if (flags & 4)
        sign = 0;
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[72];
    uint64_t n = 0;
    while (magnitude)
    {
        text[n++] = digits[magnitude % uint64_t (base)];
        magnitude /= uint64_t (base);
    }
    // The sign stands right before the digits; spaces fill up to the width in front of both.
    if (sign)
        text[n++] = sign;
    uint64_t fill = width > 0 && uint64_t (width) > n ? uint64_t (width) - n : 0;
    if (buffer)
    {
        for (uint64_t i = 0; i < fill; ++i)
            buffer[i] = ' ';
        for (uint64_t i = 0; i < n; ++i)
            buffer[fill + i] = text[n - 1 - i];
        buffer[fill + n] = 0;
    }
    return fill + n;
}

} // namespace Core
