#include "host/media/decode_format.h"

#include <gtest/gtest.h>

namespace {

// What each kind of source is decoded to, the name its frames go by in the
// pipe, and the range and matrix the encoder is told.
TEST(DecodeFormatFor, EachKindOfSource) {
    const struct {
        const char *pixFmt, *range, *decoded, *planar, *rangeNamed;
        bool full;
        const char* matrix;
        bool converted;
    } cases[] = {
        {"yuv420p", "tv", "yuv420p", "yuv420p", "yuv420p", false, "", false},
        {"yuv420p", "", "yuv420p", "yuv420p", "yuv420p", false, "", false},
        // Tagged full range: decoded as it is, and a raw pipe names it so.
        {"yuv420p", "pc", "yuv420p", "yuv420p", "yuvj420p", true, "", false},
        // yuvj: decoded as it is, carried under the plain name.
        {"yuvj420p", "pc", "yuvj420p", "yuv420p", "yuvj420p", true, "", false},
        {"yuvj422p", "", "yuvj422p", "yuv422p", "yuvj422p", true, "", false},
        {"yuvj444p", "pc", "yuvj444p", "yuv444p", "yuvj444p", true, "", false},
        // RGB and gray: ffmpeg's BT.601 full-range conversion.
        {"rgb24", "pc", "yuvj444p", "yuv444p", "yuvj444p", true, "bt470bg", true},
        {"bgr0", "pc", "yuvj444p", "yuv444p", "yuvj444p", true, "bt470bg", true},
        {"gbrp", "", "yuvj444p", "yuv444p", "yuvj444p", true, "bt470bg", true},
        {"rgba64le", "", "yuvj444p", "yuv444p", "yuvj444p", true, "bt470bg", true},
        {"pal8", "pc", "yuvj444p", "yuv444p", "yuvj444p", true, "bt470bg", true},
        {"gray", "pc", "yuvj420p", "yuv420p", "yuvj420p", true, "bt470bg", true},
        {"gray16be", "", "yuvj420p", "yuv420p", "yuvj420p", true, "bt470bg", true},
        {"ya8", "", "yuvj420p", "yuv420p", "yuvj420p", true, "bt470bg", true},
        // Other YUV: 4:2:2 in the range it was in.
        {"yuv420p10le", "tv", "yuv422p", "yuv422p", "yuv422p", false, "", true},
        {"yuv420p10le", "pc", "yuvj422p", "yuv422p", "yuvj422p", true, "", true},
        {"yuvj411p", "", "yuvj422p", "yuv422p", "yuvj422p", true, "", true},
        {"nv12", "", "yuv422p", "yuv422p", "yuv422p", false, "", true},
    };
    for (const auto& c : cases) {
        const DecodeFormat d = DecodeFormatFor(c.pixFmt, c.range);
        const std::string at = std::string(c.pixFmt) + " " + c.range;
        EXPECT_EQ(d.decoded, c.decoded) << at;
        EXPECT_EQ(d.planar, c.planar) << at;
        EXPECT_EQ(RangeNamedFormat(d), c.rangeNamed) << at;
        EXPECT_EQ(d.fullRange, c.full) << at;
        EXPECT_EQ(d.matrix, c.matrix) << at;
        EXPECT_EQ(!d.convertedTo.empty(), c.converted) << at;
    }
}

}  // namespace
