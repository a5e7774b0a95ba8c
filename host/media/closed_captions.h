// Closed captions (CEA-608/708) that a video carries inside its frames, as
// broadcast and camcorder H.264 and MPEG-2 do. ffmpeg's own transcode hands
// them to an encoder that takes them (libx264, mpeg2video); the frames on
// gammahost's pipe carry pixels alone, so they are left out, and said so.
// Only decoding some frames tells whether a clip has them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/media/probe.h"
#include "host/system/child_process.h"
#include "host/system/find_program.h"

// The ffprobe command line that decodes the first packets of the clip's
// video and says whether the decoder saw captions in them.
std::vector<std::string> CaptionArguments(const std::string& program, const ClipInfo& clip,
                                          const std::string& input);

// Whether CaptionArguments' flat answer says the stream has captions.
bool HasCaptions(const std::string& flat);

// The warning for a clip whose video has captions.
std::string CaptionsWarning(int video);

// The codecs whose decoders find captions in the frames.
bool MayCarryCaptions(const std::string& codec);

// CaptionArguments asked in a child started at once, beside the run, of a
// video whose codec may carry captions.
class CaptionQuestion {
  public:
    CaptionQuestion(const MediaTools& tools, const ClipInfo& clip, const std::string& input);

    // An ffprobe that fails or crashes says nothing: no captions.
    bool Answer();

  private:
    std::unique_ptr<ChildProcess> child_;
};
