/*
 * Writes output so that a named regular file changes only once its new content is complete. The
 * constructor picks one of three routes: standard output, a device or other special path opened
 * directly, or a temporary file beside the target. Write adds bytes to whichever was chosen, and
 * Commit flushes, closes and renames the temporary file over the target. An object destroyed
 * without Commit removes its temporary file.
 */
#include "host/output_file.h"

#include <cerrno>

#include "host/file_io.h"
#include "host/host_error.h"

#if defined(_WIN32)
#include <process.h>
#define GF_PROCESS_ID _getpid()
#else
#include <unistd.h>
#define GF_PROCESS_ID getpid()
#endif

OutputFile::OutputFile(const std::string& path) {
    if (path.empty() || IsStandardStream(path)) {
        name_ = "standard output";
        file_ = stdout;
        return;
    }
    name_ = path;
    const FileIdentity id = IdentifyPath(path);
    if (id.kind == FileIdentity::kDirectory) Fail("it is a directory");
    owned_ = true;
    if (id.kind == FileIdentity::kOther || IsDevicePath(path)) {
        file_ = OpenFile(path, "wb");
        if (file_ == nullptr) Fail(ErrorText(errno));
        return;
    }
    target_ = LinkTarget(path);
    const std::string stem = target_ + ".gammahost-" + std::to_string(GF_PROCESS_ID);
    // Tries stem.tmp, then stem-1.tmp up to stem-99.tmp; only a name already taken (EEXIST) moves
    // on to the next.
    for (int n = 0; n < 100 && file_ == nullptr; ++n) {
        temp_ = stem + (n ? "-" + std::to_string(n) : "") + ".tmp";
        file_ = CreateNewFile(temp_, id.kind == FileIdentity::kRegular ? target_ : "");
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) {
        const int error = errno;
        temp_.clear();
        Fail("cannot create a file beside it: " + ErrorText(error));
    }
}

OutputFile::~OutputFile() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    if (!temp_.empty()) RemoveFile(temp_);
}

void OutputFile::Fail(const std::string& why) {
    throw HostError(kExitData, "cannot write " + name_ + ": " + why);
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail(WriteErrorText(errno));
}

void OutputFile::Commit() {
    std::string why;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0 || (!temp_.empty() && !SyncFile(file_)))
        why = WriteErrorText(errno);
    if (owned_) {
        if (std::fclose(file_) != 0 && why.empty()) why = ErrorText(errno);
        // Null keeps the destructor from closing the stream a second time, also when Fail throws
        // just below.
        file_ = nullptr;
    }
    if (!why.empty()) Fail(why);
    if (temp_.empty()) return;
    if (!RenameOver(temp_, target_)) Fail("cannot put it in place: " + ErrorText(errno));
    // The file now bears the target's name; with temp_ empty the destructor has nothing to remove.
    temp_.clear();
}

void WriteText(const std::string& path, const std::string& text) {
    OutputFile out(path);
    out.Write(text);
    out.Commit();
}
