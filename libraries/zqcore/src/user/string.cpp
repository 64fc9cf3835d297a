// QVString, the character and comparison helpers, QVScanner and QVNamedList.
#include "zqcore/qvstring.h"

#include "zqcore/coreformat.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace
{
// Spare bytes that hold the terminator and let short appends go without a new allocation.
constexpr int32_t kSlack = 33;

int32_t textLength (const char* text) { return text ? int32_t (std::strlen (text)) : 0; }
} // namespace

// Construction and growth ----------------------------------------------------------------------------
bool QVString::allocate (int32_t capacity)
{
    // The old buffer is touched only once the new one exists, so a failure leaves the string as it
    // was.
    auto* buffer = static_cast<char*> (Core::memAlloc (uint64_t (capacity)));
    if (!buffer)
        return false;
    // Zeroing terminates the text in advance, since at most capacity - 1 bytes are copied in
    // below.
    Core::memZero (buffer, uint64_t (capacity));
    if (mBuffer)
    {
        // Shrinking cuts the text: a length of 10 in a capacity of 5 keeps 4 characters.
        int32_t keep = mLength < capacity ? mLength : capacity - 1;
        if (keep > 0)
            Core::memCopy (buffer, mBuffer, uint64_t (keep));
        Core::memFree (mBuffer);
        mLength = keep;
    }
    mBuffer = buffer;
    mCapacity = capacity;
    return true;
}

QVString::QVString() { allocate (kSlack); }

QVString::QVString (const QVString& other) : QVObject (other) { assign (other.mBuffer); }

QVString::QVString (char character, int32_t count)
{
    if (count <= 0)
    {
        allocate (kSlack);
        return;
    }
    if (!allocate (count + kSlack))
        return;
    Core::memFill (mBuffer, character, uint64_t (count));
    // Filling with zero characters gives an empty string, so the length agrees with the
    // terminator.
    mLength = character ? count : 0;
}

QVString::QVString (const char* text) { assign (text); }

QVString::~QVString() { Core::memFree (mBuffer); }

void QVString::assign (const char* text)
{
    int32_t n = textLength (text);
    // The string's own buffer needs no work, and must not reach the free below.
    if (text && text == mBuffer)
        return;
    if (!mBuffer || mCapacity < n + 1)
    {
        Core::memFree (mBuffer);
        mBuffer = nullptr;
        mLength = 0;
        if (!allocate (n + kSlack))
            return;
    }
    // The text may be a later part of this same buffer; that always fits without a new allocation,
    // and memMove() allows the overlap.
    if (n > 0)
        Core::memMove (mBuffer, text, uint64_t (n));
    mBuffer[n] = 0;
    mLength = n;
}

// A string without a buffer ignores the call, and a failed allocation leaves the text unchanged.
void QVString::append (const char* text)
{
    if (!text || !mBuffer)
        return;
    int32_t n = textLength (text);
    if (n == 0)
        return;
    // Checked before allocate(), which frees the buffer that text may point into.
    bool inside = text >= mBuffer && text < mBuffer + mCapacity;
    QVString copy;
    if (inside)
    {
        copy.assign (text); // appending a part of itself
        text = copy.mBuffer;
    }
    // The test with >= counts the terminator, which needs one byte beyond the joined length.
    if (mLength + n >= mCapacity && !allocate (mLength + n + 2))
        return;
    Core::memCopy (mBuffer + mLength, text, uint64_t (n));
    mBuffer[mLength + n] = 0;
    mLength = int32_t (std::strlen (mBuffer));
}

void QVString::appendChar (char c)
{
    if (!mBuffer)
        return;
    // Doubling keeps repeated calls from copying each time. At lengths 0 and 1 it gives too little
    // room for the character and the terminator, so mLength + 2 is used: length 1 asks for 3
    // bytes, length 2 for 4.
    if (mLength + 1 >= mCapacity && !allocate (mLength * 2 > mLength + 1 ? mLength * 2 : mLength + 2))
        return;
    mBuffer[mLength++] = c;
    mBuffer[mLength] = 0;
    // An appended zero ends the text, so the length is measured again and stays as before.
    if (c == 0)
        mLength = int32_t (std::strlen (mBuffer));
}

// Cuts the text or pads it with blanks up to n; a negative n counts as 0.
void QVString::setLength (int32_t n)
{
    if (n < 0)
        n = 0;
    if (!mBuffer)
        return;
    if (n >= mCapacity && !allocate (n + 1))
        return;
    for (int32_t i = mLength; i < n; ++i)
        mBuffer[i] = ' ';
    mBuffer[n] = 0;
    mLength = n;
}

