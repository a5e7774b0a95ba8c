// gammahost levels: reads the luma of footage and suggests the settings
// that stretch it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "host/clip_decoder.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/host_error.h"
#include "host/luma_levels.h"
#include "host/output_file.h"
#include "host/plugin_host.h"
#include "host/svg.h"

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
        return HostError(kExitData,
                         name + " is not whole " + std::to_string(o.width) + "x" +
                             std::to_string(o.height) + " yuyv422 frames: " + std::to_string(left) +
                             " bytes left over after " + std::to_string(frames) + " frames");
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
    return name + ": " + std::to_string(read) + " of " + std::to_string(sampled ? total : read) +
           " frames of " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " +
           std::to_string(histogram.total) + " luma samples";
}

// A seek decodes from the keyframe before the time, up to a group of
// pictures (250 frames at x264's default): seeking to each sample pays only
// where the clip is many groups longer than the samples.
constexpr std::int64_t kFramesPerSeek = 300;

// A clip, decoded by ffmpeg into its own planar format, whose luma plane
// leads each frame. With --sample, N frames spread over the count ffprobe
// gives: on a long clip each decoded by a run of its own that seeks to its
// time, else picked from one run over the whole clip.
std::string ReadClip(const Options& o, LumaHistogram& histogram) {
    if (IsStandardStream(o.input))
        throw HostError(kExitUsage,
                        "levels: clips are read from a file; standard input takes raw frames "
                        "with --size WxH");
    const MediaTools tools = FindMediaTools(o.ffmpegDir);
    const ClipInfo clip = ProbeClip(tools, o.input);
    const std::string format = DecodeFormatFor(clip.pixFmt);
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    std::vector<std::uint8_t> frame;
    auto next = [&](ClipDecoder& decoder) {
        frame.resize(decoder.layout().frameBytes());
        return decoder.Next(frame.data());
    };
    auto add = [&](const ClipDecoder& decoder) {
        histogram.Add(frame.data(), decoder.layout().lumaBytes());
    };
    const bool sampled = o.sample > 0 && clip.frames > o.sample;

    std::int64_t frames = 0;
    if (sampled && clip.duration > 0 && clip.frames > kFramesPerSeek * o.sample) {
        for (std::int64_t k = 0; k < o.sample; ++k) {
            char at[32];
            std::snprintf(at, sizeof at, "%.6f", clip.duration * (2 * k + 1) / (2 * o.sample));
            ClipDecoder decoder(tools, clip, o.input, {format, at, 1});
            if (next(decoder)) {
                add(decoder);
                ++frames;
            }
            decoder.Finish();
        }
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
    ClipDecoder decoder(tools, clip, o.input, {format, "", -1});
    std::int64_t read = 0;
    std::size_t pick = 0;
    for (; next(decoder); ++frames) {
        if (sampled && (pick == wanted.size() || wanted[pick] != frames)) continue;
        add(decoder);
        ++read;
        ++pick;
    }
    decoder.Finish();
    if (read == 0) throw HostError(kExitData, o.input + " holds no frames");
    return o.input + ": " + std::to_string(read) + " of " + std::to_string(frames) + " frames of " +
           size + ", " + std::to_string(histogram.total) + " luma samples";
}

// The histogram as a filled outline over inputs 0..255, scaled to `peak`.
std::string HistogramPath(const std::array<std::uint64_t, 256>& counts, std::uint64_t peak,
                          double left, double bottom, double width, double height,
                          const std::string& style) {
    auto to = [](std::string& d, double x, double y) {
        d += " L";
        d += SvgNumber(x);
        d += ' ';
        d += SvgNumber(y);
    };
    std::string d = "M";
    d += SvgNumber(left);
    d += ' ';
    d += SvgNumber(bottom);
    for (int v = 0; v < 256; ++v) {
        const double share =
            peak ? static_cast<double>(counts[v] < peak ? counts[v] : peak) / peak : 0;
        const double y = bottom - share * height;
        to(d, left + v * width / 256, y);
        to(d, left + (v + 1) * width / 256, y);
    }
    to(d, left + width, bottom);
    d += " Z";
    return "<path d=\"" + d + "\" " + style + "/>\n";
}

// The luma histogram before and after the module's mapping.
void WriteHistogramPlot(const Options& o, const LumaHistogram& before, const Mapping& mapping,
                        const std::string& settings) {
    std::array<std::uint64_t, 256> after{};
    for (int v = 0; v < 256; ++v) after[mapping[v]] += before.counts[v];
    // Scaled to the tallest bar of either, but a lone spike (all the
    // clipped samples land on 0 or 255) must not flatten the rest: at most
    // four times the tallest bar of the input's inner levels.
    std::uint64_t peak = 0, inner = 0;
    for (int v = 0; v < 256; ++v) {
        peak = std::max({peak, before.counts[v], after[v]});
        if (v > 0 && v < 255) inner = std::max(inner, before.counts[v]);
    }
    if (inner > 0 && peak > 4 * inner) peak = 4 * inner;

    constexpr double kLeft = 40, kTop = 60, kWidth = 512, kHeight = 300;
    std::string svg = SvgStart(600, 420);
    svg +=
        SvgText(300, 22, "luma histogram of " + o.input, "text-anchor=\"middle\" font-size=\"15\"");
    svg += SvgText(300, 40, "before, and after " + settings,
                   "text-anchor=\"middle\" font-size=\"11\"");
    svg += HistogramPath(before.counts, peak, kLeft, kTop + kHeight, kWidth, kHeight,
                         "fill=\"#bbb\" fill-opacity=\"0.7\" stroke=\"#888\"");
    svg += HistogramPath(after, peak, kLeft, kTop + kHeight, kWidth, kHeight,
                         "fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.5\"");
    for (int v : {0, 16, 64, 128, 192, 235, 255}) {
        const double x = kLeft + (v + 0.5) * kWidth / 256;
        svg += SvgLine(x, kTop + kHeight, x, kTop + kHeight + 5, "stroke=\"#444\"");
        svg += SvgText(x, kTop + kHeight + 18, std::to_string(v), "text-anchor=\"middle\"");
    }
    svg += SvgLine(kLeft, kTop + kHeight, kLeft + kWidth, kTop + kHeight, "stroke=\"#444\"");
    svg += "<rect x=\"" + SvgNumber(kLeft + 10) + "\" y=\"" + SvgNumber(kTop + kHeight + 34) +
           "\" width=\"14\" height=\"10\" fill=\"#bbb\" stroke=\"#888\"/>\n";
    svg += SvgText(kLeft + 30, kTop + kHeight + 43, "before", "");
    svg += SvgLine(kLeft + 110, kTop + kHeight + 39, kLeft + 124, kTop + kHeight + 39,
                   "stroke=\"#1f5fbf\" stroke-width=\"1.5\"");
    svg += SvgText(kLeft + 130, kTop + kHeight + 43, "after", "");
    svg += "</svg>\n";
    WriteText(o.plot, svg);
}

}  // namespace

void RunLevels(const Options& o) {
    LumaHistogram histogram;
    const std::string what = o.width == 0 ? ReadClip(o, histogram) : ReadRaw(o, histogram);
    const SuggestedSettings s = SuggestSettings(histogram, o.clipPercent);
    std::string report = LevelsReport(histogram, s, o.clipPercent, what);

    if (!o.plot.empty()) {
        PluginHost host(o.module);
        host.Apply(host.RowOrThrow("BlackLevel"), s.blackLevel);
        host.Apply(host.RowOrThrow("WhiteLevel"), s.whiteLevel);
        host.Apply(host.RowOrThrow("Gamma"), s.gamma);
        host.Refresh();
        const Mapping mapping = ReadMapping(host.info());
        const int median = static_cast<int>(s.median + 0.5);
        report += "under " + o.module + " the median " + std::to_string(median) + " maps to " +
                  std::to_string(mapping[median]) + "\n";
        WriteHistogramPlot(o, histogram, mapping,
                           "BlackLevel=" + std::to_string(s.blackLevel) + " WhiteLevel=" +
                               std::to_string(s.whiteLevel) + " Gamma=" + std::to_string(s.gamma));
    }
    WriteText("", report);
}
