#pragma once

// The storage libraries' messages (on standard output, or into a capture of the calling thread)
// and the range rule of their record readers.

#include <cstdint>
#include <string>

/** Prints one message (printf format) on standard output, or into the capture of this thread. */
void printStorage (const char* format, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

/** While alive, the storage messages of the constructing thread go into `text()` instead of
    standard output. Captures nest: the innermost one takes the messages. */
class StorageOutputCapture
{
public:
    StorageOutputCapture();
    ~StorageOutputCapture();
    StorageOutputCapture (const StorageOutputCapture&) = delete;
    StorageOutputCapture& operator= (const StorageOutputCapture&) = delete;

    const std::string& text() const { return captured; }
    void clear() { captured.clear(); }
    void append (const char* text) { captured += text; }

private:
    std::string captured;
    StorageOutputCapture* previous;
};

/** "No limit" for a range test. */
constexpr std::int32_t noLimit = INT32_MIN;

/** The value when it lies within [min, max] (either may be noLimit), otherwise the default with a
    WARNING line naming `text`; the maximum is tested first. */
std::int32_t checkRange (std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t defaultValue, const char* text);
