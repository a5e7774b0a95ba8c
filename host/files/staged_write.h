// One output, written so that a run that fails or is interrupted leaves
// the file that stood under its name as it was: the new file is made
// beside the one the name leads to (symbolic links followed, so that a link
// stays a link) and put in place by Commit, in one rename. Without Commit
// it is removed, however the run ends (an interrupt too, see interrupt.h),
// except by SIGKILL or TerminateProcess, where nothing of ours runs: then
// the staged file (out.gammahost-PID.part.mp4 beside out.mp4; on Windows
// only once the child has made it) is left with what the child had
// written when the system ended it with gammahost; the old file is kept.
// Standard output ("" or "-", for our own writes), devices and pipes are
// written in place; a directory is refused.
//
// We write our own output through Write: the writes, and the flush, sync
// and close at Commit, are checked, so that a full disk is an error naming
// the file and not a short file. A child program (ffmpeg) writes by name
// instead, to path(), which keeps the extension of the final name for a
// program that picks its format by it.
#pragma once

#include <cstdio>
#include <string>

#include "host/system/interrupt.h"

class StagedWrite {
  public:
    enum Writer { kOurStream, kChildProgram };

    // Throws HostError for a directory or a name that cannot be written.
    explicit StagedWrite(const std::string& path, Writer writer = kOurStream);
    ~StagedWrite();
    StagedWrite(const StagedWrite&) = delete;
    StagedWrite& operator=(const StagedWrite&) = delete;

    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Where the bytes go, and so where a child writes: the staged name, or
    // the name itself written in place; "" for standard output.
    const std::string& path() const { return path_; }
    // Whether the bytes go to a file of their own beside the target (not a
    // device or pipe written in place), which can be read back before Commit.
    bool staged() const { return !staged_.empty(); }
    // Puts it in place; throws HostError when it cannot, or when an
    // interrupt has come.
    void Commit();

  private:
    [[noreturn]] void Fail(const std::string& why) const;

    std::string name_;    // for messages
    std::string target_;  // the file replaced at Commit
    std::string path_;    // where the bytes go
    std::string staged_;  // path_ while it is staged, else ""
    std::FILE* file_ = nullptr;
    bool owned_ = false;
    RemovedOnInterrupt watch_;
};

// Writes the whole text to the file, or to standard output for "" or "-".
void WriteText(const std::string& path, const std::string& text);
