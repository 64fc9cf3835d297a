#pragma once
// The storage readers' range warnings, and a range table's rows read at and one beyond their bounds.

#include <gtest/gtest.h>

#include <string>

namespace tltest
{
inline std::string maxLine (const char* path, int max)
{
    return "WARNING: 'src->" + std::string (path) + "' > max value " + std::to_string (max) + "\n";
}
inline std::string minLine (const char* path, int min)
{
    return "WARNING: 'src->" + std::string (path) + "' < min value " + std::to_string (min) + "\n";
}

/** Each row at a bound reads back unchanged and silently; one beyond reads as the row's fallback with
    the reader's warning. A bound of `none` is not checked, nor one beyond a bound that
    `storable (row, value)` says the row's field cannot hold. `readAs (row, stored, output)` reads a
    record whose field holds `stored` and returns the value read. */
template <typename Rows, typename ReadAs, typename Storable>
void expectRowsAtTheirBounds (const Rows& rows, int none, ReadAs readAs, Storable storable)
{
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.path);
        std::string output;
        if (r.max != none)
        {
            EXPECT_EQ (readAs (r, r.max, output), r.max);
            EXPECT_EQ (output, "");
            if (storable (r, r.max + 1))
            {
                EXPECT_EQ (readAs (r, r.max + 1, output), r.fallback);
                EXPECT_EQ (output, maxLine (r.path, r.max));
            }
        }
        if (r.min != none)
        {
            EXPECT_EQ (readAs (r, r.min, output), r.min);
            EXPECT_EQ (output, "");
            if (storable (r, r.min - 1))
            {
                EXPECT_EQ (readAs (r, r.min - 1, output), r.fallback);
                EXPECT_EQ (output, minLine (r.path, r.min));
            }
        }
    }
}

/** The same for rows whose fields hold one beyond each of their bounds. */
template <typename Rows, typename ReadAs>
void expectRowsAtTheirBounds (const Rows& rows, int none, ReadAs readAs)
{
    expectRowsAtTheirBounds (rows, none, readAs, [] (const auto&, int) { return true; });
}
} // namespace tltest
