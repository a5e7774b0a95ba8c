#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/spans.h"
#include "tests/support/table.h"
#include "tone/gamma_table.h"

namespace {

struct CurveCase {
    const char* name;
    std::int32_t gamma, black, white;
    std::vector<Span> expect;
};

// The curve's table, built over a table that holds none of its values.
Table BuildWith(std::int32_t gamma, std::int32_t black, std::int32_t white) {
    LumaTable table;
    std::memset(table, 0xA5, sizeof table);
    BuildCurveTable({.nGamma = gamma, .nBlackLevel = black, .nWhiteLevel = white}, table);
    return CopyTable(table);
}

void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class GammaCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(GammaCurveTest, Entries) {
    const CurveCase& c = GetParam();
    EXPECT_TRUE(MatchesSpans(BuildWith(c.gamma, c.black, c.white), c.expect));
}

const CurveCase kCurveCases[] = {
    {"Initial",
     1300,
     0,
     255,
     {{0, 0, 0},
      {1, 1, 3},
      {2, 2, 6},
      {16, 16, 30},
      {64, 64, 88},
      {128, 128, 150},
      {192, 192, 204},
      {254, 254, 254},
      {255, 255, 255}}},
    // The product t * 255 must be rounded to double before truncation; held
    // in an 80-bit x87 register, 143 of these entries come out one lower.
    {"LinearIsIdentity", 1000, 0, 255, {{0, 255, kIdentity}}},
    {"LinearVideoRange",
     1000,
     16,
     235,
     {{0, 16, 0}, {17, 17, 1}, {89, 89, 85}, {162, 162, 170}, {234, 234, 253}, {235, 255, 255}}},
    {"VideoRange",
     1300,
     16,
     235,
     {{16, 16, 0}, {17, 17, 4}, {64, 64, 79}, {128, 128, 152}, {234, 234, 254}, {235, 235, 255}}},
    {"RaisedBlack",
     1300,
     16,
     255,
     {{0, 16, 0}, {17, 17, 3}, {128, 128, 142}, {254, 254, 254}, {255, 255, 255}}},
    {"GammaTop", 3000, 0, 255, {{1, 1, 40}, {128, 128, 202}, {254, 254, 254}}},
    {"GammaTen", 10, 0, 255, {{128, 128, 0}, {250, 250, 35}, {254, 254, 172}}},
    {"GammaZeroIsStep", 0, 0, 255, {{0, 254, 0}, {255, 255, 255}}},
    {"GammaZeroStepAtWhite", 0, 50, 200, {{0, 199, 0}, {200, 255, 255}}},
    {"OneApartHigh", 1300, 254, 255, {{0, 254, 0}, {255, 255, 255}}},
    {"OneApartHighGammaZero", 0, 254, 255, {{0, 254, 0}, {255, 255, 255}}},
    {"OneApartLow", 1300, 0, 1, {{0, 0, 0}, {1, 255, 255}}},
    {"OneApartLowGammaTop", 3000, 0, 1, {{0, 0, 0}, {1, 255, 255}}},
    // Entry 100 is 0 / 0: a NaN, which maps to 0.
    {"EqualLevels", 1300, 100, 100, {{0, 100, 0}, {101, 255, 255}}},
    {"ReversedLevels",
     1000,
     200,
     100,
     {{0, 100, 255}, {101, 101, 252}, {150, 150, 127}, {199, 199, 2}, {200, 255, 0}}},
    // A negative Gamma gives pow above 1 and products above 255, up to an
    // infinity: those entries saturate.
    {"NegativeGamma", -1000, 0, 255, {{0, 0, 0}, {1, 255, 255}}},
    {"MostNegativeGamma", kInt32Min, 0, 255, {{0, 0, 0}, {1, 255, 255}}},
    // Level differences that overflow 32 bits are taken exactly: t is just
    // above 1/2 for every entry.
    {"WidestLevels", 1000, kInt32Min, kInt32Max, {{0, 255, 127}}},
    {"WhiteAtMaxBlackNegative", 1000, -1, kInt32Max, {{0, 255, 0}}},
    {"BlackAtMaxWhiteAtMin", 1000, kInt32Max, kInt32Min, {{0, 255, 127}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, GammaCurveTest, ::testing::ValuesIn(kCurveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GammaCurve, OverwritesEveryEntryAndRepeats) {
    LumaTable table;
    for (std::uint8_t fill : {0x00, 0xA5, 0xFF}) {
        std::memset(table, fill, sizeof table);
        BuildCurveTable({.nGamma = 1300, .nBlackLevel = 0, .nWhiteLevel = 255}, table);
        EXPECT_EQ(CopyTable(table), BuildWith(1300, 0, 255)) << "over " << int{fill};
    }
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}

// Every int32 combination a host can write directly: no undefined behaviour
// (the sanitizer build checks), and the ends follow the levels.
TEST(GammaCurve, ExtremeSettings) {
    const std::int32_t values[] = {kInt32Min, kInt32Min + 1, -1000,    -1, 0, 1, 100, 255, 256,
                                   3000,      kInt32Max - 1, kInt32Max};
    for (std::int32_t g : values) {
        for (std::int32_t b : values) {
            for (std::int32_t w : values) {
                const Table t = BuildWith(g, b, w);
                if (b >= w) continue;
                for (int i = 0; i < 256; ++i) {
                    const int want = i <= b ? 0 : i >= w ? 255 : t[i];
                    ASSERT_EQ(t[i], want) << g << " " << b << " " << w << " entry " << i;
                }
            }
        }
    }
}

}  // namespace