void QVString::reserve (int32_t n)
{
    if (n < 0)
        n = 0;
    if (n > mCapacity)
        allocate (n + 1);
}

// Gives a large buffer back and starts over with a small one, whereas assign ("") keeps the buffer
// it has.
void QVString::makeEmpty()
{
    Core::memFree (mBuffer);
    mBuffer = nullptr;
    mLength = 0;
    mCapacity = 0;
    allocate (kSlack);
}

// Needed after writing into the buffer directly, because the length is stored and not measured on
// use.
void QVString::updateLength()
{
    if (!mBuffer)
        return;
    mBuffer[mCapacity - 1] = 0; // a direct write never runs past the buffer here
    mLength = int32_t (std::strlen (mBuffer));
}

// Comparison and search ---------------------------------------------------------------------------
int QVString::compare (const QVObject* other) const
{
    // An object of another type, or a missing buffer on either side, counts as equal.
    auto* s = dynamic_cast<const QVString*> (other);
    if (!s || !mBuffer || !s->mBuffer)
        return 0;
    int r = std::strcmp (mBuffer, s->mBuffer);
    // Reduced to -1, 0 or 1 because QVSortedCollection tests for exactly -1, while strcmp()
    // promises only a sign.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int QVString::compareText (const char* text) const { return std::strcmp (mBuffer ? mBuffer : "", text ? text : ""); }

int QVString::compareNoCase (const char* text) const { return ::compareNoCase (mBuffer, text); }

int32_t QVString::indexOf (const char* text) const
{
    if (!text || !mBuffer)
        return -1;
    const char* p = std::strstr (mBuffer, text);
    return p ? int32_t (p - mBuffer) : -1;
}

void QVString::left (QVString& out, int32_t n) const { mid (out, 0, n); }

// For "abcdef" and n = 2, mid() starts at 4 and gives "ef". A negative n gives an empty string.
void QVString::right (QVString& out, int32_t n) const
{
    if (n >= mLength)
    {
        out.assign (mBuffer);
        return;
    }
    mid (out, mLength - (n < 0 ? 0 : n), n);
}

void QVString::mid (QVString& out, int32_t start, int32_t n) const
{
    if (start < 0)
        start = 0;
    if (start > mLength || n <= 0)
    {
        out.assign ("");
        return;
    }
    // Written as a subtraction, since start + n could overflow for a large n.
    if (n > mLength - start)
        n = mLength - start;
    // Clearing out would wipe the source when both are the same string, so the part is taken
    // through a copy.
    if (&out == this)
    {
        QVString copy;
        mid (copy, start, n);
        out.assign (copy);
        return;
    }
    out.assign ("");
    out.reserve (n);
    if (n > 0)
        Core::memCopy (out.mBuffer, mBuffer + start, uint64_t (n));
    out.mBuffer[n] = 0;
    out.mLength = n;
}

// An n of -1 copies the whole text and other negative values copy nothing. No buffer size is
// passed, so the caller must provide the copied length plus one byte.
char* QVString::copyTo (char* buffer, int32_t n) const
{
    if (!buffer)
        return nullptr;
    if (n == -1 || n >= mLength)
        n = mLength;
    if (n < 0)
        n = 0;
    if (n > 0)
        Core::memCopy (buffer, mBuffer, uint64_t (n));
    buffer[n] = 0;
    return buffer;
}

// The caller owns the result and frees it with Core::memFree().
char* QVString::newCopy() const
{
    auto* copy = static_cast<char*> (Core::memAlloc (uint64_t (mLength) + 1));
    if (!copy)
        return nullptr;
    if (mLength > 0)
        Core::memCopy (copy, mBuffer, uint64_t (mLength));
    copy[mLength] = 0;
    return copy;
}

void QVString::toLower()
{
    // The cast matters because tolower() is undefined for negative values other than EOF, and char
    // may be signed.
    for (int32_t i = 0; i < mLength; ++i)
        mBuffer[i] = char (std::tolower (static_cast<unsigned char> (mBuffer[i])));
}

void QVString::toUpper()
{
    for (int32_t i = 0; i < mLength; ++i)
        mBuffer[i] = char (std::toupper (static_cast<unsigned char> (mBuffer[i])));
}

void QVString::replaceAll (const char* find, const char* replacement)
{
    int32_t findLength = textLength (find);
    if (findLength == 0 || mLength == 0)
        return;
    if (!replacement)
        replacement = "";
    QVString findCopy (find), replacementCopy (replacement); // either may point into this string
    int32_t replacementLength = replacementCopy.length();
    int32_t from = 0;
    // Each pass joins the left part, the replacement and the rest. Replacing "a" with "aa" in
    // "aba" gives "aaba" and goes on from 2, then gives "aabaa" and goes on from 5, where nothing
    // more is found.
    for (;;)
    {
        const char* hit = std::strstr (mBuffer + from, findCopy.getBuffer());
        if (!hit)
            return;
        int32_t at = int32_t (hit - mBuffer);
        QVString result;
        mid (result, 0, at);
        result.append (replacementCopy.getBuffer());
        QVString rest;
        mid (rest, at + findLength, mLength - at - findLength);
        result.append (rest.getBuffer());
        assign (result);
        from = at + replacementLength; // the replacement is never searched again
        // Keeps the next search inside the buffer if a failed allocation left the text shorter
        // than expected.
        if (from > mLength)
            return;
    }
}

// Formats into a local buffer first, so an argument may point into this string. The result is
// limited to that buffer's 2048 bytes.
void QVString::format (const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start (args, format);
    Core::vformatToBuffer (buffer, sizeof buffer, format, args);
    va_end (args);
    assign (buffer);
}

void QVString::setNumber (int32_t number) { format ("%d", number); }

// Stops at the first character that is not a digit and skips no leading blanks: "-12x" gives -12
// and " 5" gives 0. The unsigned sum wraps on overflow, where a signed one would be undefined.
int32_t QVString::toInt() const
{
    const char* p = mBuffer;
    if (!p)
        return 0;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint32_t v = 0;
    for (; isDecimalDigit (*p); ++p)
        v = v * 10 + uint32_t (*p - '0');
    return int32_t (negative ? 0u - v : v);
}

// Drops characters that are not part of a number and turns M and T into exponents: "1,250.5" reads
// as 1250.5, "2.5M" becomes "2.5E6", and "3T" becomes "3E3".
double QVString::toDouble() const
{
    char number[256];
    int32_t n = 0;
    // With n below 254 on entry, two characters and the terminator still fit in 256 bytes.
    for (int32_t i = 0; i < mLength && i < 256 && n < 254; ++i)
    {
        char c = mBuffer[i];
        if (c == '-' || c == '.' || isDecimalDigit (c) || c == 'E' || c == 'e')
            number[n++] = c;
        else if (c == 'M' || c == 'm' || c == 'T' || c == 't')
        {
            number[n++] = 'E';
            number[n++] = c == 'M' || c == 'm' ? '6' : '3';
        }
    }
    number[n] = 0;
    return std::strtod (number, nullptr);
}

void QVString::trimLeft()
{
    int32_t i = 0;
    while (i < mLength && isSpaceChar (static_cast<unsigned char> (mBuffer[i])))
        ++i;
    if (i == 0)
        return;
    // The extra byte moves the terminator along with the text.
    Core::memMove (mBuffer, mBuffer + i, uint64_t (mLength - i) + 1);
    mLength -= i;
}

void QVString::trimRight()
{
    while (mLength > 0 && isSpaceChar (static_cast<unsigned char> (mBuffer[mLength - 1])))
        mBuffer[--mLength] = 0;
}

// Builds the result separately, so out may be this string. "Az" becomes "417A".
void QVString::toHex (QVString& out) const
{
    static const char digits[] = "0123456789ABCDEF";
    QVString result;
    result.reserve (mLength * 2);
    for (int32_t i = 0; i < mLength; ++i)
    {
        auto c = static_cast<unsigned char> (mBuffer[i]);
        result.appendChar (digits[c >> 4]);
        result.appendChar (digits[c & 15]);
    }
    out.assign (result);
}

// Helpers --------------------------------------------------------------------------------------------
bool isAsciiLetter (int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Digits are not accepted here; isAlnumOrUnderscore() takes them.
bool isIdentifierChar (int c) { return isAsciiLetter (c) || c == '_'; }
bool isDecimalDigit (int c) { return c >= '0' && c <= '9'; }
// The range test comes first because isalnum() is defined only for EOF and unsigned char values.
bool isAlnumOrUnderscore (int c) { return c == '_' || (c >= 0 && c <= 255 && std::isalnum (c)); }

bool isSpaceChar (int c)
{
    // Maps a sign-extended char to its byte value, so -96 and 0xA0 are treated alike.
    c &= 0xFF;
    return (c >= 9 && c <= 13) || c == 32 || (c >= 0x81 && c <= 0x90 && c != 0x86) || (c >= 0x93 && c <= 0xA0);
}

int toLowerAscii (int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Null sorts before any text, and two nulls are equal. Only A to Z are folded, and bytes compare
// as signed, so those from 0x80 up sort before ASCII.
int compareNoCaseN (const char* a, const char* b, int32_t n)
{
    if (!a && !b)
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    for (int32_t i = 0; i < n; ++i)
    {
        auto x = static_cast<signed char> (toLowerAscii (a[i]));
        auto y = static_cast<signed char> (toLowerAscii (b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            break;
    }
    return 0;
}

int compareNoCase (const char* a, const char* b)
{
    // A length of 0 applies just the null rules.
    if (!a || !b)
        return compareNoCaseN (a, b, 0);
    int32_t la = textLength (a), lb = textLength (b);
    if (int r = compareNoCaseN (a, b, la < lb ? la : lb))
        return r;
    // When the common part is equal the shorter text sorts first: "ab" against "ABC" gives -1.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

namespace
{
// Cuts the part to fit and terminates it. A null or zero-sized output is skipped, so callers of
// splitPath() can leave out parts they do not need.
void copyPart (char* out, size_t size, const char* from, size_t n)
{
    if (!out || size == 0)
        return;
    if (n > size - 1)
        n = size - 1;
    if (n)
        std::memcpy (out, from, n);
    out[n] = 0;
}
} // namespace

// "C:/dir/a.b.txt" splits into "C:", "/dir/", "a.b" and ".txt": the folder keeps its slashes and
// the extension its dot, so the parts join to the path again if none was cut.
void splitPath (const char* path, char* drive, size_t driveSize, char* folder, size_t folderSize, char* name, size_t nameSize,
                char* extension, size_t extensionSize)
{
    if (!path)
        path = "";
    const char* p = path;
    size_t driveLength = (p[0] && p[1] == ':') ? 2 : 0;
    copyPart (drive, driveSize, p, driveLength);
    p += driveLength;
    const char* lastSlash = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/')
            lastSlash = q;
    const char* base = lastSlash ? lastSlash + 1 : p;
    copyPart (folder, folderSize, p, size_t (base - p));
    // Searched from the base name on, so a dot in a folder name does not start an extension.
    const char* dot = std::strrchr (base, '.');
    const char* end = base + std::strlen (base);
    copyPart (name, nameSize, base, size_t ((dot ? dot : end) - base));
    copyPart (extension, extensionSize, dot ? dot : end, dot ? size_t (end - dot) : 0);
}

// Scanner -------------------------------------------------------------------------------------------
namespace
{
bool isEscaped (char c) { return c == '"' || c == '\\' || c == '(' || c == ')'; }
} // namespace

// Takes the text up to the first delimiter outside quotes and returns where the next token starts,
// or null at the end of the text. With ',' as delimiter, "a,b" in quotes followed by , c gives a,b
// and returns c. A trailing delimiter returns an empty text, not null.
const char* QVScanner::nextToken (const char* text, QVString& out, char delimiter)
{
    out.assign ("");
    if (!text)
        return nullptr;
    while (*text == ' ')
        ++text;
    const char* end = text;
    bool quoted = false;
    for (;;)
    {
        char c = *end;
        if (c == 0)
            break;
        if (c == '"')
            quoted = !quoted;
        else if (c == '\\' && isEscaped (end[1]))
        {
            // Skips the pair as a whole, so an escaped quote does not switch the quoted state.
            end += 2;
            continue;
        }
        else if (!quoted && c == delimiter)
            break;
        ++end;
    }
    const char* from = text;
    const char* to = end;
    if (from < to && *from == '"')
    {
        ++from;
        if (to > from)
            --to;
    }
    QVString token;
    token.reserve (int32_t (to - from));
    for (const char* p = from; p < to; ++p)
    {
        // Drops the backslash of an escaped pair and keeps the character after it; other
        // backslashes stay.
        if (*p == '\\' && p + 1 < to && isEscaped (p[1]))
            ++p;
        token.appendChar (*p);
    }
    out.assign (token);
    if (*end == 0)
        return nullptr;
    const char* rest = end + 1;
    while (*rest == ' ')
        ++rest;
    return rest;
}

// Named list ---------------------------------------------------------------------------------------
QVNamedList::QVNamedList (const QVString& name) : mName (new QVString (name)), mText (new QVString), mItems (new QVCollection)
{
    // The list holds a counted reference to each part. A part can be null because the noexcept
    // operator new reports failure that way.
    if (mName)
        mName->retain();
    if (mText)
        mText->retain();
    if (mItems)
        mItems->retain();
}

QVNamedList::~QVNamedList()
{
    if (mItems)
    {
        // Empties the collection explicitly, so the items are let go even if another holder keeps
        // the collection alive.
        mItems->removeAll();
        mItems->release();
    }
    if (mText)
        mText->release();
    if (mName)
        mName->release();
}
