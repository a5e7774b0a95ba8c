#include "host/analysis/luma_levels.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// (value, how many samples of it)
LumaHistogram Histogram(const std::vector<std::pair<int, int>>& runs) {
    LumaHistogram h;
    for (const auto& [value, count] : runs) {
        const std::vector<std::uint8_t> samples(count, static_cast<std::uint8_t>(value));
        h.Add(samples.data(), samples.size());
    }
    return h;
}

TEST(LumaLevels, PackedFramesCountOnlyLuma) {
    const std::uint8_t yuyv[] = {10, 99, 20, 98, 10, 97, 255, 0};
    LumaHistogram h;
    h.AddPacked(yuyv, sizeof yuyv);
    EXPECT_EQ(h.total, 4u);
    EXPECT_EQ(h.counts[10], 2u);
    EXPECT_EQ(h.counts[20], 1u);
    EXPECT_EQ(h.counts[255], 1u);
    EXPECT_EQ(h.counts[99] + h.counts[98] + h.counts[97] + h.counts[0], 0u);
}

TEST(LumaLevels, Percentiles) {
    const LumaHistogram four = Histogram({{10, 1}, {20, 1}, {30, 1}, {40, 1}});
    const LumaHistogram one = Histogram({{7, 1}});
    const LumaHistogram ramp = [] {
        LumaHistogram h;
        for (int v = 0; v < 256; ++v) h.counts[v] = 1;
        h.total = 256;
        return h;
    }();
    const struct {
        const LumaHistogram& h;
        double percent, value;
    } cases[] = {
        {four, 0, 10},     {four, 50, 25},     {four, 100, 40},       {four, 99.9, 39.97},
        {one, 0.1, 7},     {one, 50, 7},       {one, 99.9, 7},        {ramp, 0.1, 0.255},
        {ramp, 50, 127.5}, {ramp, 99, 252.45}, {ramp, 99.9, 254.745},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Percentile(c.h, c.percent), c.value, 1e-9) << c.percent << " % -> " << c.value;
}

TEST(LumaLevels, Suggestions) {
    const struct {
        const char* what;
        LumaHistogram h;
        double clip;
        int black, white, gamma;
        const char* note;
    } cases[] = {
        {"full ramp: the median already at mid-grey", Histogram({}), 0.1, 0, 255, 1000, ""},
        // t = 44/219: Gamma = 1000 ln t / ln 0.5 = 2315.36
        {"dark footage", Histogram({{16, 1}, {60, 98}, {235, 1}}), 0, 16, 235, 2315, ""},
        // 16 + 44 * 0.99 and 60 + 175 * 0.01
        {"clipping moves black and white", Histogram({{16, 1}, {60, 98}, {235, 1}}), 1, 60, 62,
         1000, "median lies at or below black"},
        // t = 1/219 needs 7.775
        {"too dark for the range", Histogram({{16, 1}, {17, 98}, {235, 1}}), 0, 16, 235, 3000,
         "needs a Gamma of 7.775, outside the setting's range"},
        {"bright footage", Histogram({{0, 1}, {200, 98}, {255, 1}}), 0, 0, 255, 350, ""},
        {"flat footage", Histogram({{100, 50}}), 0.1, 100, 101, 1000,
         "flat: white set one above black"},
        {"flat at white", Histogram({{255, 50}}), 0.1, 254, 255, 1000, "flat"},
        {"median on black", Histogram({{20, 60}, {200, 40}}), 0, 20, 200, 1000,
         "median lies at or below black"},
        {"median on white", Histogram({{20, 40}, {200, 60}}), 0, 20, 200, 1000,
         "median lies at or above white"},
        // 10.5 and 201.5; t = 89/191
        {"black and white rounded half away",
         Histogram({{10, 1}, {11, 1}, {100, 1}, {201, 1}, {202, 1}}), 12.5, 11, 202, 1102, ""},
    };
    for (const auto& c : cases) {
        LumaHistogram h = c.h;
        if (h.total == 0) {
            for (int v = 0; v < 256; ++v) h.counts[v] = 1;
            h.total = 256;
        }
        const SuggestedSettings s = SuggestSettings(h, c.clip);
        EXPECT_EQ(s.blackLevel, c.black) << c.what;
        EXPECT_EQ(s.whiteLevel, c.white) << c.what;
        EXPECT_EQ(s.gamma, c.gamma) << c.what;
        if (*c.note == 0)
            EXPECT_EQ(s.note, "") << c.what;
        else
            EXPECT_NE(s.note.find(c.note), std::string::npos) << c.what << ": " << s.note;
    }
}

TEST(LumaLevels, Report) {
    const LumaHistogram video = Histogram({{16, 1}, {60, 98}, {235, 1}});
    const std::string report =
        LevelsReport(video, SuggestSettings(video, 0.1), 0.1, "clip.mp4: 1 of 1 frames");
    // 0.1 %: 16 + 44 * 0.099; 99.9 %: 60 + 175 * 0.901; t = 40/198
    for (const char* line :
         {"clip.mp4: 1 of 1 frames\n", "  minimum   16\n", "  0.1 %     20.4\n",
          "  1 %       59.6\n", "  median    60\n", "  99 %      61.8\n", "  99.9 %    217.7\n",
          "  maximum   235\n", "video range: nothing below 16 or above 235\n",
          "  --set BlackLevel=20 --set WhiteLevel=218 --set Gamma=2.307\n",
          "[GammaFilter]\nBlackLevel=20\nWhiteLevel=218\nGamma=2307\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

    const LumaHistogram full = Histogram({{0, 1}, {15, 1}, {128, 6}, {236, 2}});
    const std::string outside = LevelsReport(full, SuggestSettings(full, 0.1), 0.1, "x");
    EXPECT_EQ(outside.find("video range"), std::string::npos);
    EXPECT_NE(outside.find("outside 16..235: 2 samples below (20.000 %), 2 above (20.000 %)\n"),
              std::string::npos)
        << outside;
    EXPECT_NE(outside.find("  99.9 %    236\n"), std::string::npos) << outside;
}

}  // namespace
