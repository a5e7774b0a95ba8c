#include "host/media/ffmpeg_features.h"

#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "host/system/child_process.h"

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

namespace {

// Kept for the whole run: the answers handed out stay valid.
struct Answers {
    std::mutex mutex;
    std::map<std::string, std::shared_future<MediaFeatures>> known;
};

Answers& TheAnswers() {
    static Answers answers;
    return answers;
}

}  // namespace

const MediaFeatures* KnownFeaturesOf(const std::string& program) {
    Answers& a = TheAnswers();
    std::shared_future<MediaFeatures> asked;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        const auto it = a.known.find(program);
        if (it == a.known.end()) return nullptr;
        asked = it->second;
    }
    try {
        return &asked.get();
    } catch (...) {
        return nullptr;  // FeaturesOf says why
    }
}

void LearnFeatures(const std::string& program, const MediaFeatures& features) {
    std::promise<MediaFeatures> answer;
    answer.set_value(features);
    Answers& a = TheAnswers();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.known.emplace(program, answer.get_future().share());
}

const MediaFeatures& FeaturesOf(const std::string& program) {
    Answers& a = TheAnswers();
    std::promise<MediaFeatures> answer;
    std::shared_future<MediaFeatures> asked;
    bool mine = false;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        const auto it = a.known.find(program);
        if (it != a.known.end()) {
            asked = it->second;  // answered, or being asked on another thread
        } else {
            asked = a.known.emplace(program, answer.get_future().share()).first->second;
            mine = true;
        }
    }
    if (mine) {
        // Asked without the lock, so that two programs can answer at once.
        try {
            ChildProcess version(program, {program, "-version"}, ChildProcess::kPipeOutput);
            const std::string text = version.ReadAll();
            answer.set_value(version.Wait() == 0 ? ParseVersionText(text) : MediaFeatures{});
        } catch (...) {
            // Whoever waits hears why; the next question asks again.
            answer.set_exception(std::current_exception());
            std::lock_guard<std::mutex> lock(a.mutex);
            a.known.erase(program);
        }
    }
    return asked.get();
}

AskedAhead::AskedAhead(const std::string& program)
    : thread_([program] {
          // A failure is left for the next question about the program to
          // report, on the caller's thread.
          try {
              FeaturesOf(program);
          } catch (...) {
          }
      }) {}

AskedAhead::~AskedAhead() { thread_.join(); }
