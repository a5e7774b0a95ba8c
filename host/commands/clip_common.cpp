#include "host/commands/clip_common.h"

#include "host/media/planar_frame.h"
#include "host/system/console.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

std::string DecodeFormatWithNote(const ClipInfo& clip) {
    const std::string format = DecodeFormatFor(clip.pixFmt);
    if (format != clip.pixFmt)
        Note("the clip's pixels are " + clip.pixFmt +
             ", which the frames cannot carry as they are: converted to " + format);
    return format;
}

void RefuseStandardStreams(const std::string& command, const Options& options) {
    if (IsStandardStream(options.input))
        throw HostError(kExitUsage, command + " reads a clip file: INPUT cannot be standard input");
    if (IsStandardStream(options.output))
        throw HostError(kExitUsage,
                        command + " writes a file: its output cannot be standard output");
}
