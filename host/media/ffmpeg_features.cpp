#include "host/media/ffmpeg_features.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// libavformat of the 5.1 release, the oldest seen to take -fps_mode (4.4
// does not); a build between 4.4 and 5.1 is given -vsync, which it takes
// too.
constexpr int kRelease51[2] = {59, 27};

bool AtLeast(const MediaFeatures& f, const int (&version)[2]) {
    return f.avformatMajor > version[0] ||
           (f.avformatMajor == version[0] && f.avformatMinor >= version[1]);
}

// "58. 24.100 / 58. 24.100" -> 58, 24: the version the program was built
// with, which is its own source tree's.
bool ParseLibraryVersion(const std::string& text, int* major, int* minor) {
    const char* p = text.c_str();
    char* end = nullptr;
    const long a = std::strtol(p, &end, 10);
    if (end == p || *end != '.') return false;
    p = end + 1;
    const long b = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || a <= 0 || b < 0) return false;
    *major = static_cast<int>(a);
    *minor = static_cast<int>(b);
    return true;
}

}  // namespace

MediaFeatures ParseVersionText(const std::string& text) {
    MediaFeatures f;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "libavformat    58. 24.100 / 58. 24.100", indented in a banner.
        std::istringstream words(line);
        std::string name, version;
        words >> name;
        if (name != "libavformat") continue;
        std::getline(words, version);
        if (ParseLibraryVersion(version, &f.avformatMajor, &f.avformatMinor)) break;
    }
    if (f.avformatMajor > 0) f.fpsMode = AtLeast(f, kRelease51);
    return f;
}

VersionQuestion::VersionQuestion(const std::string& program)
    : child_(std::make_unique<ChildProcess>(program, std::vector<std::string>{program, "-version"},
                                            ChildProcess::kPipeOutput)) {}

MediaFeatures VersionQuestion::Answer() {
    const std::string text = child_->ReadAll();
    return child_->Wait() == 0 ? ParseVersionText(text) : MediaFeatures{};
}
