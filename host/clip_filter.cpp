// gammahost filter: a clip in, the filtered clip out. ffmpeg decodes the
// video to the source's own planar format; the module gets packed 4:2:2
// frames built from it; the encoder gets the module's luma with the
// source's chroma planes untouched, and every other stream from the source.
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/clip_commands.h"
#include "host/clip_decoder.h"
#include "host/clip_encoder.h"
#include "host/file_io.h"
#include "host/host_error.h"
#include "host/interrupt.h"
#include "host/temp_output.h"

namespace {

// "frame 120 of 250, 48.0 frames/s, 2.6 s left", redrawn in place.
class Progress {
  public:
    Progress(bool shown, std::int64_t total) : shown_(shown), total_(total) {}
    void Frame(std::int64_t done) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        Print(done, false);
    }
    void Done(std::int64_t done) {
        if (shown_) Print(done, true);
    }

  private:
    using Clock = std::chrono::steady_clock;
    void Print(std::int64_t done, bool end) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
        const double rate = seconds > 0 ? done / seconds : 0;
        char line[160];
        if (total_ > 0 && !end && rate > 0) {
            const double left = done < total_ ? (total_ - done) / rate : 0;
            std::snprintf(line, sizeof line, "\rframe %lld of %lld, %.1f frames/s, %.0f s left   ",
                          static_cast<long long>(done), static_cast<long long>(total_), rate, left);
        } else {
            std::snprintf(line, sizeof line, "\rframe %lld, %.1f frames/s%s",
                          static_cast<long long>(done), rate, end ? "              \n" : "   ");
        }
        std::fputs(line, stderr);
        std::fflush(stderr);
    }
    bool shown_;
    std::int64_t total_;
    Clock::time_point start_ = Clock::now(), last_ = start_;
};

}  // namespace

void RunFilter(PluginHost& host, const Options& options) {
    RefuseStandardStreams(options);
    CatchInterrupts();
    const MediaTools tools = FindMediaTools(options.ffmpegDir);
    const ClipInfo clip = ProbeClip(tools, options.input);
    const std::string pixFmt = DecodeFormatWithNote(options, clip);

    TempOutput temp(options.output);
    const EncodePlan plan = PlanEncode(
        clip, {options.input, options.output, temp.path(), pixFmt, options.encoderOptions});
    for (const std::string& note : plan.notes) Note(options, note);

    // The encoder first: the decoder started after it must not hold its
    // input open (it would never see the end).
    ChildProcess encoder(tools.ffmpeg, plan.args, ChildProcess::kPipeInput);
    ClipDecoder decoder(tools, clip, options.input, {pixFmt, "", -1});
    const PlanarLayout& layout = decoder.layout();
    std::vector<std::uint8_t> planar(layout.frameBytes());
    std::vector<std::uint8_t> packed(PackedRowBytes(layout) * std::size_t(layout.height));
    std::vector<std::uint8_t> padded(plan.pad ? plan.frames.frameBytes() : 0);
    const auto rowBytes = static_cast<std::uint32_t>(PackedRowBytes(layout));

    Progress progress(!options.quiet && IsTerminal(stderr), clip.frames);
    std::int64_t done = 0;
    while (decoder.Next(planar.data())) {
        StopIfInterrupted();
        // The switch is the host's: while it is off, frames pass untouched.
        if (host.enabled()) {
            PackFrame(layout, planar.data(), packed.data());
            host.ProcessFrame(packed.data(), rowBytes, layout.height,
                              static_cast<std::int32_t>(rowBytes));
            UnpackLuma(layout, packed.data(), planar.data());
        }
        const std::uint8_t* out = planar.data();
        if (plan.pad) {
            PadFrame(layout, planar.data(), padded.data());
            out = padded.data();
        }
        if (!encoder.Write(out, plan.frames.frameBytes())) {
            StopIfInterrupted();
            decoder.Stop();
            throw HostError(kExitData,
                            ChildFailure(encoder, encoder.Wait(), "writing " + options.output));
        }
        progress.Frame(++done);
    }
    decoder.Finish();
    StopIfInterrupted();
    encoder.CloseInput();
    if (const int code = encoder.Wait(); code != 0) {
        StopIfInterrupted();
        throw HostError(kExitData, ChildFailure(encoder, code, "writing " + options.output));
    }
    if (done == 0) throw HostError(kExitData, "no frames came out of " + options.input);
    temp.Commit();
    progress.Done(done);
    if (!options.quiet)
        std::fprintf(stderr, "gammahost: %lld frames of %dx%d written to %s\n",
                     static_cast<long long>(done), clip.width, clip.height, options.output.c_str());
}
