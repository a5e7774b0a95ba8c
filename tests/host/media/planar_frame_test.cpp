/*
 * Checks the plane sizes from PlanarLayoutFor, PackFrame's interleaving of planar luma and chroma
 * into byte pairs, and UnpackLuma's way back for the luma. Packed pixels carry U and V in turn, so
 * two columns share one sample of each and an odd width is packed with one more column. Two tests
 * use bytes written out by hand; the last compares widths 1 to 70 with a per-pixel reference.
 */
#include "host/media/planar_frame.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PlanarLayout, PlaneSizesRoundChromaUp) {
    const struct {
        const char* format;
        int w, h, cw, ch;
    } cases[] = {
        {"yuv420p", 721, 577, 361, 289},
        {"yuv422p", 721, 577, 361, 577},
        {"yuv444p", 721, 577, 721, 577},
        {"yuvj420p", 64, 48, 32, 24},
    };
    for (const auto& c : cases) {
        PlanarLayout l;
        ASSERT_TRUE(PlanarLayoutFor(c.format, c.w, c.h, &l)) << c.format;
        EXPECT_EQ(l.chromaWidth(), c.cw) << c.format;
        EXPECT_EQ(l.chromaHeight(), c.ch) << c.format;
        // One luma plane and two chroma planes: 721x577 in yuv420p is 416017 + 2 * 104329 = 624675
        // bytes.
        EXPECT_EQ(l.frameBytes(), std::size_t(c.w) * c.h + 2u * c.cw * c.ch) << c.format;
    }
    PlanarLayout l;
    EXPECT_FALSE(PlanarLayoutFor("yuv420p10le", 4, 4, &l));
}

// 3x2 in 4:2:0: luma 1..6, one chroma sample of each kind per two columns.
TEST(PackFrame, OddWidthGetsAWholeLastGroup) {
    PlanarLayout l;
    ASSERT_TRUE(PlanarLayoutFor("yuv420p", 3, 2, &l));
    const Bytes planar = {1, 2, 3, 4, 5, 6, /*U*/ 10, 11, /*V*/ 20, 21};
    Bytes packed(PackedRowBytes(l) * 2);
    // Three columns round up to four, at two bytes each.
    ASSERT_EQ(PackedRowBytes(l), 8u);
    PackFrame(l, planar.data(), packed.data());
    // The fourth pixel repeats luma 3 so that V sample 21 has a place; both rows carry the same
    // chroma because 4:2:0 shares it between them.
    EXPECT_EQ(packed, (Bytes{1, 10, 2, 20, 3, 11, 3, 21, /**/ 4, 10, 5, 20, 6, 11, 6, 21}));

    // Changes the luma bytes alone, which sit at even offsets. As back starts as a copy of planar,
    // its last four bytes show that UnpackLuma leaves the chroma as it was.
    for (std::size_t i = 0; i < packed.size(); i += 2) packed[i] = std::uint8_t(packed[i] + 100);
    Bytes back = planar;
    UnpackLuma(l, packed.data(), back.data());
    EXPECT_EQ(back, (Bytes{101, 102, 103, 104, 105, 106, 10, 11, 20, 21}));
}

TEST(PackFrame, FullChromaTakesTheEvenColumns) {
    PlanarLayout l;
    ASSERT_TRUE(PlanarLayoutFor("yuv444p", 2, 1, &l));
    const Bytes planar = {1, 2, 10, 11, 20, 21};
    Bytes packed(4);
    PackFrame(l, planar.data(), packed.data());
    // Both chroma bytes come from column 0; samples 11 and 21 are dropped.
    EXPECT_EQ(packed, (Bytes{1, 10, 2, 20}));
}

}  // namespace

// The packing loops run whole vectors and then a tail: every width from 1
// across a few vector lengths, in each subsampling, against the plainest
// per-pixel reading of the packed layout.
TEST(PackFrame, EveryWidthMatchesAPlainReference) {
    for (const char* format : {"yuv420p", "yuv422p", "yuv444p"}) {
        for (int w = 1; w <= 70; ++w) {
            // With 3 rows, the last row of 4:2:0 has a chroma row to itself: 2 >> 1 = 1.
            for (int h : {1, 3}) {
                PlanarLayout l;
                ASSERT_TRUE(PlanarLayoutFor(format, w, h, &l));
                Bytes planar(l.frameBytes());
                // The step of 7 is odd, so values repeat only after 256 bytes and a sample taken
                // from a neighbouring place shows up.
                for (std::size_t i = 0; i < planar.size(); ++i) planar[i] = std::uint8_t(i * 7 + 3);
                const std::uint8_t* u = planar.data() + l.lumaBytes();
                const std::uint8_t* v = u + l.chromaBytes();
                const int pw = PackedWidth(l);
                Bytes expected(std::size_t(pw) * 2 * h);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < pw; ++x) {
                        const int sx = x < w ? x : w - 1;  // the odd column repeated
                        // Both pixels of a pair use the even column's chroma: x = 5 gives sample 2
                        // where shiftX is 1, and sample 4 where it is 0.
                        const int cx = (x & ~1) >> l.shiftX;
                        const std::size_t c = std::size_t(y >> l.shiftY) * l.chromaWidth() + cx;
                        std::uint8_t* out = &expected[(std::size_t(y) * pw + x) * 2];
                        out[0] = planar[std::size_t(y) * w + sx];
                        out[1] = x % 2 ? v[c] : u[c];
                    }
                }
                Bytes packed(expected.size());
                PackFrame(l, planar.data(), packed.data());
                ASSERT_EQ(packed, expected) << format << " " << w << "x" << h;

                // 255 - v never equals v for a whole number, so a luma byte that was not copied
                // back is noticed.
                for (std::size_t i = 0; i < packed.size(); i += 2)
                    packed[i] = std::uint8_t(255 - packed[i]);
                Bytes back = planar;
                UnpackLuma(l, packed.data(), back.data());
                for (std::size_t i = 0; i < planar.size(); ++i) {
                    const bool luma = i < l.lumaBytes();
                    ASSERT_EQ(back[i], luma ? 255 - planar[i] : planar[i])
                        << format << " " << w << "x" << h << " byte " << i;
                }
            }
        }
    }
}
