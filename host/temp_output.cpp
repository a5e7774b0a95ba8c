/*
 * Gives a writer a temporary path and moves the result to its final name on Commit. The
 * constructor picks the path and creates the file, the caller writes to path(), and the destructor
 * deletes whatever was not committed. Devices and other special targets are written directly, so
 * for them Commit renames nothing and the destructor removes nothing.
 */
#include "host/temp_output.h"

#include <cerrno>
#include <cstdio>

#include "host/file_io.h"
#include "host/host_error.h"

#if defined(_WIN32)
#include <process.h>
#define GF_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define GF_PROCESS_ID getpid()
#endif

namespace {

// "dir/clip.mp4" -> {"dir/clip", ".mp4"}
std::pair<std::string, std::string> SplitExtension(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.rfind('.');
    // A dot that starts the file name, as in "dir/.clip", or one inside a folder name doesn't
    // begin an extension.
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
    for (int n = 0; n < 100; ++n) {
        const std::string candidate = stem + ".gammahost-" + std::to_string(GF_PROCESS_ID) +
                                      (n ? "-" + std::to_string(n) : "") + ".part" + extension;
        // Created here, so that no one else takes the name; the child
        // writes over it.
        std::FILE* f = CreateNewFile(candidate, id.kind == FileIdentity::kRegular ? target_ : "");
        if (f != nullptr) {
            std::fclose(f);
            path_ = candidate;
            return;
        }
        // Only a name already taken is worth another number; any other error would end the search,
        // and errno still holds it for the message.
        if (errno != EEXIST) break;
    }
    throw HostError(kExitData, "cannot write " + finalPath +
                                   ": cannot create a file beside it: " + ErrorText(errno));
}

TempOutput::~TempOutput() {
    if (!inPlace_ && !committed_) RemoveFile(path_);
}

void TempOutput::Commit() {
    // A failed rename throws before committed_ is set, so the destructor still removes the
    // temporary file.
    if (!inPlace_ && !RenameOver(path_, target_))
        throw HostError(kExitData,
                        "cannot write " + name_ + ": cannot put it in place: " + ErrorText(errno));
    committed_ = true;
}
