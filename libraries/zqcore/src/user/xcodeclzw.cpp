#include "zqcore/xcodeclzw.h"

#include <cstring>

XCodecLZW::~XCodecLZW()
{
    Core::memFree (mDictionary);
    Core::memFree (mTable);
}

// Encoder ----------------------------------------------------------------------------------------

void XCodecLZW::putCode (Writer& output, uint32_t code)
{
    mEncOutBits = (mEncOutBits << mEncWidth) | code;
    mEncOutCount = uint8_t (mEncOutCount + mEncWidth);
    while (mEncOutCount >= 8)
    {
        mEncOutCount = uint8_t (mEncOutCount - 8);
        output.writeByte (uint8_t (mEncOutBits >> mEncOutCount));
    }
    mEncOutBits &= (1u << mEncOutCount) - 1;
}

void XCodecLZW::flushBits (Writer& output)
{
    if (mEncOutCount > 0)
        output.writeByte (uint8_t (mEncOutBits << (8 - mEncOutCount)));
    mEncOutBits = 0;
    mEncOutCount = 0;
}

void XCodecLZW::freeNodes()
{
    for (uint32_t i = 0; i < kTableSize; ++i)
    {
        Core::memFree (mDictionary[i]);
        mDictionary[i] = nullptr;
    }
}

bool XCodecLZW::encode (Reader& input, Writer& output)
{
    input.rewind();
    output.reset (0);
    mEncOutBits = mEncInBits = 0;
    mEncOutCount = mEncInCount = 0;
    if (!mDictionary)
        mDictionary = static_cast<Node**> (Core::memAlloc (kTableSize * sizeof (Node*)));
    if (!mDictionary)
        return false;
    std::memset (mDictionary, 0, kTableSize * sizeof (Node*));
    if (input.atEnd())
        return true;

    for (uint32_t i = 0; i <= mEncMaxLiteral; ++i)
    {
        auto* n = static_cast<Node*> (Core::memAlloc (sizeof (Node)));
        if (!n)
        {
            freeNodes();
            return false;
        }
        *n = { i, i, nullptr, nullptr };
        mDictionary[i] = n;
    }
    mEncNextCode = uint32_t (mEncFirstFree);
    mEncWidth = mEncInitialWidth;

    uint8_t b = 0;
    input.readByte (&b);
    Node* current = mDictionary[b];
    while (!input.atEnd())
    {
        input.readByte (&b);
        Node* child = current->firstChild;
        Node* last = nullptr;
        while (child && child->value != b)
        {
            last = child;
            child = child->nextSibling;
        }
        if (child)
        {
            current = child;
            continue;
        }
        putCode (output, current->code);
        Node* n = mDictionary[mEncNextCode];
        if (!n)
        {
            n = static_cast<Node*> (Core::memAlloc (sizeof (Node)));
            if (!n)
            {
                freeNodes();
                return false;
            }
            mDictionary[mEncNextCode] = n;
        }
        *n = { b, mEncNextCode, nullptr, nullptr };
        if (last)
            last->nextSibling = n;
        else
            current->firstChild = n;
        if (++mEncNextCode == (1u << mEncWidth))
            ++mEncWidth;
        if (mEncNextCode >= kTableSize)
        {
            for (uint32_t i = 0; i < kTableSize; ++i)
                if (mDictionary[i])
                    mDictionary[i]->firstChild = mDictionary[i]->nextSibling = nullptr;
            mEncNextCode = uint32_t (mEncFirstFree);
            mEncWidth = mEncInitialWidth;
        }
        current = mDictionary[b];
    }
    putCode (output, current->code);
    flushBits (output);
    freeNodes();
    return true;
}

// Decoder ----------------------------------------------------------------------------------------

bool XCodecLZW::getCode (Reader& input, uint32_t* code)
{
    while (mDecInCount < mDecWidth)
    {
        if (input.atEnd())
            return false;
        uint8_t b = 0;
        input.readByte (&b);
        mDecInBits = (mDecInBits << 8) | b;
        mDecInCount = uint8_t (mDecInCount + 8);
    }
    mDecInCount = uint8_t (mDecInCount - mDecWidth);
    *code = (mDecInBits >> mDecInCount) & ((1u << mDecWidth) - 1);
    mDecInBits &= (1u << mDecInCount) - 1;
    return true;
}

