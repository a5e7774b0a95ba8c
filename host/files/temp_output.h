// A file that a child program (ffmpeg) writes by name: written beside its
// final name and renamed over it only once complete, so that a failed or
// interrupted run leaves nothing under the name and an older file there
// untouched. A device or pipe is written in place.
#pragma once

#include <string>

class TempOutput {
  public:
    // Reserves a fresh name beside the final file that keeps its
    // extension, so that a program choosing a format by it is not misled.
    // Throws HostError for a folder or a name that cannot be written.
    explicit TempOutput(const std::string& finalPath);
    // Removes the file unless it was committed.
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    // Where the child writes.
    const std::string& path() const { return path_; }
    // Puts it in place; throws HostError when it cannot.
    void Commit();

  private:
    std::string name_, target_, path_;
    bool inPlace_ = false, committed_ = false;
};
