/*
 * Turns the paths a batch was given into a sorted list of clips, each with its output path, and
 * cuts that list into shards. A Gatherer identifies every path, walks the folders and notes what
 * it finds together with a key for the output; GatherClips then sorts the finds and uses the keys
 * to drop repeats and refuse clashes. Relative paths keep '/' between parts throughout, and the
 * caller's separator comes in only when a path to read or write is joined.
 */
#include "host/commands/batch_inputs.h"

#include <algorithm>
#include <map>

#include "host/system/child_process.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// What ffmpeg reads as video, by the extensions cameras and editors write.
constexpr std::string_view kClipExtensions[] = {
    "3g2",  "3gp", "asf", "avi", "dv",  "flv", "m2ts", "m2v", "m4v",  "mkv", "mov", "mp4",
    "mpeg", "mpg", "mts", "mxf", "nut", "ogv", "ts",   "vob", "webm", "wmv", "y4m"};

// Changes only A to Z, whatever the locale; other bytes, such as those of accented UTF-8 letters,
// stay as they are, so names that differ in the case of such a letter keep different keys.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool IsSeparator(char c, char separator) { return c == '/' || c == separator; }

std::string Join(const std::string& folder, const std::string& name, char separator) {
    if (folder.empty()) return name;
    if (IsSeparator(folder.back(), separator)) return folder + name;
    return folder + separator + name;
}

std::string NameOf(const std::string& path, char separator) {
    std::size_t end = path.size();
    while (end > 1 && IsSeparator(path[end - 1], separator)) --end;
    std::size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1], separator)) --start;
    return path.substr(start, end - start);
}

// False when either device is unknown, since the index alone may repeat from one device to
// another.
bool SameFolder(const FileIdentity& a, const FileIdentity& b) {
    return a.kind == FileIdentity::kDirectory && b.kind == FileIdentity::kDirectory &&
           a.deviceKnown && b.deviceKnown && a.device == b.device && a.index == b.index &&
           a.indexHigh == b.indexHigh;
}

struct Found {
    BatchClip clip;
    std::string key;  // relative, as the file system compares names
};

class Gatherer {
  public:
    explicit Gatherer(const BatchInputs& in) : in_(in), outputFolder_(IdentifyPath(in.outputDir)) {}

    // Anything that is not a folder is taken as a clip, even a path that does not exist. With an
    // absolute path only the name is kept: "/v/a.mp4" becomes "a.mp4".
    void Add(const std::string& path) {
        const FileIdentity id = IdentifyPath(path);
        const std::string kept = KeptPart(path, in_.separator);
        if (id.kind == FileIdentity::kDirectory) {
            Walk(path, kept);
            return;
        }
        Take(path, kept.empty() ? NameOf(path, in_.separator) : kept);
    }

    std::vector<Found>& found() { return found_; }

  private:
    void Walk(const std::string& folder, const std::string& relative) {
        std::vector<FolderEntry> entries;
        std::string why;
        if (!ListFolder(folder, &entries, &why))
            throw HostError(kExitData, "cannot read the folder " + folder + ": " + why);
        for (const FolderEntry& e : entries) {
            const std::string path = Join(folder, e.name, in_.separator);
            const std::string inside = relative.empty() ? e.name : relative + "/" + e.name;
            if (e.folder) {
                // Skipping the output folder keeps a rerun from filtering the results of the last
                // one when they lie inside an input folder.
                if (in_.recursive && e.name[0] != '.' &&
                    !SameFolder(IdentifyPath(path), outputFolder_))
                    Walk(path, inside);
            } else if (e.file && IsClipName(e.name)) {
                Take(path, inside);
            }
        }
    }

    void Take(const std::string& path, const std::string& relative) {
        Found f;
        f.clip.input = path;
        f.clip.relative = relative;
        std::string under = WithExtension(relative, in_.format);
        for (char& c : under)
            if (c == '/') c = in_.separator;
        f.clip.output = Join(in_.outputDir, under, in_.separator);
        // Made after the extension is replaced, so with format "mkv" both a.mov and a.avi get the
        // key "a.mkv" and clash.
        f.key = in_.namesIgnoreCase ? Lower(WithExtension(relative, in_.format))
                                    : WithExtension(relative, in_.format);
        found_.push_back(std::move(f));
    }

