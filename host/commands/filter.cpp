// gammahost filter: a clip in, the filtered clip out. ffmpeg decodes the
// video to the source's own planar format; the module gets packed 4:2:2
// frames built from it; the encoder gets the module's luma with the
// source's chroma planes untouched, and every other stream from the source.
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/commands/clip_common.h"
#include "host/commands/commands.h"
#include "host/files/staged_write.h"
#include "host/media/bounded_queue.h"
#include "host/media/clip_decoder.h"
#include "host/media/clip_encoder.h"
#include "host/system/console.h"
#include "host/system/file_io.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

namespace {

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
    RefuseStandardStreams("filter", options);
    CatchInterrupts();
    const MediaTools tools = FindMediaTools(options.ffmpegDir);
    const ClipInfo clip = ProbeClip(tools, options.input);
    const std::string pixFmt = DecodeFormatWithNote(clip);

    StagedWrite temp(options.output, StagedWrite::kChildProgram);
    const EncodePlan plan = PlanEncode(
        clip, {options.input, options.output, temp.path(), pixFmt, options.encoderOptions});
    for (const std::string& note : plan.notes) Note(note);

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

    ProgressLine progress(clip.frames);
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
    Summary(std::to_string(done) + " frames of " + std::to_string(clip.width) + "x" +
            std::to_string(clip.height) + " written to " + options.output);
}
