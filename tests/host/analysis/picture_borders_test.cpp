#include "host/analysis/picture_borders.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kW = 16, kH = 12;
using Frame = std::vector<std::uint8_t>;

// A frame of border value `border` with a picture at x, y, w, h whose
// samples are 60 + (r * kW + c) % 140: detailed, never dark.
Frame Boxed(int x, int y, int w, int h, int border = 16) {
    Frame f(kW * kH, static_cast<std::uint8_t>(border));
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            f[r * kW + c] = static_cast<std::uint8_t>(60 + (r * kW + c) % 140);
    return f;
}

LumaHistogram InRect(const std::vector<Frame>& frames, const PictureRect& p) {
    LumaHistogram h;
    for (const Frame& f : frames)
        for (int r = p.y; r < p.y + p.height; ++r) h.Add(f.data() + r * kW + p.x, p.width);
    return h;
}

TEST(PictureBorders, FindsConstantBordersOverEveryFrameAndCountsOnlyThePicture) {
    const struct {
        const char* name;
        std::vector<Frame> frames;
        PictureRect picture;
        const char* said;
    } cases[] = {
        {"no border", {Boxed(0, 0, kW, kH)}, {0, 0, kW, kH}, ""},
        {"letterbox",
         {Boxed(0, 2, kW, 8), Boxed(0, 2, kW, 8)},
         {0, 2, kW, 8},
         "measured inside 16x8 at 0,2; the borders are 33 % of the frame"},
        {"pillarbox, full-range black",
         {Boxed(3, 0, 10, kH, 0)},
         {3, 0, 10, kH},
         "measured inside 10x12 at 3,0; the borders are 38 % of the frame"},
        {"windowbox, uneven", {Boxed(2, 1, 11, 9)}, {2, 1, 11, 9}, "inside 11x9 at 2,1"},
        // A later frame's picture reaches further: the border is what every
        // frame has, and rows that stopped being border count again.
        {"a border that narrows in a later frame",
         {Boxed(2, 3, 12, 6), Boxed(2, 3, 12, 6), Boxed(1, 1, 14, 10), Boxed(2, 3, 12, 6)},
         {1, 1, 14, 10},
         "inside 14x10 at 1,1"},
        {"a grey bar is no border", {Boxed(0, 2, kW, 8, 100)}, {0, 0, kW, kH}, ""},
        {"nothing but black is the whole frame",
         {Frame(kW * kH, 16), Frame(kW * kH, 0)},
         {0, 0, kW, kH},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureBorders borders(kW, kH);
        LumaHistogram whole;
        for (const Frame& f : c.frames) {
            borders.AddFrame(f.data());
            whole.Add(f.data(), f.size());
        }
        const PictureRect p = borders.Picture();
        EXPECT_EQ(p.x, c.picture.x);
        EXPECT_EQ(p.y, c.picture.y);
        EXPECT_EQ(p.width, c.picture.width);
        EXPECT_EQ(p.height, c.picture.height);
        if (std::string(c.said).empty())
            EXPECT_EQ(borders.Describe(), "");
        else
            EXPECT_NE(borders.Describe().find(c.said), std::string::npos) << borders.Describe();
        const LumaHistogram in = borders.Inside(whole);
        const LumaHistogram want = InRect(c.frames, p);
        // Exact but where rows stopped being border: their earlier samples
        // are split over the columns in proportion.
        if (std::string(c.name).find("narrows") == std::string::npos) {
            EXPECT_EQ(in.total, want.total);
            EXPECT_EQ(in.counts, want.counts);
        } else {
            EXPECT_NEAR(double(in.total), double(want.total), 0.02 * double(want.total));
            for (int v = 17; v < 256; ++v) EXPECT_EQ(in.counts[v], want.counts[v]) << v;
        }
    }
}

TEST(PictureBorders, ALineWithDetailIsNoBorder) {
    // A dark top row with one bright sample (a logo, a subtitle) stays picture.
    Frame f = Boxed(0, 2, kW, 8);
    f[5] = 200;
    PictureBorders borders(kW, kH);
    borders.AddFrame(f.data());
    EXPECT_EQ(borders.Picture().y, 0);
    EXPECT_EQ(borders.Picture().height, kH - 2);
}

}  // namespace
