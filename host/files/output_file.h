#pragma once

#include <cstdio>
#include <string>

// Where a command's output goes: standard output ("" or "-"), a device or
// pipe written in place, or a file. A file is written beside itself and
// put in place only by Commit, so that a run that fails leaves the file
// that stood there as it was. Writes and the close are checked, so that a
// full disk is an error and not a short file.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    // Without Commit the unfinished file is removed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Commit();

    // The stream written, for telling what is behind it.
    std::FILE* stream() const { return file_; }

  private:
    [[noreturn]] void Fail(const std::string& why);

    std::string name_;    // for messages
    std::string target_;  // the file replaced at Commit, or ""
    std::string temp_;    // the file written until then, or ""
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

// Writes the whole text to the file, or to standard output for "" or "-".
void WriteText(const std::string& path, const std::string& text);
