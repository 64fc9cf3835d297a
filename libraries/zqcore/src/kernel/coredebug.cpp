// The kernel flavour's debug name and memory dumps, printed with DbgPrint.
#include "zqcore/core.h"
#include "zqcore/coreformat.h"
#include "zqcore/corestring.h"

namespace Core
{

namespace
{
const char* gModuleName = nullptr;
}

void debugInit (const char* name)
{
    DbgPrint ("%s\n", "Core::debugInit");
    gModuleName = name;
}

const char* moduleName() { return gModuleName; }

void memoryDump (const void* data, uint64_t length, int style, int bytesPerLine)
{
    DbgPrint ("%s", style == 1 ? "unsigned char _data[] = {\n" : "MemoryDump:\n");
    int most = style == 1 ? 170 : 341;
    if (bytesPerLine < 1)
        bytesPerLine = 1;
    if (bytesPerLine > most)
        bytesPerLine = most;
    auto* p = static_cast<const uint8_t*> (data);
    while (p && length > 0)
    {
        char line[1024];
        line[0] = 0;
        for (int i = 0; i < bytesPerLine && length > 0; ++i, ++p, --length)
        {
            char item[64];
            formatString (item, sizeof item, style == 1 ? "0x%02X, " : "%02X ", unsigned (*p));
            stringAppend (line, item);
        }
        DbgPrint ("%s\n", line);
    }
    DbgPrint ("%s", style == 1 ? "};\n" : "END MemoryDump--------------------\n");
}

} // namespace Core
