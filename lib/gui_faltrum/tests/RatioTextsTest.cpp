/*
 * Pins the texts that three converters give for slider values: a short ratio list, a longer ratio
 * list and a signed offset. Fractions, values outside the range and NaN are tried as well as exact
 * entries. The thread test has to stay first, because an earlier test that asked for a text would
 * already have built the lists.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui_faltrum/RatioTexts.h"

using namespace Faltrum;

namespace
{
// First in the program, so the lists are built here.
TEST (RatioTexts, ConcurrentFirstUseSeesOneList)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each thread writes its own element and the vector
    // never reallocates under them.
    std::vector<juce::String> seen (16);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = ratioAValueToText ((double) (i % 2 == 0 ? 20 : 35)) + ratioValueToText (18); });
    for (auto& t : threads)
        t.join();
    // Even threads join long entry 20, 5.50, to short entry 18, 16.00; odd ones take long entry
    // 35, also 16.00.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ (seen[i], i % 2 == 0 ? "5.5016.00" : "16.0016.00");
}
TEST (RatioTexts, ShortListEntriesAndEnds)
{
    const std::pair<double, const char*> cases[] = {
        { 0, "0.25" },
        { 1, "0.50" },
        { 2, "0.75" },
        { 3, "1.00" },
        { 3.7, "1.00" },
        { 4, "2.00" },
        { 17, "15.00" },
        { 18, "16.00" },
        // Outside the list: its nearest end.
        { 19, "16.00" },
        { 1e9, "16.00" },
        { -1, "0.25" },
        { -0.5, "0.25" },
        { std::nan (""), "0.25" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ (ratioValueToText (v), text) << v;
}

TEST (RatioTexts, LongListIsTheWholeTable)
{
    const char* expected[] = { "0.25", "0.5",  "0.75", "1.00", "1.25", "1.50",  "1.75",  "2.00",  "2.25",  "2.50",  "2.75",  "3.00",
                               "3.25", "3.50", "3.75", "4.00", "4.25", "4.50",  "4.75",  "5.00",  "5.50",  "6.00",  "6.50",  "7.00",
                               "7.50", "8.00", "8.50", "9.00", "9.50", "10.00", "11.00", "12.00", "13.00", "14.00", "15.00", "16.00" };
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ (ratioAValueToText (i), expected[i]) << i;
    // A fraction is cut off, not rounded: 3.7 reads entry 3, not entry 4 with 1.25.
    EXPECT_EQ (ratioAValueToText (3.7), "1.00");
    EXPECT_EQ (ratioAValueToText (36), "16.00");
    EXPECT_EQ (ratioAValueToText (-3), "0.25");
}

TEST (RatioTexts, OffsetTexts)
{
    // The texts fit (v - 16384) / 16384 rounded down to three decimals: 16 gives -0.99902 and so
    // -1.000, while 17 gives -0.99896 and so -0.999.
    const std::pair<double, const char*> cases[] = {
        { 0, "-1.000" },
        { 16, "-1.000" },
        { 17, "-0.999" },
        { 100, "-0.994" },
        { 8192, "-0.500" },
        { 16383, "-0.001" },
        { 16384, "0.000" },
        { 16400, "0.000" },
        { 16401, "+0.001" },
        { 24576, "+0.500" },
        { 32766, "+0.999" },
        { 16401.9, "+0.001" },
        // Past the device range the text stays within -1.000 .. +0.999.
        { -5, "-1.000" },
        { 40000, "+0.999" },
        { 1e12, "+0.999" },
        { std::nan (""), "-1.000" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ (ratioOffsetToText (v), text) << v;
}

} // namespace
