// The downloaded products document and the version texts it carries: parsed, compared, never a
// crash or a hang.
#include "ui/UpdateChecker.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string text (reinterpret_cast<const char*> (data), size);
    const auto info = parseProductsJson (text, "Tandemlink");
    (void) isNewerVersion (info.versionName, "2.0.47.1");
    (void) isNewerVersion (text, "2.0.47.1");
    (void) parseVersionNumbers (text);
    return 0;
}
