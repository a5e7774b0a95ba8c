#include "host/files/staged_write.h"

#include <cerrno>
#include <utility>

#include "host/files/replace_policy.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// What CreateFileBeside puts between stem and suffix at the most:
// ".gammahost-" and a process id, then "-99".
constexpr std::size_t kTagBytes = 11 + 10 + 3;

// The stem cut so that stem + tag + suffix is a valid name in its folder:
// a name the user may give must not become one too long to stage. The cut
// falls between UTF-8 characters.
std::string FitStem(const std::string& stem, const std::string& suffix) {
    const auto slash = stem.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t room = kMaxFileNameBytes - kTagBytes - suffix.size();
    if (suffix.size() + kTagBytes >= kMaxFileNameBytes || stem.size() - start <= room) return stem;
    std::size_t end = start + room;
    while (end > start && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;
    return stem.substr(0, end);
}

// The stem and suffix of the staged name beside target (see
// CreateFileBeside): "dir/out.ini" -> {"dir/out.ini", ".tmp"} for our own
// stream, "dir/clip.mp4" -> {"dir/clip", ".part.mp4"} for a child.
std::pair<std::string, std::string> StagedName(const std::string& target,
                                               StagedWrite::Writer writer) {
    if (writer == StagedWrite::kOurStream) return {FitStem(target, ".tmp"), ".tmp"};
    const auto slash = target.find_last_of("/\\");
    const auto dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return {FitStem(target, ".part"), ".part"};
    const std::string suffix = ".part" + target.substr(dot);
    return {FitStem(target.substr(0, dot), suffix), suffix};
}

}  // namespace

StagedWrite::StagedWrite(const std::string& path, Writer writer) : name_(path) {
    if (writer == kOurStream && (path.empty() || IsStandardStream(path))) {
        name_ = "standard output";
        file_ = stdout;
        return;
    }
    if (const std::string why = UnwritableName(path); !why.empty()) Fail(why);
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
    // A file the user protected stays as it is.
    if (id.kind == FileIdentity::kRegular && IsReadOnly(target_)) Fail("it is read-only");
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
    if (MayReplace(target_) ? !RenameOver(staged_, target_) : !RenameNoReplace(staged_, target_)) {
        if (errno == EEXIST)
            Fail("a file of that name appeared during the run; it is kept (-y replaces it)");
        Fail("cannot put it in place: " + ErrorText(errno));
    }
    staged_.clear();
    watch_.Stop();
}

void WriteText(const std::string& path, const std::string& text) {
    StagedWrite out(path);
    out.Write(text);
    out.Commit();
}
