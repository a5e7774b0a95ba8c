// gammahost levels: reads the luma of footage and suggests the settings
// that stretch it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "host/analysis/luma_levels.h"
#include "host/commands/commands.h"
#include "host/files/staged_write.h"
#include "host/media/clip_decoder.h"
#include "host/media/decode_format.h"
#include "host/media/ffmpeg_features.h"
#include "host/media/frame_limits.h"
#include "host/media/read_ahead.h"
#include "host/module/apply_settings.h"
#include "host/module/plugin_host.h"
#include "host/module/setting_keys.h"
#include "host/module/setting_value.h"
#include "host/render/histogram_plot.h"
#include "host/system/console.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// The frames to read of `total`: all, or `sample` spread evenly over them,
// each from the middle of its share.
std::vector<std::int64_t> SampledFrames(std::int64_t total, std::int64_t sample) {
    std::vector<std::int64_t> frames;
    const std::int64_t n = sample < 0 || sample >= total ? total : sample;
    for (std::int64_t k = 0; k < n; ++k)
        frames.push_back(n == total ? k : (2 * k + 1) * total / (2 * n));
    return frames;
}

// Raw yuyv422 frames of the --size: from a file, where --sample seeks to
// each frame it reads, or all of standard input ("-").
std::string ReadRaw(const Options& o, LumaHistogram& histogram) {
    const bool standard = IsStandardStream(o.input);
    const std::string name = standard ? "standard input" : o.input;
    if (standard && o.sample > 0)
        throw HostError(kExitUsage,
                        "levels: --sample needs a file to pick frames from, not "
                        "standard input");
    const std::size_t frameBytes = std::size_t(o.width) * 2 * std::size_t(o.height);
    const FileIdentity::Kind kind = standard ? FileIdentity::kOther : IdentifyPath(o.input).kind;
    if (kind == FileIdentity::kDirectory)
        throw HostError(kExitData, "cannot read " + o.input + ": it is a directory");
    // Frames are picked from a file of known length; a stream (a FIFO,
    // /dev/zero) would be read for ever.
    if (!standard && o.sample > 0 && kind != FileIdentity::kRegular) {
        const std::string why = NotAFile(o.input);
        throw HostError(kExitUsage, "levels: --sample needs a file to pick frames from: " +
                                        (why.empty() ? o.input + " is not one" : why));
    }
    std::FILE* in = standard ? stdin : OpenFile(o.input, "rb");
    if (in == nullptr)
        throw HostError(kExitData, "cannot read " + o.input + ": " + ErrorText(errno));
    struct Closer {
        std::FILE* f;
        ~Closer() {
            if (f != stdin) std::fclose(f);
        }
    } closer{in};
    auto partial = [&](std::int64_t left, std::int64_t frames) {
        return HostError(kExitData, name + " is not whole " + std::to_string(o.width) + "x" +
                                        std::to_string(o.height) +
                                        " yuyv422 frames: " + std::to_string(left) +
                                        " bytes left over after " + CountOf(frames, "frame"));
    };
    // The count of a regular file's frames; a pipe's is unknown.
    std::int64_t total = -1;
    if (kind == FileIdentity::kRegular) {
        std::uint64_t bytes = 0;
        if (!StreamSize(in, &bytes))
            throw HostError(kExitData, "cannot read " + o.input + ": " + ErrorText(errno));
        total = static_cast<std::int64_t>(bytes / frameBytes);
        if (bytes % frameBytes != 0)
            throw partial(static_cast<std::int64_t>(bytes % frameBytes), total);
    }

    // Every frame in order, unless --sample picks some of a known count.
    const bool sampled = o.sample > 0 && total > o.sample;
    const std::vector<std::int64_t> wanted =
        sampled ? SampledFrames(total, o.sample) : std::vector<std::int64_t>{};
    std::vector<std::uint8_t> frame(frameBytes);
    std::int64_t read = 0;
    for (std::size_t k = 0; !sampled || k < wanted.size(); ++k) {
        if (sampled && !SeekStream(in, static_cast<std::uint64_t>(wanted[k]) * frameBytes))
            throw HostError(kExitData, "cannot read " + name + ": " + ErrorText(errno));
        const std::size_t got = ReadUpTo(in, frame.data(), frameBytes);
        if (got == 0 && !sampled && !std::ferror(in)) break;
        if (got < frameBytes) {
            if (std::ferror(in))
                throw HostError(kExitData, "cannot read " + name + ": " + ErrorText(errno));
            throw partial(static_cast<std::int64_t>(got), read);
        }
        histogram.AddPacked(frame.data(), frameBytes);
        ++read;
    }
    if (read == 0) throw HostError(kExitData, name + " holds no frames");
    return name + ": " + std::to_string(read) + " of " + CountOf(sampled ? total : read, "frame") +
           " of " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " +
           std::to_string(histogram.total) + " luma samples";
}

