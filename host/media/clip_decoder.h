// A clip's video decoded by ffmpeg into planar frames, through a pipe:
// every frame as decoded (none dropped or repeated), in display
// orientation. One source of a frame run (frame_scheduler.h), in one of
// three shapes of unit, chosen by what the command does with them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/media/decode_errors.h"
#include "host/media/ffmpeg_features.h"
#include "host/media/frame_scheduler.h"
#include "host/media/nut_reader.h"
#include "host/media/planar_frame.h"
#include "host/media/probe.h"
#include "host/system/child_process.h"
#include "host/system/find_program.h"

enum class DecodeUnits {
    // A NUT stream that carries each frame with its source's time: units
    // of it to be sent on as they are, their frames filtered in place.
    kTimedStream,
    // One raw frame a unit.
    kFrames,
    // The luma plane alone, taken out by ffmpeg, in pieces as they come
    // (a frame's bytes may span pieces): for counting.
    kLumaPieces,
};

struct DecodeRequest {
    std::string pixFmt{};  // what the frames are decoded to: one PlanarLayoutFor knows
    DecodeUnits units = DecodeUnits::kFrames;
    std::string at{};          // where to start, as ffmpeg reads a time; "" the start
    std::int64_t frames = -1;  // at most this many; -1 all
    // Where the decode errors go when several decoders read one clip (its
    // samples), to be said once by the caller; none: said by Finish.
    DecodeErrors* errors = nullptr;
    // For a timed stream: the other streams that go out with the video, as
    // -map specifiers ("0:a?", "0:2"), read beside it and copied to
    // nothing, so that ffmpeg sets the clock on the same streams as the
    // encoder does.
    std::vector<std::string> beside{};
};

// The ffmpeg command line, its program name first, in the words of an
// ffmpeg that has these features.
std::vector<std::string> DecodeArguments(const std::string& program, const MediaFeatures& features,
                                         const ClipInfo& clip, const std::string& input,
                                         const DecodeRequest& request);

// The layout of the clip's decoded frames in pixFmt; HostError(kExitData)
// for a format PlanarLayoutFor does not know.
PlanarLayout DecodedLayout(const std::string& pixFmt, const ClipInfo& clip);

// A decoder's ffmpeg started before ffprobe has answered, on the likeliest
// answer: the clip's first stream is its video, decoded in its own format,
// by an ffmpeg that takes today's words. Its start (tens of milliseconds)
// then overlaps ffprobe's. The ClipDecoder whose command line turns out the
// same takes it over; any other ends it unread.
class EarlyDecoder {
  public:
    EarlyDecoder(const MediaTools& tools, const std::string& input, const DecodeRequest& request);

  private:
    friend class ClipDecoder;
    std::vector<std::string> args_;
    std::unique_ptr<DecodeErrors> errors_;  // fed by process_'s thread
    std::unique_ptr<ChildProcess> process_;
};

class ClipDecoder : public FrameEnd {
  public:
    // Takes over `early` where it runs this command line; ends it otherwise.
    ClipDecoder(const MediaTools& tools, const MediaFeatures& features, const ClipInfo& clip,
                const std::string& input, const DecodeRequest& request,
                EarlyDecoder* early = nullptr);

    const PlanarLayout& layout() const { return layout_; }
    // The bytes of a frame as it comes: the layout's frameBytes(), or its
    // lumaBytes() for the luma alone.
    std::size_t frameBytes() const { return frameBytes_; }
    // The whole frames read so far.
    std::int64_t frames() const;

    // The next unit, in the request's shape. A damaged stream ends ffmpeg
    // and throws; so does a read that fails.
    bool Move(StreamUnit& unit) override;
    // Ends ffmpeg at once.
    void Stop() override;
    // Waits for ffmpeg; throws HostError with its last lines when it
    // failed, or when it ended inside a frame, or with what broke the
    // stream. When it went on past decode errors, a warning says so (see
    // decode_errors.h), unless they go to the request's own sink.
    void Finish(std::exception_ptr broke) override;

    // The errors ffmpeg reported, after Finish.
    std::int64_t errors() const { return errors_->count(); }

  private:
    std::string input_;
    DecodeUnits units_;
    PlanarLayout layout_;
    std::size_t frameBytes_ = 0;
    // Fed by process_'s thread: made before it, gone after it.
    std::unique_ptr<DecodeErrors> own_;
    DecodeErrors* errors_ = nullptr;
    std::int64_t expected_ = -1;  // the frames a whole clip's decoding gives
    std::int64_t limit_ = -1;     // the frames asked for; -1 all
    std::uint64_t bytes_ = 0;     // read from the pipe
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<NutReader> reader_;
};

// "ffmpeg failed (exit code 1) while decoding in.mp4:" and its last lines.
std::string ChildFailure(const ChildProcess& process, int code, const std::string& doing);
