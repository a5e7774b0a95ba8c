#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/commands.h"
#include "host/host_error.h"
#include "host/output_file.h"

#if defined(_WIN32)
#include <io.h>
#define GF_ISATTY(f) _isatty(_fileno(f))
#else
#include <unistd.h>
#define GF_ISATTY(f) isatty(fileno(f))
#endif

namespace {

// Reads until the buffer is full or the input ends; returns the bytes read.
std::size_t ReadFull(std::FILE* in, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = std::fread(buffer + got, 1, size - got, in);
        if (n == 0) break;
        got += n;
    }
    return got;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

void RunFrames(PluginHost& host, const Options& o) {
    // Opening the output would empty the input before a byte of it is read.
    if (!o.input.empty() && !o.output.empty() && SameFile(o.input, o.output))
        throw HostError(kExitUsage, "the output path is the input path: " + o.output);

    std::FILE* in = o.input.empty() ? stdin : std::fopen(o.input.c_str(), "rb");
    if (in == nullptr)
        throw HostError(kExitData, "cannot read " + o.input + ": " + std::strerror(errno));
    struct Closer {
        std::FILE* f;
        ~Closer() {
            if (f != stdin) std::fclose(f);
        }
    } closer{in};

    OutputFile out(o.output);
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(o.width) * 2;
    const std::size_t size = std::size_t{rowBytes} * static_cast<std::size_t>(o.height);
    std::vector<std::uint8_t> frame(size);

    const bool progress = !o.quiet && GF_ISATTY(stderr);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto lastReport = start;
    std::int64_t done = 0;
    auto report = [&](bool last) {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::fprintf(stderr, "\rframes %lld, %.1f frames/s%s", static_cast<long long>(done),
                     seconds > 0 ? done / seconds : 0.0, last ? "\n" : "");
    };

    while (o.frames < 0 || done < o.frames) {
        const std::size_t got = ReadFull(in, frame.data(), size);
        if (got == 0) break;
        if (got < size) {
            out.Close();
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
        if (progress && Clock::now() - lastReport > std::chrono::milliseconds(500)) {
            lastReport = Clock::now();
            report(false);
        }
    }
    if (std::ferror(in))
        throw HostError(kExitData, "cannot read " + (o.input.empty() ? "standard input" : o.input));
    out.Close();
    if (progress) report(true);
}
