// gammahost filter: a clip in, the filtered clip out. ffmpeg decodes the
// video to the source's own planar format; the module gets packed 4:2:2
// frames built from it; the encoder gets the module's luma with the
// source's chroma planes untouched, and every other stream from the source.
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/bounded_queue.h"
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

// The frame buffers of the pipeline and the queues that pass their numbers
// from the reader to this thread, on to the writer and back. The first
// failure on a thread is kept for this one to report.
struct FrameSlots {
    static constexpr int kCount = 4;
    std::vector<std::vector<std::uint8_t>> planar, padded;
    BoundedQueue<int> free{kCount}, decoded{kCount}, filtered{kCount};
    std::mutex mutex;
    std::exception_ptr failure;

    FrameSlots(std::size_t frameBytes, std::size_t paddedBytes)
        : planar(kCount, std::vector<std::uint8_t>(frameBytes)),
          padded(kCount, std::vector<std::uint8_t>(paddedBytes)) {
        for (int s = 0; s < kCount; ++s) free.Push(s);
    }
    void CloseAll() {
        free.Close();
        decoded.Close();
        filtered.Close();
    }
    // Runs a thread's work; a failure stops the whole pipeline.
    template <typename Work>
    void Guard(Work work) {
        try {
            work();
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure) failure = std::current_exception();
            }
            CloseAll();
        }
    }
    void Rethrow() {
        if (failure) std::rethrow_exception(failure);
    }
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
    std::vector<std::uint8_t> packed(PackedRowBytes(layout) * std::size_t(layout.height));
    const auto rowBytes = static_cast<std::uint32_t>(PackedRowBytes(layout));

    // Reading, filtering and writing overlap, each on a thread of its own,
    // as the two ffmpeg processes do: frames go round through a few slots.
    // The module is called from this thread only, one call at a time.
    FrameSlots slots(layout.frameBytes(), plan.pad ? plan.frames.frameBytes() : 0);
    bool encoderStopped = false;
    std::thread reader([&] {
        slots.Guard([&] {
            int s;
            while (slots.free.Pop(s)) {
                if (!decoder.Next(slots.planar[s].data())) break;
                if (!slots.decoded.Push(s)) break;
            }
            slots.decoded.Close();
        });
    });
    std::thread writer([&] {
        slots.Guard([&] {
            int s;
            while (slots.filtered.Pop(s)) {
                const auto& out = plan.pad ? slots.padded[s] : slots.planar[s];
                if (!encoder.Write(out.data(), out.size())) {
                    encoderStopped = true;
                    slots.CloseAll();
                    return;
                }
                slots.free.Push(s);
            }
        });
    });
    // However this thread leaves, the children are ended and the threads
    // joined before anything they use goes away.
    struct Joiner {
        FrameSlots& slots;
        ClipDecoder& decoder;
        ChildProcess& encoder;
        std::thread &reader, &writer;
        bool finished = false;
        void Join() {
            if (reader.joinable()) reader.join();
            if (writer.joinable()) writer.join();
        }
        ~Joiner() {
            if (!finished) {
                slots.CloseAll();
                decoder.Kill();
                encoder.Kill();
            }
            Join();
        }
    } joiner{slots, decoder, encoder, reader, writer};

    Progress progress(!options.quiet && IsTerminal(stderr), clip.frames);
    std::int64_t done = 0;
    int s;
    while (slots.decoded.Pop(s)) {
        StopIfInterrupted();
        std::uint8_t* planar = slots.planar[s].data();
        // The switch is the host's: while it is off, frames pass untouched.
        if (host.enabled()) {
            PackFrame(layout, planar, packed.data());
            host.ProcessFrame(packed.data(), rowBytes, layout.height,
                              static_cast<std::int32_t>(rowBytes));
            UnpackLuma(layout, packed.data(), planar);
        }
        if (plan.pad) PadFrame(layout, planar, slots.padded[s].data());
        if (!slots.filtered.Push(s)) break;
        progress.Frame(++done);
    }
    slots.filtered.Close();
    if (writer.joinable()) writer.join();
    if (encoderStopped) {
        // The encoder no longer reads: its reason, not the decoder's.
        StopIfInterrupted();
        decoder.Kill();
        joiner.Join();
        throw HostError(kExitData,
                        ChildFailure(encoder, encoder.Wait(), "writing " + options.output));
    }
    joiner.finished = true;
    joiner.Join();
    slots.Rethrow();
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
