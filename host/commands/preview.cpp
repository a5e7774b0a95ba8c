// gammahost preview: one frame of a clip before and after the filter, side
// by side in a PNG, each half at the clip's stored pixel size in the
// orientation a player shows, labelled.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/analysis/range_leak.h"
#include "host/commands/clip_common.h"
#include "host/commands/commands.h"
#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/media/clip_decoder.h"
#include "host/media/clip_encoder.h"
#include "host/module/plugin_host.h"
#include "host/module/setting_keys.h"
#include "host/module/setting_value.h"
#include "host/system/console.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"
#include "host/system/label_font.h"
#include "tone/stored_table_file.h"

namespace {

// Only characters that mean nothing to ffmpeg's filter graph and drawtext
// (no ':', ',', quotes, brackets or '%'), so that the label needs no
// escaping.
std::string SafeLabel(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '=' || c == '/' ||
                           c == '+' || c == '-' || c == '_';
        out += plain ? c : ' ';
    }
    return out;
}

// What the after half shows, short enough for a small frame: the curve's
// own settings, the table through key points, or the stored table, or that
// the filter is off.
std::string AfterLabel(const PluginHost& host, const ClipTable& table) {
    if (!host.enabled()) return "after  filter off";
    if (!table.label().empty()) return "after  " + table.label();
    // The settings shaped the table, which --range video then put into the
    // module through the stored-table path.
    const std::string range = table.videoRange() ? "  into 16..235" : "";
    const auto value = [&](const char* key) {
        const int r = host.RowOrThrow(key);
        return FormatSettingValue(host.Value(r), host.row(r).nDivisor);
    };
    if (table.storedTableGiven())
        return std::string("after  stored table ") + kStoredTableFile + range;
    return "after  Gamma " + value(kGammaKey) + "  levels " + value(kBlackLevelKey) + " to " +
           value(kWhiteLevelKey) + range;
}

// drawtext's fontfile option for a font path, "" for none or for a path
// with characters the filter graph would read as more than a name. The
// graph keeps a quoted value as it is; drawtext then reads "\:" as ':'.
std::string FontOption(const std::string& path) {
    std::string value;
    for (char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '.' || c == '_' || c == '-' ||
                           c == '(' || c == ')';
        if (c == '\\' || c == '/')
            value += '/';
        else if (c == ':')
            value += "\\:";
        else if (plain)
            value += c;
        else
            return "";
    }
    return value.empty() ? "" : ":fontfile='" + value + "'";
}

// Labels drawn on the joined picture, one at the top left of each half.
std::string DrawLabel(const std::string& text, int x, int size) {
    static const std::string font = FontOption(LabelFontFile());
    return ",drawtext=text=" + text + font + ":x=" + std::to_string(x) +
           ":y=4:fontsize=" + std::to_string(size) +
           ":fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=3";
}

// The picture's encoder, by the output's extension: PNG (lossless) or
// JPEG. Any other name is refused before a frame is decoded.
std::vector<std::string> PictureEncoder(const std::string& output) {
    const std::string ext = FileExtension(output);
    if (ext == ".png") return {"-c:v", "png"};
    if (ext == ".jpg" || ext == ".jpeg") return {"-c:v", "mjpeg", "-q:v", "2"};
    throw HostError(kExitUsage,
                    "preview writes a PNG or a JPEG picture: name its --output "
                    "NAME.png or NAME.jpg, not \"" +
                        output + "\"");
}

std::vector<std::string> PreviewArguments(const PlanarLayout& layout, const std::string& pixFmt,
                                          const std::string& before, const std::string& after,
                                          const std::string& target, bool labels,
                                          const std::vector<std::string>& encoder) {
    // One size for both, so that the longer one fits across its half.
    const std::size_t longest = std::max<std::size_t>({before.size(), after.size(), 1});
    const int byWidth = static_cast<int>(layout.width / (0.6 * static_cast<double>(longest)));
    const int size = std::max(8, std::min(layout.height / 12, byWidth));
    std::string graph =
        "[0:v]split[a][b];[a]trim=end_frame=1,setpts=PTS-STARTPTS[x];"
        "[b]trim=start_frame=1,setpts=PTS-STARTPTS[y];[x][y]hstack=inputs=2";
    if (labels)
        graph += DrawLabel(SafeLabel(before), 4, size) +
                 DrawLabel(SafeLabel(after), layout.width + 4, size);
    graph += "[out]";
    std::vector<std::string> args = RawFramesInput(pixFmt, layout.width, layout.height, "1");
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[out]", "-frames:v", "1", "-update",
                             "1", "-f", "image2"});
    args.insert(args.end(), encoder.begin(), encoder.end());
    args.push_back(MediaPath(target));
    return args;
}

