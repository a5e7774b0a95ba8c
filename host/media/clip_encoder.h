// How gammahost has ffmpeg write the filtered clip: the frames come with
// their times in a NUT stream through a pipe, every other stream and the
// metadata from the source, all on the source's own clock.
// The choices follow the output's extension; each one a user should know
// about comes back as a note.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/media/frame_scheduler.h"
#include "host/media/planar_frame.h"
#include "host/media/probe.h"
#include "host/media/stream_plan.h"
#include "host/system/child_process.h"

struct EncodeRequest {
    std::string input;                        // the source clip, for its other streams and metadata
    std::string output;                       // the final name; its extension picks the container
    std::string target;                       // where ffmpeg writes (beside output)
    std::string pixFmt;                       // the planar format the frames come in
    std::vector<std::string> videoOptions{};  // after "--": replace the default ones
    MediaFeatures features{};                 // of the ffmpeg that writes
    // What the frames' values are where they are not what the probe says:
    // full range (pc), and the matrix of a conversion ("" the source's).
    bool fullRange = false;
    std::string matrix{};
    // The source's streams that ffmpeg would not put into the container as
    // they are (CopyTrials): those are converted or left out.
    std::vector<int> copyRefused{};
};

struct EncodePlan {
    std::vector<std::string> args;  // the command line, "ffmpeg" first
    std::vector<std::string> notes;
    std::vector<std::string> warnings;  // what of the source the output leaves out
    PlanarLayout frames;                // what the encoder is given: padded where it needs it
    bool pad = false;                   // done by the encoder's ffmpeg, before encoding
    // The source's streams it takes, as the decoder's -map specifiers.
    std::vector<std::string> beside;
};

// The command line with the pipe's first frame at `seconds`, where the
// decoder put it (the encoder's ffmpeg would start it at zero).
std::vector<std::string> WithPipeStart(const std::vector<std::string>& args, double seconds);

// The start of an ffmpeg command line that reads untimed raw frames of this
// format and size from its standard input, up to "-i pipe:0".
std::vector<std::string> RawFramesInput(const std::string& pixFmt, int width, int height,
                                        const std::string& rate);

// Throws HostError(kExitUsage) for an extension without a default encoder
// when no encoder options are given.
EncodePlan PlanEncode(const ClipInfo& clip, const EncodeRequest& request);

// One question for the installed ffmpeg: does stream `index` go into the
// output's container as it is? `args` mux its first packets into a file
// in a private folder; exit 0 is yes.
struct CopyTrial {
    int index;
    std::vector<std::string> args;  // "ffmpeg" first
};

// A trial for each stream PlanEncode would copy into OUTPUT's container
// (none for an extension gammahost does not know), writing into `dir`.
std::vector<CopyTrial> CopyTrials(const ClipInfo& clip, const std::string& input,
                                  const std::string& output, const std::string& dir);

// ".mp4" of "dir/Clip.MP4": the last name's extension in lower case, with
// its dot; "" for none. What picks a container or a picture format.
std::string FileExtension(const std::string& path);

// The ffmpeg that writes, as the sink of a frame run: each unit goes to its
// standard input as it is. It is started once the first frame's time is
// known (Start, on the calling thread, before that frame's unit comes
// here); what comes before it holds no frame and goes nowhere.
class EncoderEnd : public FrameEnd {
  public:
    // doing: "writing out.mp4", for its failure.
    explicit EncoderEnd(std::string doing) : doing_(std::move(doing)) {}

    void Start(ChildProcess& encoder);
    // Throws once ffmpeg takes no more; Finish says why.
    bool Move(StreamUnit& unit) override;
    void Stop() override;
    void Close() override;
    // Waits for ffmpeg, told the end; its failure with its last lines.
    // Nothing where it never started.
    void Finish(std::exception_ptr broke) override;

  private:
    ChildProcess* encoder();

    std::mutex mutex_;
    ChildProcess* encoder_ = nullptr;
    std::string doing_;
};
