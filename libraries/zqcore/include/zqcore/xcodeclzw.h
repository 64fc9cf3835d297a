// Variable-width LZW over byte streams: codes of 9 to 12 bits, most significant bit first, literals
// 0..255, new entries from 256; no clear and no end code. The encoder starts over when its dictionary
// holds 4,096 entries, the decoder (one entry behind) at 4,094, so both stay in step.
#pragma once

#include "zqcore/corestream.h"

class XCodecLZW
{
public:
    XCodecLZW() = default;
    virtual ~XCodecLZW();
    XCodecLZW (const XCodecLZW&) = delete;
    XCodecLZW& operator= (const XCodecLZW&) = delete;

    // Replaces the output with the code stream; false when memory runs out.
    bool encode (Reader& input, Writer& output);
    // Replaces the output with the expanded bytes; stops silently at an invalid code.
    void decode (Reader& input, Writer& output);

    static constexpr uint32_t kTableSize = 4096;

private:
    struct Node
    {
        uint32_t value;
        uint32_t code;
        Node* firstChild;
        Node* nextSibling;
    };
    struct Entry
    {
        uint32_t value;
        Entry* prefix;
    };

    void putCode (Writer& output, uint32_t code);
    void flushBits (Writer& output);
    bool getCode (Reader& input, uint32_t* code);
    void freeNodes();

    // encoder
    uint32_t mEncNextCode = 256;
    uint32_t mEncOutBits = 0;
    uint8_t mEncOutCount = 0;
    uint32_t mEncInBits = 0;
    uint8_t mEncInCount = 0;
    uint8_t mEncInitialWidth = 9;
    uint8_t mEncWidth = 9;
    int32_t mEncFirstFree = 256;
    uint32_t mEncMaxLiteral = 255;
    Node** mDictionary = nullptr;
    // decoder
    uint32_t mDecNextCode = 256;
    uint32_t mDecOutBits = 0;
    uint32_t mDecInBits = 0;
    uint8_t mDecOutCount = 0;
    uint8_t mDecInCount = 0;
    uint8_t mDecInitialWidth = 9;
    uint8_t mDecWidth = 9;
    uint32_t mDecFirstFree = 256;
    int32_t mDecMaxLiteral = 255;
    Entry** mTable = nullptr;
};

// Three bytes to four printable characters; a last group of one or two bytes is completed with zeros.
class QVText64
{
public:
    static void encode (Reader& input, Writer& output);
    // Characters outside the alphabet count as 0; only characters missing at the end shorten the output.
    static void decode (Reader& input, Writer& output);

    static const char kAlphabet[65];
};
