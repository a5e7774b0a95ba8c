// Which of a source's streams the installed ffmpeg puts into the output's
// container as they are: asked of ffmpeg itself, one trial a stream, all
// started at once so that they overlap the work the caller goes on with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/media/clip_encoder.h"
#include "host/system/find_program.h"
#include "host/system/private_directory.h"

class CopyQuestion {
  public:
    // Starts the trials of CopyTrials for OUTPUT's container, each writing
    // into a private folder of its own. Throws HostError(kExitData) when
    // ffmpeg cannot be started.
    CopyQuestion(const MediaTools& tools, const ClipInfo& clip, const std::string& input,
                 const std::string& output);
    ~CopyQuestion();

    // The streams ffmpeg would not take as they are, for
    // EncodeRequest::copyRefused; waits for the trials.
    std::vector<int> Refused();

  private:
    std::unique_ptr<PrivateDirectory> dir_;
    std::vector<int> indices_;
    std::vector<std::unique_ptr<ChildProcess>> trials_;
};
