#include "zqcore/qvinifile.h"

#include "support/ScopedTempPath.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Tokens: the first byte is the delimiter, the rest the text.
    std::string text (reinterpret_cast<const char*> (data + 1), size - 1);
    const char* rest = text.c_str();
    QVString token;
    for (int i = 0; rest && i < 10000; ++i)
    {
        const char* next = QVScanner::nextToken (rest, token, char (data[0]));
        if (next && (next <= rest || next > text.c_str() + text.size()))
            __builtin_trap(); // the scanner must move forward inside the text
        rest = next;
    }

    // The whole input as a settings file; sections named by its first line.
    static const tltest::ScopedTempPath path ("tl-fuzz-zqcore-" + std::to_string (getpid()) + ".ini");
    if (FILE* f = std::fopen (path.c_str(), "wb"))
    {
        std::fwrite (data, 1, size, f);
        std::fclose (f);
    }
    QVIniFile ini (path.c_str());
    std::string first = text.substr (0, text.find_first_of ("\r\n"));
    for (const std::string& name : { first, std::string ("a"), std::string ("") })
    {
        QVString section (name.c_str());
        int32_t n = ini.valueCount (section);
        QVString value;
        for (int32_t i = 0; i < n && i < 64; ++i)
            ini.readValue (section, i, value, "");
        ini.readString (section, QVString ("k"), value, "d");
        if (value.length() > 255)
            __builtin_trap();
    }
    return 0;
}
