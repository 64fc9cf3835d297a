/*
 * Builds a complete legacy image in memory, filled with bytes derived from their positions, in
 * either byte order. One table row fixes the record versions and absolute offsets for an image
 * version. The builder then lays down 129 patterns, 129 kits, 17 songs, 128 sounds, one settings
 * record and four globals, in that order. Positions added up from the record sizes are compared
 * with the row's offsets at the section boundaries, so a wrong size or offset ends in an exception
 * instead of a shifted image.
 */
#include "sim_vessik/SimVessikLegacyImage.h"

#include <stdexcept>
#include <string>

namespace SimVessik
{

// Rows must stay in version order without gaps, because makeLegacyImage uses the version as the
// index. Offsets are absolute: in row 0, 129 kits of 2300 bytes from 1617152 put the songs at
// 1913852. The static local lives until the program ends, so the returned reference stays valid.
const std::vector<LegacyImageRow>& legacyImageTable()
{
    // version, size, header, pattern version and offset, kit version, split, kits, song version,
    // songs, sound pool word, sounds, sound version, settings version and offset, globals version
    // and offset, closing word.
    static const std::vector<LegacyImageRow> rows = {
        { 0, 1982222, 8, 0, 8, 0, false, 1617152, 0, 1913852, 1935986, 1935990, 0, 0, 1981302, 0, 1981338, 1982218 },
        { 1, 1982222, 8, 1, 8, 0, false, 1617152, 0, 1913852, 1935986, 1935990, 0, 0, 1981302, 0, 1981338, 1982218 },
        { 2, 1982222, 8, 2, 8, 1, false, 1617152, 0, 1913852, 1935986, 1935990, 1, 0, 1981302, 1, 1981338, 1982218 },
        { 3, 1982210, 8, 2, 8, 2, false, 1617152, 0, 1913852, 1935986, 1935990, 2, 0, 1981302, 2, 1981338, 1982206 },
        { 4, 1982210, 8, 2, 8, 2, false, 1617152, 0, 1913852, 1935986, 1935990, 2, 0, 1981302, 3, 1981338, 1982206 },
        { 5, 1982244, 8, 2, 8, 2, true, 1617152, 1, 1913856, 1936024, 1936028, 2, 1, 1981340, 3, 1981372, 1982240 },
        { 6, 1982244, 8, 2, 8, 3, true, 1617152, 1, 1913856, 1936024, 1936028, 2, 1, 1981340, 4, 1981372, 1982240 },
        { 7, 1982244, 8, 3, 8, 3, true, 1617152, 1, 1913856, 1936024, 1936028, 2, 1, 1981340, 4, 1981372, 1982240 },
        { 8, 1991665, 24, 4, 24, 4, true, 1617942, 1, 1921741, 1943909, 1943913, 3, 1, 1990761, 5, 1990793, 1991661 },
        { 9, 1991665, 24, 4, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 1, 1990761, 5, 1990793, 1991661 },
        { 10, 1991693, 24, 4, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 2, 1990761, 6, 1990821, 1991689 },
        { 11, 1999905, 24, 4, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 2, 1990761, 7, 1990821, 1999901 },
        { 12, 1999906, 24, 4, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 3, 1990761, 7, 1990822, 1999902 },
        { 13, 1999906, 24, 5, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 3, 1990761, 7, 1990822, 1999902 },
        { 14, 1999914, 24, 5, 24, 5, true, 1617942, 1, 1921741, 1943909, 1943913, 4, 3, 1990761, 8, 1990822, 1999910 },
        { 15, 1994254, 24, 5, 24, 6, true, 1617942, 1, 1918129, 1940297, 1940301, 5, 3, 1985101, 9, 1985162, 1994250 },
        { 16, 2044306, 24, 6, 24, 7, true, 1667478, 1, 1968181, 1990349, 1990353, 5, 3, 2035153, 9, 2035214, 2044302 },
        { 17, 2054111, 24, 6, 24, 8, true, 1667478, 1, 1977985, 2000153, 2000157, 5, 4, 2044957, 9, 2045019, 2054107 },
        { 18, 2054369, 24, 6, 24, 9, true, 1667478, 1, 1978243, 2000411, 2000415, 5, 4, 2045215, 9, 2045277, 2054365 },
        { 19, 2056046, 24, 7, 24, 10, true, 1669026, 1, 1979920, 2002088, 2002092, 5, 5, 2046892, 9, 2046954, 2056042 },
        { 20, 2056062, 24, 7, 24, 10, true, 1669026, 1, 1979920, 2002088, 2002092, 5, 5, 2046892, 10, 2046954, 2056058 },
        { 21, 2056066, 24, 8, 24, 10, true, 1669026, 1, 1979920, 2002088, 2002092, 5, 5, 2046892, 11, 2046954, 2056062 },
    };
    return rows;
}

namespace
{
// Throws logic_error because a mismatch means the table and the record code contradict each other,
// whatever the caller passed.
void expectAt (std::size_t at, std::size_t expected, const char* section)
{
    if (at != expected)
        throw std::logic_error (std::string ("legacy image table disagrees with its records at ") + section);
}

// Takes 19 bytes. Callers add that number themselves, as in 659 + 19 = 678 for form A.
void slotRecord (Writer& w, std::size_t at)
{
    w.bytes (at, 1);
    w.words16 (at + 1, 1);
    w.bytes (at + 3, 16);
}

/** A pattern's track record in form A (0), B (1), C (2) or D (3); returns its size. */
std::size_t trackRecord (Writer& w, std::size_t at, int form)
{
    w.words16 (at, 64);
    // Forms A and B differ by one byte in the last run, which moves the slot record from 659 to
    // 660.
    if (form <= 1)
    {
        w.bytes (at + 128, 261);
        w.words16 (at + 389, 1);
        w.bytes (at + 391, form == 0 ? 268 : 269);
        slotRecord (w, at + (form == 0 ? 659 : 660));
        return form == 0 ? 678 : 679;
    }
    // Forms C and D have 64 more bytes in this run, so the 16-bit word moves from 389 to 453.
    w.bytes (at + 128, 325);
    w.words16 (at + 453, 1);
    w.bytes (at + 455, 269);
    slotRecord (w, at + 724);
    if (form == 3)
        w.bytes (at + 743, 2);
    return form == 2 ? 743 : 745;
}

// Returns the size so that the caller can step to the next pattern. Version 0 gives 4 + 6 * 678 +
// 128 * 66 + 16 = 12536.
std::size_t pattern (Writer& w, std::size_t at, std::uint32_t version)
{
    // The track form and the tail below change at different versions: version 3 still has form A
    // tracks but already the Y tail.
    const int form = version <= 3 ? 0 : version <= 5 ? 1 : version == 6 ? 2 : 3;
    w.words32 (at, 1);
    std::size_t p = at + 4;
    for (int t = 0; t < 6; ++t)
        p += trackRecord (w, p, form);
    w.bytes (p, 128 * 66);
    p += 128 * 66;
    if (version <= 2) // X
    {
        w.bytes (p, 3);
        w.words16 (p + 3, 1);
        w.bytes (p + 5, 11);
    }
    else if (version <= 6) // Y
    {
        w.words16 (p, 2);
        w.bytes (p + 4, 12);
    }
    else // Z
    {
        w.words16 (p, 2);
        w.bytes (p + 4, 5);
        w.words16 (p + 9, 1);
        w.bytes (p + 11, 5);
    }
    // The X, Y and Z tails all fill 16 bytes and differ in where their 16-bit words sit, so one
    // size serves them.
    return p + 16 - at;
}

// The fixed part is 4 + 16 + 256 + 1024 = 1300 bytes; later versions end with a second 16-bit
// word.
std::size_t song (Writer& w, std::size_t at, std::uint32_t version)
{
    w.words32 (at, 1);
    w.bytes (at + 4, 16);
    w.words16 (at + 20, 128);
    w.bytes (at + 276, 1024);
    w.words16 (at + 1300, version == 0 ? 1 : 2);
    return version == 0 ? 1302 : 1304;
}
} // namespace

Bytes makeLegacyImage (std::uint32_t version, Order order)
{
    const auto& rows = legacyImageTable();
    if (version >= rows.size())
        throw std::out_of_range ("legacy image version");
    const auto& r = rows[version];

    Bytes b (r.size, 0);
    Writer w (b, order);
    w.words32 (0, 1);
    // The version is a real value, unlike the pattern word before it.
    w.value32 (4, version);
    if (r.headerSize == 24)
        w.bytes (8, 16);

    std::size_t p = r.patternsAt;
    for (int i = 0; i < 129; ++i)
        p += pattern (w, p, r.patternVersion);
    expectAt (p, r.kitsAt, "kits");

    const auto kitSize = recordSize (Kind::kit, r.kitVersion);
    p = r.kitsAt;
    for (int i = 0; i < 129; ++i)
    {
        w.kit (p, r.kitVersion);
        p += kitSize;
        // The extra word follows the first kit alone. In row 5 it makes the songs start at 1617152
        // + 129 * 2300 + 4 = 1913856.
        if (i == 0 && r.split)
        {
            w.words32 (p, 1);
            p += 4;
        }
    }

    expectAt (p, r.songsAt, "songs");
    for (int i = 0; i < 17; ++i)
        p += song (w, p, r.songVersion);
    expectAt (p, r.soundPoolWordAt, "sound pool");
    expectAt (r.soundPoolWordAt + 4, r.soundsAt, "sounds");

    w.words32 (r.soundPoolWordAt, 1);
    const auto soundSize = recordSize (Kind::sound, r.soundVersion);
    for (std::size_t i = 0; i < 128; ++i)
        w.sound (r.soundsAt + i * soundSize, r.soundVersion);

    expectAt (r.soundsAt + 128 * soundSize, r.settingsAt, "settings");
    w.projectSettings (r.settingsAt, r.settingsVersion);
    expectAt (r.settingsAt + recordSize (Kind::projectSettings, r.settingsVersion), r.globalsAt, "globals");
    const auto globalsSize = recordSize (Kind::projectGlobals, r.globalsVersion);
    for (std::size_t i = 0; i < 4; ++i)
        w.projectGlobals (r.globalsAt + i * globalsSize, r.globalsVersion);
    expectAt (r.globalsAt + 4 * globalsSize, r.closingWordAt, "closing word");
    // Ties the closing word to the buffer length, so no byte is left over behind it.
    expectAt (r.closingWordAt + 4, r.size, "end");
    w.words32 (r.closingWordAt, 1);
    return b;
}

} // namespace SimVessik
