// The frame entry reached through the descriptor: it takes the frame from
// the four fields of the host's record it reads, and from none of the
// others.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/module_fixture.h"

namespace {

TEST_F(ModuleTest, NullImageTouchesNothing) {
    ASSERT_EQ(info_->pfnRefresh(), 0);
    FrameInfo frame;
    std::memset(&frame, 0xEE, sizeof frame);
    frame.pImage = nullptr;
    const FrameInfo copy = frame;
    EXPECT_EQ(info_->pfnProcessFrame(&frame), 1000);
    EXPECT_EQ(std::memcmp(&frame, &copy, sizeof frame), 0);
}

// Three rows of one whole group and two trailing bytes, walked downwards in
// memory, in a buffer whose every other byte is watched. The host's own
// fields of the record hold junk.
TEST_F(ModuleTest, RecordLocatesTheRows) {
    ASSERT_EQ(info_->pfnRefresh(), 0);
    const Table mapping = CurrentTable();
    constexpr std::int32_t kPitch = -8;
    constexpr std::size_t kFirst = 24;  // the first row's offset in the buffer
    std::vector<std::uint8_t> buffer(40);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 5 + 1);
    const std::vector<std::uint8_t> before = buffer;

    FrameImage image{buffer.data() + kFirst};
    FrameInfo frame;
    std::memset(&frame, 0xEE, sizeof frame);
    frame.pImage = &image;
    frame.nRowBytes = 6;
    frame.nRows = 3;
    frame.nPitch = kPitch;
    EXPECT_EQ(info_->pfnProcessFrame(&frame), 1000);

    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const bool luma = (i == 24 || i == 26 || i == 16 || i == 18 || i == 8 || i == 10);
        EXPECT_EQ(buffer[i], luma ? mapping[before[i]] : before[i]) << "byte " << i;
    }
}

}  // namespace
