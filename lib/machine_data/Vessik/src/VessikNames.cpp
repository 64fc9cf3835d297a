#include "vessik_storage/VessikSerializer.h"

#include <array>
#include <cstring>

namespace Vessik
{

namespace
{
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
