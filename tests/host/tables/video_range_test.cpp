/*
 * Pins the two parts of video-range output: the squeeze of a 256-entry luma table from 0-255 into
 * 16-235, and the parsing of a range's name, which reports success by its return value and the
 * range through a pointer.
 */
#include "host/tables/video_range.h"

#include <gtest/gtest.h>

namespace {

TEST(IntoVideoRange, EndsAt16And235AndKeepsTheShape) {
    LumaTable t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(i);
    const LumaTable v = IntoVideoRange(t);
    // The values fit 16 + v * 219 / 255 rounded to nearest: 1 gives 16.86 and so 17, where
    // dropping the fraction would give 16.
    const struct {
        int in, out;
    } cases[] = {{0, 16}, {1, 17}, {127, 125}, {128, 126}, {254, 234}, {255, 235}};
    for (const auto& c : cases) EXPECT_EQ(v[c.in], c.out) << c.in;
    for (int i = 1; i < 256; ++i) EXPECT_GE(v[i], v[i - 1]) << i;
}

TEST(ParseOutputRange, OursAndFfmpegsNamesInAnyCase) {
    const struct {
        const char* name;
        OutputRange range;
    } cases[] = {{"video", OutputRange::kVideo}, {"Video", OutputRange::kVideo},
                 {"TV", OutputRange::kVideo},    {"tv", OutputRange::kVideo},
                 {"full", OutputRange::kFull},   {"FULL", OutputRange::kFull},
                 {"pc", OutputRange::kFull},     {"Pc", OutputRange::kFull}};
    for (const auto& c : cases) {
        // Starts as the other range, so a parser that returned true without writing r would fail.
        OutputRange r = c.range == OutputRange::kFull ? OutputRange::kVideo : OutputRange::kFull;
        EXPECT_TRUE(ParseOutputRange(c.name, &r)) << c.name;
        EXPECT_EQ(r, c.range) << c.name;
    }
    OutputRange r = OutputRange::kFull;
    for (const char* bad : {"", "limited", "videos", "t v", "full "})
        EXPECT_FALSE(ParseOutputRange(bad, &r)) << bad;
}

}  // namespace
