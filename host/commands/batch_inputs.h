// The clips of a batch: the INPUTs gathered (files, folders, a list), the
// output each gets under the output folder, the refusals that come before
// anything starts, and the share of one shard.
#pragma once

#include <string>
#include <vector>

struct BatchClip {
    std::string input;     // the path to read, as given or found
    std::string relative;  // where it goes under the output folder, '/' between parts
    std::string output;    // the output folder joined with relative, in the output's extension
};

struct BatchInputs {
    std::vector<std::string> paths;  // the INPUTs, then the lines of --inputs-from
    bool recursive = false;
    std::string outputDir;
    std::string format;  // the outputs' extension, "" each input's own
    char separator = '/';
    bool namesIgnoreCase = false;
};

// A name a folder's clip has: a video container's extension, in any case,
// not hidden and not a part that gammahost stages beside an output.
bool IsClipName(const std::string& name);

// The part of a path kept under the output folder: a relative path that
// stays inside the current folder, as it is ("./a/b.mp4" gives "a/b.mp4");
// "" for any other (absolute, or climbing with ".."), where only the name
// is kept.
std::string KeptPart(const std::string& path, char separator);

// The name with its extension replaced ("a/b.MOV", "mkv" -> "a/b.mkv");
// with format "" as it is.
std::string WithExtension(const std::string& relative, const std::string& format);

// Every clip, in the order of the bytes of their relative paths. Files
// named are taken whatever their names; a folder gives the clips in it
// (and in its subfolders with recursive), but not the output folder. The
// same file named twice counts once. Throws HostError(kExitData) for a
// folder that cannot be read, HostError(kExitUsage) when two clips would
// go to one output (names that differ only in case are one where the file
// system says so) or an output would be its own input.
std::vector<BatchClip> GatherClips(const BatchInputs& inputs);

// The K-th of N shards: every N-th clip from the K-th (1-based).
std::vector<BatchClip> ShardOf(const std::vector<BatchClip>& clips, int shard, int shards);

// The lines of an --inputs-from text: one path a line, "\r\n" too, empty
// lines left out.
std::vector<std::string> ListedPaths(const std::string& text);
