// One output, made beside its name (links followed) and put in place by
// Commit in one rename, so that a run that fails or is interrupted leaves
// the old file as it was; without Commit the staged file is removed (only
// SIGKILL or TerminateProcess leave it, unfinished). Our own writes go
// through Write and are checked up to the close; a child writes by name to
// path(), which keeps the final extension. Standard output, devices and
// pipes are written in place; a directory is refused.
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
