#include "host/media/clip_encoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The value after option in args, or "" when it is not there.
std::string After(const std::vector<std::string>& args, const std::string& option) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "";
}

// What ffprobe says goes to ffmpeg's colour options as they spell it, on
// 4.1 as on 7.x: BT.470 transfers are gamma22/gamma28 there, GBR is rgb,
// and the names 4.1 lacks go as numbers.
TEST(PlanEncode, ColourNamesAsTheOptionsSpellThem) {
    const struct {
        const char *range, *space, *transfer, *primaries;
        const char *wantRange, *wantSpace, *wantTransfer, *wantPrimaries;
    } cases[] = {
        {"tv", "bt709", "bt709", "bt709", "tv", "bt709", "bt709", "bt709"},
        {"tv", "bt470bg", "bt470bg", "bt470bg", "tv", "bt470bg", "gamma28", "bt470bg"},
        {"pc", "gbr", "bt470m", "bt470m", "pc", "rgb", "gamma22", "bt470m"},
        {"", "ictcp", "smpte2084", "ebu3213", "", "14", "smpte2084", "jedec-p22"},
        {"", "chroma-derived-nc", "arib-std-b67", "bt2020", "", "12", "arib-std-b67", "bt2020"},
        {"", "chroma-derived-c", "reserved", "reserved", "", "13", "", ""},
    };
    for (const auto& c : cases) {
        ClipInfo clip;
        clip.width = 4;
        clip.height = 2;
        clip.rate = {25, 1};
        clip.colorRange = c.range;
        clip.colorSpace = c.space;
        clip.colorTransfer = c.transfer;
        clip.colorPrimaries = c.primaries;
        const EncodePlan plan = PlanEncode(clip, {"in.mkv", "out.mkv", "out.tmp.mkv", "yuv420p", {}});
        EXPECT_EQ(After(plan.args, "-color_range"), c.wantRange) << c.space;
        EXPECT_EQ(After(plan.args, "-colorspace"), c.wantSpace) << c.space;
        EXPECT_EQ(After(plan.args, "-color_trc"), c.wantTransfer) << c.space;
        EXPECT_EQ(After(plan.args, "-color_primaries"), c.wantPrimaries) << c.space;
    }
}

}  // namespace
