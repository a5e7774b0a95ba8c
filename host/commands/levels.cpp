// gammahost levels: reads the luma of footage and suggests the settings
// that stretch it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/analysis/luma_levels.h"
#include "host/analysis/picture_borders.h"
#include "host/commands/commands.h"
#include "host/commands/open_clip.h"
#include "host/commands/raw_input.h"
#include "host/files/staged_write.h"
#include "host/media/clip_decoder.h"
#include "host/media/frame_scheduler.h"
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
std::string ReadRaw(const Options& o, LumaHistogram& histogram,
                    std::unique_ptr<PictureBorders>& borders) {
    const bool standard = IsStandardStream(o.input);
    if (standard && o.sample > 0)
        throw HostError(kExitUsage,
                        "levels: --sample needs a file to pick frames from, not "
                        "standard input");
    const FileIdentity::Kind kind = standard ? FileIdentity::kOther : IdentifyPath(o.input).kind;
    // Frames are picked from a file of known length; a stream (a FIFO,
    // /dev/zero) would be read for ever.
    if (!standard && o.sample > 0 && kind != FileIdentity::kRegular &&
        kind != FileIdentity::kDirectory) {
        const std::string why = NotAFile(o.input);
        throw HostError(kExitUsage, "levels: --sample needs a file to pick frames from: " +
                                        (why.empty() ? o.input + " is not one" : why));
    }
    const RawInput in("levels", o.input, "INPUT as a file");
    const std::string& name = in.name();
    const std::size_t frameBytes = std::size_t(o.width) * 2 * std::size_t(o.height);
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
        if (!StreamSize(in.file(), &bytes))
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
    if (!o.wholeFrame) borders = std::make_unique<PictureBorders>(o.width, o.height);
    std::vector<std::uint8_t> luma(borders ? frameBytes / 2 : 0);
    std::int64_t read = 0;
    for (std::size_t k = 0; !sampled || k < wanted.size(); ++k) {
        if (sampled && !SeekStream(in.file(), static_cast<std::uint64_t>(wanted[k]) * frameBytes))
            throw HostError(kExitData, "cannot read " + name + ": " + ErrorText(errno));
        const std::size_t got = ReadUpTo(in.file(), frame.data(), frameBytes);
        if (got == 0 && !sampled && !std::ferror(in.file())) break;
        if (got < frameBytes) {
            if (std::ferror(in.file()))
                throw HostError(kExitData, "cannot read " + name + ": " + ErrorText(errno));
            throw partial(static_cast<std::int64_t>(got), read);
        }
        histogram.AddPacked(frame.data(), frameBytes);
        if (borders) {
            for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = frame[2 * i];
            borders->AddFrame(luma.data());
        }
        ++read;
    }
    if (read == 0) throw HostError(kExitData, name + " holds no frames");
    return name + ": " + std::to_string(read) + " of " + CountOf(sampled ? total : read, "frame") +
           " of " + std::to_string(o.width) + "x" + std::to_string(o.height) + ", " +
           std::to_string(histogram.total) + " luma samples";
}

// A seek decodes from the keyframe before the time, up to a group of
// pictures (250 frames at x264's default): seeking to each sample pays only
// where the clip is many groups longer than the samples.
constexpr std::int64_t kFramesPerSeek = 300;

struct Counted {
    std::int64_t frames = 0;   // that the decoding gave
    std::int64_t counted = 0;  // of them, in the histogram
};

// The luma of the frames `wanted` picks from one decoding (all where it is
// empty), counted as it comes through the pipe.
Counted CountLuma(const OpenedClip& opened, const std::string& input, const DecodeRequest& request,
                  const std::vector<std::int64_t>& wanted, LumaHistogram& histogram,
                  std::unique_ptr<PictureBorders>& borders, bool wholeFrame) {
    ClipDecoder decoder(opened.tools, opened.features, opened.clip, input, request,
                        opened.early.get());
    const std::uint64_t frameBytes = decoder.frameBytes();
    if (!wholeFrame && !borders)
        borders = std::make_unique<PictureBorders>(decoder.layout().width, decoder.layout().height);
    // The borders are found in whole frames: a piece may end inside one.
    std::vector<std::uint8_t> frameLuma(borders ? frameBytes : 0);
    std::uint64_t at = 0;  // of the unit's first byte in the luma
    std::size_t pick = 0;
    auto gather = [&](const std::uint8_t* bytes, std::size_t n, std::uint64_t from) {
        histogram.Add(bytes, n);
        if (!borders) return;
        const std::size_t offset = static_cast<std::size_t>(from % frameBytes);
        std::copy(bytes, bytes + n, frameLuma.begin() + static_cast<std::ptrdiff_t>(offset));
        if (offset + n == frameBytes) borders->AddFrame(frameLuma.data());
    };
    auto count = [&](StreamUnit& unit) {
        if (wanted.empty()) {
            // A piece may hold the end of one frame and the start of the next.
            for (std::size_t done = 0; done < unit.size;) {
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
                    unit.size - done, frameBytes - (at + done) % frameBytes));
                gather(unit.bytes.data() + done, n, at + done);
                done += n;
            }
        } else {
            // A piece may hold the end of one frame and the start of the next.
            for (std::size_t done = 0; done < unit.size;) {
                const std::uint64_t frame = (at + done) / frameBytes;
                const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(
                    unit.size - done, frameBytes - (at + done) % frameBytes));
                while (pick < wanted.size() && static_cast<std::uint64_t>(wanted[pick]) < frame)
                    ++pick;
                if (pick < wanted.size() && static_cast<std::uint64_t>(wanted[pick]) == frame)
                    gather(unit.bytes.data() + done, n, at + done);
                done += n;
            }
        }
        at += unit.size;
    };
    MoveFrames({.source = decoder, .work = count});
    Counted c;
    c.frames = decoder.frames();
    c.counted = wanted.empty() ? c.frames
                               : std::count_if(wanted.begin(), wanted.end(),
                                               [&](std::int64_t f) { return f < c.frames; });
    return c;
}

