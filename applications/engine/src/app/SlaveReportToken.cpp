/*
 * Makes the random token, reads it back from the environment as hex text, and packs it with the
 * instrument's uid into a message. Zero stands for no token, so the maker draws again on zero and
 * the reader falls back to it.
 */
#include "app/SlaveReportToken.h"

#include <cstdlib>
#include <cstring>
#include <random>

using namespace ZandorixIpcMessages;

uint64_t makeSlaveReportToken()
{
    std::random_device source;
    uint64_t token = 0;
    while (token == 0)
        token = (uint64_t) source() << 32 | (uint64_t) source();
    return token;
}

uint64_t takeSlaveReportToken()
{
    const char* text = std::getenv (kSlaveReportTokenVariable);
    uint64_t token = 0;
    if (text != nullptr && std::strlen (text) == 16)
    {
        for (const char* p = text; *p != 0; ++p)
        {
            const char c = *p;
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
            {
                token = 0;
                break;
            }
            // Each digit shifts the value up four bits: fourteen zeros followed by "ff" give 15,
            // then 15 * 16 + 15 = 255.
            token = token << 4 | (uint64_t) digit;
        }
    }
    ::unsetenv (kSlaveReportTokenVariable);
    return token;
}

Bytes encodeSlaveReportToken (uint64_t uid, uint64_t token)
{
    return IpcMessageWriter().u32 (kSlaveReportTokenMessage).pad (4).u64 (uid).u64 (token).take();
}

std::optional<SlaveReportToken> decodeSlaveReportToken (const Bytes& payload)
{
    // 4 type + 4 padding + 8 uid + 8 token bytes make 24; testing the size first keeps the reads
    // below inside the payload.
    if (payload.size() != 24 || peekType (payload) != kSlaveReportTokenMessage)
        return std::nullopt;
    IpcMemoryBlock block (payload);
    block.readUInt32();
    block.readUInt32();
    SlaveReportToken t;
    t.uid = block.readUInt64();
    t.token = block.readUInt64();
    return t;
}
