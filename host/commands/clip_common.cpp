#include "host/commands/clip_common.h"

#include "host/media/planar_frame.h"
#include "host/system/console.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

namespace {

// ffmpeg reads the clip twice and writes a file it seeks in: "-" is
// refused for both. Every other name that is read as it comes, once, is
// refused too, before anything opens it: ffprobe, the decoder and the
// encoder (for the other streams) would each get other bytes, or wait for
// ever on a FIFO that no one writes to.
void RefuseStandardStreams(const std::string& command, const Options& options) {
    if (IsStandardStream(options.input))
        throw HostError(kExitUsage, command + " reads a clip file: INPUT cannot be standard input");
    if (const std::string why = NotAFile(options.input); !why.empty())
        throw HostError(kExitUsage, command + " reads INPUT more than once: " + why);
    if (IsStandardStream(options.output))
        throw HostError(kExitUsage,
                        command + " writes a file: its output cannot be standard output");
}

}  // namespace

ClipSession OpenClip(const std::string& command, const Options& options) {
    RefuseStandardStreams(command, options);
    CatchInterrupts();
    ClipSession s;
    s.tools = FindMediaTools(options.ffmpegDir);
    s.clip = ProbeClip(s.tools, options.input);
    const ClipInfo& clip = s.clip;
    const std::string format = DecodeFormatFor(clip.pixFmt);
    if (format != clip.pixFmt)
        Warn("the clip's pixels are " + clip.pixFmt +
             ", which the frames cannot carry as they are: converted to " + format);
    s.pixFmt = format;
    return s;
}

ModuleStep::ModuleStep(PluginHost& host, const PlanarLayout& layout)
    : host_(host), layout_(layout), packed_(PackedRowBytes(layout) * std::size_t(layout.height)) {}

void ModuleStep::Filter(std::uint8_t* planar) {
    // The switch is the host's: while it is off, frames pass untouched.
    if (!host_.enabled()) return;
    const auto rowBytes = static_cast<std::uint32_t>(PackedRowBytes(layout_));
    PackFrame(layout_, planar, packed_.data());
    host_.ProcessFrame(packed_.data(), rowBytes, layout_.height,
                       static_cast<std::int32_t>(rowBytes));
    UnpackLuma(layout_, packed_.data(), planar);
}
