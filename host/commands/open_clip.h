// Opening a clip for the commands that read one through ffmpeg: the names
// refused, the programs found, the clip probed, its decode format chosen.
#pragma once

#include <memory>
#include <string>

#include "host/commands/options.h"
#include "host/commands/table_source.h"
#include "host/media/clip_decoder.h"
#include "host/media/decode_format.h"
#include "host/media/ffmpeg_features.h"
#include "host/media/probe.h"
#include "host/module/plugin_host.h"
#include "host/system/find_program.h"

// Refuses, before anything opens them, the names a clip command cannot
// use: an INPUT that is read as it comes (it is read more than once), and,
// for one that writes, standard output or a pattern of picture names.
void RefuseClipPaths(const std::string& command, const Options& options, bool writes);

// A clip opened for reading, with no module: ffmpeg and ffprobe found,
// ffmpeg asked what it takes while ffprobe reads the clip, the format its
// frames are decoded to chosen. Given `early`, the decoding the command
// most likely needs starts beside ffprobe too, for its ClipDecoder.
struct OpenedClip {
    MediaTools tools;
    MediaFeatures features;  // ffmpeg's
    ClipInfo clip;
    DecodeFormat format;
    std::unique_ptr<EarlyDecoder> early;
};
OpenedClip OpenClip(const Options& options, const DecodeRequest* early = nullptr);

// Where the frames cannot be decoded to the clip's own format, a warning:
// they lose what 8-bit planar 4:2:x cannot hold.
void WarnOfConversion(const OpenedClip& opened);

// A clip opened for a command that runs it through the module: interrupts
// caught so that the run unwinds, the table chosen for the whole run
// (ChooseTable), the clip opened, and a warning where its frames are
// converted. The command goes on with the session's options, whose paths
// hold wherever the current directory is.
struct ClipSession {
    Options options;
    TableSource table;
    OpenedClip opened;
};
ClipSession OpenFilteredClip(const std::string& command, PluginHost& host, const Options& given,
                             const DecodeRequest* early);
