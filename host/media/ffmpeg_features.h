// What an installed ffmpeg takes, found from what its -version prints.
// Builds name themselves by release ("5.1.2", "n4.4") or by git revision
// ("N-92722-g..."), so the release text decides nothing: the libavformat
// version does, which every build prints and which moves with the source
// tree the program was built from.
#pragma once

#include <memory>
#include <string>

#include "host/system/child_process.h"

struct MediaFeatures {
    int avformatMajor = 0, avformatMinor = 0;  // 0.0 when the text names none

    // ffmpeg: -fps_mode (5.1 on); before it, -vsync does the same.
    bool fpsMode = true;
};

// Reads `ffmpeg -version`. A text without a libavformat line (or none at
// all) is taken for a current build: what gammahost asks of that is what
// today's releases take.
MediaFeatures ParseVersionText(const std::string& text);

// `program -version`, asked in a child started at once: its start (a few
// tens of milliseconds) overlaps what the caller does until Answer.
// Throws HostError(kExitData) when the program cannot be started.
class VersionQuestion {
  public:
    explicit VersionQuestion(const std::string& program);

    // A program that fails to answer counts as a current build.
    MediaFeatures Answer();

  private:
    std::unique_ptr<ChildProcess> child_;
};
