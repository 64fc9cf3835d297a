// The character table against the data files, read here with a filter of the test's own.
#include "zqcore/coretext.h"
#include "zqcore/userruntime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Core;

namespace
{
// Code point ranges of age 10.0 or older.
std::vector<std::pair<uint32_t, uint32_t>> oldRanges()
{
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
    std::ifstream in (ZQCORE_DERIVED_AGE);
    std::string line;
    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        unsigned first = 0, last = 0, major = 0, minor = 0;
        if (std::sscanf (line.c_str(), "%x..%x ; %u.%u", &first, &last, &major, &minor) != 4)
        {
            if (std::sscanf (line.c_str(), "%x ; %u.%u", &first, &major, &minor) != 3)
                continue;
            last = first;
        }
        if (major < 10 || (major == 10 && minor == 0))
            ranges.emplace_back (first, last);
    }
    return ranges;
}

bool isOld (const std::vector<std::pair<uint32_t, uint32_t>>& ranges, uint32_t cp)
{
    for (const auto& r : ranges)
        if (cp >= r.first && cp <= r.second)
            return true;
    return false;
}
} // namespace

TEST (CharTable, MatchesTheDataFiles)
{
    const auto ranges = oldRanges();
    ASSERT_FALSE (ranges.empty());
    const std::string categories = "LuLlLtLmLoMnMcMeNdNlNoPcPdPsPePiPfPoSmScSkSoZsZlZpCcCfCsCo";
    std::ifstream in (ZQCORE_UNICODE_DATA);
    ASSERT_TRUE (in.good());
    std::string line;
    uint32_t singles = 0, rangeEnds = 0, mismatches = 0;
    while (std::getline (in, line))
    {
        std::vector<std::string> f;
        std::stringstream ss (line);
        std::string field;
        while (std::getline (ss, field, ';'))
            f.push_back (field);
        if (f.size() < 14)
            continue;
        uint32_t cp = uint32_t (std::stoul (f[0], nullptr, 16));
        if (f[1].find (", Last>") != std::string::npos || !isOld (ranges, cp))
            continue;
        if (f[1].find (", First>") != std::string::npos)
        {
            rangeEnds += 2;
            continue;
        }
        ++singles;
        uint32_t upper = f[12].empty() ? cp : uint32_t (std::stoul (f[12], nullptr, 16));
        uint32_t lower = f[13].empty() ? cp : uint32_t (std::stoul (f[13], nullptr, 16));
        uint32_t category = uint32_t (categories.find (f[2]) / 2 + 1);
        CharInfo info = charInfo (cp);
        if (info.codePoint != cp || info.lower != lower || info.upper != upper || info.category != category)
            if (++mismatches < 5)
                ADD_FAILURE() << std::hex << cp;
    }
    EXPECT_EQ (mismatches, 0u);
    EXPECT_EQ (singles + rangeEnds, 31618u);
    EXPECT_EQ (kCharTableSize, 31618u);
}

TEST (CharTable, KnownEntriesAndRanges)
{
    ZqCore::init ("zqtext");
    EXPECT_EQ (unicodeDirectCount(), 888u);

    struct Case
    {
        uint32_t cp, lower, upper, category;
    } cases[] = {
        { 0x41, 0x61, 0x41, 1 },        { 0x1C5, 0x1C6, 0x1C4, 3 },          { 0x4E00, 0x4E00, 0x4E00, 5 }, { 0x4E01, 0x4E01, 0x4E01, 0 },
        { 0x3A3, 0x3C3, 0x3A3, 1 },     { 0x20AC, 0x20AC, 0x20AC, 20 },      { 0x378, 0x378, 0x378, 0 },    { 0xE000, 0xE000, 0xE000, 29 },
        { 0xD800, 0xD800, 0xD800, 28 }, { 0x110000, 0x110000, 0x110000, 0 },
    };
    for (const auto& c : cases)
    {
        CharInfo info = charInfo (c.cp);
        EXPECT_EQ (info.lower, c.lower) << std::hex << c.cp;
        EXPECT_EQ (info.upper, c.upper) << std::hex << c.cp;
        EXPECT_EQ (info.category, c.category) << std::hex << c.cp;
    }
    // Ranges end where they ended in 10.0.
    for (uint32_t end : { 0x4DB5u, 0x9FEAu, 0x187ECu, 0x2A6D6u, 0x2B734u })
        EXPECT_EQ (charInfo (end).category, 5u) << std::hex << end;
    for (uint32_t later : { 0x9FEBu, 0x187EDu, 0x2A6DFu })
        EXPECT_EQ (charInfo (later).category, 0u) << std::hex << later;

    EXPECT_TRUE (isCasedLetter (0x1C5));
    EXPECT_TRUE (isUpperOrTitleCase (0x1C5));
    EXPECT_TRUE (isLowerCase (0x3C3));
    EXPECT_FALSE (isCasedLetter (0x4E00));
    EXPECT_EQ (toUpperCase (0xE9), 0xC9u);
    EXPECT_EQ (toLowerCase (0x410), 0x430u);
}
