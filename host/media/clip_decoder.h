// A clip's video decoded by ffmpeg into planar frames, one at a time,
// through a pipe: every frame as decoded (none dropped or repeated), in
// display orientation. Raw, or timed: in a NUT stream that carries each
// frame with its source's time, in the source's time base.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/media/decode_errors.h"
#include "host/media/ffmpeg_features.h"
#include "host/media/nut_reader.h"
#include "host/media/planar_frame.h"
#include "host/media/probe.h"
#include "host/system/child_process.h"
#include "host/system/find_program.h"

struct DecodeRequest {
    // One PlanarLayoutFor knows; "" for an EarlyDecoder's guess: the
    // format the decoder gives, with no conversion asked for.
    std::string pixFmt;
    std::string at;            // where to start, as ffmpeg reads a time; "" the start
    std::int64_t frames = -1;  // at most this many; -1 all
    bool timed = false;        // a NUT stream for Next(StreamUnit&), raw frames otherwise
    // Raw frames of the luma plane alone, taken out as it is: for a source
    // of pixFmt itself, which has no conversion to go through.
    bool lumaOnly = false;
    // Where the decode errors go when several decoders read one clip (its
    // samples), to be said once by the caller; none: said by Finish.
    DecodeErrors* errors = nullptr;
};

// The ffmpeg command line, its program name first, in the words of an
// ffmpeg that has these features. `stream` is what -map takes: "0:2", or
// "0:v:0" for the first video stream.
std::vector<std::string> DecodeArguments(const std::string& program, const MediaFeatures& features,
                                         const std::string& stream, const std::string& input,
                                         const DecodeRequest& request);

// The layout of the clip's decoded frames in pixFmt; HostError(kExitData)
// for a format PlanarLayoutFor does not know.
PlanarLayout DecodedLayout(const std::string& pixFmt, const ClipInfo& clip);

// Whether a decoder started on `early` decodes what `request` asks of
// `clip`: the same stream, format, start and frames, by an ffmpeg that
// takes -fps_mode. Requests that feed a shared error sink are never met.
bool EarlyRequestFits(const DecodeRequest& early, const ClipInfo& clip,
                      const DecodeRequest& request, const MediaFeatures& features);

// A decoder started beside ffprobe, before its answer, on the likeliest
// one: the first video stream, in the format its decoder gives, by a
// current ffmpeg's words. ffmpeg's start then overlaps ffprobe's, instead
// of coming after it (each takes tens of milliseconds before it reads a
// byte). A ClipDecoder takes it over where it decodes what the clip asks
// for; otherwise it is ended unread.
class EarlyDecoder {
  public:
    // request.pixFmt is "": ffmpeg is not told a format.
    EarlyDecoder(const MediaTools& tools, const std::string& input, const DecodeRequest& request);
    ~EarlyDecoder();
    EarlyDecoder(const EarlyDecoder&) = delete;
    EarlyDecoder& operator=(const EarlyDecoder&) = delete;

    // Whether it decodes what `request` asks of `clip`, by an ffmpeg with
    // these features (see EarlyRequestFits).
    bool Fits(const ClipInfo& clip, const DecodeRequest& request,
              const MediaFeatures& features) const;

    // Ends ffmpeg unread.
    void Drop();

  private:
    friend class ClipDecoder;
    DecodeRequest request_;
    std::unique_ptr<DecodeErrors> errors_;  // fed by process_'s thread
    std::unique_ptr<ChildProcess> process_;
};

class ClipDecoder {
  public:
    // Takes over `early` where it fits the request; drops it otherwise.
    ClipDecoder(const MediaTools& tools, const ClipInfo& clip, const std::string& input,
                const DecodeRequest& request, EarlyDecoder* early = nullptr);

    const PlanarLayout& layout() const { return layout_; }

    // The bytes of each raw frame: layout().frameBytes(), or its lumaBytes()
    // for the luma alone.
    std::size_t rawFrameBytes() const { return rawFrameBytes_; }

    // The next frame into rawFrameBytes() bytes; false at the end.
    // Reading may go on a thread of its own; the other calls stay on one.
    bool Next(std::uint8_t* frame);
    // Or the raw bytes as they come, up to `size` a call, whole frames or
    // not; 0 at the end. Several threads may read at once where the order
    // of the bytes means nothing to them (a histogram). Finish says whether
    // the last frame was whole.
    std::size_t ReadSome(std::uint8_t* buffer, std::size_t size);
    // The whole frames ReadSome has given.
    std::int64_t framesRead() const { return static_cast<std::int64_t>(bytes_ / rawFrameBytes_); }
    // Timed: the next unit of the stream, to be sent on as it is with its
    // frame filtered in place; false at the end, when the unit may hold
    // the stream's last bytes. A damaged stream ends ffmpeg, and Finish
    // says why.
    bool Next(StreamUnit& unit);

    // Waits for ffmpeg; throws HostError with its last lines when it
    // failed, or when it ended inside a frame. When it went on past decode
    // errors, a warning says so (see decode_errors.h).
    void Finish();

    // The errors ffmpeg reported, after Finish.
    std::int64_t errors() const { return errors_->count(); }

    // Ends ffmpeg early, when the frames are no longer wanted; Finish or
    // the destructor collects it.
    void Kill();

  private:
    void Start(const std::string& ffmpeg, const std::string& stream, const DecodeRequest& request,
               const MediaFeatures& features);
    // Up to `size` of the head's bytes not yet read.
    std::size_t TakeHead(std::uint8_t* buffer, std::size_t size);
    // The head's bytes first, then the pipe's.
    std::size_t ReadFull(std::uint8_t* buffer, std::size_t size);

    std::string input_;
    PlanarLayout layout_;
    // Fed by process_'s thread: made before it, gone after it.
    std::unique_ptr<DecodeErrors> own_;
    DecodeErrors* errors_ = nullptr;
    bool sayErrors_ = true;
    std::int64_t expected_ = -1;  // the frames a whole clip's decoding gives
    std::size_t rawFrameBytes_ = 0;
    std::unique_ptr<ChildProcess> process_;
    std::vector<std::uint8_t> head_;  // the first bytes, read to try ffmpeg's words
    std::size_t headRead_ = 0;
    std::mutex headMutex_;                 // for ReadSome's threads
    std::atomic<std::uint64_t> bytes_{0};  // what ReadSome has given
    std::size_t partial_ = 0;              // the bytes of a last frame cut short
    std::unique_ptr<NutReader> reader_;
    std::string broken_;  // what was wrong with the timed stream
};

// "ffmpeg failed (exit code 1) while decoding in.mp4:" and its last lines.
std::string ChildFailure(const ChildProcess& process, int code, const std::string& doing);