// The luma planes of a whole clip, one after another as they come: counted
// by two threads, each reading a piece of the pipe and counting it while
// it is still in its cache. Frames read whole into buffers first and
// counted from there cost the decoder more: writing megabytes to memory
// and reading them back holds up the pipe, and with it ffmpeg.
void CountAsItComes(ClipDecoder& decoder, LumaHistogram& histogram) {
    constexpr std::size_t kPieceBytes = 128 * 1024;
    LumaHistogram parts[2];
    std::mutex mutex;
    std::exception_ptr failure;
    auto count = [&](LumaHistogram& part) {
        try {
            std::vector<std::uint8_t> piece(kPieceBytes);
            while (const std::size_t n = decoder.ReadSome(piece.data(), piece.size()))
                part.Add(piece.data(), n);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure) failure = std::current_exception();
            decoder.Kill();  // the other thread's read ends too
        }
    };
    std::thread other(count, std::ref(parts[1]));
    count(parts[0]);
    other.join();
    if (failure) std::rethrow_exception(failure);
    for (const LumaHistogram& part : parts) {
        for (int v = 0; v < 256; ++v) histogram.counts[v] += part.counts[v];
        histogram.total += part.total;
    }
}

// A seek decodes from the keyframe before the time, up to a group of
// pictures (250 frames at x264's default): seeking to each sample pays only
// where the clip is many groups longer than the samples.
constexpr std::int64_t kFramesPerSeek = 300;

// A clip, decoded by ffmpeg into its own planar format, whose luma plane
// leads each frame. With --sample, N frames spread over the count ffprobe
// gives: on a long clip each decoded by a run of its own that seeks to its
// time, else picked from one run over the whole clip.
std::string ReadClip(const Options& o, LumaHistogram& histogram, bool* fullRange) {
    if (IsStandardStream(o.input))
        throw HostError(kExitUsage,
                        "levels: clips are read from a file; standard input takes raw frames "
                        "with --size WxH");
    // ffprobe and the decoder each open it.
    if (const std::string why = NotAFile(o.input); !why.empty())
        throw HostError(kExitUsage, "levels reads INPUT more than once: " + why);
    const MediaTools tools = FindMediaTools(o.ffmpegDir);
    // The whole clip's luma, as most clips are read, starts beside ffprobe.
    EarlyDecoder early(tools, o.input, {"", "", -1, false, true});
    ClipInfo clip;
    try {
        clip = ProbeClip(tools, o.input);
    } catch (const HostError& e) {
        // Raw frames have no header to read them by: a file ffprobe cannot
        // read at all may be such frames.
        const std::string what = e.what();
        if (what.rfind("cannot read ", 0) != 0) throw;
        throw HostError(e.code(), what + " (raw yuyv422 frames are read with --size WxH)");
    }
    CheckFrameSize(clip, o.input);
    const DecodeFormat decode = DecodeFormatFor(clip.pixFmt, clip.colorRange);
    const std::string& format = decode.decoded;
    *fullRange = decode.fullRange;
    // Only the luma is counted: where the clip's own format is decoded,
    // its luma plane alone comes through the pipe, a third of the bytes
    // less in 4:2:0. A format converted first keeps the conversion's luma.
    const bool lumaOnly = decode.convertedTo.empty();
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    std::vector<std::uint8_t> frame;
    auto next = [&](ClipDecoder& decoder) {
        frame.resize(decoder.rawFrameBytes());
        return decoder.Next(frame.data());
    };
    auto add = [&](const ClipDecoder& decoder) {
        histogram.Add(frame.data(), decoder.layout().lumaBytes());
    };
    const bool sampled = o.sample > 0 && clip.frames > o.sample;

    std::int64_t frames = 0;
    if (sampled && clip.duration > 0 && clip.frames > kFramesPerSeek * o.sample) {
        early.Drop();
        // One decoder a sample, and one warning for all of them.
        DecodeErrors errors;
        for (std::int64_t k = 0; k < o.sample; ++k) {
            char at[32];
            std::snprintf(at, sizeof at, "%.6f",
                          clip.start + clip.duration * (2 * k + 1) / (2 * o.sample));
            ClipDecoder decoder(tools, clip, o.input, {format, at, 1, false, lumaOnly, &errors});
            if (next(decoder)) {
                add(decoder);
                ++frames;
            }
            decoder.Finish();
        }
        if (const std::string warning = errors.Warning(o.input, {}); !warning.empty())
            Warn(warning);
        if (frames == 0) throw HostError(kExitData, "no frame of " + o.input + " could be read");
        char what[256];
        std::snprintf(what, sizeof what,
                      ": %lld frame%s of %s spread over %.2f s (about %lld frames)",
                      static_cast<long long>(frames), frames == 1 ? "" : "s", size.c_str(),
                      clip.duration, static_cast<long long>(clip.frames));
        return o.input + what + ", " + std::to_string(histogram.total) + " luma samples";
    }
    const std::vector<std::int64_t> wanted =
        sampled ? SampledFrames(clip.frames, o.sample) : std::vector<std::int64_t>{};
    ClipDecoder decoder(tools, clip, o.input, {format, "", -1, false, lumaOnly}, &early);
    std::int64_t read = 0;
    std::size_t pick = 0;
    if (lumaOnly && !sampled) {
        CountAsItComes(decoder, histogram);
        read = frames = decoder.framesRead();
    } else {
        // The next frame comes through the pipe while this one is counted.
        ReadAhead ahead(
            decoder.rawFrameBytes(), [&](std::uint8_t* f) { return decoder.Next(f); },
            [&] { decoder.Kill(); });
        for (const std::uint8_t* f; (f = ahead.Next()) != nullptr; ++frames) {
            if (sampled && (pick == wanted.size() || wanted[pick] != frames)) continue;
            histogram.Add(f, decoder.layout().lumaBytes());
            ++read;
            ++pick;
        }
    }
    decoder.Finish();
    if (read == 0) throw HostError(kExitData, o.input + " holds no frames");
    return o.input + ": " + std::to_string(read) + " of " + CountOf(frames, "frame") + " of " +
           size + ", " + std::to_string(histogram.total) + " luma samples";
}

