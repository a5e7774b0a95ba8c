// gammahost filter: a clip in, the filtered clip out. ffmpeg decodes the
// video to the source's own planar format, each frame with its time in a
// NUT stream; the module gets packed 4:2:2 frames built from them; the
// encoder gets the same stream with the module's luma written into each
// frame in place, the source's chroma planes and times untouched, and
// every other stream from the source.
#include <string>

#include "host/analysis/range_leak.h"
#include "host/commands/clip_common.h"
#include "host/commands/commands.h"
#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/media/clip_decoder.h"
#include "host/media/clip_encoder.h"
#include "host/media/frame_pipeline.h"
#include "host/media/output_check.h"
#include "host/system/console.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

void RunFilter(PluginHost& host, const Options& given) {
    // The encoder's command line is in the words of the ffmpeg asked; the
    // decoding starts beside ffprobe on the likeliest answer.
    const DecodeRequest early{"", "", -1, true};
    const ClipSession session = OpenClip("filter", host, given, {&early, true});
    const Options& options = session.options;
    const MediaTools& tools = session.tools;
    const ClipInfo& clip = session.clip;
    const DecodeFormat& format = session.format;
    const LumaTable& table = session.table.table();

    StagedWrite temp(options.output, StagedWrite::kChildProgram);
    const EncodePlan plan = PlanEncode(
        clip, {options.input, options.output, temp.path(), format.planar, options.encoderOptions,
               FeaturesOf(tools.ffmpeg), format.fullRange, format.matrix});
    for (const std::string& note : plan.notes) Note(note);
    for (const std::string& warning : plan.warnings) Warn(warning);

    // No child holds another's pipes (ChildProcess), so the order is free:
    // the encoder starts before the decoder is waited on, to be ready by
    // its first frame.
    ChildProcess encoder(tools.ffmpeg, plan.args, ChildProcess::kPipeInput);
    ClipDecoder decoder(tools, clip, options.input, {format.decoded, "", -1, true},
                        session.early.get());
    const PlanarLayout& layout = decoder.layout();
    ModuleStep module(host, layout);

    // Reading, filtering and writing overlap, each on a thread of its own,
    // as the two ffmpeg processes do. The module is called from this thread
    // only, one call at a time.
    ProgressLine progress(clip.frames);
    const FrameEnds ends{
        .read = [&](StreamUnit& unit) { return decoder.Next(unit); },
        .write = [&](const std::uint8_t* data,
                     std::size_t size) { return encoder.Write(data, size); },
        .stopReading = [&] { decoder.Kill(); },
        .stopWriting = [&] { encoder.Kill(); },
    };
    std::int64_t filtered = 0;
    // On video-range footage, what the table sends out of 16..235.
    const bool videoRange = !format.fullRange && host.enabled();
    LumaHistogram source;
    auto work = [&](std::uint8_t* planar) {
        StopIfInterrupted();
        if (videoRange) source.Add(planar, layout.lumaBytes());
        module.Filter(planar);
        progress.Frame(++filtered);
    };
    const PipelineResult result = RunFramePipeline(ends, work);
    const std::int64_t done = result.frames;
    if (result.sinkStopped) {
        // The encoder no longer reads: its reason, not the decoder's.
        StopIfInterrupted();
        throw HostError(kExitData,
                        ChildFailure(encoder, encoder.Wait(), "writing " + options.output));
    }
    decoder.Finish();
    if (options.strict && decoder.errors() > 0)
        throw HostError(kExitData, "--strict: ffmpeg reported errors decoding " + options.input +
                                       "; " + options.output + " is left as it was");
    StopIfInterrupted();
    encoder.CloseInput();
    if (const int code = encoder.Wait(); code != 0) {
        StopIfInterrupted();
        throw HostError(kExitData, ChildFailure(encoder, code, "writing " + options.output));
    }
    if (done == 0) throw HostError(kExitData, "no frames came out of " + options.input);
    CheckWrittenClip(tools, encoder,
                     {temp.path(), options.output, done, KeepsEveryFrame(options.encoderOptions),
                      temp.staged()});
    temp.Commit();
    progress.Done(done);
    if (const std::string note = RangeLeakNote(VideoRangeLeak(source, table)); !note.empty())
        Note(note);
    Summary(CountOf(done, "frame") + " of " + std::to_string(clip.width) + "x" +
            std::to_string(clip.height) + " written to " + options.output);
}
