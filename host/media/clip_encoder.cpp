#include "host/media/clip_encoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/media/clip_decoder.h"
#include "host/system/host_error.h"

namespace {

struct Container {
    const char* extension;
    const char* muxer;
    std::vector<std::string> video;  // the default encoder options
    StreamRules streams;
};

const std::vector<std::string> kH264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18"};

const Container kContainers[] = {
    {".mp4",
     "mp4",
     kH264,
     {.audioEncoder = "aac",
      .textSubtitleEncoder = "mov_text",
      .coverArt = true,
      .timecodeTrack = true,
      .fieldOrder = true}},
    {".mov",
     "mov",
     kH264,
     {.audioEncoder = "aac",
      .textSubtitleEncoder = "mov_text",
      .timecodeTrack = true,
      .fieldOrder = true}},
    {".mkv",
     "matroska",
     kH264,
     {.audioEncoder = "flac",
      .textSubtitleEncoder = "srt",
      .attachments = true,
      .fieldOrder = true}},
    {".nut", "nut", {"-c:v", "ffv1"}, {.audioEncoder = "flac", .subtitles = false}},
};

const Container* ContainerFor(const std::string& ext) {
    for (const Container& c : kContainers)
        if (ext == c.extension) return &c;
    return nullptr;
}

// ffprobe names a colour property as libavutil does; ffmpeg's options spell
// a few otherwise, and 4.1's lack the newer names, but take their numbers.
struct ColorSpelling {
    const char* option;
    const char* probed;
    const char* value;
};

const ColorSpelling kColorSpellings[] = {
    {"-colorspace", "gbr", "rgb"},
    {"-colorspace", "chroma-derived-nc", "12"},
    {"-colorspace", "chroma-derived-c", "13"},
    {"-colorspace", "ictcp", "14"},
    {"-color_trc", "bt470m", "gamma22"},
    {"-color_trc", "bt470bg", "gamma28"},
    {"-color_primaries", "ebu3213", "jedec-p22"},
};

std::string ColorValue(const std::string& option, const std::string& probed) {
    for (const ColorSpelling& c : kColorSpellings)
        if (option == c.option && probed == c.probed) return c.value;
    return probed;
}

// The value after any of these options, or "".
std::string OptionValue(const std::vector<std::string>& args,
                        std::initializer_list<const char*> names) {
    std::string value;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        for (const char* n : names)
            if (args[i] == n) value = args[i + 1];
    }
    return value;
}

// "0.023222": seconds as ffmpeg reads a duration, to the microsecond.
std::string Microseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", seconds);
    return text;
}

}  // namespace

std::string FileExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::vector<std::string> RawFramesInput(const std::string& pixFmt, int width, int height,
                                        const std::string& rate) {
    return {"ffmpeg",     "-nostdin", "-hide_banner",
            "-v",         "error",    "-y",
            "-f",         "rawvideo", "-pix_fmt",
            pixFmt,       "-s",       std::to_string(width) + "x" + std::to_string(height),
            "-framerate", rate,       "-i",
            "pipe:0"};
}

