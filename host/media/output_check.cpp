/*
 * Decides whether a clip ffmpeg has just written can be kept. CheckWrittenClip first looks for a
 * failed write in the encoder's own messages, then has ffprobe read the file back and compares its
 * packets with the frames sent. Each doubt ends in a HostError that says the named clip is left as
 * it was. KeepsEveryFrame is separate: it tells from the encoder options alone whether one packet
 * a frame can be expected.
 */
#include "host/media/output_check.h"

#include "host/media/hidden_frames.h"
#include "host/media/probe.h"
#include "host/system/child_process.h"
#include "host/system/console.h"
#include "host/system/host_error.h"

namespace {

// What ffmpeg and the system say of a write that failed, in any muxer.
const char* const kWriteFailures[] = {
    "Error writing",
    "Error muxing",
    "Error closing",
    "av_interleaved_write_frame",
    "No space left on device",
    "Disk quota exceeded",
    "File too large",
    "Input/output error",
    "I/O error",
};

// Spelled with and without the stream specifier, because KeepsEveryFrame compares whole strings
// and not prefixes.
const char* const kFrameChanging[] = {
    "-r",      "-r:v",      "-vf",         "-filter:v", "-filter", "-filter_complex",
    "-lavfi",  "-frames",   "-frames:v",   "-vframes",  "-t",      "-to",
    "-fpsmax", "-fps_mode", "-fps_mode:v", "-vsync",    "-ss",     "-sseof",
};

}  // namespace

std::string WriteFailureIn(const std::string& errorText, const std::string& path,
                           const std::string& name) {
    for (std::string line : TextLines(errorText)) {
        bool failed = false;
        for (const char* f : kWriteFailures) failed = failed || line.find(f) != std::string::npos;
        if (!failed) continue;
        // The "file:" form goes first, as it contains the plain path: with "file:/tmp/x.mp4" and
        // the name a.mp4, replacing the plain path first would leave "file:a.mp4".
        for (const std::string& p : {MediaPath(path), path}) {
            for (std::size_t at; !p.empty() && (at = line.find(p)) != std::string::npos;)
                line.replace(at, p.size(), name);
        }
        return line;
    }
    return "";
}

bool KeepsEveryFrame(const std::vector<std::string>& videoOptions) {
    for (const std::string& option : videoOptions)
        for (const char* c : kFrameChanging)
            if (option == c) return false;
    return true;
}

std::vector<double> CheckWrittenClip(const MediaTools& tools, const ChildProcess& encoder,
                                     const WrittenClip& clip) {
    const std::string kept = "; " + clip.name + " is left as it was";
    // Done before the test for a readable output, so that a failed write to a device or pipe is
    // reported too.
    const std::string failure = WriteFailureIn(encoder.ErrorTail(64), clip.path, clip.name);
    if (!failure.empty())
        throw HostError(kExitData, "ffmpeg could not write " + clip.name + ": " + failure + kept);
    if (!clip.readable) return {};
    // The video is the output's first stream: the encoder maps it first.
    ClipInfo written;
    written.videoIndex = 0;
    // An edit list needs the packets listed one by one; that single listing then gives both the
    // count and the times returned at the end.
    ChildProcess count(tools.ffprobe,
                       clip.editList ? PacketArguments("ffprobe", clip.path)
                                     : CountArguments("ffprobe", written, clip.path),
                       ChildProcess::kPipeOutput);
    // The output is read to its end before Wait: a child blocked on a full pipe would never exit.
    const std::string counted = count.ReadAll();
    if (count.Wait() != 0) {
        if (const std::string crash =
                CrashReport(count, "ffprobe", "reading " + clip.name + " as written");
            !crash.empty())
            throw HostError(kExitData, crash + "\n" + clip.name + " is left as it was");
        throw HostError(kExitData, clip.name + " as written cannot be read: " +
                                       FfprobeReason(count, clip.path) + kept);
    }
    const std::int64_t packets =
        clip.editList ? ListedPacketCount(counted) : CountedPackets(counted);
    if (packets < 0)
        throw HostError(kExitData, clip.name + " as written has no video stream" + kept);
    // With 100 frames sent and everyFrame set, 99 and 101 packets both fail; without it 50 pass,
    // and only 0 fails.
    if (clip.everyFrame ? packets != clip.sent : packets == 0)
        throw HostError(kExitData, clip.name + " as written holds " +
                                       CountOf(packets, "video packet") + " for the " +
                                       CountOf(clip.sent, "frame") + " sent" + kept);
    return clip.editList ? DiscardedPackets(counted) : std::vector<double>{};
}
