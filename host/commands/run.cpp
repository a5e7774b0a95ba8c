// gammahost run: raw yuyv422 frames through the module, from a file or
// standard input to a file or standard output.
#include <cerrno>
#include <cstdio>
#include <vector>

#include "host/commands/commands.h"
#include "host/commands/raw_input.h"
#include "host/files/staged_write.h"
#include "host/media/frame_limits.h"
#include "host/system/console.h"
#include "host/system/environment.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// What a short last frame leaves written.
std::string WholeFramesBefore(std::int64_t n) {
    if (n == 0) return "no whole frame came before it";
    if (n == 1) return "the one whole frame before it was written";
    return "the " + std::to_string(n) + " whole frames before it were written";
}

}  // namespace

void RunFrames(PluginHost& host, const Options& o) {
    const bool toStandard = o.output.empty() || IsStandardStream(o.output);
    if (toStandard && IsTerminal(stdout))
        throw HostError(kExitUsage,
                        "run: will not write frames to a terminal; give --output FILE or send "
                        "them on through a pipe");
    const RawInput in("run", o.input, "--input FILE");
    std::vector<std::uint8_t> frame = AllocateFrame(o.width, o.height);
    StagedWrite out(o.output);
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(o.width) * 2;
    const std::size_t size = frame.size();

    ProgressLine progress(o.frames);
    std::int64_t done = 0;

    while (o.frames < 0 || done < o.frames) {
        const std::size_t got = ReadUpTo(in.file(), frame.data(), size);
        if (std::ferror(in.file()))
            throw HostError(kExitData, "cannot read " + in.name() + ": " + ErrorText(errno));
        if (got == 0) break;
        if (got < size) {
            // The one failure that keeps what it wrote: every whole frame.
            out.Commit();
            progress.Done(done);
            throw HostError(kExitData, "input ended inside frame " + std::to_string(done + 1) +
                                           ": " + std::to_string(got) + " bytes left over of " +
                                           std::to_string(size) + "; " + WholeFramesBefore(done));
        }
        // The switch is the host's: while it is off, frames pass untouched.
        if (host.enabled())
            host.ProcessFrame(frame.data(), rowBytes, o.height,
                              static_cast<std::int32_t>(rowBytes));
        out.Write(frame.data(), size);
        progress.Frame(++done);
    }
    out.Commit();
    progress.Done(done);
    if (done == 0) Warn("no frames came in from " + in.name() + ": nothing was filtered");
}
