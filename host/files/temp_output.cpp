/*
 * Gives a child program a name to write to and puts the result in place afterwards. That name is a
 * staged file beside the target, or the final name itself for a device or pipe. Commit renames the
 * staged file over the target.
 */
#include "host/files/temp_output.h"

#include <cerrno>
#include <cstdio>

#include "host/system/file_io.h"
#include "host/system/host_error.h"

namespace {

// "dir/clip.mp4" -> {"dir/clip", ".mp4"}
std::pair<std::string, std::string> SplitExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    // A dot that begins the name starts no extension: in "dir/.clip" the slash is at 3 and the dot
    // at 4, so the whole path is the stem.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return {path, ""};
    return {path.substr(0, dot), path.substr(dot)};
}

}  // namespace

TempOutput::TempOutput(const std::string& finalPath) : name_(finalPath) {
    const FileIdentity id = IdentifyPath(finalPath);
    if (id.kind == FileIdentity::kDirectory)
        throw HostError(kExitData, "cannot write " + finalPath + ": it is a directory");
    if (id.kind == FileIdentity::kOther || IsDevicePath(finalPath)) {
        path_ = finalPath;
        inPlace_ = true;
        return;
    }
    target_ = LinkTarget(finalPath);
    const auto [stem, extension] = SplitExtension(target_);
    // Created here, so that no one else takes the name; the child writes
    // over it.
    std::FILE* f = CreateFileBeside(stem, ".part" + extension,
                                    id.kind == FileIdentity::kRegular ? target_ : "", &path_);
    if (f != nullptr) {
        std::fclose(f);
        return;
    }
    throw HostError(kExitData, "cannot write " + finalPath +
                                   ": cannot create a file beside it: " + ErrorText(errno));
}

TempOutput::~TempOutput() {
    // A failed rename leaves committed_ false, so the staged file is removed here too.
    if (!inPlace_ && !committed_) RemoveFile(path_);
}

void TempOutput::Commit() {
    if (!inPlace_ && !RenameOver(path_, target_))
        throw HostError(kExitData,
                        "cannot write " + name_ + ": cannot put it in place: " + ErrorText(errno));
    committed_ = true;
}
