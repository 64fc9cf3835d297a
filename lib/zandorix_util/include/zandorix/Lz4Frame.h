#pragma once
// LZ4 frame helpers: one frame per call, fed to the library in chunks of at most 1024 bytes.
// Frames use 64 KiB linked blocks, no checksums, no content size, the default (fast) level.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct LZ4F_cctx_s;

/** One compressor's state; used by one thread at a time (its owner serialises the calls). */
class Lz4FrameCompressor
{
public:
    /** The compress bound of one 1024-byte chunk: one 64 KiB block, its header and the end mark. */
    static constexpr std::size_t scratchSize = 65544;
    static constexpr std::size_t chunkSize = 1024;

    Lz4FrameCompressor();
    ~Lz4FrameCompressor();
    Lz4FrameCompressor (const Lz4FrameCompressor&) = delete;
    Lz4FrameCompressor& operator= (const Lz4FrameCompressor&) = delete;

    LZ4F_cctx_s* context = nullptr; // null when its creation failed
    std::size_t creationResult = 0;
    std::unique_ptr<std::uint8_t[]> scratch;
};

/** Appends one complete frame of [begin, end) to out (not cleared first) and returns its size, or
    0 on failure (out may then hold a partial frame). */
std::size_t lz4CompressFrame (Lz4FrameCompressor& compressor, const std::uint8_t* begin, const std::uint8_t* end,
                              std::vector<std::uint8_t>& out);

/** Decompresses exactly one complete frame [begin, end) into out (cleared first) and returns the
    number of bytes produced. A truncated frame, trailing bytes after the frame or any error gives
    0 with out empty; nothing outside [begin, end) is read. */
std::size_t lz4DecompressFrame (const std::uint8_t* begin, const std::uint8_t* end, std::vector<std::uint8_t>& out);
