// gammahost preview: one frame of a clip before and after the filter, side
// by side in a PNG, each half at the clip's stored pixel size in the
// orientation a player shows, labelled.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "host/analysis/range_leak.h"
#include "host/commands/clip_output.h"
#include "host/commands/commands.h"
#include "host/commands/module_step.h"
#include "host/commands/open_clip.h"
#include "host/media/clip_decoder.h"
#include "host/media/clip_encoder.h"
#include "host/media/frame_scheduler.h"
#include "host/module/plugin_host.h"
#include "host/system/console.h"
#include "host/system/environment.h"
#include "host/system/host_error.h"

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
std::string AfterLabel(const PluginHost& host, const TableSource& table) {
    if (!host.enabled()) return "after  filter off";
    return "after  " + table.PictureLabel(host);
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

// The picture's ffmpeg as the run's sink. Without drawtext or a font,
// ffmpeg refuses the labels: the halves then go to one that draws none.
class PictureEnd : public FrameEnd {
  public:
    using Arguments = std::function<std::vector<std::string>(bool labels)>;
    PictureEnd(ClipOutput& output, std::string ffmpeg, Arguments args, std::string doing)
        : output_(output),
          ffmpeg_(std::move(ffmpeg)),
          args_(std::move(args)),
          doing_(std::move(doing)) {
        // Started before the decoder, it is ready by the time the frame is.
        output_.StartWriter(ffmpeg_, args_(true));
    }

    // Whether ffmpeg took them is for Finish to say, which may send them again.
    bool Move(StreamUnit& unit) override {
        sent_.assign(unit.bytes.data(), unit.bytes.data() + unit.size);
        written_ = output_.writer().Write(sent_.data(), sent_.size());
        return true;
    }
    void Stop() override { output_.writer().Kill(); }
    void Close() override { output_.writer().CloseInput(); }
    void Finish(std::exception_ptr broke) override {
        for (bool labels : {true, false}) {
            if (!labels) {
                output_.StartWriter(ffmpeg_, args_(false));
                written_ = output_.writer().Write(sent_.data(), sent_.size());
            }
            if (!broke) output_.writer().CloseInput();
            const int code = output_.writer().Wait();
            if (!broke && written_ && code == 0) return;
            const std::string tail = output_.writer().ErrorTail();
            if (!broke && labels &&
                (tail.find("drawtext") != std::string::npos ||
                 tail.find("font") != std::string::npos)) {
                Note("ffmpeg cannot draw text here: the halves are not labelled");
                continue;
            }
            throw HostError(kExitData, ChildFailure(output_.writer(), code, doing_));
        }
    }

  private:
    ClipOutput& output_;
    std::string ffmpeg_;
    Arguments args_;
    std::string doing_;
    std::vector<std::uint8_t> sent_;
    bool written_ = false;
};

}  // namespace

void RunPreview(PluginHost& host, const Options& given) {
    const std::vector<std::string> encoder = PictureEncoder(given.output);
    // A frame at a given time is decoded from a start beside ffprobe's.
    const DecodeRequest frameAt{.at = given.at, .frames = 1};
    const ClipSession session =
        OpenFilteredClip("preview", host, given, given.at.empty() ? nullptr : &frameAt);
    const Options& options = session.options;
    const TableSource& table = session.table;
    const OpenedClip& opened = session.opened;
    const ClipInfo& clip = opened.clip;
    const DecodeFormat& format = opened.format;
    std::string at = options.at;
    if (at.empty()) {
        char middle[32];
        // The middle of the video, which may start after the sound; a
        // single frame (a picture) is its own start, not half its span on.
        std::snprintf(
            middle, sizeof middle, "%.3f",
            clip.start + (clip.duration > 0 && clip.frames != 1 ? clip.duration / 2 : 0.0));
        at = middle;
    }

    ClipOutput output(options.output);
    const std::string before = "before", label = AfterLabel(host, table);
    const PlanarLayout layout = DecodedLayout(format.decoded, clip);
    PictureEnd picture(
        output, opened.tools.ffmpeg,
        [&](bool labels) {
            return PreviewArguments(layout, RangeNamedFormat(format), before, label, output.path(),
                                    labels, encoder);
        },
        "writing " + options.output);
    ClipDecoder decoder(opened.tools, opened.features, clip, options.input,
                        {.pixFmt = format.decoded, .at = at, .frames = 1}, opened.early.get());

    // Both halves go to the picture in one unit: the frame as decoded, and
    // the same through the module.
    bool got = false;
    LumaHistogram source;
    MoveFrames({
        .source = decoder,
        .work =
            [&](StreamUnit& unit) {
                const std::size_t frameBytes = layout.frameBytes();
                unit.bytes.resize(2 * frameBytes);
                std::uint8_t* after = unit.bytes.data() + frameBytes;
                std::copy(unit.bytes.data(), after, after);
                ModuleStep(host, layout).Filter(after);
                unit.size = 2 * frameBytes;
                source.Add(unit.bytes.data(), layout.lumaBytes());
                got = true;
            },
        .sink = &picture,
        .sourceEnded =
            [&] {
                if (!got) {
                    char length[64] = "";
                    if (clip.duration >= 0)
                        std::snprintf(length, sizeof length, " (it lasts %.3f s)", clip.duration);
                    throw HostError(
                        kExitData, "no frame at " + TimeText(at) + " in " + options.input + length);
                }
                if (format.fullRange || !host.enabled()) return;
                const std::string note = RangeLeakNote(VideoRangeLeak(source, table.table()));
                if (!note.empty()) Note(note);
            },
    });
    output.Commit();
    Summary("frame at " + TimeText(at) + ", " + std::to_string(layout.width) + "x" +
            std::to_string(layout.height) + ", before and after, written to " + options.output);
}