// "12.5 s", or "00:00:12.5" as it was written.
std::string TimeText(const std::string& at) {
    return at.find(':') == std::string::npos ? at + " s" : at;
}

}  // namespace

void RunPreview(PluginHost& host, const Options& given) {
    const std::vector<std::string> encoder = PictureEncoder(given.output);
    // A frame at a given time is decoded from a start beside ffprobe's.
    const DecodeRequest early{"", given.at, 1};
    const ClipSession session =
        OpenClip("preview", host, given, {given.at.empty() ? nullptr : &early});
    const Options& options = session.options;
    const MediaTools& tools = session.tools;
    const ClipInfo& clip = session.clip;
    const DecodeFormat& format = session.format;
    const LumaTable& table = session.table.table();
    std::string at = options.at;
    if (at.empty()) {
        char middle[32];
        // The middle of the video, which may start after the sound.
        std::snprintf(middle, sizeof middle, "%.3f",
                      clip.start + (clip.duration > 0 ? clip.duration / 2 : 0.0));
        at = middle;
    }

    StagedWrite temp(options.output, StagedWrite::kChildProgram);
    const std::string before = "before", label = AfterLabel(host, session.table);
    const PlanarLayout layout = DecodedLayout(format.decoded, clip);
    auto picture = [&](bool labels) {
        return std::make_unique<ChildProcess>(
            tools.ffmpeg,
            PreviewArguments(layout, RangeNamedFormat(format), before, label, temp.path(), labels,
                             encoder),
            ChildProcess::kPipeInput);
    };
    // The picture's ffmpeg starts before the decoder is waited on, and is
    // ready by the time the frame is: the two starts overlap instead of
    // adding up.
    std::unique_ptr<ChildProcess> png = picture(true);
    ClipDecoder decoder(tools, clip, options.input, {format.decoded, at, 1}, session.early.get());

    std::vector<std::uint8_t> frames(2 * layout.frameBytes());
    const bool got = decoder.Next(frames.data());
    if (!got) {
        decoder.Finish();
        char length[64] = "";
        if (clip.duration >= 0)
            std::snprintf(length, sizeof length, " (it lasts %.3f s)", clip.duration);
        throw HostError(kExitData, "no frame at " + TimeText(at) + " in " + options.input + length);
    }
    std::uint8_t* after = frames.data() + layout.frameBytes();
    std::copy(frames.data(), after, after);
    ModuleStep(host, layout).Filter(after);
    auto send = [&] {
        const bool written = png->Write(frames.data(), frames.size());
        png->CloseInput();
        return written;
    };
    // The picture is made while the decoder closes down; a decoder that
    // fails yet leaves nothing, since the picture is staged.
    bool written = send();
    // One frame was asked for. A stream whose pixel format has changed by
    // then gives more bytes where it was decoded in its own format (an
    // early start): the halves would be misread, and the picture is not
    // kept.
    std::uint8_t more = 0;
    if (decoder.ReadSome(&more, 1) != 0)
        throw HostError(kExitData, "the frame at " + TimeText(at) + " in " + options.input +
                                       " is not in the layout of " + format.decoded +
                                       ", the clip's format: its format changed before then");
    decoder.Finish();
    if (!format.fullRange && host.enabled()) {
        LumaHistogram source;
        source.Add(frames.data(), layout.lumaBytes());
        if (const std::string note = RangeLeakNote(VideoRangeLeak(source, table)); !note.empty())
            Note(note);
    }

    // Without drawtext or a font, ffmpeg refuses the labels: the halves go
    // out unlabelled then.
    for (bool labels : {true, false}) {
        if (!png) {
            png = picture(labels);
            written = send();
        }
        const int code = png->Wait();
        StopIfInterrupted();
        if (written && code == 0) break;
        const std::string tail = png->ErrorTail();
        if (labels && (tail.find("drawtext") != std::string::npos ||
                       tail.find("font") != std::string::npos)) {
            Note("ffmpeg cannot draw text here: the halves are not labelled");
            png.reset();
            continue;
        }
        throw HostError(kExitData, ChildFailure(*png, code, "writing " + options.output));
    }
    temp.Commit();
    Summary("frame at " + TimeText(at) + ", " + std::to_string(layout.width) + "x" +
            std::to_string(layout.height) + ", before and after, written to " + options.output);
}
