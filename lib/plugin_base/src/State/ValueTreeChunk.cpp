#include "plugin_base/State/ValueTreeChunk.h"

#include <cstdint>
#include <cstring>
#include <set>

namespace ValueTreeChunk
{
namespace
{
// Stream markers of the framework's var format.
enum : uint8_t
{
    markerInt = 1,
    markerTrue = 2,
    markerFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8,
    markerUndefined = 9
};

class Walker
{
public:
    Walker (const uint8_t* d, size_t n) : data (d), end (n) {}

    bool tree (int depth)
    {
        if (depth > maxDepth)
            return fail ("nesting too deep");

        juce::String type;

        if (!string (type))
            return false;

        if (type.isEmpty())
            return fail ("tree without a type");

        int numProperties = 0;

        // A property takes at least three bytes (a one-character name, its terminator, a size byte).
        if (!count (numProperties, 3))
            return false;

        // The framework writes each name once; a repeated one would be compared against the first.
        std::set<juce::String> names;

        for (int i = 0; i < numProperties; ++i)
        {
            juce::String name;

            if (!string (name))
                return false;

            if (name.isEmpty())
                return fail ("property without a name");

            if (!names.insert (name).second)
                return fail ("property named twice");

            if (!value (depth))
                return false;
        }

        int numChildren = 0;

        // A child tree takes at least four bytes (type, terminator, two zero counts).
        if (!count (numChildren, 4))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (!tree (depth + 1))
                return false;

        return true;
    }

    juce::String error;

private:
    size_t remaining() const noexcept { return end - pos; }

    bool fail (const char* reason)
    {
        if (error.isEmpty())
            error = juce::String (reason) + " at byte " + juce::String ((juce::int64) pos);

        return false;
    }

    bool compressedInt (int& result)
    {
        if (remaining() < 1)
            return fail ("truncated");

        const uint8_t sizeByte = data[pos++];

        if (sizeByte == 0)
        {
            result = 0;
            return true;
        }

        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4)
            return fail ("bad integer size");

        if (remaining() < (size_t) numBytes)
            return fail ("truncated");

        uint32_t v = 0;

        for (int i = 0; i < numBytes; ++i)
            v |= (uint32_t) data[pos++] << (8 * i);

        if (v > 0x7fffffffu)
            return fail ("integer out of range");

        result = (sizeByte & 0x80) != 0 ? -(int) v : (int) v;
        return true;
    }

    // A count of items, each taking at least minBytesEach: never more than the bytes left can hold.
    bool count (int& result, size_t minBytesEach)
    {
        if (!compressedInt (result))
            return false;

        if (result < 0)
            return fail ("negative count");

        if ((size_t) result > remaining() / minBytesEach)
            return fail ("count larger than the data");

        return true;
    }

    // A zero-terminated text, decoded as the framework's reader decodes it: malformed UTF-8 can decode
    // to nothing (the reader then skips the value) or to the same text as other bytes.
    bool string (juce::String& text)
    {
        for (size_t i = pos; i < end; ++i)
        {
            if (data[i] == 0)
            {
                const auto* start = reinterpret_cast<const char*> (data + pos);
                text = juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + (i - pos) + 1));
                pos = i + 1;
                return true;
            }
        }

        return fail ("unterminated text");
    }

    bool value (int depth)
    {
        if (depth > maxDepth)
            return fail ("nesting too deep");

        int numBytes = 0;

        if (!compressedInt (numBytes))
            return false;

        if (numBytes < 0)
            return fail ("negative value size");

        if (numBytes == 0)
            return true;

        if ((size_t) numBytes > remaining())
            return fail ("value larger than the data");

        const size_t valueEnd = pos + (size_t) numBytes;
        const uint8_t marker = data[pos++];

        switch (marker)
        {
            case markerInt:
                if (numBytes != 5)
                    return fail ("bad integer value");
                break;

            case markerInt64:
                if (numBytes != 9)
                    return fail ("bad 64-bit value");
                break;

            case markerDouble:
            {
                if (numBytes != 9)
                    return fail ("bad 64-bit value");

                // Settings read numbers as int as well; a double beyond an int's range (or not a
                // number at all) has no defined int value, and no setting holds one.
                uint64_t bits = 0;

                for (int i = 0; i < 8; ++i)
                    bits |= (uint64_t) data[pos + (size_t) i] << (8 * i);

                double v = 0.0;
                std::memcpy (&v, &bits, sizeof v);

                if (!(v > -2147483649.0 && v < 2147483648.0))
                    return fail ("number out of range");
                break;
            }

            case markerTrue:
            case markerFalse:
                if (numBytes != 1)
                    return fail ("bad boolean value");
                break;

            case markerArray:
            {
                const size_t outerEnd = end;
                end = valueEnd;
                int numElements = 0;
                bool ok = count (numElements, 1);

                for (int i = 0; ok && i < numElements; ++i)
                    ok = value (depth + 1);

                end = outerEnd;

                if (!ok)
                    return false;

                // The reader takes the elements, not the size: both must end at the same byte.
                if (pos != valueEnd)
                    return fail ("array shorter than its size");

                break;
            }

            case markerString:
            case markerBinary:
            case markerUndefined:
            default: break;
        }

        if (pos > valueEnd)
            return fail ("value overruns its size");

        pos = valueEnd;
        return true;
    }

    const uint8_t* data;
    size_t end;
    size_t pos = 0;
};
} // namespace

bool validate (const void* data, size_t size, juce::String& error)
{
    if (data == nullptr || size == 0)
    {
        error = "empty chunk";
        return false;
    }

    if (size > maxChunkBytes)
    {
        error = "chunk of " + juce::String ((juce::int64) size) + " bytes is larger than " + juce::String ((juce::int64) maxChunkBytes);
        return false;
    }

    Walker walker (static_cast<const uint8_t*> (data), size);

    if (!walker.tree (0))
    {
        error = walker.error;
        return false;
    }

    return true;
}

juce::ValueTree read (const void* data, size_t size, juce::String& error)
{
    if (!validate (data, size, error))
        return {};

    return juce::ValueTree::readFromData (data, size);
}
} // namespace ValueTreeChunk
