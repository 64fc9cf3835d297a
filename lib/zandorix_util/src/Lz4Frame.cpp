#include "zandorix/Lz4Frame.h"

#include <lz4frame.h>

#include <algorithm>
#include <new>

namespace
{
LZ4F_preferences_t framePreferences()
{
    LZ4F_preferences_t prefs {};
    prefs.frameInfo.blockSizeID = LZ4F_max64KB;
    prefs.frameInfo.blockMode = LZ4F_blockLinked;
    prefs.frameInfo.contentChecksumFlag = LZ4F_noContentChecksum;
    prefs.frameInfo.frameType = LZ4F_frame;
    prefs.frameInfo.contentSize = 0;
    prefs.frameInfo.dictID = 0;
    prefs.frameInfo.blockChecksumFlag = LZ4F_noBlockChecksum;
    prefs.compressionLevel = 0;
    prefs.autoFlush = 0;
    return prefs;
}

std::size_t outputBufferSize (LZ4F_blockSizeID_t id)
{
    switch (id)
    {
        case LZ4F_default:
        case LZ4F_max64KB: return 65536;
        case LZ4F_max256KB: return 262144;
        case LZ4F_max1MB: return 1048576;
        case LZ4F_max4MB: return 4194304;
        default: return 0;
    }
}

struct DecompressionContext
{
    LZ4F_dctx* dctx = nullptr;
    ~DecompressionContext()
    {
        if (dctx != nullptr)
            LZ4F_freeDecompressionContext (dctx);
    }
};
} // namespace

Lz4FrameCompressor::Lz4FrameCompressor()
{
    LZ4F_cctx* ctx = nullptr;
    creationResult = LZ4F_createCompressionContext (&ctx, LZ4F_VERSION);
    if (LZ4F_isError (creationResult))
        ctx = nullptr;
    context = ctx;
    scratch.reset (new (std::nothrow) std::uint8_t[scratchSize]);
}

Lz4FrameCompressor::~Lz4FrameCompressor()
{
    if (context != nullptr)
        LZ4F_freeCompressionContext (context);
}

std::size_t lz4CompressFrame (Lz4FrameCompressor& compressor, const std::uint8_t* begin, const std::uint8_t* end,
                              std::vector<std::uint8_t>& out)
{
    if (compressor.scratch == nullptr || compressor.context == nullptr || (begin == nullptr) != (end == nullptr) || end < begin)
        return 0;

    const LZ4F_preferences_t prefs = framePreferences();
    std::uint8_t* scratch = compressor.scratch.get();
    std::size_t total = 0;
    auto append = [&] (std::size_t n)
    {
        out.insert (out.end(), scratch, scratch + n);
        total += n;
    };

    std::size_t n = LZ4F_compressBegin (compressor.context, scratch, Lz4FrameCompressor::scratchSize, &prefs);
    if (LZ4F_isError (n))
        return 0;
    append (n);

    for (const std::uint8_t* p = begin; p < end;)
    {
        const std::size_t chunk = std::min<std::size_t> (Lz4FrameCompressor::chunkSize, static_cast<std::size_t> (end - p));
        n = LZ4F_compressUpdate (compressor.context, scratch, Lz4FrameCompressor::scratchSize, p, chunk, nullptr);
        if (LZ4F_isError (n))
            return 0;
        append (n);
        p += chunk;
    }

    n = LZ4F_compressEnd (compressor.context, scratch, Lz4FrameCompressor::scratchSize, nullptr);
    if (LZ4F_isError (n))
        return 0;
    append (n);
    return total;
}

std::size_t lz4DecompressFrame (const std::uint8_t* begin, const std::uint8_t* end, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (begin == nullptr || end == nullptr || end <= begin)
        return 0;

    DecompressionContext ctx;
    if (LZ4F_isError (LZ4F_createDecompressionContext (&ctx.dctx, LZ4F_VERSION)))
        return 0;

    const std::uint8_t* p = begin;
    std::size_t remaining = static_cast<std::size_t> (end - begin);

    LZ4F_frameInfo_t info {};
    std::size_t consumed = std::min (Lz4FrameCompressor::chunkSize, remaining);
    if (LZ4F_isError (LZ4F_getFrameInfo (ctx.dctx, &info, p, &consumed)))
        return 0;
    p += consumed;
    remaining -= consumed;

    const std::size_t capacity = outputBufferSize (info.blockSizeID);
    if (capacity == 0 || remaining == 0)
        return 0;
    std::unique_ptr<std::uint8_t[]> buffer (new (std::nothrow) std::uint8_t[capacity]);
    if (buffer == nullptr)
        return 0;

    auto fail = [&out]() -> std::size_t
    {
        out.clear();
        out.shrink_to_fit();
        return 0;
    };

    // Feed the rest in chunks; calls with no input left drain output the library still holds.
    for (;;)
    {
        std::size_t srcSize = std::min (Lz4FrameCompressor::chunkSize, remaining);
        std::size_t dstSize = capacity;
        const std::size_t hint = LZ4F_decompress (ctx.dctx, buffer.get(), &dstSize, p, &srcSize, nullptr);
        if (LZ4F_isError (hint))
            return fail();
        try
        {
            out.insert (out.end(), buffer.get(), buffer.get() + dstSize);
        }
        catch (const std::bad_alloc&)
        {
            return fail();
        }
        p += srcSize;
        remaining -= srcSize;

        if (hint == 0) // frame complete
            return remaining == 0 ? out.size() : fail();
        if (remaining == 0 && dstSize == 0)
            return fail(); // input used up before the end mark
        if (srcSize == 0 && dstSize == 0)
            return fail(); // no progress
    }
}
