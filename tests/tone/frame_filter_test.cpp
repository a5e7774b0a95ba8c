/*
 * Checks which bytes MapLuma rewrites in place and with what values. The parameterized test runs
 * it on a patterned buffer with guard bytes around the frame, works out from the geometry alone
 * which bytes are luma, and compares the whole buffer with a copy taken before the call. The
 * second test uses one row of two four-byte groups with results written by hand, so it does not
 * depend on that calculation.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/table.h"
#include "tone/gamma_table.h"

namespace {

struct Geometry {
    const char* name;
    std::uint32_t rowBytes;
    std::int32_t rows;
    std::int32_t pitch;
};

// Fills the buffer with a pattern no table entry reproduces by chance and
// the table so that it changes every value.
void Prepare(std::vector<std::uint8_t>& buffer, LumaTable& table) {
    // 7 is odd, so 256 consecutive bytes all differ, and a byte read from a nearby wrong place
    // shows.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // XOR with a nonzero constant never gives back its input (3 becomes 89), so a skipped luma
    // byte cannot pass as mapped.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i ^ 0x5A);
}

void PrintTo(const Geometry& g, std::ostream* os) { *os << g.name; }

class FrameFilterGeometry : public ::testing::TestWithParam<Geometry> {};

// The frame sits inside a larger buffer, so every byte the filter must not
// touch (between rows, after the last whole group, before and after the
// frame) is watched.
TEST_P(FrameFilterGeometry, MapsExactlyTheLumaOfWholeGroups) {
    const Geometry g = GetParam();
    const std::int64_t rows = g.rows > 0 ? g.rows : 0;
    // Offset of the last row from the first, negative when the pitch is. For NegativePitch it is 3
    // * -20 = -60, so low is -60, high is 12, the buffer holds 72 + 128 = 200 bytes and the first
    // row starts at 124.
    const std::int64_t span = rows > 0 ? (rows - 1) * std::int64_t{g.pitch} : 0;
    const std::int64_t low = span < 0 ? span : 0;
    const std::int64_t high = (span > 0 ? span : 0) + g.rowBytes;
    constexpr std::int64_t kGuard = 64;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(high - low + 2 * kGuard));
    LumaTable table;
    Prepare(buffer, table);
    const std::vector<std::uint8_t> before = buffer;
    const std::size_t first = static_cast<std::size_t>(kGuard - low);

    MapLuma(table, buffer.data() + first, g.rowBytes, g.rows, g.pitch);

    std::vector<bool> luma(buffer.size(), false);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t start = static_cast<std::int64_t>(first) + r * g.pitch;
        // The division drops an incomplete group: 10 row bytes give two groups, so bytes 0, 2, 4
        // and 6 are mapped while 8 and 9 must stay.
        for (std::uint32_t k = 0; k < g.rowBytes / 4; ++k) {
            luma[static_cast<std::size_t>(start + 4 * k)] = true;
            luma[static_cast<std::size_t>(start + 4 * k + 2)] = true;
        }
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const std::uint8_t want = luma[i] ? table[before[i]] : before[i];
        ASSERT_EQ(buffer[i], want)
            << "byte " << static_cast<std::int64_t>(i - first) << " from the first row";
    }
}

const Geometry kGeometries[] = {
    {"OneGroup", 4, 1, 4},        {"TrailingBytes", 10, 3, 10},  {"RowBytesZero", 0, 3, 8},
    {"RowBytesOne", 1, 3, 8},     {"RowBytesThree", 3, 3, 8},    {"RowsZero", 16, 0, 16},
    {"RowsNegative", 16, -3, 16}, {"PitchBeyondRow", 10, 4, 24}, {"NegativePitch", 12, 4, -20},
    {"Wide", 1440, 2, 1440},
};

INSTANTIATE_TEST_SUITE_P(Cases, FrameFilterGeometry, ::testing::ValuesIn(kGeometries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameFilter, SampleValuesAndTables) {
    struct Case {
        const char* name;
        Table table;
        std::uint8_t in[8], out[8];
    };
    // Equal values at even and odd positions tell luma from chroma: in VideoLevels the fifth byte,
    // 16, becomes 0 while the sixth, also 16, stays.
    const Case cases[] = {
        {"VideoLevels",
         IdentityTable({{16, 0}, {235, 255}}),
         {16, 128, 235, 128, 16, 16, 235, 235},
         {0, 128, 255, 128, 0, 16, 255, 235}},
        {"Identity",
         IdentityTable(),
         {0, 1, 2, 3, 250, 251, 254, 255},
         {0, 1, 2, 3, 250, 251, 254, 255}},
        {"AllZero", Table{}, {9, 200, 255, 17, 1, 0, 128, 255}, {0, 200, 0, 17, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        LumaTable table;
        std::memcpy(table, c.table.data(), sizeof table);
        std::uint8_t pixels[8];
        std::memcpy(pixels, c.in, sizeof pixels);
        MapLuma(table, pixels, 8, 1, 8);
        EXPECT_EQ(std::memcmp(pixels, c.out, sizeof pixels), 0) << c.name;
    }
}

}  // namespace
