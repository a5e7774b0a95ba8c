/*
 * Asks ffprobe whether a clip's frames hold captions, and words the warning for when they do. The
 * constructor starts a child only for a codec that may carry them; Answer later collects the flat
 * text, has HasCaptions search it, and counts it only if the child exited with 0.
 */
#include "host/media/closed_captions.h"

std::vector<std::string> CaptionArguments(const std::string& program, const ClipInfo& clip,
                                          const std::string& input) {
    // Captions come with every frame that has them: a dozen frames tell,
    // at a small part of what decoding the clip costs.
    return VideoStreamProbe(
        program, clip, input,
        {"-read_intervals", "%+#12", "-count_frames", "-show_entries", "stream=closed_captions"});
}

bool HasCaptions(const std::string& flat) {
    // The suffix is 18 characters long, and the line must be longer, so some key has to stand
    // before it.
    for (const std::string& line : TextLines(flat))
        if (line.size() > 18 && line.compare(line.size() - 18, 18, ".closed_captions=1") == 0)
            return true;
    return false;
}

std::string CaptionsWarning(int video) {
    return "the closed captions (CEA-608/708) in the frames of stream " + std::to_string(video) +
           " are left out: the filtered frames reach the encoder as pixels alone";
}

bool MayCarryCaptions(const std::string& codec) {
    return codec == "h264" || codec == "hevc" || codec == "mpeg2video";
}

CaptionQuestion::CaptionQuestion(const MediaTools& tools, const ClipInfo& clip,
                                 const std::string& input) {
    if (MayCarryCaptions(clip.video().codec))
        child_ = std::make_unique<ChildProcess>(
            tools.ffprobe, CaptionArguments("ffprobe", clip, input), ChildProcess::kPipeOutput);
}

bool CaptionQuestion::Answer() {
    if (child_ == nullptr) return false;
    // Reading comes before waiting: a child blocked on a full pipe would never exit.
    const std::string flat = child_->ReadAll();
    return child_->Wait() == 0 && HasCaptions(flat);
}
