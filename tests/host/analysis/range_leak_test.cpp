/*
 * Checks how much luma lies outside 16..235 before and after a table is applied, and the sentence
 * that reports it. VideoRangeLeak is run on a five-sample histogram with two tables, while the
 * note's wording is tested on a RangeLeak filled by hand.
 */
#include "host/analysis/range_leak.h"

#include <gtest/gtest.h>

namespace {

std::array<std::uint8_t, 256> Identity() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    return t;
}

// Luma at 10, 16, 100, 235 and 240, one sample each.
LumaHistogram Source() {
    LumaHistogram h;
    // 10 and 240 are outside from the start, while 16 and 235 are the last values inside.
    const std::uint8_t luma[] = {10, 16, 100, 235, 240};
    h.Add(luma, sizeof luma);
    return h;
}

TEST(VideoRangeLeak, CountsEachEndBeforeAndAfter) {
    // Only the two edge entries change, so 16 joins 10 below and 235 joins 240 above: each count
    // goes from 1 to 2.
    auto stretch = Identity();
    stretch[16] = 0;     // black level 16
    stretch[235] = 255;  // white level 235
    const struct {
        const char* name;
        std::array<std::uint8_t, 256> table;
        std::uint64_t belowAfter, aboveAfter;
        bool noted;
    } cases[] = {
        {"identity: nothing more leaves", Identity(), 1, 1, false},
        {"stretched: 16 and 235 leave", stretch, 2, 2, true},
    };
    for (const auto& c : cases) {
        const RangeLeak r = VideoRangeLeak(Source(), c.table);
        EXPECT_EQ(r.total, 5u) << c.name;
        EXPECT_EQ(r.belowBefore, 1u) << c.name;
        EXPECT_EQ(r.aboveBefore, 1u) << c.name;
        EXPECT_EQ(r.belowAfter, c.belowAfter) << c.name;
        EXPECT_EQ(r.aboveAfter, c.aboveAfter) << c.name;
        // Luma that was already outside earns no note; the table has to push more out.
        EXPECT_EQ(!RangeLeakNote(r).empty(), c.noted) << c.name;
    }
}

TEST(RangeLeakNote, SaysHowMuchAndWhatKeepsIt) {
    // 38 of 1000 prints as 3.8 %. aboveBefore is not set and prints as 0.0 %.
    RangeLeak r;
    r.total = 1000;
    r.belowAfter = 38;
    r.aboveAfter = 11;
    r.belowBefore = 1;
    EXPECT_EQ(RangeLeakNote(r),
              "the source is video range: after the table 3.8 % of its luma lies below 16 and "
              "1.1 % above 235 (0.1 % and 0.0 % before), which a player shows as plain black and "
              "plain white; --range video keeps the table inside 16..235");
    // An empty count, with total 0, gives no note.
    EXPECT_EQ(RangeLeakNote(RangeLeak{}), "");
}

}  // namespace
