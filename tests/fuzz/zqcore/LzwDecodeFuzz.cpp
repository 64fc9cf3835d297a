/*
 * Decodes arbitrary bytes as LZW and drops the output, so just crashes show up.
 */
#include "zqcore/xcodeclzw.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    XCodecLZW codec;
    Reader input (data, uint32_t (size));
    Writer output;
    codec.decode (input, output);
    return 0;
}
