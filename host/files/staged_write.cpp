#include "host/files/staged_write.h"

#include <cerrno>
#include <utility>

#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// The stem and suffix of the staged name beside target (see
// CreateFileBeside): "dir/out.ini" -> {"dir/out.ini", ".tmp"} for our own
// stream, "dir/clip.mp4" -> {"dir/clip", ".part.mp4"} for a child.
std::pair<std::string, std::string> StagedName(const std::string& target,
                                               StagedWrite::Writer writer) {
    if (writer == StagedWrite::kOurStream) return {target, ".tmp"};
    const auto slash = target.find_last_of("/\\");
    const auto dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return {target, ".part"};
    return {target.substr(0, dot), ".part" + target.substr(dot)};
}

}  // namespace

StagedWrite::StagedWrite(const std::string& path, Writer writer) : name_(path) {
    if (writer == kOurStream && (path.empty() || IsStandardStream(path))) {
        name_ = "standard output";
        file_ = stdout;
        return;
    }
    const FileIdentity id = IdentifyPath(path);
    if (id.kind == FileIdentity::kDirectory) Fail("it is a directory");
    if (id.kind == FileIdentity::kOther || IsDevicePath(path)) {
        path_ = path;
        if (writer == kChildProgram) return;
        file_ = OpenFile(path, "wb");
        if (file_ == nullptr) Fail(ErrorText(errno));
        owned_ = true;
        return;
    }
    target_ = LinkTarget(path);
    const auto [stem, suffix] = StagedName(target_, writer);
    std::FILE* f = nullptr;
    {
        const InterruptsHeld held;
        f = CreateFileBeside(stem, suffix, id.kind == FileIdentity::kRegular ? target_ : "",
                             &path_);
        if (f != nullptr) watch_.Watch(path_);
    }
    if (f == nullptr) {
        const int error = errno;
        path_.clear();
        Fail("cannot create a file beside it: " + ErrorText(error));
    }
    staged_ = path_;
    if (writer == kOurStream) {
        file_ = f;
        owned_ = true;
        return;
    }
    // Made here, so that no one else takes the name; the child writes over
    // it. (On Windows it goes with this close, and the child makes it anew.)
    std::fclose(f);
}

StagedWrite::~StagedWrite() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    // Removed before it is no longer watched, so that an interrupt between
    // the two finds nothing left to do.
    if (!staged_.empty()) RemoveFile(staged_);
}

void StagedWrite::Fail(const std::string& why) const {
    throw HostError(kExitData, "cannot write " + name_ + ": " + why);
}

void StagedWrite::Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) {
        const int error = errno;
        StopIfInterrupted();
        Fail(WriteErrorText(error));
    }
}

void StagedWrite::Commit() {
    StopIfInterrupted();
    if (file_ != nullptr) {
        std::string why;
        if (std::fflush(file_) != 0 || std::ferror(file_) != 0 ||
            (!staged_.empty() && (!SyncFile(file_) || !KeepFile(file_))))
            why = WriteErrorText(errno);
        if (owned_) {
            if (std::fclose(file_) != 0 && why.empty()) why = ErrorText(errno);
            file_ = nullptr;
        }
        if (!why.empty()) Fail(why);
    }
    if (staged_.empty()) return;
    if (!RenameOver(staged_, target_)) Fail("cannot put it in place: " + ErrorText(errno));
    staged_.clear();
    watch_.Stop();
}

void WriteText(const std::string& path, const std::string& text) {
    StagedWrite out(path);
    out.Write(text);
    out.Commit();
}
