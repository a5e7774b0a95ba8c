// What the commands that read clips through ffmpeg share.
#pragma once

#include <string>

#include "host/commands/options.h"
#include "host/media/probe.h"

// The planar format to decode the clip to, with a note when it is not the
// clip's own.
std::string DecodeFormatWithNote(const ClipInfo& clip);

// ffmpeg reads the clip twice and writes a file it seeks in: "-" is
// refused for both. Throws HostError(kExitUsage).
void RefuseStandardStreams(const std::string& command, const Options& options);
