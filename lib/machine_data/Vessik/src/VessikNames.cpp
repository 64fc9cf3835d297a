#include "vessik_storage/VessikSerializer.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Vessik
{

namespace
{
thread_local StorageOutputCapture* currentCapture = nullptr;

constexpr char nameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ+-=&/#@?%$0123456789~ ";

bool isNameCharacter (char c) { return c != '\0' && std::strchr (nameCharacters, c) != nullptr; }

struct idRun_t
{
    int firstObjectId, lastObjectId, firstLogicalId;
};

constexpr idRun_t idRuns[] = {
    { 10, 27, 1 },     { 30, 39, 19 },    { 40, 46, 30 },    { 50, 50, 37 },    { 55, 67, 38 },    { 70, 82, 51 },    { 85, 94, 64 },
    { 100, 103, 74 },  { 110, 120, 78 },  { 125, 135, 89 },  { 140, 180, 100 }, { 190, 218, 141 }, { 220, 226, 170 }, { 230, 250, 177 },
    { 260, 266, 198 }, { 270, 276, 205 }, { 280, 286, 212 }, { 290, 296, 219 }, { 300, 360, 226 },
};

constexpr std::array<std::int32_t, numObjectIds> makeIdTable()
{
    std::array<std::int32_t, numObjectIds> table {};
    for (const auto& run : idRuns)
        for (int id = run.firstObjectId; id <= run.lastObjectId; ++id)
            table[static_cast<std::size_t> (id)] = run.firstLogicalId + (id - run.firstObjectId);
    return table;
}

constexpr std::array<std::int32_t, numObjectIds> logicalIdOfObjectId = makeIdTable();

static_assert (logicalIdOfObjectId[10] == 1 && logicalIdOfObjectId[360] == 286, "object-id runs");
} // namespace

void printStorage (const char* format, ...)
{
    va_list args;
    va_start (args, format);
    if (auto* capture = currentCapture)
    {
        char text[512];
        std::vsnprintf (text, sizeof text, format, args);
        capture->append (text);
    }
    else
    {
        std::vprintf (format, args);
        std::fflush (stdout);
    }
    va_end (args);
}

StorageOutputCapture::StorageOutputCapture() : previous (currentCapture) { currentCapture = this; }

StorageOutputCapture::~StorageOutputCapture() { currentCapture = previous; }

std::int32_t checkRange (std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t defaultValue, const char* text)
{
    if (max != noLimit && value > max)
    {
        printStorage ("WARNING: '%s' > max value %d\n", text, max);
        return defaultValue;
    }
    if (min != noLimit && value < min)
    {
        printStorage ("WARNING: '%s' < min value %d\n", text, min);
        return defaultValue;
    }
    return value;
}

bool checkName (const char* name)
{
    if (name == nullptr)
        return false;
    if (std::memchr (name, '\0', 16) == nullptr)
    {
        printStorage ("String too long: %.16s\n", name);
        return false;
    }
    for (const char* c = name; *c != '\0'; ++c)
        if (!isNameCharacter (*c))
        {
            const auto byte = static_cast<unsigned char> (*c);
            printStorage ("Invalid char in name: '%c' (0x%02x)\n", *c, byte);
            return false;
        }
    return true;
}

int getLogicalParamIdFromTlId (int tlId)
{
    if (tlId < 0 || tlId >= numObjectIds)
    {
        printStorage ("getLogicalParamIdFromTlId(): invalid param!");
        return 0;
    }
    return logicalIdOfObjectId[static_cast<std::size_t> (tlId)];
}

} // namespace Vessik