namespace
{
// Writes an entry's string (walked backwards along its prefixes); returns its first byte.
template <typename Entry>
uint8_t writeString (Writer& output, const Entry* e, uint8_t* scratch, uint32_t scratchSize)
{
    uint32_t n = 0;
    for (; e && n < scratchSize; e = e->prefix)
        scratch[scratchSize - 1 - n++] = uint8_t (e->value);
    output.write (scratch + scratchSize - n, n);
    return scratch[scratchSize - n];
}
} // namespace

void XCodecLZW::decode (Reader& input, Writer& output)
{
    input.rewind();
    output.reset (0);
    mDecOutBits = mDecInBits = 0;
    mDecOutCount = mDecInCount = 0;
    if (!mTable)
        mTable = static_cast<Entry**> (Core::memAlloc (kTableSize * sizeof (Entry*)));
    if (!mTable)
        return;
    std::memset (mTable, 0, kTableSize * sizeof (Entry*));
    if (input.atEnd())
        return;

    auto* entries = static_cast<Entry*> (Core::memAlloc (kTableSize * sizeof (Entry)));
    auto* scratch = static_cast<uint8_t*> (Core::memAlloc (kTableSize));
    if (entries && scratch)
    {
        for (uint32_t i = 0; i < kTableSize; ++i)
        {
            entries[i] = { i <= uint32_t (mDecMaxLiteral) ? i : 0, nullptr };
            mTable[i] = &entries[i];
        }
        mDecNextCode = mDecFirstFree;
        mDecWidth = mDecInitialWidth;

        bool fresh = true;
        uint32_t previous = 0, k = 0;
        uint8_t first = 0;
        while (getCode (input, &k))
        {
            if (fresh)
            {
                // The first code of a run is a literal; anything else names no entry yet.
                if (k > uint32_t (mDecMaxLiteral))
                    break;
                first = writeString (output, mTable[k], scratch, kTableSize);
                previous = k;
                fresh = false;
                continue;
            }
            if (k > mDecNextCode)
                break;
            if (k < mDecNextCode)
                first = writeString (output, mTable[k], scratch, kTableSize);
            else
            {
                uint8_t f = writeString (output, mTable[previous], scratch, kTableSize);
                output.writeByte (first);
                first = f;
            }
            if (mDecNextCode == kTableSize - 2)
            {
                for (uint32_t i = mDecFirstFree; i < kTableSize; ++i)
                    entries[i].prefix = nullptr;
                mDecNextCode = mDecFirstFree;
                mDecWidth = mDecInitialWidth;
                fresh = true;
                continue;
            }
            entries[mDecNextCode] = { first, mTable[previous] };
            if (++mDecNextCode + 1 == (1u << mDecWidth))
                ++mDecWidth;
            previous = k;
        }
    }
    for (uint32_t i = 0; i < kTableSize; ++i)
        mTable[i] = nullptr;
    Core::memFree (entries);
    Core::memFree (scratch);
}

// Text64 -----------------------------------------------------------------------------------------

const char QVText64::kAlphabet[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz._";

void QVText64::encode (Reader& input, Writer& output)
{
    output.reset (0);
    while (!input.atEnd())
    {
        uint8_t b[3] = { 0, 0, 0 };
        input.read (b, 3);
        uint32_t v = uint32_t (b[0]) << 16 | uint32_t (b[1]) << 8 | b[2];
        for (int shift = 18; shift >= 0; shift -= 6)
            output.writeByte (uint8_t (kAlphabet[(v >> shift) & 63]));
    }
}

void QVText64::decode (Reader& input, Writer& output)
{
    uint8_t values[256] = {};
    for (uint8_t i = 0; i < 64; ++i)
        values[uint8_t (kAlphabet[i])] = i;
    output.reset (0);
    while (!input.atEnd())
    {
        uint32_t got = input.remaining() < 4 ? input.remaining() : 4;
        uint8_t c[4] = { 0, 0, 0, 0 };
        input.read (c, got);
        uint32_t v = 0;
        for (uint32_t i = 0; i < 4; ++i)
            v = (v << 6) | (i < got ? values[c[i]] : 0);
        for (uint32_t i = 0; i + 1 < got; ++i)
            output.writeByte (uint8_t (v >> (16 - 8 * i)));
    }
}
