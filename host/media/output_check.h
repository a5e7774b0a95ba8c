// Whether a clip ffmpeg wrote is whole, before it replaces anything.
// ffmpeg's exit code alone does not say: it exits 0 after "Error writing
// trailer ...: No space left on device", having left a file that no
// player opens. So the written file must open, hold a video packet for
// every frame sent (counted by ffprobe without decoding), and the
// encoder's last lines must name no failed write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/system/child_process.h"
#include "host/system/find_program.h"

struct WrittenClip {
    std::string path;        // where ffmpeg wrote it
    std::string name;        // what the user calls it, for messages
    std::int64_t sent = 0;   // the frames the encoder was given
    bool everyFrame = true;  // one packet a frame; else at least one
    bool readable = true;    // a file to read back: not a device or pipe
    bool editList = false;   // .mp4 or .mov, whose edit list can leave frames out
};

// Throws HostError(kExitData) with a one-line reason. encoder: the ffmpeg
// that wrote it, after Wait. With editList, the times of the frames its
// edit list leaves out (read in the same pass); else none.
std::vector<double> CheckWrittenClip(const MediaTools& tools, const ChildProcess& encoder,
                                     const WrittenClip& clip);

// The first line of an encoder's standard error that says a write failed,
// "" for none; its path written as name.
std::string WriteFailureIn(const std::string& errorText, const std::string& path,
                           const std::string& name);

// Whether these encoder options keep one packet a frame: false for those
// that drop, repeat or cut frames (a rate, filters, a frame or time limit).
bool KeepsEveryFrame(const std::vector<std::string>& videoOptions);
