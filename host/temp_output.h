// An output written beside its final name and renamed over it only once it
// is complete: a failed or interrupted run leaves nothing under the name
// (and an older file there untouched).
#pragma once

#include <string>

class TempOutput {
  public:
    // Reserves a fresh name in the final file's folder that keeps its
    // extension, so that a program choosing a format by it is not misled.
    explicit TempOutput(const std::string& finalPath);
    // Removes the file unless it was committed.
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    const std::string& path() const { return path_; }
    // Renames it over the final name; throws HostError when it cannot.
    void Commit();

  private:
    std::string final_, path_;
    bool committed_ = false;
};
