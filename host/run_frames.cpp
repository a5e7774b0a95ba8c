/*
 * Runs raw frames from a file or standard input through the module and on to the output, one at a
 * time in a single reused buffer. RunFrames checks the streams, opens the input, allocates the
 * frame and only then creates the output, so an unreadable input or an impossible size fails
 * before the output is touched. The loop reads, processes in place and writes until the frame
 * limit or the end of input. Commit must follow the last write, or a named regular file is not
 * replaced.
 */
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>
#include <vector>

#include "host/commands.h"
#include "host/file_io.h"
#include "host/host_error.h"
#include "host/output_file.h"

namespace {

// Closes the input on every way out of RunFrames, exceptions included, but leaves standard input
// open. The file must not be null; OpenInput throws rather than return null.
struct Input {
    std::FILE* file;
    std::string name;
    ~Input() {
        if (file != stdin) std::fclose(file);
    }
};

// The frame source: a named file, or standard input for none or "-".
std::FILE* OpenInput(const std::string& path, std::string* name) {
    if (path.empty() || IsStandardStream(path)) {
        *name = "standard input";
        if (IdentifyStream(stdin).kind == FileIdentity::kDirectory)
            throw HostError(kExitData, "cannot read standard input: it is a directory");
        if (IsTerminal(stdin))
            throw HostError(kExitUsage,
                            "run: will not wait for frames from a terminal; give --input FILE "
                            "or send frames in through a pipe");
        return stdin;
    }
    *name = path;
    // Checked before opening because on POSIX systems a directory can be opened for reading and
    // fails only at the first read.
    if (IdentifyPath(path).kind == FileIdentity::kDirectory)
        throw HostError(kExitData, "cannot read " + path + ": it is a directory");
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) throw HostError(kExitData, "cannot read " + path + ": " + ErrorText(errno));
    return f;
}

}  // namespace

std::vector<std::uint8_t> AllocateFrame(int width, int height) {
    // Two bytes per pixel: 1920 x 1080 needs 4147200 bytes. Each factor is widened before it is
    // multiplied, so the product is not computed in int.
    const std::size_t size = static_cast<std::size_t>(width) * 2 * static_cast<std::size_t>(height);
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw HostError(kExitData, "out of memory: a " + std::to_string(width) + "x" +
                                       std::to_string(height) + " frame needs " +
                                       std::to_string(size) + " bytes");
    }
}

void RunFrames(PluginHost& host, const Options& o) {
    const bool toStandard = o.output.empty() || IsStandardStream(o.output);
    if (toStandard && IsTerminal(stdout))
        throw HostError(kExitUsage,
                        "run: will not write frames to a terminal; give --output FILE or send "
                        "them on through a pipe");
    std::string inName;
    // Braced initialisers are evaluated from left to right, so OpenInput has filled inName before
    // it is copied into the struct.
    const Input in{OpenInput(o.input, &inName), inName};
    std::vector<std::uint8_t> frame = AllocateFrame(o.width, o.height);
    OutputFile out(o.output);
    // Rows are packed without padding, so the frame's size is rowBytes times the height; a width
    // of 720 gives 1440 bytes per row.
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(o.width) * 2;
    const std::size_t size = frame.size();

    const bool progress = !o.quiet && IsTerminal(stderr);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastReport = start;
    std::int64_t done = 0;
    // The carriage return rewrites the same terminal line each time; the last report ends it with
    // a newline, so that later messages start on a line of their own.
    auto report = [&](bool last) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::fprintf(stderr, "\rframes %lld, %.1f frames/s%s", static_cast<long long>(done),
                     seconds > 0 ? done / seconds : 0.0, last ? "\n" : "");
    };

    // A negative limit means until the input ends; 0 reads nothing and commits an empty output.
    while (o.frames < 0 || done < o.frames) {
        const std::size_t got = ReadUpTo(in.file, frame.data(), size);
        // Tested before the count, because a failed read also comes back short and would otherwise
        // pass for the end of the input.
        if (std::ferror(in.file))
            throw HostError(kExitData, "cannot read " + in.name + ": " + ErrorText(errno));
        // An end exactly between two frames is a normal finish, even when fewer than o.frames were
        // read.
        if (got == 0) break;
        if (got < size) {
            // The one failure that keeps what it wrote: every whole frame.
            out.Commit();
            if (progress) report(true);
            throw HostError(kExitData, "input ended inside frame " + std::to_string(done + 1) +
                                           ": " + std::to_string(got) + " bytes left over of " +
                                           std::to_string(size) + "; the " + std::to_string(done) +
                                           " whole frames before it were written");
        }
        // The switch is the host's: while it is off, frames pass untouched.
        if (host.enabled())
            host.ProcessFrame(frame.data(), rowBytes, o.height,
                              static_cast<std::int32_t>(rowBytes));
        out.Write(frame.data(), size);
        ++done;
        // At most one report every half second, however fast the frames go through.
        if (progress && Clock::now() - lastReport > std::chrono::milliseconds(500)) {
            lastReport = Clock::now();
            report(false);
        }
    }
    out.Commit();
    if (progress) report(true);
}
