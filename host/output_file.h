#pragma once

#include <cstdio>
#include <string>

// Standard output, or a file opened for writing in binary; checked writes
// and a checked close, so that a full disk is an error and not a short file.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    void Close();

  private:
    std::string name_;
    std::FILE* file_;
    bool owned_;
};

// Writes the whole text to the file, or to standard output for "".
void WriteText(const std::string& path, const std::string& text);

// Puts standard input and output into binary mode where that differs.
void UseBinaryStdio();