EncodePlan PlanEncode(const ClipInfo& clip, const EncodeRequest& request) {
    EncodePlan plan;
    const std::string ext = FileExtension(request.output);
    const Container* container = ContainerFor(ext);
    const bool userVideo = !request.videoOptions.empty();
    if (container == nullptr && !userVideo)
        throw HostError(kExitUsage,
                        (ext.empty() ? request.output + " has no extension to choose a container by"
                                     : "no default video encoder for \"" + ext + "\" files") +
                            ": use .mp4, .mov, .mkv or .nut, or give encoder options after --");
    // ffmpeg picks the container by the name it writes, the staged one.
    if (ext.empty() && OptionValue(request.videoOptions, {"-f"}).empty())
        throw HostError(kExitUsage,
                        request.output +
                            " has no extension to choose a container by: use .mp4, "
                            ".mov, .mkv or .nut, or -f FORMAT among the encoder options");
    const std::vector<std::string>& video = userVideo ? request.videoOptions : container->video;

    // libx264 takes only even sizes where the chroma is subsampled.
    PlanarLayout source;
    PlanarLayoutFor(request.pixFmt, clip.width, clip.height, &source);
    const std::string encoder = OptionValue(video, {"-c:v", "-vcodec", "-codec:v", "-c", "-codec"});
    std::string finalFmt = OptionValue(video, {"-pix_fmt", "-pix_fmt:v"});
    if (finalFmt.empty()) finalFmt = request.pixFmt;
    PlanarLayout final;
    if (!PlanarLayoutFor(finalFmt, clip.width, clip.height, &final))
        final.shiftX = final.shiftY = 1;
    plan.pad = encoder == "libx264" &&
               ((clip.width % 2 && final.shiftX) || (clip.height % 2 && final.shiftY));
    plan.frames = plan.pad ? PaddedLayout(source) : source;
    if (plan.pad)
        plan.notes.push_back("libx264 takes only even sizes in " + finalFmt + ": " +
                             std::to_string(clip.width) + "x" + std::to_string(clip.height) +
                             " is padded to " + std::to_string(plan.frames.width) + "x" +
                             std::to_string(plan.frames.height) +
                             " by repeating the last column or row");

    StreamRules rules;
    if (container != nullptr) {
        rules = container->streams;
        rules.copyRefused = request.copyRefused;
    }
    const StreamPlan streams =
        PlanStreams(clip, container == nullptr ? nullptr : &rules, ext, encoder);
    plan.notes.insert(plan.notes.end(), streams.notes.begin(), streams.notes.end());
    plan.warnings = streams.warnings;

    std::vector<std::string>& a = plan.args;
    // The clock as ffmpeg's own transcode keeps it: each input starts at
    // the earliest of its streams that go out, and its jumps are closed.
    // The source's video is read here too (copied to nothing), so that the
    // source is measured on the same streams as in that transcode; the
    // pipe, which this ffmpeg would start at zero, is put back where its
    // first frame is (WithPipeStart).
    a = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"};
    a.insert(a.end(), streams.pipeOptions.begin(), streams.pipeOptions.end());
    a.insert(a.end(), {"-f", "nut", "-i", "pipe:0"});
    const std::vector<std::string> literal = InputOptions(clip, request.input);
    a.insert(a.end(), literal.begin(), literal.end());
    a.insert(a.end(), {"-i", MediaPath(request.input)});
    for (std::size_t i = 0; i + 1 < streams.maps.size(); i += 2)
        plan.beside.push_back("0:" + streams.maps[i + 1].substr(2));
    if (plan.pad) {
        // Plane by plane, so that no chroma is resampled: each one's last
        // column and row repeated where its padded size is larger.
        std::string graph = "[0:v:0]extractplanes=y+u+v[p0][p1][p2]";
        const int sizes[3][4] = {
            {source.width, source.height, plan.frames.width, plan.frames.height},
            {source.chromaWidth(), source.chromaHeight(), plan.frames.chromaWidth(),
             plan.frames.chromaHeight()},
            {source.chromaWidth(), source.chromaHeight(), plan.frames.chromaWidth(),
             plan.frames.chromaHeight()}};
        std::string merge;
        for (int p = 0; p < 3; ++p) {
            const int* z = sizes[p];
            const std::string in = "[p" + std::to_string(p) + "]";
            if (z[0] == z[2] && z[1] == z[3]) {
                merge += in;
                continue;
            }
            graph += ";" + in + "pad=" + std::to_string(z[2]) + ":" + std::to_string(z[3]) +
                     ",fillborders=right=" + std::to_string(z[2] - z[0]) +
                     ":bottom=" + std::to_string(z[3] - z[1]) + ":mode=smear[q" +
                     std::to_string(p) + "]";
            merge += "[q" + std::to_string(p) + "]";
        }
        graph += ";" + merge + "mergeplanes=0x001020:" + request.pixFmt + "[v]";
        a.insert(a.end(), {"-filter_complex", graph, "-map", "[v]"});
    } else {
        a.insert(a.end(), {"-map", "0:v:0"});
    }

    a.insert(a.end(), streams.maps.begin(), streams.maps.end());
    a.insert(a.end(), {"-map_metadata", "1", "-map_chapters", "1"});
    a.insert(a.end(), streams.options.begin(), streams.options.end());
    // The range goes on the output only: the pipe's frames stay untagged,
    // since ffmpeg, turning full-range 4:4:4 frames tagged pc into H.264's
    // yuv420p, would squeeze them into 16..235 on the way.
    const std::string range = request.fullRange ? "pc" : clip.colorRange;
    const std::string& space = request.matrix.empty() ? clip.colorSpace : request.matrix;
    const std::pair<const char*, const std::string*> colors[] = {
        {"-color_range", &range},
        {"-colorspace", &space},
        {"-color_primaries", &clip.colorPrimaries},
        {"-color_trc", &clip.colorTransfer},
    };
    // A reserved value says nothing, and no option takes it. The tags are
    // the filtered video's: a copied one keeps its own.
    for (const auto& [option, value] : colors)
        if (!value->empty() && *value != "reserved")
            a.insert(a.end(), {std::string(option) + ":v:0", ColorValue(option, *value)});
    if (ext == ".nut" && range == "pc")
        plan.notes.push_back("NUT records no colour range: " + request.output +
                             " holds full-range values (0..255) that players will take for "
                             "video range; .mkv records it");
    // Raw frames carry no pixel shape: the display shape gives it back,
    // to the filtered video alone (it would change a copied one's too).
    if (clip.pixelAspect.valid())
        a.insert(a.end(),
                 {"-aspect:v:0", std::to_string(plan.frames.width * clip.pixelAspect.num) + ":" +
                                     std::to_string(plan.frames.height * clip.pixelAspect.den)});
    // Every frame once, at its own time, in its own time base where the
    // container can hold it. Before 5.1, H.264 in MP4 or MOV in a time base
    // other than 1 / frame rate loses its last frame from the edit list
    // (its packets have no duration): there it keeps that one, as ffmpeg
    // itself does.
    a.insert(a.end(), {request.features.fpsMode ? "-fps_mode" : "-vsync", "passthrough"});
    if (request.features.fpsMode || (ext != ".mp4" && ext != ".mov"))
        a.insert(a.end(), {"-enc_time_base:v", "-1"});
    a.insert(a.end(), video.begin(), video.end());
    a.insert(a.end(), streams.codecs.begin(), streams.codecs.end());
    if (container != nullptr) a.insert(a.end(), {"-f", container->muxer});
    a.push_back(MediaPath(request.target));
    a.insert(a.end(),
             {"-map", "1:" + std::to_string(clip.videoIndex), "-c", "copy", "-f", "null", "-"});
    return plan;
}

