/*
 * Small helpers for the commands that read clips: a note to the user, the choice of decode format
 * and the refusal of standard streams. The format choice reports through Note, so --quiet hides
 * the message but changes nothing about the conversion.
 */
#include "host/clip_commands.h"
#include "host/command_table.h"
#include "host/file_io.h"
#include "host/host_error.h"
#include "host/planar_frame.h"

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

// Needs options.command to be set, for the message. The input is tested first, so when both are
// standard streams the error is about INPUT.
void RefuseStandardStreams(const Options& options) {
    const std::string name(options.command->name);
    if (IsStandardStream(options.input))
        throw HostError(kExitUsage, name + " reads a clip file: INPUT cannot be standard input");
    if (IsStandardStream(options.output))
        throw HostError(kExitUsage, name + " writes a file: its output cannot be standard output");
}
