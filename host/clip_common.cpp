#include <filesystem>

#include "host/clip_commands.h"
#include "host/host_error.h"
#include "host/planar_frame.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::filesystem::path Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool SamePath(const std::string& a, const std::string& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(Path(a), Path(b), ec);
}

}  // namespace

void Note(const Options& options, const std::string& text) {
    if (!options.quiet) std::fprintf(stderr, "gammahost: note: %s\n", text.c_str());
}

std::string DecodeFormatWithNote(const Options& options, const ClipInfo& clip) {
    const std::string format = DecodeFormatFor(clip.pixFmt);
    if (format != clip.pixFmt)
        Note(options, "the clip's pixels are " + clip.pixFmt +
                          ", which the frames cannot carry as they are: converted to " + format);
    return format;
}

void RefuseSameClip(const Options& options) {
    if (SamePath(options.input, options.output))
        throw HostError(kExitUsage, "the output path is the input path: " + options.output);
    if (SamePath(options.module, options.output))
        throw HostError(kExitUsage, "the output path is the module's: " + options.output);
}

bool IsTerminalStream(std::FILE* stream) {
#if defined(_WIN32)
    // Under Wine _isatty holds for /dev/null too; a console has a mode.
    DWORD mode = 0;
    return _isatty(_fileno(stream)) &&
           GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode);
#else
    return isatty(fileno(stream)) != 0;
#endif
}
