// What an installed ffmpeg or ffprobe takes, found once a run from what its
// -version prints. Builds name themselves by release ("5.1.2", "n4.4") or
// by git revision ("N-92722-g..."), so the release text decides nothing:
// the libavformat version does, which every build prints and which moves
// with the source tree the program was built from.
#pragma once

#include <string>
#include <thread>

struct MediaFeatures {
    int avformatMajor = 0, avformatMinor = 0;  // 0.0 when the text names none

    // ffmpeg: -fps_mode (5.1 on); before it, -vsync does the same.
    bool fpsMode = true;
};

// Reads `ffmpeg -version` or `ffprobe -version`. A text without a
// libavformat line (or none at all) is taken for a current build: what
// gammahost asks of that is what today's releases take.
MediaFeatures ParseVersionText(const std::string& text);

// Runs `program -version` the first time a program is asked about in this
// run, and keeps the answer. A program that fails to answer counts as a
// current build; one that cannot be started throws HostError(kExitData).
const MediaFeatures& FeaturesOf(const std::string& program);

// What is known of `program` without asking: the answer where it has been
// asked or learnt (waiting for one on its way), else nullptr.
const MediaFeatures* KnownFeaturesOf(const std::string& program);

// Keeps what a run found by trying an option, for a program not asked:
// later questions about it get this answer.
void LearnFeatures(const std::string& program, const MediaFeatures& features);

// Asks `program` for its version on a thread of its own while the caller
// goes on (each -version takes a few tens of milliseconds); the thread is
// joined when this goes.
class AskedAhead {
  public:
    explicit AskedAhead(const std::string& program);
    ~AskedAhead();
    AskedAhead(const AskedAhead&) = delete;
    AskedAhead& operator=(const AskedAhead&) = delete;

  private:
    std::thread thread_;
};
