#include "zqcore/coretext.h"

#include <cstddef>
#include <cstdint>

// Arbitrary bytes as UTF-8 through a source into UTF-16 and 8-bit sinks, and through the counter.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    char16_t wide[64];
    uint8_t narrow[64];
    Core::TextSource source (reinterpret_cast<const char*> (data), uint64_t (size));
    Core::TextSink sink (wide, 64);
    Core::convertText (&sink, &source);
    source.rewind();
    Core::TextSink latin (narrow, 64, '?');
    Core::convertText (&latin, &source);
    source.rewind();
    Core::TextSink counter (Core::kTextUtf32, 0);
    Core::convertText (&counter, &source);
    return 0;
}
