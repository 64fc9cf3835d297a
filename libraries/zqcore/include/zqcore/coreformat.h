// The library's printf-style formatter (no allocation, allowed up to DISPATCH_LEVEL in the kernel), its
// sinks, the module's debug name and memory dumps to the flavour's debug output.
#pragma once

#include "zqcore/corebase.h"

#include <cstdarg>

namespace Core
{

class FormatSink
{
public:
    using FlushFunction = void (*) (const char* area, uint64_t length, uintptr_t context);

    FormatSink() { init (nullptr, 0, nullptr, 0); }
    FormatSink (char* buffer, uint64_t size) { init (buffer, size, nullptr, 0); }
    FormatSink (char* buffer, uint64_t size, FlushFunction flush, uintptr_t context) { init (buffer, size, flush, context); }

    // With a flush function a streaming sink (its own 63-byte area when no buffer is given), else with a
    // buffer a buffer sink, else a counting sink.
    void init (char* buffer, uint64_t size, FlushFunction flush, uintptr_t context);

    void begin();
    void write (const char* text, uint64_t length);
    void putChar (char ch);
    void fill (char ch, uint64_t count);
    uint64_t count() const;
    uint64_t finish();
    // Hands the pending chunk of a flushing sink over at once and starts a new one.
    void flush();

    // The user-mode names of the initialisers and of finish.
    void initCounting() { init (nullptr, 0, nullptr, 0); }
    void initBuffer (char* buffer, uint64_t capacity) { init (buffer, capacity, nullptr, 0); }
    void initFlushing (char* buffer, uint64_t capacity, FlushFunction flushFunction, uintptr_t context)
    {
        init (buffer, capacity, flushFunction, context);
    }
    uint64_t end() { return finish(); }

private:
    enum class Kind
    {
        Counting,
        Buffer,
        Streaming
    };

    Kind mKind = Kind::Counting;
    char* mBuffer = nullptr;
    uint64_t mSize = 0;
    uint64_t mPosition = 0;
    uint64_t mRemaining = 0;
    uint64_t mTotal = 0;
    uintptr_t mFlushContext = 0;
    char mInternal[64] = {};
    FlushFunction mFlush = nullptr;
};

// The state of one conversion, as the number emitter sees it.
struct FormatConversion
{
    int32_t width = -1;
    int32_t precision = -1;
    uint32_t flags = 0; // 1 '-', 2 '+', 4 ' ', 8 '#', 16 '0', 32 precision given
    char conversion = 0;
    uint64_t value = 0;
    int32_t base = 10;
    uint8_t isUnsigned = 0;
    uint8_t sign = 0;
    uint8_t upperCase = 1;
};
constexpr uint32_t kFlagMinus = 1, kFlagPlus = 2, kFlagSpace = 4, kFlagHash = 8, kFlagZero = 16, kFlagPrecision = 32;

uint64_t formatV (FormatSink* sink, const char* format, va_list args);
uint64_t format (FormatSink* sink, const char* format, ...);
uint64_t formatStringV (char* buffer, uint64_t size, const char* format, va_list args);
uint64_t formatString (char* buffer, uint64_t size, const char* format, ...);
void formatNumber (FormatSink* sink, FormatConversion* conversion);
// The floating-point conversions (user flavour): the conversion text from its "%" to its letter.
void formatFloat (FormatSink* sink, double value, const char* conversion, uint64_t length);

// The same entry points under the user-mode names.
inline uint64_t vformat (FormatSink* sink, const char* format, va_list args) { return formatV (sink, format, args); }
inline uint64_t vformatToBuffer (char* buffer, uint64_t size, const char* format, va_list args)
{
    return formatStringV (buffer, size, format, args);
}
uint64_t formatToBuffer (char* buffer, uint64_t size, const char* format, ...);

// Each flavour prints these through its own debug output.

void debugInit (const char* name);
const char* moduleName();

// Style 1 prints a C array ("0x%02X, " per byte), other styles "%02X " per byte. bytesPerLine is held
// to 1..170 (style 1) or 1..341 so that a line fits its 1024-character buffer.
void memoryDump (const void* data, uint64_t length, int style, int bytesPerLine);

} // namespace Core
