// What the commands that read clips through ffmpeg share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/commands/options.h"
#include "host/commands/table_source.h"
#include "host/files/staged_write.h"
#include "host/media/clip_decoder.h"
#include "host/media/decode_format.h"
#include "host/media/ffmpeg_features.h"
#include "host/media/planar_frame.h"
#include "host/media/probe.h"
#include "host/module/plugin_host.h"
#include "host/system/child_process.h"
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

// What a clip command writes: the staged file and the ffmpeg that writes
// it. The writer is held after the file, so that it has ended before the
// file is removed, as Windows needs.
class ClipOutput {
  public:
    explicit ClipOutput(const std::string& path) : file_(path, StagedWrite::kChildProgram) {}

    // Where the writer writes.
    const std::string& path() const { return file_.path(); }
    bool staged() const { return file_.staged(); }
    // Starts the writer, once the one before it, if any, has ended.
    ChildProcess& StartWriter(const std::string& program, const std::vector<std::string>& args);
    ChildProcess& writer() { return *writer_; }
    void Commit() { file_.Commit(); }

  private:
    StagedWrite file_;
    std::unique_ptr<ChildProcess> writer_;
};

// One planar frame through the module as a host hands it over: packed to
// 4:2:2, filtered, and its luma put back; its chroma is untouched. Nothing
// happens while the filter is switched off.
class ModuleStep {
  public:
    ModuleStep(PluginHost& host, const PlanarLayout& layout);
    void Filter(std::uint8_t* planar);

  private:
    PluginHost& host_;
    PlanarLayout layout_;
    std::vector<std::uint8_t> packed_;
};
