/*
 * Runs the copy trials side by side as child processes, started by the constructor, and turns
 * their exit codes into stream indices in Refused.
 */
#include "host/media/copy_check.h"

CopyQuestion::CopyQuestion(const MediaTools& tools, const ClipInfo& clip, const std::string& input,
                           const std::string& output) {
    // Asked with no folder first, so that none is created when there is nothing to try.
    const bool any = !CopyTrials(clip, input, output, "").empty();
    if (!any) return;
    dir_ = std::make_unique<PrivateDirectory>();
    for (CopyTrial& t : CopyTrials(clip, input, output, dir_->path().string())) {
        indices_.push_back(t.index);
        trials_.push_back(
            std::make_unique<ChildProcess>(tools.ffmpeg, t.args, ChildProcess::kNoPipes));
    }
}

// The children end before their folder is removed.
CopyQuestion::~CopyQuestion() { trials_.clear(); }

std::vector<int> CopyQuestion::Refused() {
    std::vector<int> refused;
    for (std::size_t i = 0; i < trials_.size(); ++i)
        if (trials_[i]->Wait() != 0) refused.push_back(indices_[i]);
    // A second call finds no trials and returns an empty list.
    trials_.clear();
    return refused;
}
