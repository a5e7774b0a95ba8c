// Raw frames from a file or from standard input, opened as run and levels
// read them.
#pragma once

#include <cstdio>
#include <string>

class RawInput {
  public:
    // "" and "-" are standard input, which is not waited on from a
    // terminal: `command` refuses that, saying to give `what` instead. A
    // directory and a file that cannot be opened throw HostError.
    RawInput(const std::string& command, const std::string& path, const std::string& what);
    ~RawInput();
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

    std::FILE* file() const { return file_; }
    // "standard input" or the path, for messages.
    const std::string& name() const { return name_; }

  private:
    std::FILE* file_ = nullptr;
    std::string name_;
};
