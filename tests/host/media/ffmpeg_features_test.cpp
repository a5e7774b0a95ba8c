#include "host/media/ffmpeg_features.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/media/clip_decoder.h"

namespace {

std::string VersionText(const std::string& name) {
    std::ifstream in(std::string(GF_VERSION_TEXTS) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a table row expects of a text: its libavformat and whether the
// current form, -fps_mode, is used.
struct Expected {
    int major, minor;
    bool current;
};

void ExpectFeatures(const std::string& text, const Expected& want, const std::string& what) {
    const MediaFeatures f = ParseVersionText(text);
    EXPECT_EQ(f.avformatMajor, want.major) << what;
    EXPECT_EQ(f.avformatMinor, want.minor) << what;
    EXPECT_EQ(f.fpsMode, want.current) << what;
}

// What real builds print: the npm ones and Debian 12's captured here (the
// Windows ones under Wine, with their CRLF), the 4.4 static build's and
// Debian 13's banner as published.
TEST(ParseVersionText, RealBuilds) {
    const struct {
        const char* file;
        Expected want;
    } cases[] = {
        {"ffmpeg-4.1-npm-linux-x64.txt", {58, 24, false}},
        {"ffmpeg-4.1-npm-win32-ia32.txt", {58, 24, false}},
        {"ffprobe-4.1-npm-linux-x64.txt", {58, 27, false}},
        {"ffmpeg-4.4-static.txt", {58, 76, false}},
        {"ffmpeg-5.1-debian-12.txt", {59, 27, true}},
        {"ffprobe-5.1-npm-win32-ia32.txt", {60, 2, true}},
        {"ffprobe-5.2-npm-linux-x64.txt", {60, 10, true}},
        {"ffmpeg-7.1-debian-13-banner.txt", {61, 7, true}},
    };
    for (const auto& c : cases) {
        const std::string text = VersionText(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        ExpectFeatures(text, c.want, c.file);
    }
}

TEST(ParseVersionText, LibavformatDecides) {
    const struct {
        const char* text;
        Expected want;
    } cases[] = {
        {"libavformat    59. 26.100 / 59. 26.100\n", {59, 26, false}},
        {"libavformat    59. 27.100 / 59. 27.100\n", {59, 27, true}},
        {"libavformat    60.  0.100 / 60.  0.100\n", {60, 0, true}},
        {"libavformat    58.134.100 / 58.134.100\n", {58, 134, false}},
        // The release says 6.0, the library an older tree: the library wins.
        {"ffmpeg version 6.0\nlibavformat    58. 76.100\n", {58, 76, false}},
        // No libavformat to read: a current build.
        {"", {0, 0, true}},
        {"ffmpeg version 4.1\n", {0, 0, true}},
        {"libavformat    x.y\n", {0, 0, true}},
        {"libavformat\n", {0, 0, true}},
        {"libavformatx   58. 24.100\n", {0, 0, true}},
    };
    for (const auto& c : cases) ExpectFeatures(c.text, c.want, c.text);
}

MediaFeatures Older() {
    MediaFeatures f;
    f.fpsMode = false;
    return f;
}

// Only the option that keeps every frame changes; the rest stays in place.
TEST(DecodeArguments, FrameRateOptionByFeatures) {
    const DecodeRequest request{.pixFmt = "yuv420p", .at = "1.5", .frames = 1};
    ClipInfo clip;
    clip.videoIndex = 2;
    clip.pixFmt = "yuv420p10le";
    const std::vector<std::string> current = {
        "ffmpeg", "-nostdin",  "-hide_banner", "-v",          "error",
        "-ss",    "1.5",       "-i",           "file:in.mp4", "-map",
        "0:2",    "-fps_mode", "passthrough",  "-frames:v",   "1",
        "-f",     "rawvideo",  "-pix_fmt",     "yuv420p",     "pipe:1"};
    std::vector<std::string> older = current;
    older[11] = "-vsync";
    EXPECT_EQ(DecodeArguments("ffmpeg", MediaFeatures{}, clip, "in.mp4", request), current);
    EXPECT_EQ(DecodeArguments("ffmpeg", Older(), clip, "in.mp4", request), older);
}

}  // namespace