    const BatchInputs& in_;
    FileIdentity outputFolder_;
    std::vector<Found> found_;
};

}  // namespace

bool IsClipName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find(".gammahost-") != std::string::npos)
        return false;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = Lower(name.substr(dot + 1));
    return std::find(std::begin(kClipExtensions), std::end(kClipExtensions), ext) !=
           std::end(kClipExtensions);
}

std::string KeptPart(const std::string& path, char separator) {
    if (path.empty() || IsSeparator(path[0], separator)) return "";
    std::string kept;
    std::size_t start = 0;
    bool first = true;
    // Runs once more when start equals the size, for the empty part after a closing separator.
    // "./a//b.mp4" gives the parts ".", "a", "" and "b.mp4", of which "a/b.mp4" is kept.
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end], separator)) ++end;
        const std::string part = path.substr(start, end - start);
        // A drive ("C:") makes it absolute, or relative to another folder.
        if (part == ".." || (first && part.find(':') != std::string::npos)) return "";
        if (!part.empty() && part != ".") kept += (kept.empty() ? "" : "/") + part;
        first = false;
        start = end + 1;
    }
    return kept;
}

std::string WithExtension(const std::string& relative, const std::string& format) {
    if (format.empty()) return relative;
    const auto slash = relative.rfind('/');
    const auto dot = relative.rfind('.');
    // The dot must follow at least one character of the last part: "a/.b" and "a.b/c" have no
    // extension, and with "mkv" become "a/.b.mkv" and "a.b/c.mkv".
    const bool hasDot =
        dot != std::string::npos && dot != 0 && (slash == std::string::npos || dot > slash + 1);
    return (hasDot ? relative.substr(0, dot) : relative) + "." + format;
}

std::vector<BatchClip> GatherClips(const BatchInputs& inputs) {
    Gatherer gatherer(inputs);
    for (const std::string& path : inputs.paths) gatherer.Add(path);
    std::vector<Found>& found = gatherer.found();
    // Stable, so of two finds with the same relative path the one given first is kept and named
    // first in a refusal.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.clip.relative < b.clip.relative;
    });
    // One output for two: the same file named twice counts once; two files
    // are refused. Names compared as the file system does, not by sorting
    // alone: "A.mp4" and "a.mp4" need not sort side by side.
    std::vector<BatchClip> clips;
    std::map<std::string, std::size_t> keys;
    for (const Found& f : found) {
        const FileIdentity id = IdentifyPath(f.clip.input);
        if (const auto it = keys.find(f.key); it != keys.end()) {
            const BatchClip& other = clips[it->second];
            if (other.input == f.clip.input || SameRegularFile(IdentifyPath(other.input), id))
                continue;
            throw HostError(kExitUsage, other.input + " and " + f.clip.input +
                                            " would both be written to " + other.output);
        }
        // True only when the output already exists as the input itself, for instance with the
        // current folder as output folder and no change of extension.
        if (SameRegularFile(IdentifyPath(f.clip.output), id))
            throw HostError(kExitUsage, f.clip.output + " would be written over its input " +
                                            f.clip.input + "; choose another --output-dir");
        keys.emplace(f.key, clips.size());
        clips.push_back(f.clip);
    }
    return clips;
}

// Seven clips in three shards give the indexes 0, 3, 6, then 1, 4, then 2, 5, so every clip falls
// in just one shard. shard must lie between 1 and shards; a shard past the last clip is empty.
std::vector<BatchClip> ShardOf(const std::vector<BatchClip>& clips, int shard, int shards) {
    std::vector<BatchClip> mine;
    for (std::size_t i = static_cast<std::size_t>(shard - 1); i < clips.size();
         i += static_cast<std::size_t>(shards))
        mine.push_back(clips[i]);
    return mine;
}

std::vector<std::string> ListedPaths(const std::string& text) {
    std::vector<std::string> paths;
    for (std::string& line : TextLines(text))
        if (!line.empty()) paths.push_back(std::move(line));
    return paths;
}
