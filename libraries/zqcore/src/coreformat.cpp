#include "zqcore/coreformat.h"

#include <cstdio>

namespace Core
{

namespace
{
const char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
uint64_t textLength (const char* s, uint64_t max)
{
    uint64_t n = 0;
    while (n < max && s[n])
        ++n;
    return n;
}

} // namespace

void FormatSink::init (char* buffer, uint64_t size, FlushFunction flushFunction, uintptr_t context)
{
    mFlush = flushFunction;
    mFlushContext = context;
    mPosition = mRemaining = mTotal = 0;
    if (flushFunction)
    {
        mKind = Kind::Streaming;
        if (!buffer || size == 0)
        {
            mBuffer = mInternal;
            mSize = sizeof mInternal - 1;
        }
        else
        {
            mBuffer = buffer;
            mSize = size;
        }
    }
    else if (buffer && size != 0)
    {
        mKind = Kind::Buffer;
        mBuffer = buffer;
        mSize = size;
    }
    else
    {
        mKind = Kind::Counting;
        mBuffer = nullptr;
        mSize = 0;
    }
}

void FormatSink::begin()
{
    switch (mKind)
    {
        case Kind::Counting: mTotal = 0; break;
        case Kind::Buffer:
            mPosition = 0;
            mRemaining = mSize;
            break;
        case Kind::Streaming:
            mPosition = 0;
            mRemaining = mSize;
            mTotal = 0;
            break;
    }
}

void FormatSink::flush()
{
    if (mFlush)
        mFlush (mBuffer, mPosition, mFlushContext);
    mPosition = 0;
    mRemaining = mSize;
}

void FormatSink::write (const char* text, uint64_t n)
{
    switch (mKind)
    {
        case Kind::Counting: mTotal += n; break;
        case Kind::Buffer:
        {
            if (!text)
                break;
            uint64_t chunk = n < mRemaining ? n : mRemaining;
            for (uint64_t i = 0; i < chunk; ++i)
                mBuffer[mPosition + i] = text[i];
            mPosition += chunk;
            mRemaining -= chunk;
            break;
        }
        case Kind::Streaming:
            while (n > 0)
            {
                uint64_t chunk = n < mRemaining ? n : mRemaining;
                for (uint64_t i = 0; i < chunk; ++i)
                    mBuffer[mPosition + i] = text ? text[i] : ' ';
                if (text)
                    text += chunk;
                mPosition += chunk;
                mRemaining -= chunk;
                mTotal += chunk;
                n -= chunk;
                if (mRemaining == 0)
                    flush();
            }
            break;
    }
}

void FormatSink::putChar (char ch)
{
    if (mKind == Kind::Counting)
    {
        ++mTotal;
    }
    else if (mKind == Kind::Buffer)
    {
        if (mRemaining > 0)
        {
            mBuffer[mPosition++] = ch;
            --mRemaining;
        }
    }
    else
    {
        write (&ch, 1);
    }
}

void FormatSink::fill (char ch, uint64_t n)
{
    if (mKind == Kind::Counting)
    {
        mTotal += n;
        return;
    }
    char chunk[32];
    for (char& c : chunk)
        c = ch;
    while (n > 0)
    {
        uint64_t k = n < sizeof chunk ? n : sizeof chunk;
        write (chunk, k);
        n -= k;
    }
}

uint64_t FormatSink::count() const { return mKind == Kind::Buffer ? mPosition : mTotal; }

uint64_t FormatSink::finish()
{
    switch (mKind)
    {
        case Kind::Counting: return mTotal;
        case Kind::Buffer:
            if (mRemaining > 0)
                mBuffer[mPosition] = 0;
            else
                mBuffer[mSize - 1] = 0;
            return mPosition;
        case Kind::Streaming:
            if (mPosition > 0)
                flush();
            return mTotal;
    }
    return 0;
}

void formatNumber (FormatSink* sink, FormatConversion* s)
{
    char sign = 0;
    if (s->base == 10 && !s->isUnsigned)
        sign = char (s->sign);
    int32_t base = s->base < 2 ? 2 : (s->base > 36 ? 36 : s->base);
    const char* table = s->upperCase ? kUpperDigits : kLowerDigits;
    int32_t precision = s->precision;
    if (!(s->flags & kFlagPrecision) || precision < 0)
    {
        precision = 1;
    }
    else
    {
        s->flags &= ~kFlagZero;
        if (precision > 512)
            precision = 512;
    }
    char digits[64];
    int32_t n = 0;
    if (!(precision == 0 && s->value == 0))
    {
        uint64_t v = s->value;
        do
        {
            digits[n++] = table[v % uint64_t (base)];
            v /= uint64_t (base);
        } while (v);
    }
    if (s->flags & kFlagMinus)
        s->flags &= ~kFlagZero;
    int32_t zeros = precision - n > 0 ? precision - n : 0;
    int64_t total = zeros + n;
    char prefix[2];
    int prefixLength = 0;
    if (base == 8 && (s->flags & kFlagHash) && (n == 0 || digits[n - 1] != '0') && zeros == 0)
    {
        prefix[prefixLength++] = '0';
    }
    else if (base == 16 && (s->flags & kFlagHash) && s->value != 0)
    {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = table[33]; // 'X' or 'x'
    }
    total += prefixLength;
    if (sign)
        ++total;
    int64_t width = s->width;
    bool left = s->flags & kFlagMinus, zero = s->flags & kFlagZero;
    if (total < width && !left && !zero)
        sink->fill (' ', uint64_t (width - total));
    if (prefixLength)
        sink->write (prefix, uint64_t (prefixLength));
    if (sign)
        sink->putChar (sign);
    if (total < width && !left && zero)
        sink->fill ('0', uint64_t (width - total));
    if (zeros)
        sink->fill ('0', uint64_t (zeros));
    for (int32_t i = n - 1; i >= 0; --i)
        sink->putChar (digits[i]);
    if (total < width && left)
        sink->fill (' ', uint64_t (width - total));
}

namespace
{

void emitPadded (FormatSink* sink, const FormatConversion& s, const char* text, uint64_t length)
{
    uint64_t pad = s.width > 0 && uint64_t (s.width) > length ? uint64_t (s.width) - length : 0;
    char fillChar = (s.flags & kFlagZero) ? '0' : ' ';
    if (!(s.flags & kFlagMinus) && pad)
        sink->fill (fillChar, pad);
    sink->write (text, length);
    if ((s.flags & kFlagMinus) && pad)
        sink->fill (' ', pad);
}

} // namespace

uint64_t formatV (FormatSink* sink, const char* fmt, va_list args)
{
    sink->begin();
    if (!fmt)
        return sink->finish();
    va_list ap;
    va_copy (ap, args);
    const char* p = fmt;
    while (*p)
    {
        const char* start = p;
        while (*p && *p != '%')
            ++p;
        if (p > start)
            sink->write (start, uint64_t (p - start));
        if (!*p)
            break;
        ++p;
        if (*p == '%')
        {
            sink->putChar ('%');
            ++p;
            continue;
        }
        const char* conversionStart = p - 1;
        FormatConversion s;
#if ZQCORE_USER_FLAVOUR
        s.width = 0;
#endif
        for (;; ++p)
        {
            if (*p == '-')
                s.flags = (s.flags | kFlagMinus) & ~kFlagZero;
            else if (*p == '+')
                s.flags |= kFlagPlus;
            else if (*p == ' ')
                s.flags |= kFlagSpace;
            else if (*p == '#')
                s.flags |= kFlagHash;
            else if (*p == '0')
                s.flags |= (s.flags & kFlagMinus) ? 0 : kFlagZero;
            else
                break;
        }
        if (*p == '*')
        {
            s.width = va_arg (ap, int);
#if !ZQCORE_USER_FLAVOUR
            // The kernel flavour takes a negative width as left alignment; the user flavour uses it as
            // given, so it pads nothing.
            if (s.width < 0)
            {
                s.width = s.width == INT32_MIN ? INT32_MAX : -s.width;
                s.flags = (s.flags | kFlagMinus) & ~kFlagZero;
            }
#endif
            ++p;
        }
        else if (*p >= '0' && *p <= '9')
        {
            s.width = 0;
            while (*p >= '0' && *p <= '9')
            {
                if (s.width < 100000)
                    s.width = s.width * 10 + (*p - '0');
                ++p;
            }
        }
        if (*p == '.')
        {
            s.flags |= kFlagPrecision;
            ++p;
            if (*p == '*')
            {
                s.precision = va_arg (ap, int);
                ++p;
            }
            else
            {
                s.precision = 0;
                while (*p >= '0' && *p <= '9')
                {
                    if (s.precision < 100000)
                        s.precision = s.precision * 10 + (*p - '0');
                    ++p;
                }
            }
        }
        enum
        {
            kNone,
            kHH,
            kH,
            kL,
            kLL
        } length = kNone;
        if (p[0] == 'h' && p[1] == 'h')
        {
            length = kHH;
            p += 2;
        }
        else if (*p == 'h')
        {
            length = kH;
            ++p;
        }
        else if (p[0] == 'l' && p[1] == 'l')
        {
            length = kLL;
            p += 2;
        }
        else if (*p == 'l')
        {
            length = kL;
            ++p;
        }
        else if (*p == 'z' || *p == 't' || *p == 'I')
        {
            length = kLL;
            ++p;
        }
        s.conversion = *p;
        if (!*p)
            break;
        ++p;
        bool wide = length == kLL;
        switch (s.conversion)
        {
            case 'd':
            case 'i':
            {
                int64_t v = wide ? va_arg (ap, long long) : int64_t (va_arg (ap, int));
                s.isUnsigned = 0;
                if (v < 0)
                {
                    s.sign = '-';
                    s.value = uint64_t (0) - uint64_t (v);
                }
                else
                {
                    s.sign = (s.flags & kFlagPlus) ? '+' : ((s.flags & kFlagSpace) ? ' ' : 0);
                    s.value = uint64_t (v);
                }
                formatNumber (sink, &s);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X':
            {
                uint64_t v = wide ? va_arg (ap, unsigned long long) : uint64_t (va_arg (ap, unsigned));
                if (length == kHH)
                    v &= 0xFF;
                else if (length == kH)
                    v &= 0xFFFF;
                s.isUnsigned = 1;
                s.value = v;
                s.base = s.conversion == 'u' ? 10 : (s.conversion == 'o' ? 8 : 16);
                s.upperCase = s.conversion == 'X' ? 1 : (s.conversion == 'x' ? 0 : 1);
                formatNumber (sink, &s);
                break;
            }
            case 'p':
            case 'P':
                s.isUnsigned = 1;
                s.value = uint64_t (reinterpret_cast<uintptr_t> (va_arg (ap, void*)));
                s.base = 16;
                s.upperCase = 1;
                s.precision = 16;
                s.flags |= kFlagPrecision;
                formatNumber (sink, &s);
                break;
            case 'c':
            {
                char c = char (va_arg (ap, int));
                emitPadded (sink, s, &c, 1);
                break;
            }
            case 's':
            {
                const char* text = va_arg (ap, const char*);
                if (!text)
                    text = "(null)";
                uint64_t n = textLength (text, (s.flags & kFlagPrecision) && s.precision >= 0 ? uint64_t (s.precision) : ~uint64_t (0));
                emitPadded (sink, s, text, n);
                break;
            }
            case 'n':
            {
                auto* out = va_arg (ap, int32_t*);
                if (out)
                    *out = int32_t (sink->count());
                break;
            }
#if ZQCORE_USER_FLAVOUR
            case 'a':
            case 'A':
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            {
                double value = va_arg (ap, double);
                formatFloat (sink, value, conversionStart, uint64_t (p - conversionStart));
                break;
            }
#endif
            default:
                (void) conversionStart;
                va_end (ap);
                return sink->finish();
        }
    }
    va_end (ap);
    return sink->finish();
}

uint64_t formatToBuffer (char* buffer, uint64_t size, const char* fmt, ...)
{
    va_list args;
    va_start (args, fmt);
    uint64_t r = formatStringV (buffer, size, fmt, args);
    va_end (args);
    return r;
}

void formatFloat (FormatSink* sink, double value, const char* conversion, uint64_t length)
{
    if (!sink || !conversion || length < 2 || length > 63)
        return;
    // The platform's print sees only "%", the flags, digit width and precision and the conversion
    // character: no "*" (its arguments are not passed on) and no length modifier.
    char directive[64];
    uint64_t n = 0;
    for (uint64_t i = 0; i + 1 < length; ++i)
    {
        char c = conversion[i];
        if ((c == '%' || c == '-' || c == '+' || c == ' ' || c == '#' || c == '.' || (c >= '0' && c <= '9')) && n + 2 < sizeof directive)
            directive[n++] = c;
    }
    directive[n++] = conversion[length - 1];
    directive[n] = 0;
    char text[128];
    int produced = std::snprintf (text, sizeof text, directive, value);
    if (produced < 0)
        return;
    if (uint64_t (produced) < sizeof text)
    {
        sink->write (text, uint64_t (produced));
        return;
    }
    uint64_t size = uint64_t (produced) + 16;
    auto* large = static_cast<char*> (memAlloc (size));
    if (!large)
        return;
    int again = std::snprintf (large, size, directive, value);
    if (again > 0)
        sink->write (large, uint64_t (again) < size ? uint64_t (again) : size - 1);
    memFree (large);
}

uint64_t format (FormatSink* sink, const char* fmt, ...)
{
    va_list args;
    va_start (args, fmt);
    uint64_t r = formatV (sink, fmt, args);
    va_end (args);
    return r;
}

uint64_t formatStringV (char* buffer, uint64_t size, const char* fmt, va_list args)
{
    FormatSink sink (buffer, size);
    formatV (&sink, fmt, args);
    return sink.count();
}

uint64_t formatString (char* buffer, uint64_t size, const char* fmt, ...)
{
    va_list args;
    va_start (args, fmt);
    uint64_t r = formatStringV (buffer, size, fmt, args);
    va_end (args);
    return r;
}

} // namespace Core
