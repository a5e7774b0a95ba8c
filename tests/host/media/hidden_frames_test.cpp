#include "host/media/hidden_frames.h"

#include <gtest/gtest.h>

namespace {

// ffprobe's packet lines, in decode order: the frame after a cut's end,
// coded before the two B frames that show ahead of it, flagged discarded.
TEST(HiddenFrames, TheDiscardedPacketsTimes) {
    EXPECT_EQ(DiscardedPackets("0.000000,K_\n2.880000,__\n3.160000,_D\n2.960000,__\n"
                               "3.000000,__\n"),
              std::vector<double>{3.16});
    // A Windows ffprobe ends its lines with "\r\n"; a keyframe may be hidden too.
    EXPECT_EQ(DiscardedPackets("4.2,KD\r\n0.0,K_\r\n4.0,_D\r\n"), (std::vector<double>{4.0, 4.2}));
    EXPECT_TRUE(DiscardedPackets("0.000000,K_\n0.040000,__\n").empty());
    EXPECT_TRUE(DiscardedPackets("").empty());
}

// The same answer counts the packets: the line of digits alone, after the
// packets (and a TS's empty program line); none where there is no video.
TEST(HiddenFrames, TheListingsCount) {
    EXPECT_EQ(ListedPacketCount("0.000000,K_\n3.160000,_D\n2\n"), 2);
    EXPECT_EQ(ListedPacketCount("0.0,K_\r\n\r\n134\r\n"), 134);
    EXPECT_EQ(ListedPacketCount("0\n"), 0);
    EXPECT_EQ(ListedPacketCount("0.000000,K_\n"), -1);
    EXPECT_EQ(ListedPacketCount(""), -1);
}

TEST(HiddenFrames, SaysWhichAndWhy) {
    EXPECT_EQ(HiddenFramesWarning({}, "o.mp4", true), "");
    EXPECT_EQ(HiddenFramesWarning({3.16}, "o.mp4", true),
              "1 frame of o.mp4 (at 3.160 s) lies past the end of its edit list, as ffmpeg before "
              "5.1 writes it: players do not show it (ffmpeg 5.1 or later, or .mkv, keeps every "
              "frame)");
    EXPECT_EQ(HiddenFramesWarning({1, 2}, "o.mov", false),
              "2 frames of o.mov (at 1.000 s and 2.000 s) lie past the end of its edit list: "
              "players do not show them");
    EXPECT_EQ(HiddenFramesWarning({1, 2, 3, 4}, "o.mp4", false),
              "4 frames of o.mp4 (at 1.000 s, 2.000 s, 3.000 s, ...) lie past the end of its edit "
              "list: players do not show them");
}

}  // namespace
