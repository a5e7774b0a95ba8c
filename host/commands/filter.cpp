// gammahost filter: a clip in, the filtered clip out. ffmpeg decodes the
// video to the source's own planar format, each frame with its time in a
// NUT stream; the module gets packed 4:2:2 frames built from them; the
// encoder gets the same stream with the module's luma written into each
// frame in place, the source's chroma planes and times untouched, and
// every other stream from the source.
#include <string>
#include <vector>

#include "host/analysis/range_leak.h"
#include "host/commands/clip_output.h"
#include "host/commands/commands.h"
#include "host/commands/module_step.h"
#include "host/commands/open_clip.h"
#include "host/media/clip_decoder.h"
#include "host/media/clip_encoder.h"
#include "host/media/closed_captions.h"
#include "host/media/copy_check.h"
#include "host/media/frame_scheduler.h"
#include "host/media/hidden_frames.h"
#include "host/media/output_check.h"
#include "host/system/console.h"
#include "host/system/host_error.h"

namespace {

// The decoder's -map specifiers for the source's streams that go out
// ("0:N"), "0:a?" where they are the clip's sound, if any, and nothing
// else: the command line the early decoder guessed.
std::vector<std::string> BesideMaps(const ClipInfo& clip, const std::vector<std::string>& maps) {
    std::vector<std::string> sound;
    for (const StreamInfo& s : clip.streams)
        if (s.type == "audio") sound.push_back("0:" + std::to_string(s.index));
    if (maps == sound) return {"0:a?"};
    return maps;
}

}  // namespace

void RunFilter(PluginHost& host, const Options& given) {
    // Most clips' other streams that go out are their sound.
    const DecodeRequest timed{.units = DecodeUnits::kTimedStream, .beside = {"0:a?"}};
    const ClipSession session = OpenFilteredClip("filter", host, given, &timed);
    const Options& options = session.options;
    const TableSource& table = session.table;
    const OpenedClip& opened = session.opened;
    const MediaTools& tools = opened.tools;
    const ClipInfo& clip = opened.clip;
    const DecodeFormat& format = opened.format;

    // Whether each stream goes into the container as it is, asked of this
    // ffmpeg while the decoder starts; the encoder starts on the first frame,
    // by when the trials have answered.
    CopyQuestion copies(tools, clip, options.input, options.output);
    CaptionQuestion captions(tools, clip, options.input);
    ClipOutput output(options.output);
    EncodeRequest request{.input = options.input,
                          .output = options.output,
                          .target = output.path(),
                          .pixFmt = format.planar,
                          .videoOptions = options.encoderOptions,
                          .features = opened.features,
                          .fullRange = format.fullRange,
                          .matrix = format.matrix};
    // The decoder reads the streams the likeliest plan sends out; a refused
    // one is mostly converted, so the set seldom changes.
    EncodePlan plan = PlanEncode(clip, request);
    EncoderEnd encoder("writing " + options.output);
    ClipDecoder decoder(tools, opened.features, clip, options.input,
                        {.pixFmt = format.decoded,
                         .units = DecodeUnits::kTimedStream,
                         .beside = BesideMaps(clip, plan.beside)},
                        opened.early.get());
    const PlanarLayout& layout = decoder.layout();
    ModuleStep module(host, layout);

    // The module is called from this thread only, one call at a time.
    ProgressLine progress(clip.frames, clip.duration);
    std::int64_t done = 0;
    // On video-range footage, what the table sends out of 16..235.
    const bool videoRange = !format.fullRange && host.enabled();
    LumaHistogram source;
    MoveFrames({
        .source = decoder,
        .work =
            [&](StreamUnit& unit) {
                if (!unit.hasFrame) return;
                if (done == 0) {
                    // Its pipe put where the decoder put that frame (no
                    // child holds another's pipes).
                    request.copyRefused = copies.Refused();
                    if (!request.copyRefused.empty()) plan = PlanEncode(clip, request);
                    for (const std::string& note : plan.notes) Note(note);
                    for (const std::string& warning : plan.warnings) Warn(warning);
                    encoder.Start(
                        output.StartWriter(tools.ffmpeg, WithPipeStart(plan.args, unit.seconds)));
                }
                std::uint8_t* planar = unit.bytes.data() + unit.frame;
                if (videoRange) source.Add(planar, layout.lumaBytes());
                module.Filter(planar);
                progress.Frame(++done);
            },
        .sink = &encoder,
        .sourceEnded =
            [&] {
                if (options.strict && decoder.errors() > 0)
                    throw HostError(kExitData, "--strict: ffmpeg reported errors decoding " +
                                                   options.input + "; " + options.output +
                                                   " is left as it was");
                if (done == 0) throw HostError(kExitData, "no frames came out of " + options.input);
            },
    });
    // Only MP4 and MOV have edit lists that can leave frames out.
    const std::string ext = FileExtension(options.output);
    const std::vector<double> hidden =
        CheckWrittenClip(tools, output.writer(),
                         {.path = output.path(),
                          .name = options.output,
                          .sent = done,
                          .everyFrame = KeepsEveryFrame(options.encoderOptions),
                          .readable = output.staged(),
                          .editList = ext == ".mp4" || ext == ".mov"});
    if (const std::string warning =
            HiddenFramesWarning(hidden, options.output, !opened.features.fpsMode);
        !warning.empty())
        Warn(warning);
    if (captions.Answer()) Warn(CaptionsWarning(clip.videoIndex));
    output.Commit();
    progress.Done(done);
    if (const std::string note = RangeLeakNote(VideoRangeLeak(source, table.table()));
        !note.empty())
        Note(note);
    Summary(CountOf(done, "frame") + " of " + std::to_string(clip.width) + "x" +
            std::to_string(clip.height) + " written to " + options.output);
}
