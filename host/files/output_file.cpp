/*
 * Sends output to standard output, to a device or pipe in place, or to a temporary file that
 * replaces the target. The constructor picks the way, Write adds bytes, and Commit flushes, closes
 * and renames in that order; the destructor removes a temporary file that was not committed.
 * Outside Windows the signal handler finds that file through one static buffer.
 */
#include "host/files/output_file.h"

#include <cerrno>

#include "host/system/file_io.h"
#include "host/system/host_error.h"

#if !defined(_WIN32)
#include <csignal>
#include <cstring>

#include <unistd.h>
#endif

namespace {

#if !defined(_WIN32)
// A run stopped by Ctrl+C, a hang-up or kill removes the file it was
// writing; the target was never touched. One output is written at a time.
constinit char pendingPath[4096] = "";
volatile std::sig_atomic_t pending = 0;

void RemovePendingAndDie(int signal) {
    if (pending) unlink(pendingPath);
    // With the default action back, the signal raised again ends the process, and its parent sees
    // which signal it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void WatchFor(const std::string& temp) {
    // A path of up to 4095 bytes fits with its ending null; a longer one is not watched.
    if (temp.size() >= sizeof pendingPath) return;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        // A signal the caller ignores (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(s, RemovePendingAndDie);
    }
    // Cleared during the copy, so that a signal in the middle cannot unlink a half-copied path.
    pending = 0;
    std::memcpy(pendingPath, temp.c_str(), temp.size() + 1);
    pending = 1;
}

void StopWatching() { pending = 0; }
#else
void WatchFor(const std::string&) {}
void StopWatching() {}
#endif

}  // namespace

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
    file_ =
        CreateFileBeside(target_, ".tmp", id.kind == FileIdentity::kRegular ? target_ : "", &temp_);
    if (file_ == nullptr) {
        const int error = errno;
        temp_.clear();
        Fail("cannot create a file beside it: " + ErrorText(error));
    }
    WatchFor(temp_);
}

OutputFile::~OutputFile() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    if (!temp_.empty()) {
        StopWatching();
        RemoveFile(temp_);
    }
}

void OutputFile::Fail(const std::string& why) {
    throw HostError(kExitData, "cannot write " + name_ + ": " + why);
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) Fail(WriteErrorText(errno));
}

void OutputFile::Commit() {
    std::string why;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0 ||
        (!temp_.empty() && (!SyncFile(file_) || !KeepFile(file_))))
        why = WriteErrorText(errno);
    if (owned_) {
        // The first error is the one reported; a failed close counts only if nothing failed before
        // it.
        if (std::fclose(file_) != 0 && why.empty()) why = ErrorText(errno);
        file_ = nullptr;
    }
    if (!why.empty()) Fail(why);
    if (temp_.empty()) return;
    // If this fails, temp_ is still set and the destructor removes the file.
    if (!RenameOver(temp_, target_)) Fail("cannot put it in place: " + ErrorText(errno));
    StopWatching();
    temp_.clear();
}

void WriteText(const std::string& path, const std::string& text) {
    OutputFile out(path);
    out.Write(text);
    out.Commit();
}
