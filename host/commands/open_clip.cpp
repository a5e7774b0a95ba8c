#include "host/commands/open_clip.h"

#include "host/media/frame_limits.h"
#include "host/system/console.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

namespace {

// "%d" or "%03d" in a name: ffmpeg's picture writer numbers a file a frame
// by it, and no one staged file could stand for them.
bool IsSequencePattern(const std::string& name) {
    for (std::size_t i = name.find('%'); i != std::string::npos; i = name.find('%', i + 1)) {
        std::size_t j = i + 1;
        while (j < name.size() && name[j] >= '0' && name[j] <= '9') ++j;
        if (j < name.size() && name[j] == 'd') return true;
    }
    return false;
}

}  // namespace

void RefuseClipPaths(const std::string& command, const Options& options, bool writes) {
    // ffmpeg reads the clip twice and writes a file it seeks in: "-" is
    // refused for both. Every other name that is read as it comes, once, is
    // refused too: ffprobe, the decoder and the encoder (for the other
    // streams) would each get other bytes, or wait for ever on a FIFO that
    // no one writes to.
    if (IsStandardStream(options.input))
        throw HostError(kExitUsage, command + " reads a clip file: INPUT cannot be standard input");
    if (const std::string why = NotAFile(options.input); !why.empty())
        throw HostError(kExitUsage, command + " reads INPUT more than once: " + why);
    if (!writes) return;
    if (IsStandardStream(options.output))
        throw HostError(kExitUsage,
                        command + " writes a file: its output cannot be standard output");
    if (IsSequencePattern(options.output))
        throw HostError(kExitUsage, command + " writes one file: " + options.output +
                                        " is a pattern that ffmpeg would write as a sequence of "
                                        "pictures, one file a frame");
}

OpenedClip OpenClip(const Options& options, const DecodeRequest* early) {
    OpenedClip o;
    o.tools = FindMediaTools(options.ffmpegDir);
    {
        // The programs start at once, the decoder first: their starts
        // overlap. A name that may read as a pattern waits for ffprobe to
        // say whether it is a picture.
        if (early != nullptr && !ReadsAsPattern(options.input))
            o.early = std::make_unique<EarlyDecoder>(o.tools, options.input, *early);
        VersionQuestion ffmpeg(o.tools.ffmpeg);
        o.clip = ProbeClip(o.tools, options.input);
        o.features = ffmpeg.Answer();
    }
    // ffprobe names the pixels from the first frame it reads.
    if (o.clip.pixFmt.empty())
        throw HostError(kExitData, options.input +
                                       ": its video stream holds no frame that ffprobe can read "
                                       "(it names no pixel format)");
    CheckFrameSize(o.clip, options.input);
    o.format = DecodeFormatFor(o.clip.pixFmt, o.clip.colorRange);
    return o;
}

void WarnOfConversion(const OpenedClip& opened) {
    if (!opened.format.convertedTo.empty())
        Warn("the clip's pixels are " + opened.clip.pixFmt +
             ", which the frames cannot carry as they are: converted to " +
             opened.format.convertedTo);
}

ClipSession OpenFilteredClip(const std::string& command, PluginHost& host, const Options& given,
                             const DecodeRequest* early) {
    RefuseClipPaths(command, given, true);
    CatchInterrupts();
    Options options = given;
    TableSource table = ChooseTable(host, options, TableUse::kClipRun);
    OpenedClip opened = OpenClip(options, early);
    WarnOfConversion(opened);
    return ClipSession{
        .options = std::move(options), .table = std::move(table), .opened = std::move(opened)};
}