std::vector<CopyTrial> CopyTrials(const ClipInfo& clip, const std::string& input,
                                  const std::string& output, const std::string& dir) {
    std::vector<CopyTrial> trials;
    const std::string ext = FileExtension(output);
    const Container* container = ContainerFor(ext);
    if (container == nullptr) return trials;
    for (const StreamInfo& s : clip.streams) {
        const bool copies = s.type == "audio" ||
                            (s.type == "subtitle" && container->streams.subtitles) ||
                            (s.type == "video" && !s.attachedPic && s.index != clip.videoIndex);
        if (!copies) continue;
        const std::string index = std::to_string(s.index);
        // As the run copies it: on ffmpeg's clock, the source's metadata, the
        // muxer by name; a few packets of the first seconds, never -strict,
        // so that no experimental mapping is ever written.
        trials.push_back({s.index,
                          {"ffmpeg",
                           "-nostdin",
                           "-hide_banner",
                           "-v",
                           "error",
                           "-y",
                           "-t",
                           "2",
                           "-i",
                           MediaPath(input),
                           "-map",
                           "0:" + index,
                           "-map_metadata",
                           "0",
                           "-c",
                           "copy",
                           "-frames:0",
                           "4",
                           "-f",
                           container->muxer,
                           MediaPath(dir + "/" + index + ext)}});
    }
    return trials;
}

std::vector<std::string> WithPipeStart(const std::vector<std::string>& args, double seconds) {
    const std::vector<std::string> pipe = {"-f", "nut", "-i", "pipe:0"};
    std::vector<std::string> out = args;
    const auto at = std::search(out.begin(), out.end(), pipe.begin(), pipe.end());
    if (at != out.end() && seconds != 0) out.insert(at, {"-itsoffset", Microseconds(seconds)});
    return out;
}

void EncoderEnd::Start(ChildProcess& encoder) {
    std::lock_guard<std::mutex> lock(mutex_);
    encoder_ = &encoder;
}

ChildProcess* EncoderEnd::encoder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return encoder_;
}

bool EncoderEnd::Move(StreamUnit& unit) {
    // Before the first frame there is no encoder, and nothing to write.
    ChildProcess* encoder = this->encoder();
    if (encoder != nullptr && !encoder->Write(unit.bytes.data(), unit.size))
        throw HostError(kExitData, "ffmpeg stopped reading " + doing_);
    return true;
}

void EncoderEnd::Stop() {
    if (ChildProcess* encoder = this->encoder()) encoder->Kill();
}

void EncoderEnd::Close() {
    if (ChildProcess* encoder = this->encoder()) encoder->CloseInput();
}

void EncoderEnd::Finish(std::exception_ptr broke) {
    ChildProcess* encoder = this->encoder();
    if (encoder == nullptr) return;
    // One that stopped reading fails in its own words, whatever its exit code.
    if (!broke) encoder->CloseInput();
    const int code = encoder->Wait();
    if (broke || code != 0) throw HostError(kExitData, ChildFailure(*encoder, code, doing_));
}
