// What the commands that read clips through ffmpeg share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/commands/clip_table.h"
#include "host/commands/options.h"
#include "host/media/clip_decoder.h"
#include "host/media/decode_format.h"
#include "host/media/planar_frame.h"
#include "host/media/probe.h"
#include "host/module/plugin_host.h"

// What starts beside ffprobe, whose start takes tens of milliseconds that
// these then overlap: the decoding the clip most likely needs (see
// EarlyDecoder), and ffmpeg's answer to -version, which only an encoder's
// command line needs; a decoder finds ffmpeg's words by trying them.
struct ClipStart {
    const DecodeRequest* early = nullptr;
    bool askFfmpeg = false;
};

// A clip opened for a command: interrupts caught so that the run unwinds,
// a table from key points put into the module (ClipTable), ffmpeg and
// ffprobe found, the clip probed, the format its frames are decoded to
// chosen (with a warning when it is not the clip's own: the frames lose
// what 8-bit planar 4:2:x cannot hold). The command goes on with the
// session's options, whose paths hold wherever the current directory is,
// and hands the early decoder, if one started, to its ClipDecoder.
struct ClipSession {
    Options options;
    ClipTable table;
    MediaTools tools;
    ClipInfo clip;
    DecodeFormat format;
    std::unique_ptr<EarlyDecoder> early;
};
ClipSession OpenClip(const std::string& command, PluginHost& host, const Options& options,
                     const ClipStart& start);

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
