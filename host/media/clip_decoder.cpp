#include "host/media/clip_decoder.h"

#include "host/system/console.h"
#include "host/system/host_error.h"
#include "host/system/text_lines.h"

std::vector<std::string> DecodeArguments(const std::string& program, const MediaFeatures& features,
                                         const ClipInfo& clip, const std::string& input,
                                         const DecodeRequest& request) {
    std::vector<std::string> args = {program, "-nostdin", "-hide_banner", "-v", "error"};
    if (!request.at.empty()) args.insert(args.end(), {"-ss", request.at});
    // Every frame as decoded; before 5.1, -vsync is the name for it.
    // The source's own times, in its own time base: without -copyts the
    // video would start at zero apart from the sound, and the raw
    // encoder's time base is 1 / frame rate unless told otherwise.
    if (request.timed) args.push_back("-copyts");
    args.insert(args.end(), {"-i", MediaPath(input), "-map", "0:" + std::to_string(clip.videoIndex),
                             features.fpsMode ? "-fps_mode" : "-vsync", "passthrough"});
    if (request.frames >= 0) args.insert(args.end(), {"-frames:v", std::to_string(request.frames)});
    if (request.timed)
        args.insert(args.end(), {"-map_metadata", "-1", "-c:v", "rawvideo", "-pix_fmt",
                                 request.pixFmt, "-enc_time_base", "-1", "-f", "nut", "pipe:1"});
    else if (request.lumaOnly)
        args.insert(args.end(),
                    {"-vf", "extractplanes=y", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    else
        args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", request.pixFmt, "pipe:1"});
    return args;
}

ClipDecoder::ClipDecoder(const MediaTools& tools, const ClipInfo& clip, const std::string& input,
                         const DecodeRequest& request)
    : input_(input), expected_(request.at.empty() && request.frames < 0 ? clip.frames : -1) {
    if (!PlanarLayoutFor(request.pixFmt, clip.width, clip.height, &layout_))
        throw HostError(kExitData, "cannot decode to " + request.pixFmt);
    rawFrameBytes_ = request.lumaOnly ? layout_.lumaBytes() : layout_.frameBytes();
    if (request.errors != nullptr) {
        errors_ = request.errors;
        sayErrors_ = false;
    }
    process_ = std::make_unique<ChildProcess>(
        tools.ffmpeg, DecodeArguments("ffmpeg", FeaturesOf(tools.ffmpeg), clip, input, request),
        ChildProcess::kPipeOutput, [this](const std::string& line) { errors_->Line(line); });
    if (request.timed)
        reader_ = std::make_unique<NutReader>(
            [this](std::uint8_t* buffer, std::size_t size) {
                return process_->ReadFull(buffer, size);
            },
            layout_.frameBytes());
}

bool ClipDecoder::Next(StreamUnit& unit) {
    if (!broken_.empty()) return false;
    try {
        if (!reader_->Next(unit)) return false;
        errors_->FrameRead(reader_->seconds());
        return true;
    } catch (const HostError& e) {
        broken_ = e.what();
        // ffmpeg may still be writing: it is ended, unless its stream ended
        // by itself, when its exit code says more.
        if (!reader_->ended()) process_->Kill();
        unit.size = 0;
        return false;
    }
}

bool ClipDecoder::Next(std::uint8_t* frame) {
    if (partial_ != 0) return false;
    const std::size_t size = rawFrameBytes_;
    const std::size_t got = process_->ReadFull(frame, size);
    if (got == size) return true;
    partial_ = got;
    return false;
}

void ClipDecoder::Finish() {
    const int code = process_->Wait();
    if (!broken_.empty() && !reader_->ended())
        throw HostError(kExitData, broken_ + " decoding " + input_);
    if (code != 0) throw HostError(kExitData, ChildFailure(*process_, code, "decoding " + input_));
    if (partial_ != 0)
        throw HostError(kExitData, "ffmpeg ended inside a frame decoding " + input_ + ": " +
                                       std::to_string(partial_) + " of " +
                                       std::to_string(rawFrameBytes_) + " bytes");
    if (!broken_.empty()) throw HostError(kExitData, broken_ + " decoding " + input_);
    if (!sayErrors_) return;
    const bool timed = reader_ != nullptr;
    const std::string warning =
        errors_->Warning(input_, {timed, timed ? reader_->frames() : -1, expected_});
    if (!warning.empty()) Warn(warning);
}

void ClipDecoder::Kill() { process_->Kill(); }

std::string ChildFailure(const ChildProcess& process, int code, const std::string& doing) {
    std::string message = "ffmpeg failed (exit code " + std::to_string(code) + ") " + doing;
    const std::string tail = process.ErrorTail();
    if (tail.empty()) return message;
    std::string indented;
    for (const std::string& line : TextLines(tail)) indented += "\n  " + line;
    return message + ":" + indented;
}
