#include "host/media/clip_decoder.h"

#include <algorithm>

#include "host/system/child_process.h"
#include "host/system/console.h"
#include "host/system/host_error.h"

namespace {

// A piece of the luma as it comes: small enough to be counted while it is
// still in the cache it was read into.
constexpr std::size_t kPieceBytes = 128 * 1024;

}  // namespace

std::vector<std::string> DecodeArguments(const std::string& program, const MediaFeatures& features,
                                         const ClipInfo& clip, const std::string& input,
                                         const DecodeRequest& request) {
    std::vector<std::string> args = {program, "-nostdin", "-hide_banner", "-v", "error"};
    if (!request.at.empty()) args.insert(args.end(), {"-ss", request.at});
    // Every frame as decoded; before 5.1, -vsync is the name for it.
    // The source's own spacing of frames, in its own time base (the raw
    // encoder's is 1 / frame rate unless told otherwise), on ffmpeg's
    // clock: started and its jumps closed as ffmpeg's transcode does, on
    // the streams that go out.
    const std::vector<std::string> literal = InputOptions(clip, input);
    args.insert(args.end(), literal.begin(), literal.end());
    args.insert(args.end(), {"-i", MediaPath(input), "-map", "0:" + std::to_string(clip.videoIndex),
                             features.fpsMode ? "-fps_mode" : "-vsync", "passthrough"});
    if (request.frames >= 0) args.insert(args.end(), {"-frames:v", std::to_string(request.frames)});
    // The clip's own format is not named: ffmpeg keeps the first frame's
    // for the rest, and a decoder started before the probe can say it.
    const bool own = request.pixFmt == clip.pixFmt;
    const std::vector<std::string> format =
        own ? std::vector<std::string>{} : std::vector<std::string>{"-pix_fmt", request.pixFmt};
    switch (request.units) {
        case DecodeUnits::kTimedStream:
            args.insert(args.end(), {"-map_metadata", "-1", "-c:v", "rawvideo"});
            args.insert(args.end(), format.begin(), format.end());
            args.insert(args.end(), {"-enc_time_base", "-1", "-f", "nut", "pipe:1"});
            if (request.beside.empty()) break;
            // The video too, so that the output holds a stream where "0:a?" finds none.
            args.insert(args.end(), {"-map", "0:" + std::to_string(clip.videoIndex)});
            for (const std::string& map : request.beside) args.insert(args.end(), {"-map", map});
            args.insert(args.end(), {"-c", "copy", "-f", "null", "-"});
            break;
        case DecodeUnits::kFrames:
            args.insert(args.end(), {"-f", "rawvideo"});
            args.insert(args.end(), format.begin(), format.end());
            args.push_back("pipe:1");
            break;
        case DecodeUnits::kLumaPieces:
            // A format the frames cannot carry as they are is converted
            // first, and its luma taken: the luma the other commands see.
            args.insert(args.end(),
                        {"-vf", (own ? "" : "format=" + request.pixFmt + ",") + "extractplanes=y",
                         "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
            break;
    }
    return args;
}

PlanarLayout DecodedLayout(const std::string& pixFmt, const ClipInfo& clip) {
    PlanarLayout layout;
    if (!PlanarLayoutFor(pixFmt, clip.width, clip.height, &layout))
        throw HostError(kExitData, "cannot decode to " + pixFmt);
    return layout;
}

namespace {

std::unique_ptr<ChildProcess> StartDecoder(const std::string& ffmpeg,
                                           const std::vector<std::string>& args,
                                           DecodeErrors* errors) {
    return std::make_unique<ChildProcess>(
        ffmpeg, args, ChildProcess::kPipeOutput,
        [errors](const std::string& line) { errors->Line(line); });
}

}  // namespace

EarlyDecoder::EarlyDecoder(const MediaTools& tools, const std::string& input,
                           const DecodeRequest& request)
    : errors_(std::make_unique<DecodeErrors>()) {
    ClipInfo likeliest;
    likeliest.videoIndex = 0;
    likeliest.pixFmt = request.pixFmt;
    args_ = DecodeArguments("ffmpeg", MediaFeatures{}, likeliest, input, request);
    process_ = StartDecoder(tools.ffmpeg, args_, errors_.get());
}

ClipDecoder::ClipDecoder(const MediaTools& tools, const MediaFeatures& features,
                         const ClipInfo& clip, const std::string& input,
                         const DecodeRequest& request, EarlyDecoder* early)
    : input_(input),
      units_(request.units),
      layout_(DecodedLayout(request.pixFmt, clip)),
      expected_(request.at.empty() && request.frames < 0 ? clip.frames : -1),
      limit_(request.frames) {
    frameBytes_ = units_ == DecodeUnits::kLumaPieces ? layout_.lumaBytes() : layout_.frameBytes();
    const std::vector<std::string> args = DecodeArguments("ffmpeg", features, clip, input, request);
    if (early != nullptr && early->process_ && early->args_ == args && request.errors == nullptr) {
        own_ = std::move(early->errors_);
        process_ = std::move(early->process_);
        errors_ = own_.get();
    } else {
        if (early != nullptr) early->process_.reset();  // ended and reaped at once
        if (request.errors != nullptr) {
            errors_ = request.errors;
        } else {
            own_ = std::make_unique<DecodeErrors>();
            errors_ = own_.get();
        }
        process_ = StartDecoder(tools.ffmpeg, args, errors_);
    }
    if (units_ == DecodeUnits::kTimedStream)
        reader_ = std::make_unique<NutReader>(
            [this](std::uint8_t* buffer, std::size_t size) {
                return process_->ReadFull(buffer, size);
            },
            layout_.frameBytes());
}

std::int64_t ClipDecoder::frames() const {
    if (reader_) return reader_->frames();
    return static_cast<std::int64_t>(bytes_ / frameBytes_);
}

bool ClipDecoder::Move(StreamUnit& unit) {
    if (reader_) {
        try {
            if (!reader_->Next(unit)) return false;
        } catch (const HostError&) {
            // ffmpeg may still be writing: it is ended, unless its stream
            // ended by itself, when its exit code says more.
            if (!reader_->ended()) process_->Kill();
            throw;
        }
        unit.seconds = reader_->seconds();
        errors_->FrameRead(unit.seconds);
        return true;
    }
    const bool pieces = units_ == DecodeUnits::kLumaPieces;
    const std::size_t want = pieces ? kPieceBytes : frameBytes_;
    if (unit.bytes.size() < want) unit.bytes.resize(want);
    std::size_t got = 0;
    try {
        got = pieces ? process_->Read(unit.bytes.data(), want)
                     : process_->ReadFull(unit.bytes.data(), want);
    } catch (const HostError&) {
        process_->Kill();  // it may be writing still, to no one
        throw;
    }
    bytes_ += got;
    unit.frame = 0;
    unit.hasFrame = !pieces && got == want;
    // A frame cut short goes nowhere; Finish says so. The last frame asked
    // for ends the source at once, while ffmpeg closes down.
    unit.size = pieces || unit.hasFrame ? got : 0;
    return unit.size != 0 && (pieces || limit_ < 0 || frames() < limit_);
}

void ClipDecoder::Stop() { process_->Kill(); }

void ClipDecoder::Finish(std::exception_ptr broke) {
    // What came after the frames asked for says they were not of the layout.
    if (!broke && !reader_) {
        std::uint8_t rest[4096];
        while (const std::size_t n = process_->Read(rest, sizeof rest)) bytes_ += n;
    }
    const int code = process_->Wait();
    // A crash is what went wrong, whatever it left of the stream.
    if (!process_->Crash().empty())
        throw HostError(kExitData, ChildFailure(*process_, code, "decoding " + input_));
    if (broke) {
        if (code != 0 && reader_ && reader_->ended())
            throw HostError(kExitData, ChildFailure(*process_, code, "decoding " + input_));
        try {
            std::rethrow_exception(broke);
        } catch (const HostError& e) {
            throw HostError(e.code(), std::string(e.what()) + " decoding " + input_);
        }
    }
    if (code != 0) throw HostError(kExitData, ChildFailure(*process_, code, "decoding " + input_));
    if (const std::uint64_t partial = reader_ ? 0 : bytes_ % frameBytes_; partial != 0)
        throw HostError(kExitData, "ffmpeg ended inside a frame decoding " + input_ + ": " +
                                       std::to_string(partial) + " of " +
                                       std::to_string(frameBytes_) + " bytes");
    if (!own_) return;
    const bool timed = reader_ != nullptr;
    const std::string warning = errors_->Warning(input_, {timed, timed ? frames() : -1, expected_});
    if (!warning.empty()) Warn(warning);
}

std::string ChildFailure(const ChildProcess& process, int code, const std::string& doing) {
    if (std::string crash = CrashReport(process, "ffmpeg", doing); !crash.empty()) return crash;
    const std::string by = process.EndedBy();
    std::string message =
        by.empty() ? "ffmpeg failed (exit code " + std::to_string(code) + ") " + doing
                   : "ffmpeg was ended by " + by + ", which gammahost did not send, " + doing;
    const std::string tail = process.ErrorTail();
    if (tail.empty()) return message;
    std::string indented;
    for (const std::string& line : TextLines(tail)) indented += "\n  " + line;
    return message + ":" + indented;
}
