/*
 * Checks stored names and translates object ids into parameter rows. The id table is computed at
 * compile time from the parameter table, and static assertions stop the build if two rows claim
 * the same nonzero id.
 */
#include "vessik_storage/VessikParameterTable.h"
#include "vessik_storage/VessikSerializer.h"

#include <array>
#include <cstring>

namespace Vessik
{

namespace
{
// Lower-case letters are not in the set, so a name that contains one is refused.
constexpr char nameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ+-=&/#@?%$0123456789~ ";

// strchr also finds the terminator of the set, so the null character has to be excluded first.
bool isNameCharacter (char c) { return c != '\0' && std::strchr (nameCharacters, c) != nullptr; }

// The inverse of the table's transmit column. Row 29 shares transmit number 0 with row 0, so no
// object id leads to it.
constexpr std::array<std::int32_t, numObjectIds> makeIdTable()
{
    // Ids that no row claims stay 0.
    std::array<std::int32_t, numObjectIds> table {};
    for (int row = 1; row < numParameterRows; ++row)
    {
        const auto id = parameterTable[static_cast<std::size_t> (row)].transmitNumber;
        if (id > 0 && id < numObjectIds)
            table[static_cast<std::size_t> (id)] = row;
    }
    return table;
}

constexpr bool transmitNumbersAreUnique()
{
    std::array<int, numObjectIds> rowsPerId {};
    for (const auto& row : parameterTable)
    {
        // Tested first because the number is used as an index just below.
        if (row.transmitNumber < 0 || row.transmitNumber >= numObjectIds)
            return false;
        if (row.transmitNumber != 0 && ++rowsPerId[static_cast<std::size_t> (row.transmitNumber)] > 1)
            return false;
    }
    return true;
}

static_assert (transmitNumbersAreUnique(), "every object id names one row");

constexpr std::array<std::int32_t, numObjectIds> logicalIdOfObjectId = makeIdTable();

static_assert (logicalIdOfObjectId[10] == 1 && logicalIdOfObjectId[360] == 286, "object-id table");
} // namespace

bool checkName (const char* name)
{
    if (name == nullptr)
        return false;
    // The terminator must be among the first 16 bytes, which leaves at most 15 characters. An
    // empty name passes.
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
    // Returns 0 for an unclaimed id too, the same result as for one out of range.
    return logicalIdOfObjectId[static_cast<std::size_t> (tlId)];
}

} // namespace Vessik
