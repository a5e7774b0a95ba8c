#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tone/gamma_table.h"

namespace {

struct Geometry {
    const char* name;
    std::uint32_t rowBytes;
    std::int32_t rows;
    std::int32_t pitch;
};

// Fills the buffer with a pattern no table entry reproduces by chance and
// sets a table that changes every value.
void Prepare(std::vector<std::uint8_t>& buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (int i = 0; i < 256; ++i) GammaTable[i] = static_cast<std::uint8_t>(i ^ 0x5A);
}

void PrintTo(const Geometry& g, std::ostream* os) { *os << g.name; }

class FrameFilterGeometry : public ::testing::TestWithParam<Geometry> {};

// The frame sits inside a larger buffer, so every byte the filter must not
// touch (between rows, after the last whole group, before and after the
// frame) is watched.
TEST_P(FrameFilterGeometry, MapsExactlyTheLumaOfWholeGroups) {
    const Geometry g = GetParam();
    const std::int64_t rows = g.rows > 0 ? g.rows : 0;
    const std::int64_t span = rows > 0 ? (rows - 1) * std::int64_t{g.pitch} : 0;
    const std::int64_t low = span < 0 ? span : 0;
    const std::int64_t high = (span > 0 ? span : 0) + g.rowBytes;
    constexpr std::int64_t kGuard = 64;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(high - low + 2 * kGuard));
    Prepare(buffer);
    const std::vector<std::uint8_t> before = buffer;
    const std::size_t first = static_cast<std::size_t>(kGuard - low);

    FrameImage image{buffer.data() + first};
    FrameInfo info{};
    info.pImage = &image;
    info.nRowBytes = g.rowBytes;
    info.nRows = g.rows;
    info.nPitch = g.pitch;
    ASSERT_EQ(ProcessFrame(&info), 1000);

    std::vector<bool> luma(buffer.size(), false);
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t start = static_cast<std::int64_t>(first) + r * g.pitch;
        for (std::uint32_t k = 0; k < g.rowBytes / 4; ++k) {
            luma[static_cast<std::size_t>(start + 4 * k)] = true;
            luma[static_cast<std::size_t>(start + 4 * k + 2)] = true;
        }
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const std::uint8_t want = luma[i] ? GammaTable[before[i]] : before[i];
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

TEST(FrameFilter, NullImageTouchesNothing) {
    FrameInfo info{};
    info.nRowBytes = 16;
    info.nRows = 4;
    info.nPitch = 16;
    FrameInfo copy = info;
    EXPECT_EQ(ProcessFrame(&info), 1000);
    EXPECT_EQ(std::memcmp(&info, &copy, sizeof info), 0);
}

TEST(FrameFilter, SampleValuesAndTables) {
    struct Case {
        const char* name;
        void (*fill)();
        std::uint8_t in[8], out[8];
    };
    const Case cases[] = {
        {"VideoLevels",
         [] {
             for (int i = 0; i < 256; ++i) GammaTable[i] = static_cast<std::uint8_t>(i);
             GammaTable[16] = 0;
             GammaTable[235] = 255;
         },
         {16, 128, 235, 128, 16, 16, 235, 235},
         {0, 128, 255, 128, 0, 16, 255, 235}},
        {"Identity",
         [] {
             for (int i = 0; i < 256; ++i) GammaTable[i] = static_cast<std::uint8_t>(i);
         },
         {0, 1, 2, 3, 250, 251, 254, 255},
         {0, 1, 2, 3, 250, 251, 254, 255}},
        {"AllZero",
         [] { std::memset(GammaTable, 0, sizeof GammaTable); },
         {9, 200, 255, 17, 1, 0, 128, 255},
         {0, 200, 0, 17, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        c.fill();
        std::uint8_t pixels[8];
        std::memcpy(pixels, c.in, sizeof pixels);
        FrameImage image{pixels};
        FrameInfo info{};
        info.pImage = &image;
        info.nRowBytes = 8;
        info.nRows = 1;
        info.nPitch = 8;
        EXPECT_EQ(ProcessFrame(&info), 1000) << c.name;
        EXPECT_EQ(std::memcmp(pixels, c.out, sizeof pixels), 0) << c.name;
    }
}

}  // namespace