// A clip's luma plane, taken out by ffmpeg from its own format or from the
// one its frames are converted to. With --sample, N frames spread over the
// count ffprobe gives: on a long clip each decoded by a run of its own that
// seeks to its time, else picked from one run over the whole clip.
std::string ReadClip(const Options& o, LumaHistogram& histogram, bool* fullRange,
                     std::unique_ptr<PictureBorders>& borders) {
    if (IsStandardStream(o.input))
        throw HostError(kExitUsage,
                        "levels: clips are read from a file; standard input takes raw frames "
                        "with --size WxH");
    RefuseClipPaths("levels", o, false);
    OpenedClip opened;
    try {
        // The whole clip's luma, as most clips are read, starts beside ffprobe.
        const DecodeRequest luma{.units = DecodeUnits::kLumaPieces};
        opened = OpenClip(o, &luma);
    } catch (const HostError& e) {
        // Raw frames have no header to read them by: a file ffprobe cannot
        // read at all may be such frames.
        const std::string what = e.what();
        if (what.rfind("cannot read ", 0) != 0) throw;
        throw HostError(e.code(), what + " (raw yuyv422 frames are read with --size WxH)");
    }
    const ClipInfo& clip = opened.clip;
    *fullRange = opened.format.fullRange;
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    const DecodeRequest whole{.pixFmt = opened.format.decoded, .units = DecodeUnits::kLumaPieces};
    const bool sampled = o.sample > 0 && clip.frames > o.sample;

    if (sampled && clip.duration > 0 && clip.frames > kFramesPerSeek * o.sample) {
        // One decoder a sample, and one warning for all of them.
        DecodeErrors errors;
        std::int64_t read = 0;
        for (std::int64_t k = 0; k < o.sample; ++k) {
            char at[32];
            std::snprintf(at, sizeof at, "%.6f",
                          clip.start + clip.duration * (2 * k + 1) / (2 * o.sample));
            DecodeRequest one = whole;
            one.at = at;
            one.frames = 1;
            one.errors = &errors;
            read += CountLuma(opened, o.input, one, {}, histogram, borders, o.wholeFrame).counted;
        }
        if (const std::string warning = errors.Warning(o.input, {}); !warning.empty())
            Warn(warning);
        if (read == 0) throw HostError(kExitData, "no frame of " + o.input + " could be read");
        char what[256];
        std::snprintf(what, sizeof what,
                      ": %lld frame%s of %s spread over %.2f s (about %lld frames)",
                      static_cast<long long>(read), read == 1 ? "" : "s", size.c_str(),
                      clip.duration, static_cast<long long>(clip.frames));
        return o.input + what + ", " + std::to_string(histogram.total) + " luma samples";
    }
    const std::vector<std::int64_t> wanted =
        sampled ? SampledFrames(clip.frames, o.sample) : std::vector<std::int64_t>{};
    const Counted c = CountLuma(opened, o.input, whole, wanted, histogram, borders, o.wholeFrame);
    if (c.counted == 0) throw HostError(kExitData, o.input + " holds no frames");
    return o.input + ": " + std::to_string(c.counted) + " of " + CountOf(c.frames, "frame") +
           " of " + size + ", " + std::to_string(histogram.total) + " luma samples";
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
    std::unique_ptr<PictureBorders> borders;
    std::string what =
        o.width == 0 ? ReadClip(o, histogram, &fullRange, borders) : ReadRaw(o, histogram, borders);
    if (borders) {
        histogram = borders->Inside(histogram);
        if (const std::string inside = borders->Describe(); !inside.empty()) what += "\n" + inside;
    }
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
        const LumaTable table = ReadTable(host.info());
        const int median = static_cast<int>(s.median + 0.5);
        report += "under " + o.module + " the median " + std::to_string(median) + " maps to " +
                  std::to_string(table[median]) + "\n";
        WriteText(o.plot, HistogramPlot(
                              o.input, histogram, &table,
                              DescribeSettings(host, {kBlackLevelKey, kWhiteLevelKey, kGammaKey})));
    }
    WriteText("", Printable(report));
}