// The same black, white and gamma kept inside video range: for footage a
// player shows as video range, where the curve's own 0 and 255 would be
// clipped to plain black and white. A host takes it as a stored table.
std::string VideoRangeSuggestion(const SuggestedSettings& s) {
    const std::string set = "--range video --set BlackLevel=" + std::to_string(s.blackLevel) +
                            " --set WhiteLevel=" + std::to_string(s.whiteLevel) +
                            " --set Gamma=" + FormatSettingValue(s.gamma, 1000);
    return "to keep black and white at 16 and 235, where a player shows them on video-range "
           "footage:\n  " +
           set + "\n  for a host, as its stored table: gammahost ini MODULE " + set +
           " --output gamma.ini\n";
}

}  // namespace

void RunLevels(const Options& o) {
    LumaHistogram histogram;
    bool fullRange = false;  // raw yuyv422 frames are taken for video range
    const std::string what =
        o.width == 0 ? ReadClip(o, histogram, &fullRange) : ReadRaw(o, histogram);
    const SuggestedSettings s = SuggestSettings(histogram, o.clipPercent);
    std::string report =
        LevelsReport(histogram, s, o.clipPercent, what, fullRange ? "" : VideoRangeSuggestion(s));

    if (!o.plot.empty() && o.module.empty())
        WriteText(o.plot, HistogramPlot(o.input, histogram, nullptr, ""));
    if (!o.plot.empty() && !o.module.empty()) {
        PluginHost host(o.module);
        host.Apply(host.RowOrThrow(kBlackLevelKey), s.blackLevel);
        host.Apply(host.RowOrThrow(kWhiteLevelKey), s.whiteLevel);
        host.Apply(host.RowOrThrow(kGammaKey), s.gamma);
        host.Refresh();
        const LumaTable table = ReadMapping(host.info());
        const int median = static_cast<int>(s.median + 0.5);
        report += "under " + o.module + " the median " + std::to_string(median) + " maps to " +
                  std::to_string(table[median]) + "\n";
        WriteText(o.plot, HistogramPlot(
                              o.input, histogram, &table,
                              DescribeSettings(host, {kBlackLevelKey, kWhiteLevelKey, kGammaKey})));
    }
    WriteText("", report);
}
