#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/files/staged_write.h"
#include "host/system/child_process.h"

// What a clip command writes: the staged file and the ffmpeg that writes
// it. The writer is held after the file, so that it has ended before the
// file is removed, as Windows needs.
class ClipOutput {
  public:
    explicit ClipOutput(const std::string& path) : file_(path, StagedWrite::kChildProgram) {}

    // Where the writer writes.
    const std::string& path() const { return file_.path(); }
    bool staged() const { return file_.staged(); }
    // Starts the writer, once the one before it, if any, has ended.
    ChildProcess& StartWriter(const std::string& program, const std::vector<std::string>& args);
    ChildProcess& writer() { return *writer_; }
    void Commit() { file_.Commit(); }

  private:
    StagedWrite file_;
    std::unique_ptr<ChildProcess> writer_;
};
