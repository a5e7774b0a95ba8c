#include "host/media/clip_decoder.h"

#include <algorithm>

#include "host/system/console.h"
#include "host/system/host_error.h"
#include "host/system/text_lines.h"

std::vector<std::string> DecodeArguments(const std::string& program, const MediaFeatures& features,
                                         const std::string& stream, const std::string& input,
                                         const DecodeRequest& request) {
    std::vector<std::string> args = {program, "-nostdin", "-hide_banner", "-v", "error"};
    if (!request.at.empty()) args.insert(args.end(), {"-ss", request.at});
    // Every frame as decoded; before 5.1, -vsync is the name for it.
    // The source's own times, in its own time base: without -copyts the
    // video would start at zero apart from the sound, and the raw
    // encoder's time base is 1 / frame rate unless told otherwise.
    if (request.timed) args.push_back("-copyts");
    args.insert(args.end(), {"-i", MediaPath(input), "-map", stream,
                             features.fpsMode ? "-fps_mode" : "-vsync", "passthrough"});
    if (request.frames >= 0) args.insert(args.end(), {"-frames:v", std::to_string(request.frames)});
    const std::vector<std::string> format =
        request.pixFmt.empty() ? std::vector<std::string>{}
                               : std::vector<std::string>{"-pix_fmt", request.pixFmt};
    if (request.timed) {
        args.insert(args.end(), {"-map_metadata", "-1", "-c:v", "rawvideo"});
        args.insert(args.end(), format.begin(), format.end());
        args.insert(args.end(), {"-enc_time_base", "-1", "-f", "nut", "pipe:1"});
    } else if (request.lumaOnly) {
        args.insert(args.end(),
                    {"-vf", "extractplanes=y", "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
    } else {
        args.insert(args.end(), {"-f", "rawvideo"});
        args.insert(args.end(), format.begin(), format.end());
        args.push_back("pipe:1");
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

std::string StreamOf(const ClipInfo& clip) { return "0:" + std::to_string(clip.videoIndex); }

}  // namespace

EarlyDecoder::EarlyDecoder(const MediaTools& tools, const std::string& input,
                           const DecodeRequest& request)
    : request_(request), errors_(std::make_unique<DecodeErrors>()) {
    process_ = std::make_unique<ChildProcess>(
        tools.ffmpeg, DecodeArguments("ffmpeg", MediaFeatures{}, "0:v:0", input, request),
        ChildProcess::kPipeOutput,
        [errors = errors_.get()](const std::string& line) { errors->Line(line); });
}

EarlyDecoder::~EarlyDecoder() { Drop(); }

void EarlyDecoder::Drop() {
    if (!process_) return;
    process_->Kill();
    process_.reset();  // reaped, and its error thread joined
}

bool EarlyRequestFits(const DecodeRequest& early, const ClipInfo& clip,
                      const DecodeRequest& request, const MediaFeatures& features) {
    if (!features.fpsMode || request.errors != nullptr) return false;
    // -map 0:v:0 takes the first video stream, cover art too.
    int first = -1;
    for (const StreamInfo& s : clip.streams)
        if (s.type == "video" && (first < 0 || s.index < first)) first = s.index;
    if (first != clip.videoIndex) return false;
    // The decoder's own format is the one asked for; the luma plane alone
    // is taken out of any.
    const bool format = request.lumaOnly || request.pixFmt == clip.pixFmt;
    return format && request.at == early.at && request.frames == early.frames &&
           request.timed == early.timed && request.lumaOnly == early.lumaOnly;
}

bool EarlyDecoder::Fits(const ClipInfo& clip, const DecodeRequest& request,
                        const MediaFeatures& features) const {
    return process_ && EarlyRequestFits(request_, clip, request, features);
}

ClipDecoder::ClipDecoder(const MediaTools& tools, const ClipInfo& clip, const std::string& input,
                         const DecodeRequest& request, EarlyDecoder* early)
    : input_(input), expected_(request.at.empty() && request.frames < 0 ? clip.frames : -1) {
    layout_ = DecodedLayout(request.pixFmt, clip);
    rawFrameBytes_ = request.lumaOnly ? layout_.lumaBytes() : layout_.frameBytes();
    // An ffmpeg not yet asked is not asked: its -version would cost a start
    // of its own. It is taken for a current one and tried, below. Decoders
    // that share an error sink ask, since a try would leave its error there.
    const MediaFeatures* known =
        request.errors != nullptr ? &FeaturesOf(tools.ffmpeg) : KnownFeaturesOf(tools.ffmpeg);
    const MediaFeatures features = known != nullptr ? *known : MediaFeatures{};
    if (early != nullptr && early->Fits(clip, request, features)) {
        own_ = std::move(early->errors_);
        process_ = std::move(early->process_);
        errors_ = own_.get();
    } else {
        if (early != nullptr) early->Drop();
        Start(tools.ffmpeg, StreamOf(clip), request, features);
    }
    if (known == nullptr) {
        // One before 5.1 ends at once on -fps_mode, saying so; one that
        // takes it writes its first bytes, kept here for the reads.
        head_.resize(65536);
        head_.resize(process_->Read(head_.data(), head_.size()));
        const std::string refused = "Unrecognized option 'fps_mode'";
        if (head_.empty() && process_->Wait() != 0 &&
            process_->ErrorTail().find(refused) != std::string::npos) {
            MediaFeatures older;
            older.fpsMode = false;
            LearnFeatures(tools.ffmpeg, older);
            process_.reset();  // its error thread is done with own_
            Start(tools.ffmpeg, StreamOf(clip), request, older);
        }
    }
    if (request.timed)
        reader_ = std::make_unique<NutReader>(
            [this](std::uint8_t* buffer, std::size_t size) { return ReadFull(buffer, size); },
            layout_.frameBytes());
}

void ClipDecoder::Start(const std::string& ffmpeg, const std::string& stream,
                        const DecodeRequest& request, const MediaFeatures& features) {
    if (request.errors != nullptr) {
        errors_ = request.errors;
        sayErrors_ = false;
    } else {
        own_ = std::make_unique<DecodeErrors>();
        errors_ = own_.get();
    }
    process_ = std::make_unique<ChildProcess>(
        ffmpeg, DecodeArguments("ffmpeg", features, stream, input_, request),
        ChildProcess::kPipeOutput,
        [errors = errors_](const std::string& line) { errors->Line(line); });
}

std::size_t ClipDecoder::TakeHead(std::uint8_t* buffer, std::size_t size) {
    const std::lock_guard<std::mutex> lock(headMutex_);
    const std::size_t held = std::min(size, head_.size() - headRead_);
    std::copy_n(head_.data() + headRead_, held, buffer);
    headRead_ += held;
    return held;
}

std::size_t ClipDecoder::ReadFull(std::uint8_t* buffer, std::size_t size) {
    const std::size_t held = TakeHead(buffer, size);
    return held == size ? held : held + process_->ReadFull(buffer + held, size - held);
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
    const std::size_t got = ReadFull(frame, size);
    if (got == size) return true;
    partial_ = got;
    return false;
}

std::size_t ClipDecoder::ReadSome(std::uint8_t* buffer, std::size_t size) {
    std::size_t got = TakeHead(buffer, size);
    if (got == 0) got = process_->Read(buffer, size);
    bytes_ += got;
    return got;
}

void ClipDecoder::Finish() {
    const int code = process_->Wait();
    if (!broken_.empty() && !reader_->ended())
        throw HostError(kExitData, broken_ + " decoding " + input_);
    if (code != 0) throw HostError(kExitData, ChildFailure(*process_, code, "decoding " + input_));
    if (partial_ == 0) partial_ = static_cast<std::size_t>(bytes_ % rawFrameBytes_);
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
